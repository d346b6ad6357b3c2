#pragma once
// Units that segment traces can hit: each box unit gets a part model whose collision tree is the
// same box as its shape, placed where the unit is.
#include <memory>
#include <vector>

#include "Collision/obb/ObbTreeModel.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "physics/glue/tests/FrameTestSupport.h"

namespace frame_test {

// A mesh whose collision tree is an axis-aligned box of the half sizes around the origin.
inline std::unique_ptr<CPartMesh> BoxPartMesh(float hx, float hy, float hz) {
    auto pMesh = std::make_unique<CPartMesh>();
    auto pTree = std::make_unique<CObbTreeModel>();
    const double c[8][3] = {{-hx, -hy, -hz}, {hx, -hy, -hz}, {hx, hy, -hz}, {-hx, hy, -hz},
                            {-hx, -hy, hz},  {hx, -hy, hz},  {hx, hy, hz},  {-hx, hy, hz}};
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                             {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    (void)pTree->BeginModel();
    int nId = 0;
    for (const auto& f : faces) {
        (void)pTree->AddTri(c[f[0]], c[f[1]], c[f[2]], nId++);
        (void)pTree->AddTri(c[f[0]], c[f[2]], c[f[3]], nId++);
    }
    (void)pTree->EndModel();
    pMesh->m_pObbTree = std::move(pTree);
    return pMesh;
}

class TraceWorld : public FrameWorld {
protected:
    void TearDown() override {
        FrameWorld::TearDown();
        m_meshes.clear();
    }
    // A box unit of side fSide at (x, y, z) that traces hit exactly.
    CNotingUnit* AddSolidBox(int nKind, float x, float y, float z, float fSide = 10.0f) {
        CNotingUnit* pUnit = AddBox(nKind, x, y, z, fSide, fSide, fSide);
        m_meshes.push_back(BoxPartMesh(fSide * 0.5f, fSide * 0.5f, fSide * 0.5f));
        auto pModel = std::make_unique<CPartModel>(m_meshes.back().get());
        pModel->m_WorldMatrix = CMatrix4::Identity();
        pModel->m_WorldMatrix.m[3][0] = x;
        pModel->m_WorldMatrix.m[3][1] = y;
        pModel->m_WorldMatrix.m[3][2] = z;
        pUnit->Parts[0]->ThirdPersonModel = std::move(pModel);
        return pUnit;
    }

    std::vector<std::unique_ptr<CPartMesh>> m_meshes;  // outlive the units' models
};

}  // namespace frame_test
