// 0x3200 and 0x3201: the state of a vehicle that another member drives or aims, written into the
// unit's remote state, which the unit's smoothing follows, and into the seat's turret body.
#include "game/leveldata/LevelData.h"
#include "net/handlers/PeerHandlers.h"
#include "net/packet/PacketReader.h"
#include "net/session/ClientSession.h"
#include "net/session/PeerRecords.h"
#include "net/session/RoomRecords.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

#include <kv/win32/Time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kUnitStateBytes = 76;
constexpr int kControlValues = CPhysicUnit::kMaxWheels;  // 18
constexpr float kControlScale = 512.0f;                  // a control byte is the value times 512
constexpr float kAngleScale = 360.0f;                    // angles travel times 360
constexpr int kHighestSeat = 10;
constexpr float kMinStampSeconds = 1e-6f;

// Little-endian fields of a received block.
int16_t I16(const BYTE* p) {
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
float F32(const BYTE* p) {
    const uint32_t n = U32(p);
    float f = 0.0f;
    std::memcpy(&f, &n, sizeof f);
    return f;
}

// What one state carries for the unit; the parts a 0x3201 leaves out are marked absent.
struct ReceivedUnitState {
    int slot = -1;
    int unit = -1;
    uint32_t stamp = 0;
    bool hasPose = false;
    float position[3] = {};
    float orientation[4] = {};  // x, y, z, w
    float throttle = 0.0f;      // the unit value that travels as its bits
    float steer = 0.0f;         // already divided by 360
    bool hasDrive = false;
    float drive = 0.0f;
    int controlCount = 0;
    float controls[kControlValues] = {};
    int seat = -1;  // -1: no seat part
    float turretYaw = 0.0f;
    float turretPitch = 0.0f;
    BYTE fireBits = 0;
    int target = -1;  // the lock-on target byte; -1 when the record has none
};

// One block of exactly nBytes; false for any other length.
bool ReadBlock(CPacketReader& in, BYTE* pOut, int nBytes) {
    int nRead = 0;
    return in.ReadBytes(pOut, nBytes, &nRead) && nRead == nBytes;
}

// A pose, throttle and drive that are numbers, and a seat part for seat -1 or 0..10.
bool IsUsable(const ReceivedUnitState& s) {
    if (s.seat < -1 || s.seat > kHighestSeat) return false;
    if (s.hasPose) {
        for (float f : s.position)
            if (!std::isfinite(f)) return false;
        for (float f : s.orientation)
            if (!std::isfinite(f)) return false;
        if (!std::isfinite(s.throttle)) return false;
    }
    return !s.hasDrive || std::isfinite(s.drive);
}

// The unit a member's state may move: the level and the physics world are there, the record names
// the frame's sender, who is another member, and the unit exists, is not destroyed and is no
// explosion, fragment or ragdoll.
CPhysicUnit* UnitFor(const CClientSession& session, const ReceivedUnitState& s, int nSenderIndex) {
    if (!g_bLevelLoaded || g_pPhysicWorld == nullptr) return nullptr;
    if (s.slot < 0 || s.slot >= kRoomSlots || s.slot != nSenderIndex || s.slot == session.ownSlot.slotIndex)
        return nullptr;
    CPhysicUnit* pUnit = g_pPhysicWorld->GetUnit(s.unit);
    if (pUnit == nullptr || pUnit->Destroyed || pUnit->IsTransient()) return nullptr;
    return pUnit;
}

// The pose as the unit's remote state. A newer stamp than the last gives the velocity over the
// time between the two; the stamp is kept as sent, or with bNewestOnly only when it is newer.
void ApplyPose(CPhysicUnit& unit, const ReceivedUnitState& s, bool bNewestOnly) {
    const auto nAhead = static_cast<int32_t>(s.stamp - unit.RemoteStateTime);  // wraps like the clock
    const bool bNewer = nAhead > 0;
    if (bNewer) {
        const float dt = static_cast<float>(nAhead) * 0.001f;
        for (int a = 0; a < 3; ++a)
            unit.RemoteLinearVelocity[a] =
                std::fabs(dt) < kMinStampSeconds ? 0.0f : (s.position[a] - unit.RemotePosition[a]) / dt;
    }
    std::copy(std::begin(s.position), std::end(s.position), unit.RemotePosition);
    unit.RemoteRotation = CQuaternion(s.orientation[0], s.orientation[1], s.orientation[2], s.orientation[3]);
    if (bNewer || !bNewestOnly) unit.RemoteStateTime = s.stamp;
    unit.RemoteThrottle = s.throttle;
    unit.RemoteSteer = s.steer;
    unit.HasRemoteState = true;
    unit.RemoteArrivalTime = timeGetTime();
}

void ApplyControls(CPhysicUnit& unit, const ReceivedUnitState& s) {
    for (int i = 0; i < s.controlCount; ++i) unit.RemoteWheelCompression[i] = s.controls[i];
    if (!s.hasDrive) return;
    unit.RemoteWheelSpeed = s.drive;
    if (unit.Kind == kUnitAirplane || unit.Kind == kUnitBoat)
        std::fill(std::begin(unit.RemoteWheelRates), std::end(unit.RemoteWheelRates), s.drive);
}

// The seat's turret body aims where the rider aims; its fire bits and target come along.
void ApplySeat(CPhysicUnit& unit, const ReceivedUnitState& s) {
    if (s.seat < 0) return;
    unit.RemoteSeat = s.seat;
    CPhysicBodyInfo* pBody = unit.GetSeatBody(s.seat);
    if (pBody == nullptr) return;
    pBody->m_axis[0].m_fTargetAngle = s.turretYaw;
    pBody->m_axis[1].m_fTargetAngle = s.turretPitch;
    pBody->m_nFired = s.fireBits;
    if (s.target >= 0) pBody->m_nUnused = static_cast<BYTE>(s.target);
    unit.RemoteTurretUpdated = true;
}

}  // namespace

int HandleUnitState(CClientSession* pSession, const char* pData, int nLength, int, int, int nSenderIndex,
                    int) {
    if (pSession == nullptr || !g_bLevelLoaded || g_pPhysicWorld == nullptr) return 0;
    CPacketReader& in = *pSession->peers.m_pReader;
    (void)in.Begin(pData, nLength);
    BYTE b[kUnitStateBytes] = {};
    const bool bRead = ReadBlock(in, b, kUnitStateBytes);
    in.Finish();
    if (!bRead) return 0;

    ReceivedUnitState s;
    s.slot = I16(b + 0);
    s.unit = b[2];  // unsigned: a world holds up to 200 units
    s.seat = static_cast<int8_t>(b[3]);
    s.stamp = U32(b + 68);
    if (s.seat < 0) {
        s.hasPose = true;
        for (int a = 0; a < 3; ++a) s.position[a] = F32(b + 4 + 4 * a);
        for (int a = 0; a < 4; ++a) s.orientation[a] = F32(b + 16 + 4 * a);
        s.throttle = F32(b + 32);
        s.steer = static_cast<float>(I16(b + 36)) / kAngleScale;
        s.hasDrive = true;
        s.drive = F32(b + 40);
        s.controlCount = kControlValues;
        for (int i = 0; i < kControlValues; ++i)
            s.controls[i] = static_cast<float>(b[44 + i]) / kControlScale;
    } else {
        s.turretYaw = static_cast<float>(I16(b + 62)) / kAngleScale;
        s.turretPitch = static_cast<float>(I16(b + 64)) / kAngleScale;
        s.fireBits = b[72];
    }
    if (!IsUsable(s)) return 0;
    CPhysicUnit* pUnit = UnitFor(*pSession, s, nSenderIndex);
    if (pUnit == nullptr) return 0;
    if (s.hasPose) {
        ApplyControls(*pUnit, s);
        ApplyPose(*pUnit, s, false);
    } else {
        ApplySeat(*pUnit, s);
    }
    return 0;
}

int HandleUnitStateEx(CClientSession* pSession, const char* pData, int nLength, int, int, int nSenderIndex,
                      int) {
    if (pSession == nullptr || !g_bLevelLoaded || g_pPhysicWorld == nullptr) return 0;
    CPacketReader& in = *pSession->peers.m_pReader;
    (void)in.Begin(pData, nLength);
    BYTE head[kUnitHeadBytes] = {};
    BYTE pose[kUnitPoseBytes] = {};
    BYTE drive[kUnitDriveBytes] = {};
    BYTE controls[kUnitWheelsMax] = {};
    BYTE seat[kUnitWeaponBytes] = {};
    bool bRead = ReadBlock(in, head, kUnitHeadBytes);
    const BYTE byFlags = head[8];
    const bool bPose = (byFlags & 1) != 0;
    const bool bSeat = (byFlags & 2) != 0;
    const int nControls = bPose ? byFlags >> 2 : 0;
    if (bRead && bPose) bRead = ReadBlock(in, pose, kUnitPoseBytes);
    if (bRead && nControls > 0)
        bRead = ReadBlock(in, drive, kUnitDriveBytes) && ReadBlock(in, controls, nControls);
    if (bRead && bSeat) bRead = ReadBlock(in, seat, kUnitWeaponBytes);
    in.Finish();
    if (!bRead) return 0;

    ReceivedUnitState s;
    s.slot = I16(head + 0);
    s.unit = head[2];  // the low byte of the 16-bit index, unsigned: a world holds up to 200 units
    s.stamp = U32(head + 4);
    if (bPose) {
        s.hasPose = true;
        for (int a = 0; a < 3; ++a) s.position[a] = F32(pose + 4 * a);
        for (int a = 0; a < 4; ++a) s.orientation[a] = F32(pose + 12 + 4 * a);
        s.throttle = F32(pose + 28);
        s.steer = static_cast<float>(I16(pose + 32)) / kAngleScale;
    }
    if (nControls > 0) {
        s.hasDrive = true;
        s.drive = F32(drive);
        // Up to 63 may travel; the unit has 18.
        s.controlCount = std::min(nControls, kControlValues);
        for (int i = 0; i < s.controlCount; ++i)
            s.controls[i] = static_cast<float>(controls[i]) / kControlScale;
    }
    if (bSeat) {
        s.seat = static_cast<int8_t>(seat[0]);
        s.turretYaw = static_cast<float>(I16(seat + 2)) / kAngleScale;
        s.turretPitch = static_cast<float>(I16(seat + 4)) / kAngleScale;
        s.fireBits = seat[6];
        s.target = seat[7];
    }
    if (!IsUsable(s)) return 0;
    CPhysicUnit* pUnit = UnitFor(*pSession, s, nSenderIndex);
    if (pUnit == nullptr) return 0;
    if (s.hasPose) {
        ApplyControls(*pUnit, s);
        ApplyPose(*pUnit, s, true);
    }
    ApplySeat(*pUnit, s);
    return 0;
}
