#pragma once
// The records the room's members exchange as binary payloads, as the game code hands them to the
// request sender and as the peer handlers read them back. Every value travels little-endian at
// a fixed offset; WriteX/ReadX convert between the record and its wire bytes, whatever the
// host's byte order and padding are.
#include <kv/base/Win32Types.h>

#include <cstdint>

constexpr int kCharStateBytes = 72;
constexpr int kUnitHeadBytes = 12;
constexpr int kUnitPoseBytes = 36;
constexpr int kUnitDriveBytes = 4;
constexpr int kUnitWeaponBytes = 8;
constexpr int kUnitWheelsMax = 63;  // flags >> 2 of one byte
constexpr int kShotBytes = 36;
constexpr int kGameEventBytes = 48;
constexpr int kGameEventValueBytes = 40;
// The bits of a position coordinate of a soldier that has no place yet (a quiet NaN); a state
// record holding it in its position is refused.
constexpr uint32_t kCharStateMarker = 0xFFC00000u;

// 0x3100: one soldier's state.
struct CharStateRecord {
    int16_t slotIndex = 0;
    BYTE soldierBytes[4] = {};
    float elevation = 0.0f;  // degrees, 0 to 360
    float heading = 0.0f;    // degrees, 0 to 360
    float aimLength = 0.0f;  // the length of the sender's aim ray; receivers take up to 0 as 1
    int16_t mode = 0;  // 3 while riding a unit
    int16_t actionState = 0;
    int16_t actionSubState = 0;
    BYTE byteValue = 0;
    float position[3] = {};
    int32_t values[4] = {};
    int32_t control[2] = {};
    BYTE flags[2] = {};
    int16_t ammoRatio[2] = {};
};

// 0x3201: the vehicle update the physics glue fills; which parts travel depends on flags.
struct UnitUpdateRecord {
    int16_t slotIndex = 0;
    int16_t unitIndex = 0;
    uint32_t clock = 0;  // the sender's millisecond clock
    BYTE flags = 0;      // bit 0 pose (and wheels when flags >= 4), bit 1 weapon, flags >> 2 wheels
    float position[3] = {};
    float orientation[4] = {};
    int32_t kindValue = 0;
    int32_t angle = 0;  // an angle of the unit times 360
    float drive = 0.0f;
    BYTE wheels[kUnitWheelsMax] = {};  // suspension compression times 512, 0 to 255
    BYTE seat = 0;
    int16_t turretYaw = 0;    // times 360
    int16_t turretPitch = 0;  // times 360
    BYTE pendingShot = 0;
    BYTE target = 255;
};

// 0x3400: a launched projectile.
struct ShotRecord {
    int16_t slotIndex = 0;
    int16_t weapon = 0;
    int16_t shot = 0;
    float origin[3] = {};
    float direction[3] = {};
    int16_t targetSpawn = -1;
    int16_t fireVariant = 0;  // a thrown weapon's throw (0) or roll (1)
};

// 0x3401: a game event; the values of each kind are the event's own.
struct GameEventRecord {
    int32_t slotIndex = 0;
    int32_t kind = 0;
    BYTE values[kGameEventValueBytes] = {};
};

void WriteCharState(const CharStateRecord& r, BYTE (&out)[kCharStateBytes]);
void ReadCharState(const BYTE (&in)[kCharStateBytes], CharStateRecord& r);
void WriteShot(const ShotRecord& r, BYTE (&out)[kShotBytes]);
void ReadShot(const BYTE (&in)[kShotBytes], ShotRecord& r);
void WriteGameEvent(const GameEventRecord& r, BYTE (&out)[kGameEventBytes]);
void ReadGameEvent(const BYTE (&in)[kGameEventBytes], GameEventRecord& r);
// The parts of a vehicle update, each at the start of its own buffer.
void WriteUnitHead(const UnitUpdateRecord& r, BYTE (&out)[kUnitHeadBytes]);
void WriteUnitPose(const UnitUpdateRecord& r, BYTE (&out)[kUnitPoseBytes]);
void WriteUnitWeapon(const UnitUpdateRecord& r, BYTE (&out)[kUnitWeaponBytes]);
// The number of wheel bytes of the flags: flags >> 2 when the pose travels and flags >= 4, else 0.
[[nodiscard]] int UnitWheelCount(BYTE byFlags);

// The unit view direction's elevation and heading in degrees (0 to 360). A direction whose
// horizontal part is shorter than 1e-6 (straight up or down, or none) has heading 0.
void ViewAngles(float dx, float dy, float dz, float& fElevation, float& fHeading);
