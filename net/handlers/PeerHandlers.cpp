#include "net/handlers/PeerHandlers.h"

#include "engine/services/CharData.h"
#include "game/leveldata/LevelData.h"
#include "game/tables/ItemTable.h"
#include "net/packet/PacketReader.h"
#include "net/session/ClientSession.h"
#include "net/session/PeerRecords.h"
#include "physics/world/PhysicWorld.h"

#include <kv/win32/Time.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int kAddressBlockBytes = 16;

// The address as the socket layer stores it: family (little-endian int16), port and IPv4
// address in network byte order, eight zeros.
void ReadAddress(const BYTE (&block)[kAddressBlockBytes], winsock::sockaddr_in& out) {
    out = winsock::sockaddr_in{};
    out.sin_family = static_cast<decltype(out.sin_family)>(block[0] | (block[1] << 8));
    std::memcpy(&out.sin_port, block + 2, 2);
    std::memcpy(&out.sin_addr.s_addr, block + 4, 4);
}

float AsFloat(int32_t nBits) {
    float f = 0.0f;
    std::memcpy(&f, &nBits, sizeof f);
    return f;
}

// The missing-position marker, or a value no position can have.
bool IsUnusablePosition(float f) {
    uint32_t nBits = 0;
    std::memcpy(&nBits, &f, sizeof nBits);
    return nBits == kCharStateMarker || !std::isfinite(f);
}

struct CLatency {
    DWORD below;  // gaps below this many milliseconds
    float smoothTime;
    BYTE latencyClass;
};
constexpr int kWeaponItemKind = 3;  // the 'D' list

constexpr CLatency kLatencies[] = {{150, 0.15f, 0}, {320, 0.3f, 1}, {1000, 0.5f, 2}};

}  // namespace

int HandleCharState(CClientSession* pSession, const char* pData, int nLength, int, int, int nSenderIndex,
                    int) {
    if (pSession == nullptr || !g_bLevelLoaded) return 0;
    CPacketReader& in = *pSession->peers.m_pReader;
    (void)in.Begin(pData, nLength);
    BYTE bytes[kCharStateBytes] = {};
    int nRead = 0;
    const bool bRead = in.ReadBytes(bytes, sizeof bytes, &nRead) && nRead == kCharStateBytes;
    in.Finish();
    if (!bRead) return 0;
    CharStateRecord r;
    ReadCharState(bytes, r);
    const int nSlot = r.slotIndex;
    // Only the member in the slot may move its soldier.
    if (nSlot < 0 || nSlot >= kRoomSlots || nSlot != nSenderIndex || nSlot == pSession->ownSlot.slotIndex)
        return 0;
    if (!CharData::HasChar(nSlot)) return 0;
    for (float f : r.position)
        if (IsUnusablePosition(f)) return 0;

    CRoomPlayerSlot& slot = g_RoomSlots[nSlot];
    const DWORD nNow = timeGetTime();
    const DWORD nGap = nNow - static_cast<DWORD>(slot.lastStateTime);
    float fSmoothTime = -1.0f;  // a gap of a second or more keeps the soldier's smoothing time
    slot.latencyClass = 3;
    for (const CLatency& l : kLatencies)
        if (nGap < l.below) {
            fSmoothTime = l.smoothTime;
            slot.latencyClass = l.latencyClass;
            break;
        }
    slot.lastStateTime = static_cast<int>(nNow);

    NetCharState state;
    std::memcpy(state.actionFlags, r.soldierBytes, sizeof state.actionFlags);
    state.aim[0] = r.elevation;
    state.aim[1] = r.heading;
    state.aim[2] = r.aimLength;
    state.mode = r.mode;
    state.actionState = r.actionState;
    state.actionSubState = r.actionSubState;
    state.byteValue = r.byteValue;
    for (int i = 0; i < 3; ++i) state.position[i] = r.position[i];
    state.bodyYaw = AsFloat(r.values[0]);
    state.pitch = AsFloat(r.values[1]);
    state.movement = r.values[2];
    state.lean = AsFloat(r.values[3]);
    state.gauge = AsFloat(r.control[0]);
    state.stamina = AsFloat(r.control[1]);
    state.gesture[0] = r.flags[0];
    state.gesture[1] = r.flags[1];
    state.spareMagazines = r.ammoRatio[0];
    state.rounds = r.ammoRatio[1];
    CharData::ApplyNetState(nSlot, state, fSmoothTime);
    return 0;
}

int HandleFireShot(CClientSession* pSession, const char* pData, int nLength, int, int, int nSenderIndex,
                   int) {
    if (pSession == nullptr || !g_bLevelLoaded || g_pPhysicWorld == nullptr) return 0;
    CPacketReader& in = *pSession->peers.m_pReader;
    (void)in.Begin(pData, nLength);
    BYTE shot[kShotBytes] = {};
    int nRead = 0;
    const bool bRead = in.ReadBytes(shot, sizeof shot, &nRead) && nRead == kShotBytes;
    in.Finish();
    if (!bRead) return 0;
    const int nShooter = shot[0] | (shot[1] << 8);
    const int nWeapon = shot[2] | (shot[3] << 8);
    const auto nValidity = static_cast<int16_t>(shot[4] | (shot[5] << 8));
    const auto nShotValue = static_cast<int16_t>(shot[34] | (shot[35] << 8));
    if (nValidity != 1 || nShooter >= kRoomSlots || nShooter != nSenderIndex ||
        nShooter == pSession->ownSlot.slotIndex)
        return 0;
    if (nWeapon >= g_ItemTable.GetItemCount(kWeaponItemKind)) return 0;
    if (!CharData::HasChar(nShooter)) return 0;
    std::memcpy(pSession->lastShot, shot, sizeof shot);
    CharData::FireWeapon(nShooter, nShotValue, 0, 1);
    return 0;
}

int HandleAddressInfo(CClientSession* pSession, const char* pData, int nLength, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CPacketReader& in = *pSession->peers.m_pReader;
    (void)in.Begin(pData, nLength);
    BYTE publicBlock[kAddressBlockBytes] = {};
    BYTE privateBlock[kAddressBlockBytes] = {};
    int nPublic = 0;
    int nPrivate = 0;
    // Both blocks whole, or nothing changes.
    if (!in.ReadBytes(publicBlock, sizeof publicBlock, &nPublic) ||
        !in.ReadBytes(privateBlock, sizeof privateBlock, &nPrivate) || nPublic != kAddressBlockBytes ||
        nPrivate != kAddressBlockBytes) {
        in.Finish();
        return 0;
    }
    in.Finish();
    ReadAddress(publicBlock, pSession->ownSlot.peer.publicAddress);
    ReadAddress(privateBlock, pSession->ownSlot.peer.privateAddress);
    return 0;
}

int HandlePeerAlive(CClientSession* pSession, const char*, int, int, int nRoom, int nSenderIndex, int) {
    if (pSession == nullptr) return 0;
    if (nRoom != pSession->ownSlot.roomNumber || nSenderIndex < 0 || nSenderIndex >= kRoomSlots) return 0;
    CRoomPlayerSlot& slot = g_RoomSlots[nSenderIndex];
    slot.natFlag =
        slot.peer.publicAddress.sin_addr.s_addr != slot.peer.privateAddress.sin_addr.s_addr ? 1 : 0;
    return 0;
}

int HandlePeerBlock(CClientSession* pSession, const char* pData, int nLength, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CPacketReader& in = *pSession->peers.m_pReader;
    (void)in.Begin(pData, nLength);
    BYTE block[sizeof pSession->lastPeerBlock] = {};
    if (in.ReadBytes(block, sizeof block)) std::memcpy(pSession->lastPeerBlock, block, sizeof block);
    in.Finish();
    return 0;
}

int HandlePeerEcho(CClientSession* pSession, const char* pData, int nLength, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CPacketReader& in = *pSession->peers.m_pReader;
    (void)in.Begin(pData, nLength);
    int nNumber = 0;
    char szText[kProfileTextBytes];
    if (in.ReadInt32(nNumber)) (void)in.ReadString(szText);
    in.Finish();
    return 0;
}
