#pragma once
// The system message box. Which handler shows it is chosen by the KV_MESSAGEBOX setting:
// `record` (tests: answered at once with IDOK, nothing shown), `stderr` (headless runs: printed,
// answered with the default button) or `sdl` (a real box, installed with the window layer; until
// then it falls back to stderr). Any thread may call it.
#include <kv/base/Win32Types.h>

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;

constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;

constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;

constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows lpText under lpCaption (null caption: "Error", as on Windows) and returns the ID* of the
// button chosen. Returns 0 only if the handler fails.
int MessageBoxA(HWND hWnd, const char* lpText, const char* lpCaption, UINT uType);

namespace platform {

using MessageBoxHandler = int (*)(HWND hWnd, const char* szText, const char* szCaption, UINT uType);

// Replaces the handler for the whole process (tests: testing/MessageBoxRecorder); nullptr restores
// the one KV_MESSAGEBOX chose.
void SetMessageBoxHandler(MessageBoxHandler handler);

// The window layer registers its real message box here; KV_MESSAGEBOX=sdl uses it once set.
void SetSdlMessageBoxHandler(MessageBoxHandler handler);

// The ID* of the default button of a box of type uType (MB_DEFBUTTONn of its buttons): what a
// box nobody can answer returns.
int DefaultMessageBoxButton(UINT uType);

}  // namespace platform
