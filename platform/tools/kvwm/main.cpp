// kvwm: opens a window and prints one line per message it receives, to check keyboard, text and
// mouse translation on a real desktop.
//   kvwm [--layout 00000412] [--seconds N]
// Compositions of the desktop input method show as WM_IME_* lines with their text (UTF-8). The
// layout's code page and the desktop's usable area (which bounds the display modes) come first.
// Close the window (or Esc twice) to quit. --seconds ends it on its own (for headless runs).
#include <kv/imm/Imm.h>
#include <kv/text/CodePage.h>
#include <kv/win32/Cursor.h>
#include <kv/win32/Display.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Each message the window gets passes through WndProc, which prints it, counts Esc presses and
// then leaves the default handling to DefWindowProcA. main reads the options, opens the window,
// prints the layout and desktop lines and runs the message loop. The run ends one way: WM_DESTROY
// posts the quit message that breaks the loop, whether the window was closed by the user, by a
// second Esc or by the time limit. A message without a name here yields null, and PrintMessage
// shows its number instead.
const char* MessageName(UINT m) {
    switch (m) {
        case WM_CREATE:
            return "WM_CREATE";
        case WM_DESTROY:
            return "WM_DESTROY";
        case WM_MOVE:
            return "WM_MOVE";
        case WM_SIZE:
            return "WM_SIZE";
        case WM_SETFOCUS:
            return "WM_SETFOCUS";
        case WM_KILLFOCUS:
            return "WM_KILLFOCUS";
        case WM_PAINT:
            return "WM_PAINT";
        case WM_CLOSE:
            return "WM_CLOSE";
        case WM_SHOWWINDOW:
            return "WM_SHOWWINDOW";
        case WM_SETCURSOR:
            return "WM_SETCURSOR";
        case WM_INPUTLANGCHANGE:
            return "WM_INPUTLANGCHANGE";
        case WM_NCCREATE:
            return "WM_NCCREATE";
        case WM_NCDESTROY:
            return "WM_NCDESTROY";
        case WM_KEYDOWN:
            return "WM_KEYDOWN";
        case WM_KEYUP:
            return "WM_KEYUP";
        case WM_CHAR:
            return "WM_CHAR";
        case WM_IME_STARTCOMPOSITION:
            return "WM_IME_STARTCOMPOSITION";
        case WM_IME_ENDCOMPOSITION:
            return "WM_IME_ENDCOMPOSITION";
        case WM_IME_COMPOSITION:
            return "WM_IME_COMPOSITION";
        case WM_IME_SETCONTEXT:
            return "WM_IME_SETCONTEXT";
        case WM_IME_NOTIFY:
            return "WM_IME_NOTIFY";
        case WM_IME_CONTROL:
            return "WM_IME_CONTROL";
        case WM_IME_COMPOSITIONFULL:
            return "WM_IME_COMPOSITIONFULL";
        case WM_SYSKEYDOWN:
            return "WM_SYSKEYDOWN";
        case WM_SYSKEYUP:
            return "WM_SYSKEYUP";
        case WM_MOUSEMOVE:
            return "WM_MOUSEMOVE";
        case WM_LBUTTONDOWN:
            return "WM_LBUTTONDOWN";
        case WM_LBUTTONUP:
            return "WM_LBUTTONUP";
        case WM_LBUTTONDBLCLK:
            return "WM_LBUTTONDBLCLK";
        case WM_RBUTTONDOWN:
            return "WM_RBUTTONDOWN";
        case WM_RBUTTONUP:
            return "WM_RBUTTONUP";
        case WM_RBUTTONDBLCLK:
            return "WM_RBUTTONDBLCLK";
        case WM_MBUTTONDOWN:
            return "WM_MBUTTONDOWN";
        case WM_MBUTTONUP:
            return "WM_MBUTTONUP";
        case WM_MOUSEWHEEL:
            return "WM_MOUSEWHEEL";
        default:
            return nullptr;
    }
}

// UTF-16 to UTF-8 for the terminal; a lone surrogate shows as U+FFFD.
std::string ToUtf8(const std::u16string& text) {
    // A zero length is an error to WideCharToMultiByte, so empty text returns before the call.
    if (text.empty()) return {};
    const auto nUnits = static_cast<int>(text.size());
    // The first call only measures, the second writes. The length is passed explicitly, so no
    // terminator is counted: one Hangul syllable is one unit in and three bytes out.
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), nUnits, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0) return {};
    std::string out(static_cast<std::size_t>(nBytes), '\0');
    const int nDone =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), nUnits, out.data(), nBytes, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(nDone > 0 ? nDone : 0));
    return out;
}

// The composition or result text of the window's input context, as the game would read it.
std::string CompositionText(HWND h, DWORD dwIndex) {
    const HIMC hIMC = ImmGetContext(h);
    // The call takes and returns sizes in bytes, not characters: two syllables return 4, which
    // makes 2 units below. Zero or a negative error code gives an empty string, and no terminator
    // is relied on.
    char16_t buffer[64] = {};
    const LONG nBytes = ImmGetCompositionStringW(hIMC, dwIndex, buffer, sizeof buffer);
    (void)ImmReleaseContext(h, hIMC);
    return nBytes > 0 ? ToUtf8(std::u16string(buffer, static_cast<std::size_t>(nBytes) / sizeof(char16_t)))
                      : "";
}

void PrintMessage(HWND h, UINT m, WPARAM w, LPARAM l) {
    const char* name = MessageName(m);
    char head[32];
    if (!name) {
        std::snprintf(head, sizeof head, "0x%04X", m);
        name = head;
    }
    // The key fields sit in the low 32 bits. For 0xC01E0001 the line shows scan=30 ext=0 alt=0
    // prev=1 up=1 repeat=1, a key being released.
    const auto lp = static_cast<uint32_t>(l);
    switch (m) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            std::printf("%-18s vk=0x%02zX scan=%u ext=%u alt=%u prev=%u up=%u repeat=%u\n", name,
                        static_cast<size_t>(w), (lp >> 16) & 0xFF, (lp >> 24) & 1, (lp >> 29) & 1,
                        (lp >> 30) & 1, (lp >> 31) & 1, lp & 0xFFFF);
            break;
        case WM_CHAR:
            // Printable ASCII is shown quoted after its code, as in 0x41 'A'. Other values, such
            // as control codes or the bytes of a multibyte character, print the code alone, with a
            // space to fill the %c.
            std::printf("%-18s 0x%02zX%s%c%s\n", name, static_cast<size_t>(w),
                        w >= 0x20 && w < 0x7F ? " '" : "", w >= 0x20 && w < 0x7F ? static_cast<char>(w) : ' ',
                        w >= 0x20 && w < 0x7F ? "'" : "");
            break;
        case WM_IME_COMPOSITION:
            // One message can carry both result and composition flags; the result wins and the
            // composition text is then not printed.
            if ((lp & GCS_RESULTSTR) != 0)
                std::printf("%-18s result \"%s\"\n", name, CompositionText(h, GCS_RESULTSTR).c_str());
            else
                std::printf("%-18s composition \"%s\"\n", name, CompositionText(h, GCS_COMPSTR).c_str());
            break;
        case WM_MOUSEWHEEL:
            // The delta is the signed high word, so 0xFF88 there prints as -120, one notch towards
            // the user. Unlike the other mouse messages, the wheel reports screen coordinates.
            std::printf("%-18s delta=%d keys=0x%X x=%d y=%d\n", name, GET_WHEEL_DELTA_WPARAM(w), LOWORD(w),
                        GET_X_LPARAM(l), GET_Y_LPARAM(l));
            break;
        default:
            // The range ends just before WM_MOUSEWHEEL, which has its own case. A middle double
            // click has no name above but falls in here, so it prints as 0x0209 with its
            // coordinates.
            if (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK)
                std::printf("%-18s keys=0x%zX x=%d y=%d\n", name, static_cast<size_t>(w), GET_X_LPARAM(l),
                            GET_Y_LPARAM(l));
            else
                std::printf("%-18s wParam=0x%zX lParam=0x%zX\n", name, static_cast<size_t>(w),
                            static_cast<size_t>(static_cast<uintptr_t>(l)));
            break;
    }
    // Output to a pipe or file is buffered in blocks; flushing each line keeps it in step with the
    // input and keeps it if the process is killed.
    std::fflush(stdout);
}

// Key-down messages for Esc in a row, kept between calls of WndProc.
int g_nEscapes = 0;

LRESULT WndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Printed before it is handled, because the default handling can send further messages from
    // inside its call, as WM_CLOSE does with WM_DESTROY; the lines so keep the order of arrival.
    PrintMessage(h, m, w, l);
    if (m == WM_KEYDOWN) {
        // Another key starts the count again: Esc, A, Esc gives 1, 0, 1 and the window stays.
        // Key-up and character messages between two presses don't touch it.
        g_nEscapes = w == static_cast<WPARAM>(VK_ESCAPE) ? g_nEscapes + 1 : 0;
        // Testing for exactly 2 posts a single close, even if more Esc presses are already waiting
        // in the queue.
        if (g_nEscapes == 2) PostMessageA(h, WM_CLOSE, 0, 0);
    }
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(h, m, w, l);
}

}  // namespace

int main(int argc, char** argv) {
    // Zero means no time limit; the option itself accepts only values above zero.
    double seconds = 0.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--layout") == 0 && i + 1 < argc) {
            if (!LoadKeyboardLayoutA(argv[++i], KLF_ACTIVATE)) {
                std::fprintf(stderr, "kvwm: a layout is eight hex digits, such as 00000412\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            // A value that is no positive number would mean no limit, and a scripted run would hang.
            const char* szValue = argv[++i];
            char* pEnd = nullptr;
            seconds = std::strtod(szValue, &pEnd);
            // Refuses text with no number, a number with a tail such as 10s, and the inf and nan
            // that strtod itself accepts.
            if (pEnd == szValue || *pEnd != '\0' || !std::isfinite(seconds) || seconds <= 0.0) {
                std::fprintf(stderr,
                             "kvwm: --seconds needs a positive number, not \"%s\"\n"
                             "usage: kvwm [--layout 00000412] [--seconds N]\n",
                             szValue);
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: kvwm [--layout 00000412] [--seconds N]\n");
            return 2;
        }
    }
    WNDCLASSA wc{};
    // Without this style the second click of a pair arrives as a plain button-down and the
    // double-click messages never show.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &WndProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "kvwm";
    if (!RegisterClassA(&wc)) return 1;
    // WndProc already runs during this call, so the creation messages are printed before the
    // layout line.
    HWND h = CreateWindowExA(0, "kvwm", "kvwm: type and move the mouse (Esc twice quits)",
                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480,
                             nullptr, nullptr, nullptr, nullptr);
    if (!h) {
        std::fprintf(stderr, "kvwm: no window could be opened\n");
        return 1;
    }
    // Native mode: SDL delivers the desktop input method's compositions.
    if (const HIMC hIMC = ImmGetContext(h)) {
        (void)ImmSetConversionStatus(hIMC, IME_CMODE_NATIVE, IME_SMODE_CONVERSATION);
        (void)ImmReleaseContext(h, hIMC);
    }
    std::printf("layout 0x%08zX, code page %u\n", reinterpret_cast<size_t>(GetKeyboardLayout(0)),
                platform::CodePageOfLayout(GetKeyboardLayout(0)));
    RECT rcDesktop{};
    // The rectangle holds edges, not sizes: (0, 40, 1920, 1080) prints as 1920 x 1040 at (0, 40).
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcDesktop, 0))
        std::printf("desktop's usable area %ld x %ld at (%ld, %ld)\n",
                    static_cast<long>(rcDesktop.right - rcDesktop.left),
                    static_cast<long>(rcDesktop.bottom - rcDesktop.top), static_cast<long>(rcDesktop.left),
                    static_cast<long>(rcDesktop.top));
    else
        std::printf("desktop's usable area unknown\n");
    // The loop may wait long for its next message, and these lines would stay in the buffer until
    // then.
    std::fflush(stdout);
    // The limit counts from here, after the window is open, on a clock that changes to the system
    // time don't move.
    const auto start = std::chrono::steady_clock::now();
    bool closing = false;
    MSG msg;
    for (;;) {
        // With a time limit the loop polls, so it can notice the limit; otherwise it sleeps in
        // GetMessageA like a dialog's loop.
        const BOOL got = seconds > 0.0 ? PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)
                                       : GetMessageA(&msg, nullptr, 0, 0) >= 0;
        if (got) {
            // GetMessageA returns 0 for WM_QUIT, and the >= 0 test lets that through as a message,
            // so this one check ends both the polling and the waiting loop.
            if (msg.message == WM_QUIT) break;
            // Turns key-downs into the WM_CHAR messages that carry text; without it only the raw
            // keys would be printed.
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        // Reached only when no message was fetched, so waiting messages are handled before the
        // limit is looked at. With no limit set, that means GetMessageA failed, and the elapsed
        // time is then at or past zero, so the window is closed.
        if (!closing &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds) {
            // The loop goes on after this until WM_QUIT comes out of the queue; the flag keeps the
            // window from being destroyed a second time meanwhile.
            closing = true;
            DestroyWindow(h);
        }
        // Keeps polling from taking a whole processor core; an idle window notices its limit about
        // 5 ms late at most, give or take the scheduler.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A class can only be unregistered once its windows are gone, which holds here because the
    // quit message is posted from WM_DESTROY.
    UnregisterClassA("kvwm", nullptr);
    return 0;
}
