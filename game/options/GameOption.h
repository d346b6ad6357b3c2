#pragma once
// The player's options: one record, g_Option, filled from "\Korvane.ini" at start (LoadOption),
// pushed into the engine by ApplyOption, written back by SaveOption, and read every frame by the
// render passes, the sound and the soldier control. Main thread only.
#include <cstdint>

struct GameOption {
    // Kept in the [Option] section of the options file (see OptionFile.h for keys and ranges).
    int16_t m_nGraphicPreset = 1;  // 0 low, 1 medium, 2 high, 3 custom
    int16_t m_nTextureDetail = 2;  // 0 skips two mip levels, 1 one, 2 none
    int16_t m_nWorldDetail = 1;    // level-of-detail factor 4.0, 1.0, 0.5
    int16_t m_nPhysicDetail = 1;
    int16_t m_nEffectDetail = 2;
    int16_t m_nShadowDetail = 1;  // 0 none; 1 and 2 see IsShadowInRange
    int16_t m_nDynamicLight = 0;
    int16_t m_nEnableLightmap = 1;  // forced 0 on machines with too little memory
    int16_t m_nEnableGore = 1;
    int16_t m_nEnableShader = 0;  // never stored: every start begins without shader effects
    int16_t m_nAutoSetUp = 1;     // run the automatic graphics set-up at the next start
    int16_t m_nEnableDecoLayer = 0;
    float m_fSoundVolume = 0.5f;  // 0..1
    float m_fMusicVolume = 0.5f;  // 0..1
    int16_t m_nUseVoice = 0;
    int16_t m_nUseInvertMouse = 0;
    float m_fMouseSmoothing = 0.06f;
    float m_fKeyboardSmoothing = 0.5f;  // at most 0.8 once applied
    float m_fMouseSensitive = 0.7f;
    int16_t m_nUseVehicleInvertMouse = 0;
    float m_fVehicleMouseSensitive = 0.7f;  // always 0.7
    int16_t m_nSelectLanguage = 0;          // 0 Korean, 1 English, 2 Japanese

    // Not in the file: cleared by every LoadOption, switched by the options screen.
    int16_t m_nBlur = 0;
    int16_t m_nDepthOfField = 0;
    int16_t m_nGlare = 0;
    int16_t m_nStar = 0;
    int16_t m_nAfterImage = 0;
    int16_t m_nCameraImage = 0;
    int16_t m_nWaterEffect = 0;

    // Derived by ApplyOption.
    float m_fLodFactor = 1.0f;
    int32_t m_nTextureMipSkip = 0;
    int16_t m_nSoldierDetail = -1;  // 0 once WorldDetail 0 was applied
    float m_fKeyboardResponse = 1.0f;

    // Set by the options screen when the player picks another language; ApplyOption clears it
    // once the switch ran.
    bool m_bLanguageChanged = false;
};

extern GameOption g_Option;
// The hardware score of the automatic set-up, kept in [General] "Point" of the options file.
extern int16_t HardwarePoint;

// nValue above nMax becomes nMax, then a value below nMin becomes nMin.
[[nodiscard]] int ClampOptionInt(int nValue, int nMin, int nMax);
// The same for floats; a value that is no number (NaN) becomes nMin.
[[nodiscard]] float ClampOptionFloat(float fValue, float fMin, float fMax);

// Turns GraphicPreset 0, 1 or 2 into the five detail levels (texture, world, physics, effect,
// shadow: all 0; 2, 1, 1, 2, 1; all 2) and switches dynamic lights off. 3 (custom) and any
// other value change nothing. Always 1.
int16_t ApplyGraphicPreset();

// The shadow kind for an object at fDistance: 0 none, 1 simple, 2 detailed. ShadowDetail 1 gives
// 1 closer than 900 / LodFactor; ShadowDetail 2 gives 2 closer than 200 / LodFactor and 1 closer
// than 1400 / LodFactor. ShadowDetail 0 always gives 0.
int16_t IsShadowInRange(float fDistance);
