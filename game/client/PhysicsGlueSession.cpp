// The session as the physics glue's frame passes see it: the room's teams, friendly-fire rule,
// game mode and nicknames, the channel type, and the unit records and damage reports they send
// through the request sender. Without a session every answer is "none" and nothing is sent.
#include <cstdint>
#include <cstring>

#include "net/commands/GameCommandHandlers.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/PeerRecords.h"
#include "net/session/RequestSender.h"
#include "net/session/RoomSlots.h"
#include "physics/services/GlueFrame.h"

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

// The glue's update record back into the request sender's fields; the sender writes the same
// bytes again (with its own slot and clock). False when the record is shorter than its flags say.
bool ReadUnitUpdate(const std::uint8_t* p, int nLength, UnitUpdateRecord* pOut) {
    if (p == nullptr || nLength < kUnitHeadBytes) return false;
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

bool SessionGlue::IsTeamPlay() {
    // The room's friendly-fire rule is its team-play setting: team-mates do not hurt each other.
    return g_pClientSession != nullptr && g_pClientSession->room.optionC == 1;
}

int SessionGlue::GetGameMode() {
    return g_pClientSession != nullptr ? g_pClientSession->room.roomKind : 0;
}

int SessionGlue::GetSlotTeam(int nSlot) {
    const CRoomPlayerSlot* pSlot = RoomSlotAt(nSlot);
    return pSlot != nullptr ? pSlot->team : -1;
}

const char* SessionGlue::GetSlotNickname(int nSlot) {
    const CRoomPlayerSlot* pSlot = RoomSlotAt(nSlot);
    return pSlot != nullptr ? pSlot->profile.nickname : "";
}

int SessionGlue::GetChannelType() {
    return g_ChannelType;
}

void SessionGlue::SendUnitUpdate(const std::uint8_t* pRecord, int nLength) {
    UnitUpdateRecord update;
    if (g_pClientSession == nullptr || !ReadUnitUpdate(pRecord, nLength, &update)) return;
    (void)g_pClientSession->requests.SendUnitUpdate(update);
}

void SessionGlue::SendUnitState(int nUnit, const std::uint8_t (&record)[kUnitStateRecordBytes]) {
    if (g_pClientSession == nullptr) return;
    UnitStateRecord state;
    for (int i = 0; i < 3; ++i) state.position[i] = GetFloat(record + kStatePosition + 4 * i);
    for (int i = 0; i < 4; ++i) state.orientation[i] = GetFloat(record + kStateOrientation + 4 * i);
    std::memcpy(state.wheels, record + kStateWheels, sizeof state.wheels);
    for (int s = 0; s < kUnitSeats; ++s) {
        state.turretYaw[s] = static_cast<std::int16_t>(Get16(record + kStateYaws + 2 * s));
        state.turretPitch[s] = static_cast<std::int16_t>(Get16(record + kStatePitches + 2 * s));
    }
    (void)g_pClientSession->requests.SendUnitState(nUnit, &state);
}

void SessionGlue::SendDamage(int nAmount, int nKind, const CVector3& vDirection, float fDepth) {
    if (g_pClientSession == nullptr) return;
    (void)::SendDamage(g_pClientSession, nAmount, nKind, vDirection.x, vDirection.y, vDirection.z, fDepth);
}
