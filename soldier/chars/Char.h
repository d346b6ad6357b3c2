#pragma once
// A soldier, as far as the in-game command handlers read and change it: its place, stance, pose
// and body state, the flinch and knock-back it takes from a hit, what it rides, its weapon slots,
// its looping sound and its ragdoll. The soldier code owns the class and defines its operations;
// until it lands the client links the absent definitions (game/absent) and tests link recording
// fakes. Main thread only.
#include "engine/math/Vector3.h"

class CChar {
public:
    static constexpr int kStateDead = 3;  // action state
    static constexpr int kStanceRiding = 3;

    // Plays an animation on the soldier's models: blend time in seconds, channel 0 or 1, or -1 for
    // both; bForce restarts an animation that already plays.
    void PlayAnimation(int nAnimation, float fBlend, int nChannel, bool bForce);
    // Selects the animations of weapon slot nWeaponSlot on the channel (0 and 1).
    void GetAnimation(int nWeaponSlot, int nChannel);
    // Poses the ragdoll that the physics world has just lent (m_nRagdoll) from the soldier's
    // bones. False when the soldier has no ragdoll or no model.
    bool PoseRagdoll();
    // Stops the soldier's own looping sound (m_nLoopSound back to -1).
    void StopLoopSound();

    int m_nSlot = -1;
    int m_nState = 0;       // action state: 3 dead
    int m_nStance = 0;      // 0 stand, 1 to 3 and 5 other stances, 3 riding
    int m_nPose = 0;        // 2 staggered, 3 dead, 4 to 6 special
    int m_nBodyState = 0;   // 2 settled on the ground after dying
    bool m_bLanded = true;  // on the ground
    CVector3 m_vPosition;
    CVector3 m_vChest;        // where the blood rays start
    float m_fRadius = 40.0f;  // bounding sphere around m_vPosition
    CVector3 m_vKnockBack;    // velocity a hit adds
    CVector3 m_vFlinchAxis;
    float m_fFlinchAngle = 0.0f;
    float m_fPitch = 0.0f;
    int m_nRideUnit = -1;  // the physics unit it rides, -1 none
    int m_nSeat = -1;      // -1 when not riding
    int m_nWeaponSlot = 0;
    int m_nPrevWeaponSlot = 0;
    int m_nLoopSound = -1;
    int m_nRagdoll = -1;     // the physics unit lent as its ragdoll, -1 none
    int m_nFirstFlag = 0;    // set when it takes a unit's seat
    bool m_bSeated = false;  // the camera's seated state
    // What a remote member's game events set on its soldier: the dodge roll (its step restarts and
    // its direction), the gesture, the alive marker (1 once it acts again), and the seat and seat
    // reference the watched soldier's capture code reports.
    int m_nDodgeStep = 0;
    int m_nDodgeDirection = 0;
    int m_nGesture = 0;
    int m_nAlive = 1;
    int m_nCurrentSeat = -1;
    int m_nSeatReference = 0;
    bool m_bSeatReferenceValid = false;
    bool m_bDeadView = false;  // the camera looks at it as dead (view distance 100)
    float m_fGroundHeight = 0.0f;
};

namespace CharData {

// The soldier of room slot nSlot; null outside 0..31 or while the slot has none.
[[nodiscard]] CChar* GetChar(int nSlot);
// The player's own soldier; null while spectating or without a slot.
[[nodiscard]] CChar* GetLocalChar();
// The room slot of the soldier the client shows (the watched one for an observer); -1 none.
[[nodiscard]] int GetLocalCharIndex();
// True once AllocHandle made the soldiers' models for the level.
[[nodiscard]] bool IsHandleAllocated();
// How many ragdolls may be active at once at the current detail setting.
[[nodiscard]] int GetRagdollLimit();
// The camera shake of an explosion at the point, scaled by the camera's distance.
void ShakeCameraByExplosion(const CVector3& vPosition);

}  // namespace CharData

// True when the slot index is the player's own room slot.
bool IsLocalChar(int nSlot);
