#pragma once
// A named, parented geometry block with its material and its levels of detail.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "models/mesh/MeshGeometry.h"
#include "models/mesh/MeshMaterial.h"

struct AseMaterial;
class CMeshBone;
class CNodeMorph;

constexpr int kNodeNameSize = 128;

class CMeshNode : public CMeshGeometry {
public:
    CMeshNode();
    ~CMeshNode() override;  // the material, and the LOD geometries unless m_bSharedLods

    // Reads one stored node (names, geometry, material, LOD list). False for a null file or a
    // short or damaged record, leaving the node as it was. The material is always read, also for
    // a node without faces.
    [[nodiscard]] bool Read(FILE* pFile);
    // Deep copy. The copy gets a copy of the material only when the source has one and faces,
    // else a default material; the textures stay unloaded. False for null.
    [[nodiscard]] bool CopyFrom(const CMeshNode* pSource);
    // Builds the node from an export object: its name, its parent or "NULL", the geometry, and
    // the material built from pMaterial (index 0, nMaterialFlags) when one is given. False for a
    // null object or one the geometry cannot be built from, leaving the node as it was.
    [[nodiscard]] bool FromAse(const AseGeomObject* pObject, const AseMaterial* pMaterial,
                               int nMaterialFlags);

    std::uint8_t m_bSharedLods = 0;  // the LOD geometries belong to another node
    char m_szName[kNodeNameSize] = {};
    char m_szParentName[kNodeNameSize] = {};  // "NULL" or empty without a parent
    std::int16_t m_nBoneIndex = -1;           // set by the owner from the parent name
    CMeshBone* m_pBone = nullptr;
    CNodeMorph* m_pMorph = nullptr;
    std::unique_ptr<CMeshMaterial> m_pMaterial;
    std::vector<CMeshGeometry*> m_Lods;  // entry i is level i + 1; null where absent

private:
    void SwapNode(CMeshNode& other) noexcept;
    void FreeLods();
};
