#include "models/mesh/MeshGeometry.h"

#include <cstring>

void UvChannel::Clear() {
    if (m_nShared == 0) {
        delete[] m_pFaceCorners;
        delete[] m_pCoordinates;
        delete[] m_pVertexMap;
    }
    m_nShared = 0;
    m_nCount = 0;
    m_pFaceCorners = nullptr;
    m_pCoordinates = nullptr;
    m_pVertexMap = nullptr;
}

void FreeSkin(SkinVertex* pSkin, int nCount) {
    if (pSkin == nullptr) return;
    for (int i = 0; i < nCount; ++i) {
        SkinVertex& vertex = pSkin[i];
        if (vertex.m_pInfluences == nullptr) continue;
        // Influences are allocated at the announced count; names may be set on fewer of them.
        for (int k = 0; k < vertex.m_nInfluenceCount; ++k) delete[] vertex.m_pInfluences[k].m_szBoneName;
        delete[] vertex.m_pInfluences;
    }
    delete[] pSkin;
}

char* DuplicateName(const char* szName) {
    if (szName == nullptr) return nullptr;
    const std::size_t nLength = std::strlen(szName);
    char* szCopy = new char[nLength + 1];
    std::memcpy(szCopy, szName, nLength + 1);
    return szCopy;
}

CMeshGeometry::CMeshGeometry() = default;

CMeshGeometry::~CMeshGeometry() {
    if (m_bShared != 0) return;
    delete[] m_pVertices;
    delete[] m_pFaceNormals;
    delete[] m_pFaces;
    delete[] m_pGroupFaceCounts;
    FreeSkin(m_pSkin, m_nVertexCount);
    for (UvChannel& channel : m_Channels) channel.Clear();
}
