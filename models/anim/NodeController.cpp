/*
 * Produces a position, scale or rotation for a given time from key tracks, and fills those tracks
 * from a binary record, another controller or an export node. Sampling finds the keys around the
 * time, turns them into a fraction and blends the two values, or returns the previous key's value
 * when there is nothing to blend. The searches expect key times in rising order; nothing here
 * sorts them.
 */
#include "models/anim/NodeController.h"

#include <algorithm>
#include <cstring>

#include "models/mesh/AseRecords.h"
#include "models/mesh/RecordReader.h"

namespace {

// Track keys are indexed with 16 bits.
constexpr std::int32_t kMaxTrackKeys = 65535;

// The keys are read straight into the vector's memory, so the member order and size of each key
// struct are the file layout.
template <typename Key>
bool ReadTrack(CRecordReader& in, std::vector<Key>& keys) {
    std::int32_t nCount = 0;
    if (!in.Count(nCount, sizeof(Key), kMaxTrackKeys)) return false;
    keys.resize(static_cast<std::size_t>(nCount));
    return in.Bytes(keys.data(), keys.size() * sizeof(Key));
}

// The fraction between keys p and n, or a negative value when key p's value is to be returned as
// it is: the same key, or two keys sharing one time (which would divide zero by zero).
template <typename Key>
float Fraction(const std::vector<Key>& keys, int p, int n, float fTime) {
    // Both searches land on one key before the first key, after the last and exactly on a key with
    // a time of its own. With times 0, 1, 1, 2 at time 1 they give p = 2 and n = 1 instead, which
    // the span test below catches.
    if (p == n) return -1.0f;
    const float fSpan = keys[static_cast<std::size_t>(n)].time - keys[static_cast<std::size_t>(p)].time;
    if (fSpan == 0.0f) return -1.0f;
    // With rising times, key p lies before fTime and key n after it here, so the result is between
    // 0 and 1 and cannot be mistaken for the negative marker: keys at 1 and 2 give 0.5 at time
    // 1.5.
    return (fTime - keys[static_cast<std::size_t>(p)].time) / fSpan;
}

template <typename Key>
CVector3 SampleVector(const std::vector<Key>& keys, float fTime) {
    const int p = FindPrevKeyByTime(keys, fTime);
    const int n = FindNextKeyByTime(keys, fTime);
    // For an empty track p and n are both -1; Fraction would answer -1 and the line after it would
    // index outside the vector.
    if (p < 0) return {};
    const float f = Fraction(keys, p, n, fTime);
    if (f < 0.0f) return keys[static_cast<std::size_t>(p)].Value();
    return CVector3::Lerp(f, keys[static_cast<std::size_t>(p)].Value(),
                          keys[static_cast<std::size_t>(n)].Value());
}

}  // namespace

bool CNodeController::Read(FILE* pFile) {
    if (pFile == nullptr) return false;
    return RefusingAllocationFailure(false, [&] {
        CRecordReader in(pFile);
        CNodeController read;
        if (!in.Name(read.m_szName, sizeof read.m_szName) || !in.Value(read.m_fLength) ||
            !ReadTrack(in, read.m_PositionKeys) || !ReadTrack(in, read.m_RotationKeys) ||
            !ReadTrack(in, read.m_ScaleKeys))
            return false;
        *this = std::move(read);
        return true;
    });
}

// Keys go after those already held, so a true copy needs a target with empty tracks, as
// CNodeAnimation::CopyFrom provides. Name and length are overwritten.
void CNodeController::CopyFrom(const CNodeController* pSource) {
    if (pSource == nullptr) return;
    std::memcpy(m_szName, pSource->m_szName, sizeof m_szName);
    m_fLength = pSource->m_fLength;
    m_PositionKeys.insert(m_PositionKeys.end(), pSource->m_PositionKeys.begin(),
                          pSource->m_PositionKeys.end());
    m_RotationKeys.insert(m_RotationKeys.end(), pSource->m_RotationKeys.begin(),
                          pSource->m_RotationKeys.end());
    m_ScaleKeys.insert(m_ScaleKeys.end(), pSource->m_ScaleKeys.begin(), pSource->m_ScaleKeys.end());
}

// Each track is decided on its own, so a node with position keys only can still get one static
// rotation key and one static scale key. Only exported keys can raise the length; static keys sit
// at time 0.
void CNodeController::InitFromAse(const AseNode* pNode, int nFlag) {
    if (pNode == nullptr) return;
    AseCopyName(m_szName, sizeof m_szName, pNode->m_szName);
    auto appendAll = [this](auto& track, const auto& keys) {
        for (const auto& key : keys) {
            track.push_back(key);
            m_fLength = std::max(m_fLength, key.time);
        }
    };
    if (!pNode->m_PositionKeys.empty() || nFlag == 0) {
        appendAll(m_PositionKeys, pNode->m_PositionKeys);
    } else {
        const CVector3& v = pNode->m_vPosition;
        m_PositionKeys.push_back({v.x, v.y, v.z, 0.0f});
    }
    if (!pNode->m_RotationKeys.empty() || nFlag == 0) {
        appendAll(m_RotationKeys, pNode->m_RotationKeys);
    } else {
        CQuaternion q;
        q.SetRotationAxis(pNode->m_vRotationAxis, pNode->m_fRotationAngle);
        m_RotationKeys.push_back({q.x, q.y, q.z, q.w, 0.0f});
    }
    if (!pNode->m_ScaleKeys.empty() || nFlag == 0) {
        appendAll(m_ScaleKeys, pNode->m_ScaleKeys);
    } else {
        const CVector3& v = pNode->m_vScale;
        m_ScaleKeys.push_back({v.x, v.y, v.z, 0.0f});
    }
}

CVector3 CNodeController::GetPosition(float fTime) const {
    return SampleVector(m_PositionKeys, fTime);
}

CVector3 CNodeController::GetScale(float fTime) const {
    return SampleVector(m_ScaleKeys, fTime);
}

CQuaternion CNodeController::GetRotation(float fTime) const {
    const int p = FindPrevRotationKey(fTime);
    const int n = FindNextRotationKey(fTime);
    if (p < 0) return {};
    const float f = Fraction(m_RotationKeys, p, n, fTime);
    if (f < 0.0f) return m_RotationKeys[static_cast<std::size_t>(p)].Value();
    return CQuaternion::SlerpValues(f, m_RotationKeys[static_cast<std::size_t>(p)].Value(),
                                    m_RotationKeys[static_cast<std::size_t>(n)].Value());
}

int CNodeController::FindPrevPositionKey(float fTime) const {
    return FindPrevKeyByTime(m_PositionKeys, fTime);
}
int CNodeController::FindNextPositionKey(float fTime) const {
    return FindNextKeyByTime(m_PositionKeys, fTime);
}
int CNodeController::FindPrevRotationKey(float fTime) const {
    return FindPrevKeyByTime(m_RotationKeys, fTime);
}
int CNodeController::FindNextRotationKey(float fTime) const {
    return FindNextKeyByTime(m_RotationKeys, fTime);
}
int CNodeController::FindPrevScaleKey(float fTime) const {
    return FindPrevKeyByTime(m_ScaleKeys, fTime);
}
int CNodeController::FindNextScaleKey(float fTime) const {
    return FindNextKeyByTime(m_ScaleKeys, fTime);
}
