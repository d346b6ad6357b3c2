// The option rules without files: the graphics presets, the shadow distances and the clamps.
#include "game/options/GameOption.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Sets fields of the global g_Option by hand and calls the rules that work on it, so no
// installation or ini file is involved. ApplyGraphicPreset changes the record in place, while
// IsShadowInRange answers from the record and a distance. The record is reset on both sides of a
// test because it is shared by the whole program. The clamps take everything as arguments and are
// tested without the fixture.
class OptionRules : public ::testing::Test {
protected:
    void SetUp() override { g_Option = GameOption{}; }
    void TearDown() override { g_Option = GameOption{}; }
};

}  // namespace

// Presets 0 to 2 also switch dynamic lights off, which is why a sixth value is checked.
TEST_F(OptionRules, GraphicPresetsSetTheFiveDetailLevels) {
    struct Case {
        int16_t nPreset;
        int16_t nTexture, nWorld, nPhysic, nEffect, nShadow, nDynamicLight;
    };
    // Every case starts from the same odd levels (1, 2, 0, 1, 0) with dynamic lights on.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0},  // low
        {1, 2, 1, 1, 2, 1, 0},  // medium
        {2, 2, 2, 2, 2, 2, 0},  // high
        {3, 1, 2, 0, 1, 0, 1},  // custom: untouched
        {7, 1, 2, 0, 1, 0, 1},  // no preset: untouched
    };
    for (const Case& c : cases) {
        GameOption& o = g_Option;
        o.m_nGraphicPreset = c.nPreset;
        // The starting levels are set again for each row, since the previous row's preset may have
        // overwritten them.
        o.m_nTextureDetail = 1;
        o.m_nWorldDetail = 2;
        o.m_nPhysicDetail = 0;
        o.m_nEffectDetail = 1;
        o.m_nShadowDetail = 0;
        o.m_nDynamicLight = 1;
        // The result is 1 even for 3 and 7, which change nothing, so it does not tell whether a
        // preset was applied.
        EXPECT_EQ(ApplyGraphicPreset(), 1) << c.nPreset;
        EXPECT_EQ(o.m_nTextureDetail, c.nTexture) << c.nPreset;
        EXPECT_EQ(o.m_nWorldDetail, c.nWorld) << c.nPreset;
        EXPECT_EQ(o.m_nPhysicDetail, c.nPhysic) << c.nPreset;
        EXPECT_EQ(o.m_nEffectDetail, c.nEffect) << c.nPreset;
        EXPECT_EQ(o.m_nShadowDetail, c.nShadow) << c.nPreset;
        EXPECT_EQ(o.m_nDynamicLight, c.nDynamicLight) << c.nPreset;
        // An unknown preset stays in the record as it is; the 7 is not pulled down to 3 here as it
        // is when loading a file.
        EXPECT_EQ(o.m_nGraphicPreset, c.nPreset);
    }
}

TEST_F(OptionRules, ShadowKindFollowsDistanceDetailAndLodFactor) {
    struct Case {
        int16_t nShadowDetail;
        float fLodFactor;
        float fDistance;
        int16_t nExpect;
    };
    // The limits are divided by the LodFactor and a distance equal to a limit is already outside.
    // Detail 2 gives kind 2 below 200 and kind 1 below 1400; detail 1 gives kind 1 below 900. At
    // factor 0.5 the limits 900 and 200 become 1800 and 400, so 1799 and 399 are still inside.
    const Case cases[] = {
        // ShadowDetail 2 at the medium world detail (LodFactor 1.0).
        {2, 1.0f, 150.0f, 2},
        {2, 1.0f, 199.9f, 2},
        {2, 1.0f, 200.0f, 1},
        {2, 1.0f, 1000.0f, 1},
        {2, 1.0f, 1399.9f, 1},
        {2, 1.0f, 1400.0f, 0},
        {2, 1.0f, 1500.0f, 0},
        // ShadowDetail 1 at the low world detail (LodFactor 4.0): the limit is 900 / 4 = 225.
        {1, 4.0f, 224.9f, 1},
        {1, 4.0f, 225.0f, 0},
        {1, 1.0f, 899.0f, 1},
        {1, 1.0f, 900.0f, 0},
        // The high world detail (0.5) doubles the limits.
        {1, 0.5f, 1799.0f, 1},
        {2, 0.5f, 399.0f, 2},
        // No shadows.
        {0, 1.0f, 0.0f, 0},
        {0, 4.0f, 10.0f, 0},
    };
    for (const Case& c : cases) {
        g_Option.m_nShadowDetail = c.nShadowDetail;
        g_Option.m_fLodFactor = c.fLodFactor;
        EXPECT_EQ(IsShadowInRange(c.fDistance), c.nExpect)
            << "detail " << c.nShadowDetail << ", lod " << c.fLodFactor << ", distance " << c.fDistance;
    }
}

TEST(OptionClamp, ValuesOutsideTheRangeTakeTheNearerEnd) {
    struct IntCase {
        int nValue, nMin, nMax, nExpect;
    };
    const IntCase ints[] = {{7, 0, 3, 3}, {-1, 0, 2, 0}, {2, 0, 2, 2}, {0, 0, 2, 0}, {1, 0, 1, 1}, {5, 0, 1, 1}};
    for (const IntCase& c : ints)
        EXPECT_EQ(ClampOptionInt(c.nValue, c.nMin, c.nMax), c.nExpect) << c.nValue;

    struct FloatCase {
        float fValue, fExpect;
    };
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // NaN compares false with everything, so it needs a defined result, and that is the lower end.
    // Infinities go to the end on their side.
    const FloatCase floats[] = {{1.5f, 1.0f}, {-0.25f, 0.0f}, {0.3f, 0.3f}, {kInf, 1.0f}, {-kInf, 0.0f}, {kNaN, 0.0f}};
    for (const FloatCase& c : floats) EXPECT_EQ(ClampOptionFloat(c.fValue, 0.0f, 1.0f), c.fExpect) << c.fValue;
}
