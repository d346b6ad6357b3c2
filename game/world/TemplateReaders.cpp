/*
 * Loads the map's control points, player spawns and object spawns into the level's global lists.
 * One shared helper opens and checks each file, then passes its lines to the matching line reader;
 * the public functions turn the helper's result into their return codes. Control points need more
 * work after parsing: numbers, flag poles, state slots and default copies. Linking spawns to
 * points is a separate step that needs both lists filled first.
 */
#include "game/world/TemplateReaders.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "game/filecodes/FileCodeTable.h"
#include "game/leveldata/LevelData.h"
#include "game/world/LevelContainers.h"
#include "game/world/StaticModels.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMapsFolder = 5;
constexpr int kMapFileGroup = 5;

// Missing and failed are kept apart because ReadObjectSpawnTemplate treats a missing file as 0 and
// a failed check as -1.
enum class ETemplateOpen { Read, Missing, CheckFailed };

// Opens the map's file, asks the file-code table (group 5) and hands its lines to fnRead.
template <typename F>
ETemplateOpen ReadTemplateFile(const char* szFile, F fnRead) {
    char szPath[512];
    if (!MapFilePath(szPath, sizeof szPath, szFile)) return ETemplateOpen::Missing;
    DataFilePtr pFile = OpenMapDataFile(szPath);
    if (!pFile) return ETemplateOpen::Missing;
    // Checked after the open succeeds, so an absent file counts as Missing, and before parsing, so
    // a rejected file adds no records.
    if (!g_FileCodeTable.CheckFile(kMapFileGroup, 0, szPath, szPath)) return ETemplateOpen::CheckFailed;
    CDataFileLineSource source(pFile.get());
    // fnRead must use the source only during this call: it reads through pFile, which closes on
    // return.
    fnRead(source);
    return ETemplateOpen::Read;
}

// The room's game mode when a session exists.
bool SessionGameMode(int& nMode) {
    // Leaves nMode untouched without a session, so callers must test the result first.
    if (g_pClientSession == nullptr) return false;
    nMode = g_pClientSession->room.mode;
    return true;
}

}  // namespace

int16_t ReadControlPointTemplate() {
    const ETemplateOpen eOpen = ReadTemplateFile("ControlPointTemplate.dat", [](IMapLineSource& source) {
        ReadControlPointLines(source, LevelData::ControlPoints);
    });
    if (eOpen != ETemplateOpen::Read) return -1;

    CStandardMesh* pFlagPole = FindStandardMesh("flag_pole");
    // Loading happens only when no model of that name is in the list; a null result skips the
    // poles but not the rest.
    if (pFlagPole == nullptr) pFlagPole = LoadFlagPoleModel();
    for (ControlPoint* pPoint : LevelData::ControlPoints) {
        pPoint->index = ControlPointIndexOf(pPoint->name);
        if (pFlagPole != nullptr) PlaceStandardMeshObject(pFlagPole, pPoint->transform);
    }

    // Slot i belongs to control point i, so both lists must keep the same order and length.
    g_ControlPointStates.resize(LevelData::ControlPoints.size());
    for (std::size_t i = 0; i < g_ControlPointStates.size(); ++i) {
        g_ControlPointStates[i].highlightTimer = 0.0f;
        g_ControlPointStates[i].fade = 0.0f;
        g_ControlPointStates[i].index = static_cast<int32_t>(i);
    }
    for (const ControlPoint* pPoint : LevelData::ControlPoints) {
        // A separate heap copy, so later changes to the live point do not reach its defaults. The
        // spawn list is not copied.
        auto* pDefault = new ControlPoint();
        std::memcpy(pDefault->name, pPoint->name, sizeof pDefault->name);
        pDefault->radius = pPoint->radius;
        pDefault->team = pPoint->team;
        pDefault->time = pPoint->time;
        std::memcpy(pDefault->geometry, pPoint->geometry, sizeof pDefault->geometry);
        pDefault->gameMode = pPoint->gameMode;
        pDefault->index = pPoint->index;
        pDefault->transform.SetPosition(pPoint->transform.position.x, pPoint->transform.position.y,
                                        pPoint->transform.position.z);
        pDefault->transform.SetRotation(pPoint->transform.rotation.x, pPoint->transform.rotation.y,
                                        pPoint->transform.rotation.z);
        pDefault->transform.SetScale(pPoint->transform.scale.x, pPoint->transform.scale.y,
                                     pPoint->transform.scale.z);
        g_ControlPointDefaults.push_back(pDefault);
    }
    // Loading the flag pole leaves another folder current, and the next reader builds its path
    // from Maps.
    SetCurrentDataFolder(kMapsFolder);
    return 1;
}

int16_t ReadPlayerSpawnTemplate() {
    int nMode = 0;
    // The && order matters: nMode is compared only after SessionGameMode has filled it.
    const bool bDemolition = g_ChannelType == 1 && SessionGameMode(nMode) && nMode == 1;
    const char* szFile = bDemolition ? "PlayerSpawnTemplate_d.dat" : "PlayerSpawnTemplate.dat";
    const ETemplateOpen eOpen = ReadTemplateFile(
        szFile, [](IMapLineSource& source) { ReadPlayerSpawnLines(source, g_PlayerSpawns); });
    return eOpen == ETemplateOpen::Read ? 1 : -1;
}

int16_t ReadObjectSpawnTemplate() {
    const ETemplateOpen eOpen = ReadTemplateFile("ObjectSpawnTemplate.dat", [](IMapLineSource& source) {
        ReadObjectSpawnLines(source, g_ObjectSpawns);
    });
    if (eOpen == ETemplateOpen::Missing) return 0;
    return eOpen == ETemplateOpen::Read ? 1 : -1;
}

void LinkControlPointPlayerSpawn() {
    // Run it once after both reads: a second call would append the same spawns again. Points that
    // share a name each get the spawn.
    if (LevelData::ControlPoints.empty() || g_PlayerSpawns.empty()) return;
    for (ControlPoint* pPoint : LevelData::ControlPoints)
        for (PlayerSpawn* pSpawn : g_PlayerSpawns)
            if (pSpawn->controlPointName[0] != '\0' &&
                std::strcmp(pSpawn->controlPointName, pPoint->name) == 0)
                pPoint->spawns.push_back(pSpawn);
}
