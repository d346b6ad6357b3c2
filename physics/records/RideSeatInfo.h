#pragma once
// A ride seat of a physics unit: whether its rider drives, the node the rider sits at and the
// body that carries the seat's weapons.
#include <cstdint>

class CRecordStream;

class CRideSeatInfo {
public:
    // One seat record; false on a short read. An optional name that is absent, or exactly
    // "None", is stored empty; the seat's own name is kept as read.
    [[nodiscard]] bool Read(CRecordStream& in);

    std::int32_t m_nControlsVehicle = 0;  // not 0: the rider of this seat drives the unit
    char m_szFirstNode[256] = {};  // stored, not used by the unit code
    char m_szSeatNode[256] = {};
    char m_szWeaponBody[256] = {};  // names a CPhysicBodyInfo
    char m_szName[256] = {};
};
