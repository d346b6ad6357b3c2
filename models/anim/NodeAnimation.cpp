/*
 * Loads one motion from a binary stream and duplicates motions in memory. Read fills a local
 * object in stored order, lending the same stream to each controller that is present, and moves it
 * over the target only after the last value has arrived, so a failure leaves the target as it was.
 * CopyFrom instead rewrites the target in place, slot by slot.
 */
#include "models/anim/NodeAnimation.h"

#include <cstring>
#include <limits>

#include "models/mesh/RecordReader.h"

bool CNodeAnimation::Read(FILE* pFile) {
    if (pFile == nullptr) return false;
    return RefusingAllocationFailure(false, [&] {
        CRecordReader in(pFile);
        CNodeAnimation read;
        std::int32_t nControllers = 0;
        // Each controller entry takes at least its one-byte absence flag.
        if (!in.Value(read.m_nPlayMode) || !in.Name(read.m_szName, sizeof read.m_szName) ||
            !in.Value(read.m_fLength) || !in.Value(read.m_fSpeed) ||
            !in.Count(nControllers, 1, std::numeric_limits<std::int32_t>::max()))
            return false;
        read.m_Controllers.resize(static_cast<std::size_t>(nControllers));
        for (auto& controller : read.m_Controllers) {
            std::uint8_t bAbsent = 0;
            if (!in.Value(bAbsent)) return false;
            // The flag is inverted: non-zero means no controller bytes follow. The slot stays null
            // from the resize, so later controllers keep their index.
            if (bAbsent != 0) continue;
            controller = std::make_unique<CNodeController>();
            if (!controller->Read(pFile)) return false;
            // The controller read on the same stream; the reader's count of bytes left is stale now.
            in = CRecordReader(pFile);
        }
        std::int32_t nValues = 0;
        if (!in.Count(nValues, sizeof(float), std::numeric_limits<std::int32_t>::max())) return false;
        read.m_Values.resize(static_cast<std::size_t>(nValues));
        if (!in.Bytes(read.m_Values.data(), read.m_Values.size() * sizeof(float))) return false;
        *this = std::move(read);
        return true;
    });
}

void CNodeAnimation::CopyFrom(const CNodeAnimation* pSource) {
    if (pSource == nullptr) return;
    m_nPlayMode = pSource->m_nPlayMode;
    std::memcpy(m_szName, pSource->m_szName, sizeof m_szName);
    m_fLength = pSource->m_fLength;
    m_fSpeed = pSource->m_fSpeed;
    // The clear makes this a replacement, while a controller's own CopyFrom appends keys; each
    // copy below therefore starts from a new controller.
    m_Controllers.clear();
    for (const auto& source : pSource->m_Controllers) {
        if (!source) {
            m_Controllers.emplace_back();
            continue;
        }
        auto copy = std::make_unique<CNodeController>();
        copy->CopyFrom(source.get());
        m_Controllers.push_back(std::move(copy));
    }
    m_Values = pSource->m_Values;
}
