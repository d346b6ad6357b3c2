// Reading the physics glue's unit records back into the request sender's records, field by
// field and little-endian, whatever the host's byte order and padding.
#include "game/client/PhysicsGlueRecords.h"

#include <cstring>

namespace {

// Little-endian reads from a record whose length was checked by the caller.
std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(Get16(p)) | (static_cast<std::uint32_t>(Get16(p + 2)) << 16);
}
float GetFloat(const std::uint8_t* p) {
    const std::uint32_t bits = Get32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

bool ReadGlueUnitUpdate(const std::uint8_t* p, int nLength, UnitUpdateRecord* pOut) {
    if (p == nullptr || pOut == nullptr || nLength < kUnitHeadBytes) return false;
    UnitUpdateRecord& r = *pOut;
    r.slotIndex = static_cast<std::int16_t>(Get16(p));
    r.unitIndex = static_cast<std::int16_t>(Get16(p + 2));
    r.clock = Get32(p + 4);
    r.flags = p[8];
    int nAt = kUnitHeadBytes;
    if ((r.flags & 1) != 0) {
        if (nLength < nAt + kUnitPoseBytes) return false;
        for (int i = 0; i < 3; ++i) r.position[i] = GetFloat(p + nAt + 4 * i);
        for (int i = 0; i < 4; ++i) r.orientation[i] = GetFloat(p + nAt + 12 + 4 * i);
        r.kindValue = static_cast<std::int32_t>(Get32(p + nAt + 28));
        r.angle = static_cast<std::int32_t>(Get32(p + nAt + 32));
        nAt += kUnitPoseBytes;
    }
    const int nWheels = UnitWheelCount(r.flags);
    if (nWheels > 0) {
        if (nLength < nAt + kUnitDriveBytes + nWheels) return false;
        r.drive = GetFloat(p + nAt);
        std::memcpy(r.wheels, p + nAt + kUnitDriveBytes, static_cast<std::size_t>(nWheels));
        nAt += kUnitDriveBytes + nWheels;
    }
    if ((r.flags & 2) != 0) {
        if (nLength < nAt + kUnitWeaponBytes) return false;
        r.seat = p[nAt];
        r.turretYaw = static_cast<std::int16_t>(Get16(p + nAt + 2));
        r.turretPitch = static_cast<std::int16_t>(Get16(p + nAt + 4));
        r.pendingShot = p[nAt + 6];
        r.target = p[nAt + 7];
    }
    return true;
}

namespace {

// Offsets of the glue's 68-byte state record: a zero word, the pose, the marker byte, the 18
// wheel bytes, a zero byte, then the turret yaws and pitches of four seats.
constexpr int kStatePosition = 4;
constexpr int kStateOrientation = 16;
constexpr int kStateWheels = 33;
constexpr int kStateYaws = 52;
constexpr int kStatePitches = kStateYaws + 2 * kUnitSeats;
static_assert(kStatePitches + 2 * kUnitSeats == kUnitStateRecordBytes);
static_assert(kStateWheels + kUnitWheelTextBytes + 1 == kStateYaws);

}  // namespace

UnitStateRecord ReadGlueUnitState(const std::uint8_t (&record)[kUnitStateRecordBytes]) {
    UnitStateRecord state;
    for (int i = 0; i < 3; ++i) state.position[i] = GetFloat(record + kStatePosition + 4 * i);
    for (int i = 0; i < 4; ++i) state.orientation[i] = GetFloat(record + kStateOrientation + 4 * i);
    std::memcpy(state.wheels, record + kStateWheels, sizeof state.wheels);
    for (int s = 0; s < kUnitSeats; ++s) {
        state.turretYaw[s] = static_cast<std::int16_t>(Get16(record + kStateYaws + 2 * s));
        state.turretPitch[s] = static_cast<std::int16_t>(Get16(record + kStatePitches + 2 * s));
    }
    return state;
}
