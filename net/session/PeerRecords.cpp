/*
 * Packs the room's records into fixed-size byte buffers and unpacks them again. The small helpers
 * move one value at a time in little-endian order, and each Write function places the values at
 * the offsets its Read counterpart uses, so the two must change together. Vehicle updates are
 * written in separate parts and have no reader here. Two further functions work out the wheel
 * count from the flags and the angles of a view direction.
 */
#include "net/session/PeerRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kMinHorizontal = 1e-6;

void Put16(BYTE* p, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    p[0] = static_cast<BYTE>(u & 0xFF);
    p[1] = static_cast<BYTE>(u >> 8);
}
void Put32(BYTE* p, uint32_t u) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>((u >> (8 * i)) & 0xFF);
}
void PutI32(BYTE* p, int32_t v) {
    Put32(p, static_cast<uint32_t>(v));
}
// Copies the bit pattern instead of converting the number: 1.0f is 0x3F800000 and travels as 00 00
// 80 3F.
void PutF(BYTE* p, float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    Put32(p, u);
}
// The cast back to int16_t restores the sign: FF FF reads as -1.
int16_t Get16(const BYTE* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
uint32_t Get32(const BYTE* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
    return u;
}
int32_t GetI32(const BYTE* p) {
    return static_cast<int32_t>(Get32(p));
}
float GetF(const BYTE* p) {
    const uint32_t u = Get32(p);
    float f = 0.0f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Rounding can push a component of a unit vector slightly past 1, for which acos would give a NaN;
// the clamp prevents that.
double AcosDegrees(double v) {
    return std::acos(std::clamp(v, -1.0, 1.0)) * kDegreesPerRadian;
}

}  // namespace

void WriteCharState(const CharStateRecord& r, BYTE (&out)[kCharStateBytes]) {
    // Bytes 6, 7, 27, 70 and 71 belong to no field; clearing the buffer first keeps stack contents
    // off the wire.
    std::memset(out, 0, sizeof out);
    Put16(out + 0, r.slotIndex);
    std::memcpy(out + 2, r.soldierBytes, 4);
    PutF(out + 8, r.elevation);
    PutF(out + 12, r.heading);
    PutF(out + 16, r.aimLength);
    Put16(out + 20, r.mode);
    Put16(out + 22, r.actionState);
    Put16(out + 24, r.actionSubState);
    out[26] = r.byteValue;
    for (int i = 0; i < 3; ++i) PutF(out + 28 + 4 * i, r.position[i]);
    for (int i = 0; i < 4; ++i) PutI32(out + 40 + 4 * i, r.values[i]);
    PutI32(out + 56, r.control[0]);
    PutI32(out + 60, r.control[1]);
    out[64] = r.flags[0];
    out[65] = r.flags[1];
    Put16(out + 66, r.ammoRatio[0]);
    Put16(out + 68, r.ammoRatio[1]);
}

void ReadCharState(const BYTE (&in)[kCharStateBytes], CharStateRecord& r) {
    r.slotIndex = Get16(in + 0);
    std::memcpy(r.soldierBytes, in + 2, 4);
    r.elevation = GetF(in + 8);
    r.heading = GetF(in + 12);
    r.aimLength = GetF(in + 16);
    r.mode = Get16(in + 20);
    r.actionState = Get16(in + 22);
    r.actionSubState = Get16(in + 24);
    r.byteValue = in[26];
    for (int i = 0; i < 3; ++i) r.position[i] = GetF(in + 28 + 4 * i);
    for (int i = 0; i < 4; ++i) r.values[i] = GetI32(in + 40 + 4 * i);
    r.control[0] = GetI32(in + 56);
    r.control[1] = GetI32(in + 60);
    r.flags[0] = in[64];
    r.flags[1] = in[65];
    r.ammoRatio[0] = Get16(in + 66);
    r.ammoRatio[1] = Get16(in + 68);
}

// Bytes 6 and 7 are the gap that puts the floats at offset 8; they travel as zeros.
void WriteShot(const ShotRecord& r, BYTE (&out)[kShotBytes]) {
    std::memset(out, 0, sizeof out);
    Put16(out + 0, r.slotIndex);
    Put16(out + 2, r.weapon);
    Put16(out + 4, r.shot);
    for (int i = 0; i < 3; ++i) PutF(out + 8 + 4 * i, r.origin[i]);
    for (int i = 0; i < 3; ++i) PutF(out + 20 + 4 * i, r.direction[i]);
    Put16(out + 32, r.targetSpawn);
    Put16(out + 34, r.fireVariant);
}

void ReadShot(const BYTE (&in)[kShotBytes], ShotRecord& r) {
    r.slotIndex = Get16(in + 0);
    r.weapon = Get16(in + 2);
    r.shot = Get16(in + 4);
    for (int i = 0; i < 3; ++i) r.origin[i] = GetF(in + 8 + 4 * i);
    for (int i = 0; i < 3; ++i) r.direction[i] = GetF(in + 20 + 4 * i);
    r.targetSpawn = Get16(in + 32);
    r.fireVariant = Get16(in + 34);
}

// The two numbers and the 40 value bytes fill all 48 bytes, so nothing needs clearing first. The
// value bytes are copied as they are, so their byte order is up to whoever fills them.
void WriteGameEvent(const GameEventRecord& r, BYTE (&out)[kGameEventBytes]) {
    PutI32(out + 0, r.slotIndex);
    PutI32(out + 4, r.kind);
    std::memcpy(out + 8, r.values, kGameEventValueBytes);
}

void ReadGameEvent(const BYTE (&in)[kGameEventBytes], GameEventRecord& r) {
    r.slotIndex = GetI32(in + 0);
    r.kind = GetI32(in + 4);
    std::memcpy(r.values, in + 8, kGameEventValueBytes);
}

void WriteUnitHead(const UnitUpdateRecord& r, BYTE (&out)[kUnitHeadBytes]) {
    // Bytes 9 to 11 are unused and travel as zeros.
    std::memset(out, 0, sizeof out);
    Put16(out + 0, r.slotIndex);
    Put16(out + 2, r.unitIndex);
    Put32(out + 4, r.clock);
    out[8] = r.flags;
}

void WriteUnitPose(const UnitUpdateRecord& r, BYTE (&out)[kUnitPoseBytes]) {
    for (int i = 0; i < 3; ++i) PutF(out + 4 * i, r.position[i]);
    for (int i = 0; i < 4; ++i) PutF(out + 12 + 4 * i, r.orientation[i]);
    PutI32(out + 28, r.kindValue);
    PutI32(out + 32, r.angle);
}

void WriteUnitWeapon(const UnitUpdateRecord& r, BYTE (&out)[kUnitWeaponBytes]) {
    out[0] = r.seat;
    out[1] = 0;
    Put16(out + 2, r.turretYaw);
    Put16(out + 4, r.turretPitch);
    out[6] = r.pendingShot;
    out[7] = r.target;
}

// Flags 19 have bit 0 set and give 19 >> 2 = 4 wheels; flags 18 lack bit 0 and give 0. The largest
// result, 255 >> 2 = 63, equals kUnitWheelsMax.
int UnitWheelCount(BYTE byFlags) {
    return (byFlags & 1) != 0 && byFlags >= 4 ? byFlags >> 2 : 0;
}

// The direction must have unit length, because dy is taken directly as a cosine. dy = 0 gives
// elevation 0, 1 gives 90, and -1 gives -90, which wraps to 270.
void ViewAngles(float dx, float dy, float dz, float& fElevation, float& fHeading) {
    double e = 90.0 - AcosDegrees(dy);
    if (e < 0.0) e += 360.0;
    fElevation = static_cast<float>(e);
    const double h = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dz) * dz);
    // Looking straight up or down leaves no horizontal direction to take a heading from.
    if (!(h >= kMinHorizontal)) {
        fHeading = 0.0f;
        return;
    }
    const double s = dx < 0.0f ? -1.0 : 1.0;
    // The value lies between -360 and 0, so adding 360 once is enough. Along +z it is -180, giving
    // 180; along +x it is -270, giving 90; along -x it is -90, giving 270.
    double a = -(s * AcosDegrees(dz / h)) - 180.0;
    if (a < 0.0) a += 360.0;
    fHeading = static_cast<float>(a);
}
