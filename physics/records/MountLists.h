#pragma once
// The four mount lists of an info block of version 3 and later: floaters, actuators, seat mounts
// and engines, in that order in the file. Each reads its own int32 count. Their records belong
// to the unit kinds and are not read yet, so a list that holds records is refused (with the
// list named in the reason) rather than skipped without notice; a count of 0 is an empty list.
#include <cstdint>

class CRecordStream;

class CMountList {
public:
    explicit CMountList(const char* szName) : m_szName(szName) {}
    virtual ~CMountList() = default;
    CMountList(const CMountList&) = delete;
    CMountList& operator=(const CMountList&) = delete;

    // False on a short read or a count other than 0.
    [[nodiscard]] bool Read(CRecordStream& in);
    std::int32_t Count() const { return m_nCount; }
    const char* Name() const { return m_szName; }

private:
    const char* m_szName;
    std::int32_t m_nCount = 0;
};

class FloaterList : public CMountList {
public:
    FloaterList() : CMountList("FloaterList") {}
};

class ActuatorList : public CMountList {
public:
    ActuatorList() : CMountList("ActuatorList") {}
};

class SeatMountList : public CMountList {
public:
    SeatMountList() : CMountList("SeatMountList") {}
};

class EngineList : public CMountList {
public:
    EngineList() : CMountList("EngineList") {}
};
