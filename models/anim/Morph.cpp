/*
 * Reads morph targets and weight animations from a model file and applies weighted targets to a
 * mesh. A target lists only the vertices it moves, as deltas to position and normal.
 * CMorphAnimation::Sample finds the keys around a time and blends them into one weight list, where
 * weight i belongs to target i, the form CMorphTargetSet::Apply takes. Apply starts each time from
 * a kept copy of the unmorphed vertices, which has to be taken before the geometry is first
 * changed. The Read methods fill locals first and move them into the object at the end, so a
 * damaged record leaves the old contents.
 */
#include "models/anim/Morph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "models/mesh/MeshGeometry.h"
#include "models/mesh/RecordReader.h"

namespace {

// For counts that get no cap of their own from this code; only the keys of an animation have one.
constexpr std::int32_t kNoLimit = std::numeric_limits<std::int32_t>::max();

// Index-based key searches over the times of the morph keys, the same rules as the controllers'.
int FindPrev(const std::vector<std::unique_ptr<CMorphWeights>>& keys, float fTime) {
    if (keys.empty()) return -1;
    // Expects the keys in ascending time. With keys at 0, 10 and 20, time 15 gives index 1, time
    // 10 also 1, a time before the first key 0 and one after the last 2.
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i]->m_fTime > fTime) return i == 0 ? 0 : static_cast<int>(i) - 1;
    return static_cast<int>(keys.size()) - 1;
}

// The mirror of FindPrev, searching from the end for a key strictly before the time. With keys at
// 0, 10 and 20, time 15 gives index 2 and time 10 gives 1, so exactly on a key both searches meet
// at the same index. Outside the range they meet at the first or last key.
int FindNext(const std::vector<std::unique_ptr<CMorphWeights>>& keys, float fTime) {
    if (keys.empty()) return -1;
    const int nLast = static_cast<int>(keys.size()) - 1;
    for (int i = nLast; i >= 0; --i)
        if (keys[static_cast<std::size_t>(i)]->m_fTime < fTime) return i == nLast ? nLast : i + 1;
    return 0;
}

bool ReadSet(CRecordReader& in, std::vector<std::unique_ptr<MorphTarget>>& targets) {
    std::int32_t nCount = 0;
    // The size given is the least an entry takes in the file: an absent target is just its 16-bit
    // flag.
    if (!in.Count(nCount, sizeof(std::uint16_t), kNoLimit)) return false;
    targets.resize(static_cast<std::size_t>(nCount));
    for (auto& target : targets) {
        std::uint16_t nPresent = 0;
        if (!in.Value(nPresent)) return false;
        // An absent target stays a null slot, so the later ones keep the index their weights refer
        // to.
        if (nPresent == 0) continue;
        std::int32_t nDeltas = 0;
        if (!in.Count(nDeltas, sizeof(MorphDelta), kNoLimit)) return false;
        target = std::make_unique<MorphTarget>();
        target->m_Deltas.resize(static_cast<std::size_t>(nDeltas));
        // Deltas are read as raw structs, so the layout of MorphDelta is part of the file format.
        if (!in.Bytes(target->m_Deltas.data(), target->m_Deltas.size() * sizeof(MorphDelta))) return false;
    }
    return true;
}

bool ReadWeights(CRecordReader& in, std::vector<float>& weights) {
    std::int32_t nCount = 0;
    if (!in.Count(nCount, sizeof(float), kNoLimit)) return false;
    weights.resize(static_cast<std::size_t>(nCount));
    return in.Bytes(weights.data(), weights.size() * sizeof(float));
}

}  // namespace

std::int16_t CMorphTargetSet::Read(FILE* pFile) {
    if (pFile == nullptr) return -1;
    return RefusingAllocationFailure(std::int16_t{-1}, [&] {
        CRecordReader in(pFile);
        std::vector<std::unique_ptr<MorphTarget>> targets;
        if (!ReadSet(in, targets)) return -1;
        m_Targets = std::move(targets);
        return 1;
    });
}

// Keeps a copy of the vertices as the base of all later morphs. A second call with the same vertex
// count keeps the first copy, so vertices that are already morphed do not become the base. The
// count is the only thing compared, so a set has to stay with one geometry.
std::int16_t CMorphTargetSet::PrepareVertices(const CMeshGeometry* pGeometry) {
    if (pGeometry == nullptr || pGeometry->m_nVertexCount <= 0 || pGeometry->m_pVertices == nullptr)
        return -1;
    if (m_pBaseVertices && m_nCachedVertexCount == pGeometry->m_nVertexCount) return 1;
    m_pBaseVertices = std::make_unique<MeshVertex[]>(static_cast<std::size_t>(pGeometry->m_nVertexCount));
    std::memcpy(m_pBaseVertices.get(), pGeometry->m_pVertices,
                sizeof(MeshVertex) * static_cast<std::size_t>(pGeometry->m_nVertexCount));
    m_nCachedVertexCount = pGeometry->m_nVertexCount;
    return 1;
}

// Answers 1 when the vertices were rebuilt, 0 when there is nothing to move and -1 for a null
// argument or a failed preparation.
std::int16_t CMorphTargetSet::Apply(CMeshGeometry* pGeometry, const std::vector<float>* pWeights) {
    if (pGeometry == nullptr || pWeights == nullptr) return -1;
    // A geometry without vertices has nothing to move; the kept base stays for the real one.
    if (pGeometry->m_nVertexCount <= 0 || pGeometry->m_pVertices == nullptr) return 0;
    if (!m_pBaseVertices || m_nCachedVertexCount != pGeometry->m_nVertexCount) {
        if (PrepareVertices(pGeometry) != 1) return -1;
    }
    if (m_Targets.empty()) return 0;
    // Going back to the base keeps calls from adding up: a delta of 2 at weight 0.5 gives base + 1
    // however often it is applied. It also undoes targets whose weight has dropped to zero.
    std::memcpy(pGeometry->m_pVertices, m_pBaseVertices.get(),
                sizeof(MeshVertex) * static_cast<std::size_t>(m_nCachedVertexCount));
    // The shorter list sets the end: targets without a weight and weights without a target have no
    // effect.
    for (std::size_t i = 0; i < m_Targets.size() && i < pWeights->size(); ++i) {
        const float w = (*pWeights)[i];
        // Written as a negated comparison so that NaN is skipped too, along with negative and tiny
        // weights.
        if (!m_Targets[i] || !(w >= 0.00001f)) continue;
        for (const MorphDelta& delta : m_Targets[i]->m_Deltas) {
            // Deltas come from the file: one naming a vertex outside the geometry is skipped.
            if (delta.vertexIndex < 0 || delta.vertexIndex >= pGeometry->m_nVertexCount) continue;
            MeshVertex& vertex = pGeometry->m_pVertices[delta.vertexIndex];
            for (int k = 0; k < 3; ++k) {
                vertex.position[k] += w * delta.position[k];
                vertex.normal[k] += w * delta.normal[k];
            }
        }
    }
    return 1;
}

// The record holds the node's own targets, its name and then a list of further target sets, each
// behind a presence flag. An absent set stays null in m_LodSets, so users of that list must check
// its entries.
std::int16_t CNodeMorph::Read(FILE* pFile) {
    if (pFile == nullptr) return -1;
    return RefusingAllocationFailure(std::int16_t{-1}, [&] {
        CRecordReader in(pFile);
        std::vector<std::unique_ptr<MorphTarget>> targets;
        char szName[64];
        std::int32_t nLevels = 0;
        if (!ReadSet(in, targets) || !in.Name(szName, sizeof szName) ||
            !in.Count(nLevels, sizeof(std::uint16_t), kNoLimit))
            return -1;
        std::vector<std::unique_ptr<CMorphTargetSet>> levels(static_cast<std::size_t>(nLevels));
        for (auto& level : levels) {
            std::uint16_t nPresent = 0;
            if (!in.Value(nPresent)) return -1;
            if (nPresent == 0) continue;
            level = std::make_unique<CMorphTargetSet>();
            if (!ReadSet(in, level->m_Targets)) return -1;
        }
        m_Targets = std::move(targets);
        std::memcpy(m_szName, szName, sizeof m_szName);
        m_LodSets = std::move(levels);
        return 1;
    });
}

// Reads the weights alone. The time of a key comes before them in an animation's record and is
// read there, so m_fTime is unchanged here.
std::int16_t CMorphWeights::Read(FILE* pFile) {
    if (pFile == nullptr) return -1;
    return RefusingAllocationFailure(std::int16_t{-1}, [&] {
        CRecordReader in(pFile);
        std::vector<float> weights;
        if (!ReadWeights(in, weights)) return -1;
        m_Weights = std::move(weights);
        return 1;
    });
}

CMorphWeights CMorphWeights::Blend(const CMorphWeights& other, float t) const {
    // Eases in along a quarter cosine, slow at first and faster towards the second key: t = 0
    // gives 0, t = 0.5 about 0.293 and t = 1 gives 1. Weights of 0 and 1 thus blend to 0.293
    // halfway.
    const float s = 1.0f - static_cast<float>(std::cos(static_cast<double>(t) * 1.5707963267948966));
    CMorphWeights result;
    const std::size_t nCount = std::max(m_Weights.size(), other.m_Weights.size());
    result.m_Weights.resize(nCount);
    for (std::size_t i = 0; i < nCount; ++i) {
        // A weight missing from the shorter list counts as zero, so it fades in or out.
        const float a = i < m_Weights.size() ? m_Weights[i] : 0.0f;
        const float b = i < other.m_Weights.size() ? other.m_Weights[i] : 0.0f;
        result.m_Weights[i] = (1.0f - s) * a + s * b;
    }
    return result;
}

std::int16_t CMorphAnimation::Read(FILE* pFile) {
    if (pFile == nullptr) return -1;
    return RefusingAllocationFailure(std::int16_t{-1}, [&] {
        CRecordReader in(pFile);
        std::int32_t nPlayMode = 0;
        char szName[64];
        float fLength = 0.0f;
        std::int32_t nKeys = 0;
        // A key takes at least its time and weight count.
        if (!in.Value(nPlayMode) || !in.Name(szName, sizeof szName) || !in.Value(fLength) ||
            !in.Count(nKeys, 8, 65535))
            return -1;
        std::vector<std::unique_ptr<CMorphWeights>> keys(static_cast<std::size_t>(nKeys));
        for (auto& key : keys) {
            // Every slot gets a key before the list is moved in, which lets the searches and
            // Sample use the pointers without a null check.
            key = std::make_unique<CMorphWeights>();
            if (!in.Value(key->m_fTime) || !ReadWeights(in, key->m_Weights)) return -1;
        }
        m_nPlayMode = nPlayMode;
        std::memcpy(m_szName, szName, sizeof m_szName);
        m_fLength = fLength;
        m_Keys = std::move(keys);
        return 1;
    });
}

int CMorphAnimation::FindPrevKey(float fTime) const {
    return FindPrev(m_Keys, fTime);
}

int CMorphAnimation::FindNextKey(float fTime) const {
    return FindNext(m_Keys, fTime);
}

// Before the first key and after the last, the weights of that key are held. Neither m_fLength nor
// m_nPlayMode is looked at, so looping is up to the caller.
CMorphWeights CMorphAnimation::Sample(float fTime) const {
    if (m_Keys.empty()) return {};
    const int p = FindPrevKey(fTime);
    const int n = FindNextKey(fTime);
    const CMorphWeights& prev = *m_Keys[static_cast<std::size_t>(p)];
    const float fSpan = m_Keys[static_cast<std::size_t>(n)]->m_fTime - prev.m_fTime;
    // Two keys can share a time: with keys at 0, 10, 10 and 20, time 10 gives p = 2 and n = 1 with
    // a span of 0. The later key's weights are taken then, and the division below is avoided.
    if (p == n || fSpan == 0.0f) {
        CMorphWeights copy;
        copy.m_Weights = prev.m_Weights;
        return copy;
    }
    return prev.Blend(*m_Keys[static_cast<std::size_t>(n)], (fTime - prev.m_fTime) / fSpan);
}
