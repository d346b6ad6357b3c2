#pragma once
// A minimal static mesh kind that records the calls the base makes, export objects made from
// world-axes triangles through the writer's stored-mesh convention, and the writer's tails.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "models/ase/AseModel.h"
#include "models/static/StaticMesh.h"
#include "tools/kvcontent/formats/StaticTailWriter.h"

namespace static_test {

class CRecordingMesh : public CStaticMesh {
public:
    CRecordingMesh() : CStaticMesh(kKindStandard) {}
    int BuildObbTree(int nFlags) override {
        m_Calls.push_back("BuildObbTree");
        m_Flags.push_back(nFlags);
        return 0;
    }
    int CalcBoundingBox() override {
        m_Calls.push_back("CalcBoundingBox");
        return 0;
    }
    int BuildFaceAdjacency() override {
        m_Calls.push_back("BuildFaceAdjacency");
        return 0;
    }
    std::vector<std::string> m_Calls;
    std::vector<int> m_Flags;
};

// An export object holding the stored form of the triangles.
inline std::unique_ptr<AseGeomObject> ExportObject(const std::string& name,
                                                   const std::vector<formats::WorldTriangle>& triangles) {
    const formats::StoredTriangles stored = formats::StoreWorldTriangles(triangles);
    auto pObject = std::make_unique<AseGeomObject>();
    AseCopyName(pObject->m_szName, kAseNameSize, name.c_str());
    pObject->m_nVertexCount = static_cast<std::int32_t>(stored.vertices.size());
    pObject->m_nFaceCount = static_cast<std::int32_t>(stored.faces.size());
    if (!stored.vertices.empty()) {
        pObject->m_pVertices = new MeshVertex[stored.vertices.size()];
        for (std::size_t i = 0; i < stored.vertices.size(); ++i) {
            std::memcpy(pObject->m_pVertices[i].position, stored.vertices[i].position.data(), 12);
            std::memcpy(pObject->m_pVertices[i].normal, stored.vertices[i].normal.data(), 12);
        }
    }
    if (!stored.faces.empty()) {
        pObject->m_pFaces = new MeshFace[stored.faces.size()];
        for (std::size_t i = 0; i < stored.faces.size(); ++i) {
            pObject->m_pFaces[i].a = stored.faces[i].a;
            pObject->m_pFaces[i].b = stored.faces[i].b;
            pObject->m_pFaces[i].c = stored.faces[i].c;
            pObject->m_pFaces[i].materialId = 0;
        }
    }
    return pObject;
}

inline void AddObject(CAseModel& model, std::unique_ptr<AseGeomObject> pObject,
                      const formats::Vec3& position = {}) {
    auto pNode = std::make_unique<AseNode>();
    AseCopyName(pNode->m_szName, kAseNameSize, pObject->m_szName);
    pNode->m_WorldMatrix.m[3][0] = position[0];
    pNode->m_WorldMatrix.m[3][1] = position[1];
    pNode->m_WorldMatrix.m[3][2] = position[2];
    pNode->m_vPosition = CVector3(position[0], position[1], position[2]);
    model.m_Objects.push_back(std::move(pObject));
    model.m_Nodes.push_back(std::move(pNode));
}

// A cube of side fSize centred on c (the sides are above 2 units, so placed copies build).
inline std::vector<formats::WorldTriangle> Cube(float fSize, const formats::Vec3& c = {}) {
    const float h = fSize / 2;
    return formats::BoxTriangles({c[0] - h, c[1] - h, c[2] - h}, {c[0] + h, c[1] + h, c[2] + h});
}

// The record of an axial box hull, as the writer stores hulls.
inline formats::BrushRecord BoxHull(float fHalf) {
    return formats::MakeBoxBrush({-fHalf, -fHalf, -fHalf}, {fHalf, fHalf, fHalf}, {-fHalf, -fHalf, -fHalf},
                                 {fHalf, fHalf, fHalf});
}

inline formats::BoneRecordDesc Helper(const std::string& name, float x) {
    formats::BoneRecordDesc bone;
    bone.name = name;
    bone.parentName = "NULL";
    bone.position = {x, 1, 2};
    bone.bindMatrix[12] = x;
    return bone;
}

// A tail with two hulls, two helpers and a four-face adjacency table.
inline formats::StaticTailDesc FullTail() {
    formats::StaticTailDesc tail;
    tail.kind = 1;
    tail.name = "Crate_A";
    tail.hulls = {BoxHull(4), formats::MakeWedgeBrush(6, 5)};
    tail.hulls[1].nKind = 2;
    tail.boxMin = {-4, -4.5f, -3};
    tail.boxMax = {4, 4.5f, 3};
    tail.helpers = {Helper("Dummy_door", 3), Helper("Dummy_light", -7)};
    tail.adjacency = {{1, -1, 3}, {0, 2, -1}, {-1, 1, 3}, {0, 2, -1}};
    return tail;
}

}  // namespace static_test
