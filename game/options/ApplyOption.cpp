/*
 * Carries the values of g_Option into the engine. Derived values are written back into the record
 * first, then passed to the renderer and the camera, each of which is skipped while it does not
 * exist. A language change comes last and waits for the interface: until g_bUICreated is set its
 * flag stays up, so a later call performs the switch.
 */
#include "game/options/ApplyOption.h"

#include "engine/camera/Camera.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/options/GameOption.h"
#include "game/options/Utf16TextTable.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/services/GameRenderer.h"
#include "game/services/IMEInput.h"
#include "game/services/UIManager.h"

#include <kv/win32/Input.h>

#include <algorithm>
#include <cstdio>

namespace {

struct Language {
    const char* szLayout;  // keyboard layout name
    int nLanguageId;       // whose code page the text input takes
    const char* szTable;   // the text table, below the installation root
    bool bUtf16;           // the table is UTF-16 script text
};

// Indexed by m_nSelectLanguage, so the order is fixed. The layout name is the language id in
// hexadecimal: 1042 is 0x412.
constexpr Language kLanguages[] = {
    {"00000412", 1042, "Data\\textdata_kor.lua", false},
    {"00000409", 1033, "Data\\textdata_eng.lua", false},
    {"00000411", 1041, "Data\\textdataW_Jpn.txt", true},
};

// A keyboard layout that cannot be loaded does not stop the switch; fonts, code page and texts
// still change.
void SwitchLanguage(const Language& language) {
    // The layout belongs to this process only; the desktop's own layout is left alone.
    if (HKL hkl = LoadKeyboardLayoutA(language.szLayout, KLF_ACTIVATE)) (void)ActivateKeyboardLayout(hkl, KLF_REORDER);
    g_GUISkin.CreateFonts(GetGameRenderer(), g_hMainWnd);
    if (CIMEInput* pIme = GUI::GetIME())
        pIme->m_nCodePage = static_cast<uint16_t>(GUI::GetCodePageFromLayout(language.nLanguageId));
    // The table paths are relative, so the folder has to be set before either kind of table is
    // opened.
    SetCurrentDataFolder(0);
    if (!language.bUtf16) {
        RunScriptFile(language.szTable);
    } else if (!RunUtf16TextTable(language.szTable)) {
        std::fprintf(stderr, "options: cannot read the text table %s\n", language.szTable);
    }
    UI::LoadUITextures();
}

}  // namespace

int ApplyOption() {
    GameOption& o = g_Option;
    switch (o.m_nWorldDetail) {
        case 0:
            o.m_fLodFactor = 4.0f;
            // Only this case touches the soldier detail; going back to a higher world detail does
            // not restore it.
            o.m_nSoldierDetail = 0;
            break;
        case 1:
            o.m_fLodFactor = 1.0f;
            break;
        case 2:
            o.m_fLodFactor = 0.5f;
            break;
        default:
            break;
    }

    // Detail 0 skips the two largest mip levels, detail 2 none. A value out of range keeps the
    // earlier skip, which is still sent to the device below.
    if (o.m_nTextureDetail >= 0 && o.m_nTextureDetail <= 2) o.m_nTextureMipSkip = 2 - o.m_nTextureDetail;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer && pRenderer->m_pd3dDevice) {
        // The renderer keeps stage locks for the eight stages Direct3D 8 has at most.
        const DWORD nStages = std::min<DWORD>(pRenderer->m_d3dCaps.MaxSimultaneousTextures, kD3DMaxStages);
        for (DWORD nStage = 0; nStage < nStages; ++nStage)
            (void)pRenderer->SetTextureStageState(nStage, D3DTSS_MAXMIPLEVEL,
                                                  static_cast<DWORD>(o.m_nTextureMipSkip));
    }

    if (o.m_fKeyboardSmoothing > 0.8f) o.m_fKeyboardSmoothing = 0.8f;
    // Uses the limited smoothing, so the order matters: 0.8 gives 0.2 x 1.9 + 0.1 = 0.48, and 0
    // gives 2.0.
    o.m_fKeyboardResponse = (1.0f - o.m_fKeyboardSmoothing) * 1.9f + 0.1f;
    if (g_pCamera) {
        g_pCamera->m_bInvert = o.m_nUseInvertMouse != 0;
        g_pCamera->m_fSmoothing = o.m_fMouseSmoothing;
        g_pCamera->m_fKeyboardSmoothing = o.m_fKeyboardSmoothing;
    }

    if (g_bUICreated && o.m_bLanguageChanged) {
        if (o.m_nSelectLanguage >= 0 && o.m_nSelectLanguage <= 2) SwitchLanguage(kLanguages[o.m_nSelectLanguage]);
        // Cleared even when the selected index is outside the table, so that request is dropped
        // and not retried on each call.
        o.m_bLanguageChanged = false;
    }
    return 1;
}
