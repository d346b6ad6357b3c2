/*
 * Reads the wing, node animator and thruster records of a unit and passes input, elapsed time and
 * the physics world on to them. Each list loads the same way: a checked count, then that many
 * records, each appended only after its own read succeeded. From then on the calls are plain loops
 * in file order. Input and update take no world; only the calls that apply forces do.
 */
#include "physics/records/MountLists.h"

#include <string>
#include <utility>

#include "physics/records/MountWorld.h"
#include "physics/records/RecordStream.h"

namespace {

// nCount must have passed ReadCount, since a negative value would turn into a huge reserve.
// Records sit behind unique_ptr, so a pointer handed out earlier stays valid when the vector
// grows.
template <typename T>
bool ReadAll(CRecordStream& in, std::int32_t nCount, std::vector<std::unique_ptr<T>>& records) {
    records.reserve(static_cast<std::size_t>(nCount));
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto pRecord = std::make_unique<T>();
        if (!pRecord->Read(in)) return false;
        records.push_back(std::move(pRecord));
    }
    return true;
}

// The pointer is borrowed, the list keeps the record; an index outside the list, negative ones
// included, gives null.
template <typename T>
T* At(const std::vector<std::unique_ptr<T>>& records, int n) {
    if (n < 0 || static_cast<std::size_t>(n) >= records.size()) return nullptr;
    return records[static_cast<std::size_t>(n)].get();
}

}  // namespace

bool CMountList::ReadCount(CRecordStream& in, std::size_t nRecordBytes, std::int32_t& nCount) const {
    // The reason of a refusal names the list, as in "EngineList count".
    const std::string strField = std::string(m_szName) + " count";
    return in.ReadCount(nCount, nRecordBytes, strField.c_str());
}

bool CUnitWingList::Read(CRecordStream& in) {
    std::int32_t nCount = 0;
    return ReadCount(in, CUnitWing::kRecordBytes, nCount) && ReadAll(in, nCount, m_wings);
}

void CUnitWingList::SetInputAll(const UnitControlInput& control) {
    for (const auto& pWing : m_wings) pWing->SetInput(control);
}

void CUnitWingList::UpdateAll(float fElapsed) {
    for (const auto& pWing : m_wings) pWing->Update(fElapsed);
}

void CUnitWingList::ApplyAll(const MountWorld& world) {
    for (const auto& pWing : m_wings) pWing->ApplyForces(world);
}

CUnitWing* CUnitWingList::Get(int n) const {
    return At(m_wings, n);
}

bool CUnitNodeAnimatorList::Read(CRecordStream& in) {
    std::int32_t nCount = 0;
    return ReadCount(in, CUnitNodeAnimator::kRecordBytes, nCount) && ReadAll(in, nCount, m_animators);
}

void CUnitNodeAnimatorList::SetInputAll(const UnitControlInput& control) {
    for (const auto& pAnimator : m_animators) pAnimator->SetInput(control);
}

// Several animators may share a seat; those of other seats keep the input they had.
void CUnitNodeAnimatorList::SetInputSeat(int nSeat, const UnitControlInput& control) {
    for (const auto& pAnimator : m_animators)
        if (pAnimator->m_nSeat == nSeat) pAnimator->SetInput(control);
}

void CUnitNodeAnimatorList::UpdateAll(float fElapsed, std::uint32_t nRiddenSeats) {
    for (const auto& pAnimator : m_animators) {
        const int nSeat = pAnimator->m_nSeat;
        // The range check comes first because shifting a 32-bit value by a negative count, or by
        // 32 and more, is undefined. With nRiddenSeats = 5 seats 0 and 2 are ridden: 5 >> 2 & 1 is
        // 1.
        const bool bRidden = nSeat >= 0 && nSeat < 32 && (nRiddenSeats >> nSeat & 1u) != 0;
        // An animator that is not free-running updates with or without a rider.
        if (pAnimator->m_bFree != 0 && !bRidden) continue;
        pAnimator->Update(fElapsed);
    }
}

CUnitNodeAnimator* CUnitNodeAnimatorList::Get(int n) const {
    return At(m_animators, n);
}

bool CUnitThrusterList::Read(CRecordStream& in) {
    std::int32_t nCount = 0;
    return ReadCount(in, CUnitThruster::kRecordBytes, nCount) && ReadAll(in, nCount, m_thrusters);
}

void CUnitThrusterList::SetInputAll(const UnitControlInput& control) {
    for (const auto& pThruster : m_thrusters) pThruster->SetInput(control);
}

void CUnitThrusterList::UpdateAll(float fElapsed) {
    for (const auto& pThruster : m_thrusters) pThruster->UpdateValue(fElapsed);
}

void CUnitThrusterList::ApplyAll(const MountWorld& world) {
    for (const auto& pThruster : m_thrusters) pThruster->ApplyForce(world);
}

CUnitThruster* CUnitThrusterList::Get(int n) const {
    return At(m_thrusters, n);
}
