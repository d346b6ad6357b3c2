// "\Korvane.ini": reading with defaults, clamps and the fixed keys, the memory rule for light
// maps, and writing (key order, "%f" floats, the dropped EnableShader key, [General] "Point").
#include "game/options/OptionFile.h"

#include "game/options/GameOption.h"
#include "game/options/tests/OptionTestTree.h"
#include "tools/kvcontent/formats/FileOutput.h"

#include <kv/base/LastError.h>
#include <kv/fs/Profile.h>
#include <kv/testing/FileBytes.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using options_test::OptionTreeTest;

// Drives LoadOption and SaveOption against a real ini file in a temporary installation. The
// loading tests write the file's raw text, call LoadOption and look at the globals it fills,
// g_Option and HardwarePoint. The saving tests fill those globals first, call SaveOption and check
// the bytes on disk, then load again to see what survives the round trip. Because the globals keep
// their values between calls, a test that loads more than once has to reset or spoil them itself.
// The parser test at the end needs no file.
class OptionFile : public OptionTreeTest {
protected:
    bool WriteIni(const std::string& strText) { return m_tree.WriteFile("System/Korvane.ini", strText); }
    // A failed read is reported with EXPECT_TRUE because ASSERT_TRUE returns without a value and
    // cannot stand in a function that returns a string. The caller's own comparison still runs
    // afterwards.
    std::string ReadIni() const {
        std::string bytes;
        EXPECT_TRUE(platform::testing::ReadBytes(Win("System\\Korvane.ini"), bytes));
        return bytes;
    }
};

// The value LoadOption gave one field, as a double so int and float fields compare alike.
using FieldReader = std::function<double(const GameOption&)>;

}  // namespace

TEST_F(OptionFile, LoadClampsConvertsAndFixesValues) {
    // Both texts are zeros up to the last digit, so the result depends on nothing but whether that
    // digit survives the cut.
    const std::string strCut31 = std::string(31, '0') + "2";  // cut to 31 zeros: reads 0
    const std::string strFits = std::string(30, '0') + "2";   // 31 characters: reads 2
    // The language comes last and has a default, so rows that do not concern it can leave it out.
    struct Case {
        const char* szWhat;
        std::string strLine;  // one "key=value" line of [Option]
        FieldReader read;
        double fExpect;
        int16_t nLanguageBefore = 0;  // what the start-up chose
    };
    // Numbers are limited before they are narrowed to the 16-bit fields: 65536 would become 0 as
    // an int16_t, but the switch must read 1. Text without a leading number reads as 0 and not as
    // the key's default, so WorldDetail=abc gives 0 although a missing key gives 1.
    const Case cases[] = {
        {"preset above its range", "GraphicPreset=7", [](const GameOption& o) { return o.m_nGraphicPreset; },
         3},
        {"texture detail below", "TextureDetail=-1", [](const GameOption& o) { return o.m_nTextureDetail; },
         0},
        {"volume above one", "SoundVolume=1.5", [](const GameOption& o) { return o.m_fSoundVolume; }, 1.0},
        {"volume below zero", "MusicVolume=-3", [](const GameOption& o) { return o.m_fMusicVolume; }, 0.0},
        {"int text no number", "WorldDetail=abc", [](const GameOption& o) { return o.m_nWorldDetail; }, 0},
        {"float text no number", "MusicVolume=abc", [](const GameOption& o) { return o.m_fMusicVolume; },
         0.0},
        {"float NaN", "MouseSensitive=nan", [](const GameOption& o) { return o.m_fMouseSensitive; }, 0.0},
        {"digits before junk", "EffectDetail=1xyz", [](const GameOption& o) { return o.m_nEffectDetail; }, 1},
        {"huge integer", "PhysicDetail=99999999999999999999",
         [](const GameOption& o) { return o.m_nPhysicDetail; }, 2},
        {"huge negative", "ShadowDetail=-99999999999999999999",
         [](const GameOption& o) { return o.m_nShadowDetail; }, 0},
        {"65536 does not wrap to 0", "EnableGore=65536", [](const GameOption& o) { return o.m_nEnableGore; },
         1},
        {"float with blanks", "KeyboardSmoothing=  .25",
         [](const GameOption& o) { return o.m_fKeyboardSmoothing; }, 0.25},
        {"float with exponent", "MouseSmoothing=1e-1",
         [](const GameOption& o) { return o.m_fMouseSmoothing; }, 0.1f},
        {"comma is no decimal point", "SoundVolume=0,75",
         [](const GameOption& o) { return o.m_fSoundVolume; }, 0.0},
        {"vehicle inversion 5", "UseVehicleInvertMouse=5",
         [](const GameOption& o) { return o.m_nUseVehicleInvertMouse; }, 1},
        {"vehicle sensitivity fixed", "VehicleMouseSensitive=0.1",
         [](const GameOption& o) { return o.m_fVehicleMouseSensitive; }, 0.7f},
        {"language from the file ignored", "SelectLanguage=1",
         [](const GameOption& o) { return o.m_nSelectLanguage; }, 0},
        {"start-up language kept", "SelectLanguage=0",
         [](const GameOption& o) { return o.m_nSelectLanguage; }, 1, 1},
        {"start-up language clamped", "SelectLanguage=2",
         [](const GameOption& o) { return o.m_nSelectLanguage; }, 1, 2},
        {"value cut at 31 characters", "TextureDetail=" + strCut31,
         [](const GameOption& o) { return o.m_nTextureDetail; }, 0},
        {"value of 31 characters", "TextureDetail=" + strFits,
         [](const GameOption& o) { return o.m_nTextureDetail; }, 2},
        {"shader read when present", "EnableShader=1", [](const GameOption& o) { return o.m_nEnableShader; },
         1},
    };
    for (const Case& c : cases) {
        // A fresh record for each row keeps one row's result from passing for the next one's. The
        // language goes in after the reset, because LoadOption takes it from the record and not
        // from the file.
        g_Option = GameOption{};
        g_Option.m_nSelectLanguage = c.nLanguageBefore;
        ASSERT_TRUE(WriteIni("[Option]\r\n" + c.strLine + "\r\n"));
        EXPECT_EQ(LoadOption(), 1);
        // Both sides go back to float because 0.1f and 0.7f were widened from float. Small whole
        // numbers pass through the conversion unchanged.
        EXPECT_FLOAT_EQ(static_cast<float>(c.read(g_Option)), static_cast<float>(c.fExpect)) << c.szWhat;
    }
    // The second vehicle case: the vehicle inversion stands apart from the soldier's.
    ASSERT_TRUE(WriteIni("[Option]\r\nUseInvertMouse=0\r\nUseVehicleInvertMouse=1\r\n"));
    EXPECT_EQ(LoadOption(), 1);
    // The file gives the two inversions opposite values, so reading either key into the other's
    // field would fail here.
    EXPECT_EQ(g_Option.m_nUseVehicleInvertMouse, 1);
    EXPECT_EQ(g_Option.m_nUseInvertMouse, 0);
}

// The empty name stands for no file at all and has to come first, since nothing deletes the file
// once a later round has written it. The third file has a known key in a foreign section, which
// must not count.
TEST_F(OptionFile, MissingFileOrKeysGiveTheDefaults) {
    for (const char* szFile : {"", "[Option]\r\nGraphicPreset=2\r\n", "[Other]\r\nTextureDetail=0\r\n"}) {
        if (*szFile) {
            ASSERT_TRUE(WriteIni(szFile));
        }
        // Values a previous load or the options screen may have left.
        g_Option.m_nTextureDetail = 0;
        // These leftovers differ from the defaults expected below, so a field that LoadOption
        // skipped would show its old value.
        g_Option.m_fMouseSmoothing = 0.9f;
        g_Option.m_nBlur = g_Option.m_nDepthOfField = g_Option.m_nGlare = g_Option.m_nStar = 1;
        g_Option.m_nAfterImage = g_Option.m_nCameraImage = g_Option.m_nWaterEffect = 1;
        HardwarePoint = 77;
        EXPECT_EQ(LoadOption(), 1);
        const GameOption& o = g_Option;
        // Only the second file sets the preset in [Option]; the other rounds expect the default 1.
        EXPECT_EQ(o.m_nGraphicPreset,
                  std::string(szFile).find("GraphicPreset=2") != std::string::npos ? 2 : 1)
            << szFile;
        EXPECT_EQ(o.m_nTextureDetail, 2) << szFile;
        // This holds for the file with GraphicPreset=2 too. ApplyGraphicPreset would raise the
        // world detail to 2 for that preset, so loading must leave the detail levels to their own
        // keys.
        EXPECT_EQ(o.m_nWorldDetail, 1);
        EXPECT_EQ(o.m_nPhysicDetail, 1);
        EXPECT_EQ(o.m_nEffectDetail, 2);
        EXPECT_EQ(o.m_nShadowDetail, 1);
        EXPECT_EQ(o.m_nDynamicLight, 0);
        // The default of 1 survives because the fixture reports 512 MiB, which is above the light
        // map limit.
        EXPECT_EQ(o.m_nEnableLightmap, 1);
        EXPECT_EQ(o.m_nEnableGore, 1);
        EXPECT_EQ(o.m_nEnableShader, 0);
        EXPECT_EQ(o.m_nAutoSetUp, 1);
        EXPECT_EQ(o.m_nEnableDecoLayer, 0);
        EXPECT_FLOAT_EQ(o.m_fSoundVolume, 0.5f);
        EXPECT_FLOAT_EQ(o.m_fMusicVolume, 0.5f);
        EXPECT_EQ(o.m_nUseVoice, 0);
        EXPECT_EQ(o.m_nUseInvertMouse, 0);
        EXPECT_FLOAT_EQ(o.m_fMouseSmoothing, 0.06f) << szFile;
        EXPECT_FLOAT_EQ(o.m_fKeyboardSmoothing, 0.5f);
        EXPECT_FLOAT_EQ(o.m_fMouseSensitive, 0.7f);
        EXPECT_EQ(o.m_nUseVehicleInvertMouse, 0);
        EXPECT_FLOAT_EQ(o.m_fVehicleMouseSensitive, 0.7f);
        // A missing Point key clears the 77 left above instead of keeping it.
        EXPECT_EQ(HardwarePoint, 0);
        for (int16_t nSwitch : {o.m_nBlur, o.m_nDepthOfField, o.m_nGlare, o.m_nStar, o.m_nAfterImage,
                                o.m_nCameraImage, o.m_nWaterEffect})
            EXPECT_EQ(nSwitch, 0) << szFile;
        // The installation root is current again.
        EXPECT_EQ(platform::fs::GetThreadDirectory() + "\\", std::string(g_szBaseDir));
    }
}

// The memory rule can switch light maps off but never on: with 256 MiB a file value of 1 becomes
// 0, while with 512 MiB a file value of 0 stays 0.
TEST_F(OptionFile, LightmapsNeedEnoughMemory) {
    struct Case {
        unsigned long long nBytes;
        const char* szValue;
        int16_t nExpect;
    };
    // The limit itself counts as enough, hence the two rows one byte apart. 4 GiB is 2 to the
    // power of 32, which would become 0 if it were cut to 32 bits, and light maps would then be
    // forced off.
    const Case cases[] = {
        {256ull << 20, "1", 0},  // 256 MiB: forced off
        {526494719ull, "1", 0},  // one byte short
        {526494720ull, "1", 1},  // just enough
        {512ull << 20, "1", 1},  // 512 MiB keeps the file's value
        {512ull << 20, "0", 0},  // ... also when it is off
        {4ull << 30, "1", 1},    // large machines are capped, not wrapped to little
    };
    for (const Case& c : cases) {
        // The size has to be set before LoadOption, which applies the rule while loading. It
        // replaces the fixture's 512 MiB until the next row or TearDown.
        platform::SetTotalPhysicalMemoryForTests(c.nBytes);
        ASSERT_TRUE(WriteIni(std::string("[Option]\r\nEnableLightmap=") + c.szValue + "\r\n"));
        EXPECT_EQ(LoadOption(), 1);
        EXPECT_EQ(g_Option.m_nEnableLightmap, c.nExpect) << c.nBytes;
    }
}

TEST_F(OptionFile, HardwarePointComesFromGeneral) {
    // The same key stands in both sections, and the 5 under [Option] must be ignored.
    ASSERT_TRUE(WriteIni("[Option]\r\nPoint=5\r\n[General]\r\nPoint=1234\r\n"));
    EXPECT_EQ(LoadOption(), 1);
    EXPECT_EQ(HardwarePoint, 1234);
    // 70000 is held at the int16_t maximum. Plain narrowing would give 70000 - 65536 = 4464, a
    // believable but wrong score.
    ASSERT_TRUE(WriteIni("[General]\r\nPoint=70000\r\n"));
    EXPECT_EQ(LoadOption(), 1);
    EXPECT_EQ(HardwarePoint, 32767);
}

TEST_F(OptionFile, SaveWritesEveryKeyInOrderAndLoadReadsItBack) {
    // This is a reference to the global, so after the reset and reload further down it shows the
    // loaded values.
    GameOption& o = g_Option;
    // The values from here on differ from what LoadOption gives for a missing key, so a key that
    // was not written or not read back cannot pass by luck.
    o.m_nGraphicPreset = 3;
    o.m_nTextureDetail = 1;
    o.m_nWorldDetail = 0;
    o.m_nPhysicDetail = 2;
    o.m_nEffectDetail = 0;
    o.m_nShadowDetail = 2;
    o.m_nDynamicLight = 1;
    o.m_nEnableLightmap = 0;
    o.m_nEnableGore = 0;
    o.m_nEnableShader = 1;
    o.m_nAutoSetUp = 0;
    o.m_nEnableDecoLayer = 1;
    o.m_fSoundVolume = 0.25f;
    o.m_fMusicVolume = 0.8f;
    o.m_nUseVoice = 1;
    o.m_nUseInvertMouse = 1;
    o.m_fMouseSmoothing = 0.125f;
    o.m_fKeyboardSmoothing = 0.75f;
    o.m_fMouseSensitive = 1.0f;
    o.m_nUseVehicleInvertMouse = 1;
    o.m_nSelectLanguage = 1;
    HardwarePoint = 321;
    // A real copy is needed here, because the record that o refers to is overwritten before the
    // comparison.
    const GameOption saved = o;
    EXPECT_EQ(SaveOption(), 1);
    EXPECT_EQ(platform::fs::GetThreadDirectory() + "\\", std::string(g_szBaseDir));

    // The whole file is compared, so key order, line ends and the six decimals all count.
    // VehicleMouseSensitive appears as 0.700000 although the test never sets it, and EnableShader
    // is missing although the switch is 1.
    const std::string strExpected =
        "[Option]\r\n"
        "GraphicPreset=3\r\nTextureDetail=1\r\nWorldDetail=0\r\nPhysicDetail=2\r\nEffectDetail=0\r\n"
        "ShadowDetail=2\r\nDynamicLight=1\r\nEnableLightmap=0\r\nEnableGore=0\r\nEnableDecoLayer=1\r\n"
        "MusicVolume=0.800000\r\nSoundVolume=0.250000\r\nUseVoice=1\r\nUseInvertMouse=1\r\n"
        "MouseSmoothing=0.125000\r\nKeyboardSmoothing=0.750000\r\nMouseSensitive=1.000000\r\n"
        "UseVehicleInvertMouse=1\r\nVehicleMouseSensitive=0.700000\r\nSelectLanguage=1\r\nAutoSetUp=0\r\n"
        "[General]\r\nPoint=321\r\n";
    EXPECT_EQ(ReadIni(), strExpected);

    // The next start: every value comes back except the shader switch, which starts off, and the
    // language, which the start-up decides.
    g_Option = GameOption{};
    // Cleared so that the 321 checked at the end can come from nowhere but the file.
    HardwarePoint = 0;
    EXPECT_EQ(LoadOption(), 1);
    EXPECT_EQ(o.m_nGraphicPreset, saved.m_nGraphicPreset);
    EXPECT_EQ(o.m_nTextureDetail, saved.m_nTextureDetail);
    EXPECT_EQ(o.m_nWorldDetail, saved.m_nWorldDetail);
    EXPECT_EQ(o.m_nPhysicDetail, saved.m_nPhysicDetail);
    EXPECT_EQ(o.m_nEffectDetail, saved.m_nEffectDetail);
    EXPECT_EQ(o.m_nShadowDetail, saved.m_nShadowDetail);
    EXPECT_EQ(o.m_nDynamicLight, saved.m_nDynamicLight);
    EXPECT_EQ(o.m_nEnableLightmap, saved.m_nEnableLightmap);
    EXPECT_EQ(o.m_nEnableGore, saved.m_nEnableGore);
    // The saved record holds 1, but its key was not written, so the load falls back to 0.
    EXPECT_EQ(o.m_nEnableShader, 0);
    EXPECT_EQ(o.m_nAutoSetUp, saved.m_nAutoSetUp);
    EXPECT_EQ(o.m_nEnableDecoLayer, saved.m_nEnableDecoLayer);
    // Six decimals are enough for these values: 0.8f is written as 0.800000 and reads back as the
    // same float.
    EXPECT_FLOAT_EQ(o.m_fSoundVolume, saved.m_fSoundVolume);
    EXPECT_FLOAT_EQ(o.m_fMusicVolume, saved.m_fMusicVolume);
    EXPECT_EQ(o.m_nUseVoice, saved.m_nUseVoice);
    EXPECT_EQ(o.m_nUseInvertMouse, saved.m_nUseInvertMouse);
    EXPECT_FLOAT_EQ(o.m_fMouseSmoothing, saved.m_fMouseSmoothing);
    EXPECT_FLOAT_EQ(o.m_fKeyboardSmoothing, saved.m_fKeyboardSmoothing);
    EXPECT_FLOAT_EQ(o.m_fMouseSensitive, saved.m_fMouseSensitive);
    EXPECT_EQ(o.m_nUseVehicleInvertMouse, saved.m_nUseVehicleInvertMouse);
    // The file says SelectLanguage=1, yet the 0 from the fresh record stands.
    EXPECT_EQ(o.m_nSelectLanguage, 0);
    EXPECT_EQ(HardwarePoint, 321);
}

TEST_F(OptionFile, SaveRemovesAnEnableShaderKeyAndKeepsOtherLines) {
    ASSERT_TRUE(WriteIni("; player's note\r\n[Option]\r\nEnableShader=1\r\nGraphicPreset=0\r\n"));
    // The switch is on in memory as well, so the key must go whatever its value.
    g_Option.m_nEnableShader = 1;
    EXPECT_EQ(SaveOption(), 1);
    const std::string strText = ReadIni();
    EXPECT_EQ(strText.find("EnableShader"), std::string::npos) << strText;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The preset line changes from 0 to 1 in its old place, and the keys added after it are left
    // unchecked.
    EXPECT_EQ(strText.rfind("; player's note\r\n[Option]\r\nGraphicPreset=1\r\n", 0), 0u) << strText;
    EXPECT_EQ(LoadOption(), 1);
    EXPECT_EQ(g_Option.m_nEnableShader, 0);
}

// A file that cannot be written (here a folder stands where it belongs, which stops root as well)
// is a failure with its reason, never a success.
TEST_F(OptionFile, AFileThatCannotBeWrittenIsAFailureWithItsReason) {
    std::filesystem::create_directories(m_tree.NativePath("System/Korvane.ini"));
    // Clears any older error, so the code checked below must have been set during SaveOption.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(SaveOption(), 0);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The failing path has to restore the thread's directory just as the successful one does.
    EXPECT_EQ(platform::fs::GetThreadDirectory() + "\\", std::string(g_szBaseDir))
        << "the root is current again";
}

TEST(OptionParse, ConversionsFollowTheCRules) {
    using options_detail::ParseOptionFloat;
    using options_detail::ParseOptionInt;
    struct IntCase {
        const char* szText;
        int nExpect;
    };
    // Values beyond the int range stop at its ends. "0009" reads as decimal 9; read as octal it
    // would stop at the first 9 and give 0. The lowest int is written as a subtraction because
    // 2147483648 does not fit an int literal.
    const IntCase ints[] = {{"12", 12},  {" -3", -3},
                            {"+4", 4},   {"7x", 7},
                            {"", 0},     {"x7", 0},
                            {"-", 0},    {"2147483648", 2147483647},
                            {"0009", 9}, {"-2147483649", -2147483647 - 1}};
    for (const IntCase& c : ints) EXPECT_EQ(ParseOptionInt(c.szText), c.nExpect) << c.szText;

    struct FloatCase {
        const char* szText;
        float fExpect;
    };
    // Overflow ends at a finite 1.0e30 with its sign kept, so no infinity reaches the later
    // arithmetic. Underflow, "nan" and text without a number all give 0, and a trailing "f" is
    // ignored.
    const FloatCase floats[] = {
        {".5f", 0.5f},    {".06f", 0.06f}, {"0.700000", 0.7f}, {"1e400", 1.0e30f}, {"-1e400", -1.0e30f},
        {"1e-400", 0.0f}, {"abc", 0.0f},   {"", 0.0f},         {"+0.25", 0.25f},   {"nan", 0.0f}};
    for (const FloatCase& c : floats) EXPECT_FLOAT_EQ(ParseOptionFloat(c.szText), c.fExpect) << c.szText;
}
