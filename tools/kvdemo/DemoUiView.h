#pragma once
// The interface view: three overlapping windows of the toolkit, textured with the demo's UI
// textures, one of them with a child window, and a skinned dialog with close, maximise and
// minimise buttons, a button, a framed label and a check box, drawn every frame through the window
// manager with the interface pass's states. Mouse messages go through the window manager first,
// as in the client: a click brings the window under the cursor forward, the dialog drags by its
// title bar once focused. Beside them a screen of the game's screen base, skinned from the
// interface atlas "tex1", with OK and Cancel picture buttons that sound on hover and press and show
// a tooltip; the F key fades it out and in again. "--click X Y" sends a press and a release there,
// "--drag X0 Y0 X1 Y1" a press, a move and a release, "--move X Y" a move and "--key K" a key press
// (K a capital letter), "--rclick X Y" a right press and release, all in the order given, before
// the first frames. Standard output gets the order of the windows (front first) at the start and
// after every press that a window took, and one line for each press of the dialog's button, tick
// of its box and end of a drag. Below the windows a row of level icons 0 to 99 with badges is
// drawn as the player lists draw them. The P key plays the prize notice at the bottom right (the
// demo's player wins), which draws only while a session exists: the demo stands in for one by the
// panels' answer of the session's nickname. At the top left a panel holds a slider with ticks and a tab
// control of three tabs; at the left a long list scrolls with the skinned scroll bar (its thumb,
// its wheel and its arrows); a right click where no window takes it opens a popup menu with a
// nested entry and a grey one. The slider's value when let go, the tab chosen, the list's position
// and the menu's answer are printed. Main thread only; one view at a time.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "ui/toolkit/GUIButton.h"
#include "ui/toolkit/GUICheckBox.h"
#include "ui/toolkit/GUIDialog.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUISlider.h"
#include "ui/toolkit/GUITabCtrl.h"
#include "ui/toolkit/ImageButton.h"
#include "ui/toolkit/SkinScrollBar.h"
#include "ui/panels/NoticeWnd.h"

// The demo's dialog: prints what its controls tell it and where a drag left it.
class CDemoDialog : public CGUIDialog {
public:
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCommand(int nKind, int nId, int a, int b) override;
};

// The demo's screen: OK and Cancel picture buttons; either hides it with a fade and says so.
class CDemoScreen : public CBaseDlg {
public:
    // The screen base's Create, then the two buttons with their pictures from "tex1" and their
    // tooltips. 0 when the screen could not be made.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    void LoadTextures(CRenderer* pDevice);
    int OnCommand(int nKind, int nId, int a, int b) override;
    // Fades out when shown and not already fading out, else fades in; says which.
    void ToggleFade();

private:
    CImageButton m_Ok, m_Cancel;
};

// The panel of the toolkit's value controls: a slider from 0 to 100 with five ticks, and a tab
// control of three tabs whose page names the tab shown.
class CDemoControls : public CGUIWindow {
public:
    using CGUIWindow::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    int OnCommand(int nKind, int nId, int a, int b) override;
    // The slider to its value and the tab control to its tab, as the popup menu asks.
    void SetSliderValue(int nValue);
    void SelectTab(int nIndex);

private:
    CGUISlider m_Slider;
    CGUITabCtrl m_Tabs;
    CGUIStatic m_Page;
    bool m_bMade = false;  // the first tab's notification while the panel is made is not printed
};

// A list of 40 lines, longer than the window, scrolled by the skinned scroll bar at its right.
class CDemoList : public CGUIWindow {
public:
    using CGUIWindow::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The window and the bar, then the lines that lie wholly in view.
    int Render(CRenderer* pDevice) override;
    int OnCommand(int nKind, int nId, int a, int b) override;
    // To the content pixel nTop (kept within the content), the bar following.
    void ScrollTo(int nTop);

private:
    CSkinScrollBar m_Bar;
    int m_nTop = 0;
};

class CUiViewApp : public CRenderer {
public:
    explicit CUiViewApp(FILE* pLog);
    ~CUiViewApp() override;

    HRESULT OnCreateDeviceObjects() override;
    HRESULT OnRenderFrame() override;
    HRESULT OnDestroyDeviceObjects() override;

    // The window procedure's first step: the window manager's dispatch; true when a window
    // consumed the message. A consumed click prints the new order.
    bool OnMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // "ui order: 3 1 2", the ids of the top-level windows front first, on pOut.
    void PrintOrder(FILE* pOut) const;
    [[nodiscard]] int FramesDrawn() const { return m_nFramesDrawn; }
    // Opens the demo's popup menu at (x, y) and acts on the answer.
    void RunPopupMenu(int x, int y);
    // The prize notice that the P key plays.
    [[nodiscard]] CNoticeWnd& Notice() { return m_Notice; }

    CCamera m_camera;

private:
    // The level icons 0 to 99, five rows of 20, the badge codes taking turns (none, 5, 13, 15, 75).
    void DrawLevelRows();

    FILE* m_pLog;
    int m_nLevelTexture = -1;  // indices of the interface's texture manager
    int m_nBadgeTexture = -1;
    bool m_bWindowsMade = false;
    int m_nFramesDrawn = 0;
    CGUIWindow m_Windows[3];
    CGUIWindow m_Child;
    CDemoDialog m_Dialog;
    CGUIButton m_Button;
    CGUIStatic m_Label;
    CGUICheckBox m_CheckBox;
    CDemoScreen m_Screen;
    CDemoList m_List;
    CDemoControls m_Controls;
    CNoticeWnd m_Notice;
};

// kvdemo --ui [--frames N] [--screenshot FILE.png] [--click X Y]... [--drag X0 Y0 X1 Y1]...
// [--move X Y]... [--key K]... [--rclick X Y]...: the exit status.
int RunUiViewProgram(const std::vector<std::string>& args, FILE* pLog);
