/*
 * Takes the main window's messages and passes each one along a fixed chain: idle time, socket
 * events, window manager, camera, application object, then the handlers here. Socket events and
 * messages taken by the window manager end the chain early; a close goes on regardless. Log lines
 * from other threads come in as WM_LOG_MESSAGE and meet direct calls in WriteLogLine. Closing only
 * sets g_bQuit, which the main loop reads at the start of its next pass.
 */
#include "game/client/PostMan.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameKeys.h"
#include "game/client/MainLoop.h"
#include "game/leveldata/LevelData.h"
#include "game/loading/GameManagers.h"
#include "game/loading/LoadingThread.h"
#include "game/services/GUI.h"
#include "game/services/IMEInput.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "physics/world/UnitWeapon.h"
#include "screens/ingame/HudWnd.h"
#include "screens/lobby/LobbyMenu.h"
#include "soldier/chars/SoldierList.h"
#include "ui/console/Console.h"
#include "ui/toolkit/WindowManager.h"

#include <kv/text/Ansi.h>
#include <kv/win32/Cursor.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>
#include <kv/win32/Window.h>

#include <cstdio>
#include <cstring>
#include <string>

float g_fIdleTime = 0.0f;
char g_szStatusText[kStatusTextSize] = "Blank";
float g_fViewDistance = 0.0f;
CIdleMouse g_IdleMouse;

namespace {

constexpr float kIdleTimeout = 180.0f;
constexpr float kWheelStep = 25.0f;
constexpr float kWheelFar = 5000.0f;
constexpr int kKeyClickList = 0, kKeyClickSound = 122;
constexpr int kHudRed = 255, kHudGreen = 64, kHudBlue = 64;

// The word is sign-extended because mouse coordinates can be negative: 0xFFFF gives -1, not 65535.
int16_t X(LPARAM lParam) {
    return static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFF));
}
int16_t Y(LPARAM lParam) {
    return static_cast<int16_t>(static_cast<uint16_t>((lParam >> 16) & 0xFFFF));
}

// Movement is measured from the stored position, not from the previous message, so one pixel of
// jitter does not count but a slow drift does: from x = 100, a move to 101 changes nothing, and
// 102 resets the time and becomes the new reference. The first move only stores its position.
void UpdateIdleTime(UINT msg, LPARAM lParam) {
    if (msg == WM_KEYDOWN || msg == WM_CHAR) {
        g_fIdleTime = 0.0f;
        return;
    }
    if (msg != WM_MOUSEMOVE) return;
    const int x = X(lParam), y = Y(lParam);
    if (!g_IdleMouse.bSet) {
        g_IdleMouse = {x, y, true};
        return;
    }
    const int dx = x - g_IdleMouse.x, dy = y - g_IdleMouse.y;
    if (dx > 1 || dx < -1 || dy > 1 || dy < -1) {
        g_fIdleTime = 0.0f;
        g_IdleMouse.x = x;
        g_IdleMouse.y = y;
    }
}

// The console window has no terminal of its own yet, so every line is also copied to stderr as
// UTF-8 (the line itself stays in the code page).
void CopyToStderr(const char* szLine) {
    std::string utf8;
    // A line that cannot be converted is printed in its own bytes rather than lost.
    const char* szOut = platform::AnsiToUtf8(szLine, utf8) ? utf8.c_str() : szLine;
    std::fprintf(stderr, "%s\n", szOut);
}

// The message carries only a pointer, so the text must live until the message is handled.
// SendMessageA ensures this by waiting; a posted message would not.
void HandleLogLine(WPARAM wParam, LPARAM nChannel) {
    WriteLogLine(reinterpret_cast<const char*>(wParam), nChannel);
}

}  // namespace

void WriteLogLine(const char* szText, LPARAM nChannel) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    char szLine[kStatusTextSize];
    if (FormatLogLine(szLine, sizeof szLine, szText, nChannel, st) < 0) return;
    // Both buffers hold kStatusTextSize bytes, so the line and its NUL fit.
    std::memcpy(g_szStatusText, szLine, std::strlen(szLine) + 1);
    CopyToStderr(szLine);
    if (g_pConsole) (void)g_pConsole->AddLine(szLine, false);
    // The high bit of GetAsyncKeyState means the key is down now. The HUD gets the bare text,
    // without stamp and tag.
    if (nChannel == kLogNetwork && g_bLevelLoaded.load(std::memory_order_acquire) &&
        (GetAsyncKeyState('N') & 0x8000) != 0) {
        if (CHudWnd* pHud = CHudWnd::GetInstance())
            (void)pHud->AddMessageLine(szText, kHudRed, kHudGreen, kHudBlue);
    }
}

// The call returns after the line has been handled, so a temporary string may be passed. Before
// the window exists, the line is written on the caller's own thread.
void ClientLog(const char* szText, LPARAM nChannel) {
    if (g_hMainWnd)
        (void)SendMessageA(g_hMainWnd, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(szText), nChannel);
    else
        WriteLogLine(szText, nChannel);
}

namespace {

// Each message moves the distance by one step of 25, whatever the size of its delta: towards the
// user is farther, away is nearer. Starting from 0, the distance goes up to 5000 and comes back
// down to 25, but not to 0.
void HandleWheel(WPARAM wParam) {
    if (!g_bLevelLoaded.load(std::memory_order_acquire) || g_pLocalChar != nullptr) return;
    if (GET_WHEEL_DELTA_WPARAM(wParam) < 0) {
        if (g_fViewDistance < kWheelFar) g_fViewDistance += kWheelStep;
    } else if (g_fViewDistance > kWheelStep) {
        g_fViewDistance -= kWheelStep;
    }
    if (g_pCamera) g_pCamera->m_fDistance = g_fViewDistance;
}

}  // namespace

bool IsIdleTimeout() {
    return g_fIdleTime >= kIdleTimeout;
}

LRESULT PostMan(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Runs before any routing, so input that a window takes still counts as activity.
    UpdateIdleTime(msg, lParam);
    if (msg == WM_GAME_SOCKET) return 1;
    if (msg == WM_AUTH_SOCKET) {
        if (g_pAuthConnection) g_pAuthConnection->OnSocketEvent(wParam, lParam);
        return 1;
    }
    if (msg == WM_KEYDOWN) {
        if (CIMEInput* pIme = GUI::GetIME(); pIme && pIme->m_pFocusEdit != nullptr)
            (void)PlaySound2D(kKeyClickList, kKeyClickSound, false);
    }
    // A window that takes a message keeps it from the game, except a close: a modal box answers
    // every message as its own, and the end of the program must not wait for its answer.
    const bool bClose = msg == WM_CLOSE || msg == WM_DESTROY || msg == WM_QUIT;
    if (GUI::MsgProc(hWnd, msg, wParam, lParam) == 2 && !bClose) return 1;
    if (g_pCamera) (void)g_pCamera->HandleMessage(hWnd, msg, wParam, lParam);
    // The renderer releases its device on a close, and a loader still running makes its textures
    // through that device: it ends first (a map load asked to stop, the engine data run to their
    // end), as at the shut-down.
    if (msg == WM_CLOSE) StopLoadingThread();
    if (g_pGameApp) (void)g_pGameApp->HandleMessage(hWnd, msg, wParam, lParam);

    if (msg == WM_LOG_MESSAGE) HandleLogLine(wParam, lParam);
    if (msg == WM_UNIT_WEAPON_FIRE)
        (void)OnUnitWeaponFire(reinterpret_cast<CPhysicUnit*>(wParam), static_cast<int>(lParam));

    // WM_KEYUP is 0x0101, so the close, focus and key messages fall in this branch, while WM_CHAR
    // (0x0102), the mouse messages and the program's own go to the second switch.
    if (msg <= WM_KEYUP) {
        switch (msg) {
            case WM_DESTROY:
            case WM_CLOSE:
            case WM_QUIT:
                g_bQuit = 1;
                break;
            case WM_SETFOCUS:
                if (g_pGameApp) {
                    // ClipCursor takes screen coordinates, so the box starts at the primary
                    // screen's top left corner and is as large as the back buffer.
                    const RECT rc{0, 0, static_cast<LONG>(g_pGameApp->m_d3dsdBackBuffer.Width),
                                  static_cast<LONG>(g_pGameApp->m_d3dsdBackBuffer.Height)};
                    ClipCursor(&rc);
                }
                break;
            case WM_KILLFOCUS:
                // Frees the cursor for other programs while this window lacks the focus.
                ClipCursor(nullptr);
                break;
            case WM_KEYDOWN:
                OnKeyDown(wParam, lParam);
                break;
            case WM_KEYUP:
                OnKeyUp(wParam);
                break;
            default:
                break;
        }
        // A close only asks for the end: the window stays until the shut-down has released the
        // renderer on it, so the device never outlives its window and the shut-down's lines are
        // still logged.
        if (msg == WM_CLOSE) return 0;
        return DefWindowProcA(hWnd, msg, wParam, lParam);
    }
    switch (msg) {
        case WM_MOUSEMOVE:
            OnMouseMove(wParam, lParam);
            break;
        case WM_LBUTTONUP:
            OnLButtonUp(wParam, lParam);
            break;
        case WM_RBUTTONDOWN:
            OnRButtonDown(wParam, lParam);
            break;
        case WM_MOUSEWHEEL:
            HandleWheel(wParam);
            break;
        default:
            break;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// Handles WM_UNIT_WEAPON_FIRE. The answer is 1 whether or not a shot was fired; a null unit, no
// local seat or no muzzle data just ends it.
int OnUnitWeaponFire(CPhysicUnit* pUnit, int nWeaponRow) {
    if (pUnit == nullptr) return 1;
    const int nSeat = Physic::GetLocalSeat(pUnit);
    if (nSeat == -1) return 1;
    int nBytes = 0;
    uint16_t nShotCounter = 0;
    if (!Physic::GetSeatWeaponMuzzles(pUnit, nSeat, nWeaponRow, &nBytes, &nShotCounter)) return 1;
    // Guards the remainder below: fewer than 4 bytes would make zero muzzles and a division by
    // zero.
    if (nBytes < 4) return 1;
    const int nMuzzles = nBytes / 4;
    // The shot counter takes the muzzles in turn: 12 bytes are 3 muzzles, and counter 7 picks
    // muzzle 1, counter 8 muzzle 2.
    const int nMuzzle = nMuzzles == 1 ? 0 : nShotCounter % nMuzzles;
    const int nShooter = g_pClientSession ? g_pClientSession->ownSlot.slotIndex : 0;
    Physic::FireUnitWeapon(pUnit, nSeat, nWeaponRow, nMuzzle, nShooter, 0);
    return 1;
}

void OnMouseMove(WPARAM wParam, LPARAM lParam) {
    (void)LobbyMenuHoverTest(wParam, lParam);
}

void OnLButtonUp(WPARAM wParam, LPARAM lParam) {
    OnLobbyMenuClick(wParam, lParam);
}

void OnRButtonDown(WPARAM, LPARAM) {
    if (g_pLocalChar) ToggleScopeZoom(g_pLocalChar);
}
