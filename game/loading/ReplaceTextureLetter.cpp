/*
 * Retargets a mesh's textures by rewriting one letter of their file names. The mesh overload
 * visits its nodes and hands each material to the material overload, which recurses through
 * sub-materials; both sum the number of changed names.
 */
#include "game/loading/ReplaceTextureLetter.h"

#include "models/char/CharMesh.h"
#include "models/mesh/MeshMaterial.h"

#include <cstring>

int ReplaceTextureLetter(CMeshMaterial* pMaterial, const char* szText, char cLetter) {
    if (!pMaterial || !szText) return 0;
    int nChanged = 0;
    char* szName = pMaterial->m_szTextureName;
    const std::size_t nLength = strnlen(szName, sizeof pMaterial->m_szTextureName);
    // A name that fills the whole array has no terminator and is skipped before strstr could run
    // past it.
    if (nLength >= 5 && nLength < sizeof pMaterial->m_szTextureName && std::strstr(szName, szText)) {
        // For "kv_soldier_b.dds", 16 characters, this is index 11, the "b".
        szName[nLength - 5] = cLetter;
        pMaterial->m_pTexture = nullptr;  // the texture manager owns it; reloaded by the new name
        ++nChanged;
    }
    for (int i = 0; i < pMaterial->m_nSubMaterialCount && pMaterial->m_pSubMaterials; ++i)
        nChanged += ReplaceTextureLetter(&pMaterial->m_pSubMaterials[i], szText, cLetter);
    return nChanged;
}

int ReplaceTextureLetter(CCharMesh* pMesh, const char* szText, char cLetter) {
    if (!pMesh) return 0;
    int nChanged = 0;
    for (const auto& node : pMesh->m_Nodes)
        if (node) nChanged += ReplaceTextureLetter(node->m_pMaterial.get(), szText, cLetter);
    return nChanged;
}
