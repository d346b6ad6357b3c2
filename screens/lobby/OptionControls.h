#pragma once
// The options screen's controls, one row each, in the order the screen creates them: the page
// (tab) that shows the control, a combo box or a slider, its id, its rectangle relative to the
// screen (a combo box's includes the room of its drop-down list), its items, the setting it edits
// and the text id of the caption the label panel draws 20 pixels above it. Combo items stand for
// the values 0, 1, 2, ... in their order; sliders run from 0 to 100 and stand for the value x 100.
//
// Some ids repeat (1530 twice, 1540 nine times): the screen finds its controls by row, never by
// id, so the repeats are harmless and kept as the layout gives them.
#include <cstdint>

enum class EOptionKind : int { Combo, Slider };

// The setting a control edits: the display settings of the renderer, a field of g_Option, or the
// rain switch (g_bRainEnabled), which the rain passes read.
enum class EOptionField : int {
    DisplayResolution,  // width x height by item
    DisplayColourBits,  // 16 or 32 by item
    DisplayGamma,
    EnableGore,
    EnableDecoLayer,
    GraphicPreset,
    TextureDetail,
    WorldDetail,
    PhysicDetail,
    EffectDetail,
    ShadowDetail,
    DynamicLight,
    EnableLightmap,
    MusicVolume,
    SoundVolume,
    UseInvertMouse,
    MouseSmoothing,
    KeyboardSmoothing,
    MouseSensitive,
    UseVehicleInvertMouse,
    SelectLanguage,
    EnableShader,
    WaterEffect,
    Blur,
    Glare,
    Star,
    AfterImage,
    CameraImage,
    DepthOfField,
    Rain,
};

inline constexpr int kOptionMaxItems = 6;

struct COptionControlRow {
    int nPage;
    EOptionKind kind;
    int nId;
    int left, top, right, bottom;
    // True: the items are text ids, looked up again on every texture reload; false: shown as they
    // stand.
    bool bItemIds;
    const char* items[kOptionMaxItems];  // the first nItemCount are used
    int nItemCount;
    EOptionField field;
    const char* szLabel;  // text id
};

// The rows by name, in the table's order.
enum EOptionControl : int {
    kOptResolution,
    kOptColourDepth,
    kOptGamma,
    kOptGore,
    kOptDecoLayer,
    kOptPreset,
    kOptTextureDetail,
    kOptWorldDetail,
    kOptPhysicDetail,
    kOptEffectDetail,
    kOptShadowDetail,
    kOptDynamicLight,
    kOptLightmap,
    kOptMusicVolume,
    kOptSoundVolume,
    kOptInvertMouse,
    kOptMouseSmoothing,
    kOptKeyboardSmoothing,
    kOptMouseSensitivity,
    kOptVehicleInvertMouse,
    kOptLanguage,
    kOptShader,
    kOptWaterSwitch,
    kOptBlurSwitch,
    kOptGlareSwitch,
    kOptStarSwitch,
    kOptAfterImageSwitch,
    kOptCameraImageSwitch,
    kOptDepthOfFieldSwitch,
    kOptRainSwitch,
    kOptionControlCount
};

// The six detail combos that the preset fills (texture detail to dynamic light), and the eight
// post-processing switches (water to rain), as ranges of rows.
inline constexpr int kOptFirstDetail = kOptTextureDetail;
inline constexpr int kOptLastDetail = kOptDynamicLight;
inline constexpr int kOptFirstSwitch = kOptWaterSwitch;
inline constexpr int kOptLastSwitch = kOptRainSwitch;
inline constexpr int kOptionPageCount = 5;

namespace option_rows {
inline constexpr EOptionKind C = EOptionKind::Combo;
inline constexpr EOptionKind S = EOptionKind::Slider;
using F = EOptionField;
}  // namespace option_rows

inline constexpr COptionControlRow kOptionControlTable[kOptionControlCount] = {
    {0, option_rows::C, 1502, 40, 120, 200, 220, false,
     {"640 x 480", "800 x 600", "1024 x 768", "1152 x 864", "1280 x 960", "1280 x 1024"}, 6,
     option_rows::F::DisplayResolution, "m246"},
    {0, option_rows::C, 1503, 40, 180, 200, 280, false, {"16bit", "32bit"}, 2, option_rows::F::DisplayColourBits,
     "m247"},
    {0, option_rows::S, 1504, 40, 240, 200, 265, false, {}, 0, option_rows::F::DisplayGamma, "m248"},
    {0, option_rows::C, 1513, 40, 360, 200, 460, true, {"m238", "m239"}, 2, option_rows::F::EnableGore, "m249"},
    {0, option_rows::C, 1515, 40, 420, 200, 520, true, {"m238", "m239"}, 2, option_rows::F::EnableDecoLayer, "m251"},
    {0, option_rows::C, 1505, 240, 120, 400, 220, true, {"m240", "m241", "m242", "m243"}, 4,
     option_rows::F::GraphicPreset, "m252"},
    {0, option_rows::C, 1506, 250, 190, 410, 290, true, {"m240", "m241", "m242"}, 3, option_rows::F::TextureDetail,
     "m253"},
    {0, option_rows::C, 1507, 250, 245, 410, 345, true, {"m240", "m241", "m242"}, 3, option_rows::F::WorldDetail,
     "m254"},
    {0, option_rows::C, 1508, 250, 300, 410, 400, true, {"m240", "m241", "m242"}, 3, option_rows::F::PhysicDetail,
     "m255"},
    {0, option_rows::C, 1509, 250, 355, 410, 455, true, {"m240", "m241", "m242"}, 3, option_rows::F::EffectDetail,
     "m256"},
    {0, option_rows::C, 1510, 250, 410, 410, 510, true, {"m240", "m241", "m242"}, 3, option_rows::F::ShadowDetail,
     "m257"},
    {0, option_rows::C, 1511, 250, 465, 410, 565, true, {"m238", "m239"}, 2, option_rows::F::DynamicLight, "m258"},
    {0, option_rows::C, 1512, 240, 535, 400, 635, true, {"m238", "m239"}, 2, option_rows::F::EnableLightmap, "m259"},
    {1, option_rows::S, 1520, 40, 120, 200, 145, false, {}, 0, option_rows::F::MusicVolume, "m260"},
    {1, option_rows::S, 1521, 40, 180, 200, 205, false, {}, 0, option_rows::F::SoundVolume, "m261"},
    {2, option_rows::C, 1530, 40, 120, 200, 220, true, {"m238", "m239"}, 2, option_rows::F::UseInvertMouse, "m263"},
    {2, option_rows::S, 1531, 40, 180, 200, 205, false, {}, 0, option_rows::F::MouseSmoothing, "m264"},
    {2, option_rows::S, 1532, 40, 240, 200, 265, false, {}, 0, option_rows::F::KeyboardSmoothing, "m265"},
    {2, option_rows::S, 1533, 40, 300, 200, 325, false, {}, 0, option_rows::F::MouseSensitive, "m266"},
    {2, option_rows::C, 1530, 240, 120, 400, 220, true, {"m238", "m239"}, 2, option_rows::F::UseVehicleInvertMouse,
     "m946"},
    {3, option_rows::C, 1540, 40, 120, 180, 220, true, {"m722", "m723", "m724"}, 3, option_rows::F::SelectLanguage,
     "m726"},
    {4, option_rows::C, 1514, 40, 120, 200, 220, true, {"m238", "m239"}, 2, option_rows::F::EnableShader, "m250"},
    {4, option_rows::C, 1540, 60, 180, 180, 280, true, {"m238", "m239"}, 2, option_rows::F::WaterEffect, "m901"},
    {4, option_rows::C, 1540, 60, 240, 180, 340, true, {"m238", "m239"}, 2, option_rows::F::Blur, "m902"},
    {4, option_rows::C, 1540, 60, 300, 180, 400, true, {"m238", "m239"}, 2, option_rows::F::Glare, "m903"},
    {4, option_rows::C, 1540, 60, 360, 180, 460, true, {"m238", "m239"}, 2, option_rows::F::Star, "m904"},
    {4, option_rows::C, 1540, 60, 420, 180, 520, true, {"m238", "m239"}, 2, option_rows::F::AfterImage, "m905"},
    {4, option_rows::C, 1540, 60, 480, 180, 580, true, {"m238", "m239"}, 2, option_rows::F::CameraImage, "m906"},
    {4, option_rows::C, 1540, 60, 540, 180, 640, true, {"m238", "m239"}, 2, option_rows::F::DepthOfField, "m907"},
    {4, option_rows::C, 1540, 240, 180, 400, 280, true, {"m238", "m239"}, 2, option_rows::F::Rain, "m908"},
};

// The row's place among the rows of its kind (the n-th combo box or the n-th slider), and how many
// rows each kind has.
[[nodiscard]] constexpr int OptionSlotOf(int nRow) {
    int nSlot = 0;
    for (int i = 0; i < nRow; ++i)
        if (kOptionControlTable[i].kind == kOptionControlTable[nRow].kind) ++nSlot;
    return nSlot;
}
[[nodiscard]] constexpr int OptionCountOf(EOptionKind kind) {
    int n = 0;
    for (const COptionControlRow& row : kOptionControlTable)
        if (row.kind == kind) ++n;
    return n;
}
inline constexpr int kOptionComboCount = OptionCountOf(EOptionKind::Combo);
inline constexpr int kOptionSliderCount = OptionCountOf(EOptionKind::Slider);

// The field a combo box edits as a stored small integer (g_Option's fields and the rain switch);
// null for the display settings' combos, which translate their item, and for sliders.
[[nodiscard]] int16_t* OptionIntField(EOptionField field);
// The 0..1 value a slider edits (the volumes, the mouse and keyboard values, the gamma); null for
// a combo box's field.
[[nodiscard]] float* OptionFloatField(EOptionField field);
