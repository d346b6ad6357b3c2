#include "ui/toolkit/GUIEditBox.h"

#include <kv/text/CodePage.h>
#include <kv/win32/Time.h>

#include <cstring>

#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/services/IMEInput.h"
#include "ui/font/GUIText.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinLook.h"

namespace {

// The caret of all edit boxes. Main thread only.
CEditCaretClock g_EditCaretClock;

constexpr DWORD kCaretShownSpan = 450;  // ms before the next step from which the caret shows
constexpr DWORD kCaretPeriod = 600;     // ms from one hiding step to the next
constexpr int kEditTextInsetX = 4;
constexpr int kEditTextInsetY = 2;
constexpr DWORD kEditFormatVCentre = 0x40;      // one line, centred vertically
constexpr DWORD kEditFormatBackground = 0x100;  // the text on a box of the shadow colour
constexpr std::size_t kEditTextLimit = CGUIWindow::kTextSize - 1;

using EditTextBuffer = char[CGUIWindow::kTextSize];

// Copies the text (at most 499 bytes) into out, every byte as "*" when bMask.
void CopyShownText(const char* szText, bool bMask, EditTextBuffer& out) {
    const std::size_t n = strnlen(szText, kEditTextLimit);
    if (bMask)
        std::memset(out, '*', n);
    else
        std::memcpy(out, szText, n);
    out[n] = '\0';
}

// Replaces the text input object's text with the code-page bytes of szText, converted to wide
// characters, and brings its narrow copy and length up to date.
void LoadInputText(CIMEInput& ime, const char* szText) {
    ime.ClearText();
    const int nBytes = static_cast<int>(strnlen(szText, kEditTextLimit));
    if (nBytes > 0) {
        WCHAR wide[CGUIWindow::kTextSize];  // never more characters than bytes
        const int nWide =
            MultiByteToWideChar(ime.m_nCodePage, 0, szText, nBytes, wide, CGUIWindow::kTextSize);
        if (nWide > 0) ime.m_wstrText.append(wide, static_cast<std::size_t>(nWide));
    }
    ime.m_nTextLength = static_cast<int>(std::strlen(ime.GetText()));
}

// The bytes of the character at p as the fonts count them: two for a lead byte before a non-zero
// byte, else one.
int EditCharBytes(const char* p) {
    return ((static_cast<unsigned char>(*p) & 0x80) != 0 && p[1] != '\0') ? 2 : 1;
}

// Where the caret stands relative to the text rectangle (x nAcross, y nDown) behind the shown
// text, before a composition nCompositionWidth wide. One line: behind the whole text. Wrapped: the
// text is walked line by line as the font breaks it and the caret stands behind its last line; a
// composition that does not fit there starts the next line.
void FindEditCaret(CGUIFont* pFont, const char* szShown, const CRectangle& rcText, DWORD dwFormat,
                   int nLineHeight, int nCompositionWidth, int& nAcross, int& nDown) {
    nAcross = 0;
    nDown = 0;
    if ((dwFormat & kEditFormatVCentre) != 0) {
        nAcross = GUI::GetTextWidth(pFont, szShown);
        return;
    }
    const int nWidth = rcText.right - rcText.left;
    const int nHeight = rcText.bottom - rcText.top;
    const char* pRest = szShown;
    for (;;) {
        const int nBreak = GUI::GetBreakIndex(pFont, pRest, nWidth);
        nAcross = GUI::GetTextWidth(pFont, pRest);
        if (nBreak < 0) break;
        if (nDown > nHeight) break;
        nDown += nLineHeight;
        // As the font lays lines out: a line feed ends its line and is skipped, and a character
        // wider than the box takes a line of its own; so every line moves on and the walk ends.
        if (pRest[nBreak] == '\n')
            pRest += nBreak + 1;
        else
            pRest += nBreak > 0 ? nBreak : EditCharBytes(pRest);
    }
    if (nAcross + nCompositionWidth > nWidth) {
        nAcross = 0;
        nDown += nLineHeight;
    }
}

}  // namespace

CEditCaretClock& GUI::GetEditCaretClock() {
    return g_EditCaretClock;
}

bool GUI::StepEditCaret(DWORD dwNow) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    CEditCaretClock& clock = g_EditCaretClock;
    if (clock.dwNextStep < dwNow + kCaretShownSpan) clock.bVisible = true;
    if (clock.dwNextStep < dwNow) {
        clock.bVisible = false;
        clock.dwNextStep = dwNow + kCaretPeriod;
    }
    return clock.bVisible;
}

DWORD EditTextFormat(DWORD dwStyle) {
    DWORD dwFormat = 0x208;
    if ((dwStyle & CGUIEditBox::kStyleRight) != 0)
        dwFormat = 0x210;
    else if ((dwStyle & CGUIEditBox::kStyleCentre) != 0)
        dwFormat = 0x220;
    if ((dwStyle & CGUIEditBox::kStyleOneLine) != 0) dwFormat |= kEditFormatVCentre;
    return dwFormat;
}

CGUIEditBox::CGUIEditBox() {
    m_dwStyle = kStyleDefault;
}

CGUIEditBox::~CGUIEditBox() {
    // A box that goes away bound leaves no pointer to itself behind.
    CIMEInput* pIme = GUI::GetIME();
    if (pIme != nullptr && pIme->m_pFocusEdit == this) pIme->m_pFocusEdit = nullptr;
}

int CGUIEditBox::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                        CRenderer* pRenderer) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (dwStyle == 0) dwStyle = m_dwStyle;
    if (CreateFrame(g_GUISkin.m_nEditBorderW, g_GUISkin.m_nEditBorderH, szText, dwStyle, pRect, pParent,
                    nId) == 0)
        return 0;
    (void)toolkit::SetFrameSkin(*this, pRenderer, g_GUISkin.m_EditNormal);
    return 1;
}

int CGUIEditBox::Enable(int nEnable) {
    (void)CGUIFrameWindow::Enable(nEnable);
    (void)toolkit::SetFrameSkin(*this, nullptr,
                                nEnable != 0 ? g_GUISkin.m_EditNormal : g_GUISkin.m_EditDisabled);
    return 1;
}

int CGUIEditBox::SetFocus(bool bFocus) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    CIMEInput* pIme = GUI::GetIME();
    // What was typed into the bound box stays its text when the binding or the focus moves on.
    if (pIme != nullptr)
        if (auto* pBound = dynamic_cast<CGUIEditBox*>(pIme->m_pFocusEdit)) pBound->FollowInputText();
    (void)CGUIFrameWindow::SetFocus(bFocus);
    if (m_nFocused != 0 && pIme != nullptr) {
        pIme->m_nMaxLength = m_nMaxLength;
        LoadInputText(*pIme, m_szText);
        pIme->m_pFocusEdit = this;
    }
    return 1;
}

int CGUIEditBox::HasIMEFocus() {
    const CIMEInput* pIme = GUI::GetIME();
    return pIme != nullptr && pIme->m_pFocusEdit == this ? 1 : 0;
}

int CGUIEditBox::SetMaxLength(int nLength) {
    if (nLength > kMaxTextLength) return 0;
    m_nMaxLength = nLength;
    return 1;
}

int CGUIEditBox::GetEditText(char* szBuffer) {
    FollowInputText();
    return CGUIWindow::GetText(szBuffer);
}

void CGUIEditBox::FollowInputText(const char** pszCommitted, const char** pszComposing) {
    CIMEInput* pIme = HasIMEFocus() != 0 ? GUI::GetIME() : nullptr;
    if (pIme == nullptr) return;
    const char* szCommitted = pIme->GetText();
    const char* szComposing = pIme->GetCompositionText();
    char szJoined[2 * CGUIWindow::kTextSize];
    const std::size_t nCommitted = strnlen(szCommitted, kEditTextLimit);
    const std::size_t nComposing = strnlen(szComposing, kEditTextLimit);
    std::memcpy(szJoined, szCommitted, nCommitted);
    std::memcpy(szJoined + nCommitted, szComposing, nComposing);
    szJoined[nCommitted + nComposing] = '\0';
    (void)CGUIWindow::SetText(szJoined);
    if (pszCommitted != nullptr) *pszCommitted = szCommitted;
    if (pszComposing != nullptr) *pszComposing = szComposing;
}

int CGUIEditBox::SetEditText(const char* szText) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    // The window text first: it cuts a long text at a character boundary, and a bound box's text
    // input then takes the same whole characters.
    const int nResult = CGUIWindow::SetText(szText);
    if (HasIMEFocus() != 0) LoadInputText(*GUI::GetIME(), m_szText);
    return nResult;
}

int CGUIEditBox::SelectWholeText() {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (HasIMEFocus() == 0) return 0;
    CIMEInput* pIme = GUI::GetIME();
    pIme->SelectWholeText();
    return pIme->m_bTextSelected ? 1 : 0;
}

int CGUIEditBox::IsWholeTextSelected() {
    return HasIMEFocus() != 0 && GUI::GetIME()->m_bTextSelected ? 1 : 0;
}

void CGUIEditBox::WipeText() {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (HasIMEFocus() != 0) GUI::GetIME()->WipeText();
    volatile char* p = m_szText;
    for (std::size_t i = 0; i < sizeof m_szText; ++i) p[i] = '\0';
}

int CGUIEditBox::Render(CRenderer* pDevice) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    const int nResult = CGUIFrameWindow::Render(pDevice);
    if (nResult == 3) return 3;
    const bool bCaretShown = GUI::StepEditCaret(GetTickCount());
    (void)GUI::BeginText(pDevice);

    CRectangle rcText(m_rcWindow.left + kEditTextInsetX, m_rcWindow.top + kEditTextInsetY,
                      m_rcWindow.right - kEditTextInsetX, m_rcWindow.bottom - kEditTextInsetY);
    const DWORD dwFormat = EditTextFormat(m_dwStyle);
    CGUIFont* pFont = GetFont() != nullptr ? GetFont() : g_GUISkin.GetNormalFont();
    const DWORD dwCaretColour = 0xFF000000u | (static_cast<DWORD>(m_nTextRed) << 16) |
                                (static_cast<DWORD>(m_nTextGreen) << 8) | static_cast<DWORD>(m_nTextBlue);
    const bool bMask = (m_dwStyle & kStylePassword) != 0;
    EditTextBuffer szShown;

    CIMEInput* pIme = HasIMEFocus() != 0 ? GUI::GetIME() : nullptr;
    if (pIme == nullptr) {
        CopyShownText(m_szText, bMask, szShown);
        GUI::DrawText(&rcText, szShown, pFont, m_nTextRed, m_nTextGreen, m_nTextBlue, dwFormat, -1, -1, -1);
    } else {
        // The window text follows the object: the committed text and then the composition.
        const char* szCommitted = "";
        const char* szComposing = "";
        FollowInputText(&szCommitted, &szComposing);

        // A password's composition is masked like its committed text: it is never shown in clear.
        CopyShownText(szCommitted, bMask, szShown);
        EditTextBuffer szComposition;
        CopyShownText(szComposing, bMask, szComposition);
        if (pIme->m_bTextSelected) {
            // A selected text stands out as a composition does: inverted, on the text's colour.
            GUI::DrawText(&rcText, szShown, pFont, 255 - m_nTextRed, 255 - m_nTextGreen, 255 - m_nTextBlue,
                          dwFormat | kEditFormatBackground, m_nTextRed, m_nTextGreen, m_nTextBlue);
        } else {
            GUI::DrawText(&rcText, szShown, pFont, m_nTextRed, m_nTextGreen, m_nTextBlue, dwFormat, -1, -1,
                          -1);
        }

        if (pFont != nullptr) {
            const int nLineHeight = GUI::GetFontHeight(pFont, "A");
            const int nCompositionWidth = GUI::GetTextWidth(pFont, szComposition);
            int nAcross = 0;
            int nDown = 0;
            FindEditCaret(pFont, szShown, rcText, dwFormat, nLineHeight, nCompositionWidth, nAcross, nDown);
            const int nLeft = rcText.left + nAcross;
            const int nTop = rcText.top + nDown;
            CRectangle rcComposition(nLeft, nTop, rcText.right, rcText.bottom);
            if (bCaretShown) {
                GUI::DrawText(&rcComposition, szComposition, pFont, 255 - m_nTextRed, 255 - m_nTextGreen,
                              255 - m_nTextBlue, dwFormat | kEditFormatBackground, m_nTextRed, m_nTextGreen,
                              m_nTextBlue);
                const int nCaretTop = (dwFormat & kEditFormatVCentre) != 0
                                          ? nTop + (rcText.bottom - nTop - nLineHeight) / 2
                                          : nTop;
                (void)GUI::MoveTo(g_pGUITextDevice, nLeft, nCaretTop);
                (void)GUI::LineTo(g_pGUITextDevice, nLeft, nCaretTop + nLineHeight, dwCaretColour);
            } else {
                GUI::DrawText(&rcComposition, szComposition, pFont, m_nTextRed, m_nTextGreen, m_nTextBlue,
                              dwFormat, -1, -1, -1);
            }
        }
    }
    GUI::EndText(pDevice);
    return nResult;
}
