#pragma once
// Helpers for the unit and world tests: a test-only unit kind, ".phy" bytes from the content
// writer's records, loading them through an in-memory stream, and a world without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "models/static/StaticObject.h"
#include "models/terrain/TerrainCell.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/tests/PlainUnit.h"
#include "physics/world/PhysicWorld.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace unit_test {

// The demo units' first tuning (sized for units a few tenths of a rigid-body unit across, as the
// tests' own shapes are), with one seat and nothing else.
inline formats::PhyInfoRecord PlainInfo() {
    formats::PhyInfoRecord info = formats::DemoUnitBaseInfo();
    info.bodies.clear();
    info.links.clear();
    info.seats.resize(1);  // the driver, without a weapon body
    info.animators.clear();
    info.values[11] = info.values[12] = info.values[13] = 0.0f;  // no centre-of-mass offset
    return info;
}

// The demo car without its turret and cannon: the body and four wheels on their wheel joints.
inline formats::PhyPartSetRecord WheelsOnlyCarPartSet() {
    formats::PhyPartSetRecord set = formats::DemoCarPartSet();
    set.meshes.resize(5);
    set.parts.resize(5);
    set.joints.resize(4);
    return set;
}

// The demo car's block for that part set: the driver's seat and body weapon, no turret.
inline formats::PhyInfoRecord WheelsOnlyCarInfo() {
    formats::PhyInfoRecord info = formats::DemoCarInfo();
    info.bodies.resize(1);
    info.seats.resize(1);
    return info;
}

inline std::string PhyBytes(const formats::PhyPartSetRecord& set, const formats::PhyInfoRecord& info) {
    std::vector<std::uint8_t> out;
    formats::AppendPhyPartSet(out, set);
    formats::AppendPhyInfo(out, info);
    return std::string(out.begin(), out.end());
}

// Loads bytes into pUnit through a memory stream; the reason goes to strReason.
inline bool LoadBytes(CPhysicUnit& unit, const std::string& bytes, std::string& strReason) {
    std::vector<char> buffer(bytes.begin(), bytes.end());
    buffer.push_back('\0');
    FILE* pFile = fmemopen(buffer.data(), bytes.size(), "rb");
    if (pFile == nullptr) return false;
    const bool bLoaded = unit.Load(pFile, strReason);
    std::fclose(pFile);
    return bLoaded;
}

inline float FloatWord(std::uint32_t n) {
    float f = 0.0f;
    std::memcpy(&f, &n, sizeof f);
    return f;
}
inline std::uint32_t WordOf(float f) {
    std::uint32_t n = 0;
    std::memcpy(&n, &f, sizeof n);
    return n;
}

inline formats::PhyGeomRecord BoxShape(float sx, float sy, float sz) {
    formats::PhyGeomRecord geom;
    geom.strName = "Box";
    geom.nKind = 4;
    geom.size = {sx, sy, sz};
    return geom;
}

inline formats::PhyGeomRecord SphereShape(float r) {
    formats::PhyGeomRecord geom;
    geom.strName = "Sphere";
    geom.nKind = 1;
    geom.fRadius = r;
    return geom;
}

// A one-part set: part "T_Body" of mass fMass with the given shapes, at (x, y, z).
inline formats::PhyPartSetRecord OnePartSet(const std::vector<formats::PhyGeomRecord>& shapes,
                                            float fMass = 10.0f, float x = 0.0f, float y = 0.0f,
                                            float z = 0.0f) {
    formats::PhyPartSetRecord set;
    set.meshes.push_back({"T_Body_Mesh", shapes, std::nullopt});
    formats::PhyPartRecord part;
    part.strName = "T_Body";
    part.nValue = static_cast<std::int32_t>(WordOf(fMass));
    part.nMesh = 0;
    part.matrix[12] = x;
    part.matrix[13] = y;
    part.matrix[14] = z;
    set.parts.push_back(part);
    return set;
}

// A world without a device at the map's scales, its rigid-body world made.
class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_pWorld = std::make_unique<CPhysicWorld>();
        m_pWorld->m_fScale = 0.05f;
        m_pWorld->m_fPartScale = 0.1f;
        m_pWorld->m_fPartScale2 = 2.0f;
        (void)m_pWorld->Init(nullptr, nullptr);  // the airfoil table is not part of these tests
    }
    void TearDown() override { m_pWorld.reset(); }

    // Loads, builds and adds a unit; null (with a failure) when loading or adding fails.
    CTestUnit* AddUnit(const std::string& bytes, int nKind = kUnitCar) {
        auto pUnit = std::make_unique<CTestUnit>(m_pWorld.get(), nKind);
        std::string strReason;
        EXPECT_TRUE(LoadBytes(*pUnit, bytes, strReason)) << strReason;
        if (!pUnit->Info) return nullptr;
        EXPECT_TRUE(pUnit->Create());
        pUnit->SetupJoints();
        EXPECT_TRUE(m_pWorld->AddUnit(pUnit.get()));
        return pUnit.release();
    }

    std::unique_ptr<CPhysicWorld> m_pWorld;
};

}  // namespace unit_test

namespace unit_test {

// Contact joints the near callback would make, with their surfaces and bodies.
struct MadeJoint {
    dContact contact;
    dBodyID b1;
    dBodyID b2;
};

inline void RecordJoint(void* pContext, const dContact& contact, dBodyID b1, dBodyID b2) {
    static_cast<std::vector<MadeJoint>*>(pContext)->push_back({contact, b1, b2});
}

// A flat ground box (top at y = 0 in rigid-body units, turned by fTilt about z) that is item 0
// of a scene tree, which becomes g_pSceneTree while the ground lives: a terrain cell, or with
// bMesh a placed standard mesh (collided outside the terrain pass).
class BoxGround {
public:
    explicit BoxGround(float fHalfSize = 100.0f, float fTilt = 0.0f, bool bMesh = false) : m_object(nullptr) {
        dSpaceID space = dSimpleSpaceCreate(nullptr);
        dGeomID box = dCreateBox(space, 2.0 * fHalfSize, 2.0, 2.0 * fHalfSize);
        dMatrix3 R;
        dRFromAxisAndAngle(R, 0.0, 0.0, 1.0, fTilt);
        dGeomSetRotation(box, R);
        // The box's top face passes through the origin.
        dGeomSetPosition(box, std::sin(fTilt), -std::cos(fTilt), 0.0);
        auto pItem = std::make_unique<CSceneItem>();
        if (bMesh) {
            m_object.m_OdeSpace = space;
            m_object.m_OdeGeom = box;
            pItem->kind = CSceneItem::kKindStandardMesh;
            pItem->owner = &m_object;
        } else {
            m_cell.odeSpace = space;
            m_cell.odeGeom = box;
            pItem->kind = CSceneItem::kKindTerrainCell;
            pItem->owner = &m_cell;
        }
        m_tree.m_Items.push_back(std::move(pItem));
        m_pPrevious = g_pSceneTree;
        g_pSceneTree = &m_tree;
    }
    ~BoxGround() {
        g_pSceneTree = m_pPrevious;
        m_cell.FreeCollision();
        if (m_object.m_OdeGeom != nullptr) dGeomDestroy(m_object.m_OdeGeom);
        if (m_object.m_OdeSpace != nullptr) dSpaceDestroy(m_object.m_OdeSpace);
        m_object.m_OdeGeom = nullptr;
        m_object.m_OdeSpace = nullptr;
    }
    BoxGround(const BoxGround&) = delete;
    BoxGround& operator=(const BoxGround&) = delete;

    // Puts the ground into every shape's near list of every unit of the world.
    void FillNearItems(CPhysicWorld& world) const {
        for (CPhysicUnit* pUnit : world.m_units) {
            pUnit->ClearNearItems();
            for (auto& pPart : pUnit->Parts)
                for (int s = 0; s < pPart->GetShapeCount(); ++s)
                    pPart->AddNearItem(s, m_tree.m_Items[0]->kind, 0);
        }
    }

    TerrainCell m_cell;
    CStaticObject m_object;
    CSceneHirerachyTree m_tree;

private:
    CSceneHirerachyTree* m_pPrevious = nullptr;
};

}  // namespace unit_test
