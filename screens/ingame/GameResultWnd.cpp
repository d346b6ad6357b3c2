/*
 * Runs the life of the result window: building its controls, timing its stay and leaving the game
 * when it closes. SetShown stores the start time, winning team and final result, and Render then
 * works from them in each frame: it picks the close button, runs the timers, fits the controls to
 * the screen and hands over to one of two layouts. A nonzero final result decides between leaving
 * the game and starting the next round. A click and the final timer both end in LeaveFinishedGame.
 * Create must succeed before the window is rendered, and hiding it resets the clock that drives
 * the slides.
 */
#include "screens/ingame/GameResultWnd.h"

#include <kv/win32/Time.h>

#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/StartCamera.h"
#include "net/commands/GameCommand.h"
#include "net/services/EquipGrid.h"
#include "net/services/LobbyScreens.h"
#include "net/services/SessionScreens.h"
#include "net/services/SpawnMapWnd.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "render/effects/DamageEffect.h"
#include "screens/ingame/BattleHudRule.h"
#include "screens/ingame/HudCells.h"
#include "screens/ingame/HudWnd.h"
#include "screens/ingame/ScoreBoardWnd.h"
#include "ui/font/GUIText.h"
#include "ui/panels/LevelPanel.h"
#include "ui/panels/PanelFolder.h"
#include "ui/panels/QuickSelectPanel.h"
#include "ui/toolkit/WindowManager.h"

CGameResultWnd g_GameResultWnd;

namespace {

constexpr DWORD kStyle = CGUIWindow::kStyleMouseTransparent | CGUIWindow::kStyleNoBackground;
constexpr int kClickKind = 16;
constexpr int kEndGameType = 1;
constexpr int kEndGameCommand = 9;
constexpr int kPlayerSlots = 32;
constexpr int kSharedChannel = 1;  // the channel type whose rooms of kind 0 and 1 have their own rules
constexpr int kFadeEffectStrong = 1;
constexpr const char* kWindowFile = "UI/Temp/Window06.dds";
constexpr const char* kLevelFile = "UI/Temp/Level.dds";
constexpr DWORD kBackdropColour = 0xFF141A22u;  // the lobby panels' dark, opaque

// One atlas position, u then v, for each of a button's four states.
struct CButtonSkin {
    int nStates[4][2];
};
// The first three states lie 28 pixels apart, which is the button height; the fourth reuses the
// cell of the first.
constexpr CButtonSkin kSkin1 = {{{346, 295}, {346, 323}, {346, 351}, {346, 295}}};
constexpr CButtonSkin kSkin2 = {{{346, 409}, {346, 437}, {346, 465}, {346, 409}}};
constexpr int kButtonWidth = 166, kButtonHeight = 28;

void SkinButton(CImageButton& button, const char* szFile, const CButtonSkin& skin) {
    for (int nState = 0; nState < 4; ++nState)
        button.SetPicture(nState, szFile, skin.nStates[nState][0], skin.nStates[nState][1], kButtonWidth,
                          kButtonHeight);
}

// False without a session, so the callers then fall back to the ordinary time limit and the team
// layout.
bool IsSharedChannelRoomKind(int nKind) {
    const CClientSession* pSession = g_pClientSession;
    return g_ChannelType == kSharedChannel && pSession != nullptr && pSession->room.roomKind == nKind;
}

// The equipment grid's preview freed and the grid and the spawn map hidden, as every close does.
void HideBattleChoosers() {
    // Either window may not exist yet, so each is tested before use.
    if (CEquipGrid* pGrid = CEquipGrid::GetInstance()) {
        (void)pGrid->FreePreview();
        (void)pGrid->SetState(CGUIWindow::kStateHidden);
    }
    if (CSpawnMapWnd* pSpawnMap = CSpawnMapWnd::GetInstance())
        (void)pSpawnMap->SetState(CGUIWindow::kStateHidden);
}

// Each edge is scaled and truncated by itself: at a scale of 1.25 the edges 753 and 919 become 941
// and 1148.
CRectangle Scaled(int l, int t, int r, int b, float sx, float sy) {
    return CRectangle(static_cast<int>(l * sx), static_cast<int>(t * sy), static_cast<int>(r * sx),
                      static_cast<int>(b * sy));
}

}  // namespace

CGameResultWnd::CGameResultWnd() = default;

CGameResultWnd::~CGameResultWnd() {
    (void)m_BottomFrame.Destroy();
    (void)m_CloseButton2.Destroy();
    (void)m_CloseButton1.Destroy();
}

int CGameResultWnd::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, static_cast<int>(ingame::kLayoutWidth), static_cast<int>(ingame::kLayoutHeight));
    // The base window comes first because the buttons and the frame below take this window as
    // their parent; if it fails, nothing else is made.
    if (CGUIWindow::Create("", kStyle, &rc, nullptr, 0) == 0) return 0;
    LoadTextures(pDevice);
    const std::string strPanel = GetScriptString("tex6");
    // This place lasts only until Render calls Resize, which moves both buttons to one common
    // rectangle.
    CRectangle rcButton1(819, 707, 985, 735);
    SkinButton(m_CloseButton1, strPanel.c_str(), kSkin1);
    (void)m_CloseButton1.Create("", 0, &rcButton1, this, kCloseId, pDevice);
    CRectangle rcFrame(20, 675, 999, 757);
    (void)m_BottomFrame.CreateFrame(20, 1, "", 8, &rcFrame, this, 0);
    (void)m_BottomFrame.SetSkin(pDevice, strPanel.c_str(), 243, 80, 47, 47, ingame::kAtlasSide,
                                ingame::kAtlasSide);
    (void)m_BottomFrame.SetState(kStateHidden);
    // Both buttons carry kCloseId, so OnCommand treats a click on either one alike.
    CRectangle rcButton2(753, 730, 919, 758);
    SkinButton(m_CloseButton2, strPanel.c_str(), kSkin2);
    (void)m_CloseButton2.Create("", 0, &rcButton2, this, kCloseId, pDevice);
    m_bCreated = true;
    return 1;
}

void CGameResultWnd::LoadTextures(CRenderer* pDevice) {
    // Must live until the method ends, because the loads below depend on the folder it sets.
    const panels::CTextureFolderScope folder;
    const std::string strPanel = GetScriptString("tex6");
    m_nPanelTexture = GUI::LoadTexture(pDevice, strPanel.c_str());
    m_nWindowTexture = GUI::LoadTexture(pDevice, kWindowFile);
    m_nLevelTexture = GUI::LoadTexture(pDevice, kLevelFile);
    m_nDigitsTexture = GUI::LoadTexture(pDevice, GetScriptString("tex18").c_str());
    SkinButton(m_CloseButton1, strPanel.c_str(), kSkin1);
    SkinButton(m_CloseButton2, strPanel.c_str(), kSkin2);
}

int CGameResultWnd::SetState(int nState) {
    (void)CGUIWindow::SetState(nState);
    // Restarting the clock here makes the titles and rows slide in again at the next showing.
    if (nState == kStateHidden) m_fElapsed = 0.0f;
    return 1;
}

// Only stores the values and does not show the window. The time must come from timeGetTime, since
// RunTimers subtracts it from that clock.
void CGameResultWnd::SetShown(DWORD nShownTime, int nWinningTeam, int nFinalResult) {
    m_nShownTime = nShownTime;
    m_nWinningTeam = nWinningTeam;
    m_nFinalResult = nFinalResult;
}

int CGameResultWnd::OnCommand(int nKind, int nId, int a, int b) {
    // A command the base has consumed goes no further.
    if (CGUIWindow::OnCommand(nKind, nId, a, b) == 2) return 2;
    if (nKind == kClickKind && nId == kCloseId) {
        // The windows are hidden before the leave steps run, the same order as in RunTimers.
        HideBattleChoosers();
        (void)SetState(kStateHidden);
        ingame::LeaveFinishedGame();
    }
    return 0;
}

DWORD CGameResultWnd::GetTimeLimit() const {
    // The final result is tested first, so the short limit applies only between rounds.
    if (m_nFinalResult != 0) return kFinalResultMs;
    return IsSharedChannelRoomKind(0) ? kShortRoundMs : kRoundMs;
}

bool CGameResultWnd::RunTimers(DWORD nNow) {
    // With unsigned arithmetic, a show at 0xFFFFFF00 and a call at 0x100 give 0x200, or 512 ms,
    // across the wrap of the clock.
    const DWORD nPassed = nNow - m_nShownTime;
    // The window stays through the exact limit: at 10000 ms it is still up, at 10001 ms it closes.
    if (nPassed <= GetTimeLimit()) return false;
    HideBattleChoosers();
    if (m_nFinalResult != 0) {
        (void)g_LevelPanel.SetState(kStateShown);
        (void)SetState(kStateHidden);
        ingame::LeaveFinishedGame();
        // True makes Render stop at once, as the game has been left.
        return true;
    }
    g_bRoundIntroPending = true;
    (void)SetState(kStateHidden);
    if (g_pCamera != nullptr) g_pCamera->SetPosition(g_vCameraLookAt.x, g_vCameraLookAt.y, g_vCameraLookAt.z);
    g_DamageEffect.Trigger(DAMAGEEFFECT_FADE, kFadeEffectStrong);
    // False lets Render draw once more in this frame, with m_fElapsed already back at 0 from the
    // hide.
    return false;
}

void CGameResultWnd::DrawBackdrop(CRenderer* pDevice) const {
    // Over the running game the window stands on the world, as it always has. Once the game's end
    // has cleared the world, the screens shown after it (the room lobby, its clock and level bar)
    // lie behind the window: their headers, names and plates would read between and under its
    // rows, so it covers them with a calm ground of its own.
    if (g_bLevelLoaded.load(std::memory_order_acquire) != 0) return;
    // Measured in back buffer pixels, not layout units, so it covers the whole screen at any
    // scale. The device must not be null; Render checks that before the call.
    const CRectangle screen(0, 0, static_cast<int>(pDevice->m_d3dsdBackBuffer.Width),
                            static_cast<int>(pDevice->m_d3dsdBackBuffer.Height));
    (void)GUI::FillRect(pDevice, screen, kBackdropColour);
}

void CGameResultWnd::Resize(float fScaleX, float fScaleY) {
    CRectangle rcButton = Scaled(753, 707, 919, 735, fScaleX, fScaleY);
    (void)m_CloseButton1.SetRect(&rcButton);
    (void)m_CloseButton2.SetRect(&rcButton);
    CRectangle rcFrame = Scaled(20, 675, 999, 757, fScaleX, fScaleY);
    (void)m_BottomFrame.SetRect(&rcFrame);
}

// The timers and button states are handled before the device is tested, so they run even when
// nothing can be drawn.
int CGameResultWnd::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    if (m_nFinalResult != 0) {
        const bool bNoReconnectKey = g_LoginRecord.reconnectKey == -1;
        const bool bShared = g_ChannelType == kSharedChannel;
        // Exactly one close button is chosen: button 1 without a reconnect key or on the shared
        // channel, button 2 otherwise. DrawRow, later in the same call, hides button 1 again until
        // the rows have settled.
        if (bNoReconnectKey) {
            if (bShared && g_pQuickSelectPanel != nullptr) (void)g_pQuickSelectPanel->SetState(kStateHidden);
            (void)m_CloseButton2.SetState(kStateHidden);
            (void)m_CloseButton1.SetState(kStateShown);
        } else {
            (void)m_CloseButton1.SetState(bShared ? kStateShown : kStateHidden);
            (void)m_CloseButton2.SetState(bShared ? kStateHidden : kStateShown);
        }
        if (RunTimers(timeGetTime())) return 3;
    } else {
        (void)m_CloseButton1.SetState(kStateHidden);
        (void)m_CloseButton2.SetState(kStateHidden);
        (void)RunTimers(timeGetTime());
    }
    ingame::HideBattleWindowsUnderResult();
    float sx = 1.0f, sy = 1.0f;
    // Read in each frame so that the controls and the layout follow a change of screen size.
    ingame::GetLayoutScale(pDevice, &sx, &sy);
    Resize(sx, sy);
    if (pDevice == nullptr) return nResult;
    DrawBackdrop(pDevice);
    if (IsSharedChannelRoomKind(1))
        DrawResults(pDevice, sx, sy);
    else
        DrawResults2(pDevice, sx, sy);
    return nResult;
}

namespace ingame {

// The return value is the sender's own answer; LeaveFinishedGame ignores it and carries on either
// way.
bool SendEndGame() {
    CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr) return false;
    GameCommand command;
    command.iSenderId = pSession->ownSlot.peer.playerId;
    command.iSlot = pSession->ownSlot.slotIndex;
    command.iRoom = pSession->room.roomNumber;
    command.iType = kEndGameType;
    command.iCommand = kEndGameCommand;
    return pSession->requests.SendGameCommand(&command);
}

void LeaveFinishedGame() {
    CClientSession* pSession = g_pClientSession;
    // With no server to answer, the game data has to be cleared here.
    if (pSession == nullptr) {
        ClearGameData();
        CharData::Clear();
        return;
    }
    if (pSession->observer != 0) {
        if (g_ChannelType == kSharedChannel) {
            // On the shared channel a room of another kind gets no request at all; only the flag
            // below may change.
            if (pSession->room.roomKind == 0) (void)SendEndGame();
        } else {
            (void)pSession->requests.SendRoomEntry(0, pSession->ownSlot.roomNumber, nullptr);
        }
        // The flag is cleared whether or not a request went out, but only for a slot index below
        // 32; higher slots keep it.
        if (pSession->ownSlot.slotIndex < kPlayerSlots) pSession->observer = 0;
        // Returning here keeps an observer from also sending the player's End Game and seeing the
        // message.
        return;
    }
    (void)SendEndGame();
    AddSystemMessage(GetScriptString("m851").c_str());
}

}  // namespace ingame
