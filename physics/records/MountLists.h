#pragma once
// The four mount lists of an info block of version 3 and later, in their file order: floaters
// (buoyancy spheres, in BuoyancySet.h), actuators (wings), seat mounts (node animators) and
// engines (thrusters). Each reads its own int32 count and owns its records. The unit binds the
// records when it sets up its joints and drives them from its control, update and step.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/records/UnitControlInput.h"
#include "physics/records/UnitNodeAnimator.h"
#include "physics/records/UnitThruster.h"
#include "physics/records/UnitWing.h"

class CRecordStream;
struct MountWorld;

class CMountList {
public:
    explicit CMountList(const char* szName) : m_szName(szName) {}
    virtual ~CMountList() = default;
    CMountList(const CMountList&) = delete;
    CMountList& operator=(const CMountList&) = delete;

    // The list's name, as the reasons of a refused file give it.
    const char* Name() const { return m_szName; }

protected:
    // The count of a list whose records take at least nRecordBytes each; false, with the reason
    // in the stream, for a short read, a negative count or one the bytes left cannot hold.
    [[nodiscard]] bool ReadCount(CRecordStream& in, std::size_t nRecordBytes, std::int32_t& nCount) const;

private:
    const char* m_szName;
};

class CUnitWingList : public CMountList {
public:
    explicit CUnitWingList(const char* szName = "ActuatorList") : CMountList(szName) {}

    // An int32 count and that many wings; false, with the reason in the stream, when the count or
    // a wing is refused (the wings read before stay).
    [[nodiscard]] bool Read(CRecordStream& in);
    void SetInputAll(const UnitControlInput& control);
    void UpdateAll(float fElapsed);
    void ApplyAll(const MountWorld& world);

    [[nodiscard]] std::int32_t Count() const { return static_cast<std::int32_t>(m_wings.size()); }
    [[nodiscard]] CUnitWing* Get(int n) const;

    std::vector<std::unique_ptr<CUnitWing>> m_wings;
};

class CUnitNodeAnimatorList : public CMountList {
public:
    explicit CUnitNodeAnimatorList(const char* szName = "SeatMountList") : CMountList(szName) {}

    [[nodiscard]] bool Read(CRecordStream& in);
    void SetInputAll(const UnitControlInput& control);
    // The control for the animators bound to seat nSeat only.
    void SetInputSeat(int nSeat, const UnitControlInput& control);
    // Every animator, except a free-running one whose seat has no rider: bit n of nRiddenSeats
    // is set while seat n has a rider (an animator of no seat counts as an empty seat).
    void UpdateAll(float fElapsed, std::uint32_t nRiddenSeats);

    [[nodiscard]] std::int32_t Count() const { return static_cast<std::int32_t>(m_animators.size()); }
    [[nodiscard]] CUnitNodeAnimator* Get(int n) const;

    std::vector<std::unique_ptr<CUnitNodeAnimator>> m_animators;
};

class CUnitThrusterList : public CMountList {
public:
    explicit CUnitThrusterList(const char* szName = "EngineList") : CMountList(szName) {}

    [[nodiscard]] bool Read(CRecordStream& in);
    void SetInputAll(const UnitControlInput& control);
    void UpdateAll(float fElapsed);
    void ApplyAll(const MountWorld& world);

    [[nodiscard]] std::int32_t Count() const { return static_cast<std::int32_t>(m_thrusters.size()); }
    [[nodiscard]] CUnitThruster* Get(int n) const;

    std::vector<std::unique_ptr<CUnitThruster>> m_thrusters;
};

class ActuatorList : public CUnitWingList {
public:
    ActuatorList() : CUnitWingList("ActuatorList") {}
};

class SeatMountList : public CUnitNodeAnimatorList {
public:
    SeatMountList() : CUnitNodeAnimatorList("SeatMountList") {}
};

class EngineList : public CUnitThrusterList {
public:
    EngineList() : CUnitThrusterList("EngineList") {}
};
