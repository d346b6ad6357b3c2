// The physics units of a map. The world is built whole on the loading thread; the main thread
// steps none of it until the level is handed over (the rigid-body library is used by one thread
// at a time).
#include "game/world/PhysicDataReader.h"

#include "engine/file/DataFile.h"
#include "engine/file/DataFolders.h"
#include "engine/math/Quaternion.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/filecodes/FileCodeTable.h"
#include "game/leveldata/ObjectSpawn.h"
#include "game/loading/LoadingLog.h"
#include "game/loading/LoadingScreen.h"
#include "game/services/GameRenderer.h"
#include "game/tables/ItemTable.h"
#include "game/world/LevelContainers.h"
#include "game/world/LevelLoadOwners.h"
#include "game/world/MapFileSyntax.h"
#include "game/world/UnitGlueLinks.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/TreeMeshObject.h"
#include "models/terrain/Terrain.h"
#include "physics/glue/VehicleSound.h"
#include "physics/kinds/AirplaneUnit.h"
#include "physics/kinds/BoatUnit.h"
#include "physics/kinds/CarUnit.h"
#include "physics/kinds/ExplosionUnit.h"
#include "physics/kinds/FixedUnit.h"
#include "physics/kinds/FragmentUnit.h"
#include "physics/kinds/HelicopterUnit.h"
#include "physics/kinds/MotorcycleUnit.h"
#include "physics/kinds/RagDollUnit.h"
#include "physics/kinds/TankUnit.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/EffectPools.h"
#include "render/water/Water.h"

#include <kv/win32/MessageBox.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kDataFolder = 7;
constexpr int kPhysicsFileGroup = 7;
constexpr int kVehicleItemKind = 4;
constexpr int kRagDollCount = 32;
constexpr int kFragmentCount = 10;
constexpr float kPoolHitPoints = 100000.0f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr const char* kRagDollFile = "RAG_KV_TWIST.phy";
constexpr const char* kFragmentFile = "Fragment_Stone.phy";
// The name of the one car that carries a boat's wake.
constexpr const char* kAmphibiousCar = "CAR_LUCHS";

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

using UnitPtr = std::unique_ptr<CPhysicUnit>;

UnitPtr NewUnitOfKind(int nKind, CPhysicWorld* pWorld) {
    switch (nKind) {
        case kUnitKindFixed: return std::make_unique<CFixedUnit>(pWorld);
        case kUnitKindMotorcycle: return std::make_unique<CMotorcycleUnit>(pWorld);
        case kUnitKindCar: return std::make_unique<CCarUnit>(pWorld);
        case kUnitKindTank: return std::make_unique<CTankUnit>(pWorld);
        case kUnitKindBoat: return std::make_unique<CBoatUnit>(pWorld);
        case kUnitKindHelicopter: return std::make_unique<CHelicopterUnit>(pWorld);
        case kUnitKindAirplane: return std::make_unique<CAirplaneUnit>(pWorld);
        default: return nullptr;
    }
}

// Each unit pool of the effect manager hands out its instances in order from the first, across all
// spawns, by a running count; past a pool's end (or from a pool whose class is not built) a unit
// gets none. The sizes are not checked here.
struct EffectCursor {
    int nDust = 0;
    int nSplash = 0;
    int nShallow = 0;
    int nTrace = 0;
    int nAfterBurner = 0;
    static void* Take(const CEffectPoolBase& pool, int& nNext) { return pool.GetInstance(nNext++); }
};

void EmptySeats(CPhysicUnit& unit) {
    for (CPhysicUnitSeat& seat : unit.Seats) {
        seat.Rider = CPhysicUnitSeat::kEmpty;
        seat.Stamp = 0;
    }
}

void ParkPooled(CPhysicUnit& unit, const char* szName) {
    std::snprintf(unit.UnitName, sizeof unit.UnitName, "%s", szName);
    PhysicPose pose;
    pose.position[1] = CPhysicUnit::kParkingDepth;
    pose.remember = true;
    unit.PlaceAt(pose);
    unit.EnableBodies(false);
    unit.SeatCount = 0;
    unit.HitPoints = unit.MaxHitPoints = kPoolHitPoints;
    EmptySeats(unit);
}

// Loads the unit from the Data folder's file; false when the file is missing. A file that opens but
// does not load is logged, and *pbLoaded tells the caller.
bool LoadUnitFile(CPhysicUnit& unit, const char* szFile, bool* pbLoaded) {
    SetCurrentDataFolder(kDataFolder);
    DataFilePtr pFile = OpenMapDataFile(szFile);
    if (!pFile) return false;
    std::string strReason;
    *pbLoaded = unit.Load(pFile->m_pStream, strReason);
    if (!*pbLoaded) LoadingLogTo(kLoadingLogPhysics, "%s File Missing!", szFile);
    return true;
}

// One pooled unit (a rag doll or a fragment) from its file, built, parked and added. False when
// the file is missing or does not load or build, or the world takes no more units.
template <typename Kind>
bool AddPooledUnit(CPhysicWorld& world, const char* szFile, const char* szName) {
    auto pUnit = std::make_unique<Kind>(&world);
    bool bLoaded = false;
    if (!LoadUnitFile(*pUnit, szFile, &bLoaded) || !bLoaded) return false;
    if (!pUnit->Create()) return false;
    (void)pUnit->SetupJoints();
    ParkPooled(*pUnit, szName);
    if (!world.AddUnit(pUnit.get())) return false;
    (void)pUnit.release();
    return true;
}

// The vehicles' explosion units, added to the world after every spawn's unit. A vehicle whose
// explosion unit the world cannot take is left without one.
class CPendingExplosions {
public:
    void Keep(UnitPtr pExplosion, CPhysicUnit* pVehicle) { m_items.emplace_back(std::move(pExplosion), pVehicle); }
    void AddTo(CPhysicWorld& world) {
        for (auto& [pExplosion, pVehicle] : m_items) {
            if (world.AddUnit(pExplosion.get())) {
                (void)pExplosion.release();
            } else {
                pVehicle->Wreck = nullptr;
                pExplosion.reset();
            }
        }
        m_items.clear();
    }

private:
    std::vector<std::pair<UnitPtr, CPhysicUnit*>> m_items;
};

// The explosion unit of a vehicle named szTarget: "Explosion_<text after the first _>.phy",
// parked with the identity rotation. Null when the file is missing or does not load or build.
UnitPtr LoadExplosionUnit(CPhysicWorld& world, const char* szTarget) {
    const char* szUnderscore = std::strchr(szTarget, '_');
    char szFile[kMapFieldSize + 16];
    std::snprintf(szFile, sizeof szFile, "Explosion_%s.phy", szUnderscore != nullptr ? szUnderscore + 1 : "");
    auto pExplosion = std::make_unique<CExplosionUnit>(&world);
    bool bLoaded = false;
    if (!LoadUnitFile(*pExplosion, szFile, &bLoaded) || !bLoaded) return nullptr;
    if (!pExplosion->Create()) return nullptr;
    (void)pExplosion->SetupJoints();
    ParkPooled(*pExplosion, "ExplosionUnit");
    return pExplosion;
}

void GiveEffects(CPhysicUnit& unit, int nSpawn, EffectCursor& cursor) {
    unit.FlameEffect = g_FlameLickEffects.GetInstance(nSpawn);
    const bool bAmphibious = std::strcmp(unit.UnitName, kAmphibiousCar) == 0;
    if (unit.Kind == kUnitHelicopter) {
        unit.DustEffect = EffectCursor::Take(g_DustWindEffects, cursor.nDust);
    } else if (unit.Kind == kUnitBoat || bAmphibious) {
        unit.EffectSlots[0] = EffectCursor::Take(g_ShipSplashWaterEffects, cursor.nSplash);
        unit.EffectSlots[1] = EffectCursor::Take(g_ShipSplashWaterEffects, cursor.nSplash);
        unit.EffectSlots[2] = EffectCursor::Take(g_ShipShallowWaterEffects, cursor.nShallow);
    } else if (unit.Kind == kUnitAirplane) {
        unit.EffectSlots[0] = EffectCursor::Take(g_TraceEffects2, cursor.nTrace);
        unit.EffectSlots[1] = EffectCursor::Take(g_TraceEffects2, cursor.nTrace);
        unit.EffectSlots[2] = EffectCursor::Take(g_AfterBurnerEffects, cursor.nAfterBurner);
        unit.EffectSlots[3] = EffectCursor::Take(g_AfterBurnerEffects, cursor.nAfterBurner);
    }
}

// The vehicle's numbers from the item table; a vehicle the table lacks keeps its file's values
// and its name is shown.
void ApplyItemData(CPhysicUnit& unit) {
    const ItemData* pItem = g_ItemTable.FindItemByName(unit.UnitName, kVehicleItemKind);
    if (pItem != nullptr) {
        (void)ApplyVehicleData(&unit, pItem);
        return;
    }
    const std::string strCaption = GetScriptString("m3");
    MessageBoxA(nullptr, unit.UnitName, strCaption.c_str(), MB_OK);
}

enum class ESpawnResult { Added, Skipped, Failed };

// Steps 1 to 9 of one object spawn.
ESpawnResult AddSpawnUnit(CPhysicWorld& world, int nSpawn, const ObjectSpawn& spawn, EffectCursor& effects,
                          CPendingExplosions& explosions) {
    char szFile[kMapFieldSize + 8];
    std::snprintf(szFile, sizeof szFile, "%s.phy", spawn.target);
    LoadingLogTo(kLoadingLogPhysics, "%s Add Start", spawn.target);
    SetCurrentDataFolder(kDataFolder);
    DataFilePtr pFile = OpenMapDataFile(szFile);
    if (!pFile) {
        LoadingLogTo(kLoadingLogPhysics, "%s missing!!", szFile);
        return ESpawnResult::Failed;
    }
    if (!g_FileCodeTable.CheckFile(kPhysicsFileGroup, 0, szFile, szFile)) return ESpawnResult::Failed;
    UnitPtr pUnit = NewUnitOfKind(PhysicUnitKindOf(spawn.target), &world);
    if (!pUnit) return ESpawnResult::Skipped;
    pUnit->UnitNumber = nSpawn;
    std::snprintf(pUnit->UnitName, sizeof pUnit->UnitName, "%s", spawn.target);
    std::string strReason;
    const bool bLoaded = pUnit->Load(pFile->m_pStream, strReason);
    pFile.reset();
    // A unit built from part of its file could fail in its build or joints: it is dropped.
    if (!bLoaded) {
        LoadingLogTo(kLoadingLogPhysics, "%s File Missing!", szFile);
        return ESpawnResult::Skipped;
    }
    if (!pUnit->Create()) return ESpawnResult::Skipped;
    (void)pUnit->SetupJoints();

    CQuaternion rotation;
    const CVector3& vDegrees = spawn.transform.rotation;
    rotation.SetRotationEuler(CVector3(vDegrees.x * kDegreesToRadians, vDegrees.y * kDegreesToRadians,
                                       vDegrees.z * kDegreesToRadians));
    pUnit->EnableBodies(false);
    LoadingLogTo(kLoadingLogPhysics, "%s Add Explosion start ", spawn.target);
    UnitPtr pExplosion;
    if (pUnit->Kind != kUnitFixed) {
        pExplosion = LoadExplosionUnit(world, spawn.target);
        if (!pExplosion) {
            LoadingLogTo(kLoadingLogPhysics, "%s Add Explosion start ", spawn.target);
            return ESpawnResult::Skipped;
        }
        pUnit->Wreck = pExplosion.get();
    }
    ApplyItemData(*pUnit);

    PhysicPose pose;
    pose.position[0] = spawn.transform.position.x;
    pose.position[1] = spawn.transform.position.y;
    pose.position[2] = spawn.transform.position.z;
    pose.rotation[0] = rotation.x;
    pose.rotation[1] = rotation.y;
    pose.rotation[2] = rotation.z;
    pose.rotation[3] = rotation.w;
    pose.remember = true;
    pUnit->PlaceAt(pose);
    if (!world.AddUnit(pUnit.get())) {
        LoadingLogTo(kLoadingLogPhysics, "%s: the world takes no more units", spawn.target);
        return ESpawnResult::Skipped;
    }
    CPhysicUnit& unit = *pUnit.release();
    if (pExplosion) explosions.Keep(std::move(pExplosion), &unit);
    LoadingLogTo(kLoadingLogPhysics, "%s Add end", spawn.target);

    unit.VehicleSound = CreateVehicleSound(true);
    GiveEffects(unit, nSpawn, effects);
    return ESpawnResult::Added;
}

void BuildLevelCollision(CPhysicWorld& world) {
    LoadingLogTo(kLoadingLogPhysics, "Build Terrain Physics Data");
    if (g_pTerrain != nullptr) {
        world.m_pTerrain = g_pTerrain;
        g_pTerrain->CreateCollisionGeoms(world.m_fScale);
    }
    LoadingLogTo(kLoadingLogPhysics, "Build StaticMesh Physics Data");
    for (CStandardMeshObject* pObject : g_StandardMeshObjects) pObject->CreateCollision(world.m_fScale);
    LoadingLogTo(kLoadingLogPhysics, "Build TreeMesh Physics Data");
    for (CTreeMeshObject* pObject : g_TreeMeshObjects) pObject->CreateCollision(world.m_fScale);
}

}  // namespace

int PhysicUnitKindOf(const char* szTarget) {
    for (const KindText& kind : kKindTexts)
        if (std::strstr(szTarget, kind.szText) != nullptr) return kind.nKind;
    return kUnitKindNone;
}

int16_t ReadPhysicData() {
    auto* pWorld = new CPhysicWorld();
    g_pPhysicWorld = pWorld;
    CPhysicWorld& world = *pWorld;
    world.m_fPartScale = 0.1f;
    world.m_fPartScale2 = 2.0f;
    world.m_fScale = 0.05f;
    // Without the airfoil table the world still runs; its wings give no lift (the box said so).
    (void)world.Init(GetGameRenderer(), g_pTextureManager);
    world.m_hWnd = g_hMainWnd;
    float fWaterHeight = 0.0f;
    const bool bWater = GetWaterSurfaceHeight(&fWaterHeight);
    if (bWater) {
        world.m_bHasWater = 1;
        world.m_waterPlane = CPlane(0.0f, 1.0f, 0.0f, -(world.m_fScale * fWaterHeight));
    }

    LoadingLogTo(kLoadingLogPhysics, "ObjectSpawnSize :%d ", static_cast<int>(g_ObjectSpawns.size()));
    EffectCursor effects;
    CPendingExplosions explosions;
    for (std::size_t i = 0; i < g_ObjectSpawns.size(); ++i) {
        const ObjectSpawn* pSpawn = g_ObjectSpawns[i];
        if (pSpawn->target[0] == '\0') continue;
        if (AddSpawnUnit(world, static_cast<int>(i), *pSpawn, effects, explosions) == ESpawnResult::Failed) {
            // The vehicles added so far keep their explosion units until the level is cleared.
            explosions.AddTo(world);
            return -1;
        }
    }
    LoadingLogTo(kLoadingLogPhysics, "read Explosion start");
    explosions.AddTo(world);
    LoadingLogTo(kLoadingLogPhysics, "read Explosion end");

    // A pool with a unit missing would shift the rag doll of every later room slot: a file that
    // fails stops the load like a missing one.
    for (int n = 0; n < kRagDollCount; ++n) {
        if (!AddPooledUnit<CRagDollUnit>(world, kRagDollFile, "RagDoll")) {
            LoadingLogTo(kLoadingLogPhysics, "RAG_KV.phy missing!!");
            return -1;
        }
    }
    LoadingLogTo(kLoadingLogPhysics, "read ragdoll end");
    LoadingLogTo(kLoadingLogPhysics, "read fragment start");
    for (int n = 0; n < kFragmentCount; ++n) {
        if (!AddPooledUnit<CFragmentUnit>(world, kFragmentFile, "FragmentUnit")) {
            LoadingLogTo(kLoadingLogPhysics, "%s missing!!", kFragmentFile);
            return -1;
        }
    }
    LoadingLogTo(kLoadingLogPhysics, "read fragment end");

    BuildLevelCollision(world);
    WorldLinks::ResetUnitGlue(world.GetUnitCount(), bWater);
    return 1;
}
