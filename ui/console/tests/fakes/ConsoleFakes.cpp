/*
 * Implements the toolkit's window classes and the back-buffer query in memory, so the console runs
 * without a renderer. What the console does lands in one recorder, a rectangle map, a list of
 * lines and an edit text, which tests preset and read through the console_fakes functions. The
 * lines and the text are shared by all list and edit boxes, so two consoles alive at once would
 * mix them. Focus, state and enabled flags stay in the window objects, where Reset does not reach
 * them.
 */
#include "ui/console/tests/fakes/ConsoleFakes.h"

#include "ui/console/BackBufferSize.h"
#include "ui/toolkit/GUIDialog.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIListBox.h"

#include <cstdio>
#include <map>

namespace {

console_fakes::Recorder s_record;
// Per-window state the toolkit would keep in its objects. Tests run on one thread.
std::map<const CGUIWindow*, CRectangle> s_rects;
std::deque<std::string> s_listLines;
std::string s_editText;

// The style is printed in hex without a prefix, so 0x100 reads "style=100". Any parent that is not
// null reads "console", whichever window it is. The rectangle is dereferenced and must not be
// null.
std::string Describe(const char* szKind, const char* szText, DWORD dwStyle, const CRectangle* pRect,
                     const CGUIWindow* pParent, int nId) {
    char sz[256];
    std::snprintf(sz, sizeof sz, "Create %s '%s' style=%lX %d,%d,%d,%d parent=%s id=%d", szKind, szText,
                  static_cast<unsigned long>(dwStyle), pRect->left, pRect->top, pRect->right, pRect->bottom,
                  pParent != nullptr ? "console" : "none", nId);
    return sz;
}

}  // namespace

// Hands out a reference, so a test can set switches such as bDialogCreateFails through it as well
// as read the counts.
console_fakes::Recorder& console_fakes::Record() {
    return s_record;
}

void console_fakes::Reset() {
    // Assigning a fresh Recorder restores the defaults, among them the 1024 x 768 back buffer. The
    // rectangles stay, since they belong to windows that may still be alive.
    s_record = Recorder{};
    s_listLines.clear();
    s_editText.clear();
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

// The renderer is ignored, which lets tests pass null. With bHasBackBuffer off, both sizes stay
// untouched, as the real function's contract says for a null renderer.
bool GetBackBufferSize(const CRenderer*, int& nWidth, int& nHeight) {
    if (!s_record.bHasBackBuffer) return false;
    nWidth = s_record.nBackBufferWidth;
    nHeight = s_record.nBackBufferHeight;
    return true;
}

// The window base.
CGUIWindow::CGUIWindow() = default;
CGUIWindow::~CGUIWindow() {
    // The map is keyed by address, so a later window at the same address would otherwise inherit
    // this one's rectangle.
    s_rects.erase(this);
}
int CGUIWindow::MsgProc(UINT, WPARAM, LPARAM) {
    return m_nEnabled == 0 || m_nState == kStateHidden ? 1 : 0;
}
int CGUIWindow::IsEnabled() {
    return m_nEnabled;
}
int CGUIWindow::IsFocused() {
    return m_nFocused;
}
int CGUIWindow::IsVisible() {
    // Compares with kStateShown, so a state that is neither shown nor hidden counts as not visible
    // here, while Render and MsgProc treat it as not hidden.
    return m_nState == kStateShown ? 1 : 0;
}
// Changes this window's flag and no other. Focusing the edit line therefore leaves the dialog
// focused, and the console still claims VK_RETURN afterwards.
int CGUIWindow::SetFocus(bool bFocus) {
    m_nFocused = bFocus ? 1 : 0;
    return m_nFocused;
}
int CGUIWindow::SetState(int nState) {
    m_nState = nState;
    return 1;
}
int CGUIWindow::GetRect(CRectangle* pRect) {
    *pRect = s_rects[this];
    return 1;
}
// Stores a copy, so the caller may pass a local rectangle, as CenterOnScreen does.
int CGUIWindow::SetRect(CRectangle* pRect) {
    s_rects[this] = *pRect;
    return 1;
}
// The rest of the window base: plain stand-ins, as the console's dialog never reaches them.
int CGUIWindow::AddChild(CGUIWindow* pChild) {
    // The child's own parent pointer is not set here; that takes SetParent.
    m_Children.push_back(pChild);
    return 1;
}
int CGUIWindow::RemoveChild(CGUIWindow*) {
    return 0;
}
int CGUIWindow::ActivateChild(CGUIWindow*) {
    return 0;
}
int CGUIWindow::FindChild(CGUIWindow*) {
    return -1;
}
int CGUIWindow::Render(CRenderer*) {
    return m_nState == kStateHidden ? 3 : 0;
}
int CGUIWindow::Create(const char*, DWORD, CRectangle*, CGUIWindow*, int) {
    return 0;
}
int CGUIWindow::LoadTexture(CRenderer*, const char*, const CGUIUVRect&) {
    return 0;
}
int CGUIWindow::Destroy() {
    return 1;
}
// Returns the new value, so disabling gives 0; the list and the edit box override this to return 1
// either way.
int CGUIWindow::Enable(int nEnable) {
    m_nEnabled = nEnable;
    return nEnable;
}
int CGUIWindow::SetText(const char*) {
    return 1;
}
int CGUIWindow::GetText(char* szOut) {
    if (szOut != nullptr) szOut[0] = '\0';
    return 1;
}
DWORD CGUIWindow::GetStyle() {
    return m_dwStyle;
}
int CGUIWindow::SetFont(CGUIFont* pFont) {
    m_pFont = pFont;
    return 1;
}
// Gives the same rectangle as GetRect, with no parent offset added.
int CGUIWindow::GetWindowRect(CRectangle* pRect) {
    *pRect = s_rects[this];
    return 1;
}
int CGUIWindow::MoveWindow(int x, int y, int nWidth, int nHeight) {
    // A negative size is refused before the map changes, while zero is accepted. Position 10,20
    // with 500 x 500 is stored as 10,20,510,520.
    if (nWidth < 0 || nHeight < 0) return 0;
    s_rects[this] = CRectangle(x, y, x + nWidth, y + nHeight);
    return 1;
}
int CGUIWindow::SetUV(const CGUIUVRect&) {
    return 1;
}
int CGUIWindow::HasParent() {
    return m_pParent != nullptr ? 1 : 0;
}
CGUIWindow* CGUIWindow::GetParent() {
    return m_pParent;
}
int CGUIWindow::SetParent(CGUIWindow* pParent) {
    m_pParent = pParent;
    return 1;
}
int CGUIWindow::Reserved(int) {
    return 0;
}
int CGUIWindow::ClientToScreen(CRectangle*) {
    return 0;
}
int CGUIWindow::ScreenToClient(CRectangle*) {
    return 0;
}
int CGUIWindow::OnCommand(int, int, int, int) {
    return 0;
}
int CGUIWindow::SetColor(DWORD dwColor) {
    m_dwColor = dwColor;
    return 1;
}

// The frame window and the buttons under the dialog: plain stand-ins, as the console never reaches
// them past its dialog.
CGUIFrameWindow::CGUIFrameWindow() = default;
CGUIFrameWindow::~CGUIFrameWindow() = default;
int CGUIFrameWindow::AddChild(CGUIWindow* pChild) {
    return CGUIWindow::AddChild(pChild);
}
int CGUIFrameWindow::SetRect(CRectangle* pRect) {
    return CGUIWindow::SetRect(pRect);
}
int CGUIFrameWindow::MoveWindow(int x, int y, int nWidth, int nHeight) {
    return CGUIWindow::MoveWindow(x, y, nWidth, nHeight);
}
int CGUIFrameWindow::CreateFrame(int, int, const char*, DWORD, CRectangle*, CGUIWindow*, int) {
    return 0;
}
int CGUIFrameWindow::SetSkin(CRenderer*, const char*, int, int, int, int, int, int) {
    return 0;
}
CGUIButton::CGUIButton() = default;
CGUIButton::~CGUIButton() = default;
int CGUIButton::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CGUIWindow::MsgProc(msg, wParam, lParam);
}
int CGUIButton::Render(CRenderer* pDevice) {
    return CGUIWindow::Render(pDevice);
}
int CGUIButton::Enable(int nEnable) {
    return CGUIWindow::Enable(nEnable);
}
int CGUIButton::Create(const char*, DWORD, CRectangle*, CGUIWindow*, int, CRenderer*) {
    return 0;
}
int CGUIButton::SetTextColor(int, int, int) {
    return 1;
}
int CGUIButton::SetButtonState(int) {
    return 0;
}
CGUICaptionButton::CGUICaptionButton() = default;
CGUICaptionButton::~CGUICaptionButton() = default;
int CGUICaptionButton::Create(const char*, DWORD, CRectangle*, CGUIWindow*, int, CRenderer*) {
    return 0;
}
int CGUICaptionButton::SetButtonState(int) {
    return 0;
}

CGUIDialog::CGUIDialog() = default;
CGUIDialog::~CGUIDialog() = default;
int CGUIDialog::Render(CRenderer* pDevice) {
    return CGUIWindow::Render(pDevice);
}
int CGUIDialog::SetFocus(bool bFocus) {
    return CGUIWindow::SetFocus(bFocus);
}
int CGUIDialog::OnCommand(int, int, int, int) {
    return 0;
}
int CGUIDialog::Create(const char* szCaption, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer*) {
    // Recorded before the failure switch is looked at, so a failed attempt still leaves one entry
    // in creations, but no rectangle.
    s_record.creations.push_back(Describe("dialog", szCaption, dwStyle, pRect, pParent, nId));
    if (s_record.bDialogCreateFails) return 0;
    s_rects[this] = *pRect;
    return 1;
}
// Skips the window base, so the count rises for every message that gets here. A count of 0 proves
// that the console returned earlier. A preset result of 2 stops the console before it runs the
// typed text; 0 and 1 let it go on.
int CGUIDialog::MsgProc(UINT, WPARAM, LPARAM) {
    ++s_record.nDialogMessages;
    return s_record.nDialogMsgResult;
}

// The scroll bar inside the list: plain stand-ins, as the console never reaches it.
CGUIScrollThumb::CGUIScrollThumb() = default;
CGUIScrollThumb::~CGUIScrollThumb() = default;
int CGUIScrollThumb::Render(CRenderer* pDevice) {
    return CGUIWindow::Render(pDevice);
}
int CGUIScrollThumb::Create(const char*, DWORD, CRectangle*, CGUIWindow*, int, CRenderer*) {
    return 0;
}
int CGUIScrollThumb::SetButtonState(int) {
    return 0;
}
CGUIScrollArrow::CGUIScrollArrow() = default;
CGUIScrollArrow::~CGUIScrollArrow() = default;
int CGUIScrollArrow::Create(const char*, DWORD, CRectangle*, CGUIWindow*, int, CRenderer*) {
    return 0;
}
int CGUIScrollArrow::SetButtonState(int) {
    return 0;
}
CGUIScrollBar::CGUIScrollBar() = default;
CGUIScrollBar::~CGUIScrollBar() = default;
int CGUIScrollBar::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CGUIWindow::MsgProc(msg, wParam, lParam);
}
int CGUIScrollBar::OnCommand(int, int, int, int) {
    return 0;
}
int CGUIScrollBar::Create(const char*, DWORD, CRectangle*, CGUIWindow*, int, CRenderer*) {
    return 0;
}
int CGUIScrollBar::SetRange(int, int) {
    return 0;
}
// Neither pointer is written, so a caller would keep whatever its variables held.
int CGUIScrollBar::GetRange(int*, int*) {
    return 1;
}
int CGUIScrollBar::SetPos(int) {
    return 1;
}
// Stays 0 whatever SetPos was given, as that call stores nothing.
int CGUIScrollBar::GetPos() {
    return 0;
}

// The list records the lines the console shows and its scrolls to the last line.
CGUIListBox::CGUIListBox() = default;
CGUIListBox::~CGUIListBox() = default;
int CGUIListBox::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CGUIWindow::MsgProc(msg, wParam, lParam);
}
int CGUIListBox::Render(CRenderer* pDevice) {
    return CGUIWindow::Render(pDevice);
}
// Returns 1 even when disabling, unlike the window base, whose result is dropped.
int CGUIListBox::Enable(int nEnable) {
    (void)CGUIWindow::Enable(nEnable);
    return 1;
}
int CGUIListBox::OnCommand(int, int, int, int) {
    return 0;
}
int CGUIListBox::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                        CRenderer*) {
    // The parent is only described: the list is not added to its children, and m_pParent stays as
    // it was.
    s_record.creations.push_back(Describe("list", szText, dwStyle, pRect, pParent, nId));
    s_rects[this] = *pRect;
    return 1;
}
int CGUIListBox::AddString(const char* szText) {
    ++s_record.nAddString;
    // Copies the text and has no limit: after 150 calls all 150 lines are here, though the console
    // keeps 100.
    s_listLines.emplace_back(szText);
    return 1;
}
int CGUIListBox::ScrollTo(int nPosition) {
    // Other positions also return 1 but leave no trace in the recorder.
    if (nPosition == kScrollToLast) ++s_record.nScrollToLast;
    return 1;
}

CGUIEditBox::CGUIEditBox() = default;
CGUIEditBox::~CGUIEditBox() = default;
// The initial text goes into the record but not into s_editText, so creating an edit box does not
// disturb text a test has set.
int CGUIEditBox::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                        CRenderer*) {
    s_record.creations.push_back(Describe("edit", szText, dwStyle, pRect, pParent, nId));
    s_rects[this] = *pRect;
    return 1;
}
int CGUIEditBox::SetMaxLength(int nLength) {
    // A length equal to kMaxTextLength is accepted. A refused one leaves the recorded value as it
    // was, and the limit is not applied to the text itself.
    if (nLength > kMaxTextLength) return 0;
    s_record.nMaxLength = nLength;
    return 1;
}
int CGUIEditBox::GetEditText(char* szBuffer) {
    // May write kMaxTextLength + 1 bytes with the terminator, so the caller's buffer must be that
    // large, as the one in CConsole::MsgProc is. Longer text is cut.
    std::snprintf(szBuffer, kMaxTextLength + 1, "%s", s_editText.c_str());
    return 1;
}
int CGUIEditBox::SetEditText(const char* szText) {
    // The console and the tests write the same string, so EditText shows both recalled history and
    // the emptied line after a command.
    s_editText = szText;
    return 1;
}
// The rest of the edit box: the window base's behaviour, as the console only focuses the line.
int CGUIEditBox::Render(CRenderer* pDevice) {
    return CGUIWindow::Render(pDevice);
}
int CGUIEditBox::Enable(int nEnable) {
    (void)CGUIWindow::Enable(nEnable);
    return 1;
}
// Returns 1 for losing the focus too; the flag itself is read through IsFocused.
int CGUIEditBox::SetFocus(bool bFocus) {
    (void)CGUIWindow::SetFocus(bFocus);
    return 1;
}
int CGUIEditBox::HasIMEFocus() {
    return 0;
}
