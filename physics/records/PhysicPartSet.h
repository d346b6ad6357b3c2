#pragma once
// CPhysicPartSet: the first block of a ".phy" file, the unit's rigid parts, their collision
// shapes and the joints between them. The unit reads it first and the info block right after.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "physics/records/PhysicPartRecords.h"

class CPhysicPartSet {
public:
    CPhysicPartSet() = default;
    CPhysicPartSet(const CPhysicPartSet&) = delete;
    CPhysicPartSet& operator=(const CPhysicPartSet&) = delete;

    // Reads the set from an open binary stream and leaves the stream just after it. Returns
    // false for a null stream, a short read, a negative count or one the bytes left cannot hold,
    // and a mesh, joint-part or no-collision index out of range; strReason then names the field
    // and its byte offset (from the position the read started) and the set is left as it was.
    [[nodiscard]] bool Read(FILE* pFile, std::string& strReason);
    [[nodiscard]] bool Read(FILE* pFile);

    // Index of the first part whose name equals szName ignoring case; -1 when none.
    int FindPart(const char* szName) const;
    // The text after the first "_" of szName, and the first part whose name contains it; -1
    // when szName has no "_" or no part matches.
    int FindPartBySuffix(const char* szName) const;
    // Index of pPart by address; -1 when it is not a part of this set.
    int IndexOfPart(const CPhysicPartInfo* pPart) const;

    std::int32_t m_nReserved = 0;
    void* m_pRoot = nullptr;
    std::int32_t m_nMeshCount = 0;
    std::int32_t m_nPartCount = 0;
    std::int32_t m_nJointCount = 0;
    std::vector<CPhysicMeshInfo> m_meshes;
    std::vector<CPhysicPartInfo> m_parts;
    std::vector<CPhysicJointInfo> m_joints;
};
