/*
 * Builds the console window, turns key messages into focus changes, history recalls and commands,
 * and keeps the window centred. A typed line travels from the edit box in MsgProc through AddLine,
 * PushHistory and ExecuteCommand, and lines to display come back through ShowLine.
 * CenterOnBackBuffer stores the size it centred in, and Render compares that with the present back
 * buffer.
 */
#include "ui/console/Console.h"

#include "engine/file/DataFolders.h"
#include "ui/console/BackBufferSize.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

CConsole* g_pConsole = nullptr;

namespace {

// Entries of the data-folder table.
constexpr int kRootFolder = 0;
constexpr int kTextureFolder = 2;

constexpr DWORD kListStyle = 0x100;
constexpr int kEditMaxLength = 100;

}  // namespace

CConsole::CConsole() = default;

CConsole::~CConsole() = default;

int CConsole::Create(CRenderer* pRenderer, int nWidth, int nHeight) {
    SetCurrentDataFolder(kTextureFolder);  // the toolkit loads the skins from there
    CRectangle rcDialog(0, 0, nWidth, nHeight);
    if (CGUIDialog::Create("Console", kStyleCloseButton, &rcDialog, nullptr, kDialogId, pRenderer) == 0)
        return -1;

    CRectangle rcList(3, 30, nWidth - 3, nHeight - 29);
    (void)m_TextList.Create("", kListStyle, &rcList, this, 0, pRenderer);
    CRectangle rcEdit(3, nHeight - 28, nWidth - 3, nHeight - 3);
    (void)m_EditLine.Create("", 0, &rcEdit, this, 0, pRenderer);
    m_EditLine.SetMaxLength(kEditMaxLength);

    SetCurrentDataFolder(kRootFolder);
    (void)SetState(kStateHidden);
    CenterOnBackBuffer(pRenderer);

    (void)OpenLogFile();  // without a file the lines are only shown
    return 1;
}

void CConsole::CenterOnBackBuffer(const CRenderer* pRenderer) {
    int nScreenWidth = 0;
    int nScreenHeight = 0;
    // A failed read leaves the remembered size alone, so a later Render of the shown console can
    // still notice the difference and centre it.
    if (!GetBackBufferSize(pRenderer, nScreenWidth, nScreenHeight)) return;
    (void)CenterOnScreen(this, nScreenWidth, nScreenHeight);
    m_nCentredWidth = nScreenWidth;
    m_nCentredHeight = nScreenHeight;
}

int CConsole::Render(CRenderer* pDevice) {
    int nScreenWidth = 0;
    int nScreenHeight = 0;
    if (m_nState != kStateHidden && GetBackBufferSize(pDevice, nScreenWidth, nScreenHeight) &&
        (nScreenWidth != m_nCentredWidth || nScreenHeight != m_nCentredHeight))
        CenterOnBackBuffer(pDevice);
    return CGUIDialog::Render(pDevice);
}

void CConsole::ShowLine(const char* szText) {
    (void)m_TextList.AddString(szText);
    m_TextList.ScrollTo(CGUIListBox::kScrollToLast);
}

void CConsole::RecallHistoryLine(int nStep) {
    const char* szEntry = RecallHistory(nStep);
    if (szEntry == nullptr) return;
    m_EditLine.SetEditText(szEntry);
    (void)m_EditLine.SetFocus(true);
}

int CConsole::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool bKeyDown = msg == WM_KEYDOWN;
    // Tested before IsEnabled, so the key also hides a disabled console.
    if (bKeyDown && wParam == VK_NUMPAD5 && IsVisible()) {
        (void)SetFocus(false);
        (void)SetState(kStateHidden);
        return 2;
    }
    const bool bReturn = bKeyDown && wParam == VK_RETURN;
    // The first VK_RETURN only moves the focus; the text runs on the next one, when this condition
    // no longer holds.
    if (bReturn && IsFocused() && IsVisible() && !m_EditLine.IsFocused()) {
        (void)m_EditLine.SetFocus(true);
        return 2;
    }
    if (!IsEnabled() || m_nState == kStateHidden) return 1;

    // The dialog goes first, and its 2 keeps the typed text from being run.
    const int nResult = CGUIDialog::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;

    if (bReturn && m_EditLine.IsFocused()) {
        char szText[CGUIEditBox::kMaxTextLength + 1] = {};
        m_EditLine.GetEditText(szText);
        szText[CGUIEditBox::kMaxTextLength] = '\0';
        // The line is shown before it runs, so lines the command adds follow it.
        if (szText[0] != '\0') {
            (void)AddLine(szText, false);
            PushHistory(szText);
            (void)ExecuteCommand(szText);
            m_EditLine.SetEditText("");
        }
    }
    if (bKeyDown && wParam == VK_UP) RecallHistoryLine(+1);
    if (bKeyDown && wParam == VK_DOWN) RecallHistoryLine(-1);
    // Claims the key even when the edit line was empty.
    if (bReturn && IsFocused()) return 2;
    return nResult;
}

int CConsole::CenterOnScreen(CConsole* pConsole, int nWidth, int nHeight) {
    if (pConsole == nullptr) return -1;
    CRectangle rc;
    (void)pConsole->GetRect(&rc);
    const int nConsoleWidth = rc.right - rc.left;
    const int nConsoleHeight = rc.bottom - rc.top;
    // The division truncates: a 500 wide console in 501 starts at 0, and in 300 at -100, hanging
    // off both sides equally.
    const int nLeft = (nWidth - nConsoleWidth) / 2;
    const int nTop = (nHeight - nConsoleHeight) / 2;
    CRectangle moved(nLeft, nTop, nLeft + nConsoleWidth, nTop + nConsoleHeight);
    (void)pConsole->SetRect(&moved);
    return 1;
}
