/*
 * Backs the frame-side seams with one in-memory state: queries answer from fields a test has
 * filled in, and requests are appended to vectors or counted for the test to inspect afterwards.
 * Some requests also add a text to glue_fake's call list, which puts them in one order with the
 * calls noted there. The character setters write straight into the CChar they are given instead.
 * State and globals live as long as the process, so what one test sets reaches the next unless
 * Reset runs between them.
 */
#include "physics/glue/tests/fakes/FrameFakes.h"

#include "game/leveldata/LevelFlags.h"

float g_fSendStateInterval = 0.2f;
float g_fLodScale = 1.0f;
std::int16_t g_bShowHud = 1;

namespace {
frame_fake::State s_frame;  // main thread only, like the seams
}

frame_fake::State& frame_fake::Get() {
    return s_frame;
}

void frame_fake::Reset() {
    // This also nulls g_pLocalChar, the fallback of GetLocalChar, so after a reset that function
    // yields null until a test sets one of the two pointers.
    glue_fake::Reset();
    s_frame = State();
    g_fSendStateInterval = 0.2f;
    g_fLodScale = 1.0f;
    g_bMainScenePass = 1;
    g_bShowHud = 1;
}

CChar* CharData::GetLocalChar() {
    return s_frame.pOwnChar != nullptr ? s_frame.pOwnChar : g_pLocalChar;
}
int CharData::GetLocalCharIndex() {
    return s_frame.nLocalCharIndex;
}

bool CharGlue::GetCharView(const CChar* pChar, CharView* pView) {
    // On null the view is left untouched, so the result has to be checked before pView is read.
    if (pChar == nullptr) return false;
    pView->bActive = pChar->bActive;
    pView->vPosition = pChar->vPosition;
    pView->nStance = pChar->nStance;
    pView->nMoveState = pChar->nMoveState;
    pView->nSeat = pChar->nSeat;
    pView->pModel = pChar->pModel;
    return true;
}
void CharGlue::SetStance(CChar* pChar, int nStance) {
    pChar->nStance = nStance;
}
void CharGlue::SetMoveState(CChar* pChar, int nMoveState) {
    pChar->nMoveState = nMoveState;
}
void CharGlue::SetVelocity(CChar* pChar, const CVector3& vVelocity) {
    pChar->vVelocity = vVelocity;
}
void CharGlue::PlayAnimation(CChar*, int nAnimation, float, int nChannel, bool bForce) {
    // The character and the unnamed float are not recorded. Animation 12 on channel 1 with force
    // reads "PlayAnimation 12 1 forced".
    glue_fake::Get().calls.push_back("PlayAnimation " + std::to_string(nAnimation) + " " +
                                     std::to_string(nChannel) + (bForce ? " forced" : ""));
}

bool EffectGlue::GetActiveFlash(const CMuzzleFlash* pFlash, CVector3* pPosition, float* pfSize) {
    if (pFlash == nullptr || !pFlash->bActive) return false;
    *pPosition = pFlash->vPosition;
    *pfSize = pFlash->fSize;
    return true;
}

bool SessionGlue::IsTeamPlay() {
    return s_frame.bTeamPlay;
}
int SessionGlue::GetGameMode() {
    return s_frame.nGameMode;
}
int SessionGlue::GetSlotTeam(int nSlot) {
    // Slots 0 to 31 are valid; slot 32 gives -1, which stays distinct from the default team 0.
    return nSlot >= 0 && nSlot < 32 ? s_frame.teams[nSlot] : -1;
}
const char* SessionGlue::GetSlotNickname(int nSlot) {
    // The pointer leads into the stored string, so it must not be kept across a change of that
    // nickname or a Reset.
    return nSlot >= 0 && nSlot < 32 ? s_frame.nicknames[nSlot].c_str() : "";
}
int SessionGlue::GetChannelType() {
    return s_frame.nChannelType;
}
bool SessionGlue::IsTrainingRoom() {
    return false;
}
void SessionGlue::SendUnitUpdate(const std::uint8_t* pRecord, int nLength) {
    // The bytes are copied, so the caller may reuse its buffer at once; nLength must not exceed
    // the record or be negative.
    s_frame.updates.push_back({std::vector<std::uint8_t>(pRecord, pRecord + nLength)});
    glue_fake::Get().calls.push_back("SendUnitUpdate");
}
void SessionGlue::SendUnitState(int nUnit, const std::uint8_t (&record)[kUnitStateRecordBytes]) {
    s_frame.states.push_back({nUnit, std::vector<std::uint8_t>(record, record + kUnitStateRecordBytes)});
    glue_fake::Get().calls.push_back("SendUnitState " + std::to_string(nUnit));
}
void SessionGlue::SendDamage(int nAmount, int nKind, const CVector3& vDirection, float fDepth) {
    s_frame.damages.push_back({nAmount, nKind, vDirection, fDepth});
    glue_fake::Get().calls.push_back("SendDamage " + std::to_string(nAmount));
}

GameGlue::MapLightSettings GameGlue::GetMapLightSettings() {
    return s_frame.light;
}
void GameGlue::SetCameraVibration(int nKind, float fAmplitude, float fRate, float fPhaseStep) {
    // Vibrations go only into their own vector, so their order against entries of the call list
    // can't be checked.
    s_frame.vibrations.push_back({nKind, fAmplitude, fRate, fPhaseStep});
}
bool GameGlue::HasPostProcess() {
    return s_frame.bPostProcess;
}
void GameGlue::SetPostProcessTargetViewport() {
    ++s_frame.nViewportResets;
}
CBaseTexture* GameGlue::GetHudIconTexture() {
    return s_frame.pHudIcon;
}
void GameGlue::DrawHeadlineText(float x, float y, const char* szText, std::uint32_t nFlags, float fScale,
                                std::uint32_t nColour) {
    s_frame.names.push_back({x, y, szText, nFlags, fScale, nColour});
}
float GameGlue::GetHeadlineFontHeight() {
    return 16.0f;
}
void GameGlue::FlushHeadlineFont() {
    ++s_frame.nFlushes;
}
