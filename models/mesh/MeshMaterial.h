#pragma once
// The material of a mesh node: a texture with nine render states, two options taken from the name
// and optional sub-materials for nodes whose faces use several materials.
#include <cstdint>
#include <cstdio>
#include <memory>

struct AseMaterial;
class CBaseTexture;
class CMeshGeometry;
class CRecordReader;
class CRenderer;
class CTextureManager;

constexpr int kMaterialNameSize = 128;
// Sub-materials nest at most this deep in a stored record.
constexpr int kMaterialMaxDepth = 32;
// The fixed part of a stored record, before its sub-materials.
constexpr int kMaterialRecordBytes = 305;

class CMeshMaterial {
public:
    CMeshMaterial();
    virtual ~CMeshMaterial();  // the texture belongs to the texture manager and stays
    CMeshMaterial(const CMeshMaterial&) = delete;
    CMeshMaterial& operator=(const CMeshMaterial&) = delete;

    // Reads one record with its sub-materials, then ParseFlags. 1, or -1 for a null file or a
    // short or damaged record (a negative sub-material count or one the bytes left cannot hold,
    // sub-materials nested deeper than kMaterialMaxDepth), which leaves the material as it was.
    // Names without a terminator are cut inside their field.
    [[nodiscard]] int Read(FILE* pFile);
    // Deep copy of everything but the texture, which stays null until LoadTextures; then
    // ParseFlags. 1.
    int CopyFrom(const CMeshMaterial& source);
    // Builds the material from an export material: the bitmap enables it, "AB" and "AT" in the
    // name and the flag bits (4 no z write, 8 no z test, 0x10 other cull) set the states; the
    // sub-materials are built the same way. nIndex is passed to them and has no other effect. 0.
    int FromAse(const AseMaterial* pMaterial, int nIndex, int nFlags);
    // Sets the reflective ("/R", "/r") and specular ("/S") options from the parenthesised list in
    // the name; only ever sets them. 0 for a disabled material (nothing changes), else 1.
    int ParseFlags();
    // Loads the texture by name once (when enabled, named and not yet loaded), then the
    // sub-materials' whether or not this one is enabled. A texture that fails to load leaves the
    // material enabled without texture. 0.
    int LoadTextures(CRenderer* pRenderer, CTextureManager* pTextures);
    // Sets the nine states and, when a texture is held, the stage's texture. A disabled material
    // sets nothing; nothing is restored afterwards and sub-materials are not touched. 0.
    int Apply(CRenderer* pRenderer, int nStage);

    std::uint8_t m_bEnabled = 0;
    char m_szName[kMaterialNameSize] = {};
    std::int32_t m_nReserved = -1;
    char m_szTextureName[kMaterialNameSize] = {};
    CBaseTexture* m_pTexture = nullptr;
    std::int32_t m_nAlphaBlendEnable = 0;
    std::int32_t m_nAlphaTestEnable = 0;
    std::int32_t m_nAlphaFunc = 5;  // greater
    std::int32_t m_nAlphaRef = 0;
    std::int32_t m_nDestBlend = 6;  // inverse source alpha
    std::int32_t m_nSrcBlend = 5;   // source alpha
    std::int32_t m_nZEnable = 1;
    std::int32_t m_nZWriteEnable = 1;
    std::int32_t m_nCullMode = 2;  // clockwise
    std::int32_t m_nSubMaterialCount = 0;
    std::unique_ptr<CMeshMaterial[]> m_pSubMaterials;
    std::int16_t m_nReflective = 0;
    std::int16_t m_nSpecular = 0;

private:
    bool ReadAt(CRecordReader& in, int nDepth);
    void Swap(CMeshMaterial& other) noexcept;
};

// The material a node's material group is drawn with: an enabled node material serves every
// group; otherwise the group's material id m (of its first face) picks, when the node material
// has exactly one sub-material S, S's sub-material m if S has more than m, else S if enabled;
// with several sub-materials, sub-material m. Null for none: no material, a negative id, an id
// past the count, or a group without faces. Every owner that draws nodes calls this.
[[nodiscard]] const CMeshMaterial* ChooseGroupMaterial(const CMeshMaterial* pMaterial,
                                                       const CMeshGeometry& geometry, int nGroup);
// The same choice for a known material id.
[[nodiscard]] const CMeshMaterial* ChooseSubMaterial(const CMeshMaterial* pMaterial, int nMaterialId);
