/*
 * Holds a tree of materials, each with render states, a texture name and submaterials, and puts
 * one of them on the renderer. Reading, copying and building from an export each fill a local
 * material, derive its flags from the name and swap it in, so the old content is dropped only at
 * the end. None of them loads a texture: LoadTextures has to run afterwards, before Apply can bind
 * one. An enabled material stands for itself, while a disabled one serves as a container whose
 * submaterials are picked by a face's material id.
 */
#include "models/mesh/MeshMaterial.h"

#include <cstring>
#include <utility>

#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"
#include "models/mesh/AseRecords.h"
#include "models/mesh/MeshGeometry.h"
#include "models/mesh/RecordReader.h"

namespace {

// Cuts the text to kMaterialNameSize - 1 characters and terminates it. Bytes after the terminator
// keep their previous content. szSource must not be null.
void CopyField(char (&szDest)[kMaterialNameSize], const char* szSource) {
    std::size_t n = 0;
    while (n + 1 < kMaterialNameSize && szSource[n] != '\0') ++n;
    std::memcpy(szDest, szSource, n);
    szDest[n] = '\0';
}

}  // namespace

CMeshMaterial::CMeshMaterial() = default;
CMeshMaterial::~CMeshMaterial() = default;

// Reading, copying and building all deliver their result through this swap, so a field left out
// here would silently keep its old value after each of them. The submaterials change hands by
// pointer, without copying the tree.
void CMeshMaterial::Swap(CMeshMaterial& other) noexcept {
    std::swap(m_bEnabled, other.m_bEnabled);
    std::swap(m_szName, other.m_szName);
    std::swap(m_nReserved, other.m_nReserved);
    std::swap(m_szTextureName, other.m_szTextureName);
    std::swap(m_pTexture, other.m_pTexture);
    std::swap(m_nAlphaBlendEnable, other.m_nAlphaBlendEnable);
    std::swap(m_nAlphaTestEnable, other.m_nAlphaTestEnable);
    std::swap(m_nAlphaFunc, other.m_nAlphaFunc);
    std::swap(m_nAlphaRef, other.m_nAlphaRef);
    std::swap(m_nDestBlend, other.m_nDestBlend);
    std::swap(m_nSrcBlend, other.m_nSrcBlend);
    std::swap(m_nZEnable, other.m_nZEnable);
    std::swap(m_nZWriteEnable, other.m_nZWriteEnable);
    std::swap(m_nCullMode, other.m_nCullMode);
    std::swap(m_nSubMaterialCount, other.m_nSubMaterialCount);
    std::swap(m_pSubMaterials, other.m_pSubMaterials);
    std::swap(m_nReflective, other.m_nReflective);
    std::swap(m_nSpecular, other.m_nSpecular);
}

// Reads one record and then, depth first, the records of its submaterials. A failure leaves the
// fields partly filled, so call it only on a material that can be thrown away, as Read does. Flags
// are parsed here for the submaterials only; Read does it for the root.
bool CMeshMaterial::ReadAt(CRecordReader& in, int nDepth) {
    std::uint32_t nTexturePlace = 0;
    std::int32_t nSubs = 0;
    // The order of the tests is the order of the fields in the file, and || stops at the first
    // failure. nTexturePlace is read only to move past the stored value.
    if (!in.Value(m_bEnabled) || !in.CutName(m_szName, sizeof m_szName) || !in.Value(m_nReserved) ||
        !in.CutName(m_szTextureName, sizeof m_szTextureName) || !in.Value(nTexturePlace) ||
        !in.Value(m_nAlphaBlendEnable) || !in.Value(m_nAlphaTestEnable) || !in.Value(m_nAlphaFunc) ||
        !in.Value(m_nAlphaRef) || !in.Value(m_nDestBlend) || !in.Value(m_nSrcBlend) ||
        !in.Value(m_nZEnable) || !in.Value(m_nZWriteEnable) || !in.Value(m_nCullMode) ||
        !in.Count(nSubs, kMaterialRecordBytes, INT32_MAX))
        return false;
    m_pTexture = nullptr;  // the stored pointer's place means nothing after loading
    // Bounds the recursion on damaged files. The root has depth 0, and a material at
    // kMaterialMaxDepth may exist but not have submaterials of its own.
    if (nSubs > 0 && nDepth >= kMaterialMaxDepth) return false;
    // With zero submaterials this still gives a non-null, empty array, so a set pointer does not
    // prove that there is an element 0; the count has to be checked.
    m_pSubMaterials = std::make_unique<CMeshMaterial[]>(static_cast<std::size_t>(nSubs));
    m_nSubMaterialCount = nSubs;
    for (std::int32_t i = 0; i < nSubs; ++i) {
        if (!m_pSubMaterials[i].ReadAt(in, nDepth + 1)) return false;
        (void)m_pSubMaterials[i].ParseFlags();
    }
    return true;
}

// Returns 1 on success and -1 on failure. This material is touched only by the swap, after the
// whole tree has been read.
int CMeshMaterial::Read(FILE* pFile) {
    if (pFile == nullptr) return -1;
    return RefusingAllocationFailure(-1, [&] {
        CRecordReader in(pFile);
        CMeshMaterial material;
        if (!material.ReadAt(in, 0)) return -1;
        (void)material.ParseFlags();
        Swap(material);
        return 1;
    });
}

// The texture pointer is not copied, so the copy needs its own LoadTextures. The reflective and
// specular flags are worked out again from the name. Because the old tree lives until the local
// copy dies, source may even be one of this material's own submaterials.
int CMeshMaterial::CopyFrom(const CMeshMaterial& source) {
    // Without this exit, copying a material onto itself would lose its loaded texture.
    if (&source == this) return 1;
    CMeshMaterial copy;
    copy.m_bEnabled = source.m_bEnabled;
    std::memcpy(copy.m_szName, source.m_szName, sizeof copy.m_szName);
    copy.m_nReserved = source.m_nReserved;
    std::memcpy(copy.m_szTextureName, source.m_szTextureName, sizeof copy.m_szTextureName);
    copy.m_nAlphaBlendEnable = source.m_nAlphaBlendEnable;
    copy.m_nAlphaTestEnable = source.m_nAlphaTestEnable;
    copy.m_nAlphaFunc = source.m_nAlphaFunc;
    copy.m_nAlphaRef = source.m_nAlphaRef;
    copy.m_nDestBlend = source.m_nDestBlend;
    copy.m_nSrcBlend = source.m_nSrcBlend;
    copy.m_nZEnable = source.m_nZEnable;
    copy.m_nZWriteEnable = source.m_nZWriteEnable;
    copy.m_nCullMode = source.m_nCullMode;
    if (source.m_nSubMaterialCount > 0 && source.m_pSubMaterials) {
        copy.m_pSubMaterials =
            std::make_unique<CMeshMaterial[]>(static_cast<std::size_t>(source.m_nSubMaterialCount));
        copy.m_nSubMaterialCount = source.m_nSubMaterialCount;
        for (std::int32_t i = 0; i < source.m_nSubMaterialCount; ++i)
            (void)copy.m_pSubMaterials[i].CopyFrom(source.m_pSubMaterials[i]);
    }
    (void)copy.ParseFlags();
    Swap(copy);
    return 1;
}

// Returns 0 both for null and for success, so the result tells the caller nothing. nIndex is only
// handed down to the submaterials; nFlags applies to the whole tree.
int CMeshMaterial::FromAse(const AseMaterial* pMaterial, int nIndex, int nFlags) {
    if (pMaterial == nullptr) return 0;
    CMeshMaterial built;
    CopyField(built.m_szName, pMaterial->m_szName);
    // Only a material with a bitmap is enabled here. One without keeps the default m_bEnabled and
    // texture name.
    if (pMaterial->m_szBitmap[0] != '\0') {
        built.m_bEnabled = 1;
        CopyField(built.m_szTextureName, pMaterial->m_szBitmap);
    }
    // Plain substring tests, letter case kept: the exporters' artists name materials this way.
    const bool bBlend = std::strstr(built.m_szName, "AB") != nullptr;
    const bool bTest = std::strstr(built.m_szName, "AT") != nullptr;
    if (bBlend) {
        built.m_nAlphaBlendEnable = 1;
        // Apply passes these numbers to Direct3D unchanged: 5 and 6 are D3DBLEND_SRCALPHA and
        // D3DBLEND_INVSRCALPHA, the usual transparency blend.
        built.m_nSrcBlend = 5;
        built.m_nDestBlend = 6;
        built.m_nCullMode = 3;
    }
    if (bTest) {
        built.m_nAlphaTestEnable = 1;
        // 5 is D3DCMP_GREATER. With the low reference byte 0x3F, a pixel of alpha 64 passes and
        // one of 63 is rejected. A material that also blends keeps the default reference and the
        // cull mode set above.
        built.m_nAlphaFunc = 5;
        if (!bBlend) {
            built.m_nAlphaRef = 0x3F3F3F3F;  // the device compares its low byte
            built.m_nCullMode = 1;
        }
    }
    if ((nFlags & 4) != 0) built.m_nZWriteEnable = 0;
    if ((nFlags & 8) != 0) built.m_nZEnable = 0;
    // Has to come after the name rules because it replaces their cull mode. A blended material
    // goes from 3 to 2, even if its name also asks for the alpha test; a plain one gets 3; one
    // that is only alpha tested keeps 1.
    if ((nFlags & 0x10) != 0) {
        if (bBlend)
            built.m_nCullMode = 2;
        else if (!bTest)
            built.m_nCullMode = 3;
    }
    if (pMaterial->m_nSubCount > 0 && pMaterial->m_pSubs) {
        built.m_pSubMaterials =
            std::make_unique<CMeshMaterial[]>(static_cast<std::size_t>(pMaterial->m_nSubCount));
        built.m_nSubMaterialCount = pMaterial->m_nSubCount;
        for (std::int32_t i = 0; i < pMaterial->m_nSubCount; ++i)
            (void)built.m_pSubMaterials[i].FromAse(&pMaterial->m_pSubs[i], nIndex, nFlags);
    }
    (void)built.ParseFlags();
    Swap(built);
    return 0;
}

// Looks only inside the first pair of parentheses, at the letter after each slash: "Wall(a/r/S)"
// sets both flags. R counts in either case, S only as a capital. Flags are set but not cleared, so
// the callers run it on freshly made materials. A missing ')' ends the scan at the terminator,
// which also keeps p[1] inside the string.
int CMeshMaterial::ParseFlags() {
    if (m_bEnabled == 0) return 0;
    const char* pOpen = std::strchr(m_szName, '(');
    if (pOpen == nullptr) return 1;
    for (const char* p = pOpen + 1; *p != '\0' && *p != ')'; ++p) {
        if (*p != '/') continue;
        if (p[1] == 'R' || p[1] == 'r') m_nReflective = 1;
        if (p[1] == 'S') m_nSpecular = 1;
    }
    return 1;
}

// Can be called again: loaded textures are skipped and failed ones are tried once more. It
// descends even when this material is disabled, since containers are.
int CMeshMaterial::LoadTextures(CRenderer* pRenderer, CTextureManager* pTextures) {
    if (pTextures == nullptr) return 0;
    if (m_bEnabled != 0 && m_szTextureName[0] != '\0' && m_pTexture == nullptr) {
        const int nIndex = pTextures->LoadTexture(pRenderer, m_szTextureName);
        m_pTexture = nIndex >= 0 ? pTextures->GetTexture(nIndex) : nullptr;
    }
    for (std::int32_t i = 0; i < m_nSubMaterialCount; ++i)
        (void)m_pSubMaterials[i].LoadTextures(pRenderer, pTextures);
    return 0;
}

// Sets the states of this one material and does not look at submaterials, so the caller picks one
// first. A disabled material changes nothing and leaves the previous states active.
int CMeshMaterial::Apply(CRenderer* pRenderer, int nStage) {
    if (m_bEnabled == 0 || pRenderer == nullptr) return 0;
    auto state = [](std::int32_t n) { return static_cast<DWORD>(n); };
    (void)pRenderer->SetRenderState(D3DRS_ALPHABLENDENABLE, state(m_nAlphaBlendEnable));
    (void)pRenderer->SetRenderState(D3DRS_ALPHATESTENABLE, state(m_nAlphaTestEnable));
    (void)pRenderer->SetRenderState(D3DRS_ALPHAFUNC, state(m_nAlphaFunc));
    (void)pRenderer->SetRenderState(D3DRS_ALPHAREF, state(m_nAlphaRef));
    (void)pRenderer->SetRenderState(D3DRS_SRCBLEND, state(m_nSrcBlend));
    (void)pRenderer->SetRenderState(D3DRS_DESTBLEND, state(m_nDestBlend));
    (void)pRenderer->SetRenderState(D3DRS_ZENABLE, state(m_nZEnable));
    (void)pRenderer->SetRenderState(D3DRS_ZWRITEENABLE, state(m_nZWriteEnable));
    (void)pRenderer->SetRenderState(D3DRS_CULLMODE, state(m_nCullMode));
    // Without a texture the stage is not touched, so whatever was bound to it stays bound.
    if (m_pTexture != nullptr) (void)pRenderer->SetTexture(static_cast<DWORD>(nStage), m_pTexture);
    return 0;
}

// The result points into pMaterial's tree and lasts only as long as that tree does. Null means
// there is nothing to draw with.
const CMeshMaterial* ChooseSubMaterial(const CMeshMaterial* pMaterial, int nMaterialId) {
    if (pMaterial == nullptr) return nullptr;
    if (pMaterial->m_bEnabled != 0) return pMaterial;
    if (nMaterialId < 0 || !pMaterial->m_pSubMaterials) return nullptr;  // -1 means unset
    // A single submaterial is treated as a wrapper, and the id picks among its own submaterials.
    // If it has 4, id 2 gives the third; id 5 falls back to the wrapper itself if it is enabled,
    // otherwise to null.
    if (pMaterial->m_nSubMaterialCount == 1) {
        const CMeshMaterial& only = pMaterial->m_pSubMaterials[0];
        if (only.m_pSubMaterials && nMaterialId < only.m_nSubMaterialCount)
            return &only.m_pSubMaterials[nMaterialId];
        return only.m_bEnabled != 0 ? &only : nullptr;
    }
    if (nMaterialId >= pMaterial->m_nSubMaterialCount) return nullptr;
    // Returned without checking that it is enabled; Apply does nothing for a disabled one.
    return &pMaterial->m_pSubMaterials[nMaterialId];
}

// The first face of the group decides for the whole group, so its faces are expected to share one
// material id. An enabled root is returned before the group is checked and so works for any
// nGroup.
const CMeshMaterial* ChooseGroupMaterial(const CMeshMaterial* pMaterial, const CMeshGeometry& geometry,
                                         int nGroup) {
    if (pMaterial == nullptr) return nullptr;
    if (pMaterial->m_bEnabled != 0) return pMaterial;
    if (nGroup < 0 || nGroup >= geometry.m_nGroupCount || geometry.m_pGroupFaceCounts == nullptr)
        return nullptr;
    long long nFirst = 0;
    // The first face of a group is the sum of the counts before it: with counts {2, 3}, group 1
    // starts at face 2. This needs the faces stored in group order, as BuildDrawGroups does.
    for (int g = 0; g < nGroup; ++g) nFirst += geometry.m_pGroupFaceCounts[g];
    if (geometry.m_pGroupFaceCounts[nGroup] <= 0 || nFirst >= geometry.m_nFaceCount ||
        geometry.m_pFaces == nullptr)
        return nullptr;  // a group without faces has no material id
    return ChooseSubMaterial(pMaterial, geometry.m_pFaces[nFirst].materialId);
}
