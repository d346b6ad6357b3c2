// Message boxes go through one replaceable handler. The default comes from KV_MESSAGEBOX, so a
// test run or a headless run never blocks on a box nobody can answer.
#include <kv/base/Config.h>
#include <kv/win32/MessageBox.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::atomic<platform::MessageBoxHandler> s_override{nullptr};    // seam: MessageBoxRecorder
std::atomic<platform::MessageBoxHandler> s_sdlHandler{nullptr};  // set by the window layer
std::mutex s_stderrMutex;  // keeps the lines of two boxes from different threads apart

void PrintBox(const char* szText, const char* szCaption) {
    std::lock_guard lock(s_stderrMutex);
    std::fprintf(stderr, "[message box] %s: %s\n", szCaption, szText);
}

// Tests: answered at once; still printed, so a box nobody expected shows in the test's log.
int RecordHandler(HWND, const char* szText, const char* szCaption, UINT) {
    PrintBox(szText, szCaption);
    return IDOK;
}

int StderrHandler(HWND, const char* szText, const char* szCaption, UINT uType) {
    PrintBox(szText, szCaption);
    return platform::DefaultMessageBoxButton(uType);
}

platform::MessageBoxHandler ChosenHandler() {
    const char* szChoice = platform::GetSetting("KV_MESSAGEBOX", "sdl");
    if (std::strcmp(szChoice, "record") == 0)
        return RecordHandler;
    if (std::strcmp(szChoice, "sdl") == 0) {
        if (platform::MessageBoxHandler sdl = s_sdlHandler.load(std::memory_order_acquire))
            return sdl;
    }
    return StderrHandler;
}

}  // namespace

int MessageBoxA(HWND hWnd, const char* lpText, const char* lpCaption, UINT uType) {
    platform::MessageBoxHandler handler = s_override.load(std::memory_order_acquire);
    if (!handler)
        handler = ChosenHandler();
    return handler(hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "Error", uType);
}

void platform::SetMessageBoxHandler(MessageBoxHandler handler) { s_override.store(handler, std::memory_order_release); }

void platform::SetSdlMessageBoxHandler(MessageBoxHandler handler) {
    s_sdlHandler.store(handler, std::memory_order_release);
}

int platform::DefaultMessageBoxButton(UINT uType) {
    // The buttons of each box type, left to right; MB_DEFBUTTONn picks one (past the last: the first).
    static constexpr int kButtons[][3] = {
        {IDOK, 0, 0},             {IDOK, IDCANCEL, 0},       {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},          {IDRETRY, IDCANCEL, 0},
    };
    const UINT uKind = uType & MB_TYPEMASK;
    if (uKind >= sizeof kButtons / sizeof kButtons[0])
        return IDOK;
    const UINT uDefault = (uType & MB_DEFMASK) >> 8;
    const int nAnswer = uDefault < 3 ? kButtons[uKind][uDefault] : 0;
    return nAnswer != 0 ? nAnswer : kButtons[uKind][0];
}
