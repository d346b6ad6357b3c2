#include "game/world/SoundReader.h"

#include "engine/file/DataFolders.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/DeleteOldSoundFiles.h"
#include "engine/sound/SoundData.h"
#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundManager.h"
#include "game/loading/LoadingLog.h"
#include "net/session/ClientSession.h"

#include <array>
#include <cstring>

namespace {

constexpr int kMapsFolder = 5;
constexpr int kSoundFolder = 4;
constexpr int kAmbientList = 3;

struct AmbientReadState {
    std::vector<AmbientSoundDesc>* pList;
    bool bCurrent = false;  // the last entry of the list is the current one
    AmbientSoundDesc* Current() { return bCurrent ? &pList->back() : nullptr; }
};

template <void (MapLine::*Set)(CTransform&) const>
void OnSoundTransform(AmbientReadState& s, const MapLine& line) {
    if (AmbientSoundDesc* p = s.Current()) (line.*Set)(p->transform);
}

constexpr std::array<MapKey<AmbientReadState>, 5> kSoundKeys{{
    {"Sound.Path",
     [](AmbientReadState& s, const MapLine& line) {
         AmbientSoundDesc entry;
         if (!line.Word(entry.path) && line.HasWord()) return;  // too long: the line is ignored
         s.pList->push_back(entry);
         s.bCurrent = true;
     }},
    {"Sound.Radius",
     [](AmbientReadState& s, const MapLine& line) {
         if (AmbientSoundDesc* p = s.Current()) (void)line.Float(p->radius);
     }},
    {"Sound.Position", &OnSoundTransform<&MapLine::Position>},
    {"Sound.Euler", &OnSoundTransform<&MapLine::Rotation>},
    {"Sound.Scale", &OnSoundTransform<&MapLine::Scale>},
}};

// Loads the wave once per file name; false when it cannot be played.
bool AddAmbientSound(const SoundDesc& desc) {
    const CSoundData* pSound = LoadSoundData(&desc);
    return pSound != nullptr && pSound->m_pWave != nullptr;
}

}  // namespace

MapTheme MapThemeOf(int nMapNumber) {
    switch (nMapNumber) {
        case 0: case 3: case 5: case 6: case 12: case 13: case 14: return {4, 2};
        case 1: case 10: return {6, 4};
        case 2: return {2, 3};
        case 4: case 7: case 8: case 9: case 11: return {2, 1};
        default: return {2, -1};
    }
}

void ReadSoundLines(IMapLineSource& source, std::vector<AmbientSoundDesc>& entries) {
    AmbientReadState state{&entries};
    ReadMapLines<AmbientReadState>(source, "Sound.dat", kSoundKeys, state);
}

int16_t ReadSound(const char* /*szMapName*/) {
    const int nLoading = g_nLoadingSoundHandle.exchange(-1);
    if (nLoading != -1 && g_pSoundManager != nullptr) g_pSoundManager->StopSample(nLoading);
    if (g_pClientSession != nullptr && g_pSoundManager != nullptr) {
        const MapTheme theme = MapThemeOf(g_pClientSession->room.mapIndex);
        g_pSoundManager->SelectThemeMusic(theme.nThemeKind);
        if (theme.nAmbientSound >= 0) (void)PlaySound2D(kAmbientList, theme.nAmbientSound, true);
    }
    if (g_pSoundManager != nullptr) g_pSoundManager->SetMusicEnabled(false);

    SetCurrentDataFolder(kMapsFolder);
    char szPath[512];
    if (!MapFilePath(szPath, sizeof szPath, "Sound.dat")) return 1;
    DataFilePtr pFile = OpenMapDataFile(szPath);
    if (!pFile) return 1;
    std::vector<AmbientSoundDesc> entries;
    {
        CDataFileLineSource source(pFile.get());
        ReadSoundLines(source, entries);
        pFile.reset();
    }
    for (const AmbientSoundDesc& entry : entries) {
        SoundDesc desc;
        desc.m_fPitch = 1.0f;
        desc.m_fVolume = 1.0f;
        desc.m_fDistance = 10.0f;
        desc.m_fRadius = entry.radius;
        desc.m_nLoop = 1;
        std::memcpy(desc.m_szName, entry.path, sizeof desc.m_szName);
        desc.m_nReserved = 0;
        desc.m_nFolder = kSoundFolder;
        if (!AddAmbientSound(desc)) {
            LoadingLogTo(kLoadingLogGame, "DataLoad::ReadSound Error");
            continue;
        }
        (void)g_pSoundManager->CreateEmitter(desc, entry.transform.position, true);
    }
    (void)DeleteOldSoundFiles();
    return 1;
}
