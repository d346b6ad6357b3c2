// The local soldier's state record to the other members of the room: one record per interval at
// most once a frame (a long frame leaves the rest of the interval in the timer), none while
// riding or watching another soldier, and for a dead soldier only the record that reports its
// landing, followed by command 154. Main thread only.
#include <cmath>
#include <cstring>

#include "engine/services/GameGlobals.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/LocalSoldier.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierThread.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/SoldierSession.h"

float g_fSendStateTimer = 0.0f;
std::uint8_t g_bDeathReportDue = 0;

namespace {

constexpr int kCommandDeathReport = 154;
constexpr std::uint32_t kUnplacedBits = 0xFFC00000u;

// Where the fields of the record stand.
enum StateOffset : int {
    kAtSlot = 0,
    kAtMoveFlags = 2,
    kAtAimLength = 16,
    kAtStance = 20,
    kAtMove = 22,
    kAtAction = 24,
    kAtTrigger = 26,
    kAtPosition = 28,
    kAtYaw = 40,
    kAtPitch = 44,
    kAtTurnRate = 48,
    kAtLean = 52,
    kAtCrosshair = 56,
    kAtStamina = 60,
    kAtSprint = 64,
    kAtFireVariant = 65,
    kAtSpare = 66,
    kAtRounds = 68,
};

// A coordinate that holds the marker of a soldier with no place yet.
bool IsUnplaced(float f) {
    std::uint32_t nBits = 0;
    std::memcpy(&nBits, &f, sizeof nBits);
    return nBits == kUnplacedBits;
}

template <class T>
void Put(SoldierSession::CharStateRecord& record, int nOffset, T value) {
    static_assert(sizeof(T) <= 4);
    std::memcpy(record.bytes + nOffset, &value, sizeof value);
}

void PutSmall(SoldierSession::CharStateRecord& record, int nOffset, int nValue) {
    Put(record, nOffset, static_cast<std::int16_t>(nValue));
}

SoldierSession::CharStateRecord BuildRecord(const CChar& c, float fAimLength) {
    SoldierSession::CharStateRecord r;
    PutSmall(r, kAtSlot, SessionGlue::GetOwnSlot());
    const std::uint8_t flags[4] = {c.m_bMoveForward, c.m_bMoveBack, c.m_bMoveLeft, c.m_bMoveRight};
    std::memcpy(r.bytes + kAtMoveFlags, flags, sizeof flags);
    Put(r, kAtAimLength, fAimLength);
    PutSmall(r, kAtStance, c.m_nStance);
    // On a ladder both state fields carry the climbing direction.
    const bool bLadder = c.m_nStance == CChar::kStanceLadder;
    PutSmall(r, kAtMove, bLadder ? c.m_nStance5State : c.m_nMove);
    PutSmall(r, kAtAction, bLadder ? c.m_nStance5State : c.m_nAction);
    r.bytes[kAtTrigger] = c.m_bTriggerHeld;
    Put(r, kAtPosition, c.m_vPos.x);
    Put(r, kAtPosition + 4, c.m_vPos.y);
    Put(r, kAtPosition + 8, c.m_vPos.z);
    Put(r, kAtYaw, c.m_fYaw);
    Put(r, kAtPitch, c.m_fPitch);
    Put(r, kAtTurnRate, c.m_fTurnRate);
    Put(r, kAtLean, c.m_fLean);
    Put(r, kAtCrosshair, g_fCrosshairSpread);
    Put(r, kAtStamina, g_fStamina);
    r.bytes[kAtSprint] = static_cast<std::uint8_t>(c.m_bSprint & 0xFF);
    r.bytes[kAtFireVariant] = static_cast<std::uint8_t>(c.m_nFireVariant & 0xFF);
    int nRounds = 0, nSpare = 0;
    if (SoldierWorld::GetAmmunition(c.m_nWeaponInHand, &nRounds, &nSpare)) {
        PutSmall(r, kAtSpare, nSpare);
        PutSmall(r, kAtRounds, nRounds);
    }
    return r;
}

}  // namespace

std::int16_t SendCharState() {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (!SessionGlue::HasSession()) return 0;
    CChar* pOwn = CharData::GetLocalChar();
    // Watching: the player looks through another soldier than the own one.
    if (pOwn == nullptr || (g_pLocalChar != nullptr && g_pLocalChar != pOwn)) return 0;
    const CChar& c = *pOwn;
    if (c.m_nStance == CChar::kStanceRiding) return 0;

    g_fSendStateTimer += g_fFrameTime;
    const bool bDead = c.m_nMove == CChar::kMoveDead;
    if (g_bDeathReportDue == 0 && !bDead) g_bDeathReportDue = 1;
    if (g_fSendStateTimer < g_fSendStateInterval) return 1;
    g_fSendStateTimer -= g_fSendStateInterval;

    // A dead soldier still falling keeps sending; on the ground it reports its death once.
    bool bDeathReport = false;
    if (bDead && c.m_bOnGround != 0) {
        if (g_bDeathReportDue == 0) return -1;
        g_bDeathReportDue = 0;
        bDeathReport = true;
    }
    if (IsUnplaced(c.m_vPos.x) || IsUnplaced(c.m_vPos.y) || IsUnplaced(c.m_vPos.z)) return -1;

    // The aim: its length travels in the record, its unit direction beside it for the sender's
    // elevation and heading. No aim (or one that is not finite) sends length 0 and no direction.
    const CVector3 d = c.m_vAimStart.Subtract(c.m_vAimEnd);
    float fLength = std::sqrt(d.LengthSq());
    CVector3 n;
    if (std::isfinite(fLength) && fLength > 0.0f)
        n = d.Scale(1.0f / fLength);
    else
        fLength = 0.0f;
    SoldierSession::SendMove(BuildRecord(c, fLength), n.x, n.y, n.z);
    if (bDeathReport) SoldierSession::SendGameCommand(kCommandDeathReport, 0, 0);
    return -1;
}
