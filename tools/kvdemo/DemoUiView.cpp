#include "tools/kvdemo/DemoUiView.h"

#include <kv/d3d8/D3D8.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "tools/kvdemo/DemoGameRenderer.h"
#include "tools/kvdemo/DemoViewWindow.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "ui/services/MainLoop.h"
#include "ui/panels/Levels.h"
#include "ui/panels/tests/fakes/PanelServicesFake.h"
#include "ui/toolkit/PopupMenu.h"
#include "ui/toolkit/ToolTipWnd.h"
#include "ui/toolkit/WindowManager.h"

namespace {

constexpr const char* kUiUsage =
    "usage: kvdemo --ui [--frames N] [--screenshot FILE.png] [--click X Y]... [--drag X0 Y0 X1 Y1]... "
    "[--move X Y]... [--key K]... [--rclick X Y]...\n";
constexpr D3DCOLOR kUiBackground = 0xFF303840u;
constexpr int kRootFolder = 0;

struct DemoWindowRow {
    int nId;
    CRectangle rc;
    const char* szTexture;
};
// Overlapping on purpose: 1 is in front of 2, 2 of 3, until a click changes it.
const DemoWindowRow kDemoWindows[3] = {
    {1, CRectangle(120, 120, 520, 420), "UI\\Frame\\frame_1.dds"},
    {2, CRectangle(340, 240, 740, 560), "UI\\Frame\\frame_2.dds"},
    {3, CRectangle(560, 140, 900, 460), "UI\\Frame\\frame_3.dds"},
};
// The child of window 3, placed relative to it.
const DemoWindowRow kDemoChild = {31, CRectangle(40, 60, 200, 220), "UI\\Hud\\hud_radar.dds"};

// The dialog below the windows, clear of them; its controls relative to it.
constexpr int kDemoDialogId = 4;
constexpr int kDemoButtonId = 41, kDemoLabelId = 42, kDemoCheckBoxId = 43;
constexpr DWORD kDemoDialogStyle = CGUIDialog::kStyleCloseButton | CGUIDialog::kStyleMaximiseButton |
                                   CGUIDialog::kStyleMinimiseButton;

// The level icons: 20 a row from (530, 4), above the windows and clear of the screen at the bottom,
// 24 pixels apart and rows 26 apart; the badges of the player lists.
constexpr int kLevelRowLeft = 530, kLevelRowTop = 4, kLevelStepX = 24, kLevelStepY = 26, kLevelsPerRow = 20;
constexpr int kDemoBadges[] = {0, 5, 13, 15, 75};
constexpr const char* kLevelAtlas = "UI\\Temp\\Level.dds";
constexpr const char* kBadgeAtlas = "UI\\Temp\\Clan_1.dds";
// The screen at the bottom right, clear of the windows and the dialog; its buttons relative to it,
// the atlas's 127 x 28 button pictures (normal, hover, pressed, disabled) in one column.
constexpr int kDemoScreenId = 5;
const CRectangle kDemoScreenRect(744, 570, 1020, 760);
constexpr int kDemoButtonW = 127, kDemoButtonH = 28;
constexpr int kDemoButtonPictureX = 374;
constexpr int kDemoButtonPictureRows[4] = {353, 382, 411, 353};
constexpr UINT kDemoFadeKey = 'F';
// The prize notice: the demo's player wins a prize of kind 2 on the demo's server. The nickname is
// the session's, as the panels ask for it: the notice draws only while there is one.
constexpr UINT kDemoNoticeKey = 'P';
constexpr const char* kDemoNickname = "Demo player";
constexpr const char* kDemoServer = "Korvane demo";
constexpr const char* kDemoPrize = "Field headset";
constexpr int kDemoPrizeKind = 2;
// The fade follows the clock; a stalled frame counts as a thirtieth of a second at most, so a
// headless run of a few slow frames still catches the 0.3-second fade in its middle.
constexpr float kDemoLongestFrame = 1.0f / 30.0f;

// The panel of value controls at the top left, clear of the windows and the level icons; its
// slider and tab control relative to it.
constexpr int kDemoControlsId = 7;
const CRectangle kDemoControlsRect(4, 4, 526, 116);
constexpr int kDemoSliderId = 71, kDemoTabsId = 72, kDemoPageId = 73;
constexpr int kDemoTickValues[] = {0, 25, 50, 75, 100};
constexpr const char* kDemoTabTexts[] = {"First", "Second", "Third"};
constexpr DWORD kDemoPanelColour = 0xFF28323Au;
// The long list at the left below the panel, clear of the dialog; its bar at its right, the arrows
// 17 pixels above and below the bar inside the list.
constexpr int kDemoListId = 6, kDemoListBarId = 61;
const CRectangle kDemoListRect(4, 124, 112, 464);
const CRectangle kDemoListBarRect(90, 20, 106, 320);
constexpr int kDemoListLines = 40, kDemoListLineHeight = 15;
constexpr int kDemoListTextLeft = 6;
// The popup menu's entries: the child ids choose a tab.
enum : int {
    kDemoMenuSliderLow = 1,
    kDemoMenuSliderHigh = 2,
    kDemoMenuTabs = 3,
    kDemoMenuGrey = 4,
    kDemoMenuListTop = 5,
    kDemoMenuFirstTab = 31,
};

// The view whose frames MainLoop runs while a popup menu waits, and the frame count that ends the
// run (0: none); set while the view's window runs.
std::atomic<CUiViewApp*> s_pLoopApp{nullptr};
std::atomic<int> s_nLoopFrameLimit{0};

LPARAM DemoMouseAt(int x, int y) {
    return static_cast<LPARAM>((static_cast<unsigned>(y) << 16) | (static_cast<unsigned>(x) & 0xFFFFu));
}

}  // namespace

int CDemoDialog::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool bDragging = GUI::GetDialogDrag().bDragging;
    const int nResult = CGUIDialog::MsgProc(msg, wParam, lParam);
    if (bDragging && msg == WM_LBUTTONUP) {
        CRectangle rc;
        (void)GetRect(&rc);
        std::printf("ui dialog dragged to %d %d\n", rc.left, rc.top);
        std::fflush(stdout);
    }
    return nResult;
}

int CDemoDialog::OnCommand(int nKind, int nId, int a, int b) {
    if (nKind == kCommandClicked && nId == kDemoButtonId) std::printf("ui button pressed\n");
    if (nKind == kCommandChecked) std::printf("ui box %s\n", a != 0 ? "ticked" : "cleared");
    std::fflush(stdout);
    return CGUIDialog::OnCommand(nKind, nId, a, b);
}

int CDemoScreen::Create(CRenderer* pDevice) {
    CRectangle rc = kDemoScreenRect;
    if (!CBaseDlg::Create("Korvane screen", kStyleCloseButton, &rc, nullptr, kDemoScreenId, pDevice)) return 0;
    const std::string strAtlas = GetScriptString("tex1");
    const int nWidth = rc.right - rc.left, nTop = rc.bottom - rc.top - kDemoButtonH - 20;
    struct CButtonRow {
        CImageButton* pButton;
        int nId;
        const char* szText;
        const char* szToolTip;
        int nLeft;
    };
    const CButtonRow rows[2] = {
        {&m_Ok, kOkId, "m156", "Hides the screen with a fade", 8},
        {&m_Cancel, kCancelId, "m157", "Hides the screen too: press F to bring it back", nWidth - 8 - kDemoButtonW},
    };
    for (const CButtonRow& row : rows) {
        for (int i = 0; i < 4; ++i)
            row.pButton->SetPicture(i, strAtlas.c_str(), kDemoButtonPictureX, kDemoButtonPictureRows[i], kDemoButtonW,
                                    kDemoButtonH);
        CRectangle rcButton(row.nLeft, nTop, row.nLeft + kDemoButtonW, nTop + kDemoButtonH);
        if (!row.pButton->Create(GetScriptString(row.szText).c_str(), 0, &rcButton, this, row.nId, pDevice)) return 0;
        row.pButton->SetToolTipText(row.szToolTip);
    }
    return 1;
}

void CDemoScreen::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    (void)m_Ok.LoadTextures(pDevice);
    (void)m_Cancel.LoadTextures(pDevice);
}

int CDemoScreen::OnCommand(int nKind, int nId, int a, int b) {
    (void)CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nKind != kCommandClicked) return 0;
    const char* szWhat = nId == kOkId ? "ok" : nId == kCancelId ? "cancelled" : nId == kCloseButtonId ? "closed" : nullptr;
    if (szWhat == nullptr) return 0;
    std::printf("ui screen %s\n", szWhat);
    std::fflush(stdout);
    (void)SetState(kStateHidden);
    return 0;
}

void CDemoScreen::ToggleFade() {
    const bool bOut = IsVisible() != 0 && GetFadeMode() != kFadeOut;
    (void)SetState(bOut ? kStateHidden : kStateShown);
    std::printf("ui screen fades %s\n", bOut ? "out" : "in");
    std::fflush(stdout);
}

int CDemoControls::Create(CRenderer* pDevice) {
    CRectangle rc = kDemoControlsRect;
    if (!CGUIWindow::Create("controls", 0, &rc, nullptr, kDemoControlsId)) return 0;
    (void)SetColor(kDemoPanelColour);
    CRectangle rcSlider(12, 10, 212, 30);
    if (!m_Slider.Create("slider", 0, &rcSlider, this, kDemoSliderId, pDevice)) return 0;
    m_Slider.SetRange(0, 100);
    m_Slider.GetTickValues().assign(std::begin(kDemoTickValues), std::end(kDemoTickValues));
    (void)m_Slider.SetPos(50);
    CRectangle rcTabs(230, 6, 514, 106);
    if (!m_Tabs.Create("tabs", 0, &rcTabs, this, kDemoTabsId, pDevice)) return 0;
    CRectangle rcPage(10, 10, 270, 60);
    if (!m_Page.Create("", CGUIStatic::kStyleCentre, &rcPage, &m_Tabs.GetPage(), kDemoPageId, pDevice)) return 0;
    // The first tab tells this panel at once, which names its page.
    for (const char* szText : kDemoTabTexts)
        if (!m_Tabs.AddTab(szText, pDevice)) return 0;
    m_bMade = true;
    return 1;
}

int CDemoControls::OnCommand(int nKind, int nId, int a, int b) {
    if (nKind == kCommandSliderReleased && nId == kDemoSliderId) {
        std::printf("ui slider at %d\n", a);
    } else if (nKind == kCommandTabSelected && nId == kDemoTabsId && a >= 0 && a < 3) {
        (void)m_Page.SetText((std::string("The page of the ") + kDemoTabTexts[a] + " tab").c_str());
        if (m_bMade) std::printf("ui tab %d\n", a);
    }
    std::fflush(stdout);
    return CGUIWindow::OnCommand(nKind, nId, a, b);
}

void CDemoControls::SetSliderValue(int nValue) {
    (void)m_Slider.SetPos(nValue);
}

void CDemoControls::SelectTab(int nIndex) {
    if (m_Tabs.SetCurSel(nIndex) != 0) (void)OnCommand(kCommandTabSelected, kDemoTabsId, nIndex, 0);
}

int CDemoList::Create(CRenderer* pDevice) {
    CRectangle rc = kDemoListRect;
    if (!CGUIWindow::Create("list", 0, &rc, nullptr, kDemoListId)) return 0;
    (void)SetColor(kDemoPanelColour);
    CRectangle rcBar = kDemoListBarRect;
    if (!m_Bar.Create("bar", CSkinScrollBar::kStyleVertical, &rcBar, this, kDemoListBarId, pDevice)) return 0;
    (void)m_Bar.SetRange(0, kDemoListLines * kDemoListLineHeight);
    return 1;
}

int CDemoList::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    const int nViewTop = m_rcWindow.top + kDemoListBarRect.top;
    const int nViewHeight = kDemoListBarRect.bottom - kDemoListBarRect.top;
    (void)GUI::BeginText(pDevice);
    for (int i = 0; i < kDemoListLines; ++i) {
        const int nTop = i * kDemoListLineHeight - m_nTop;
        if (nTop < 0 || nTop + kDemoListLineHeight > nViewHeight) continue;
        CRectangle rcLine(m_rcWindow.left + kDemoListTextLeft, nViewTop + nTop, m_rcWindow.left + kDemoListBarRect.left,
                          nViewTop + nTop + kDemoListLineHeight);
        const std::string strLine = "Line " + std::to_string(i + 1);
        GUI::DrawText(&rcLine, strLine.c_str(), g_GUISkin.GetNormalFont(), 230, 230, 220, 0x240, -1, -1, -1);
    }
    GUI::EndText(pDevice);
    return nResult;
}

int CDemoList::OnCommand(int nKind, int nId, int a, int) {
    if (nId != kDemoListBarId) return 0;
    if (nKind == kCommandVScroll) {
        m_nTop = a;
        std::printf("ui list at %d\n", a);
        std::fflush(stdout);
    } else if (nKind == kCommandVScrollArrow) {
        ScrollTo(m_nTop + (a != 0 ? -kDemoListLineHeight : kDemoListLineHeight));
    }
    return 0;
}

void CDemoList::ScrollTo(int nTop) {
    const int nLast = kDemoListLines * kDemoListLineHeight - (kDemoListBarRect.bottom - kDemoListBarRect.top);
    m_nTop = std::clamp(nTop, 0, nLast);
    (void)m_Bar.SetPos(m_nTop);
    std::printf("ui list at %d\n", m_nTop);
    std::fflush(stdout);
}

CUiViewApp::CUiViewApp(FILE* pLog) : m_pLog(pLog) {
    m_strWindowTitle = "";
    // The session stand-in for the prize notice, for as long as the view lives.
    panels_fakes::State().szSessionNickname = kDemoNickname;
}

CUiViewApp::~CUiViewApp() {
    (void)OnDestroyDeviceObjects();
    panels_fakes::State().szSessionNickname = nullptr;
    // The windows leave the list as members go; the list and the manager's state go with them.
    (void)GUI::Shutdown();
}

HRESULT CUiViewApp::OnCreateDeviceObjects() {
    if (!m_bWindowsMade) {
        (void)GUI::Initialize(this, m_hWnd);
        for (int i = 0; i < 3; ++i) {
            CRectangle rc = kDemoWindows[i].rc;
            if (!m_Windows[i].Create("window", 0, &rc, nullptr, kDemoWindows[i].nId)) return E_FAIL;
        }
        CRectangle rc = kDemoChild.rc;
        if (!m_Child.Create("child", 0, &rc, &m_Windows[2], kDemoChild.nId)) return E_FAIL;
        // The skinned controls load their pictures from the Texture folder as they are made.
        CRectangle rcDialog(40, 470, 330, 720);
        if (!m_Dialog.Create("Korvane dialog", kDemoDialogStyle, &rcDialog, nullptr, kDemoDialogId, this))
            return E_FAIL;
        CRectangle rcButton(20, 45, 130, 75);
        CRectangle rcLabel(20, 90, 270, 125);
        CRectangle rcBox(20, 140, 250, 160);
        if (!m_Button.Create("Press", 0, &rcButton, &m_Dialog, kDemoButtonId, this) ||
            !m_Label.Create("A framed label", CGUIStatic::kStyleFramed | CGUIStatic::kStyleFramedVCentre, &rcLabel,
                            &m_Dialog, kDemoLabelId, this) ||
            !m_CheckBox.Create("Tick me", 0, &rcBox, &m_Dialog, kDemoCheckBoxId, this))
            return E_FAIL;
        if (!m_List.Create(this) || !m_Controls.Create(this)) return E_FAIL;
        // The screen exists hidden and is shown at once, so that a fade asked for before the first
        // frame still runs its 0.3 s (a first show by SetState ends its fade-in in its first frame,
        // and a hide right after it would end at once too). The tooltip stays in front.
        if (!m_Screen.Create(this) || m_Notice.Create(this) == 0 || !g_ToolTipWnd.Create(this)) return E_FAIL;
        (void)m_Notice.SetState(CGUIWindow::kStateHidden);
        (void)g_ToolTipWnd.SetState(CGUIWindow::kStateHidden);
        m_Screen.SetStateImmediate(CGUIWindow::kStateShown);
        m_bWindowsMade = true;
    } else {
        m_Screen.LoadTextures(this);
        (void)m_Notice.LoadTextures(this);
        (void)g_ToolTipWnd.LoadTextures(this);
    }
    // The interface fonts draw through the device: made anew with it.
    (void)g_GUISkin.CreateFonts(this, m_hWnd);
    // The textures are device objects: loaded again after a reset of the device objects.
    for (int i = 0; i < 3; ++i)
        if (!m_Windows[i].LoadTexture(this, kDemoWindows[i].szTexture, CGUIUVRect(0.0f, 0.0f, 1.0f, 1.0f)))
            std::fprintf(m_pLog, "kvdemo: %s did not load: the window shows its colour\n", kDemoWindows[i].szTexture);
    if (!m_Child.LoadTexture(this, kDemoChild.szTexture, CGUIUVRect(0.0f, 0.0f, 1.0f, 1.0f)))
        std::fprintf(m_pLog, "kvdemo: %s did not load: the window shows its colour\n", kDemoChild.szTexture);
    // The level icons' atlas and the badge atlas, which the application answers in the client.
    m_nLevelTexture = GUI::LoadTexture(this, kLevelAtlas);
    m_nBadgeTexture = GUI::LoadTexture(this, kBadgeAtlas);
    for (const auto& [nIndex, szName] : {std::pair{m_nLevelTexture, kLevelAtlas}, std::pair{m_nBadgeTexture, kBadgeAtlas}})
        if (nIndex == -1) std::fprintf(m_pLog, "kvdemo: %s did not load: no level icons\n", szName);
    panels_fakes::State().pClanMarkAtlas = GUI::GetTexture(m_nBadgeTexture);
    SetDemoGameRenderer(this);
    SetCurrentDataFolder(kRootFolder);
    return 0;
}

HRESULT CUiViewApp::OnDestroyDeviceObjects() {
    SetDemoGameRenderer(nullptr);
    // Fonts without a device (they still measure) replace the ones whose pages the device holds.
    (void)g_GUISkin.CreateFonts(nullptr, nullptr);
    panels_fakes::State().pClanMarkAtlas = nullptr;
    (void)GUI::DestroyTextures();
    return 0;
}

HRESULT CUiViewApp::OnRenderFrame() {
    if (!m_pd3dDevice || !m_bWindowsMade) return E_FAIL;
    g_fFrameTime = m_fElapsedTime > 0.0f ? (m_fElapsedTime < kDemoLongestFrame ? m_fElapsedTime : kDemoLongestFrame) : 0.0f;
    (void)Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kUiBackground, 1.0f, 0);
    if (FAILED(BeginScene())) return E_FAIL;
    // The interface pass's states: blending by the texels' alpha, no depth.
    (void)SetTexture(0, nullptr);
    (void)SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)SetRenderState(D3DRS_ZENABLE, FALSE);
    (void)SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)GUI::RenderAll(this);
    DrawLevelRows();
    (void)SetTexture(0, nullptr);
    (void)SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)EndScene();
    ++m_nFramesDrawn;
    return 0;
}

void CUiViewApp::DrawLevelRows() {
    if (m_nLevelTexture == -1) return;
    CPlayerInfo player;
    for (int nLevel = 0; nLevel <= UI::kMaxLevel; ++nLevel) {
        player.guildNumberA = kDemoBadges[nLevel % 5];
        // The icons bind the badge atlas: the level atlas goes back on before each one.
        (void)SetTexture(0, GUI::GetTexture(m_nLevelTexture));
        UI::DrawLevelIcon(nLevel, player, static_cast<float>(kLevelRowLeft + kLevelStepX * (nLevel % kLevelsPerRow)),
                          static_cast<float>(kLevelRowTop + kLevelStepY * (nLevel / kLevelsPerRow)), 1.0f, 1.0f);
    }
}

bool CUiViewApp::OnMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!m_bWindowsMade) return false;
    if (GUI::MsgProc(hWnd, msg, wParam, lParam) != 2) {
        if (msg == WM_RBUTTONDOWN) {
            RunPopupMenu(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
            return true;
        }
        if (msg == WM_KEYDOWN && wParam == kDemoNoticeKey) {
            m_Notice.ShowPrize(kDemoServer, kDemoNickname, kDemoPrize, kDemoPrizeKind);
            std::printf("ui prize notice shown\n");
            std::fflush(stdout);
            return true;
        }
        if (msg != WM_KEYDOWN || wParam != kDemoFadeKey) return false;
        m_Screen.ToggleFade();
        return true;
    }
    if (msg == WM_LBUTTONDOWN) PrintOrder(stdout);
    return true;
}

void CUiViewApp::RunPopupMenu(int x, int y) {
    CPopupMenu menu;
    (void)menu.AddItem(kDemoMenuSliderLow, "Slider to 0");
    (void)menu.AddItem(kDemoMenuSliderHigh, "Slider to 100");
    const int nTabs = menu.AddItem(kDemoMenuTabs, "Choose a tab") - 1;
    for (int i = 0; i < 3; ++i) (void)menu.AddSubItem(nTabs, kDemoMenuFirstTab + i, kDemoTabTexts[i]);
    menu.GetEntry(menu.AddItem(kDemoMenuGrey, "Not available") - 1)->nEnabled = 0;
    (void)menu.AddItem(kDemoMenuListTop, "List to the top");
    std::printf("ui menu open\n");
    std::fflush(stdout);
    // Frames and messages run inside: the menu answers once the player clicks.
    const int nAnswer = menu.TrackPopup(this, x, y);
    if (nAnswer == CPopupMenu::kCancel)
        std::printf("ui menu cancelled\n");
    else if (nAnswer < 0)
        std::printf("ui menu closed by the end of the program\n");
    else
        std::printf("ui menu chose %d\n", nAnswer);
    std::fflush(stdout);
    if (nAnswer == kDemoMenuSliderLow || nAnswer == kDemoMenuSliderHigh)
        m_Controls.SetSliderValue(nAnswer == kDemoMenuSliderLow ? 0 : 100);
    else if (nAnswer >= kDemoMenuFirstTab && nAnswer < kDemoMenuFirstTab + 3)
        m_Controls.SelectTab(nAnswer - kDemoMenuFirstTab);
    else if (nAnswer == kDemoMenuListTop)
        m_List.ScrollTo(0);
}

void CUiViewApp::PrintOrder(FILE* pOut) const {
    std::fprintf(pOut, "ui order:");
    for (CGUIWindow* pWindow : GUI::g_GUIWindowList) std::fprintf(pOut, " %d", pWindow->GetID());
    std::fprintf(pOut, "\n");
    std::fflush(pOut);
}

int RunUiViewProgram(const std::vector<std::string>& args, FILE* pLog) {
    CDemoViewOptions options;
    // The input in the order given, each a sequence of messages: a click is a press and a release,
    // a drag adds a move, a key is one key press.
    struct CDemoInput {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<std::vector<CDemoInput>> gestures;
    const auto at = [&args](std::size_t i) {
        return DemoMouseAt(std::atoi(args[i].c_str()), std::atoi(args[i + 1].c_str()));
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--ui") continue;
        if (TakeDemoViewOption(args, i, options)) continue;
        if ((args[i] == "--click" || args[i] == "--rclick") && i + 2 < args.size()) {
            const bool bRight = args[i] == "--rclick";
            const LPARAM where = at(i + 1);
            gestures.push_back({{bRight ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, where},
                                {bRight ? WM_RBUTTONUP : WM_LBUTTONUP, 0, where}});
            i += 2;
        } else if (args[i] == "--drag" && i + 4 < args.size()) {
            const LPARAM from = at(i + 1), to = at(i + 3);
            gestures.push_back({{WM_LBUTTONDOWN, 0, from}, {WM_MOUSEMOVE, 0, to}, {WM_LBUTTONUP, 0, to}});
            i += 4;
        } else if (args[i] == "--move" && i + 2 < args.size()) {
            gestures.push_back({{WM_MOUSEMOVE, 0, at(i + 1)}});
            i += 2;
        } else if (args[i] == "--key" && i + 1 < args.size() && args[i + 1].size() == 1 && args[i + 1][0] >= 'A' &&
                   args[i + 1][0] <= 'Z') {
            gestures.push_back({{WM_KEYDOWN, static_cast<WPARAM>(args[i + 1][0]), 0}});
            i += 1;
        } else {
            std::fprintf(pLog, "%s", kUiUsage);
            return 2;
        }
    }
    if (!options.IsValid()) {
        std::fprintf(pLog, "%s", kUiUsage);
        return 2;
    }
    LoadDisplaySettings(&g_DisplaySettings);
    (void)InitEngine();
    // The screen's texts and its atlas come from the tables, as in the client (the English ones).
    SetCurrentDataFolder(kRootFolder);
    for (const char* szTable : {"Data\\textdata_eng.lua", "Data\\texturedata_eng.lua"}) {
        RunScriptFile(szTable);
        std::fprintf(pLog, "kvdemo: %s\n", GetScriptStatus().c_str());
    }
    // The buttons' hover and press sounds; without an audio device every play is silent.
    const bool bSound = InitSound();
    CUiViewApp app(pLog);
    CDemoViewRun run;
    run.szTitle = "Korvane interface";
    run.options = options;
    run.framesDrawn = [&app] { return app.FramesDrawn(); };
    run.ready = [&app, &gestures, pLog](bool bMade) {
        if (!bMade) {
            std::fprintf(pLog, "kvdemo: the device could not be made\n");
            return false;
        }
        std::fprintf(pLog,
                     "kvdemo: three windows of the interface, window 3 with a child; click one to bring it forward\n"
                     "kvdemo: a dialog below them: focus it with a click, drag it by its title bar, press its "
                     "button, tick its box, close it with the cross\n"
                     "kvdemo: a screen at the bottom right: F fades it out and in; its buttons sound and show a "
                     "tooltip; P plays the prize notice\n"
                     "kvdemo: at the top left a slider and three tabs; at the left a list with its scroll bar "
                     "(drag, wheel, arrows); a right click on the background opens a menu\n");
        app.PrintOrder(stdout);
        // The mouse and the keys go through the window procedure, as a user's would.
        for (const auto& gesture : gestures)
            for (const CDemoInput& input : gesture)
                (void)PostMessageA(g_hMainWnd, input.msg, input.wParam, input.lParam);
        return true;
    };
    run.message = [&app](HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        return app.OnMessage(hWnd, msg, wParam, lParam);
    };
    s_pLoopApp.store(&app);
    s_nLoopFrameLimit.store(options.nFrames);
    const int nResult = RunDemoViewWindow(app, app.m_camera, run, pLog);
    s_pLoopApp.store(nullptr);
    s_nLoopFrameLimit.store(0);
    if (bSound) ShutdownSound();
    return nResult;
}

// One pass of the view's loop for the windows that wait (the popup menu): one window message, or
// one frame when none is waiting. It reports the end when the window is closing (the quit message,
// which is posted again for the view's own loop), when a frame fails, and once the frames a
// headless run asked for are drawn.
int16_t MainLoop() {
    CUiViewApp* pApp = s_pLoopApp.load();
    if (pApp == nullptr) return 1;
    const int nLimit = s_nLoopFrameLimit.load();
    if (nLimit > 0 && pApp->FramesDrawn() >= nLimit) return 1;
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return 1;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        return 0;
    }
    return FAILED(pApp->RunFrame()) ? 1 : 0;
}
