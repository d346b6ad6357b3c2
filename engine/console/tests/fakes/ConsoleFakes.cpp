/*
 * Defines the toolkit, game and soldier functions the console calls, so that it links and runs
 * without those subsystems. Calls are written to one recorder, whose other fields choose what some
 * fakes return, and the little window state that must be read back lives in file-level variables.
 * A test calls Reset, sets the recorder's fields, runs the console, then reads the steps,
 * creations and texts.
 */
#include "engine/console/tests/fakes/ConsoleFakes.h"

#include "engine/console/BackBufferSize.h"
#include "game/loading/LoadingThread.h"
#include "game/world/GameData.h"
#include "soldier/chars/CharData.h"
#include "ui/toolkit/GUIDialog.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIListBox.h"
#include "ui/toolkit/LevelPanel.h"
#include "ui/toolkit/RoomScreens.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {

console_fakes::Recorder s_record;
// Per-window state the toolkit would keep in its objects. Tests run on one thread.
std::map<const CGUIWindow*, CRectangle> s_rects;
// Shared by all list boxes, as s_editText is by all edit boxes; destroying a box does not empty
// it, Reset does.
std::deque<std::string> s_listLines;
std::string s_editText;

// These windows must stay below s_rects: objects of one file are destroyed in reverse order, and
// ~CGUIWindow still erases from that map.
CRoomLobbyDlg s_roomLobby;
CRoomSettingPanel s_roomSetting;

// pRect and both strings must not be null. Any parent at all is written as "console", the style is
// upper-case hex without a prefix (0x1F gives 1F), and text past 255 characters is cut off.
std::string Describe(const char* szKind, const char* szText, DWORD dwStyle, const CRectangle* pRect,
                     const CGUIWindow* pParent, int nId) {
    char sz[256];
    std::snprintf(sz, sizeof sz, "Create %s '%s' style=%lX %d,%d,%d,%d parent=%s id=%d", szKind, szText,
                  static_cast<unsigned long>(dwStyle), pRect->left, pRect->top, pRect->right, pRect->bottom,
                  pParent != nullptr ? "console" : "none", nId);
    return sz;
}

}  // namespace

CLevelPanel g_LevelPanel;
CRoomLobbyDlg* g_pRoomLobbyDlg = &s_roomLobby;
CRoomSettingPanel* g_pRoomSettingPanel = &s_roomSetting;
char g_szMapName[kMapNameSize] = {};

// Reset assigns to the same object, so a reference taken earlier stays valid, but the fields a
// test has set return to their defaults.
console_fakes::Recorder& console_fakes::Record() {
    return s_record;
}

// Rectangles are left alone here; they go when their window is destroyed.
void console_fakes::Reset() {
    s_record = Recorder{};
    s_listLines.clear();
    s_editText.clear();
    std::memset(g_szMapName, 0, sizeof g_szMapName);
    g_LevelPanel.SetState(CGUIWindow::kStateShown);
    s_roomLobby.SetState(CGUIWindow::kStateShown);
    s_roomSetting.SetState(CGUIWindow::kStateShown);
    s_record.steps.clear();
}

std::deque<std::string> console_fakes::ListLines() {
    return s_listLines;
}
std::string console_fakes::EditText() {
    return s_editText;
}
void console_fakes::SetEditText(const std::string& text) {
    s_editText = text;
}

// Game and soldiers.
void ClearGameData() {
    s_record.steps.push_back("ClearGameData");
}
void CharData::Clear() {
    s_record.steps.push_back("CharData::Clear");
}
int16_t PrepareLoadingScreen(void*) {
    // The name is read at the moment of the call, so a console that copied it too late would
    // record the old one.
    s_record.steps.push_back(std::string("PrepareLoadingScreen ") + g_szMapName);
    return 1;
}
void StartLoadingThread(void*) {
    s_record.steps.push_back("StartLoadingThread");
}

bool GetBackBufferSize(const CRenderer*, int& nWidth, int& nHeight) {
    // On failure the caller's width and height stay as they were.
    if (!s_record.bHasBackBuffer) return false;
    nWidth = s_record.nBackBufferWidth;
    nHeight = s_record.nBackBufferHeight;
    return true;
}

// The window base.
CGUIWindow::CGUIWindow() = default;
CGUIWindow::~CGUIWindow() {
    // Without this, a later window created at the same address would start with the old one's
    // rectangle.
    s_rects.erase(this);
}
int CGUIWindow::MsgProc(UINT, WPARAM, LPARAM) {
    // 1 means a disabled or hidden window took the message; 0 lets the caller go on.
    return m_nEnabled == 0 || m_nState == kStateHidden ? 1 : 0;
}
int CGUIWindow::IsEnabled() {
    return m_nEnabled;
}
int CGUIWindow::IsFocused() {
    return m_nFocused;
}
int CGUIWindow::IsVisible() {
    return m_nState == kStateShown ? 1 : 0;
}
int CGUIWindow::SetFocus(bool bFocus) {
    m_nFocused = bFocus ? 1 : 0;
    // Returns the new focus flag, not the previous one.
    return m_nFocused;
}
int CGUIWindow::SetState(int nState) {
    m_nState = nState;
    // Windows are told apart by address. Each hide call is recorded, even for a window already
    // hidden, so a repeated hide shows up as a second step.
    if (nState == kStateHidden) {
        if (this == &g_LevelPanel) s_record.steps.push_back("hide LevelPanel");
        if (this == &s_roomLobby) s_record.steps.push_back("hide RoomLobby");
        if (this == &s_roomSetting) s_record.steps.push_back("hide RoomSetting");
    }
    return 1;
}
// A window that was never given a rectangle gets a default one, which the lookup adds to the map.
int CGUIWindow::GetRect(CRectangle* pRect) {
    *pRect = s_rects[this];
    return 1;
}
int CGUIWindow::SetRect(CRectangle* pRect) {
    s_rects[this] = *pRect;
    return 1;
}

CGUIDialog::CGUIDialog() = default;
CGUIDialog::~CGUIDialog() = default;
int CGUIDialog::Create(const char* szCaption, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer*) {
    s_record.creations.push_back(Describe("dialog", szCaption, dwStyle, pRect, pParent, nId));
    // Recorded first, so a test sees the failed attempt too; no rectangle is stored for it.
    if (s_record.bDialogCreateFails) return 0;
    s_rects[this] = *pRect;
    return 1;
}
// Does not go through the base method, so the count includes messages to a hidden or disabled
// dialog.
int CGUIDialog::MsgProc(UINT, WPARAM, LPARAM) {
    ++s_record.nDialogMessages;
    return s_record.nDialogMsgResult;
}

CGUIListBox::CGUIListBox() = default;
CGUIListBox::~CGUIListBox() = default;
int CGUIListBox::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                        CRenderer*) {
    s_record.creations.push_back(Describe("list", szText, dwStyle, pRect, pParent, nId));
    s_rects[this] = *pRect;
    return 1;
}
int CGUIListBox::AddString(const char* szText) {
    ++s_record.nAddString;
    s_listLines.emplace_back(szText);
    // One line comes in per call, so dropping one is enough. nAddString goes on counting: after
    // 101 calls it is 101 with 100 lines held.
    if (s_listLines.size() > static_cast<std::size_t>(kMaxLines)) s_listLines.pop_front();
    return 1;
}
void CGUIListBox::ScrollTo(int nLine) {
    if (nLine == kScrollToLast) ++s_record.nScrollToLast;
}

CGUIEditBox::CGUIEditBox() = default;
CGUIEditBox::~CGUIEditBox() = default;
int CGUIEditBox::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                        CRenderer*) {
    s_record.creations.push_back(Describe("edit", szText, dwStyle, pRect, pParent, nId));
    s_rects[this] = *pRect;
    return 1;
}
void CGUIEditBox::SetMaxLength(int nLength) {
    // A length above the limit is ignored and the last accepted one stays, or -1 if there was none
    // since Reset.
    if (nLength <= kMaxTextLength) s_record.nMaxLength = nLength;
}
void CGUIEditBox::GetEditText(char* szBuffer) {
    // szBuffer needs room for kMaxTextLength + 1 bytes; longer text is cut and still terminated.
    std::snprintf(szBuffer, kMaxTextLength + 1, "%s", s_editText.c_str());
}
void CGUIEditBox::SetEditText(const char* szText) {
    s_editText = szText;
}

CLevelPanel::CLevelPanel() = default;
CLevelPanel::~CLevelPanel() = default;
CRoomLobbyDlg::CRoomLobbyDlg() = default;
CRoomLobbyDlg::~CRoomLobbyDlg() = default;
CRoomSettingPanel::CRoomSettingPanel() = default;
CRoomSettingPanel::~CRoomSettingPanel() = default;
