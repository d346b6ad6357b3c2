#include "game/world/TemplateReaders.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "game/filecodes/FileCodeTable.h"
#include "game/leveldata/LevelData.h"
#include "game/world/LevelContainers.h"
#include "game/world/StaticModels.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMapsFolder = 5;
constexpr int kMapFileGroup = 5;

template <typename Record>
struct RecordList {
    std::vector<Record*>* pList;
    Record* pCurrent = nullptr;
};

// Appends a new record with its defaults and makes it current.
template <typename Record>
void NewRecord(RecordList<Record>& state) {
    state.pList->push_back(new Record());
    state.pCurrent = state.pList->back();
}

// The handlers of the keys every record kind shares: Name starts a record and keeps its word,
// the transform keys place it. The other keys change the current record, none before a Name.
template <typename Record>
void OnName(RecordList<Record>& state, const MapLine& line) {
    char szName[sizeof(Record::name)] = {};
    if (!line.Word(szName) && line.HasWord()) return;  // too long for the field: the line is ignored
    NewRecord(state);
    std::memcpy(state.pCurrent->name, szName, sizeof szName);
}
template <typename Record>
void OnPosition(RecordList<Record>& state, const MapLine& line) {
    if (state.pCurrent) line.Position(state.pCurrent->transform);
}
template <typename Record>
void OnEuler(RecordList<Record>& state, const MapLine& line) {
    if (state.pCurrent) line.Rotation(state.pCurrent->transform);
}
template <typename Record>
void OnScale(RecordList<Record>& state, const MapLine& line) {
    if (state.pCurrent) line.Scale(state.pCurrent->transform);
}

using PointState = RecordList<ControlPoint>;
using PlayerState = RecordList<PlayerSpawn>;
using ObjectState = RecordList<ObjectSpawn>;

constexpr std::array<MapKey<PointState>, 9> kControlPointKeys{{
    {"ControlPoint.Name", &OnName<ControlPoint>},
    {"ControlPoint.Position", &OnPosition<ControlPoint>},
    {"ControlPoint.Euler", &OnEuler<ControlPoint>},
    {"ControlPoint.Scale", &OnScale<ControlPoint>},
    {"ControlPoint.Radius",
     [](PointState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->radius);
     }},
    {"ControlPoint.Team",
     [](PointState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Int(s.pCurrent->team);
     }},
    {"ControlPoint.Time",
     [](PointState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->time);
     }},
    {"ControlPoint.Geometry",
     [](PointState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Word(s.pCurrent->geometry);
     }},
    {"ControlPoint.GameMode",
     [](PointState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Int(s.pCurrent->gameMode);
     }},
}};

constexpr std::array<MapKey<PlayerState>, 7> kPlayerSpawnKeys{{
    {"PlayerSpawn.Name", &OnName<PlayerSpawn>},
    {"PlayerSpawn.Position", &OnPosition<PlayerSpawn>},
    {"PlayerSpawn.Euler", &OnEuler<PlayerSpawn>},
    {"PlayerSpawn.Scale", &OnScale<PlayerSpawn>},
    {"PlayerSpawn.ControlPointName",
     [](PlayerState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Word(s.pCurrent->controlPointName);
     }},
    {"PlayerSpawn.Id",
     [](PlayerState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Int(s.pCurrent->id);
     }},
    {"PlayerSpawn.GameMode",
     [](PlayerState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Int(s.pCurrent->gameMode);
     }},
}};

constexpr std::array<MapKey<ObjectState>, 9> kObjectSpawnKeys{{
    {"ObjectSpawn.Name", &OnName<ObjectSpawn>},
    {"ObjectSpawn.Position", &OnPosition<ObjectSpawn>},
    {"ObjectSpawn.Euler", &OnEuler<ObjectSpawn>},
    {"ObjectSpawn.Scale", &OnScale<ObjectSpawn>},
    {"ObjectSpawn.Target",
     [](ObjectState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Word(s.pCurrent->target);
     }},
    {"ObjectSpawn.DelayMin",
     [](ObjectState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->delayMin);
     }},
    {"ObjectSpawn.DelayMax",
     [](ObjectState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->delayMax);
     }},
    {"ObjectSpawn.Radius",
     [](ObjectState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->radius);
     }},
    {"ObjectSpawn.GameMode",
     [](ObjectState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Int(s.pCurrent->gameMode);
     }},
}};

enum class ETemplateOpen { Read, Missing, CheckFailed };

// Opens the map's file, asks the file-code table (group 5) and hands its lines to fnRead.
template <typename F>
ETemplateOpen ReadTemplateFile(const char* szFile, F fnRead) {
    char szPath[512];
    if (!MapFilePath(szPath, sizeof szPath, szFile)) return ETemplateOpen::Missing;
    DataFilePtr pFile = OpenMapDataFile(szPath);
    if (!pFile) return ETemplateOpen::Missing;
    if (!g_FileCodeTable.CheckFile(kMapFileGroup, 0, szPath, szPath)) return ETemplateOpen::CheckFailed;
    CDataFileLineSource source(pFile.get());
    fnRead(source);
    return ETemplateOpen::Read;
}

// The room's game mode when a session exists.
bool SessionGameMode(int& nMode) {
    if (g_pClientSession == nullptr) return false;
    nMode = g_pClientSession->room.mode;
    return true;
}

}  // namespace

void ReadControlPointLines(IMapLineSource& source, std::vector<ControlPoint*>& points) {
    PointState state{&points};
    ReadMapLines<PointState>(source, "ControlPointTemplate.dat", kControlPointKeys, state);
}

void ReadPlayerSpawnLines(IMapLineSource& source, std::vector<PlayerSpawn*>& spawns) {
    PlayerState state{&spawns};
    ReadMapLines<PlayerState>(source, "PlayerSpawnTemplate.dat", kPlayerSpawnKeys, state);
}

void ReadObjectSpawnLines(IMapLineSource& source, std::vector<ObjectSpawn*>& spawns) {
    ObjectState state{&spawns};
    ReadMapLines<ObjectState>(source, "ObjectSpawnTemplate.dat", kObjectSpawnKeys, state);
}

int ControlPointIndexOf(const char* szName) {
    const char* szLast = std::strrchr(szName, '-');
    if (szLast == nullptr) return -1;
    // A last part that is not a number reads as 0; one beyond 32 bits is cut to its limit.
    const long long n = std::strtoll(szLast + 1, nullptr, 10);
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int>(n);
}

int16_t ReadControlPointTemplate() {
    const ETemplateOpen eOpen = ReadTemplateFile(
        "ControlPointTemplate.dat", [](IMapLineSource& source) { ReadControlPointLines(source, LevelData::ControlPoints); });
    if (eOpen != ETemplateOpen::Read) return -1;

    CStandardMesh* pFlagPole = FindStandardMesh("flag_pole");
    if (pFlagPole == nullptr) pFlagPole = LoadFlagPoleModel();
    for (ControlPoint* pPoint : LevelData::ControlPoints) {
        pPoint->index = ControlPointIndexOf(pPoint->name);
        if (pFlagPole != nullptr) PlaceStandardMeshObject(pFlagPole, pPoint->transform);
    }

    g_ControlPointStates.resize(LevelData::ControlPoints.size());
    for (std::size_t i = 0; i < g_ControlPointStates.size(); ++i) {
        g_ControlPointStates[i].highlightTimer = 0;
        g_ControlPointStates[i].previous = 0;
        g_ControlPointStates[i].index = static_cast<int32_t>(i);
    }
    for (const ControlPoint* pPoint : LevelData::ControlPoints) {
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
        pDefault->transform.SetScale(pPoint->transform.scale.x, pPoint->transform.scale.y, pPoint->transform.scale.z);
        g_ControlPointDefaults.push_back(pDefault);
    }
    SetCurrentDataFolder(kMapsFolder);
    return 1;
}

int16_t ReadPlayerSpawnTemplate() {
    int nMode = 0;
    const bool bDemolition = g_ChannelType == 1 && SessionGameMode(nMode) && nMode == 1;
    const char* szFile = bDemolition ? "PlayerSpawnTemplate_d.dat" : "PlayerSpawnTemplate.dat";
    const ETemplateOpen eOpen =
        ReadTemplateFile(szFile, [](IMapLineSource& source) { ReadPlayerSpawnLines(source, g_PlayerSpawns); });
    return eOpen == ETemplateOpen::Read ? 1 : -1;
}

int16_t ReadObjectSpawnTemplate() {
    const ETemplateOpen eOpen = ReadTemplateFile(
        "ObjectSpawnTemplate.dat", [](IMapLineSource& source) { ReadObjectSpawnLines(source, g_ObjectSpawns); });
    if (eOpen == ETemplateOpen::Missing) return 0;
    return eOpen == ETemplateOpen::Read ? 1 : -1;
}

void LinkControlPointPlayerSpawn() {
    if (LevelData::ControlPoints.empty() || g_PlayerSpawns.empty()) return;
    for (ControlPoint* pPoint : LevelData::ControlPoints)
        for (PlayerSpawn* pSpawn : g_PlayerSpawns)
            if (pSpawn->controlPointName[0] != '\0' && std::strcmp(pSpawn->controlPointName, pPoint->name) == 0)
                pPoint->spawns.push_back(pSpawn);
}
