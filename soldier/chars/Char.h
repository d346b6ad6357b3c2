#pragma once
// One soldier: the record that the handlers, the physics glue, the update passes and the soldier
// code read and write when they move, animate, draw, fire or hit-test it. It owns its third-person
// model, borrows a first-person model (the soldier list owns two), owns its two muzzle flashes and
// its shell ejector, and holds the smoothing state that turns a remote soldier's state records into
// smooth motion. After construction, main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "soldier/chars/CharNetSmooth.h"

class CCharMesh;
class CCharModel;
class CFirstPersonCharModel;
class CMuzzleFlash;
class CPhysicUnit;
class CRenderer;
class CShellEjector;
class CTextureManager;
struct Light;

// One dynamic light near a soldier: the level light and its distance from the light sample point.
struct CharLightEntry {
    const Light* pLight = nullptr;
    float fDistance = 0.0f;
};

class CChar {
public:
    // m_nView
    static constexpr std::int16_t kViewFirstPerson = 0;
    static constexpr std::int16_t kViewThirdPerson = 1;
    // m_nStance
    static constexpr std::int16_t kStanceStand = 0;
    static constexpr std::int16_t kStanceCrouch = 1;
    static constexpr std::int16_t kStanceProne = 2;
    static constexpr std::int16_t kStanceRiding = 3;  // m_pRideUnit, m_nRideSeat
    static constexpr std::int16_t kStanceSwim = 4;
    static constexpr std::int16_t kStanceLadder = 5;  // m_nStance5State: 0 still, 1 up, 2 down
    // m_nAction
    static constexpr std::int16_t kActionNone = 0;
    static constexpr std::int16_t kActionIdle = 1;  // the idle fidget
    static constexpr std::int16_t kActionFire = 2;
    static constexpr std::int16_t kActionWeaponChange = 3;
    static constexpr std::int16_t kActionReload = 4;
    static constexpr std::int16_t kActionDodge = 5;
    static constexpr std::int16_t kActionGesture = 6;
    // m_nMove
    static constexpr std::int16_t kMoveStill = 0;
    static constexpr std::int16_t kMoveMoving = 1;
    static constexpr std::int16_t kMoveJump = 2;
    static constexpr std::int16_t kMoveDead = 3;
    static constexpr std::int16_t kMoveBlast = 4;  // thrown by a blast until it lands
    static constexpr std::int16_t kMoveDodge = 5;
    static constexpr std::int16_t kMoveGesture = 6;
    // Motion channels of PlayAnimation.
    static constexpr int kChannelLower = 0;
    static constexpr int kChannelUpper = 1;
    static constexpr int kChannelAll = -1;
    // Weapon numbers that have a row in the weapon node table (0..64).
    static constexpr int kWeaponRows = 65;

    // CreateModel makes the flashes and the ejector with the effect library's deleters
    // (DestroyMuzzleFlash, DestroyShellEjector), so the effect classes stay out of this header.
    using MuzzleFlashPtr = std::unique_ptr<CMuzzleFlash, void (*)(CMuzzleFlash*)>;
    using ShellEjectorPtr = std::unique_ptr<CShellEjector, void (*)(CShellEjector*)>;

    CChar();
    // Deletes the third-person model, the muzzle flashes, the shell ejector and the light list;
    // the first-person model and the ragdoll are borrowed.
    ~CChar();
    CChar(const CChar&) = delete;
    CChar& operator=(const CChar&) = delete;

    // Replaces the third-person model by one of pMesh (none for null), resets the fields that a
    // new life starts with (smoothing included: the soldier is not smoothed afterwards), shows
    // the weapon m_nWeapon and re-attaches the first-person model. The two muzzle flashes (their
    // textures through pRenderer and pTextures) and the shell ejector are made when missing and
    // kept otherwise. Level loading thread or main thread. 1.
    int CreateModel(CRenderer* pRenderer, CTextureManager* pTextures, CCharMesh* pMesh);
    // Hides the body nodes of the old branch and shows those of the new one (0..4); a branch
    // outside 0..4 is stored but shows nothing. A negative branch or the current one: nothing.
    void SetBranch(std::int16_t nBranch);
    // Borrows the model (null detaches and returns 0): back pointer, scale 0.15, motions cleared,
    // the hands and the weapon m_nWeapon shown. 1.
    int SetFirstPersonModel(CFirstPersonCharModel* pModel);

    void SetYaw(float fYaw);
    // Set the field, or start a smoothing step while the soldier is smoothed.
    void SetPitch(float fPitch);
    void SetLean(float fLean);
    void SetLegYaw(float fLegYaw);
    // Stores m_vModelRot (degrees) and turns the third-person model.
    void SetModelRotation(float x, float y, float z);
    // Smoothing targets of the state records.
    void SetNetSmoothTime(float fTime);
    void SetNetPosition(float x, float y, float z);
    void SetNetRotation(float x, float fYaw, float z);
    // Ignored while the soldier is not smoothed. z is the aim ray's length: a value that is not
    // finite or not above 0 counts as 1.
    void SetNetAim(float x, float y, float z);
    // 0 when the soldier is not smoothed, else 1.
    int UpdateNetSmoothing(float dt);
    // Stores the position and derives the velocity from g_fFrameTime; 0 (and nothing but the
    // position changed) when the frame time is exactly 0, else 1.
    int SetPosition(float x, float y, float z);

    // Motion id: low 16 bits the third-person motion + 1, high 16 bits the first-person motion + 1
    // (0 none). Channel 0 lower body, 1 upper body, -1 all. A dead soldier refuses unforced
    // motions (-1); else 1.
    int PlayAnimation(int nMotionId, float fBlend, int nChannel, int nForce);
    // Starts a weapon change (1); 0 while the weapon is being changed, for the weapon already
    // requested, or while a change is pending.
    int ChangeWeapon(std::int16_t nWeapon);
    // Advances both models' motions; *pFlags gets the finished-motion and event bits (0x08, 0x200
    // lower body from the third-person model, 0x10, 0x400 upper body from the first-person model
    // when there is one). Then the body turn. 1.
    int AdvanceAnimation(float dt, int* pFlags);
    // Lets the body follow the view yaw within the twist limits. 1.
    int UpdateBodyTurn(float dt);
    // The vertex update of the model in view; -1 without one.
    int UpdateSkinning(int nMode);
    void SetLodLevel(int nLevel);
    // Third-person view: draws the body model (a dead soldier on a ragdoll with the identity world
    // matrix); first-person view: places the arms at the eye (g_FirstPersonSway) and draws them.
    // 0 when nothing was drawn.
    int RenderModel(CRenderer* pRenderer, int nVertexFormat, int nShader);
    // The soldier in the scene, as the render passes call it (the soldier drawing code defines
    // these four): its shadow, lights and model for the room slot *pnSlot; 0 when the soldier is
    // not drawn, else what RenderModel returned.
    int Render(CRenderer* pRenderer, const int* pnSlot);
    // The name, class icon, clan mark and marker over the soldier of room slot nSlot; 0 when the
    // soldier gets no tag, else 1. The caller switches depth testing off around it.
    std::int16_t RenderNameTag(CRenderer* pRenderer, int nSlot);
    // The device lights near the soldier (the sun in 0, its nearest level lights, its muzzle-flash
    // light) set and enabled; the number of entries of m_Lights. DisableLights switches every
    // device light SetLights may use off again; 1.
    int SetLights(CRenderer* pRenderer);
    int DisableLights(CRenderer* pRenderer);
    // The world position of muzzle attachment nFlash (0, 1) of the weapon in hand on the model in
    // view (the arms in first person); false without that model or for a flash outside 0..1.
    bool GetMuzzlePosition(int nFlash, CVector3* pOut) const;
    // Per-frame model work: marks the body model for update and updates the model in view; a dead
    // soldier on a ragdoll takes the ragdoll's pose.
    void UpdateModel();
    // The soldier's step of the frame (g_fFrameTime) for room slot *pnSlot: lean, motions and
    // their events, light sample point, visibility, lighting, dynamic lights, detail level, pose and
    // skin. An invisible remote soldier stops after the visibility test. -1 for a null soldier or
    // slot pointer, else 1. Main thread.
    std::int16_t Update(const int* pnSlot);

    // Shows (nVisible 1) or hides (0) the nodes of a weapon on both models and rewrites their
    // vertices once. 0 for a weapon number outside 0..64 or beyond the item table's weapons, or
    // one without nodes; else the last model's vertex rewrite (1, or -1 when its buffers are
    // missing), or 1 without models.
    int ShowWeapon(int nWeapon, int nVisible);
    // Completes a weapon change: hides the weapon in hand, shows the requested one. 0 when they
    // are already the same, else 1.
    std::int16_t FinishWeaponChange();
    // The sound manager stops m_nLoopSound; then -1.
    void StopLoopSound();
    // Selects the animations of weapon nWeapon on the channel (0 and 1).
    void GetAnimation(int nWeapon, int nChannel);
    // The control step of every soldier and frame, before the soldiers are updated: a rider
    // (stance 3, alive, with a ridden unit) sits on its seat (the seat's matrix, or the centre of
    // the unit's body bounds at scale 2 when the unit gives none) with action and move state 0;
    // any other soldier is smoothed, and a network-smoothed one chooses its motions. nSlot is the
    // soldier's room slot. -1 for a null soldier, else 1. Main thread.
    static std::int16_t UpdateControl(CChar* pChar, int nSlot);
    // Hands the soldier's pose to the ragdoll that the physics world has just lent (m_pRagdoll):
    // each part's body takes its bone's world pose, m_vVelocity x the world's scale x 0.8 and no
    // spin, force or torque; then the unit's part matrices are rebuilt. False when the soldier has
    // no ragdoll or no model. Main thread, after level loading handed the physics world over.
    bool StartRagdoll();
    // Starts the hit flinch of set nSet (0..12; any other set leaves it off) with the speed factor
    // and the turning weight (at most 1).
    void SetHitReaction(std::int16_t nSet, float fAmount, float fPeak);
    // The rider pose of the third-person model (CCharModel's operations of the same names); 0 in
    // first-person view or without a model.
    int BlendMoveAnimation(int nEntry, float fValue1, float fValue2, float fMin1, float fMax1, float fMin2,
                           float fMax2);
    int PlayAnimationRange(int nEntry, float fValue1, float fValue2, float fUpper1, float fLower1,
                           float fMargin2);
    // The rider table entry of the soldier's seat, for the two operations above: the first rider
    // motion of the ridden vehicle (the FirstSeat of the vehicle item that carries the unit's name)
    // plus m_nRideSeat. -1 without a ridden unit, when the unit has no seat m_nRideSeat, or when
    // no vehicle item carries the unit's name. Main thread.
    [[nodiscard]] int GetRiderMotionEntry() const;

    // The fields, in the record's order. Brackets in the comments: the value CreateModel sets.
    std::int16_t m_nView = kViewThirdPerson;
    float m_fLegYawTarget = 0.0f;      // [0] leg yaw the lower body should take
    float m_fLegYaw = 0.0f;            // [0] follows the target at 250 degrees per second
    float m_fPitch = 0.0f;             // [0]
    float m_fLean = 0.0f;              // [0] -28..28
    float m_fHeadTwist = 0.0f;         // [0] body-turn output
    float m_fSpineTwist = 0.0f;        // [0] body-turn output
    float m_fYaw = 0.0f;               // [0] view yaw, 0..360
    float m_fSpineTwistLimit = 60.0f;  // [60]
    float m_fHeadTwistLimit = 40.0f;   // [40]
    CVector3 m_vPrevPos;
    CVector3 m_vVelocity;                   // set by SetPosition; the ragdoll hand-over uses it
    std::int16_t m_nWeapon = 0;             // [0] requested weapon number
    std::int16_t m_nWeaponInHand = 0;       // [0] differs from m_nWeapon during a change
    std::int16_t m_nBranch = -1;            // [-1] 0..4, selects the body meshes
    std::int16_t m_nEquipSlot = 0;          // equipment slot of the weapon in use, -1 not equipped
    std::int16_t m_nStance = kStanceStand;  // [0]
    std::int16_t m_nAction = kActionNone;   // [0]
    std::int16_t m_nMove = kMoveStill;      // [0]
    std::int32_t m_nUpperMotion = 0;        // [0] last motion id on channel 1
    std::int32_t m_nLowerMotion = 0;        // [0] last motion id on channel 0
    CVector3 m_vAimStart;                   // front point of the aim ray
    // Rear point of the aim ray, where shots start and the first-person view sits. A remote
    // soldier's is set by UpdateNetSmoothing one aim length (the sender's 1 unit) behind its eye.
    CVector3 m_vAimEnd;
    CCharNetSmooth m_Smooth;                               // [reset]
    CFirstPersonCharModel* m_pFirstPersonModel = nullptr;  // borrowed
    std::unique_ptr<CCharModel> m_pModel;                  // owned
    std::int32_t m_bStateReceived = 0;                     // [0] the first state record snaps
    std::int32_t m_nSlot = -1;                             // [-1] room slot (the list and the state records)
    CVector3 m_vPos;                                       // [0] the feet
    CVector3 m_vModelRot;                                  // [0] degrees; y is the body yaw
    CVector3 m_vMoveVelocity;                              // [0] velocity of the movement integration
    std::int16_t m_bOnGround = 1;
    std::int16_t m_bWasOnGround = 1;
    CVector3 m_vPush;
    CVector3 m_vKickAxis{0.0f, 1.0f, 0.0f};      // [(0, 1, 0)]
    float m_fKickAngle = 0.0f;                   // [0] decays by 100 degrees per second
    std::uint8_t m_bMoveForward = 0;             // [0]
    std::uint8_t m_bMoveBack = 0;                // [0]
    std::uint8_t m_bMoveLeft = 0;                // [0]
    std::uint8_t m_bMoveRight = 0;               // [0]
    std::int32_t m_bVisible = 0;                 // [0]
    CVector3 m_vLightOffset{0.0f, 20.0f, 0.0f};  // [(0, 20, 0)]
    float m_fBoundRadius = 20.0f;                // [20]
    CVector3 m_vAmbient;
    CVector3 m_vSunLight;
    CPhysicUnit* m_pRideUnit = nullptr;  // borrowed, while riding
    std::int32_t m_nRideSeat = -1;
    float m_fSpawnProtect = 0.0f;          // [7]
    std::int32_t m_nPlantProgress = 0;     // [0]
    std::int32_t m_nUseProgress = 0;       // [0]
    std::int16_t m_nDodgeDir = -1;         // [-1] 0 forward, 1 backward, 2 left, 3 right
    std::int16_t m_nGesture = 0;           // [0]
    std::int16_t m_nDodgePhase = -1;       // [-1]
    float m_fDodgeTime = 0.0f;             // [0]
    std::int16_t m_nFireVariant = -1;      // [-1]
    float m_fTurnRate = 0.0f;              // [0]
    std::int16_t m_bSprint = 0;            // [0]
    float m_fEyeHeight = 32.0f;            // [32]
    float m_fEyeDip = 0.0f;                // [0]
    float m_fLightTimer = 0.0f;            // [0]
    std::vector<CharLightEntry> m_Lights;  // [cleared]
    MuzzleFlashPtr m_pMuzzleFlash[2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    ShellEjectorPtr m_pShellEjector{nullptr, nullptr};
    std::int16_t m_nFlinchSet = 0;
    std::int16_t m_nFlinchState = -1;  // -1 none, 0 rising, 1 falling
    float m_fFlinchAmount = 0.0f;
    float m_fFlinchWeight = 0.0f;
    float m_fFlinchPeak = 0.0f;
    CPhysicUnit* m_pRagdoll = nullptr;  // [null] borrowed
    std::int32_t m_nStance5State = 0;
    std::int32_t m_nReloadStep = 0;  // [0]
    float m_fFallRefHeight = 0.0f;   // [0]
    std::int32_t m_nLoopSound = -1;  // [-1]
    float m_fBarrelAngle = 0.0f;
    float m_fSpinUp = 0.0f;
    std::uint8_t m_bTriggerHeld = 0;
    // The renderer's frame number of the last spawn-protection step (kNoFrame: none yet).
    static constexpr std::uint32_t kNoFrame = 0xFFFFFFFFu;
    std::uint32_t m_nProtectFrame = kNoFrame;

    // What only the in-game command handlers keep on a soldier.
    CVector3 m_vChest;              // where the blood rays of a hit start (hit handler)
    float m_fRadius = 40.0f;        // occlusion sphere around m_vPos (hit and death handlers)
    std::int16_t m_nBodyState = 0;  // 2 once a dead soldier settled (player-down command); 0 on boarding
    std::int16_t m_nFirstFlag = 0;  // set when the local soldier takes a seat (ride command)
    bool m_bSeated = false;         // the camera's seated state (ride and alight commands)
    std::int32_t m_nAlive = 1;      // 1 once a remote member acts again (game-event handler)
    // The seat and seat reference that the watched soldier's capture event reports (game-event
    // handler).
    std::int32_t m_nCurrentSeat = -1;
    std::int32_t m_nSeatReference = 0;
    bool m_bSeatReferenceValid = false;
    bool m_bDeadView = false;      // the camera looks at it as dead (death handlers)
    float m_fGroundHeight = 0.0f;  // ground height after alighting (alight command)

private:
    // The projected or blob shadow of a third-person soldier on foot (Render).
    void RenderShadow(CRenderer& r);
    // The fields marked for a new life.
    void ResetForModel();
    // Shows or hides the three body nodes of a branch; nothing outside 0..4.
    void ShowBranch(int nBranch, int nVisible);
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

// With a session: whether nSlot is the session's own room slot; without one: whether the soldier
// of the slot is the player's own (CharData::GetLocalChar). Main thread.
[[nodiscard]] bool IsLocalChar(int nSlot);
// Whether the soldier the player looks through (g_pLocalChar, own or watched) is the soldier of
// the slot. Main thread.
[[nodiscard]] bool IsLocalCharSlot(int nSlot);
