#pragma once
// The soldier the player plays or looks through, once per frame: the control that turns keys and
// mouse into the local soldier's orientation, firing request and wish velocity; the camera on the
// eye of the local or the watched soldier, which writes the aim ray every shot starts from; the
// return of the weapon's view kick; and the state record sent to the room. Main thread only.
#include <cstdint>

class CChar;
class CVector3;

// Seconds the local soldier has stood still in action state 0; the idle fidget starts at 5.
extern float g_fCharIdleTime;
// The head bob's and the under-water sway's phases, 0..1, shared by every soldier in view.
extern float g_fHeadBobPhase;
extern float g_fWaterSwayPhase;
// Frame time gathered since the last state record; 1 while the next grounded record of a dead
// soldier is to report the death (set by every frame the soldier is alive).
extern float g_fSendStateTimer;
extern std::uint8_t g_bDeathReportDue;

// The local soldier's control step (the animation choice and MoveLocalChar last): 1 after a normal
// step; 0 for a null or riding soldier (nothing done) and for a dead one or one thrown by a blast
// (only MoveLocalChar runs, with no wish velocity).
std::int16_t ControlLocalChar(CChar* pChar);
// fSpeed x 1.5 x (1 - movement penalty / 100) for a weapon number the item table has, else fSpeed.
[[nodiscard]] float GetWeaponMoveSpeed(int nWeapon, float fSpeed);

// The camera on the local soldier: the view kick, the control step, the eye, the mouse, lean, aim
// ray, head bob and the third-person wall clip. -1 for a null soldier (or without a camera), else 1.
int UpdateLocalCharCamera(CChar* pChar);
// The camera on a watched soldier: its smoothed aim turns the view, the mouse only while it is
// dead. -1 for a null soldier (or without a camera), else 1.
int UpdateWatchedCharCamera(CChar* pChar);
// The camera at the soldier's eyes, looking along the camera's own angles, without reading the
// mouse or moving the soldier: for a view while a window takes the input. -1 without a soldier or
// camera.
int PlaceCameraAtCharEyes(CChar* pChar);
// The soldier's head point in *pOut, after easing m_fEyeHeight towards its stance's target (given
// in *pfTargetHeight) and stepping the eye dip; a ragdoll's body position for a soldier on one.
void ComputeEyeAnchor(CVector3* pOut, CChar* pChar, float* pfTargetHeight);
// Tilts the first-person view about the view axis by the lean, around a pivot fEyeHeight / 2 below
// the look-at point. A third-person view and a lean within 0.001 degrees stay untouched.
void ApplyLeanToCamera(const CChar* pChar, float fEyeHeight);
// Sways the look-at point with the walking phase, or the up vector under water.
void ApplyHeadBob(const CChar* pChar);
// Pulls the camera's eye out of the level's geometry between the head and the eye and clear of the
// near plane; nothing without a scene tree.
void ClipThirdPersonCamera();

// Adds the view kick's pitch offset to the camera and lets the last kick return; the offset added.
float ApplyViewKick();

// The local soldier's state record, at most one per frame at g_fSendStateInterval: 1 when none was
// due, 0 when nothing ran (no session, watching, no own soldier, riding), -1 after a record was
// built (sent or dropped).
std::int16_t SendCharState();
