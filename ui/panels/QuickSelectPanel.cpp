/*
 * Turns key messages into a choice of equipment set and draws the result. MsgProc flips the open
 * flag or passes a digit to ChooseSet, which stores the index, updates the equipment grid and
 * sends the room a command; Render reads the same flag and index. SetState takes the index from
 * the grid when the panel is shown and closes it when hidden, so each show starts closed after a
 * hide. The texture index must be loaded before Render binds it.
 */
#include "ui/panels/QuickSelectPanel.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cmath>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "net/commands/GameCommand.h"
#include "net/services/EquipGrid.h"
#include "net/session/ClientSession.h"
#include "ui/panels/PanelFolder.h"
#include "ui/panels/services/PanelServices.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowManager.h"

CQuickSelectPanel* g_pQuickSelectPanel = nullptr;

namespace {

constexpr DWORD kQuickSelectStyle = CGUIWindow::kStyleMouseTransparent | CGUIWindow::kStyleNoBackground;
constexpr int kPanelWidth = 299, kPanelHeight = 108;
constexpr int kAtlasSide = 512;
// All bits set: full alpha and white.
constexpr int kOpaqueWhite = -1;
constexpr float kDesignWidth = 1024.0f, kDesignHeight = 768.0f;
// A 1280 x 1024 back buffer is laid out as if it were 960 high.
constexpr unsigned kTallHeight = 1024, kTallHeightCounted = 960;
constexpr float kHintRate = 3.0f;  // the hint's ramp: full in 1/3 s, then again from 0

// A picture of "tex7" (x, y, width, height) drawn at design position (x, y) times the scales.
void DrawSetPicture(float u, float v, float fWidth, float fHeight, float x, float y, float sx, float sy, int nArgb) {
    // The size goes in twice, scaled for the screen and unscaled for the atlas, so the same texels
    // stretch with the back buffer.
    UI::DrawSprite(x * sx, y * sy, fWidth * sx, fHeight * sy, u, v, fWidth, fHeight, kAtlasSide, kAtlasSide, nArgb);
}

}  // namespace

CQuickSelectPanel::CQuickSelectPanel() = default;

CQuickSelectPanel::~CQuickSelectPanel() = default;

int CQuickSelectPanel::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kPanelWidth, kPanelHeight);
    if (CGUIWindow::Create("", kQuickSelectStyle, &rc, nullptr, kId) == 0) return 0;
    (void)LoadTextures(pDevice);
    // A failed texture load does not fail Create: the window exists by now.
    m_nSelected = 0;
    m_nOpen = 0;
    return 1;
}

int CQuickSelectPanel::LoadTextures(CRenderer* pDevice) {
    const panels::CTextureFolderScope folder;
    m_nSetTexture = GUI::LoadTexture(pDevice, GetScriptString("tex7").c_str());
    return m_nSetTexture != -1 ? 1 : 0;
}

int CQuickSelectPanel::SetState(int nState) {
    if (nState == kStateShown) {
        const CEquipGrid* pGrid = CEquipGrid::GetInstance();
        m_nSelected = pGrid != nullptr ? pGrid->GetCurrentBranch() : 0;
    } else if (nState == kStateHidden) {
        m_nOpen = 0;
    }
    return CGUIWindow::SetState(nState);
}

int CQuickSelectPanel::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int r = CGUIWindow::MsgProc(msg, wParam, lParam);
    // A 2 from the base ends the handling, so the key below is not looked at.
    if (r == 2) return 2;
    if (msg != WM_KEYDOWN) return r;
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (Panels::IsHudChatActive()) return r;
    if (wParam == static_cast<WPARAM>(VK_OEM_3)) {
        m_nOpen = m_nOpen == 0 ? 1 : 0;
    } else if (m_nOpen != 0 && wParam >= static_cast<WPARAM>('1') && wParam <= static_cast<WPARAM>('5')) {
        // '1' gives set 0 and '5' gives set 4. The numeric keypad's digits have other key codes
        // and do not match.
        ChooseSet(static_cast<int>(wParam - '1'));
    }
    return r;
}

void CQuickSelectPanel::ChooseSet(int nSet) {
    CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr || nSet < 0 || nSet >= kSets) return;
    m_nSelected = nSet;
    if (CEquipGrid* pGrid = CEquipGrid::GetInstance()) {
        // Read before SetCurrentBranch below overwrites the value it is compared with.
        const bool bChanged = pGrid->GetCurrentBranch() != nSet;
        pGrid->SetCurrentBranch(nSet);
        pGrid->SetSelectedSlot(-1);
        if (bChanged) pGrid->RebuildPreview();
    }
    GameCommand command;
    command.iSenderId = pSession->ownSlot.profile.playerId;
    command.iSlot = pSession->ownSlot.slotIndex;
    command.iRoom = pSession->ownSlot.roomNumber;
    command.iType = kGameCommandInGame;
    command.iCommand = kSetCommand;
    command.iReserve[0] = nSet;
    // A refused send leaves the choice made here; the room learns it with the next one.
    (void)pSession->requests.SendGameCommand(&command);
}

int CQuickSelectPanel::Render(CRenderer* pDevice) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    if (pDevice == nullptr) return nResult;
    const unsigned nHeight = pDevice->m_d3dsdBackBuffer.Height == kTallHeight ? kTallHeightCounted
                                                                              : pDevice->m_d3dsdBackBuffer.Height;
    const float sx = static_cast<float>(pDevice->m_d3dsdBackBuffer.Width) / kDesignWidth;
    // At 1280 x 1024 both scales are 1.25 (1280 / 1024 and 960 / 768), so pictures keep their
    // proportions; the real height would give 1.33.
    const float sy = static_cast<float>(nHeight) / kDesignHeight;
    const auto fX = static_cast<float>(m_rcWindow.left), fY = static_cast<float>(m_rcWindow.top);
    (void)pDevice->SetTexture(0, GUI::GetTexture(m_nSetTexture));

    if (m_nOpen == 0) {
        m_fHintTime += kHintRate * g_fFrameTime;
        // The low byte of t x 255: a ramp that starts again every 1/3 s. Taken with fmod, so a
        // hint left on screen for weeks still gives a byte.
        const auto nAlpha = static_cast<unsigned>(std::fmod(static_cast<double>(m_fHintTime) * 255.0, 256.0));
        // The ramp goes into the alpha byte over white, so only the opacity changes. A hint time
        // of 1.2 gives 306, which wraps to 50.
        const int nArgb = static_cast<int>((nAlpha << 24) | 0x00FFFFFFu);
        DrawSetPicture(0.0f, 241.0f, 373.0f, 29.0f, fX - 30.0f, fY + 70.0f, sx, sy, nArgb);
        return nResult;
    }
    const int s = m_nSelected;
    DrawSetPicture(0.0f, 0.0f, static_cast<float>(kPanelWidth), static_cast<float>(kPanelHeight), fX, fY, sx, sy,
                   kOpaqueWhite);
    // The numbers lie 34 texels apart in the atlas but 39 units apart on the plate: set 3 is read
    // at u 402 and drawn 169 right of the panel's left edge.
    DrawSetPicture(static_cast<float>(300 + 34 * s), 0.0f, 33.0f, 35.0f, fX + 52.0f + 39.0f * static_cast<float>(s),
                   fY + 34.0f, sx, sy, kOpaqueWhite);
    // The labels: sets 0 and 1 in the left column, 2 to 4 in the right one.
    const int nLabelU = 256 * (s / 2 - s / 4), nLabelV = 109 + 18 * (s % 2 + 2 * (s / 4));
    // Set 4 gives u 256 (2 - 1 columns) and v 145 (109 + 18 x 2), under set 2 at v 109 and set 3
    // at v 127.
    DrawSetPicture(static_cast<float>(nLabelU), static_cast<float>(nLabelV), 255.0f, 17.0f, fX + 22.0f, fY + 81.0f, sx,
                   sy, kOpaqueWhite);
    return nResult;
}
