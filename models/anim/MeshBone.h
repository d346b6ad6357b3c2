#pragma once
// A named transform node of a model (skeleton bone, animated part, marker) with its bind pose,
// its current matrix and an optional hit volume; and a link, an attachment point placed relative
// to a parent bone. Parent names are resolved to pointers by the owning mesh.
#include <cstdint>
#include <cstdio>

#include "engine/math/Matrix4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

struct AseNode;

constexpr int kBoneRecordSize = 492;
constexpr int kLinkRecordSize = 424;

class CMeshBone {
public:
    CMeshBone();
    virtual ~CMeshBone() = default;

    // One stored bone (492 bytes), then the inverse bind matrix. False for a null file or a short
    // or damaged record (a name without its terminator); the bone is unchanged then.
    [[nodiscard]] bool Read(FILE* pFile);
    // Names, matrices and pose; neither the parent nor the hit volume. False for null.
    bool CopyFrom(const CMeshBone* pSource);
    // The bind pose of an export node; false for null.
    bool FromAse(const AseNode* pNode);

    std::int32_t m_nChannel = 0;  // the motion channel that animates this bone
    CMeshBone* m_pParent = nullptr;
    char m_szName[128] = {};
    char m_szParentName[128] = {};
    CMatrix4 m_Matrix;             // current; animation overwrites it
    CMatrix4 m_BindMatrix;         // world matrix of the bind pose
    CMatrix4 m_InverseBindMatrix;  // computed, never stored
    CMatrix4 m_BindLocalMatrix;    // rotation times scale, position as translation
    CVector3 m_vPosition;
    CQuaternion m_qRotation;
    CVector3 m_vScale;
    CVector3 m_vHitExtents;  // zero: no hit volume
    CMatrix4 m_HitMatrix;
};

class CMeshLink {
public:
    CMeshLink();
    virtual ~CMeshLink() = default;

    // One stored link (424 bytes); false for a null file or a short or damaged record.
    [[nodiscard]] bool Read(FILE* pFile);
    // Names, both matrices and the pose (not the bone index or bone); false for null.
    bool CopyFrom(const CMeshLink* pSource);

    std::int32_t m_nBoneIndex = -1;
    CMeshBone* m_pBone = nullptr;
    char m_szName[128] = {};
    char m_szParentName[128] = {};
    CMatrix4 m_Matrix;
    CMatrix4 m_LocalMatrix;  // offset from the parent bone
    CVector3 m_vPosition;
    CQuaternion m_qRotation;
    CVector3 m_vScale;
};
