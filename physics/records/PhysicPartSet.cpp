/*
 * Loads the part set by reading three counts, then the meshes, parts and joints in that order,
 * into a fresh set that replaces the current one only on success. File indices become pointers
 * into that set's vectors, so the vectors get their full size before the first record is read and
 * must not grow afterwards. A CRecordStream keeps the failure reason while the nested readers just
 * return false. The lookup methods search the loaded parts in file order and give the first match.
 */
#include "physics/records/PhysicPartSet.h"

#include <kv/crt/StrCompat.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "physics/records/RecordStream.h"

namespace {

// Smallest bytes each record can take, so a count is refused before anything is allocated.
constexpr std::size_t kMinMeshBytes = 128 + 4;
// Name 128, kind, radius and length 4 each, size 12, matrix 64. ReadGeom must consume exactly this
// much, or the count check in ReadMesh no longer fits the records.
constexpr std::size_t kGeomBytes = 216;
// 372 bytes; the last two 4s are the mesh index and the no-collision count, so a part with an
// empty no-collision list takes exactly this.
constexpr std::size_t kMinPartBytes = 128 + 4 + 36 + 64 + 128 + 4 + 4 + 4;
// Eight words, seven vectors (two points and five axes) and two part indices: 124 bytes.
constexpr std::size_t kJointBytes = 32 + 7 * 12 + 8;

void NormalizeKeepingShort(float* v) {
    const float fLength = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as a negation so that a NaN length also leaves the vector as read.
    if (!(fLength >= 1e-6f)) return;
    v[0] /= fLength;
    v[1] /= fLength;
    v[2] /= fLength;
}

bool ReadGeom(CRecordStream& in, CPhysicGeomInfo& geom) {
    return in.ReadName(geom.m_szName, sizeof geom.m_szName, "geom name") &&
           in.ReadInt(geom.m_nKind, "geom kind") && in.ReadFloat(geom.m_fRadius, "geom radius") &&
           in.ReadFloat(geom.m_fLength, "geom length") && in.ReadFloats(geom.m_fSize, 3, "geom size") &&
           in.ReadFloats(geom.m_fMatrix, 16, "geom matrix");
}

bool ReadMesh(CRecordStream& in, CPhysicMeshInfo& mesh) {
    if (!in.ReadName(mesh.m_szName, sizeof mesh.m_szName, "mesh name")) return false;
    // The check must come before the resize, which would otherwise allocate whatever a damaged
    // count asks for.
    if (!in.ReadCount(mesh.m_nGeomCount, kGeomBytes, "geom count")) return false;
    mesh.m_geoms.resize(static_cast<std::size_t>(mesh.m_nGeomCount));
    for (CPhysicGeomInfo& geom : mesh.m_geoms) {
        if (!ReadGeom(in, geom)) return false;
    }
    return true;
}

bool ReadPart(CRecordStream& in, CPhysicPartSet& set, CPhysicPartInfo& part) {
    if (!in.ReadName(part.m_szName, sizeof part.m_szName, "part name") ||
        !in.ReadInt(part.m_nValue, "part value") || !in.ReadFloats(part.m_fA, 3, "part a") ||
        !in.ReadFloats(part.m_fB, 3, "part b") || !in.ReadFloats(part.m_fC, 3, "part c") ||
        !in.ReadFloats(part.m_fMatrix, 16, "part matrix") ||
        !in.ReadName(part.m_szName2, sizeof part.m_szName2, "part name2") ||
        !in.ReadInt(part.m_nValue2, "part value2")) {
        return false;
    }
    std::int32_t nMesh = 0;
    if (!in.ReadInt(nMesh, "part mesh index")) return false;
    // -1 means no mesh. The upper bound relies on Read having set m_nMeshCount and sized m_meshes
    // before the first part is read.
    if (nMesh < -1 || nMesh >= set.m_nMeshCount) return in.Fail("part mesh index", "out of range");
    part.m_pMesh = nMesh < 0 ? nullptr : &set.m_meshes[static_cast<std::size_t>(nMesh)];
    std::int32_t nCount = 0;
    if (!in.ReadCount(nCount, 4, "no-collision count")) return false;
    part.m_noCollision.reserve(static_cast<std::size_t>(nCount));
    for (std::int32_t i = 0; i < nCount; ++i) {
        std::int32_t nPart = 0;
        if (!in.ReadInt(nPart, "no-collision index")) return false;
        if (nPart < 0 || nPart >= set.m_nPartCount) return in.Fail("no-collision index", "out of range");
        // This may point at a part not read yet; its address is already final because m_parts has
        // its full size.
        part.m_noCollision.push_back(&set.m_parts[static_cast<std::size_t>(nPart)]);
    }
    return true;
}

bool ReadJoint(CRecordStream& in, CPhysicPartSet& set, CPhysicJointInfo& joint) {
    for (std::uint32_t& nWord : joint.m_nWord) {
        if (!in.ReadUInt(nWord, "joint word")) return false;
    }
    if (!in.ReadFloats(joint.m_fPoint1, 3, "joint point1") ||
        !in.ReadFloats(joint.m_fPoint2, 3, "joint point2")) {
        return false;
    }
    for (float* pAxis : joint.m_fAxis) {
        if (!in.ReadFloats(pAxis, 3, "joint axis")) return false;
        NormalizeKeepingShort(pAxis);
    }
    std::int32_t nPart[2] = {};
    // Both indices are checked before a part is touched, so a refused joint links nothing.
    for (std::int32_t& n : nPart) {
        if (!in.ReadInt(n, "joint part index")) return false;
        if (n < -1 || n >= set.m_nPartCount) return in.Fail("joint part index", "out of range");
    }
    joint.m_pPart1 = nPart[0] < 0 ? nullptr : &set.m_parts[static_cast<std::size_t>(nPart[0])];
    joint.m_pPart2 = nPart[1] < 0 ? nullptr : &set.m_parts[static_cast<std::size_t>(nPart[1])];
    if (joint.m_pPart1 != nullptr) {
        joint.m_pPart1->m_pJoint = &joint;
        if (joint.m_pPart2 != nullptr) joint.m_pPart1->m_pJointPart = joint.m_pPart2;
    }
    return true;
}

}  // namespace

bool CPhysicPartSet::Read(FILE* pFile) {
    std::string strReason;
    return Read(pFile, strReason);
}

bool CPhysicPartSet::Read(FILE* pFile, std::string& strReason) {
    CRecordStream in(pFile);
    // Read into a fresh set and take it over only when everything was read: a failure leaves
    // this set as it was. Moving the vectors keeps their elements where they are, so the
    // pointers between records stay valid.
    CPhysicPartSet read;
    // Each count is tested against the bytes left on its own, not together with the others, so a
    // file that passes here can still end in a short read later.
    bool bRead = in.ReadCount(read.m_nMeshCount, kMinMeshBytes, "mesh count") &&
                 in.ReadCount(read.m_nPartCount, kMinPartBytes, "part count") &&
                 in.ReadCount(read.m_nJointCount, kJointBytes, "joint count");
    if (bRead) {
        read.m_meshes.resize(static_cast<std::size_t>(read.m_nMeshCount));
        read.m_parts.resize(static_cast<std::size_t>(read.m_nPartCount));
        read.m_joints.resize(static_cast<std::size_t>(read.m_nJointCount));
        for (CPhysicMeshInfo& mesh : read.m_meshes) {
            if (!(bRead = ReadMesh(in, mesh))) break;
        }
        for (std::size_t i = 0; bRead && i < read.m_parts.size(); ++i) {
            bRead = ReadPart(in, read, read.m_parts[i]);
        }
        for (std::size_t i = 0; bRead && i < read.m_joints.size(); ++i) {
            bRead = ReadJoint(in, read, read.m_joints[i]);
        }
    }
    if (!bRead) {
        strReason = in.Reason();
        return false;
    }
    m_nReserved = 0;
    m_pRoot = nullptr;
    m_nMeshCount = read.m_nMeshCount;
    m_nPartCount = read.m_nPartCount;
    m_nJointCount = read.m_nJointCount;
    m_meshes = std::move(read.m_meshes);
    m_parts = std::move(read.m_parts);
    m_joints = std::move(read.m_joints);
    strReason.clear();
    return true;
}

int CPhysicPartSet::FindPart(const char* szName) const {
    if (szName == nullptr) return -1;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        if (_stricmp(m_parts[i].m_szName, szName) == 0) return static_cast<int>(i);
    }
    return -1;
}

// "Car_Wheel_L" searches for "Wheel_L". The match may sit anywhere in the part's name and respects
// case, unlike FindPart. When the first underscore ends szName, the searched text is empty and the
// first part matches.
int CPhysicPartSet::FindPartBySuffix(const char* szName) const {
    if (szName == nullptr) return -1;
    const char* pUnderscore = std::strchr(szName, '_');
    if (pUnderscore == nullptr) return -1;
    const char* szSuffix = pUnderscore + 1;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        if (std::strstr(m_parts[i].m_szName, szSuffix) != nullptr) return static_cast<int>(i);
    }
    return -1;
}

// Only addresses are compared and pPart is not dereferenced, so null gives -1.
int CPhysicPartSet::IndexOfPart(const CPhysicPartInfo* pPart) const {
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        if (&m_parts[i] == pPart) return static_cast<int>(i);
    }
    return -1;
}
