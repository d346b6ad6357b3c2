/*
 * Copies names into fixed fields and frees the raw arrays of a geometry object. Both Free methods
 * reset what they release, so they can be called repeatedly and before the destructor.
 */
#include "models/mesh/AseRecords.h"

#include <cstring>

void AseCopyName(char* szDest, int nSize, const char* szSource) {
    if (nSize <= 0) return;
    std::size_t nLength = szSource == nullptr ? 0 : std::strlen(szSource);
    // With nSize 128, a name of 200 bytes is cut to 127, leaving room for the terminator.
    if (nLength > static_cast<std::size_t>(nSize - 1)) nLength = static_cast<std::size_t>(nSize - 1);
    if (nLength > 0) std::memcpy(szDest, szSource, nLength);
    szDest[nLength] = '\0';
}

AseGeomObject::~AseGeomObject() {
    FreeVertices();
    FreeFaces();
    for (UvChannel& channel : m_Channels) channel.Clear();
}

void AseGeomObject::FreeVertices() {
    delete[] m_pVertices;
    m_pVertices = nullptr;
    // Needs m_nSkinCount, so the count is cleared only afterwards.
    FreeSkin(m_pSkin, m_nSkinCount);
    m_pSkin = nullptr;
    m_nSkinCount = 0;
    m_nVertexCount = 0;
}

void AseGeomObject::FreeFaces() {
    delete[] m_pFaces;
    m_pFaces = nullptr;
    delete[] m_pFaceNormals;
    m_pFaceNormals = nullptr;
    for (UvChannel& channel : m_Channels) {
        delete[] channel.m_pFaceCorners;
        channel.m_pFaceCorners = nullptr;
    }
    delete[] m_pGroupFaceCounts;
    m_pGroupFaceCounts = nullptr;
    m_nGroupCount = 0;
    m_nFaceCount = 0;
}
