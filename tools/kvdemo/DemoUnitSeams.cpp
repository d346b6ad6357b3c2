// The physics glue's seams as the unit view answers them: an offline game with one rider (the
// demo's CChar), no session, no shots, no effects, no HUD, and the test ground's sun. Whatever the
// glue asks of a subsystem the view does not have answers "none". The wing-trail and fire calls and
// the calls of the rotor dust, the wake, the bow spray and the afterburners are the effect
// library's own, and so are the shadow map, the blob-shadow receivers and the projected
// lights (none exists until the view makes them); the view's units hold no trail. The text input
// object comes from the toolkit's window manager, which has none here, so no text field takes keys.
#include "game/leveldata/LevelDrawables.h"
#include "game/services/GUI.h"
#include "game/services/GameRenderer.h"
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/testscene/RegressionScene.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/DecalManager.h"
#include "tools/kvdemo/DemoGameRenderer.h"
#include "tools/kvdemo/DemoRider.h"

CChar* g_pLocalChar = nullptr;
float g_fLodScale = 1.0f;
std::int16_t g_bShowHud = 1;

CChar* CharData::GetChar(int nSlot) {
    return nSlot == 0 ? g_pLocalChar : nullptr;
}
CChar* CharData::GetLocalChar() {
    return g_pLocalChar;
}
int CharData::GetLocalCharIndex() {
    return g_pLocalChar != nullptr ? 0 : -1;
}

bool TestStanceSpace(const CVector3&, std::int16_t) {
    return true;
}
void CharGlue::PlaceChar(CChar* pChar, const CVector3& vPosition, bool) {
    if (pChar != nullptr) pChar->vPosition = vPosition;
}
int CharGlue::GetRideUnit(const CChar* pChar) {
    return pChar != nullptr ? pChar->nRideUnit : -1;
}
void CharGlue::SetSeat(CChar* pChar, int nSeat) {
    if (pChar != nullptr) pChar->nSeat = nSeat;
}
CMuzzleFlash* CharGlue::GetMuzzleFlash(CChar*, int) {
    return nullptr;
}
CShellEjector* CharGlue::GetShellEjector(CChar*) {
    return nullptr;
}
bool CharGlue::GetCharView(const CChar* pChar, CharView* pView) {
    if (pChar == nullptr || pView == nullptr) return false;
    pView->bActive = true;
    pView->vPosition = pChar->vPosition;
    pView->nStance = pChar->nStance;
    pView->nMoveState = pChar->nMoveState;
    pView->nSeat = pChar->nSeat;
    pView->pModel = nullptr;
    return true;
}
void CharGlue::SetStance(CChar* pChar, int nStance) {
    if (pChar != nullptr) pChar->nStance = nStance;
}
void CharGlue::SetMoveState(CChar* pChar, int nMoveState) {
    if (pChar != nullptr) pChar->nMoveState = nMoveState;
}
void CharGlue::SetVelocity(CChar*, const CVector3&) {}
void CharGlue::PlayAnimation(CChar*, int, float, int, bool) {}

CrosshairLock GetCrosshairLock() {
    return {};
}
void ShotGlue::AddShot(const UnitShotRecord&) {}
int AddCameraShake(int, float, float, float, float, float) {
    return 0;
}

bool SessionGlue::HasSession() {
    return false;
}
bool SessionGlue::IsObserver() {
    return false;
}
int SessionGlue::GetOwnSlot() {
    return -1;
}
bool SessionGlue::IsTeamPlay() {
    return false;
}
int SessionGlue::GetGameMode() {
    return 0;
}
int SessionGlue::GetSlotTeam(int) {
    return -1;
}
const char* SessionGlue::GetSlotNickname(int) {
    return "";
}
int SessionGlue::GetChannelType() {
    return -1;
}
bool SessionGlue::IsTrainingRoom() {
    return false;
}
void SessionGlue::SendUnitUpdate(const std::uint8_t*, int) {}
void SessionGlue::SendUnitState(int, const std::uint8_t (&)[kUnitStateRecordBytes]) {}
void SessionGlue::SendDamage(int, int, const CVector3&, float) {}
void CommandGlue::SendGameCommand(const GameCommandRecord&) {}

// A warm afternoon sun from the front right, high enough that the units stand in it; the blob
// shadows read the direction here as the game's level reader leaves it.
CVector3 g_vLightDirection = CVector3(0.4f, 1.0f, -0.3f).Normalize();
// Its colours, as the units' lighting and the bullet impacts' dust read them.
CVector3 g_vAmbient(0.45f, 0.45f, 0.45f);
CVector3 g_vDiffuse(0.8f, 0.8f, 0.8f);
CVector3 g_vGlobalAmbient(1.0f, 0.95f, 0.85f);
// The decal manager, which the game world defines in the client: the effects view sets it while it
// shows decals; the blood drops' decals go nowhere without it.
CDecalManager* g_pDecalManager = nullptr;

GameGlue::MapLightSettings GameGlue::GetMapLightSettings() {
    MapLightSettings light;
    light.vAmbient = g_vAmbient;
    light.vDiffuse = g_vDiffuse;
    light.vGlobalAmbient = g_vGlobalAmbient;
    light.vLightDirection = g_vLightDirection;
    return light;
}

void GameGlue::SetCameraVibration(int, float, float, float) {}
bool GameGlue::HasPostProcess() {
    return false;
}
void GameGlue::SetPostProcessTargetViewport() {}
CBaseTexture* GameGlue::GetHudIconTexture() {
    return nullptr;
}
void GameGlue::DrawHeadlineText(float, float, const char*, std::uint32_t, float, std::uint32_t) {}
float GameGlue::GetHeadlineFontHeight() {
    return 0.0f;
}
void GameGlue::FlushHeadlineFont() {}

// The test ground's basin holds water at the scene's water height.
bool EffectGlue::GetWaterHeight(float* pHeight) {
    if (pHeight != nullptr) *pHeight = testscene::kWaterHeight;
    return true;
}

// The effect library's renderer: the view that draws effects hands it over (SetDemoGameRenderer).
// Here, beside the glue's seams that every view links, so that the effects find it whichever view
// the program holds.
namespace {
CRenderer* s_pDemoGameRenderer = nullptr;
}  // namespace

void SetDemoGameRenderer(CRenderer* pRenderer) {
    s_pDemoGameRenderer = pRenderer;
}

CRenderer* GetGameRenderer() {
    return s_pDemoGameRenderer;
}
