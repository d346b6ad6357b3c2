/*
 * Implements the glue's seams over one recording state and the small character and effect objects
 * that a test owns. Requests such as shots, shakes and commands are copied into typed vectors, and
 * a short text joins the shared call list so that order across kinds can be compared. Effect
 * setters write into the object they are given and do nothing when it is null. Session answers
 * depend on bSession first, so a test has to switch the session on before its other session fields
 * count.
 */
#include "physics/glue/tests/fakes/GlueFakes.h"

#include <cmath>

CChar* g_pLocalChar = nullptr;

namespace {
glue_fake::State s_state;  // main thread only, like the seams
}

glue_fake::State& glue_fake::Get() {
    return s_state;
}

void glue_fake::Reset() {
    s_state = State();
    // The globals lie outside State, so replacing the state alone would leave these pointers on
    // objects a finished test may have destroyed.
    g_pLocalChar = nullptr;
    g_pLocalRideUnit = nullptr;
    g_bLevelHasWater = 0;
}

CChar* CharData::GetChar(int nSlot) {
    // The entries are borrowed pointers that are not deleted here. An empty slot and a slot
    // outside 0 to 31 both give null.
    return nSlot >= 0 && nSlot < 32 ? s_state.chars[nSlot] : nullptr;
}

bool TestStanceSpace(const CVector3& vPosition, std::int16_t) {
    // The probe is recorded before it is answered, so refused positions show up in the list too.
    s_state.stanceTests.push_back(vPosition);
    if (s_state.bAllFree) return true;
    // The distance must be strictly below 1: a probe 0.9 from a free point passes, one exactly 1.0
    // away does not. With no free points and bAllFree off, the answer is false.
    for (const CVector3& p : s_state.freePoints)
        if (std::sqrt(p.Subtract(vPosition).LengthSq()) < 1.0f) return true;
    return false;
}

void CharGlue::PlaceChar(CChar* pChar, const CVector3& vPosition, bool bBoth) {
    pChar->vPosition = vPosition;
    // Without bBoth the second position keeps its old value, which lets a test tell the two forms
    // of placing apart.
    if (bBoth) pChar->vSecondPosition = vPosition;
    pChar->vSetPosition = vPosition;
    ++pChar->nSetPositionCalls;
}
int CharGlue::GetRideUnit(const CChar* pChar) {
    return pChar->nRideUnit;
}
void CharGlue::SetSeat(CChar* pChar, int nSeat) {
    pChar->nSeat = nSeat;
}
CMuzzleFlash* CharGlue::GetMuzzleFlash(CChar* pChar, int nIndex) {
    // The result points into the character itself and is valid only as long as that character
    // lives.
    return nIndex >= 0 && nIndex < 2 ? &pChar->flashes[nIndex] : nullptr;
}
CShellEjector* CharGlue::GetShellEjector(CChar* pChar) {
    return &pChar->ejector;
}
CrosshairLock GetCrosshairLock() {
    return s_state.lock;
}
void ShotGlue::AddShot(const UnitShotRecord& shot) {
    s_state.shots.push_back(shot);
    s_state.calls.push_back("AddShot");
}

int AddCameraShake(int kind, float strength, float rate, float lifetime, float decay, float phase) {
    // The array member of Shake takes the last arguments in the order lifetime, decay, phase, so
    // p[1] is the decay.
    s_state.shakes.push_back({kind, strength, rate, {lifetime, decay, phase}});
    s_state.calls.push_back("AddCameraShake " + std::to_string(kind));
    return 1;
}
bool SessionGlue::HasSession() {
    return s_state.bSession;
}
bool SessionGlue::IsObserver() {
    // An observer flag without a session still answers false.
    return s_state.bSession && s_state.bObserver;
}
int SessionGlue::GetOwnSlot() {
    // The default slot is 0, a valid slot, so -1 is what marks the absence of a session.
    return s_state.bSession ? s_state.nOwnSlot : -1;
}
void CommandGlue::SendGameCommand(const GameCommandRecord& record) {
    s_state.commands.push_back(record);
    s_state.calls.push_back("SendGameCommand " + std::to_string(record.nCommand));
}

bool EffectGlue::GetWaterHeight(float* pHeight) {
    // The output keeps its old value when there is no water surface.
    if (!s_state.bWaterSurface) return false;
    *pHeight = s_state.fWaterHeight;
    return true;
}
void EffectGlue::FireMuzzleFlash(CMuzzleFlash* pFlash, int nKind, const CVector3& vPosition,
                                 const CVector3& vDirection) {
    if (pFlash == nullptr) return;
    pFlash->nKind = nKind;
    pFlash->vPosition = vPosition;
    pFlash->vDirection = vDirection;
    s_state.calls.push_back("MuzzleFlash " + std::to_string(nKind));
}
void EffectGlue::EjectShell(CShellEjector* pEjector, const ShellRecord& shell) {
    if (pEjector == nullptr) return;
    pEjector->shells.push_back(shell);
    s_state.calls.push_back("EjectShell");
}
bool EffectGlue::StartCannonFire(const CVector3& vPosition, const CVector3&) {
    // Each success uses up one idle cannon. With the default of 10 the eleventh start fails and
    // leaves no trace in either list; only a test or a reset raises the number again.
    if (s_state.nIdleCannons <= 0) return false;
    --s_state.nIdleCannons;
    s_state.cannonStarts.push_back(vPosition);
    s_state.calls.push_back("CannonFire");
    return true;
}

bool EffectGlue::IsFlameActive(const CFlameLickEffect* pFlame) {
    return pFlame != nullptr && pFlame->bActive;
}
void EffectGlue::StartFlame(CFlameLickEffect* pFlame, const CVector3& vPosition) {
    if (pFlame == nullptr) return;
    // Starting a flame that is already active is counted again and cancels an earlier stop.
    pFlame->bActive = true;
    pFlame->bStopped = false;
    ++pFlame->nStarts;
    pFlame->vPosition = vPosition;
}
void EffectGlue::StopFlame(CFlameLickEffect* pFlame) {
    // Only the stop flag changes. IsFlameActive goes on answering true until the test clears
    // bActive, which stands for a flame that is still burning out.
    if (pFlame != nullptr) pFlame->bStopped = true;
}
void EffectGlue::SetFlamePosition(CFlameLickEffect* pFlame, const CVector3& vPosition) {
    if (pFlame != nullptr) pFlame->vPosition = vPosition;
}
void EffectGlue::SetFlameScale(CFlameLickEffect* pFlame, float fScale) {
    if (pFlame != nullptr) pFlame->fScale = fScale;
}
void EffectGlue::SetFlameOpacity(CFlameLickEffect* pFlame, float fOpacity) {
    if (pFlame != nullptr) pFlame->fOpacity = fOpacity;
}

bool EffectGlue::IsDustStarted(const CDustWindEffect* pDust) {
    return pDust != nullptr && pDust->bStarted;
}
void EffectGlue::StartDust(CDustWindEffect* pDust) {
    if (pDust == nullptr) return;
    pDust->bStarted = true;
    pDust->bEmitting = true;
    ++pDust->nStarts;
}
void EffectGlue::StopDust(CDustWindEffect* pDust) {
    // Stopping ends the emission but keeps bStarted, so IsDustStarted remains true after a stop.
    if (pDust != nullptr && pDust->bStarted) pDust->bEmitting = false;
}
void EffectGlue::SetDustPosition(CDustWindEffect* pDust, const CVector3& vPosition) {
    if (pDust != nullptr) pDust->vPosition = vPosition;
}
void EffectGlue::SetDustLook(CDustWindEffect* pDust, float fScale, float fOpacity, bool bOnWater) {
    if (pDust == nullptr) return;
    pDust->fScale = fScale;
    pDust->fOpacity = fOpacity;
    pDust->bOnWater = bOnWater;
}

void EffectGlue::StartShallowWater(CShipShallowWaterEffect* pWake, const CVector3& vPosition,
                                   const CVector3& vDirection) {
    if (pWake == nullptr) return;
    // Starting both switches the emission on and places the emitter; SetShallowWaterEmitter moves
    // it without changing the emission.
    pWake->bEmitting = true;
    pWake->vPosition = vPosition;
    pWake->vDirection = vDirection;
}
void EffectGlue::SetShallowWaterEmitter(CShipShallowWaterEffect* pWake, const CVector3& vPosition,
                                        const CVector3& vDirection) {
    if (pWake == nullptr) return;
    pWake->vPosition = vPosition;
    pWake->vDirection = vDirection;
}
void EffectGlue::StopShallowWater(CShipShallowWaterEffect* pWake) {
    if (pWake != nullptr) pWake->bEmitting = false;
}
void EffectGlue::SetShallowWater(CShipShallowWaterEffect* pWake, float fWaveSize, float fStrength) {
    if (pWake == nullptr) return;
    pWake->fWaveSize = fWaveSize;
    pWake->fStrength = fStrength;
}
void EffectGlue::StartSplashWater(CShipSplashWaterEffect* pSplash) {
    // No position is passed here, so the splash emits from wherever SetSplashWaterEmitter last put
    // it.
    if (pSplash != nullptr) pSplash->bEmitting = true;
}
void EffectGlue::SetSplashWaterEmitter(CShipSplashWaterEffect* pSplash, const CVector3& vPosition,
                                       const CVector3& vDirection) {
    if (pSplash == nullptr) return;
    pSplash->vPosition = vPosition;
    pSplash->vDirection = vDirection;
}
void EffectGlue::StopSplashWater(CShipSplashWaterEffect* pSplash) {
    if (pSplash != nullptr) pSplash->bEmitting = false;
}
void EffectGlue::SetSplashWaterStrength(CShipSplashWaterEffect* pSplash, float fStrength) {
    if (pSplash != nullptr) pSplash->fStrength = fStrength;
}

void EffectGlue::StartTrace(CTraceEffect* pTrace, const CVector3& vPosition, int nColour) {
    if (pTrace == nullptr) return;
    // Only the first start places the head. A repeated start cancels a fade and takes the new
    // colour but keeps the head where it is, so the trail does not jump; SetTracePosition is what
    // moves it.
    if (!pTrace->bRunning) {
        pTrace->bRunning = true;
        pTrace->vHead = vPosition;
    }
    pTrace->bFading = false;
    pTrace->nColour = nColour;
}
void EffectGlue::SetTracePosition(CTraceEffect* pTrace, const CVector3& vPosition) {
    if (pTrace != nullptr) pTrace->vHead = vPosition;
}
void EffectGlue::FadeOutTrace(CTraceEffect* pTrace) {
    // bRunning stays set during the fade, so a later StartTrace resumes from the present head.
    if (pTrace != nullptr) pTrace->bFading = true;
}
void EffectGlue::ShowAfterBurner(CAfterBurnerEffect* pBurner, float fSize, float fBrightness,
                                 const CMatrix4& world) {
    if (pBurner == nullptr) return;
    pBurner->bVisible = true;
    pBurner->fSize = fSize;
    pBurner->fBrightness = fBrightness;
    pBurner->world = world;
}
void EffectGlue::HideAfterBurner(CAfterBurnerEffect* pBurner) {
    // Size, brightness and matrix keep their last values while hidden.
    if (pBurner != nullptr) pBurner->bVisible = false;
}
