// The text input object on the layer's input method calls and code pages.
#include "game/services/IMEInput.h"

#include <kv/imm/Imm.h>
#include <kv/text/CodePage.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstring>

#include "game/services/GUI.h"

namespace {

// WM_CHAR delivers control keys as character codes, so Ctrl+V arrives as 22 because V is the 22nd
// letter.
constexpr WPARAM kCharBackspace = 8;
constexpr WPARAM kCharTab = 9;
constexpr WPARAM kCharEnter = 13;
constexpr WPARAM kCharCtrlV = 22;
constexpr WPARAM kCharEscape = 27;

// These are compared with the wParam of WM_IME_NOTIFY. 3, 4, 5 and 8 are the system's IMN_ codes
// for candidate lists and the open status.
constexpr WPARAM kNotifyCandidateChanged = 3;
constexpr WPARAM kNotifyCandidateClosed = 4;
constexpr WPARAM kNotifyCandidateOpened = 5;
constexpr WPARAM kNotifyOpenStatus = 8;
constexpr WPARAM kNotifyPrivate = 0x10E;

constexpr int kCandidateWindows = 32;

// Reads one composition string of the context as UTF-16; empty when there is none.
std::u16string ReadCompositionString(HIMC hIMC, DWORD dwIndex) {
    // The first call, without a buffer, returns the size in bytes, not characters: 6 bytes make a
    // string of 3 units. Errors come back as negative numbers, so one test covers both failure and
    // an empty string.
    const LONG nBytes = ImmGetCompositionStringW(hIMC, dwIndex, nullptr, 0);
    if (nBytes <= 0) return {};
    std::u16string text(static_cast<std::size_t>(nBytes) / sizeof(char16_t), u'\0');
    const LONG nRead = ImmGetCompositionStringW(hIMC, dwIndex, text.data(), static_cast<DWORD>(nBytes));
    if (nRead <= 0) return {};
    // Trimmed to what the second call really delivered, so no zero units stay at the end if it was
    // shorter than announced.
    text.resize(static_cast<std::size_t>(nRead) / sizeof(char16_t));
    return text;
}

}  // namespace

// The layout is read at once because every conversion between bytes and UTF-16 depends on
// m_nCodePage.
CIMEInput::CIMEInput(HWND hWnd) : m_hWnd(hWnd) {
    UpdateLayout();
}

CIMEInput::~CIMEInput() = default;

// Decides from the properties cached by UpdateLayout whether this object handles the composition
// itself. The start, composition and end handlers do nothing when it is false.
bool CIMEInput::ComposesAtCaret() const {
    return (m_dwProperty & IME_PROP_AT_CARET) != 0 && (m_dwProperty & IME_PROP_SPECIAL_UI) == 0;
}

// Returns 1 for the input method and language messages handled here, and 0 for everything else,
// including WM_CHAR although OnChar has already used it. Some handlers pass their message to
// DefWindowProcA themselves, so a caller that also forwarded a message answered with 1 would have
// it processed twice.
int CIMEInput::MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(m_thread);
    if (hWnd == nullptr) return 0;
    switch (msg) {
        case WM_INPUTLANGCHANGE:
            OnInputLangChange(wParam, lParam);
            return 1;
        case WM_CHAR:
            OnChar(wParam);
            return 0;
        case WM_IME_STARTCOMPOSITION:
            OnStartComposition(wParam, lParam);
            return 1;
        case WM_IME_ENDCOMPOSITION:
            OnEndComposition(wParam, lParam);
            return 1;
        case WM_IME_COMPOSITION:
            OnComposition(wParam, lParam);
            return 1;
        case WM_IME_SETCONTEXT:
            OnSetContext(wParam, lParam);
            return 1;
        case WM_IME_NOTIFY:
            OnNotify(wParam, lParam);
            return 1;
        case WM_IME_CONTROL:
        case WM_IME_COMPOSITIONFULL:
            return 1;
        default:
            return 0;
    }
}

// Refreshes everything derived from the calling thread's keyboard layout. The low 16 bits of the
// handle are the language: 0x04120412 gives 0x0412, Korean, and the code page follows from that. A
// pending lead byte is dropped because it has meaning only in the code page it was typed in.
void CIMEInput::UpdateLayout() {
    m_hKL = GetKeyboardLayout(0);
    m_dwProperty = ImmGetProperty(m_hKL, IGP_PROPERTY);
    const auto nLayout = static_cast<int>(reinterpret_cast<uintptr_t>(m_hKL) & 0xFFFFFFFFu);
    m_wLanguage = static_cast<uint16_t>(nLayout & 0xFFFF);
    m_nCodePage = static_cast<uint16_t>(GUI::GetCodePageFromLayout(m_wLanguage));
    m_nLeadByte = 0;
}

void CIMEInput::SetNativeMode(bool bNative) {
    m_hIMC = ImmGetContext(m_hWnd);
    if (m_hIMC == nullptr) return;
    (void)ImmSetConversionStatus(m_hIMC, bNative ? IME_CMODE_NATIVE : IME_CMODE_ALPHANUMERIC,
                                 IME_SMODE_CONVERSATION);
    (void)ImmReleaseContext(m_hWnd, m_hIMC);
}

// Empties the text in both its byte and UTF-16 forms, with the selection and any half character.
// The composition is left alone.
void CIMEInput::ClearText() {
    m_szText[0] = '\0';
    m_nTextLength = 0;
    m_wstrText.clear();
    m_nLeadByte = 0;
    m_bTextSelected = false;
}

void CIMEInput::WipeText() {
    const auto wipe = [](auto* p, std::size_t n) {
        // Writing through a volatile pointer keeps the compiler from dropping stores to memory
        // that is not read afterwards.
        volatile auto* q = p;
        for (std::size_t i = 0; i < n; ++i) q[i] = 0;
    };
    wipe(m_szText, sizeof m_szText);
    wipe(m_szComposition, sizeof m_szComposition);
    // Grown to their storage first, so that what a shorter text left behind is overwritten too.
    for (std::u16string* pText : {&m_wstrText, &m_wstrComposition}) {
        pText->resize(pText->capacity());
        wipe(pText->data(), pText->size());
    }
    // The UTF-16 strings are now as long as their capacity and full of zeros, so they must be
    // emptied again to count as having no text.
    ClearText();
    m_wstrComposition.clear();
}

// An empty text cannot be selected, so a later backspace does not take the selection path for
// nothing.
void CIMEInput::SelectWholeText() {
    m_bTextSelected = !m_wstrText.empty();
}

// Only removes the selected text. The caller adds the new characters afterwards, and without a
// selection nothing changes.
void CIMEInput::ReplaceSelectedText() {
    if (!m_bTextSelected) return;
    m_wstrText.clear();
    m_bTextSelected = false;
}

// Converts one UTF-16 unit at a time, so a double-byte character is written whole or not at all.
// With one byte left before the terminator, a two-byte character ends the copy instead of being
// split. The output is terminated even for empty text.
void CIMEInput::ToCodePage(const std::u16string& text, char (&out)[kTextBytes]) const {
    int nLength = 0;
    for (const char16_t wch : text) {
        char bytes[4] = {};
        BOOL bDefault = FALSE;
        const int n = WideCharToMultiByte(m_nCodePage, WC_NO_BEST_FIT_CHARS, &wch, 1, bytes, sizeof bytes,
                                          nullptr, &bDefault);
        if (n <= 0 || bDefault) continue;  // the code page cannot express it: left out
        if (nLength + n > kTextBytes - 1) break;
        std::memcpy(out + nLength, bytes, static_cast<std::size_t>(n));
        nLength += n;
    }
    out[nLength] = '\0';
}

bool CIMEInput::FromCodePage(const char* bytes, int nBytes, std::u16string& out) const {
    WCHAR wide[2] = {};
    const int n = MultiByteToWideChar(m_nCodePage, MB_ERR_INVALID_CHARS, bytes, nBytes, wide, 2);
    // Accepts exactly one UTF-16 unit. Invalid bytes give 0, and two bytes that turn out to be two
    // separate characters give 2; both are refused and out stays unchanged.
    if (n != 1) return false;
    out.push_back(wide[0]);
    return true;
}

// The result points into this object and is rebuilt from the UTF-16 text on each call, so an
// earlier pointer shows the new contents.
const char* CIMEInput::GetText() {
    ToCodePage(m_wstrText, m_szText);
    return m_szText;
}

const char* CIMEInput::GetCompositionText() {
    ToCodePage(m_wstrComposition, m_szComposition);
    return m_szComposition;
}

void CIMEInput::AppendText(const char* szText) {
    if (szText == nullptr) return;
    const auto nAdd = static_cast<int>(std::strlen(szText));
    if (m_nTextLength >= m_nMaxLength || m_nTextLength + nAdd >= kTextBytes) return;
    std::memcpy(m_szText + m_nTextLength, szText, static_cast<std::size_t>(nAdd) + 1);
    m_nTextLength += nAdd;
}

void CIMEInput::SetCompositionText(const char* szText) {
    m_wstrComposition.clear();
    if (szText == nullptr) return;
    const auto nBytes = static_cast<int>(std::strlen(szText));
    if (nBytes == 0) return;
    // Measured first, then converted. Because the length is passed without the terminator, the
    // stored string has no trailing zero unit.
    const int nWide = MultiByteToWideChar(m_nCodePage, 0, szText, nBytes, nullptr, 0);
    if (nWide <= 0) return;
    m_wstrComposition.resize(static_cast<std::size_t>(nWide));
    const int nDone = MultiByteToWideChar(m_nCodePage, 0, szText, nBytes, m_wstrComposition.data(), nWide);
    m_wstrComposition.resize(static_cast<std::size_t>(nDone > 0 ? nDone : 0));
}

void CIMEInput::BeginComposition(WPARAM) {}

void CIMEInput::EndComposition(WPARAM) {
    m_wstrComposition.clear();
}

void CIMEInput::GetCandidateList(DWORD dwKind) {
    if (dwKind != 3 && dwKind != 5) return;
    m_hIMC = ImmGetContext(m_hWnd);
    if (m_hIMC == nullptr) return;
    (void)ImmGetCandidateListA(m_hIMC, 0, nullptr, 0);  // no buffer is attached: nothing is shown
    (void)ImmReleaseContext(m_hWnd, m_hIMC);
}

void CIMEInput::GetResultString() {
    m_hIMC = ImmGetContext(m_hWnd);
    if (m_hIMC == nullptr) return;
    const std::u16string result = ReadCompositionString(m_hIMC, GCS_RESULTSTR);
    (void)ImmReleaseContext(m_hWnd, m_hIMC);
    if (result.empty()) return;
    // The selection goes before the length test, so a full but selected text still makes room for
    // the result. An empty result has returned already and leaves the selection intact.
    ReplaceSelectedText();
    if (static_cast<int>(m_wstrText.size()) >= m_nMaxLength / 2) return;
    m_wstrText += result;
}

void CIMEInput::GetCompositionString(DWORD) {
    m_hIMC = ImmGetContext(m_hWnd);
    if (m_hIMC == nullptr) return;
    std::u16string composition = ReadCompositionString(m_hIMC, GCS_COMPSTR);
    (void)ImmReleaseContext(m_hWnd, m_hIMC);
    if (composition.empty()) {
        m_szComposition[0] = '\0';
        return;
    }
    // A composition longer than the object can hand out is cut at a whole character.
    if (composition.size() > static_cast<std::size_t>(m_nMaxLength))
        composition.resize(static_cast<std::size_t>(m_nMaxLength));
    // The cut may fall between the halves of a surrogate pair. With a limit of 4, the units a, b,
    // c, D83D, DE00 are cut after D83D, which is then removed, leaving a, b, c.
    if (!composition.empty() && composition.back() >= 0xD800 && composition.back() <= 0xDBFF)
        composition.pop_back();
    m_wstrComposition = std::move(composition);
}

// Builds text from single code page bytes, holding a lead byte in m_nLeadByte until its partner
// arrives. In code page 949, 0xB0 is stored and adds nothing; the following 0xA1 completes the
// pair and one character, U+AC00, is appended.
void CIMEInput::OnChar(WPARAM wParam) {
    switch (wParam) {
        case kCharTab:
        case kCharEnter:
        case kCharCtrlV:
            // Returns before the selection is touched, so these keys do not delete selected text.
            return;
        case kCharBackspace:
        case kCharEscape:
            if (m_nLeadByte != 0) {  // a half character is dropped, the text stays
                m_nLeadByte = 0;
                return;
            }
            if (m_bTextSelected) {
                ReplaceSelectedText();
                return;
            }
            if (!m_wstrText.empty()) m_wstrText.pop_back();
            return;
        default:
            break;
    }
    // Done even for a lead byte, so the selection disappears with the first half of a double-byte
    // character.
    ReplaceSelectedText();
    const auto nByte = static_cast<uint8_t>(wParam & 0xFF);
    if (m_nLeadByte != 0) {
        const char pair[2] = {static_cast<char>(m_nLeadByte), static_cast<char>(nByte)};
        m_nLeadByte = 0;
        std::u16string converted;
        if (FromCodePage(pair, 2, converted)) {
            // At the limit the completed pair is used up without being added, so its second byte
            // is not taken for a new character.
            if (static_cast<int>(m_wstrText.size()) < m_nMaxLength) m_wstrText += converted;
            return;
        }
        // Not a trail byte: the half character is dropped and this byte counts on its own.
    }
    if (IsDBCSLeadByteEx(m_nCodePage, nByte)) {
        m_nLeadByte = nByte;  // the trail byte follows in the next WM_CHAR
        return;
    }
    if (static_cast<int>(m_wstrText.size()) >= m_nMaxLength) return;
    const char single = static_cast<char>(nByte);
    std::u16string converted;
    if (FromCodePage(&single, 1, converted)) m_wstrText += converted;
}

void CIMEInput::OnStartComposition(WPARAM wParam, LPARAM) {
    if (!ComposesAtCaret()) return;
    // Selected text is removed as soon as composing starts, not when the result arrives.
    ReplaceSelectedText();
    BeginComposition(wParam);
    m_szComposition[0] = '\0';
    m_wstrComposition.clear();
}

void CIMEInput::OnComposition(WPARAM, LPARAM lParam) {
    if (!ComposesAtCaret()) return;
    const auto dwFlags = static_cast<DWORD>(lParam);
    if ((dwFlags & GCS_RESULTSTR) != 0)
        GetResultString();
    else if ((dwFlags & GCS_COMPSTR) != 0)
        GetCompositionString(dwFlags);
}

void CIMEInput::OnEndComposition(WPARAM wParam, LPARAM) {
    if (!ComposesAtCaret()) return;
    EndComposition(wParam);
}

void CIMEInput::OnSetContext(WPARAM wParam, LPARAM lParam) {
    // Clears the top bit and the lowest four, which ask the system to show its own composition,
    // guide and candidate windows. The message still goes to the default procedure.
    if (ComposesAtCaret()) lParam = static_cast<LPARAM>(static_cast<uint32_t>(lParam) & 0x7FFFFFF0u);
    (void)DefWindowProcA(m_hWnd, WM_IME_SETCONTEXT, wParam, lParam);
}

void CIMEInput::OnNotify(WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
        case kNotifyCandidateChanged:
        case kNotifyCandidateClosed:
        case kNotifyCandidateOpened:
            // Candidate list changes stop here and do not reach the default procedure.
            return;
        case kNotifyOpenStatus:
            m_wstrComposition.clear();
            m_szComposition[0] = '\0';
            return;
        case kNotifyPrivate:
            m_wstrComposition.clear();
            m_szComposition[0] = '\0';
            break;
        default:
            break;
    }
    (void)DefWindowProcA(m_hWnd, WM_IME_NOTIFY, wParam, lParam);
}

void CIMEInput::OnInputLangChange(WPARAM wParam, LPARAM lParam) {
    // Must run before UpdateLayout: this test concerns the layout being left, while the same test
    // below it concerns the new one.
    if (ImmIsIME(m_hKL) && ComposesAtCaret()) ClearText();
    UpdateLayout();
    if (!ComposesAtCaret()) {
        m_hIMC = ImmGetContext(m_hWnd);
        if (m_hIMC != nullptr) {
            for (int i = 0; i < kCandidateWindows; ++i) {
                CANDIDATEFORM form{};
                if (ImmGetCandidateWindow(m_hIMC, static_cast<DWORD>(i), &form) && form.dwStyle != 0) {
                    // Style 0 is the default placement, so positions set earlier for the candidate
                    // windows no longer apply.
                    form.dwStyle = 0;
                    (void)ImmSetCandidateWindow(m_hIMC, &form);
                }
            }
            (void)ImmReleaseContext(m_hWnd, m_hIMC);
        }
    }
    (void)DefWindowProcA(m_hWnd, WM_INPUTLANGCHANGE, wParam, lParam);
}

int CIMEInput::IsOpen() const {
    return ImmGetContext(m_hWnd) != nullptr ? 1 : 0;
}
