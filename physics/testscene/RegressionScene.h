#pragma once
// CRegressionScene: one demo unit driven frame by frame on the demo tree's test ground, the way
// the game would run it, but deterministic. The world is set up as the map loader sets it (scale
// 0.05, part scales 0.1 and 2.0, Init, water at height -50); the test ground "Maps\kv_ground"
// with its property map and the demo crate stand in a scene tree whose items overlapping a shape
// go into that shape's near list before every step, as the frame glue does. Units are read from
// "Data\<name>.phy" through the data layer and built by the class their name gives. The rigid-body
// generator is seeded at the start and a fake clock advances 10 ms per frame.
//
// The data folders must be set up (SetupDataFolders) on the installation root before Open. One
// scene at a time per process (the world, the scene tree pointer and the clock are process-wide).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kv/testing/FakeClock.h>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/math/Vector3.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"
#include "physics/records/UnitControlInput.h"
#include "physics/world/PhysicWorld.h"

class CPhysicUnit;

namespace testscene {

// The test ground's grid, as a map's "Init.dat" would give it.
inline constexpr int kGroundPatches = 8;
inline constexpr int kGroundQuads = 32;
inline constexpr float kGroundQuadSize = 16.0f;
inline constexpr float kWaterHeight = -50.0f;
inline constexpr float kFrameTime = 0.01f;
// Where the demo crate stands (game units, on the flat part of the ground).
inline constexpr float kCratePosition[3] = {960.0f, 0.0f, 320.0f};
// Where a driven unit starts by default: on the flat ground, facing +z, just above it.
inline constexpr float kDriveStart[3] = {512.0f, 1.0f, 512.0f};
// Where a boat starts: the middle of the test ground's basin, on the water (the basin's floor lies
// 100 units below it).
inline constexpr float kBasinStart[3] = {768.0f, kWaterHeight, 1792.0f};

// A map's ground in place of the test ground: its folder below Maps (holding height.raw and
// property.raw) and its grid as the map's "Init.dat" gives it.
struct GroundDesc {
    const char* szFolder = "kv_ground";
    int nPatches = kGroundPatches;  // along x and z alike
    int nQuads = kGroundQuads;      // per patch, along x and z alike
    float fQuadSize = kGroundQuadSize;
    float fWaterHeight = kWaterHeight;  // game units
};

struct SceneOptions {
    std::uint32_t dwRandomSeed = 1;
    GroundDesc ground;
    std::uint64_t nClockStartMs = 1000000;  // the fake clock's time at the start
    // More demo crates on the ground beside the one every scene has, in a 7-wide grid north-east of
    // the drive start (x from 1100, z from 100, 120 apart): a level with more static items.
    int nExtraCrates = 0;
    // Demo standard meshes placed on the ground as well ("kv_wall", "kv_ladder", ...), each turned
    // fYaw degrees about up, in their own scene items.
    struct StaticPlacement {
        const char* szMesh = "";
        CVector3 position;
        float fYaw = 0.0f;
    };
    std::vector<StaticPlacement> statics;
};

// Where a unit's body is and how it lies, for reports and checks.
struct UnitReport {
    CVector3 position;      // game units
    float fHeading = 0.0f;  // degrees: the forward axis's turn about up from +z (towards +x)
    float fTilt = 0.0f;     // degrees between the body's up axis and the world's
    float fRoll = 0.0f;     // degrees: the up axis leaning towards the side axis (+) or away
    float fPitch = 0.0f;    // degrees: the forward axis above (+) or below the horizontal
    float fSpeed = 0.0f;    // game units per second
    float fVerticalSpeed = 0.0f;
};

class CRegressionScene {
public:
    explicit CRegressionScene(const SceneOptions& options = {});
    // The units and the world go before the ground, the crate and the clock.
    ~CRegressionScene();
    CRegressionScene(const CRegressionScene&) = delete;
    CRegressionScene& operator=(const CRegressionScene&) = delete;

    // Seeds the generator, builds the world, reads the ground and the crate and fills the scene
    // tree. False, with the reason, when a file is missing or refused.
    [[nodiscard]] bool Open(std::string& strReason);
    // Reads "<szName>.phy" from the Data folder into the class its name gives, builds it, places
    // it at vPosition (game units) with the heading fYaw (degrees, as UnitReport gives it) as its spawn pose,
    // wakes it and adds it to the world; the local player rides seat 0 of the first unit added, in the
    // first-person view (the mouse turns that seat's weapon). Null, with the reason, when the file is
    // missing, no class matches or the unit refuses its file.
    CPhysicUnit* AddUnit(const char* szName, const CVector3& vPosition, float fYaw, std::string& strReason);
    // One frame of 0.01 s: the ridden unit takes input (Space pressed anew kicks a motorcycle),
    // every unit updates and steps its dynamics, the near lists are refilled, the world steps,
    // the render poses and models follow, and the clock moves 10 ms.
    void Frame(const UnitControlInput& input);

    [[nodiscard]] CPhysicWorld& World() { return *m_pWorld; }
    [[nodiscard]] CPhysicUnit* RiddenUnit() const { return m_pRidden; }
    [[nodiscard]] int FrameCount() const { return m_nFrames; }
    [[nodiscard]] const CTerrain& Ground() const { return m_ground; }
    [[nodiscard]] platform::testing::FakeClock& Clock() { return m_clock; }
    // The objects of SceneOptions::statics, in their order.
    [[nodiscard]] const std::vector<std::unique_ptr<CStandardMeshObject>>& Statics() const {
        return m_statics;
    }

private:
    void FillNearItems();

    SceneOptions m_options;
    platform::testing::FakeClock m_clock;
    CTerrain m_ground;
    std::unique_ptr<CStandardMesh> m_pCrateMesh;
    std::unique_ptr<CStandardMeshObject> m_pCrate;
    std::vector<std::unique_ptr<CStandardMeshObject>> m_extraCrates;
    std::vector<std::unique_ptr<CStandardMesh>> m_staticMeshes;
    std::vector<std::unique_ptr<CStandardMeshObject>> m_statics;
    CSceneHirerachyTree m_tree;
    std::unique_ptr<CPhysicWorld> m_pWorld;
    CPhysicUnit* m_pRidden = nullptr;
    bool m_bJumpHeld = false;
    int m_nFrames = 0;
};

// Where a unit of this name starts a drive: a boat ("BOAT_" in its name, as the class table reads
// it) on the basin's water, any other on the flat ground.
[[nodiscard]] CVector3 DriveStartFor(const char* szName);
// The unit's body pose and speed; false without a body part.
bool ReportUnit(const CPhysicUnit& unit, UnitReport& out);
// The control record of one frame from keys and mouse.
[[nodiscard]] UnitControlInput MakeInput(bool bW, bool bS, bool bA, bool bD, bool bSpace = false,
                                         std::int32_t nMouseX = 0, std::int32_t nMouseY = 0);

}  // namespace testscene
