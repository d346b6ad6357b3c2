#pragma once
// Recording stand-ins for what the option code calls of the interface toolkit and of the
// application object: every call is noted with the keyboard layout current at that moment.
#include <kv/base/Win32Types.h>

#include <string>
#include <vector>

class CIMEInput;
class CRenderer;

namespace options_fake {

struct CUiCall {
    std::string strWhat;  // "CreateFonts" or "LoadUITextures"
    uintptr_t nLayout;    // GetKeyboardLayout(0) during the call
    const void* pDevice;  // CreateFonts: the renderer passed
    HWND hWnd;            // CreateFonts: the window passed
};

// The calls since the last Reset, oldest first.
const std::vector<CUiCall>& Calls();
// Forgets the calls, clears g_bUICreated and makes GUI::GetIME return pIme (may be null).
void Reset(CIMEInput* pIme);
// What GetGameRenderer returns (may be null).
void SetGameRenderer(CRenderer* pRenderer);

}  // namespace options_fake
