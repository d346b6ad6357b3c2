#pragma once
// The input method manager calls on the SDL text input. A window's input context is a handle
// derived from the window; compositions come from the SDL editing and text events the pump turned
// into WM_IME_* messages (kv/win32/ImeText.h). Main thread, except ImmGetProperty and ImmIsIME.
#include <kv/base/Win32Types.h>
#include <kv/win32/Input.h>

struct HIMC__;
using HIMC = HIMC__*;

constexpr DWORD IGP_PROPERTY = 0x00000004;
constexpr DWORD IME_PROP_AT_CARET = 0x00010000;
constexpr DWORD IME_PROP_SPECIAL_UI = 0x00020000;

constexpr DWORD GCS_COMPSTR = 0x0008;
constexpr DWORD GCS_RESULTSTR = 0x0800;

constexpr DWORD IME_CMODE_ALPHANUMERIC = 0x0000;
constexpr DWORD IME_CMODE_NATIVE = 0x0001;
constexpr DWORD IME_SMODE_CONVERSATION = 0x0010;

constexpr LONG IMM_ERROR_NODATA = -1;
constexpr LONG IMM_ERROR_GENERAL = -2;

struct CANDIDATEFORM {
    DWORD dwIndex;
    DWORD dwStyle;
    POINT ptCurrentPos;
    RECT rcArea;
};

// The window's input context, or null for a null or unknown window.
HIMC ImmGetContext(HWND hWnd);
// TRUE for a context of that window.
BOOL ImmReleaseContext(HWND hWnd, HIMC hIMC);
// IGP_PROPERTY: IME_PROP_AT_CARET (without IME_PROP_SPECIAL_UI) for the Korean, Japanese and
// Chinese layouts, else 0; 0 for every other index.
DWORD ImmGetProperty(HKL hKL, DWORD fdwIndex);
// TRUE for the Korean, Japanese and Chinese layouts.
BOOL ImmIsIME(HKL hKL);
// GCS_COMPSTR or GCS_RESULTSTR: the length in bytes of the UTF-16 text (dwBufLen 0 asks for it),
// or the bytes copied, at most dwBufLen, whole characters only; IMM_ERROR_GENERAL for a null
// context or another index. No terminator is written.
LONG ImmGetCompositionStringW(HIMC hIMC, DWORD dwIndex, LPVOID lpBuf, DWORD dwBufLen);
// Candidate lists are never shown: always 0.
DWORD ImmGetCandidateListA(HIMC hIMC, DWORD dwIndex, LPVOID lpCandList, DWORD dwBufLen);
// IME_CMODE_NATIVE starts SDL text input, any other mode stops it; FALSE for a null context.
BOOL ImmSetConversionStatus(HIMC hIMC, DWORD fdwConversion, DWORD fdwSentence);
// The candidate windows keep the default placement: reads give style 0, sets are accepted.
BOOL ImmGetCandidateWindow(HIMC hIMC, DWORD dwIndex, CANDIDATEFORM* lpCandidate);
BOOL ImmSetCandidateWindow(HIMC hIMC, const CANDIDATEFORM* lpCandidate);

namespace platform {
// True while SDL delivers text input (ImmSetConversionStatus with IME_CMODE_NATIVE turned it on).
[[nodiscard]] bool ImeTextInputActive();
}  // namespace platform
