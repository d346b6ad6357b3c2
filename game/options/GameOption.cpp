/*
 * Holds the shared option record and the helpers that limit, preset and read it. A preset changes
 * only the record; the level-of-detail factor that scales the shadow ranges follows once
 * ApplyOption has run.
 */
#include "game/options/GameOption.h"

GameOption g_Option;
int16_t HardwarePoint = 0;

// The minimum is tested last, so it wins if the limits are crossed.
int ClampOptionInt(int nValue, int nMin, int nMax) {
    if (nValue > nMax) nValue = nMax;
    if (nValue < nMin) nValue = nMin;
    return nValue;
}

float ClampOptionFloat(float fValue, float fMin, float fMax) {
    if (fValue != fValue) return fMin;  // NaN passes both comparisons below
    if (fValue > fMax) fValue = fMax;
    if (fValue < fMin) fValue = fMin;
    return fValue;
}

int16_t ApplyGraphicPreset() {
    struct Preset {
        int16_t nTexture, nWorld, nPhysic, nEffect, nShadow;
    };
    static constexpr Preset kPresets[3] = {{0, 0, 0, 0, 0}, {2, 1, 1, 2, 1}, {2, 2, 2, 2, 2}};
    GameOption& o = g_Option;
    // Any other preset leaves the individual settings untouched.
    if (o.m_nGraphicPreset < 0 || o.m_nGraphicPreset > 2) return 1;
    const Preset& p = kPresets[o.m_nGraphicPreset];
    o.m_nTextureDetail = p.nTexture;
    o.m_nWorldDetail = p.nWorld;
    o.m_nPhysicDetail = p.nPhysic;
    o.m_nEffectDetail = p.nEffect;
    o.m_nShadowDetail = p.nShadow;
    o.m_nDynamicLight = 0;
    return 1;
}

// Returns 2 for the near range, 1 for the far one, 0 for no shadow. At shadow detail 2 and factor
// 0.5 the limits are 400 and 2800.
int16_t IsShadowInRange(float fDistance) {
    const GameOption& o = g_Option;
    const float fLod = o.m_fLodFactor;
    switch (o.m_nShadowDetail) {
        case 1:
            return fDistance < 900.0f / fLod ? 1 : 0;
        case 2:
            if (fDistance < 200.0f / fLod) return 2;
            return fDistance < 1400.0f / fLod ? 1 : 0;
        default:
            return 0;
    }
}
