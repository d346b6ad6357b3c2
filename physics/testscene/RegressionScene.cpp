/*
 * Builds a small physics level without a renderer and steps units through it at a fixed frame
 * time, so that a drive can be measured. Open must succeed first: it starts the world, loads
 * ground, crates and placed meshes, and enters them in the scene tree. AddUnit then loads units
 * into the world, and the first one added becomes the ridden unit that takes the input given to
 * Frame. Each Frame refills the shapes' near-item lists from the tree before the world steps.
 * ReportUnit converts a body's state back from the rigid-body scale into level units and degrees.
 */
#include "physics/testscene/RegressionScene.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "models/terrain/TerrainCell.h"
#include "models/terrain/TerrainPatch.h"
#include "physics/kinds/MotorcycleUnit.h"
#include "physics/testscene/SceneUnitKinds.h"
#include "physics/unit/PhysicUnit.h"

namespace testscene {

namespace {

// Folder numbers for SetCurrentDataFolder, which decides where the following OpenDataFile calls
// look; each group of loads therefore sets its folder first.
constexpr int kMapsFolder = 5;
constexpr int kStaticMeshFolder = 6;
constexpr int kDataFolder = 7;
constexpr double kRadToDeg = 57.29577951308232;

// pShape holds the minimum x, y, z and then the maximum x, y, z. Boxes that merely touch count as
// overlapping.
bool BoxesOverlap(const float* pShape, const CVector3& vMin, const CVector3& vMax) {
    return pShape[0] <= vMax.x && vMin.x <= pShape[3] && pShape[1] <= vMax.y && vMin.y <= pShape[4] &&
           pShape[2] <= vMax.z && vMin.z <= pShape[5];
}

// Rounding can push a rotation entry slightly past 1, for which acos and asin return NaN.
double Clamp1(double v) {
    return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
}

}  // namespace

CRegressionScene::CRegressionScene(const SceneOptions& options)
    : m_options(options), m_clock(options.nClockStartMs * 1000000u) {}

CRegressionScene::~CRegressionScene() {
    // Cleared only when it still points at this scene's tree, so a tree set by someone else stays
    // in place.
    if (g_pSceneTree == &m_tree) g_pSceneTree = nullptr;
    if (m_pWorld) {
        // AddUnit released the units to the world's list, so they are deleted here, while the
        // world still exists. The list is then emptied so that no dangling pointers remain in it.
        for (CPhysicUnit* pUnit : m_pWorld->m_units) delete pUnit;
        m_pWorld->m_units.clear();
    }
    // The level's geoms go before the world closes the rigid-body library.
    m_extraCrates.clear();
    // Objects go before their meshes, because each object was built on a raw pointer to its mesh.
    m_statics.clear();
    m_staticMeshes.clear();
    m_pCrate.reset();
    m_ground.Release();
    m_pWorld.reset();
}

// Stops at the first failure with the cause in strReason. What was built up to then stays in the
// members and is released by the destructor.
bool CRegressionScene::Open(std::string& strReason) {
    m_pWorld = std::make_unique<CPhysicWorld>();
    m_pWorld->m_fPartScale = 0.1f;
    m_pWorld->m_fPartScale2 = 2.0f;
    m_pWorld->m_fScale = 0.05f;
    if (!m_pWorld->Init(nullptr, nullptr)) {
        strReason = "the world did not start (the airfoil table in Data)";
        return false;
    }
    // The quick-step solver draws from the rigid-body library's own generator.
    dRandSetSeed(m_options.dwRandomSeed);
    m_pWorld->m_bHasWater = 1;
    const GroundDesc& ground = m_options.ground;
    // The plane lies at the water height in rigid-body units: a height of 100 at scale 0.05 gives
    // the constant -5, which is the plane y = 5.
    m_pWorld->m_waterPlane = CPlane(0.0f, 1.0f, 0.0f, -(m_pWorld->m_fScale * ground.fWaterHeight));
    m_pWorld->m_fFrameTime = kFrameTime;

    SetCurrentDataFolder(kMapsFolder);
    const std::string strFolder = ground.szFolder != nullptr ? ground.szFolder : "";
    const std::string strHeights = strFolder + "\\height.raw", strProperties = strFolder + "\\property.raw";
    // The sizes are tested first, so an empty ground reaches neither call, and the heights are
    // read only into a ground that was created.
    if (ground.nPatches <= 0 || ground.nQuads <= 0 ||
        !m_ground.Create(nullptr, nullptr, ground.nPatches, ground.nPatches, ground.nQuads, ground.nQuads,
                         ground.fQuadSize, 16) ||
        !m_ground.ReadHeightFile(strHeights.c_str())) {
        strReason = "Maps\\" + strHeights + " does not read";
        return false;
    }
    if (CDataFile* pFile = OpenDataFile(strProperties.c_str()); pFile != nullptr) {
        // Four bytes per quad over the whole square ground: 4 patches of 8 quads a side make 32 x
        // 32 = 1024 quads, so 4096 bytes are needed. A shorter file is refused, while bytes beyond
        // that are not read.
        const std::size_t nQuads = static_cast<std::size_t>(ground.nPatches * ground.nQuads) *
                                   static_cast<std::size_t>(ground.nPatches * ground.nQuads);
        std::vector<unsigned char> bytes(nQuads * 4, 0);
        const std::size_t nRead = std::fread(bytes.data(), 1, bytes.size(), pFile->m_pStream);
        CloseDataFile(pFile);
        if (nRead != bytes.size()) {
            strReason = "Maps\\" + strProperties + " is short";
            return false;
        }
        // The values are stored low byte first, so the bytes 1, 2, 0, 0 give 1 + 2 x 256 = 513.
        // Widening to unsigned before the shift keeps a high top byte from overflowing a signed
        // int.
        for (std::size_t i = 0; i < nQuads; ++i)
            m_ground.propertyMap[i] = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(bytes[4 * i]) | static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 |
                static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24);
    } else {
        strReason = "Maps\\" + strProperties + " is missing";
        return false;
    }
    m_ground.CreateCollisionGeoms(m_pWorld->m_fScale);
    m_pWorld->m_pTerrain = &m_ground;

    SetCurrentDataFolder(kStaticMeshFolder);
    CDataFile* pCrateFile = OpenDataFile("StandardMesh\\kv_crate.smf");
    if (pCrateFile == nullptr) {
        strReason = "StaticMesh\\StandardMesh\\kv_crate.smf is missing";
        return false;
    }
    m_pCrateMesh = std::make_unique<CStandardMesh>();
    const int nCrate = m_pCrateMesh->Load(pCrateFile->m_pStream, nullptr, nullptr, 0);
    // Closed before the result is looked at, so the failure return does not leave the file open.
    CloseDataFile(pCrateFile);
    if (nCrate < 0) {
        strReason = "StaticMesh\\StandardMesh\\kv_crate.smf does not load";
        return false;
    }
    // The first crate and the extra ones share this one mesh through raw pointers, so m_pCrateMesh
    // has to outlive them all.
    m_pCrate = std::make_unique<CStandardMeshObject>(m_pCrateMesh.get());
    m_pCrate->m_Transform.SetPosition(kCratePosition[0], kCratePosition[1], kCratePosition[2]);
    m_pCrate->CreateCollision(m_pWorld->m_fScale);
    for (int i = 0; i < m_options.nExtraCrates; ++i) {
        auto pCrate = std::make_unique<CStandardMeshObject>(m_pCrateMesh.get());
        // Rows of seven crates, 120 apart: crate 9 has column 2 and row 1, so it stands at x 1340,
        // z 220. The position is set before the collision is made from the object.
        pCrate->m_Transform.SetPosition(1100.0f + 120.0f * static_cast<float>(i % 7), 0.0f,
                                        100.0f + 120.0f * static_cast<float>(i / 7));
        pCrate->CreateCollision(m_pWorld->m_fScale);
        m_extraCrates.push_back(std::move(pCrate));
    }
    for (const SceneOptions::StaticPlacement& placed : m_options.statics) {
        const std::string strFile = std::string("StandardMesh\\") + placed.szMesh + ".smf";
        CDataFile* pFile = OpenDataFile(strFile.c_str());
        if (pFile == nullptr) {
            strReason = "StaticMesh\\" + strFile + " is missing";
            return false;
        }
        // Each placement loads its own mesh, even when a name repeats, and both mesh and object
        // are kept by the scene.
        auto pMesh = std::make_unique<CStandardMesh>();
        const int nLoaded = pMesh->Load(pFile->m_pStream, nullptr, nullptr, 0);
        CloseDataFile(pFile);
        if (nLoaded < 0) {
            strReason = "StaticMesh\\" + strFile + " does not load";
            return false;
        }
        auto pObject = std::make_unique<CStandardMeshObject>(pMesh.get());
        pObject->m_Transform.SetRotation(0.0f, placed.fYaw, 0.0f);
        pObject->m_Transform.SetPosition(placed.position.x, placed.position.y, placed.position.z);
        pObject->CreateCollision(m_pWorld->m_fScale);
        m_staticMeshes.push_back(std::move(pMesh));
        m_statics.push_back(std::move(pObject));
    }

    for (int pz = 0; pz < m_ground.patchesZ; ++pz)
        for (int px = 0; px < m_ground.patchesX; ++px)
            for (int cz = 0; cz < m_ground.cellsZ; ++cz)
                for (int cx = 0; cx < m_ground.cellsX; ++cx)
                    m_tree.AddPatch(&m_ground, m_ground.PatchAt(pz, px)->CellAt(cz, cx));
    // Everything is entered before Generate runs, and g_pSceneTree is set only after that, so a
    // failed Open does not publish a half-filled tree.
    m_tree.AddStandardMeshObject(m_pCrate.get());
    for (const auto& pCrate : m_extraCrates) m_tree.AddStandardMeshObject(pCrate.get());
    for (const auto& pObject : m_statics) m_tree.AddStandardMeshObject(pObject.get());
    (void)m_tree.Generate();
    g_pSceneTree = &m_tree;
    return true;
}

// The unique_ptr owns the unit until the world has accepted it, so every early return deletes it.
// The pointer handed back is not the caller's to delete; the scene's destructor does that.
CPhysicUnit* CRegressionScene::AddUnit(const char* szName, const CVector3& vPosition, float fYaw,
                                       std::string& strReason) {
    if (!m_pWorld) {
        strReason = "the scene is not open";
        return nullptr;
    }
    char szFile[300];
    std::snprintf(szFile, sizeof szFile, "%s.phy", szName);
    std::unique_ptr<CPhysicUnit> pUnit(NewUnitForName(szName, m_pWorld.get()));
    if (!pUnit) {
        strReason = std::string("no unit class for the name ") + szName;
        return nullptr;
    }
    SetCurrentDataFolder(kDataFolder);
    CDataFile* pFile = OpenDataFile(szFile);
    if (pFile == nullptr) {
        strReason = std::string("Data\\") + szFile + " is missing";
        return nullptr;
    }
    std::snprintf(pUnit->UnitName, sizeof pUnit->UnitName, "%s", szName);
    const bool bLoaded = pUnit->Load(pFile->m_pStream, strReason);
    CloseDataFile(pFile);
    if (!bLoaded) return nullptr;
    if (!pUnit->Create()) {
        strReason = "the unit does not build";
        return nullptr;
    }
    (void)pUnit->SetupJoints();
    // The bodies are off while the unit is moved to its start and the rider is seated, and are
    // switched on just before it joins the world.
    pUnit->EnableBodies(false);
    PhysicPose pose;
    pose.position[0] = vPosition.x;
    pose.position[1] = vPosition.y;
    pose.position[2] = vPosition.z;
    // A yaw in degrees becomes a quaternion about the y axis, with the cosine at index 3: 90
    // degrees give sine and cosine of 45, about 0.7071 each.
    const double fHalf = fYaw / kRadToDeg * 0.5;
    pose.rotation[1] = static_cast<float>(std::sin(fHalf));
    pose.rotation[3] = static_cast<float>(std::cos(fHalf));
    pose.remember = true;
    pUnit->PlaceAt(pose);
    // Only the first unit to join the scene gets the rider in its seat 0. One without seats still
    // becomes m_pRidden below and receives the control input, and later units are not seated.
    if (m_pRidden == nullptr && pUnit->GetNumRide() > 0) {
        pUnit->Seats[0].Rider = 0;
        (void)pUnit->SetLocalSeat(0);
        // The rider looks from the seat, so the mouse turns the seat's weapon (in the third-person
        // view the weapon turns towards the camera's aim point, which the scene does not have).
        (void)pUnit->SetViewMode(0, 0);
    }
    pUnit->EnableBodies(true);
    pUnit->CountEnabledBodies();
    if (!m_pWorld->AddUnit(pUnit.get())) {
        strReason = "the world is full";
        return nullptr;
    }
    if (m_pRidden == nullptr) m_pRidden = pUnit.get();
    return pUnit.release();
}

// Tests every shape of every unit against every tree item by bounding box, and has to run before
// the world's Step in each frame, since the units have moved since the last one.
void CRegressionScene::FillNearItems() {
    const float fScale = m_pWorld->m_fScale;
    for (CPhysicUnit* pUnit : m_pWorld->m_units)
        for (auto& pPart : pUnit->Parts)
            for (int s = 0; s < pPart->GetShapeCount(); ++s) {
                // Emptied before the bounds are asked for, so a shape without bounds ends up with
                // no items instead of last frame's.
                pPart->ClearNearItems(s);
                float box[6];
                if (!pPart->GetShapeBounds(s, fScale, box)) continue;
                // The index k is what the near list stores, so the order of m_Items must not
                // change between this and the step.
                for (std::size_t k = 0; k < m_tree.m_Items.size(); ++k) {
                    const CSceneItem& item = *m_tree.m_Items[k];
                    if (BoxesOverlap(box, item.min, item.max))
                        pPart->AddNearItem(s, item.kind, static_cast<int>(k));
                }
            }
}

// Each stage runs over all units before the next begins, so the result of a stage does not depend
// on one unit being further along than another.
void CRegressionScene::Frame(const UnitControlInput& input) {
    m_pWorld->m_fFrameTime = kFrameTime;
    // The control and update see the contacts of the last frame's steps, as the game's unit pass
    // sees those of the frame's physics pass; the list starts afresh before this frame's step.
    if (m_pRidden != nullptr) {
        // The kick fires only on the press: jump values 0, 1, 1, 0, 1 over five frames kick on the
        // second and the fifth. The held state is recorded for other unit kinds as well.
        const bool bJump = input.jump != 0;
        if (bJump && !m_bJumpHeld)
            if (auto* pBike = dynamic_cast<CMotorcycleUnit*>(m_pRidden); pBike != nullptr)
                (void)pBike->ApplyKick();
        m_bJumpHeld = bJump;
        (void)m_pRidden->ApplyControl(input);
    }
    for (CPhysicUnit* pUnit : m_pWorld->m_units) (void)pUnit->Update();
    m_pWorld->ClearFrameContacts();
    for (CPhysicUnit* pUnit : m_pWorld->m_units) (void)pUnit->StepDynamics();
    FillNearItems();
    (void)m_pWorld->Step();
    // The render poses at the state just stepped, then the models (the tank's tracks) follow.
    m_pWorld->InterpolateAllPartMatrices(1.0f);
    for (CPhysicUnit* pUnit : m_pWorld->m_units) pUnit->UpdateModel();
    // The clock moves by a fixed 10 ms per frame whatever the real time taken, so 250 frames are
    // 2.5 seconds of scene time.
    m_clock.AdvanceMs(10);
    ++m_nFrames;
}

// The match is case-sensitive and finds "BOAT_" anywhere in the name; a null name gets the drive
// start.
CVector3 DriveStartFor(const char* szName) {
    const float* pStart =
        szName != nullptr && std::strstr(szName, "BOAT_") != nullptr ? kBasinStart : kDriveStart;
    return CVector3(pStart[0], pStart[1], pStart[2]);
}

// Returns false, leaving out untouched, when the unit has no body part or that part has no rigid
// body.
bool ReportUnit(const CPhysicUnit& unit, UnitReport& out) {
    const CPhysicUnitPart* pBody = unit.GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr) return false;
    // Dividing by the scale undoes the world's shrinking: 5 at scale 0.05 is 100 in the level. A
    // unit without a world is reported unscaled.
    const float fScale = unit.World != nullptr ? unit.World->m_fScale : 1.0f;
    const dReal* p = dBodyGetPosition(pBody->Body);
    const dReal* R = dBodyGetRotation(pBody->Body);
    const dReal* v = dBodyGetLinearVel(pBody->Body);
    // The body's axes in world coordinates: up (local x), forward (local y), side (local z).
    const double up[3] = {R[0], R[4], R[8]};
    // An axis is a column of the library's row-by-row 3x4 matrix, hence the steps of four; entries
    // 3, 7 and 11 are padding.
    const double fwd[3] = {R[1], R[5], R[9]};
    const double side[3] = {R[2], R[6], R[10]};
    out.position = CVector3(static_cast<float>(p[0] / fScale), static_cast<float>(p[1] / fScale),
                            static_cast<float>(p[2] / fScale));
    // Heading 0 looks along +z and 90 along +x.
    out.fHeading = static_cast<float>(std::atan2(fwd[0], fwd[2]) * kRadToDeg);
    // Tilt is the angle between the body's up axis and the vertical: 0 upright, 90 on its side,
    // 180 overturned. Roll and pitch stay within 90 either way, so only tilt shows a unit on its
    // roof.
    out.fTilt = static_cast<float>(std::acos(Clamp1(up[1])) * kRadToDeg);
    out.fRoll = static_cast<float>(-std::asin(Clamp1(side[1])) * kRadToDeg);
    // Positive with the nose up: a forward axis with y 0.5 gives 30 degrees.
    out.fPitch = static_cast<float>(std::asin(Clamp1(fwd[1])) * kRadToDeg);
    out.fSpeed = static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / fScale);
    out.fVerticalSpeed = static_cast<float>(v[1] / fScale);
    return true;
}

// Gives the same 1 and 0 flags as a script's key letters, but takes the mouse values without the
// script's limit.
UnitControlInput MakeInput(bool bW, bool bS, bool bA, bool bD, bool bSpace, std::int32_t nMouseX,
                           std::int32_t nMouseY) {
    UnitControlInput input;
    input.forward = bW ? 1 : 0;
    input.back = bS ? 1 : 0;
    input.left = bA ? 1 : 0;
    input.right = bD ? 1 : 0;
    input.jump = bSpace ? 1 : 0;
    input.mouseX = nMouseX;
    input.mouseY = nMouseY;
    return input;
}

}  // namespace testscene
