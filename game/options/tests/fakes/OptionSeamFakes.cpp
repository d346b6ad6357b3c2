// Definitions of the toolkit seams and of the application object's renderer for the option tests.
#include "game/options/tests/fakes/OptionSeamFakes.h"

#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/services/GameRenderer.h"
#include "game/services/IMEInput.h"
#include "game/services/UIManager.h"

#include <kv/win32/Input.h>

// Stands in for the toolkit by recording calls and handing out the objects a test has chosen.
// CreateFonts and LoadUITextures each add an entry with the keyboard layout active at that moment,
// so a test can check the order of the calls and the layout they ran under. The state outlives a
// single test, so Reset belongs before each use.
CGUISkin g_GUISkin;
bool g_bUICreated = false;

namespace {
std::vector<options_fake::CUiCall> s_calls;  // main thread only, like the toolkit itself
CIMEInput* s_pIme = nullptr;
CRenderer* s_pRenderer = nullptr;

uintptr_t CurrentLayout() {
    return reinterpret_cast<uintptr_t>(GetKeyboardLayout(0));
}
}  // namespace

int CGUISkin::CreateFonts(CRenderer* pDevice, HWND hWnd) {
    s_calls.push_back({"CreateFonts", CurrentLayout(), pDevice, hWnd});
    return 1;
}

CRenderer* GetGameRenderer() {
    return s_pRenderer;
}

void options_fake::SetGameRenderer(CRenderer* pRenderer) {
    s_pRenderer = pRenderer;
}

CIMEInput* GUI::GetIME() {
    return s_pIme;
}

void UI::LoadUITextures() {
    s_calls.push_back({"LoadUITextures", CurrentLayout(), nullptr, nullptr});
}

const std::vector<options_fake::CUiCall>& options_fake::Calls() {
    return s_calls;
}

// The renderer is not touched here; it stays set until SetGameRenderer is called again.
void options_fake::Reset(CIMEInput* pIme) {
    s_calls.clear();
    s_pIme = pIme;
    g_bUICreated = false;
}
