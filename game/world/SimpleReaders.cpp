/*
 * Opens a map's record files and hands their lines to the key tables, which fill the global lists
 * or the cable manager. Occlusion and light share one helper that opens, reads and closes the
 * file. The cable reader does this itself, as its manager is created only once the file is open,
 * then filled, built and given its buffer.
 */
#include "game/world/SimpleReaders.h"

#include "game/loading/LoadingLog.h"
#include "game/services/GameRenderer.h"
#include "game/world/CableManager.h"
#include "game/world/LevelContainers.h"

namespace {

// Reads the map's file through fnRead; false when it is missing.
template <typename F>
bool ReadOptionalMapFile(const char* szFile, F fnRead) {
    char szPath[512];
    if (!MapFilePath(szPath, sizeof szPath, szFile)) return false;
    DataFilePtr pFile = OpenMapDataFile(szPath);
    if (!pFile) return false;
    CDataFileLineSource source(pFile.get());
    fnRead(source);
    return true;
}

}  // namespace

int16_t ReadOcclusion() {
    const bool bRead = ReadOptionalMapFile(
        "Occlusion.dat", [](IMapLineSource& source) { ReadOcclusionLines(source, g_Occlusions); });
    return bRead ? 1 : 0;
}

int16_t ReadCable() {
    char szPath[512];
    if (!MapFilePath(szPath, sizeof szPath, "Cable.dat")) return 0;
    DataFilePtr pFile = OpenMapDataFile(szPath);
    if (!pFile) return 0;
    g_pCableManager = new CCableManager();
    CDataFileLineSource source(pFile.get());
    ReadCableLines(source, *g_pCableManager);
    // Closes the file before the build; source still points at it and must not be read from here
    // on.
    pFile.reset();
    g_pCableManager->Build();
    // A failure here is only logged: the manager stays and the result is still 1.
    if (g_pCableManager->RestoreDeviceObjects(GetGameRenderer()) < 0)
        LoadingLog("Cable.dat: the cables' vertex buffer cannot be made");
    return 1;
}

int16_t ReadLight() {
    const bool bRead =
        ReadOptionalMapFile("Light.dat", [](IMapLineSource& source) { ReadLightLines(source, g_Lights); });
    return bRead ? 1 : 0;
}
