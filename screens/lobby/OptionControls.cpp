/*
 * Turns a row's EOptionField into the address of the live variable behind it, so the options
 * screen can read and write settings by table row without naming them. Integers and floats have a
 * lookup each, and null says the field is not of that type: the screen tries the integer lookup
 * first, then the float one. DisplayResolution and DisplayColourBits get null from both and need
 * code of their own.
 */
#include "screens/lobby/OptionControls.h"

#include "engine/renderer/DisplaySettings.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"

int16_t* OptionIntField(EOptionField field) {
    using F = EOptionField;
    GameOption& o = g_Option;
    switch (field) {
    case F::EnableGore: return &o.m_nEnableGore;
    case F::EnableDecoLayer: return &o.m_nEnableDecoLayer;
    case F::GraphicPreset: return &o.m_nGraphicPreset;
    case F::TextureDetail: return &o.m_nTextureDetail;
    case F::WorldDetail: return &o.m_nWorldDetail;
    case F::PhysicDetail: return &o.m_nPhysicDetail;
    case F::EffectDetail: return &o.m_nEffectDetail;
    case F::ShadowDetail: return &o.m_nShadowDetail;
    case F::DynamicLight: return &o.m_nDynamicLight;
    case F::EnableLightmap: return &o.m_nEnableLightmap;
    case F::UseInvertMouse: return &o.m_nUseInvertMouse;
    case F::UseVehicleInvertMouse: return &o.m_nUseVehicleInvertMouse;
    case F::SelectLanguage: return &o.m_nSelectLanguage;
    case F::EnableShader: return &o.m_nEnableShader;
    case F::WaterEffect: return &o.m_nWaterEffect;
    case F::Blur: return &o.m_nBlur;
    case F::Glare: return &o.m_nGlare;
    case F::Star: return &o.m_nStar;
    case F::AfterImage: return &o.m_nAfterImage;
    case F::CameraImage: return &o.m_nCameraImage;
    case F::DepthOfField: return &o.m_nDepthOfField;
    // Rain has no place in g_Option: its switch is a separate global of the same int16_t type, so
    // the switch loops can treat it like the other seven.
    case F::Rain: return &g_bRainEnabled;
    default: return nullptr;
    }
}

float* OptionFloatField(EOptionField field) {
    using F = EOptionField;
    switch (field) {
    case F::DisplayGamma: return &g_DisplaySettings.m_fGamma;
    case F::MusicVolume: return &g_Option.m_fMusicVolume;
    case F::SoundVolume: return &g_Option.m_fSoundVolume;
    case F::MouseSmoothing: return &g_Option.m_fMouseSmoothing;
    case F::KeyboardSmoothing: return &g_Option.m_fKeyboardSmoothing;
    case F::MouseSensitive: return &g_Option.m_fMouseSensitive;
    default: return nullptr;
    }
}
