/*
 * Runs the client's frame update: it samples the movement keys, picks and moves the camera, and
 * rebuilds the view frustum. A blocking window shows the cursor, no soldier in view gives the free
 * camera, and otherwise the camera follows the soldier. The soldier's branch also advances the
 * supply timers of a watched soldier or checks the dead zone for the player's own. Key states and
 * the cursor count are globals shared with the game's key handlers, so both sides must keep to the
 * same rules.
 */
#include "game/update/ClientUpdate.h"

#include <kv/win32/Cursor.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <cstdio>

#include "engine/camera/Camera.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/app/AppOwners.h"
#include "game/app/GameApp.h"
#include "game/app/GameAppGlobals.h"
#include "game/app/UpdatePasses.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "game/update/SupplyState.h"
#include "game/world/CameraShake.h"
#include "screens/ingame/HudWnd.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharSupply.h"
#include "soldier/chars/LocalSoldier.h"
#include "soldier/chars/SoldierList.h"

// The idle time the window procedure keeps (reset by input, read by the idle check).
extern float g_fIdleTime;

MovementKeyState g_MovementKeys[kMovementKeyCount];
int g_nCursorDisplayCount = 0;
DeadZoneState g_DeadZone;
SupplyState g_SupplyState;

namespace {

// Indexed by EMovementKey, so the order W, S, A, D, E, C must match that enumeration.
constexpr int kMovementVirtualKeys[kMovementKeyCount] = {'W', 'S', 'A', 'D', 'E', 'C'};
constexpr int kPlayWindows[] = {109, 5000, 5100, 5200, 5300, 5400, 40999};
constexpr int kDeadZoneBit = 8;
constexpr int kDeadZoneSeconds = 10;
constexpr short kWarningPicture = 0;  // the first picture of the announcement atlas
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kDefaultFovRadians = 1.0472f;

// ShowCursor moves a system-wide counter and the cursor shows at zero or above. Calling it only at
// -1 takes the counter back to 0 once; a call on every frame would drive it up and make hiding
// take as many calls.
void ShowCursorIfHidden() {
    if (g_nCursorDisplayCount == -1) g_nCursorDisplayCount = ShowCursor(TRUE);
}

void HideCursorIfShown() {
    if (g_nCursorDisplayCount >= 0) g_nCursorDisplayCount = ShowCursor(FALSE);
}

float FarPlaneFactor(int nWorldDetail) {
    return nWorldDetail == 0 ? 0.5f : nWorldDetail == 1 ? 0.75f : 1.0f;
}

// Zooming out runs at 360 degrees a second and zooming in at 180, each stopped at its limit. Going
// from 60 to 15 degrees takes 0.25 seconds, and the way back half of that.
void StepFieldOfView(float fFrameTime) {
    if (!g_bZoomed)
        g_fFieldOfView = std::min(60.0f, g_fFieldOfView + 360.0f * fFrameTime);
    else
        g_fFieldOfView = std::max(g_fZoomFieldOfView, g_fFieldOfView - 180.0f * fFrameTime);
}

void UpdateFreeCamera(CRenderer* pRenderer, float fElapsed) {
    HideCursorIfShown();
    const MovementKeyState* k = g_MovementKeys;
    int nResult = g_pCamera->MoveFreeFly(k[kKeyW].held, k[kKeyS].held, k[kKeyA].held, k[kKeyD].held,
                                         k[kKeyE].held, k[kKeyC].held, fElapsed);
    g_pCamera->m_fDistance = 1.0f;
    if (nResult >= 0) nResult = g_pCamera->UpdateMouseLook(nullptr, nullptr);
    // A negative result from moving or from the mouse look asks the main window to close; the
    // mouse look is skipped once the move has failed.
    if (nResult < 0 && g_hMainWnd) (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
    pRenderer->SetupCamera(g_pCamera);
    g_vCameraPosition = g_pCamera->m_vEye;
    if (CChar* pOwn = Owners::GetOwnChar()) (void)ControlLocalChar(pOwn);
}

// Without an own soldier the camera follows the watched one and the supply timers run for him.
// With one, the camera follows the player's soldier and the dead zone is checked.
void UpdateSoldierCamera(CRenderer* pRenderer) {
    CChar* pOwn = Owners::GetOwnChar();
    if (!pOwn) {
        const CChar* pWatched = g_pLocalChar;
        if (pWatched && pWatched->m_nStance == CChar::kStanceRiding && pWatched->m_nMove != CChar::kMoveDead)
            (void)Physic::UpdateCameraForPhysicUnit();
        else
            (void)UpdateWatchedCharCamera(g_pLocalChar);
        UpdateSupplyTimers(g_pLocalChar);
        g_vCameraPosition = g_pCamera->m_vEye;
    } else {
        HideCursorIfShown();
        // The pending kick passes into the recoil angle at up to 360 degrees a second. With a kick
        // of 10 and a frame of 0.02 seconds, 7.2 moves now and the remaining 2.8 next frame; the
        // minimum keeps the kick from going below zero.
        if (g_pCamera->m_fViewKick > 0.0f) {
            const float fStep = std::min(g_pCamera->m_fViewKick, 360.0f * g_fFrameTime);
            g_pCamera->m_fViewKick -= fStep;
            g_pCamera->m_fRecoilAngle += fStep;
        }
        if (pOwn->m_nStance == CChar::kStanceRiding && pOwn->m_nMove != CChar::kMoveDead) {
            (void)Physic::UpdateCameraForPhysicUnit();
            (void)UpdateVehicleSupply(pOwn);
        } else {
            (void)UpdateLocalCharCamera(pOwn);
            (void)SendCharState();
            g_vCameraPosition = g_pCamera->m_vEye;
        }
        Update::CheckDeadZone(pOwn);
    }
    StepFieldOfView(g_fFrameTime);
    // The ratio is 1 at the normal 60 degrees. Zoomed to 15 it is 0.25, which cuts the mouse
    // sensitivity to a quarter and raises the terrain detail factor to 4.
    const float fRatio = g_fFieldOfView / 60.0f;
    g_fTerrainDetailFactor = 1.0f / fRatio;
    g_pCamera->m_fYawSensitivity = g_Option.m_fMouseSensitive * fRatio * 0.16f;
    g_pCamera->m_fPitchSensitivity = fRatio * g_Option.m_fMouseSensitive * 0.25f;
    g_pCamera->m_fFov = g_fFieldOfView * kDegreesToRadians;
    (void)ApplyCameraShake(g_fFrameTime, g_pCamera);
    pRenderer->SetupCamera(g_pCamera);
    // The zoomed angle is needed only for the SetupCamera call above. Afterwards the camera
    // returns to 60 degrees in radians with its up vector along y, so neither carries over into
    // the next frame.
    g_pCamera->m_fFov = kDefaultFovRadians;
    g_pCamera->SetUp(0.0f, 1.0f, 0.0f);
}

// A window open over a level before its first view (the start-up picture over the training room)
// leaves the camera where it was made, its eye on its target: no view at all behind the window. The
// camera goes to the own soldier's eyes (or, without one, where its angles put it), without input.
void PlaceUnplacedCamera(CRenderer* pRenderer) {
    CCamera& cam = *g_pCamera;
    // The length is squared, so the limit means a distance of 0.001. A camera with a real view
    // direction is left alone.
    if (cam.m_vEye.Subtract(cam.m_vTarget).LengthSq() > 1e-6f) return;
    if (CChar* pOwn = Owners::GetOwnChar())
        (void)PlaceCameraAtCharEyes(pOwn);
    else
        cam.Orbit(0.0f, 0.0f, nullptr);
    pRenderer->SetupCamera(g_pCamera);
}

}  // namespace

// Both results are nonzero, so callers must compare with 1 and not test for truth. At most 64
// shown windows are looked at.
int IsBlockingWindowOpen() {
    int ids[64];
    const int nCount = Owners::ListShownWindows(ids, 64);
    for (int i = 0; i < nCount; ++i)
        if (std::find(std::begin(kPlayWindows), std::end(kPlayWindows), ids[i]) == std::end(kPlayWindows))
            return 1;
    return -1;
}

void UpdateSupplyTimers(CChar* pChar) {
    if (!pChar) return;
    // This timer has no cooldown here: reaching its duration clears the flag and the time
    // together.
    SupplyState& first = g_SupplyState;
    if (first.flag) {
        first.timer += g_fFrameTime;
        if (first.timer >= first.duration) {
            first.flag = false;
            first.timer = 0.0f;
        }
    }
    // The ammunition and healing timers are the soldier's supply values.
    using namespace SoldierSupply;
    struct SupplyKind {
        std::uint8_t* pFlag;
        float* pTime;
        const float* pDuration;
        float* pCooldown;
        float fCooldown;
        float fStep;
    };
    // While riding, the ammunition clock runs at three quarters speed, so a supply of 9 seconds
    // takes 12. Finishing starts a cooldown of 20 seconds for ammunition and 2 for healing.
    const SupplyKind kinds[2] = {
        {&g_bAmmoSupplying, &g_fAmmoSupplyTime, &g_fAmmoSupplyDuration, &g_fAmmoSupplyCooldown, 20.0f,
         pChar->m_nStance == CChar::kStanceRiding ? g_fFrameTime * 0.75f : g_fFrameTime},
        {&g_bHealing, &g_fHealTime, &g_fHealDuration, &g_fHealCooldown, 2.0f, g_fFrameTime}};
    for (const SupplyKind& k : kinds) {
        if (*k.pFlag != 0) {
            *k.pTime += k.fStep;
            if (*k.pTime >= *k.pDuration) {
                *k.pFlag = 0;
                *k.pTime = 0.0f;
                *k.pCooldown = k.fCooldown;
            }
        }
        // This follows the completion step, so a cooldown that has just started already loses the
        // current frame's time.
        if (*k.pCooldown > 0.0f) *k.pCooldown = std::max(0.0f, *k.pCooldown - g_fFrameTime);
    }
}

void Update::UpdateClient() {
    CProfilerScope profile("Update::UpdateClient");
    if (!AppLinks::IsEngineDataLoaded() || !g_pGameApp || !g_pCamera) return;
    CRenderer* pRenderer = g_pGameApp;
    const float fElapsed = pRenderer->m_fElapsedTime;
    const bool bEdit = Owners::IsEditActive();
    for (int i = 0; i < kMovementKeyCount; ++i) {
        MovementKeyState& key = g_MovementKeys[i];
        // The high bit means the key is down now. While an edit field is active the movement keys
        // count as released, so typing does not move anything.
        key.held = !bEdit && (GetAsyncKeyState(kMovementVirtualKeys[i]) & 0x8000) != 0;
        // The key handlers start the tap count and this loop ends it: a single tap older than the
        // double-tap window is forgotten, so a late second press counts as a first one.
        if (key.tapCount > 0) {
            key.tapTimer += fElapsed;
            if (key.tapTimer > kDoubleTapSeconds) {
                key.tapCount = 0;
                key.tapTimer = 0.0f;
            }
        }
    }
    g_fIdleTime += fElapsed;
    // Worked out from the fog distance each frame, so a changed detail option takes effect at
    // once. The lowest setting sees half as far, the next three quarters.
    g_pCamera->m_fFar = g_fFogFar * FarPlaneFactor(g_Option.m_nWorldDetail);
    g_fTerrainDetailFactor = 1.0f;
    if (IsBlockingWindowOpen() == 1) {
        ShowCursorIfHidden();
        PlaceUnplacedCamera(pRenderer);
    } else if (!g_pLocalChar) {
        UpdateFreeCamera(pRenderer, fElapsed);
    } else {
        UpdateSoldierCamera(pRenderer);
    }
    // Built after the camera branches, because they call SetupCamera and the frustum must match
    // the view of this frame.
    g_Frustum.Build(pRenderer->m_matView, pRenderer->m_matProj);
}

// Handles two separate dangers: being more than one unit below the terrain, and standing on
// terrain whose property has the dead-zone bit. The first reports to the server repeatedly, the
// second runs a countdown that ends in one command.
void Update::CheckDeadZone(CChar* pChar) {
    CProfilerScope profile("Update::CheckDeadZone");
    const CChar* p = pChar;
    if (!g_bLevelLoaded.load(std::memory_order_acquire) || !p || p->m_nMove == CChar::kMoveDead) return;
    const int nProperty = Owners::GetTerrainProperty(p->m_vPos);
    float fHeight = 0.0f;
    const bool bHeight = Owners::GetTerrainHeightMirrored(p->m_vPos.x, p->m_vPos.z, &fHeight);
    // Below the ground: the server is told when it starts and then once a second, not every frame.
    const bool bBelow = bHeight && p->m_vPos.y < fHeight - 1.0f;
    if (bBelow) {
        g_DeadZone.sinceBelowCommand += g_fFrameTime;
        if ((!g_DeadZone.below || g_DeadZone.sinceBelowCommand >= 1.0f) && Owners::HasSession()) {
            Owners::SendGameCommand(157, 0, 5);
            g_DeadZone.sinceBelowCommand = 0.0f;
        }
    }
    g_DeadZone.below = bBelow;
    // Leaving the zone resets the whole countdown and stops the looping sound, so coming back
    // starts from the beginning.
    if (!(nProperty & kDeadZoneBit)) {
        g_DeadZone.seconds = 0;
        g_DeadZone.timer = 0.0f;
        if (g_DeadZone.loopSound != -1 && Owners::IsSoundPlaying(g_DeadZone.loopSound))
            Owners::StopSound(g_DeadZone.loopSound);
        g_DeadZone.loopSound = -1;
        return;
    }
    // After the last count the seconds stand at 11, which keeps the countdown silent until the
    // soldier leaves the zone.
    if (g_DeadZone.seconds > kDeadZoneSeconds) return;
    g_DeadZone.timer += g_fFrameTime;
    // Whole seconds are taken off one at a time, so a long frame loses none: 2.5 seconds count two
    // and leave 0.5 for the next frame.
    while (g_DeadZone.timer >= 1.0f && g_DeadZone.seconds <= kDeadZoneSeconds) {
        g_DeadZone.timer -= 1.0f;
        if (g_DeadZone.seconds == 0) {
            (void)Owners::PlaySound3D(151, p->m_vPos);
            if (g_DeadZone.loopSound == -1 || !Owners::IsSoundPlaying(g_DeadZone.loopSound))
                g_DeadZone.loopSound = Owners::PlaySound2D(128, true);
            g_HudWnd.SetAnnouncement(kWarningPicture);
        }
        ++g_DeadZone.seconds;
        // The first counted second shows 10 and the tenth shows 1. The eleventh shows no line and
        // sends the command instead, if there is a session.
        if (g_DeadZone.seconds <= kDeadZoneSeconds) {
            char szLine[256];
            std::snprintf(szLine, sizeof szLine, "%s (%d%s)", GetScriptString("m408").c_str(),
                          kDeadZoneSeconds + 1 - g_DeadZone.seconds, GetScriptString("m408_1").c_str());
            (void)g_HudWnd.AddMessageLine(szLine, 255, 64, 64);
        } else if (Owners::HasSession()) {
            Owners::SendGameCommand(157, 0, 5);
        }
    }
}
