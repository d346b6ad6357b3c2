// The real message box: SDL's, always shown from the main thread. A box asked for on another
// thread (a loader's error) is handed to the main thread, and the caller waits for the answer as
// it would for its own box.
#include "TextCodePage.h"
#include "WindowSystem.h"

#include <kv/sdl/SdlBridge.h>
#include <kv/win32/MessageBox.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::wm {
namespace {

// Lives on the stack of SdlMessageBox and only borrows the strings, so it is valid just while that
// call waits; result carries the answer back.
struct BoxRequest {
    HWND hwnd;
    const char* text;
    const char* caption;
    UINT type;
    int result;
};

// Stands in for the box when none can be shown: the text goes to stderr in its original bytes, and
// the caller gets the default button as its answer.
int PrintBox(const char* text, const char* caption, UINT type) {
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "Error", text ? text : "");
    return platform::DefaultMessageBoxButton(type);
}

// Matches the whole variable exactly; an unset one counts as having a display.
bool IsHeadless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void ShowOnMainThread(void* p) {
    auto& req = *static_cast<BoxRequest*>(p);
    std::string text, caption;
    // SDL expects UTF-8, while callers pass ANSI text.
    AnsiToUtf8(req.text ? req.text : "", text);
    AnsiToUtf8(req.caption ? req.caption : "Error", caption);

    struct Buttons {
        int count;
        SDL_MessageBoxButtonData data[3];
    };
    // Each entry holds flags, the Win32 button id and the label. Using Win32 ids lets the chosen
    // id be returned without mapping.
    Buttons b{};
    switch (req.type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            b = {2, {{0, IDOK, "OK"}, {0, IDCANCEL, "Cancel"}}};
            break;
        case MB_ABORTRETRYIGNORE:
            b = {3, {{0, IDABORT, "Abort"}, {0, IDRETRY, "Retry"}, {0, IDIGNORE, "Ignore"}}};
            break;
        case MB_YESNOCANCEL:
            b = {3, {{0, IDYES, "Yes"}, {0, IDNO, "No"}, {0, IDCANCEL, "Cancel"}}};
            break;
        case MB_YESNO:
            b = {2, {{0, IDYES, "Yes"}, {0, IDNO, "No"}}};
            break;
        case MB_RETRYCANCEL:
            b = {2, {{0, IDRETRY, "Retry"}, {0, IDCANCEL, "Cancel"}}};
            break;
        default:
            b = {1, {{0, IDOK, "OK"}}};
            break;
    }
    // The same rule PrintBox answers by, so Return in a real box and the printed fallback agree.
    const int def = platform::DefaultMessageBoxButton(req.type);
    for (int i = 0; i < b.count; ++i)
        if (b.data[i].buttonid == def) b.data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;

    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    // Other icons, or none, keep the information style.
    const UINT icon = req.type & MB_ICONMASK;
    if (icon == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING)
        flags = SDL_MESSAGEBOX_WARNING;

    SDL_Window* parent = nullptr;
    {
        // The lock covers only the lookup. Held during the box, it would block every thread that
        // needs the window list until the user answers.
        WindowSystem& sys = WindowSystem::Get();
        std::lock_guard<std::mutex> lock(sys.m_lock);
        if (const Window* w = sys.FindLocked(req.hwnd)) parent = w->sdl;
    }
    const SDL_MessageBoxData data{flags, parent, caption.c_str(), text.c_str(), b.count, b.data, nullptr};
    int chosen = 0;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        req.result = PrintBox(req.text, req.caption, req.type);  // no display: the text still shows
        return;
    }
    // Button ids are positive and SDL reports -1 for a closed box, so closing a lone OK gives IDOK
    // and closing a larger box IDCANCEL.
    req.result = chosen > 0 ? chosen : (b.count == 1 ? IDOK : IDCANCEL);  // closed without a button
}

int SdlMessageBox(HWND hWnd, const char* szText, const char* szCaption, UINT uType) {
    // Tested before the handover, so a headless run answers at once on the calling thread.
    if (IsHeadless()) return PrintBox(szText, szCaption, uType);
    BoxRequest req{hWnd, szText, szCaption, uType, 0};
    if (!RunOnMainThread(&ShowOnMainThread, &req))
        return PrintBox(szText, szCaption, uType);  // the main thread no longer pumps
    return req.result;
}

}  // namespace

// EnsureStarted calls this once SDL video is up.
void InstallSdlMessageBox() {
    platform::SetSdlMessageBoxHandler(&SdlMessageBox);
}

}  // namespace platform::wm

int platform::sdl::ShowSdlMessageBox(HWND hWnd, const char* szText, const char* szCaption, UINT uType) {
    return platform::wm::SdlMessageBox(hWnd, szText, szCaption, uType);
}
