#pragma once
// Calls the application object, its update passes and the game keys make into other owners: the
// render passes and post-processing, rain, the sound manager, the scene tree and the terrain, the
// soldiers and their cameras, the heads-up display and the screens, decorations and flag prefabs,
// the physics glue's units and the request sender's game commands. Each keeps the name its owner
// gives it; what has no name of its own stands in the namespace Owners. The client defines them
// beside their owners (game/world, game/client) and the tests link recording stand-ins. The physics glue's
// frame entries (frame move, update, unit synchronisation, the vehicle camera, the unit in sight) are real:
// their headers are included here so that the passes call them as the glue declares them, and the passes'
// tests link recording stand-ins. Main thread.
#include "engine/math/Vector3.h"
#include "game/leveldata/WaterValues.h"  // the level's fog and water switch
#include "physics/glue/Framemove.h"
#include "physics/glue/UnitSync.h"
#include "physics/glue/UnitTrace.h"
#include "physics/glue/VehicleCamera.h"
#include "render/passes/RenderPasses.h"

#include <cstdint>

class CChar;
class CFrustum;
class CPlane;

namespace Owners {

// The player's own soldier (null while spectating or before a spawn), and the soldier of a slot.
CChar* GetOwnChar();
CChar* GetCharInSlot(int nSlot);
// True while an input-method edit field is active.
bool IsEditActive();

// The session of the network code: whether one exists, the local player's spectator
// flag, slot, team, the room's player limit, mode and number, the measured round trip.
bool HasSession();
bool IsSpectating();
int GetLocalSlot();
int GetRoomPlayerLimit();
int GetRoomMode();
bool IsRoomCreator();
// True when slot nSlot holds a player.
bool IsSlotOccupied(int nSlot);
// The team of room slot nSlot (0 or 1, 2 for an observer); -1 outside the slots.
int GetSlotTeam(int nSlot);
int GetPingMilliseconds();
// Sets the 32-bit field of the own user record that the stamina step keeps at 1.
void MarkOwnUserRecord();
// In-game command nCommand with its two parameters, and the leave command 202 with the four shot
// values (the in-game command record); both through CRequestSender::SendGameCommand.
void SendGameCommand(int nCommand, int nParam0, int nParam1);
void SendLeaveCommand(int nUnit, const int values[4]);
// The lock-on warning event 200 to one rider.
void SendLockOnEvent(int nRiderSlot, int nMode, int nWeaponKind, int nItem, const CVector3& vPosition);

// Whether the frame fills the rain's reflection target: the rain switch is on and the rain
// exists.
bool IsRainReflectionOn();
// The scene tree's frustum test with the camera frustum, and its occluder list refilled.
bool HasSceneTree();
void SceneTreeFrustumTest(const CFrustum& frustum);
void ClearSceneOccluders();
void AddSceneOccluder(const CFrustum& occluder);
// A scene trace from vStart to vEnd: true when geometry is hit, with the hit's distance from
// vStart.
bool TraceScene(const CVector3& vStart, const CVector3& vEnd, float* pfDistance);
// The terrain's and decoration layers' visible plane and distance.
void SetTerrainVisibility(const CPlane& plane, float fDistance);
// The terrain under a point: its property flags and its height (mirrored back into the grid).
int GetTerrainProperty(const CVector3& vPoint);
bool GetTerrainHeightMirrored(float x, float z, float* pfHeight);

// The window manager: the identifiers of the shown windows, in order; the count, at most nMax.
int ListShownWindows(int* pIds, int nMax);
// The sound manager: 2D and 3D samples of the effect list, their stop, and the listener.
int PlaySound2D(int nIndex, bool bLoop);
int PlaySound3D(int nIndex, const CVector3& vPosition);
bool IsSoundPlaying(int nHandle);
void StopSound(int nHandle);
bool HasSoundManager();
void UpdateSoundListener();
// The message font's presence and the system message line centred in a band (the status lines
// go through the toolkit's text calls, GUI.h).
bool HasMessageFont();
// Whether the round result window is shown: it covers the screen, the level bar too, and no line
// may cross it, so the system message lines wait (their time not running) and the build line
// over the level bar is left out until it has gone.
bool IsResultWindowShown();
void DrawSystemMessage(float fTop, float fBottom, float fWidth, float fAlpha, const char* szText);
// The device hooks' share of the soldiers (model buffers of every soldier and of the two
// first-person models); the render passes (Render::RestoreRenderPasses, render/passes) and the
// equipment grid's preview (CEquipGrid, net/services) have their own.
void RestoreSoldierBuffers();
void ReleaseSoldierBuffers();
// The level's share of the device hooks that has no owner in the tree yet: the terrain's buffers
// (and the decoration layers' terrain textures), the part models of every physics unit and the
// static mesh objects' buffers.
void RestoreLevelBuffers();
void ReleaseLevelBuffers();
// Whether the level panel of the lobby is shown.
bool IsLevelPanelShown();

// The physics world's units as the passes see them: the count, the kind (0 to 10), the bounding
// box, the team of the driver (-1 without one), the riders' slots, and the weapon code of a seat
// (false when the seat has no weapon). The client defines these and the keys' unit calls below
// over the physics world (game/client/AppUnits.cpp).
int GetUnitCount();
int GetUnitKind(int nUnit);
bool GetUnitBox(int nUnit, CVector3* pMin, CVector3* pMax);
int GetUnitDriverTeam(int nUnit);
int GetUnitRiders(int nUnit, int* pSlots, int nMax);
// The unit index the soldier rides (-1 on foot or for null); the soldier takes unit nUnit and seat
// nSeat (boarding offline), or leaves its unit with nUnit -1.
int GetRiddenUnit(const CChar* pChar);
void SetRiddenUnit(CChar* pChar, int nUnit, int nSeat);
bool GetSeatWeaponCode(int nUnit, int nSeat, char* szCode, int nSize);

// What the game keys reach: the quit and exit dialogs, the room's number and how the session was
// reached, the quick-select panel, the channel type of the server list, the user level of the login, the unit
// views, the seat and ride of the local player, the vehicle sounds, a motorcycle's kick, the decals and
// ragdolls of a self-kill.
void ShowQuitDialog();
void ToggleExitDialog(const char* szTextId);
int GetRoomNumber();
bool IsConnectedFromServerList();
bool IsQuickSelectShown();
int GetChannelType();
int GetUserLevel();
void SetUnitViewMode(int nUnit, int nMode, int nSeat);
float GetUnitHeading(int nUnit);
void SetUnitCameraAngles(float fFirst, float fSecond);
void ApplyMotorcycleKick(int nUnit);
bool SetLocalSeat(int nUnit, int nSeat);
void SetLocalRideUnit(int nUnit);
void AlightSoldier(CChar* pChar);
void StartVehicleSound(int nUnit);
void StopVehicleSound(int nUnit);
// The shot counters and the values after them of the seat's two weapon rows; false when the seat
// has no body record (its flag byte is cleared when it has one).
bool TakeSeatShotValues(int nUnit, int nSeat, int values[4]);
bool GetTerrainHeight(float x, float z, float* pfHeight);

// Every decoration layer culls its instances for the camera.
void CullDecorations();
// The three flag prefabs, each when it exists: time advanced, animated, vertices updated.
void AnimateFlags(float fFrameTime);

}  // namespace Owners

// The background, crosshair, markers, gauges, screenshot frame and the target steps are the
// render passes' own (render/passes/RenderPasses.h).
