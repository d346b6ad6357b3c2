// The input is written as both System\Korvane.ini and System\Engine.ini of a throw-away
// installation, then read as the start-up reads them: every option lands inside its range, the
// display settings' depths inside 16..32 and the full-screen flag 0 or 1. The value conversions
// also see the raw text.
#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplayModeCheck.h"
#include "engine/renderer/DisplaySettings.h"
#include "game/options/GameOption.h"
#include "game/options/OptionFile.h"

#include <kv/testing/TempInstallTree.h>
#include <kv/win32/SysInfo.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The installation the inputs are written into; made once for the fuzzing run.
struct CFixture {
    CFixture() {
        platform::SetTotalPhysicalMemoryForTests(512ull << 20);
        if (SetupDataFolders() != 1) std::abort();
    }
    platform::testing::TempInstallTree tree;
};

void Within(int n, int nMin, int nMax) {
    if (n < nMin || n > nMax) std::abort();
}

void Within(float f, float fMin, float fMax) {
    if (!(f >= fMin && f <= fMax)) std::abort();  // NaN fails too
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CFixture fixture;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!fixture.tree.WriteFile("System/Korvane.ini", bytes) ||
        !fixture.tree.WriteFile("System/Engine.ini", bytes))
        std::abort();

    g_Option = GameOption{};
    if (LoadOption() != 1) std::abort();
    const GameOption& o = g_Option;
    Within(o.m_nGraphicPreset, 0, 3);
    for (int n :
         {o.m_nTextureDetail, o.m_nWorldDetail, o.m_nPhysicDetail, o.m_nEffectDetail, o.m_nShadowDetail})
        Within(n, 0, 2);
    for (int n : {o.m_nDynamicLight, o.m_nEnableLightmap, o.m_nEnableGore, o.m_nEnableShader, o.m_nAutoSetUp,
                  o.m_nEnableDecoLayer, o.m_nUseVoice, o.m_nUseInvertMouse, o.m_nUseVehicleInvertMouse,
                  o.m_nSelectLanguage})
        Within(n, 0, 1);
    for (float f : {o.m_fSoundVolume, o.m_fMusicVolume, o.m_fMouseSmoothing, o.m_fKeyboardSmoothing,
                    o.m_fMouseSensitive, o.m_fVehicleMouseSensitive})
        Within(f, 0.0f, 1.0f);

    CDisplaySettings settings;
    (void)LoadDisplaySettings(&settings);
    Within(settings.m_nColorBit, 16, 32);
    Within(settings.m_nDepthBit, 16, 32);
    Within(settings.m_nFullscreen, 0, 1);
    // Corrected, the settings are an offered mode (the test display takes those that fit its
    // desktop) and a gamma of the options' range.
    (void)CorrectDisplaySettings(&settings);
    bool bOffered = false;
    for (const CDisplayModeSize& m : kOfferedDisplayModes)
        bOffered = bOffered || (m.nWidth == settings.m_nWidth && m.nHeight == settings.m_nHeight);
    if (!bOffered) std::abort();
    Within(settings.m_fGamma, 0.0f, 1.0f);
    if (CorrectDisplaySettings(&settings)) std::abort();  // a second pass finds nothing to put right

    const std::string text = bytes.c_str();  // up to the first zero byte, as a value would be
    (void)options_detail::ParseOptionInt(text.c_str());
    const float f = options_detail::ParseOptionFloat(text.c_str());
    if (!std::isfinite(f) || std::fabs(f) > 1.0e30f) std::abort();
    return 0;
}
