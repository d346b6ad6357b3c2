// Input: the bytes of a map description file, read in turn with the key tables of "Init.dat"
// (values only, nothing built), the three templates, "Occlusion.dat", "Cable.dat", "Light.dat"
// and "Sound.dat". Every stored word ends inside its field and every stored cable can be drawn.
#include "game/leveldata/LevelData.h"
#include "game/leveldata/Light.h"
#include "game/leveldata/Occlusion.h"
#include "game/world/CableManager.h"
#include "game/world/SimpleReaders.h"
#include "game/world/SoundReader.h"
#include "game/world/TemplateReaders.h"
#include "game/world/TerrainReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Traps when the array holds no terminator: in a field of 4, "abc" passes and "abcd" does not.
// Taking the array by reference keeps its size N, which a pointer would lose.
template <std::size_t N>
void CheckField(const char (&sz)[N]) {
    if (strnlen(sz, N) >= N) __builtin_trap();
}

// The vectors hold raw pointers that they do not delete themselves; clearing afterwards leaves no
// dangling entries.
template <typename T>
void Free(std::vector<T*>& items) {
    for (T* p : items) delete p;
    items.clear();
}

}  // namespace

// Each block makes a new source over the same bytes, so each reader starts at the first line
// whatever the one before it consumed. The view does not copy the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        TerrainDesc desc;
        CTextLineSource source(text);
        ReadTerrainLines(source, desc);
        CheckField(desc.file);
        CheckField(desc.materialMap);
        CheckField(desc.propertyMap);
        // The grid limits are demanded just of a description that IsComplete accepts; a partial
        // one is not held to them.
        if (desc.IsComplete() && (desc.colPatch > kMaxTerrainPatches || desc.row > kMaxTerrainQuads))
            __builtin_trap();
    }
    {
        std::vector<ControlPoint*> points;
        CTextLineSource source(text);
        ReadControlPointLines(source, points);
        // The index lookup runs on whatever name was stored, and its result does not matter.
        for (const ControlPoint* p : points) {
            CheckField(p->name);
            CheckField(p->geometry);
            (void)ControlPointIndexOf(p->name);
        }
        Free(points);
    }
    {
        std::vector<PlayerSpawn*> spawns;
        CTextLineSource source(text);
        ReadPlayerSpawnLines(source, spawns);
        for (const PlayerSpawn* p : spawns) {
            CheckField(p->name);
            CheckField(p->controlPointName);
        }
        Free(spawns);
    }
    {
        std::vector<ObjectSpawn*> spawns;
        CTextLineSource source(text);
        ReadObjectSpawnLines(source, spawns);
        for (const ObjectSpawn* p : spawns) {
            CheckField(p->name);
            CheckField(p->target);
        }
        Free(spawns);
    }
    {
        std::vector<Occlusion*> occlusions;
        CTextLineSource source(text);
        // No field is checked here; the block exercises the parsing and the release of the
        // results.
        ReadOcclusionLines(source, occlusions);
        Free(occlusions);
    }
    {
        CCableManager manager;
        CTextLineSource source(text);
        ReadCableLines(source, manager);
        // Both limits are inclusive, so a cable with exactly kMinCableSegments or
        // kMaxCableSegments passes.
        for (const auto& pCable : manager.m_Cables)
            if (pCable->pointCount < kMinCableSegments || pCable->pointCount > kMaxCableSegments)
                __builtin_trap();
    }
    {
        std::vector<Light*> lights;
        CTextLineSource source(text);
        ReadLightLines(source, lights);
        // A light of a third kind traps, so the reader must leave one of these two types in each
        // light it stores.
        for (const Light* p : lights)
            if (p->type != Light::kOmni && p->type != Light::kSpot) __builtin_trap();
        Free(lights);
    }
    {
        // These entries are held by value, so they need no Free.
        std::vector<AmbientSoundDesc> entries;
        CTextLineSource source(text);
        ReadSoundLines(source, entries);
        for (const AmbientSoundDesc& entry : entries) CheckField(entry.path);
    }
    return 0;
}
