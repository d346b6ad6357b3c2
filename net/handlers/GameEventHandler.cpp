// 0x3401: a room member's game event (explosions, pick-ups, and what its soldier does that the
// state record does not carry).
#include "engine/math/Vector3.h"
#include "engine/services/NetworkSoundHandles.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/LevelData.h"
#include "game/tables/ItemData.h"
#include "game/tables/ItemTable.h"
#include "net/handlers/PeerHandlers.h"
#include "net/packet/PacketReader.h"
#include "net/services/CommandServices.h"
#include "net/session/ClientSession.h"
#include "net/session/PeerRecords.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/CommandEffects.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/ScopeZoom.h"

#include <kv/crt/Rand.h>

#include <cmath>
#include <cstring>

namespace {

enum : int32_t {
    kEventExplosion = 100,
    kEventPickUp = 200,
    kEventDodge = 300,
    kEventGesture = 400,
    kEventZoom = 500,
    kEventAmmoBox = 600,
    kEventRepairBox = 700,
    kEventSeat = 800,
    kEventWeapon = 900,
};

constexpr int kExplosionSounds = 196;  // 196 to 204, one chosen at random
constexpr int kExplosionSoundCount = 9;
constexpr int kPickUpSound = 146;
constexpr float kPickUpSeconds = 5.0f;
constexpr float kFixedPoint = 0.0001f;  // direction and strength travel as ten-thousandths
constexpr int kHudVehicleEvent = 2;
constexpr int kWeaponItemKind = 3;  // the 'D' list
constexpr int kNamedPickUpKinds[] = {3, 5};
constexpr int32_t kNoSeatReference = 0x8000;

// The values of the record, by their offset in the whole 48-byte record.
uint32_t WordAt(const GameEventRecord& r, int nOffset) {
    const BYTE* p = r.values + (nOffset - 8);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t IntAt(const GameEventRecord& r, int nOffset) {
    return static_cast<int32_t>(WordAt(r, nOffset));
}
float FloatAt(const GameEventRecord& r, int nOffset) {
    const uint32_t nBits = WordAt(r, nOffset);
    float f = 0.0f;
    std::memcpy(&f, &nBits, sizeof f);
    return f;
}
// The position at offset 28; false when a value is not finite (the missing-position marker too).
bool PositionOf(const GameEventRecord& r, CVector3& out) {
    out = CVector3(FloatAt(r, 28), FloatAt(r, 32), FloatAt(r, 36));
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

void Explode(const GameEventRecord& r) {
    CVector3 vPosition;
    if (!PositionOf(r, vPosition)) return;
    (void)PlaySound3D(0, kExplosionSounds + kv_rand() % kExplosionSoundCount, vPosition, false);
    const CVector3 vDirection(static_cast<float>(IntAt(r, 8)) * kFixedPoint,
                              static_cast<float>(IntAt(r, 12)) * kFixedPoint,
                              static_cast<float>(IntAt(r, 16)) * kFixedPoint);
    (void)Effects::StartFireBall(vPosition, vDirection, static_cast<float>(IntAt(r, 20)) * kFixedPoint);
}

// Only the player who picked the item up sees it.
void PickUp(const CClientSession& session, const GameEventRecord& r) {
    if (IntAt(r, 8) != session.ownSlot.slotIndex) return;
    CVector3 vPosition;
    if (!PositionOf(r, vPosition)) return;
    const int nKind = IntAt(r, 16);
    if (const ItemData* pItem = g_ItemTable.GetItem(IntAt(r, 20), nKind))
        for (int nNamed : kNamedPickUpKinds)
            if (nKind == nNamed) CommandScreens::SetPickupText(pItem->Name);
    CommandScreens::AddGameEvent(kHudVehicleEvent, vPosition);
    if (g_nTimedSoundHandle.load() == -1) {
        g_fTimedSoundTime = kPickUpSeconds;
        g_nTimedSoundHandle.store(PlaySound2D(0, kPickUpSound, true));
    }
}

// The watched soldier acts again: it counts as alive, and the view the soldier code switched for
// it goes back.
void WakeWatched(CChar& soldier, bool bWatched) {
    if (!bWatched) return;
    if (soldier.m_nAlive == 0) soldier.m_nAlive = 1;
    CommandGame::ClearDisplayFlag();
}

void ChangeWeapon(CChar& soldier, int nWeapon) {
    if (nWeapon < 0 || nWeapon >= g_ItemTable.GetItemCount(kWeaponItemKind)) return;
    if (nWeapon == soldier.m_nWeapon) return;
    // Selecting the new weapon's animations on both channels ends the old weapon's.
    soldier.GetAnimation(nWeapon, 0);
    soldier.GetAnimation(nWeapon, 1);
    soldier.m_nWeaponInHand = soldier.m_nWeapon;
    soldier.m_nWeapon = nWeapon;
}

// The events of the subject's soldier; bWatched while the player spectates that soldier.
void SoldierEvent(const GameEventRecord& r, CChar& soldier, bool bWatched) {
    const int32_t nValue = IntAt(r, 8);
    switch (r.kind) {
        case kEventDodge:
            soldier.m_nDodgePhase = 0;
            soldier.m_nDodgeDir = nValue;
            WakeWatched(soldier, bWatched);
            break;
        case kEventGesture:
            soldier.m_nGesture = nValue;
            WakeWatched(soldier, bWatched);
            break;
        case kEventZoom:
            if (!bWatched) break;
            g_bZoomed = nValue != 0;
            // The view's angle is only taken when it is a number.
            if (std::isfinite(FloatAt(r, 28))) g_fZoomFieldOfView = FloatAt(r, 28);
            break;
        case kEventAmmoBox:
        case kEventRepairBox:
            if (bWatched) CommandScreens::SwitchHudIndicator(r.kind == kEventAmmoBox ? 0 : 1, nValue != 0);
            break;
        case kEventSeat:
            if (!bWatched) break;
            soldier.m_nCurrentSeat = nValue;
            if ((nValue & kNoSeatReference) != 0) {
                soldier.m_nSeatReference = 0;
                soldier.m_bSeatReferenceValid = false;
            } else {
                soldier.m_nSeatReference = IntAt(r, 28);
                soldier.m_bSeatReferenceValid = true;
            }
            break;
        case kEventWeapon:
            ChangeWeapon(soldier, nValue);
            break;
        default:
            break;
    }
}

}  // namespace

int HandleGameEvent(CClientSession* pSession, const char* pData, int nLength, int, int, int nSenderIndex,
                    int) {
    if (pSession == nullptr || !g_bLevelLoaded || g_pPhysicWorld == nullptr) return 0;
    CPacketReader& in = *pSession->peers.m_pReader;
    (void)in.Begin(pData, nLength);
    BYTE bytes[kGameEventBytes] = {};
    int nRead = 0;
    const bool bRead = in.ReadBytes(bytes, sizeof bytes, &nRead) && nRead == kGameEventBytes;
    in.Finish();
    if (!bRead) return 0;
    GameEventRecord r;
    ReadGameEvent(bytes, r);
    // The subject is the low half of its int; only the member in that slot reports its events.
    const int nSubject = static_cast<int16_t>(r.slotIndex & 0xFFFF);
    if (nSubject < 0 || nSubject >= kRoomSlots || nSubject != nSenderIndex) return 0;
    std::memcpy(pSession->lastGameEvent, bytes, sizeof bytes);

    if (r.kind == kEventExplosion) {
        Explode(r);
    } else if (r.kind == kEventPickUp) {
        PickUp(*pSession, r);
    } else if (nSubject != pSession->ownSlot.slotIndex) {
        if (CChar* pSoldier = CharData::GetChar(nSubject))
            SoldierEvent(r, *pSoldier, pSession->observer != 0 && nSubject == CharData::GetLocalCharIndex());
    }
    return 0;
}
