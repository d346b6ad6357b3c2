// The unit-building half waits for the physics units: until they are in the tree each spawn's
// physics file is found and checked, and the spawn is then skipped with a log line; no unit, pool
// or level collision is made.
#include "game/world/PhysicDataReader.h"

#include "engine/file/DataFolders.h"
#include "game/filecodes/FileCodeTable.h"
#include "game/leveldata/ObjectSpawn.h"
#include "game/loading/LoadingLog.h"
#include "game/tables/ItemData.h"
#include "game/world/MapFileSyntax.h"
#include "physics/world/PhysicWorld.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kDataFolder = 7;
constexpr int kPhysicsFileGroup = 7;

struct KindText {
    const char* szText;
    int nKind;
};
constexpr KindText kKindTexts[] = {
    {"FIXED_", kUnitKindFixed},       {"MOTORCYCLE_", kUnitKindMotorcycle},
    {"CAR_", kUnitKindCar},           {"TANK_", kUnitKindTank},
    {"BOAT_", kUnitKindBoat},         {"HEL_", kUnitKindHelicopter},
    {"AIRPLANE_", kUnitKindAirplane},
};

float Clamp100(float f) {
    if (!(f > 0.0f)) return 0.0f;  // negative, and not a number
    return f > 100.0f ? 100.0f : f;
}

}  // namespace

int PhysicUnitKindOf(const char* szTarget) {
    for (const KindText& kind : kKindTexts)
        if (std::strstr(szTarget, kind.szText) != nullptr) return kind.nKind;
    return kUnitKindNone;
}

float VehicleWeaponRate(const ItemWeaponData& weapon) {
    const float fRate = weapon.Factors2[0];
    if (!std::isfinite(fRate) || !std::isfinite(weapon.Factors2[2]) || !std::isfinite(weapon.Factors2[3]))
        return 0.0f;
    // Beyond +-1000 the integer divisor is 0 as well; checked first so the conversion stays in range.
    if (std::fabs(fRate) >= 1001.0f) return 0.0f;
    const int nRate = static_cast<int>(fRate);
    if (nRate == 0) return 0.0f;
    const int nDivisor = 1000 / nRate;
    if (nDivisor == 0) return 0.0f;
    return Clamp100(weapon.Factors2[2] + weapon.Factors2[3]) / static_cast<float>(nDivisor) * 0.01f;
}

float VehicleWeaponFraction(const ItemWeaponData& weapon) {
    return Clamp100(weapon.Factors2[3]) * 0.01f;
}

int16_t ReadPhysicData() {
    g_pPhysicWorld = new CPhysicWorld();
    LoadingLogTo(kLoadingLogPhysics, "ObjectSpawnSize :%d ", static_cast<int>(g_ObjectSpawns.size()));
    for (std::size_t i = 0; i < g_ObjectSpawns.size(); ++i) {
        const ObjectSpawn* pSpawn = g_ObjectSpawns[i];
        if (pSpawn->target[0] == '\0') continue;
        char szFile[kMapFieldSize + 8];
        std::snprintf(szFile, sizeof szFile, "%s.phy", pSpawn->target);
        LoadingLogTo(kLoadingLogPhysics, "%s Add Start", pSpawn->target);
        SetCurrentDataFolder(kDataFolder);
        DataFilePtr pFile = OpenMapDataFile(szFile);
        if (!pFile) {
            LoadingLogTo(kLoadingLogPhysics, "%s missing!!", szFile);
            return -1;
        }
        if (!g_FileCodeTable.CheckFile(kPhysicsFileGroup, 0, szFile, szFile)) return -1;
        if (PhysicUnitKindOf(pSpawn->target) == kUnitKindNone) continue;
        LoadingLogTo(kLoadingLogPhysics, "%s: spawn %zu skipped, no physics unit is built", pSpawn->target,
                     i);
    }
    LoadingLogTo(kLoadingLogPhysics, "read ragdoll skipped, no physics unit is built");
    LoadingLogTo(kLoadingLogPhysics, "read fragment skipped, no physics unit is built");
    return 1;
}
