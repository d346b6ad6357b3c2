/*
 * Answers the application's questions about its surroundings from a settings record and logs the
 * calls that would draw, send or play something. A test changes the answers through Get, runs the
 * code under test and reads the log back in call order. Queries leave no entry, so an expected
 * list holds just actions. Log, settings, soldiers and sound handles are shared state that
 * outlives a test, so Reset has to run between tests, while ClearCalls empties the log and keeps
 * the rest.
 */
#include "game/app/tests/fakes/AppOwnersFake.h"

#include <cstdio>
#include <memory>
#include <set>

#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/SoldierSession.h"

#include "engine/math/Frustum.h"
#include "engine/math/Plane.h"

namespace {

app_fake::Settings s_settings;
std::vector<std::string> s_calls;
// Owns the soldiers through pointers, so their addresses stay the same when the vector grows.
std::vector<std::unique_ptr<CChar>> s_chars;
CChar* s_pOwn = nullptr;
// Holds the handles of looping sounds that have not been stopped. Single sounds are not entered.
std::set<int> s_playing;
int s_nNextHandle = 0;

// Lets the Owners and Render functions below, which are defined outside app_fake, log with a plain
// Record call.
void Record(std::string call) {
    app_fake::Record(std::move(call));
}

}  // namespace

namespace app_fake {

Settings& Get() {
    return s_settings;
}
// Returns a copy, so a list that a test holds does not change when more calls arrive or the log is
// cleared.
std::vector<std::string> Calls() {
    return s_calls;
}
std::vector<std::string> CallsStartingWith(const char* szPrefix) {
    std::vector<std::string> out;
    for (const std::string& call : s_calls)
        if (call.rfind(szPrefix, 0) == 0) out.push_back(call);
    return out;
}
void Record(std::string call) {
    s_calls.push_back(std::move(call));
}
void ClearCalls() {
    s_calls.clear();
}
// Destroys the soldiers, so pointers from NewChar are invalid afterwards. The fog distances and
// the water switch are globals of the application, reset here because frame tests change them.
void Reset() {
    s_settings = Settings{};
    s_calls.clear();
    s_chars.clear();
    s_pOwn = nullptr;
    s_playing.clear();
    s_nNextHandle = 0;
    g_fFogNear = 0.0f;
    g_fFogFar = 0.0f;
    g_bWaterEnable = 0;
}
// The caller gets a borrowed pointer that is valid until the next Reset. The soldier becomes
// neither the own one nor the local one by this call.
CChar* NewChar(int nSlot) {
    s_chars.push_back(std::make_unique<CChar>());
    s_chars.back()->m_nSlot = nSlot;
    return s_chars.back().get();
}
void SetOwnChar(CChar* pChar) {
    s_pOwn = pChar;
}
int PlayingSounds() {
    return static_cast<int>(s_playing.size());
}

}  // namespace app_fake

CChar* Owners::GetOwnChar() {
    return s_pOwn;
}
// When two soldiers share a slot, the one created first is returned. An unused slot gives null.
CChar* Owners::GetCharInSlot(int nSlot) {
    for (auto& p : s_chars)
        if (p->m_nSlot == nSlot) return p.get();
    return nullptr;
}
bool Owners::IsEditActive() {
    return s_settings.bEditActive;
}
bool Owners::HasSession() {
    return s_settings.bSession;
}
bool Owners::IsSpectating() {
    return s_settings.bSpectating;
}
int Owners::GetLocalSlot() {
    return s_settings.nLocalSlot;
}
int Owners::GetRoomPlayerLimit() {
    return s_settings.nPlayerLimit;
}
int Owners::GetRoomMode() {
    return s_settings.nRoomMode;
}
bool Owners::IsRoomCreator() {
    return s_settings.bRoomCreator;
}
// Slots outside 0 to 63 count as empty, so the settings array is never read out of range.
// GetSlotTeam answers -1 for them.
bool Owners::IsSlotOccupied(int nSlot) {
    return nSlot >= 0 && nSlot < 64 && s_settings.occupied[nSlot];
}
int Owners::GetSlotTeam(int nSlot) {
    return nSlot >= 0 && nSlot < 64 ? s_settings.teams[nSlot] : -1;
}
int Owners::GetPingMilliseconds() {
    return s_settings.nPing;
}
void Owners::MarkOwnUserRecord() {
    Record("MarkOwnUserRecord");
}
void Owners::SendGameCommand(int nCommand, int nParam0, int nParam1) {
    Record("SendGameCommand " + std::to_string(nCommand) + " " + std::to_string(nParam0) + " " +
           std::to_string(nParam1));
}
void Owners::SendLeaveCommand(int nUnit, const int values[4]) {
    Record("SendLeaveCommand " + std::to_string(nUnit) + " " + std::to_string(values[0]) + " " +
           std::to_string(values[1]) + " " + std::to_string(values[2]) + " " + std::to_string(values[3]));
}
// The position is not logged, so a test can check just the four numbers.
void Owners::SendLockOnEvent(int nRiderSlot, int nMode, int nWeaponKind, int nItem, const CVector3&) {
    Record("SendLockOnEvent " + std::to_string(nRiderSlot) + " " + std::to_string(nMode) + " " +
           std::to_string(nWeaponKind) + " " + std::to_string(nItem));
}
bool Owners::IsRainReflectionOn() {
    return s_settings.bRainReflectionOn;
}
bool Owners::HasSceneTree() {
    return s_settings.bSceneTree;
}
void Owners::SceneTreeFrustumTest(const CFrustum&) {
    Record("SceneTreeFrustumTest");
}
void Owners::ClearSceneOccluders() {
    Record("ClearSceneOccluders");
}
void Owners::AddSceneOccluder(const CFrustum& occluder) {
    // Logs the first plane alone, which is enough to tell occluders apart by their facing and
    // distance.
    const CPlane& p = occluder.planes[0];
    char sz[96];
    // + 0.0f: a negative zero prints as 0.00.
    std::snprintf(sz, sizeof sz, "AddSceneOccluder %.2f %.2f %.2f %.2f", p.a + 0.0f, p.b + 0.0f, p.c + 0.0f,
                  p.d + 0.0f);
    Record(sz);
}
bool Owners::TraceScene(const CVector3&, const CVector3&, float* pfDistance) {
    // A negative setting means that the ray hits nothing, and the distance is then left untouched.
    // Zero is a hit at the start point.
    if (s_settings.fTraceHit < 0.0f) return false;
    if (pfDistance) *pfDistance = s_settings.fTraceHit;
    return true;
}
void Owners::SetTerrainVisibility(const CPlane&, float fDistance) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "SetTerrainVisibility %.1f", fDistance);
    Record(sz);
}
int Owners::GetTerrainProperty(const CVector3&) {
    return s_settings.nTerrainProperty;
}
bool Owners::GetTerrainHeightMirrored(float, float, float* pfHeight) {
    // Without terrain the caller's height keeps its old value. GetTerrainHeight gives the same
    // answer, as both read one setting.
    if (!s_settings.bTerrain) return false;
    *pfHeight = s_settings.fTerrainHeight;
    return true;
}
int Owners::ListShownWindows(int* pIds, int nMax) {
    int n = 0;
    // Returns the number of ids written, not the number of windows shown: five windows with room
    // for three give 3.
    for (int nId : s_settings.shownWindows)
        if (n < nMax) pIds[n++] = nId;
    return n;
}
int Owners::PlaySound2D(int nIndex, bool bLoop) {
    Record("PlaySound2D " + std::to_string(nIndex) + (bLoop ? " loop" : ""));
    // Handles count up from 0 over 2D and 3D sounds alike. Only a loop enters the playing set, so
    // a single sound reads as finished straight after it starts.
    const int nHandle = s_nNextHandle++;
    if (bLoop) s_playing.insert(nHandle);
    return nHandle;
}
int Owners::PlaySound3D(int nIndex, const CVector3&) {
    Record("PlaySound3D " + std::to_string(nIndex));
    return s_nNextHandle++;
}
bool Owners::IsSoundPlaying(int nHandle) {
    return s_playing.count(nHandle) != 0;
}
void Owners::StopSound(int nHandle) {
    Record("StopSound");
    // Erasing a handle that is not in the set does nothing, but the call has been logged all the
    // same.
    s_playing.erase(nHandle);
}
bool Owners::HasSoundManager() {
    return s_settings.bSoundManager;
}
void Owners::UpdateSoundListener() {
    Record("UpdateSoundListener");
}
bool Owners::HasMessageFont() {
    return s_settings.bMessageFont;
}
bool Owners::IsResultWindowShown() {
    return s_settings.bResultWindowShown;
}
void Owners::DrawSystemMessage(float fTop, float fBottom, float, float fAlpha, const char* szText) {
    char sz[300];
    // Edges are rounded to one decimal, so 4.6875 is logged as 4.7. The third float is left out,
    // and text too long for the buffer is cut off by snprintf.
    std::snprintf(sz, sizeof sz, "DrawSystemMessage %.1f %.1f %.2f %s", fTop, fBottom, fAlpha, szText);
    Record(sz);
}
void Owners::RestoreSoldierBuffers() {
    Record("RestoreSoldierBuffers");
}
void Owners::ReleaseSoldierBuffers() {
    Record("ReleaseSoldierBuffers");
}
void Render::RestoreRenderPasses(CRenderer*) {
    Record("RestoreRenderPasses");
}
void Render::InvalidateRenderPasses() {
    Record("InvalidateRenderPasses");
}
bool Owners::IsLevelPanelShown() {
    return s_settings.bLevelPanelShown;
}

// The entry is the bare function name without its namespace, so tests expect "RenderBackground"
// and not "Render::RenderBackground".
#define KV_RECORDING_CALL(ns, name) \
    void ns::name() {               \
        Record(#name);              \
    }
KV_RECORDING_CALL(Render, RenderBackground)
KV_RECORDING_CALL(Render, RenderCrossHair)
KV_RECORDING_CALL(Render, RenderControlPoints)
KV_RECORDING_CALL(Render, RenderEngageGauges)
KV_RECORDING_CALL(Render, RenderScreenShotFrame)
#undef KV_RECORDING_CALL

void Render::RenderUI() {
    // Logged before the callback runs, so the entry is there even if the callback ends the scene.
    // The callback lets a test act in the middle of a frame.
    Record("RenderUI");
    if (s_settings.onRenderUI) s_settings.onRenderUI();
}

// The soldier passed in is not logged, so the entry shows that the call was made but not for whom.
#define KV_RECORDING_CHAR_CALL(name) \
    void Owners::name(CChar*) {      \
        Record(#name);               \
    }
KV_RECORDING_CHAR_CALL(AlightSoldier)
#undef KV_RECORDING_CHAR_CALL

#define KV_RECORDING_VOID(name) \
    void Owners::name() {       \
        Record(#name);          \
    }
KV_RECORDING_VOID(RestoreLevelBuffers)
KV_RECORDING_VOID(ReleaseLevelBuffers)
KV_RECORDING_VOID(ShowQuitDialog)
KV_RECORDING_VOID(CullDecorations)
#undef KV_RECORDING_VOID

// The heads-up display's weapon bar, which the weapon-slot keys show (soldier/services).
void SoldierHud::ShowWeaponBar(int nSlot) {
    Record("ShowWeaponBar " + std::to_string(nSlot));
}

void Owners::ToggleExitDialog(const char* szTextId) {
    Record(std::string("ToggleExitDialog ") + szTextId);
}
int Owners::GetRoomNumber() {
    return s_settings.nRoomNumber;
}
bool Owners::IsConnectedFromServerList() {
    return s_settings.bFromServerList;
}
bool Owners::IsQuickSelectShown() {
    return s_settings.bQuickSelect;
}
int Owners::GetChannelType() {
    return s_settings.nChannelType;
}
int Owners::GetUserLevel() {
    return s_settings.nUserLevel;
}
bool Owners::GetTerrainHeight(float, float, float* pfHeight) {
    if (!s_settings.bTerrain) return false;
    *pfHeight = s_settings.fTerrainHeight;
    return true;
}
void Owners::AnimateFlags(float) {
    Record("AnimateFlags");
}
