/*
 * Pins down how settings are found, first in INI text and then through the lookup with defaults.
 * The first test queries one string that mixes line ends, duplicates and a broken section header.
 * The second depends on the process environment as well as on the default passed in.
 */
#include <kv/base/Config.h>

#include <gtest/gtest.h>

#include <string>

TEST(PlatformConfig, IniSettingsFollowTheWindowsRules) {
    const std::string text =
        "; settings for this machine\r\n"
        "KV_ACP=1\r\n"  // outside any section: ignored
        "[Other]\n"
        "KV_DRIVE_C=/wrong\n"
        "[ settings ]\r"
        "  kv_acp  =  932  \r"
        "KV_ACP=949\n"  // a duplicate: the first wins
        "# KV_FULLSCREEN=1\n"
        "junk line without equals\n"
        "KV_EMPTY=\n"
        "[Settings\n"   // no closing bracket: no longer in [Settings]
        "KV_WEB_BROWSER=external\n"
        "[SETTINGS]\n"
        "KV_REVERB_WET=0.5";  // no final line end
    struct Case {
        const char* szName;
        bool bFound;
        const char* szValue;
    };
    // Names match in any letter case, and 932 shows that blanks around key and value are trimmed.
    const Case cases[] = {
        {"KV_ACP", true, "932"},       {"kv_Acp", true, "932"},        {"KV_DRIVE_C", false, ""},
        {"KV_FULLSCREEN", false, ""},  {"KV_EMPTY", true, ""},         {"KV_WEB_BROWSER", false, ""},
        {"KV_REVERB_WET", true, "0.5"}, {"junk line without equals", false, ""},
    };
    for (const Case& c : cases) {
        // The marker shows that a failed lookup leaves the output alone, and it separates a
        // missing name from KV_EMPTY, which is found with an empty value.
        std::string value = "untouched";
        EXPECT_EQ(platform::FindIniSetting(text, c.szName, value), c.bFound) << c.szName;
        EXPECT_EQ(value, c.bFound ? std::string(c.szValue) : std::string("untouched")) << c.szName;
    }
}

TEST(PlatformConfig, EnvironmentComesFirstAndDefaultsPassThrough) {
    // Every test runs with KV_MESSAGEBOX=record in its environment.
    EXPECT_STREQ(platform::GetSetting("KV_MESSAGEBOX", "sdl"), "record");
    const char* szDefault = "fallback";
    // EXPECT_EQ on two char pointers compares addresses, so the very pointer passed in has to come
    // back, not a copy of its text.
    EXPECT_EQ(platform::GetSetting("KV_NOT_A_SETTING_ANYWHERE", szDefault), szDefault);
    EXPECT_EQ(platform::GetSetting(nullptr, szDefault), szDefault);
    EXPECT_EQ(platform::GetSettingInt("KV_NOT_A_SETTING_ANYWHERE", 15), 15);
    EXPECT_EQ(platform::GetSettingInt("KV_MESSAGEBOX", 7), 7);  // "record" is not a number
}
