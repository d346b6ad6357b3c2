/*
 * Starts motions on a soldier's third-person and first-person models, advances them each frame and
 * begins weapon changes. One packed motion id serves both models, and the flags from advancing
 * them are merged into one word that tells when a body half reached an event or its end. A weapon
 * change is only requested here; the two weapon numbers differ until it is finished.
 */
#include "soldier/chars/Char.h"

#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"
#include "soldier/chars/SoldierThread.h"

namespace {

constexpr int kLowerEnd = 0x08;
constexpr int kUpperEnd = 0x10;
constexpr int kLowerEvent = 0x200;
constexpr int kUpperEvent = 0x400;

}  // namespace

// The low 16 bits hold the third-person motion plus 1, the high 16 bits the first-person one. Id
// 265 gives motions 264 and -1, so the arms keep theirs.
int CChar::PlayAnimation(int nMotionId, float fBlend, int nChannel, int nForce) {
    KV_ASSERT_THREAD(soldier::MainThread());
    const auto nId = static_cast<std::uint32_t>(nMotionId);
    const int nThirdPerson = static_cast<int>(nId & 0xFFFFu) - 1;
    const int nFirstPerson = static_cast<int>(nId >> 16) - 1;
    if (nForce <= 0) {
        if (m_nMove == kMoveDead) return -1;
        // The models ignore a negative motion (no motion asked of that model).
        if (m_pModel != nullptr) (void)m_pModel->SetMotion(nThirdPerson, fBlend, nChannel);
        // Unforced, a lower-body motion must not disturb the arms, while an upper-body one takes
        // all their channels.
        if (m_pFirstPersonModel != nullptr && (nChannel == kChannelUpper || nChannel == kChannelAll))
            (void)m_pFirstPersonModel->SetMotion(nFirstPerson, fBlend, kChannelAll);
    } else {
        if (m_pModel != nullptr) (void)m_pModel->SetMotion(nThirdPerson, fBlend, nChannel);
        if (m_pFirstPersonModel != nullptr)
            (void)m_pFirstPersonModel->SetMotion(nFirstPerson, fBlend, nChannel);
    }
    if (nChannel == kChannelAll) {
        m_nLowerMotion = nMotionId;
        m_nUpperMotion = nMotionId;
    } else if (nChannel == kChannelLower) {
        m_nLowerMotion = nMotionId;
    } else if (nChannel == kChannelUpper) {
        m_nUpperMotion = nMotionId;
    }
    return 1;
}

int CChar::ChangeWeapon(std::int16_t nWeapon) {
    KV_ASSERT_THREAD(soldier::MainThread());
    // A second request is refused while one is pending, that is, while the two numbers differ.
    if (m_nAction == kActionWeaponChange || nWeapon == m_nWeapon || m_nWeapon != m_nWeaponInHand) return 0;
    m_nWeaponInHand = m_nWeapon;
    m_nWeapon = nWeapon;
    // Firing and dodging are not cut off; the end of their upper-body motion finds the numbers
    // different and starts the change.
    if (m_nAction != kActionFire && m_nAction != kActionDodge) m_nAction = kActionWeaponChange;
    return 1;
}

int CChar::AdvanceAnimation(float dt, int* pFlags) {
    KV_ASSERT_THREAD(soldier::MainThread());
    int nThirdPerson = 0;
    int nFirstPerson = 0;
    if (m_pModel != nullptr) (void)m_pModel->AdvanceMotions(dt, &nThirdPerson);
    int nFlags = nThirdPerson;
    if (m_pFirstPersonModel != nullptr) {
        (void)m_pFirstPersonModel->AdvanceMotions(dt, &nFirstPerson);
        // The arms, when present, time the upper body: third-person 0x18 with first-person 0x400
        // gives 0x408.
        nFlags = (nFirstPerson & (kUpperEnd | kUpperEvent)) | (nThirdPerson & (kLowerEnd | kLowerEvent));
    }
    if (pFlags != nullptr) *pFlags = nFlags;
    (void)UpdateBodyTurn(dt);
    return 1;
}
