// The text input object behind a real window: SDL editing and text events through the layer's
// pump, its WM_IME_* messages and the input method calls.
#include "game/services/IMEInput.h"

#include <kv/imm/Imm.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::testing::SdlEventInjector;

// One recorded message. For WM_IME_COMPOSITION, lParam holds the GCS_ flag that tells a changed
// composition from a finished result.
struct ImeSeen {
    UINT msg;
    LPARAM lParam;
};

// A window whose procedure hands every message to the text input object first, as the window
// manager does, and records the input-method messages and key-downs.
class ImeTestWindow {
public:
    // The layout is activated before the input object is made, so that the tests can rely on its
    // code page straight after construction.
    explicit ImeTestWindow(const char* szLayout) {
        (void)LoadKeyboardLayoutA(szLayout, KLF_ACTIVATE);
        WNDCLASSA wc{};
        wc.lpfnWndProc = &ImeTestWindow::Proc;
        wc.lpszClassName = "KvImeTestWindow";
        EXPECT_NE(RegisterClassA(&wc), 0);
        m_hWnd = CreateWindowExA(0, wc.lpszClassName, "ime", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr,
                                 nullptr, nullptr);
        EXPECT_NE(m_hWnd, nullptr);
        // Set only after CreateWindowExA: the messages sent during creation find no current window
        // and go to DefWindowProcA.
        s_pCurrent = this;
        m_pIme = std::make_unique<CIMEInput>(m_hWnd);
        Pump();
        // Forgets what the start-up messages left, so a test sees only what it causes itself.
        m_seen.clear();
    }
    ~ImeTestWindow() {
        // The input object goes while its window still exists. Proc then finds m_pIme empty and
        // leaves the messages of the destruction to DefWindowProcA.
        m_pIme.reset();
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        UnregisterClassA("KvImeTestWindow", nullptr);
        MSG msg;
        // Empties the thread's queue without dispatching, so that nothing left over reaches the
        // next test's window.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        s_pCurrent = nullptr;
        (void)LoadKeyboardLayoutA("00000409", KLF_ACTIVATE);
    }
    ImeTestWindow(const ImeTestWindow&) = delete;
    ImeTestWindow& operator=(const ImeTestWindow&) = delete;

    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    HWND m_hWnd = nullptr;
    std::unique_ptr<CIMEInput> m_pIme;
    std::vector<ImeSeen> m_seen;

private:
    // Finds the object through s_pCurrent, so only one ImeTestWindow may exist at a time. A
    // message is recorded before MsgProc sees it, whether or not it is then handled; a result of 1
    // ends the handling, and DefWindowProcA gets the rest.
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        ImeTestWindow* self = s_pCurrent;
        if (self != nullptr && self->m_pIme) {
            // WM_IME_ENDCOMPOSITION lies between the start and composition values, so the range
            // covers all three.
            if ((m >= WM_IME_STARTCOMPOSITION && m <= WM_IME_COMPOSITION) || m == WM_KEYDOWN || m == WM_INPUTLANGCHANGE)
                self->m_seen.push_back({m, l});
            if (self->m_pIme->MsgProc(h, m, w, l) == 1) return 0;
        }
        return DefWindowProcA(h, m, w, l);
    }
    static inline ImeTestWindow* s_pCurrent = nullptr;
};

// Reads the string from the input context itself, as a check independent of the copies CIMEInput
// keeps. Holds at most 32 UTF-16 units.
std::u16string CompositionFromLayer(HWND hWnd, DWORD dwIndex) {
    const HIMC hIMC = ImmGetContext(hWnd);
    char16_t buffer[32] = {};
    const LONG nBytes = ImmGetCompositionStringW(hIMC, dwIndex, buffer, sizeof buffer);
    (void)ImmReleaseContext(hWnd, hIMC);
    // The length comes in bytes: 2 bytes make one char16_t. Zero and the negative error codes both
    // give an empty string.
    return nBytes > 0 ? std::u16string(buffer, static_cast<std::size_t>(nBytes) / 2) : std::u16string();
}

TEST(IMECompositionTest, AKoreanSyllableIsComposedThenCommitted) {
    ImeTestWindow window("00000412");
    CIMEInput& ime = *window.m_pIme;
    ASSERT_EQ(ime.m_nCodePage, 949);
    ASSERT_TRUE(ime.ComposesAtCaret());
    SdlEventInjector in(window.m_hWnd);

    in.TextEditing("\xE3\x84\xB1", 1, 0);  // U+3131
    window.Pump();
    EXPECT_EQ(ime.m_wstrComposition, u"\u3131");
    // The same letter as the wide text above, as its two bytes in code page 949.
    EXPECT_STREQ(ime.GetCompositionText(), "\xA4\xA1");
    in.TextEditing("\xEA\xB0\x80", 1, 0);  // U+AC00
    window.Pump();
    EXPECT_EQ(ime.m_wstrComposition, u"\uAC00");
    EXPECT_EQ(CompositionFromLayer(window.m_hWnd, GCS_COMPSTR), u"\uAC00");
    // A composition stays apart from the text until it is committed.
    EXPECT_TRUE(ime.m_wstrText.empty());

    in.Text("\xEA\xB0\x80");
    window.Pump();
    EXPECT_EQ(ime.m_wstrText, u"\uAC00");
    EXPECT_TRUE(ime.m_wstrComposition.empty());
    EXPECT_STREQ(ime.GetText(), "\xB0\xA1");
    EXPECT_EQ(CompositionFromLayer(window.m_hWnd, GCS_RESULTSTR), u"\uAC00");

    // Two edits and one commit: the start comes once, before the first GCS_COMPSTR, the second
    // edit only updates, and the result arrives before the end message.
    const std::vector<std::pair<UINT, LPARAM>> expected = {{WM_IME_STARTCOMPOSITION, 0},
                                                           {WM_IME_COMPOSITION, GCS_COMPSTR},
                                                           {WM_IME_COMPOSITION, GCS_COMPSTR},
                                                           {WM_IME_COMPOSITION, GCS_RESULTSTR},
                                                           {WM_IME_ENDCOMPOSITION, 0}};
    // Must stop the test on a mismatch, because the loop indexes m_seen by the expected size.
    ASSERT_EQ(window.m_seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(window.m_seen[i].msg, expected[i].first) << i;
        EXPECT_EQ(window.m_seen[i].lParam, expected[i].second) << i;
    }
}

// A player types two syllables faster than the loop reads its queue: both compositions and both
// results wait together, and each result reaches the text as it was committed.
TEST(IMECompositionTest, TwoSyllablesCommittedBeforeOnePumpArriveInOrder) {
    ImeTestWindow window("00000412");
    CIMEInput& ime = *window.m_pIme;
    SdlEventInjector in(window.m_hWnd);
    in.TextEditing("\xE3\x85\x8E", 1, 0);  // U+314E
    in.TextEditing("\xED\x95\x9C", 1, 0);  // U+D55C
    in.Text("\xED\x95\x9C");
    in.TextEditing("\xE3\x84\xB1", 1, 0);  // U+3131
    in.TextEditing("\xEA\xB8\x80", 1, 0);  // U+AE00
    in.Text("\xEA\xB8\x80");
    in.TextEditing("\xEB\x8B\xA4", 1, 0);  // U+B2E4, still composing
    // The only pump in this test: all seven events are already waiting, so a result read late must
    // still be its own and not the newer one.
    window.Pump();
    EXPECT_EQ(ime.m_wstrText, u"\uD55C\uAE00");
    // The last syllable was never committed, so it shows up here and not in the text.
    EXPECT_EQ(ime.m_wstrComposition, u"\uB2E4");
    EXPECT_STREQ(ime.GetText(), "\xC7\xD1\xB1\xDB");  // code page 949
}

// With a maximum of 40 the limit for composed results is 20 characters. At 19 the result is taken
// and makes 20; at 20 the next one is dropped. Typed letters are not covered here.
TEST(IMECompositionTest, ComposedResultsStopBelowHalfTheMaximumLength) {
    ImeTestWindow window("00000412");
    CIMEInput& ime = *window.m_pIme;
    ime.m_nMaxLength = 40;
    SdlEventInjector in(window.m_hWnd);
    const auto commit = [&] {
        in.TextEditing("\xEA\xB0\x80");
        in.Text("\xEA\xB0\x80");
        window.Pump();
    };
    // Fills the text directly, so the test starts one character below the limit without 19
    // commits.
    ime.m_wstrText = std::u16string(19, u'a');
    commit();  // 19 characters: still taken
    EXPECT_EQ(ime.m_wstrText.size(), 20u);
    commit();  // 20: dropped
    EXPECT_EQ(ime.m_wstrText.size(), 20u);
    // The last character is the committed syllable, which shows that the first commit was the one
    // taken.
    EXPECT_EQ(ime.m_wstrText.back(), u'\uAC00');
}

TEST(IMECompositionTest, ChangingTheLayoutEmptiesTheTextAndFollowsTheCodePage) {
    ImeTestWindow window("00000412");
    CIMEInput& ime = *window.m_pIme;
    SdlEventInjector in(window.m_hWnd);
    in.Text("\xEA\xB0\x80");  // outside a composition: two WM_CHARs
    window.Pump();
    ASSERT_EQ(ime.m_wstrText, u"\uAC00");

    // The flag 0 only loads the layout; the next call makes it the active one.
    const HKL hEnglish = LoadKeyboardLayoutA("00000409", 0);
    ASSERT_NE(ActivateKeyboardLayout(hEnglish, 0), nullptr);
    // Lets the layout change reach the window procedure before the results are checked.
    window.Pump();
    EXPECT_TRUE(ime.m_wstrText.empty());
    EXPECT_EQ(ime.m_nCodePage, 1252);
    EXPECT_FALSE(ime.ComposesAtCaret());

    // From the English layout nothing is lost; the Japanese one gives 932.
    ime.OnChar('a');
    (void)LoadKeyboardLayoutA("00000411", KLF_ACTIVATE);
    window.Pump();
    // The letter typed under the English layout survives the switch, unlike the Korean text above.
    EXPECT_EQ(ime.m_wstrText, u"a");
    EXPECT_EQ(ime.m_nCodePage, 932);
}

TEST(IMECompositionTest, NativeModeStartsAndStopsTextInput) {
    ImeTestWindow window("00000412");
    CIMEInput& ime = *window.m_pIme;
    EXPECT_EQ(ime.IsOpen(), 1);
    ime.SetNativeMode(true);
    EXPECT_TRUE(platform::ImeTextInputActive());
    ime.SetNativeMode(false);
    EXPECT_FALSE(platform::ImeTextInputActive());

    // Movement keys still arrive as key-downs while text input is off.
    SdlEventInjector in(window.m_hWnd);
    // Virtual key codes of letters equal their capital ASCII codes, so the character literals
    // serve as keys.
    for (const int vk : {'W', 'A', 'S', 'D'}) {
        in.KeyDown(vk);
        in.KeyUp(vk);
    }
    window.Pump();
    const auto nKeyDowns =
        std::count_if(window.m_seen.begin(), window.m_seen.end(), [](const ImeSeen& s) { return s.msg == WM_KEYDOWN; });
    // One per key: Proc records key-downs but no key-ups.
    EXPECT_EQ(nKeyDowns, 4);
    EXPECT_TRUE(ime.m_wstrText.empty());
}

}  // namespace
