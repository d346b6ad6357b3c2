/*
 * Sets up a map's sound while the map loads. It stops the loading loop, picks theme music and a 2D
 * ambient loop from the room's map number, then turns the file's entries into looping 3D emitters.
 * The file is parsed in full into a local list before the first wave is loaded, so parsing and
 * sound creation do not mix. Theme and 2D loop need both the session and the sound manager.
 */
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

// Loads the wave once per file name; false when it cannot be played.
bool AddAmbientSound(const SoundDesc& desc) {
    const CSoundData* pSound = LoadSoundData(&desc);
    return pSound != nullptr && pSound->m_pWave != nullptr;
}

}  // namespace

int16_t ReadSound(const char* /*szMapName*/) {
    // Taking the handle and leaving -1 is one step, so a second call finds nothing to stop.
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
        // The source holds the raw file pointer, so the file may close only once all lines are
        // read.
        pFile.reset();
    }
    for (const AmbientSoundDesc& entry : entries) {
        SoundDesc desc;
        desc.m_fPitch = 1.0f;
        desc.m_fVolume = 1.0f;
        desc.m_fDistance = 10.0f;
        desc.m_fRadius = entry.radius;
        desc.m_nLoop = 1;
        // Copies as many bytes as m_szName has, so that field must not grow beyond the 256 bytes
        // of entry.path.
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
