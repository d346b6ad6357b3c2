/*
 * Answers questions about an export's objects by index or by name. Objects and nodes are parallel
 * lists, so an index found in m_Objects is used directly in m_Nodes.
 */
#include "models/part/AseBoneSelection.h"

#include <kv/crt/StrCompat.h>

#include "models/ase/AseModel.h"

bool AseObjectHasKeys(const CAseModel* pModel, std::size_t nObject) {
    // An index past the node list or an empty slot counts as having no keys.
    if (pModel == nullptr || nObject >= pModel->m_Nodes.size() || pModel->m_Nodes[nObject] == nullptr)
        return false;
    const AseNode& node = *pModel->m_Nodes[nObject];
    return !node.m_PositionKeys.empty() || !node.m_RotationKeys.empty() || !node.m_ScaleKeys.empty();
}

bool AseListHasName(const CAseModel* pModel, const char* szName) {
    if (pModel == nullptr || szName == nullptr) return false;
    for (const auto& object : pModel->m_Objects)
        if (object != nullptr && object->m_szName[0] != '\0' && _stricmp(object->m_szName, szName) == 0)
            return true;
    return false;
}

bool AseHasAnimatedObject(const CAseModel* pModel, const char (*pNames)[128], std::size_t nNames) {
    if (pModel == nullptr || pNames == nullptr) return false;
    for (std::size_t n = 0; n < nNames && pNames[n][0] != '\0'; ++n) {
        std::size_t nFound = pModel->m_Objects.size();
        for (std::size_t i = 0; i < pModel->m_Objects.size(); ++i) {
            const auto& object = pModel->m_Objects[i];
            // The first object with the name decides; later objects of the same name are not
            // looked at, even if they have keys.
            if (object != nullptr && _strnicmp(object->m_szName, pNames[n], 128) == 0) {
                nFound = i;
                break;
            }
        }
        if (nFound == pModel->m_Objects.size()) return false;
        if (pModel->m_Objects[nFound]->m_nFaceCount == 0 || AseObjectHasKeys(pModel, nFound)) return true;
    }
    return false;
}
