// SDL events in, Windows messages out: the translation table of the pump.
#include "TestWindow.h"

#include <kv/sdl/SdlBridge.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using kvtest::SeenMessage;
using kvtest::TestWindow;
using platform::testing::SdlEventInjector;

// Injects SDL events into a test window, pumps it and compares the messages and key states that
// come out. The first test runs a table of cases, each with its own window, and checks message
// order, wParam and chosen bits of lParam. The others cover signed mouse positions, held and
// tapped keys and buttons, and layout changes. One Pump call stands for one frame, so the number
// and place of the Pump calls are part of what the tap tests check. The active keyboard layout
// outlives a window, so a test that depends on it sets it first.
struct Expect {
    UINT msg;
    WPARAM wParam;
    uint32_t lpMask = 0;  // bits of lParam to compare
    // With mask and value both 0 the comparison is 0 == 0, so lParam goes unchecked. A value bit
    // outside the mask could never match.
    uint32_t lpValue = 0;
};

struct Case {
    const char* szWhat;
    UINT classStyle;
    // 0 leaves the active layout alone, so such a case runs under whatever was set before it and
    // must not depend on it.
    uintptr_t layout;
    std::function<void(SdlEventInjector&)> inject;
    std::vector<Expect> expect;
};

// In a key message's lParam the scan code sits in bits 16 to 23.
constexpr uint32_t kScanBits = 0x00FF0000;
// Bit 30 says the key was already down before the message, bit 31 that it is being released.
constexpr uint32_t kRepeatBits = (1u << 30) | (1u << 31);
constexpr uint32_t kShiftDownLp = 42u << 16;

// Lists the messages for a failed assertion: message in hex, wParam in decimal, the low 32 bits of
// lParam in hex.
std::string Describe(const std::vector<SeenMessage>& seen) {
    std::string s;
    // The longest entry is 45 characters with a 64-bit wParam, so nothing is cut off.
    char buf[64];
    for (const SeenMessage& m : seen) {
        std::snprintf(buf, sizeof buf, "[0x%X %zu 0x%zX] ", m.msg, static_cast<size_t>(m.wParam),
                      static_cast<size_t>(static_cast<uint32_t>(m.lParam)));
        s += buf;
    }
    return s;
}

TEST(WindowMessages, SdlEventsBecomeTheWindowsMessageStream) {
    const Case cases[] = {
        {"left Shift down, auto-repeat, up",
         0,
         0,
         [](SdlEventInjector& in) {
             // The three lParams differ only in the top bits: 0x002A0000 for the press, 0x402A0000
             // for the repeat, 0xC02A0000 for the release. wParam is the general VK_SHIFT although
             // the left key was pressed.
             in.KeyDown(VK_LSHIFT);
             in.KeyDown(VK_LSHIFT, true);
             in.KeyUp(VK_LSHIFT);
         },
         {{WM_KEYDOWN, VK_SHIFT, kScanBits | kRepeatBits, kShiftDownLp},
          {WM_KEYDOWN, VK_SHIFT, kScanBits | kRepeatBits, kShiftDownLp | (1u << 30)},
          {WM_KEYUP, VK_SHIFT, kScanBits | kRepeatBits, kShiftDownLp | kRepeatBits}}},
        {"Alt+X gives the system-key messages",
         0,
         0,
         [](SdlEventInjector& in) {
             // Bit 29 of lParam is set on X because Alt is held. The release of Alt is expected as
             // WM_SYSKEYUP too, and no character message may appear, since the message count is
             // compared as well.
             in.KeyDown(VK_LMENU);
             in.KeyDown('X');
             in.KeyUp('X');
             in.KeyUp(VK_LMENU);
         },
         {{WM_SYSKEYDOWN, VK_MENU},
          {WM_SYSKEYDOWN, 'X', 1u << 29, 1u << 29},
          {WM_SYSKEYUP, 'X'},
          {WM_SYSKEYUP, VK_MENU}}},
        {"Ctrl+V gives WM_CHAR 22",
         0,
         0,
         [](SdlEventInjector& in) {
             // V is the 22nd letter, hence control character 22. No text is injected, so the
             // WM_CHAR comes from the key press itself and must stand between V's down and up.
             in.KeyDown(VK_LCONTROL);
             in.KeyDown('V');
             in.KeyUp('V');
             in.KeyUp(VK_LCONTROL);
         },
         {{WM_KEYDOWN, VK_CONTROL},
          {WM_KEYDOWN, 'V'},
          {WM_CHAR, 22},
          {WM_KEYUP, 'V'},
          {WM_KEYUP, VK_CONTROL}}},
        {"Backspace, Tab, Enter, Esc give 8, 9, 13, 27",
         0,
         0,
         [](SdlEventInjector& in) {
             // For these four keys the character has the same value as the virtual key code, and
             // it is made without any text input.
             for (int vk : {VK_BACK, VK_TAB, VK_RETURN, VK_ESCAPE}) {
                 in.KeyDown(vk);
                 in.KeyUp(vk);
             }
         },
         {{WM_KEYDOWN, VK_BACK},
          {WM_CHAR, 8},
          {WM_KEYUP, VK_BACK},
          {WM_KEYDOWN, VK_TAB},
          {WM_CHAR, 9},
          {WM_KEYUP, VK_TAB},
          {WM_KEYDOWN, VK_RETURN},
          {WM_CHAR, 13},
          {WM_KEYUP, VK_RETURN},
          {WM_KEYDOWN, VK_ESCAPE},
          {WM_CHAR, 27},
          {WM_KEYUP, VK_ESCAPE}}},
        {"a plain letter makes no WM_CHAR of its own (text input does)",
         0,
         0,
         [](SdlEventInjector& in) {
             // Only the scan code, 0x11, is compared on the press; the repeat bits are left out of
             // the mask.
             in.KeyDown('W');
             in.KeyUp('W');
         },
         {{WM_KEYDOWN, 'W', kScanBits, 0x11u << 16}, {WM_KEYUP, 'W'}}},
        {"arrow keys carry the extended bit",
         0,
         0,
         [](SdlEventInjector& in) { in.KeyDown(VK_UP); },
         {{WM_KEYDOWN, VK_UP, kScanBits | (1u << 24), (0x48u << 16) | (1u << 24)}}},
        {"Korean text under the Korean layout: lead byte, then trail byte",
         0,
         0x04120412,
         [](SdlEventInjector& in) { in.Text("\xEA\xB0\x80"); },
         {{WM_CHAR, 0xB0}, {WM_CHAR, 0xA1}}},
        {"Korean text under the English layout: nothing",
         0,
         0x04090409,
         [](SdlEventInjector& in) { in.Text("\xEA\xB0\x80"); },
         {}},
        {"ASCII text under the English layout",
         0,
         0x04090409,
         [](SdlEventInjector& in) { in.Text("ok"); },
         {{WM_CHAR, 'o'}, {WM_CHAR, 'k'}}},
        {"a composition: start once, each editing text, then the result and the end",
         0,
         0x04120412,
         [](SdlEventInjector& in) {
             // The first edit opens the composition, so the start message appears once for two
             // edits. lParam is 0x8 for each editing text and 0x800 for the result. The committed
             // text must not appear as WM_CHAR as well, because a composition was open when it
             // came.
             in.TextEditing("\xE3\x84\xB1", 1, 0);
             in.TextEditing("\xEA\xB0\x80", 1, 0);
             in.Text("\xEA\xB0\x80");
         },
         {{WM_IME_STARTCOMPOSITION, 0},
          {WM_IME_COMPOSITION, 0, 0xFFFFFFFFu, 0x8},
          {WM_IME_COMPOSITION, 0, 0xFFFFFFFFu, 0x8},
          {WM_IME_COMPOSITION, 0, 0xFFFFFFFFu, 0x800},
          {WM_IME_ENDCOMPOSITION, 0}}},
        {"an emptied composition ends without a result; later text is WM_CHAR again",
         0,
         0x04120412,
         [](SdlEventInjector& in) {
             // The first empty edit closes the composition, and the second finds none open, so
             // only one end message is expected. The text after it then takes the ordinary path of
             // lead byte and trail byte.
             in.TextEditing("\xE3\x84\xB1");
             in.TextEditing("");
             in.TextEditing("");
             in.Text("\xEA\xB0\x80");
         },
         {{WM_IME_STARTCOMPOSITION, 0},
          {WM_IME_COMPOSITION, 0, 0xFFFFFFFFu, 0x8},
          {WM_IME_ENDCOMPOSITION, 0},
          {WM_CHAR, 0xB0},
          {WM_CHAR, 0xA1}}},
        {"invalid UTF-8 in an editing text is dropped",
         0,
         0x04120412,
         [](SdlEventInjector& in) { in.TextEditing("a\xC3(b"); },
         {}},
        {"invalid UTF-8 is dropped whole",
         0,
         0x04120412,
         [](SdlEventInjector& in) { in.Text("a\xC3(b"); },
         {}},
        {"a key outside the table gives nothing", 0, 0, [](SdlEventInjector& in) { in.UnknownKey(); }, {}},
        {"double click with CS_DBLCLKS",
         CS_DBLCLKS,
         0,
         [](SdlEventInjector& in) {
             // The last argument is the click count. The second press pushes out the first
             // release, which was being held for the next frame, so the order stays down, up,
             // double click. The last release arrives only with the second pump.
             in.MouseButton(0, true, 1);
             in.MouseButton(0, false, 1);
             in.MouseButton(0, true, 2);
             in.MouseButton(0, false, 2);
         },
         {{WM_LBUTTONDOWN, MK_LBUTTON},
          {WM_LBUTTONUP, 0},
          {WM_LBUTTONDBLCLK, MK_LBUTTON},
          {WM_LBUTTONUP, 0}}},
        {"double click without CS_DBLCLKS",
         0,
         0,
         [](SdlEventInjector& in) {
             // The same events as the case before: without the class style the second press must
             // be a plain WM_LBUTTONDOWN.
             in.MouseButton(0, true, 1);
             in.MouseButton(0, false, 1);
             in.MouseButton(0, true, 2);
             in.MouseButton(0, false, 2);
         },
         {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}, {WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}},
        {"right and middle buttons",
         0,
         0,
         [](SdlEventInjector& in) {
             // The right button still counts as held when the middle one goes down, so that
             // message carries MK_RBUTTON | MK_MBUTTON. Both releases come in the second pump, and
             // each shows no button left down.
             in.MouseButton(1, true);
             in.MouseButton(1, false);
             in.MouseButton(2, true);
             in.MouseButton(2, false);
         },
         // Each tapped within one frame: each release comes after the frame that saw the press.
         {{WM_RBUTTONDOWN, MK_RBUTTON}, {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON}, {WM_RBUTTONUP, 0},
          {WM_MBUTTONUP, 0}}},
        {"one wheel notch away from the user is +120",
         0,
         0,
         [](SdlEventInjector& in) { in.Wheel(1); },
         {{WM_MOUSEWHEEL, MAKEWPARAM(0, 120)}}},
        {"one notch toward the user is -120",
         0,
         0,
         [](SdlEventInjector& in) { in.Wheel(-1); },
         {{WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120))}}},
        {"mouse left of and above the window stays signed",
         0,
         0,
         [](SdlEventInjector& in) { in.MouseMove(-5, -7, 0, 0); },
         {{WM_MOUSEMOVE, 0, 0xFFFFFFFFu, 0xFFF9FFFBu}}},
        {"focus gained and lost",
         0,
         0,
         [](SdlEventInjector& in) {
             in.Focus(true);
             in.Focus(false);
         },
         {{WM_SETFOCUS, 0}, {WM_KILLFOCUS, 0}}},
        {"close", 0, 0, [](SdlEventInjector& in) { in.Close(); }, {{WM_CLOSE, 0}}},
    };
    for (const Case& c : cases) {
        // Done before the window is made, so that the layout is in force when the events are
        // injected and pumped.
        if (c.layout) ActivateKeyboardLayout(reinterpret_cast<HKL>(c.layout), 0);
        TestWindow window(c.classStyle);
        SdlEventInjector in(window.Handle());
        c.inject(in);
        std::vector<SeenMessage> seen = window.Pump();
        for (const SeenMessage& m : window.Pump()) seen.push_back(m);  // the frame after: held releases
        // Switching the layout can add this message, depending on what was active before; it is
        // taken out so that the counts below do not depend on the order of the cases.
        std::erase_if(seen, [](const SeenMessage& m) { return m.msg == WM_INPUTLANGCHANGE; });
        // Must be an ASSERT: the loop below indexes c.expect by the position in seen. A wrong
        // count therefore ends the whole test, and the cases after it do not run.
        ASSERT_EQ(seen.size(), c.expect.size()) << c.szWhat << ": " << Describe(seen);
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].msg, c.expect[i].msg) << c.szWhat << " #" << i;
            if (seen[i].msg != WM_SETFOCUS) {  // wParam of WM_SETFOCUS is the window that had it
                EXPECT_EQ(seen[i].wParam, c.expect[i].wParam) << c.szWhat << " #" << i;
            }
            EXPECT_EQ(static_cast<uint32_t>(seen[i].lParam) & c.expect[i].lpMask, c.expect[i].lpValue)
                << c.szWhat << " #" << i;
        }
    }
}

TEST(WindowMessages, MouseLParamGivesBackSignedPositions) {
    TestWindow window;
    SdlEventInjector in(window.Handle());
    // As 16-bit halves, -300 is 0xFED4 and 2000 is 0x07D0, so lParam is 0x07D0FED4. The macros
    // must sign-extend each half, or x would read as 65236.
    in.MouseMove(-300, 2000, 0, 0);
    const std::vector<SeenMessage> seen = window.Pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), -300);
    EXPECT_EQ(GET_Y_LPARAM(seen[0].lParam), 2000);
}

TEST(WindowMessages, HeldKeysAndButtonsShowInGetAsyncKeyState) {
    TestWindow window;
    SdlEventInjector in(window.Handle());
    in.KeyDown(VK_LSHIFT);
    in.KeyDown('W');
    in.MouseButton(1, true);
    window.Pump();
    // The general VK_SHIFT follows the left key, while VK_RSHIFT must stay 0. Checks for a held
    // key look at the top bit only; checks for a released one want the whole value to be 0.
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0x8000);
    EXPECT_EQ(GetAsyncKeyState(VK_LSHIFT) & 0x8000, 0x8000);
    EXPECT_EQ(GetAsyncKeyState(VK_RSHIFT), 0);
    EXPECT_EQ(GetAsyncKeyState('W') & 0x8000, 0x8000);
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON) & 0x8000, 0x8000);
    // The press was read by an earlier pump, so these releases count in the very next one.
    in.KeyUp('W');
    in.KeyUp(VK_LSHIFT);
    in.MouseButton(1, false);
    window.Pump();
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetAsyncKeyState('W'), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
    // Codes outside 0 to 255 name no key and must give 0.
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(300), 0);
}

// A tap shorter than a frame: pressed and released before the loop ran dry, the key reads as held
// until the loop has drawn once (the next pump), and both messages still come in order.
TEST(WindowMessages, TappedKeyReadsHeldUntilTheLoopRanDryOnce) {
    TestWindow window;
    SdlEventInjector in(window.Handle());
    in.KeyDown('W');
    in.KeyUp('W');
    in.KeyDown(VK_LSHIFT);
    in.KeyUp(VK_LSHIFT);
    const std::vector<SeenMessage> seen = window.Pump();
    // All four key messages come in the first pump: a tap delays only what GetAsyncKeyState
    // reports, not the WM_KEYUP. A tapped button differs, as its up message waits too.
    ASSERT_EQ(seen.size(), 4u) << Describe(seen);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(GetAsyncKeyState('W') & 0x8000, 0x8000);  // the frame after the pump sees the tap
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0x8000);
    // This pump delivers nothing, yet it is needed: it is what applies the waiting releases to the
    // key state.
    EXPECT_TRUE(window.Pump().empty());
    EXPECT_EQ(GetAsyncKeyState('W'), 0);  // and the one after that no more
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_LSHIFT), 0);
    // Pressed again before the tap's release was applied: the key stays down.
    in.KeyDown('W');
    in.KeyUp('W');
    window.Pump();
    // The first tap's release is still waiting here. The new press has to cancel it, or the next
    // pump would show W as up while it is held.
    in.KeyDown('W');
    window.Pump();
    EXPECT_EQ(GetAsyncKeyState('W') & 0x8000, 0x8000);
    // One more pump shows that the old release was dropped and not merely put off.
    window.Pump();
    EXPECT_EQ(GetAsyncKeyState('W') & 0x8000, 0x8000);
    in.KeyUp('W');
    window.Pump();
    EXPECT_EQ(GetAsyncKeyState('W'), 0);  // held across a frame: the release counts at once
}

// A click shorter than a frame: the button reads as held, and its button-up waits, until the loop
// has drawn once (the next pump), so whoever reads the button state, or follows the button's
// messages, between two frames sees the press. Held across a frame, the release counts at once.
TEST(WindowMessages, TappedButtonReadsHeldUntilTheLoopRanDryOnce) {
    TestWindow window;
    SdlEventInjector in(window.Handle());
    in.MouseButton(0, true);
    in.MouseButton(0, false);
    std::vector<SeenMessage> seen = window.Pump();
    // Only the press may come out; the release is kept back for the next pump.
    ASSERT_EQ(seen.size(), 1u) << Describe(seen);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0x8000);  // the frame after the pump sees it
    seen = window.Pump();
    ASSERT_EQ(seen.size(), 1u) << Describe(seen);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_LBUTTONUP));
    // wParam lists the buttons down after the event, so the held release must no longer count the
    // left button.
    EXPECT_EQ(seen[0].wParam, 0u);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);  // and the one after that no more

    // Two clicks within one frame: the second press sends the first release before it, in order.
    in.MouseButton(0, true);
    in.MouseButton(0, false);
    in.MouseButton(0, true);
    in.MouseButton(0, false);
    seen = window.Pump();
    // Four events give three messages here: down, up, down. Only the second click's release is
    // left for the pump after.
    ASSERT_EQ(seen.size(), 3u) << Describe(seen);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(seen[2].msg, static_cast<UINT>(WM_LBUTTONDOWN));
    // The button still reads as held, because the second release has not been sent yet.
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0x8000);
    seen = window.Pump();
    ASSERT_EQ(seen.size(), 1u) << Describe(seen);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);

    // Held over a frame: the release is sent and counts in the pump that reads it.
    in.MouseButton(1, true);
    // The first pump reads the press and the second passes with the button down, so the release
    // that follows is no tap.
    window.Pump();
    window.Pump();
    in.MouseButton(1, false);
    seen = window.Pump();
    ASSERT_EQ(seen.size(), 1u) << Describe(seen);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_RBUTTONUP));
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
    // Shows that the release was sent once and that no copy of it was held for a later frame.
    EXPECT_TRUE(window.Pump().empty());
}

TEST(WindowMessages, LayoutChangePostsInputLangChange) {
    // Starting from the English layout makes the load below a real change whatever earlier tests
    // left active. It comes before the window is made, and exactly one message is expected
    // afterwards.
    ActivateKeyboardLayout(reinterpret_cast<HKL>(uintptr_t{0x04090409}), 0);
    TestWindow window;
    const HKL korean = LoadKeyboardLayoutA("00000412", KLF_ACTIVATE);
    // The name is read as hex, and the handle carries the language 0x0412 in both halves.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(korean), 0x04120412u);
    EXPECT_EQ(GetKeyboardLayout(0), korean);
    EXPECT_EQ(platform::CodePageOfLayout(korean), 949u);
    const std::vector<SeenMessage> seen = window.Pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].msg, WM_INPUTLANGCHANGE);
    EXPECT_EQ(seen[0].wParam, 129u);  // the Korean character set
    EXPECT_EQ(static_cast<uintptr_t>(seen[0].lParam), 0x04120412u);
    // A layout name needs exactly eight hex digits: the first is too short and the second ends in
    // a letter that is no hex digit. Both must fail even with KLF_ACTIVATE and, as the next check
    // shows, leave the Korean layout active.
    EXPECT_EQ(LoadKeyboardLayoutA("0412", KLF_ACTIVATE), nullptr);
    EXPECT_EQ(LoadKeyboardLayoutA("0000041Z", KLF_ACTIVATE), nullptr);
    EXPECT_EQ(GetKeyboardLayout(0), korean);
    // The code page comes from the handle passed in, not from the active layout, which is still
    // Korean here.
    EXPECT_EQ(platform::CodePageOfLayout(reinterpret_cast<HKL>(uintptr_t{0x04110411})), 932u);
    EXPECT_EQ(platform::CodePageOfLayout(reinterpret_cast<HKL>(uintptr_t{0x04090409})), 1252u);
}

}  // namespace
