/*
 * Fills bones and links either from a binary model record, from another instance or, for bones,
 * from an export node. The two Read methods work on a local object and assign it to the real one
 * only after the last field was read, so a failed read changes nothing. What ties an instance to
 * its own mesh, such as the parent, bone or hit volume, is kept by all of these paths. A bone's
 * inverse bind matrix is derived each time from its bind pose.
 */
#include "models/anim/MeshBone.h"

#include <cstring>

#include "models/ase/AseReader.h"
#include "models/mesh/AseRecords.h"
#include "models/mesh/RecordReader.h"

namespace {

// Takes the matrix as one raw block, so the layout of m must be that of the file.
bool ReadMatrix(CRecordReader& in, CMatrix4& out) {
    return in.Bytes(out.m, sizeof out.m);
}

bool ReadVector(CRecordReader& in, CVector3& out) {
    return in.Value(out.x) && in.Value(out.y) && in.Value(out.z);
}

bool ReadQuaternion(CRecordReader& in, CQuaternion& out) {
    return in.Value(out.x) && in.Value(out.y) && in.Value(out.z) && in.Value(out.w);
}

}  // namespace

CMeshBone::CMeshBone() : m_vScale(0.0f, 0.0f, 0.0f) {}

// The fields are read in file order with nothing between them: 4 bytes of channel, 2 x 128 of
// names, 3 x 64 of matrices, then 12 + 16 + 12 of pose, which gives kBoneRecordSize, 492.
bool CMeshBone::Read(FILE* pFile) {
    if (pFile == nullptr) return false;
    CRecordReader in(pFile);
    CMeshBone bone;
    if (!in.Value(bone.m_nChannel) || !in.Name(bone.m_szName, sizeof bone.m_szName) ||
        !in.Name(bone.m_szParentName, sizeof bone.m_szParentName) || !ReadMatrix(in, bone.m_Matrix) ||
        !ReadMatrix(in, bone.m_BindMatrix) || !ReadMatrix(in, bone.m_BindLocalMatrix) ||
        !ReadVector(in, bone.m_vPosition) || !ReadQuaternion(in, bone.m_qRotation) ||
        !ReadVector(in, bone.m_vScale))
        return false;
    bone.m_InverseBindMatrix = bone.m_BindMatrix.InverseAffine();
    // The hit volume and parent are not part of the record and stay as they were.
    bone.m_pParent = m_pParent;
    // The assignment below replaces the whole object, so without these copies the hit volume would
    // fall back to its defaults.
    bone.m_vHitExtents = m_vHitExtents;
    bone.m_HitMatrix = m_HitMatrix;
    *this = bone;
    return true;
}

bool CMeshBone::CopyFrom(const CMeshBone* pSource) {
    if (pSource == nullptr) return false;
    m_nChannel = pSource->m_nChannel;
    std::memcpy(m_szName, pSource->m_szName, sizeof m_szName);
    std::memcpy(m_szParentName, pSource->m_szParentName, sizeof m_szParentName);
    m_Matrix = pSource->m_Matrix;
    m_BindMatrix = pSource->m_BindMatrix;
    m_BindLocalMatrix = pSource->m_BindLocalMatrix;
    // Must come after m_BindMatrix is copied, as it is computed from this bone's own copy.
    m_InverseBindMatrix = m_BindMatrix.InverseAffine();
    m_vPosition = pSource->m_vPosition;
    m_qRotation = pSource->m_qRotation;
    m_vScale = pSource->m_vScale;
    return true;
}

// Channel, parent and hit volume are not touched. The current matrix starts out equal to the bind
// matrix.
bool CMeshBone::FromAse(const AseNode* pNode) {
    if (pNode == nullptr) return false;
    AseCopyName(m_szName, sizeof m_szName, pNode->m_szName);
    AseCopyName(m_szParentName, sizeof m_szParentName, pNode->m_szParentName);
    m_Matrix = pNode->m_WorldMatrix;
    m_BindMatrix = pNode->m_WorldMatrix;
    m_InverseBindMatrix = pNode->m_WorldMatrix.Inverse();
    // A scratch node that holds just the pose, so the axis can be replaced while the source stays
    // const.
    AseNode pose = AseNode();
    pose.m_vPosition = pNode->m_vPosition;
    pose.m_vRotationAxis = pNode->m_vRotationAxis;
    pose.m_fRotationAngle = pNode->m_fRotationAngle;
    pose.m_vScale = pNode->m_vScale;
    // An axis of almost no length gives no direction to turn about. With (0, 0, 0) the x axis is
    // used instead, and both the local matrix and the quaternion below are built from it, so they
    // agree.
    if (FloatSqrt(pose.m_vRotationAxis.LengthSq()) < 0.00001f)
        pose.m_vRotationAxis = CVector3(1.0f, 0.0f, 0.0f);
    m_BindLocalMatrix = AseNodeMatrix(pose);
    m_vPosition = pose.m_vPosition;
    m_qRotation.SetRotationAxis(pose.m_vRotationAxis, pose.m_fRotationAngle);
    m_vScale = pose.m_vScale;
    return true;
}

CMeshLink::CMeshLink() : m_vScale(0.0f, 0.0f, 0.0f) {}

// Same scheme as the bone: 2 x 128 bytes of names, 2 x 64 of matrices and 40 of pose make
// kLinkRecordSize, 424.
bool CMeshLink::Read(FILE* pFile) {
    if (pFile == nullptr) return false;
    CRecordReader in(pFile);
    CMeshLink link;
    if (!in.Name(link.m_szName, sizeof link.m_szName) ||
        !in.Name(link.m_szParentName, sizeof link.m_szParentName) || !ReadMatrix(in, link.m_Matrix) ||
        !ReadMatrix(in, link.m_LocalMatrix) || !ReadVector(in, link.m_vPosition) ||
        !ReadQuaternion(in, link.m_qRotation) || !ReadVector(in, link.m_vScale))
        return false;
    // The record names the parent but holds no index or pointer, so an existing binding is carried
    // over the assignment.
    link.m_nBoneIndex = m_nBoneIndex;
    link.m_pBone = m_pBone;
    *this = link;
    return true;
}

bool CMeshLink::CopyFrom(const CMeshLink* pSource) {
    if (pSource == nullptr) return false;
    std::memcpy(m_szName, pSource->m_szName, sizeof m_szName);
    std::memcpy(m_szParentName, pSource->m_szParentName, sizeof m_szParentName);
    m_Matrix = pSource->m_Matrix;
    m_LocalMatrix = pSource->m_LocalMatrix;
    m_vPosition = pSource->m_vPosition;
    m_qRotation = pSource->m_qRotation;
    m_vScale = pSource->m_vScale;
    return true;
}
