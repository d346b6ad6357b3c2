// The physics glue's unit records read back for the request sender: written out again by the
// sender's own writers, an update record gives the glue's bytes back for every combination of
// pose, wheels and seat block; a record shorter than its flags say is refused; the state record's
// fields land where the sender reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/client/PhysicsGlueRecords.h"

namespace {

// Little-endian writer of the glue's layout.
struct Bytes {
    std::vector<std::uint8_t> v;
    void U8(int b) { v.push_back(static_cast<std::uint8_t>(b)); }
    void U16(int n) {
        U8(n & 0xFF);
        U8((n >> 8) & 0xFF);
    }
    void U32(std::uint32_t n) {
        U16(static_cast<int>(n & 0xFFFF));
        U16(static_cast<int>(n >> 16));
    }
    void F32(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        U32(bits);
    }
};

// An update record as the glue writes it: slot 5, unit 7, flags from the parts present.
std::vector<std::uint8_t> GlueUpdate(bool bPose, int nWheels, bool bSeat) {
    Bytes b;
    b.U16(5);
    b.U8(7);
    b.U8(0);
    b.U32(0x01020304u);
    const int nFlags = (bPose ? nWheels * 4 + 1 : 0) | (bSeat ? 2 : 0);
    b.U8(nFlags);
    b.U8(0);
    b.U8(0);
    b.U8(0);
    if (bPose) {
        for (float f : {100.5f, -2.25f, 3000.0f, 0.0f, 0.7071f, 0.0f, 0.7071f}) b.F32(f);
        b.F32(-0.75f);  // throttle
        b.U16(0xFF4C);  // steering x 360, truncated to 16 bits (-180)
        b.U16(0);
        if (nWheels > 0) {
            b.F32(12.5f);  // the first wheel's rate
            for (int k = 0; k < nWheels; ++k) b.U8(k == 1 ? 0 : 40 * k + 3);
        }
    }
    if (bSeat) {
        b.U8(1);
        b.U8(0);
        b.U16(0xFE98);  // yaw -360
        b.U16(0x0168);  // pitch 360
        b.U8(1);
        b.U8(255);
    }
    return b.v;
}

// What the request sender writes from the record: its blocks in order (with the glue's slot and
// clock, which the sender would stamp anew).
std::vector<std::uint8_t> SenderBytes(const UnitUpdateRecord& r) {
    std::vector<std::uint8_t> out;
    BYTE head[kUnitHeadBytes];
    WriteUnitHead(r, head);
    out.insert(out.end(), head, head + kUnitHeadBytes);
    if ((r.flags & 1) != 0) {
        BYTE pose[kUnitPoseBytes];
        WriteUnitPose(r, pose);
        out.insert(out.end(), pose, pose + kUnitPoseBytes);
    }
    if (const int nWheels = UnitWheelCount(r.flags); nWheels > 0) {
        std::uint32_t bits;
        std::memcpy(&bits, &r.drive, sizeof bits);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFF));
        out.insert(out.end(), r.wheels, r.wheels + nWheels);
    }
    if ((r.flags & 2) != 0) {
        BYTE weapon[kUnitWeaponBytes];
        WriteUnitWeapon(r, weapon);
        out.insert(out.end(), weapon, weapon + kUnitWeaponBytes);
    }
    return out;
}

TEST(PhysicsGlueRecords, AnUpdateRecordIsWrittenAgainByteForByte) {
    struct Case {
        bool bPose;
        int nWheels;
        bool bSeat;
    };
    for (const Case& c : {Case{true, 0, false}, Case{true, 4, false}, Case{false, 0, true},
                          Case{true, 4, true}, Case{true, 18, true}}) {
        SCOPED_TRACE(testing::Message() << c.bPose << " " << c.nWheels << " " << c.bSeat);
        const std::vector<std::uint8_t> glue = GlueUpdate(c.bPose, c.nWheels, c.bSeat);
        UnitUpdateRecord r;
        ASSERT_TRUE(ReadGlueUnitUpdate(glue.data(), static_cast<int>(glue.size()), &r));
        EXPECT_EQ(r.unitIndex, 7);
        EXPECT_EQ(SenderBytes(r), glue);
    }
    // The values themselves, for the pose with wheels and the seat.
    const std::vector<std::uint8_t> glue = GlueUpdate(true, 4, true);
    UnitUpdateRecord r;
    ASSERT_TRUE(ReadGlueUnitUpdate(glue.data(), static_cast<int>(glue.size()), &r));
    EXPECT_EQ(r.flags, 4 * 4 + 1 + 2);
    EXPECT_EQ(r.position[0], 100.5f);
    EXPECT_EQ(r.orientation[3], 0.7071f);
    EXPECT_EQ(r.drive, 12.5f);
    EXPECT_EQ(r.wheels[1], 0);
    EXPECT_EQ(r.wheels[3], 123);
    EXPECT_EQ(r.seat, 1);
    EXPECT_EQ(r.turretYaw, -360);
    EXPECT_EQ(r.turretPitch, 360);
    EXPECT_EQ(r.target, 255);
}

TEST(PhysicsGlueRecords, ARecordShorterThanItsFlagsSayIsRefused) {
    const std::vector<std::uint8_t> full = GlueUpdate(true, 4, true);
    UnitUpdateRecord r;
    for (int nLength : {0, 11, 12, 47, 48 + 4 + 3, static_cast<int>(full.size()) - 1})
        EXPECT_FALSE(ReadGlueUnitUpdate(full.data(), nLength, &r)) << nLength;
    EXPECT_FALSE(ReadGlueUnitUpdate(nullptr, 80, &r));
    EXPECT_TRUE(ReadGlueUnitUpdate(full.data(), static_cast<int>(full.size()), &r));
}

TEST(PhysicsGlueRecords, TheStateRecordsFieldsLandInTheSendersRecord) {
    Bytes b;
    b.U32(0);
    for (float f : {10.0f, 20.0f, -30.0f, 0.5f, -0.5f, 0.5f, 0.5f}) b.F32(f);
    b.U8(64);
    for (int k = 0; k < 18; ++k) b.U8(k == 2 ? 0 : 200 + k);
    b.U8(0);
    for (int s = 0; s < 4; ++s) b.U16(s == 1 ? 0xFE98 : 90 * s);  // yaws; seat 1 at -360
    for (int s = 0; s < 4; ++s) b.U16(10 + s);                    // pitches
    ASSERT_EQ(b.v.size(), static_cast<std::size_t>(kUnitStateRecordBytes));
    std::uint8_t record[kUnitStateRecordBytes];
    std::memcpy(record, b.v.data(), sizeof record);
    const UnitStateRecord state = ReadGlueUnitState(record);
    EXPECT_EQ(state.position[2], -30.0f);
    EXPECT_EQ(state.orientation[1], -0.5f);
    EXPECT_EQ(state.orientation[3], 0.5f);
    EXPECT_EQ(state.wheels[0], 200);
    EXPECT_EQ(state.wheels[2], 0);  // kept: the sender decides what its text field carries
    EXPECT_EQ(state.wheels[17], 217);
    EXPECT_EQ(state.turretYaw[1], -360);
    EXPECT_EQ(state.turretYaw[3], 270);
    EXPECT_EQ(state.turretPitch[0], 10);
    EXPECT_EQ(state.turretPitch[3], 13);
}

}  // namespace
