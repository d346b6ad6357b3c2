/*
 * Answers the input method calls from SDL's text input state. A context is the window handle under
 * another type, so getting one allocates nothing and releasing one only compares the two handles.
 * Composition and result text are fetched anew on each call and do not depend on which context
 * asks. Setting the conversion status switches SDL text input on or off, likewise without regard
 * to the window.
 */
#include <kv/imm/Imm.h>

#include <kv/win32/ImeText.h>
#include <kv/win32/Window.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool ComposingLayout(HKL hKL) {
    // The low ten bits of a layout handle are the primary language, without the sublanguage:
    // 0x0412 gives 0x12.
    const auto primary = static_cast<unsigned>(reinterpret_cast<uintptr_t>(hKL) & 0x3FFu);
    return primary == 0x04 || primary == 0x11 || primary == 0x12;  // Chinese, Japanese, Korean
}

HWND WindowOfContext(HIMC hIMC) {
    return reinterpret_cast<HWND>(hIMC);
}

}  // namespace

HIMC ImmGetContext(HWND hWnd) {
    if (hWnd == nullptr || !IsWindow(hWnd)) return nullptr;
    return reinterpret_cast<HIMC>(hWnd);
}

BOOL ImmReleaseContext(HWND hWnd, HIMC hIMC) {
    return hIMC != nullptr && WindowOfContext(hIMC) == hWnd ? TRUE : FALSE;
}

DWORD ImmGetProperty(HKL hKL, DWORD fdwIndex) {
    if (fdwIndex != IGP_PROPERTY) return 0;
    return ComposingLayout(hKL) ? IME_PROP_AT_CARET : 0;
}

BOOL ImmIsIME(HKL hKL) {
    return ComposingLayout(hKL) ? TRUE : FALSE;
}

LONG ImmGetCompositionStringW(HIMC hIMC, DWORD dwIndex, LPVOID lpBuf, DWORD dwBufLen) {
    if (hIMC == nullptr) return IMM_ERROR_GENERAL;
    std::u16string text;
    if (dwIndex == GCS_COMPSTR)
        text = platform::ImeCompositionText();
    else if (dwIndex == GCS_RESULTSTR)
        text = platform::ImeResultText();
    else
        return IMM_ERROR_GENERAL;
    const std::size_t nBytes = text.size() * sizeof(char16_t);
    // The size query comes before the buffer check, so a null buffer is fine with length 0.
    if (dwBufLen == 0) return static_cast<LONG>(nBytes);
    if (lpBuf == nullptr) return IMM_ERROR_GENERAL;
    // An odd byte count is rounded down to whole units: 5 bytes take two units and return 4, while
    // 1 byte takes none and returns 0.
    std::size_t nUnits = std::min<std::size_t>(text.size(), dwBufLen / sizeof(char16_t));
    // A surrogate pair is copied whole or not at all.
    if (nUnits > 0 && nUnits < text.size() && text[nUnits - 1] >= 0xD800 && text[nUnits - 1] <= 0xDBFF) --nUnits;
    std::memcpy(lpBuf, text.data(), nUnits * sizeof(char16_t));
    return static_cast<LONG>(nUnits * sizeof(char16_t));
}

DWORD ImmGetCandidateListA(HIMC, DWORD, LPVOID, DWORD) {
    return 0;
}

BOOL ImmSetConversionStatus(HIMC hIMC, DWORD fdwConversion, DWORD) {
    if (hIMC == nullptr) return FALSE;
    if ((fdwConversion & IME_CMODE_NATIVE) != 0)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
    return TRUE;
}

BOOL ImmGetCandidateWindow(HIMC hIMC, DWORD dwIndex, CANDIDATEFORM* lpCandidate) {
    if (hIMC == nullptr || lpCandidate == nullptr) return FALSE;
    *lpCandidate = CANDIDATEFORM{dwIndex, 0, {}, {}};
    return TRUE;
}

BOOL ImmSetCandidateWindow(HIMC hIMC, const CANDIDATEFORM* lpCandidate) {
    return hIMC != nullptr && lpCandidate != nullptr ? TRUE : FALSE;
}

bool platform::ImeTextInputActive() {
    return SDL_IsTextInputActive() == SDL_TRUE;
}
