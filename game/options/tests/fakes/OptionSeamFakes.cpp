// Definitions of the toolkit seams and of the application object pointer for the option tests.
#include "game/options/tests/fakes/OptionSeamFakes.h"

#include "game/app/GameApp.h"
#include "ui/toolkit/GUI.h"
#include "ui/toolkit/GUISkin.h"
#include "ui/toolkit/IMEInput.h"
#include "ui/toolkit/UIManager.h"

#include <kv/win32/Input.h>

CGameApp* g_pGameApp = nullptr;
CGUISkin g_GUISkin;
bool UiCreated = false;

namespace {
std::vector<options_fake::CUiCall> s_calls;  // main thread only, like the toolkit itself
CIMEInput* s_pIme = nullptr;

uintptr_t CurrentLayout() {
    return reinterpret_cast<uintptr_t>(GetKeyboardLayout(0));
}
}  // namespace

int CGUISkin::CreateFonts(CRenderer* pDevice, HWND hWnd) {
    s_calls.push_back({"CreateFonts", CurrentLayout(), pDevice, hWnd});
    return 1;
}

CIMEInput* GUI::GetIME() {
    return s_pIme;
}

UINT GUI::GetCodePageFromLayout(int nLayout) {
    return platform::CodePageOfLayout(reinterpret_cast<HKL>(static_cast<uintptr_t>(static_cast<uint32_t>(nLayout))));
}

void UI::LoadUITextures() {
    s_calls.push_back({"LoadUITextures", CurrentLayout(), nullptr, nullptr});
}

const std::vector<options_fake::CUiCall>& options_fake::Calls() {
    return s_calls;
}

void options_fake::Reset(CIMEInput* pIme) {
    s_calls.clear();
    s_pIme = pIme;
    UiCreated = false;
}
