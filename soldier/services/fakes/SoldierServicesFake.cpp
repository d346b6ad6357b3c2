/*
 * Stands in for the session, the application and the world that the soldier code calls, so that
 * its tests run without a game. A test fills the State through Get, runs the soldier code and then
 * reads what was recorded: plain calls as text lines in calls, whole records in their own vectors.
 * Most session queries answer as if there were no session until bSession is set, and sends are
 * mostly dropped then. The global values owned here live outside the State, and Reset puts the
 * control values back beside it.
 */
#include "soldier/services/fakes/SoldierServicesFake.h"

#include <cstdint>
#include <string>

#include "engine/math/Vector3.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/MovementServices.h"

// Only pointers to these two classes are defined here, so the declarations are enough.
class CCharMesh;
class CTextureManager;

// The client defines these in the engine-data loader (declared in soldier/chars/CharMeshes.h,
// which this floor's fakes do not include), the crosshair pass, the game keys and the
// application; the soldier tests own them here. The zoom's two values and the zone values are the
// soldier code's (the zone tests' own tests reset the zone values).
CCharMesh* g_pThirdPersonMesh[2] = {};
CCharMesh* g_pFirstPersonMesh[2] = {};
CTextureManager* g_pCharTextureManager = nullptr;
int g_nHeadBone = -1;
// The start values from here to the view mode are repeated in Reset; change both together, or the
// first test would start differently from the later ones.
float g_fZoomFieldOfView = 20.0f;
float g_fCrosshairSpread = 0.0f;
bool g_bShowCrosshair = false;
float g_fLockOnMeter = 0.0f;
bool g_bLockedOn = false;
int g_nLockOnTarget = -1;
int g_nLockOnReported = -1;
int g_nLockOnMode = -1;
float g_fStamina = 100.0f;
int g_nVehicleViewMode = 1;

namespace {
soldier_fake::State s_soldierFakeState;  // main thread only, like the seams
}

soldier_fake::State& soldier_fake::Get() {
    return s_soldierFakeState;
}

// Run before each test that must not see an earlier one's values. The mesh pointers, the texture
// manager and g_nHeadBone are not touched, so a test that changes them puts them back itself.
void soldier_fake::Reset() {
    s_soldierFakeState = State();
    // This value and the field of view are set here but defined in the soldier code, so a program
    // with this fake must link that code too.
    g_bZoomed = false;
    g_fFieldOfView = 60.0f;
    g_fZoomFieldOfView = 20.0f;
    g_fCrosshairSpread = 0.0f;
    g_bShowCrosshair = false;
    g_fLockOnMeter = 0.0f;
    g_bLockedOn = false;
    g_nLockOnTarget = -1;
    g_nLockOnReported = -1;
    g_nLockOnMode = -1;
    g_fStamina = 100.0f;
    g_nVehicleViewMode = 1;
}

bool SessionGlue::HasSession() {
    return s_soldierFakeState.bSession;
}
bool SessionGlue::IsObserver() {
    return s_soldierFakeState.bSession && s_soldierFakeState.bObserver;
}
int SessionGlue::GetOwnSlot() {
    return s_soldierFakeState.bSession ? s_soldierFakeState.nOwnSlot : -1;
}
// Needs no session, unlike the own slot: a slot the test left alone reports side 0, and only a
// number outside 0..31 gives -1.
int SessionGlue::GetSlotTeam(int nSlot) {
    if (nSlot < 0 || nSlot >= 32) return -1;
    return s_soldierFakeState.slots[nSlot].nSide;
}

bool SoldierSession::GetRoomSlot(int nSlot, RoomSlotView* pOut) {
    if (!s_soldierFakeState.bSession || nSlot < 0 || nSlot >= 32 || pOut == nullptr) return false;
    *pOut = s_soldierFakeState.slots[nSlot];
    return true;
}
float SoldierSession::GetSpawnProtectTime() {
    return s_soldierFakeState.bSession ? s_soldierFakeState.fSpawnProtect : 0.0f;
}
void SoldierWorld::RefillAmmunition() {
    // Recorded without a session as well, like the explosives call below.
    s_soldierFakeState.calls.push_back("RefillAmmunition");
}
void SoldierWorld::RemovePlacedExplosives(int nSlot) {
    s_soldierFakeState.calls.push_back("RemovePlacedExplosives " + std::to_string(nSlot));
}

void SoldierSession::SendGameEvent(const GameEventRecord& record) {
    // Without a session nothing is stored, so the length of events is the number of events that
    // would have gone out.
    if (s_soldierFakeState.bSession) s_soldierFakeState.events.push_back(record);
}
void SoldierApp::ClearViewReturn() {
    s_soldierFakeState.calls.emplace_back("ClearViewReturn");
}
void SoldierApp::ClearFirstPersonCamera() {
    s_soldierFakeState.calls.emplace_back("ClearFirstPersonCamera");
}
int SoldierSession::GetEquipmentWeapon(int nSlot) {
    if (!s_soldierFakeState.bSession || nSlot < 0 || nSlot >= 8) return -1;
    return s_soldierFakeState.equipment[nSlot];
}
void SoldierSession::SendGameCommand(int nCommand, int nReserve0, int nReserve1) {
    if (!s_soldierFakeState.bSession) return;
    // Command 7 with reserves 0 and 2 becomes the line "SendGameCommand 7 0 2"; tests compare this
    // text, so its spacing matters.
    s_soldierFakeState.calls.push_back("SendGameCommand " + std::to_string(nCommand) + " " +
                                       std::to_string(nReserve0) + " " + std::to_string(nReserve1));
}
void SoldierHud::ShowWeaponBar(int nSlot) {
    s_soldierFakeState.calls.push_back("ShowWeaponBar " + std::to_string(nSlot));
}
bool SoldierWorld::GetAmmunition(int nWeapon, int* pRounds, int* pSpare) {
    // Both pointers are checked before either is written, so a failed call leaves both outputs as
    // they were. The limit 65 is the size of the rounds and spares arrays.
    if (!s_soldierFakeState.bAmmunition || nWeapon < 0 || nWeapon >= 65 || pRounds == nullptr || pSpare == nullptr)
        return false;
    *pRounds = s_soldierFakeState.rounds[nWeapon];
    *pSpare = s_soldierFakeState.spares[nWeapon];
    return true;
}
void SoldierApp::RequestFirstPersonCamera() {
    s_soldierFakeState.calls.emplace_back("RequestFirstPersonCamera");
}
void SoldierApp::SetViewTransition(int nTransition) {
    s_soldierFakeState.calls.push_back("SetViewTransition " + std::to_string(nTransition));
}
bool SoldierApp::IsTextInputFocused() {
    return s_soldierFakeState.bTextInputFocused;
}
bool SoldierWorld::SetAmmunition(int nWeapon, int nRounds, int nSpare) {
    if (!s_soldierFakeState.bAmmunition || nWeapon < 0 || nWeapon >= 65) return false;
    // Stored as given, without a limit on the counts, so a test sees exactly what a reload wrote.
    s_soldierFakeState.rounds[nWeapon] = nRounds;
    s_soldierFakeState.spares[nWeapon] = nSpare;
    return true;
}
void SoldierSession::SendMove(const CharStateRecord& record, float fAimX, float fAimY, float fAimZ) {
    if (!s_soldierFakeState.bSession) return;
    // The aim is kept beside the record because the record's own elevation and heading bytes stay
    // 0.
    soldier_fake::State::SentMove sent;
    sent.record = record;
    sent.aim[0] = fAimX;
    sent.aim[1] = fAimY;
    sent.aim[2] = fAimZ;
    s_soldierFakeState.moves.push_back(sent);
}

// What the local soldier's movement, zone tests and resupply ask of the session, the application and
// the physics glue's seams (the camera shake, the damage report, the room's game mode).
int SoldierSession::GetOwnHitPoints() {
    const soldier_fake::State& s = soldier_fake::Get();
    // A session alone is not enough: with nOwnSlot still -1 the answer is -1, not the 1000 points
    // the State starts with.
    return s.bSession && s.nOwnSlot >= 0 ? s.nHitPoints : -1;
}
bool SoldierSession::IsGameEnded() {
    return soldier_fake::Get().bSession && soldier_fake::Get().bGameEnded;
}
int SoldierApp::GetCurLadder() {
    return soldier_fake::Get().nCurLadder;
}
void SoldierApp::SetCurLadder(int nLadder) {
    soldier_fake::Get().nCurLadder = nLadder;
}
int SessionGlue::GetGameMode() {
    return soldier_fake::Get().nGameMode;
}
int AddCameraShake(int kind, float strength, float rate, float lifetime, float decay, float phase) {
    // Kept twice: here with the full values, and below as a line in calls that shows the order
    // among other calls. The line cuts the fractions off, so strength 2.7 reads as 2.
    soldier_fake::Get().shakes.push_back({kind, strength, rate, lifetime, decay, phase});
    soldier_fake::Get().calls.push_back("AddCameraShake " + std::to_string(kind) + " " +
                                        std::to_string(static_cast<int>(strength)) + " " +
                                        std::to_string(static_cast<int>(rate)));
    // Kinds 0 to 5 report success; another kind returns 0 but has been recorded all the same.
    return kind >= 0 && kind <= 5 ? 1 : 0;
}
// The vector and the last float are not recorded, and the line is added without a session too.
void SessionGlue::SendDamage(int nAmount, int nKind, const CVector3&, float) {
    soldier_fake::Get().calls.push_back("SendDamage " + std::to_string(nAmount) + " " + std::to_string(nKind));
}

// The firing code's session seams.
void SoldierSession::SendWeaponFire(const WeaponFireRecord& record) {
    if (s_soldierFakeState.bSession) s_soldierFakeState.fireRecords.push_back(record);
}
void SoldierSession::SendBombEvent(const ChargeRecord& record) {
    if (s_soldierFakeState.bSession) s_soldierFakeState.charges.push_back(record);
}
int SoldierSession::FindEquipSlotByCode(const char* szCode) {
    // Empty entries are passed over, so an empty search code does not match an unused slot. Of two
    // equal codes the lower slot wins.
    if (!s_soldierFakeState.bSession || szCode == nullptr) return -1;
    for (int i = 0; i < 8; ++i)
        if (!s_soldierFakeState.equipCodes[i].empty() && s_soldierFakeState.equipCodes[i] == szCode) return i;
    return -1;
}
void SoldierSession::MarkOwnShotFired() {
    // A flag, not a count: several shots leave it at 1 until the test clears it or calls Reset.
    if (s_soldierFakeState.bSession) s_soldierFakeState.nOwnShotFired = 1;
}
int SoldierSession::GetReceivedLockOnTarget() {
    return s_soldierFakeState.bSession ? s_soldierFakeState.nReceivedLockOn : -1;
}
void SoldierSession::SendDamageCommand(const DamageCommandRecord& record) {
    if (s_soldierFakeState.bSession) s_soldierFakeState.damageCommands.push_back(record);
}
int SoldierSession::GetSlotProtectionClass(int nSlot) {
    // A valid slot starts at class 0, so -1 tells a missing session or a bad slot from a real
    // class.
    if (!s_soldierFakeState.bSession || nSlot < 0 || nSlot >= 32) return -1;
    return s_soldierFakeState.protectionClass[nSlot];
}
