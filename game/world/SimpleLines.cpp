// The key tables of "Occlusion.dat", "Cable.dat" and "Light.dat" and the lines they read.
#include "engine/math/Vector4.h"
#include "game/leveldata/Light.h"
#include "game/leveldata/Occlusion.h"
#include "game/loading/LoadingLog.h"
#include "game/world/CableManager.h"
#include "game/world/SimpleReaders.h"

#include <strings.h>
#include <array>
#include <memory>

namespace {

// ---- Occlusion.dat: one placement, turned into a record by each Scale line.
struct OcclusionState {
    // Borrowed, not owned. ReadOcclusionLines sets it before the first key runs, because
    // AddOccluder uses it without a null check.
    std::vector<Occlusion*>* pList = nullptr;
    CTransform placement;
    float fWidth = 1.0f;
    float fHeight = 1.0f;
};

// Runs once before the first line and again on each Name line, so the position, angles, scale and
// size of one entry do not carry over into the next.
void ResetPlacement(OcclusionState& s) {
    // The reset does not rebuild the world matrix: the next Position, Euler or Scale line does.
    s.placement.position = CVector3(0.0f, 0.0f, 0.0f);
    s.placement.rotation = CVector3(0.0f, 0.0f, 0.0f);
    s.placement.scale = CVector3(1.0f, 1.0f, 1.0f);
    s.fWidth = 1.0f;
    s.fHeight = 1.0f;
}

// Builds the rectangle around the local origin in the plane z = 0, then takes its corners through
// the world matrix. A width of 4 and a height of 2 give the local corners (-2, 1), (-2, -1), (2,
// -1) and (2, 1), in that order around the edge.
void AddOccluder(OcclusionState& s) {
    auto* pRecord = new Occlusion();
    const float w = s.fWidth * 0.5f;
    const float h = s.fHeight * 0.5f;
    const CVector3 corners[4] = {{-w, h, 0.0f}, {-w, -h, 0.0f}, {w, -h, 0.0f}, {w, h, 0.0f}};
    const CMatrix4& world = s.placement.world;
    for (int i = 0; i < 4; ++i) {
        const CVector4 v = world.Transform(corners[i]);
        pRecord->corners[i] = CVector3(v.x, v.y, v.z);
    }
    // The negated third row of the world matrix, brought to unit length so that the dot product
    // below is a true distance along it.
    pRecord->normal = CVector3(-world.m[2][0], -world.m[2][1], -world.m[2][2]).Normalize();
    const float fDot = pRecord->normal.Dot(s.placement.position);
    // Plane offsets for the two facings: a point p on the plane gives normal.p + distance = 0, and
    // the reversed normal does the same with backDistance. With normal (0, 0, -1) and position (0,
    // 0, 5), fDot is -5, so distance is 5 and backDistance is -5.
    pRecord->distance = -fDot;
    pRecord->backDistance = fDot;
    s.pList->push_back(pRecord);
}

constexpr MapKey<OcclusionState> kOcclusionKeys[] = {
    {"Occlusion.Name", [](OcclusionState& s, const MapLine&) { ResetPlacement(s); }},
    {"Occlusion.Width", [](OcclusionState& s, const MapLine& line) { (void)line.Float(s.fWidth); }},
    {"Occlusion.Height", [](OcclusionState& s, const MapLine& line) { (void)line.Float(s.fHeight); }},
    {"Occlusion.Position", [](OcclusionState& s, const MapLine& line) { line.Position(s.placement); }},
    {"Occlusion.Euler", [](OcclusionState& s, const MapLine& line) { line.Rotation(s.placement); }},
    {"Occlusion.Scale",
     [](OcclusionState& s, const MapLine& line) {
         // The scale has to be applied first, since AddOccluder reads the finished matrix. Size,
         // position or angle lines that come after this one change only a later record, and a
         // second Scale line under the same Name adds a second record.
         line.Scale(s.placement);
         AddOccluder(s);
     }},
};

// ---- Cable.dat: cables are kept here until the file ends, so that one with a segment count
// the manager cannot draw never reaches it.
struct CableState {
    // Runs parallel to segments: a Name line pushes onto both, so one index means the same cable
    // in each.
    std::vector<std::unique_ptr<Cable>> cables;
    std::vector<int> segments;  // the file's value, before the 16-bit point count
};

// Null until the first Name line, which makes the handlers drop values that come before it.
Cable* CurrentCable(CableState& s) {
    return s.cables.empty() ? nullptr : s.cables.back().get();
}

// Starts from the field's present value, so a component that Floats leaves unwritten keeps what it
// had.
void CableVector(CableState& s, const MapLine& line, CVector3 Cable::*pField) {
    Cable* pCable = CurrentCable(s);
    if (!pCable) return;
    float v[3] = {(pCable->*pField).x, (pCable->*pField).y, (pCable->*pField).z};
    (void)line.Floats('/', v, 3);
    pCable->*pField = CVector3(v[0], v[1], v[2]);
}

constexpr MapKey<CableState> kCableKeys[] = {
    {"Cable.Name",
     [](CableState& s, const MapLine&) {
         auto pCable = std::make_unique<Cable>();
         // Both ends need a value here because CableVector reads the field before it writes it.
         pCable->start = CVector3(0.0f, 0.0f, 0.0f);
         pCable->end = CVector3(0.0f, 0.0f, 0.0f);
         s.cables.push_back(std::move(pCable));
         // A cable without a Segment line keeps this 0, which is below the minimum, so
         // ReadCableLines drops it.
         s.segments.push_back(0);
     }},
    {"Cable.Start", [](CableState& s, const MapLine& line) { CableVector(s, line, &Cable::start); }},
    {"Cable.End", [](CableState& s, const MapLine& line) { CableVector(s, line, &Cable::end); }},
    {"Cable.Weight",
     [](CableState& s, const MapLine& line) {
         if (Cable* p = CurrentCable(s)) (void)line.Float(p->weight);
     }},
    {"Cable.Thickness",
     [](CableState& s, const MapLine& line) {
         if (Cable* p = CurrentCable(s)) (void)line.Float(p->thickness);
     }},
    {"Cable.Segment",
     [](CableState& s, const MapLine& line) {
         // Kept as a full int until the range check: 65538 cut to 16 bits would become 2 and pass
         // as a valid count.
         if (CurrentCable(s)) (void)line.Int(s.segments.back());
     }},
};

// ---- Light.dat
struct LightState {
    std::vector<Light*>* pList;
    Light* pCurrent = nullptr;
};

// The setter is a template argument, so each instance is a plain function that fits the key table,
// with the null check written once.
template <void (MapLine::*Set)(CTransform&) const>
void OnLightTransform(LightState& s, const MapLine& line) {
    if (s.pCurrent) (line.*Set)(s.pCurrent->transform);
}

constexpr MapKey<LightState> kLightKeys[] = {
    {"Light.Name",
     [](LightState& s, const MapLine&) {
         s.pList->push_back(new Light());
         s.pCurrent = s.pList->back();
     }},
    {"Light.Type",
     [](LightState& s, const MapLine& line) {
         char szType[kMapFieldSize] = {};
         // A word other than the two below leaves the light's type as it was; case does not
         // matter.
         if (!s.pCurrent || !line.Word(szType)) return;
         if (strcasecmp(szType, "Omni") == 0) s.pCurrent->type = Light::kOmni;
         if (strcasecmp(szType, "Spot") == 0) s.pCurrent->type = Light::kSpot;
     }},
    {"Light.Multiplier",
     [](LightState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->multiplier);
     }},
    {"Light.Falloff0",
     [](LightState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->falloff0);
     }},
    {"Light.Falloff1",
     [](LightState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->falloff1);
     }},
    {"Light.Theta",
     [](LightState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->theta);
     }},
    {"Light.Phi",
     [](LightState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->phi);
     }},
    {"Light.Color",
     [](LightState& s, const MapLine& line) {
         if (!s.pCurrent) return;
         (void)line.Floats('/', s.pCurrent->color, 3);
         const CVector3& p = s.pCurrent->transform.position;
         s.pCurrent->transform.SetPosition(p.x, p.y, p.z);
     }},
    {"Light.Position", &OnLightTransform<&MapLine::Position>},
    {"Light.Euler", &OnLightTransform<&MapLine::Rotation>},
    {"Light.Scale", &OnLightTransform<&MapLine::Scale>},
    {"Light.Drawable",
     [](LightState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Int(s.pCurrent->drawable);
     }},
};

}  // namespace

void ReadOcclusionLines(IMapLineSource& source, std::vector<Occlusion*>& occlusions) {
    OcclusionState state;
    state.pList = &occlusions;
    ResetPlacement(state);
    ReadMapLines<OcclusionState>(source, "Occlusion.dat", kOcclusionKeys, state);
}

void ReadCableLines(IMapLineSource& source, CCableManager& manager) {
    CableState state;
    ReadMapLines<CableState>(source, "Cable.dat", kCableKeys, state);
    for (std::size_t i = 0; i < state.cables.size(); ++i) {
        // The check comes before the cast to int16_t, so the count stored below always fits.
        const int nSegments = state.segments[i];
        if (nSegments < kMinCableSegments || nSegments > kMaxCableSegments) {
            // Counts from 1 in the order of the Name lines, rejected cables included.
            LoadingLog("Cable.dat: cable %zu has %d segments (2 to 999 can be drawn), not stored", i + 1,
                       nSegments);
            // The rejected cable stays in state and is freed with it on return.
            continue;
        }
        state.cables[i]->pointCount = static_cast<int16_t>(nSegments);
        manager.Add(std::move(state.cables[i]));
    }
}

void ReadLightLines(IMapLineSource& source, std::vector<Light*>& lights) {
    LightState state{&lights};
    ReadMapLines<LightState>(source, "Light.dat", kLightKeys, state);
}
