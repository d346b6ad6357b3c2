// "\Engine.ini" beside the executable: defaults, clamps and the written form.
#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include "engine/renderer/DisplayModeCheck.h"
#include "engine/renderer/DisplaySettings.h"

#include <gtest/gtest.h>

#include <kv/base/LastError.h>
#include <kv/crt/Stdio.h>
#include <kv/win32/Display.h>

#include <climits>
#include <filesystem>
#include <limits>
#include <string>

namespace {

// A missing file thus shows up as a failed comparison with the expected text.
std::string ReadFile(const std::string& winPath) {
    std::string s;
    (void)platform::testing::ReadBytes(winPath, s);  // a missing file reads as empty
    return s;
}

}  // namespace

TEST(DisplaySettings, ReadsDefaultsAndClamps) {
    // A null szIni means that no file is written at all, which is a different case from a file
    // holding only the section line.
    struct Case {
        const char* szWhat;
        const char* szIni;
        int w, h, color, depth;
        float gamma;
        int full;
    };
    // Colour and depth are clamped, sizes are not: DepthBit=-5 read as unsigned is 4294967291 and
    // falls to 32, while Height=-3 stays -3. A missing key gives the default, but a key with junk
    // gives 0, so Width=abc does not become 1024.
    const Case cases[] = {
        {"missing file", nullptr, 1024, 768, 16, 24, 1.0f, 1},
        {"empty section", "[D3DMode]\r\n", 1024, 768, 16, 24, 1.0f, 1},
        {"colour 8 rises to 16", "[D3DMode]\r\nColorBit=8\r\n", 1024, 768, 16, 24, 1.0f, 1},
        {"colour 64 falls to 32", "[D3DMode]\r\nColorBit=64\r\n", 1024, 768, 32, 24, 1.0f, 1},
        {"24 stays", "[D3DMode]\r\nColorBit=24\r\nDepthBit=24\r\n", 1024, 768, 24, 24, 1.0f, 1},
        {"negative depth reads unsigned", "[D3DMode]\r\nDepthBit=-5\r\n", 1024, 768, 16, 32, 1.0f, 1},
        {"gamma with a comma", "[D3DMode]\r\nGamma=1,0\r\n", 1024, 768, 16, 24, 1.0f, 1},
        {"gamma with a point", "[D3DMode]\r\nGamma=0.5\r\n", 1024, 768, 16, 24, 0.5f, 1},
        {"full screen 5 reads 1", "[D3DMode]\r\nFullscreen=5\r\n", 1024, 768, 16, 24, 1.0f, 1},
        {"windowed", "[D3DMode]\r\nFullscreen=0\r\nWidth=800\r\nHeight=600\r\n", 800, 600, 16, 24, 1.0f, 0},
        {"junk sizes read as 0", "[D3DMode]\r\nWidth=abc\r\nHeight=-3\r\n", 0, -3, 16, 24, 1.0f, 1},
    };
    for (const Case& c : cases) {
        // A new tree for each row keeps the file of one row from being read by the next.
        platform::testing::TempInstallTree tree;  // the executable is System\Korvane.exe
        if (c.szIni) {
            // Stops the test at once, since without its file the row would only be checking the
            // defaults.
            ASSERT_TRUE(tree.WriteFile("System/Engine.ini", c.szIni));
        }
        CDisplaySettings s;
        // Loading reports 0 for each row, the missing file included.
        EXPECT_EQ(LoadDisplaySettings(&s), 0);
        EXPECT_EQ(s.m_nWidth, c.w) << c.szWhat;
        EXPECT_EQ(s.m_nHeight, c.h) << c.szWhat;
        EXPECT_EQ(s.m_nColorBit, c.color) << c.szWhat;
        EXPECT_EQ(s.m_nDepthBit, c.depth) << c.szWhat;
        EXPECT_FLOAT_EQ(s.m_fGamma, c.gamma) << c.szWhat;
        EXPECT_EQ(s.m_nFullscreen, c.full) << c.szWhat;
        EXPECT_EQ(s.m_nReserved, -1) << c.szWhat;  // never touched by the file
    }
}

TEST(DisplaySettings, WritesKeysInOrderWithTheirFormats) {
    platform::testing::TempInstallTree tree;
    CDisplaySettings s;
    // Each value differs from the default that the test above expects, such as 800 against 1024
    // and depth 16 against 24. If saving wrote nothing, the load further down would return
    // defaults and fail.
    s.m_nWidth = 800;
    s.m_nHeight = 600;
    s.m_nColorBit = 32;
    s.m_nDepthBit = 16;
    s.m_fGamma = 1.25f;
    s.m_nFullscreen = 0;
    EXPECT_EQ(SaveDisplaySettings(&s), 0);
    // The comparison is byte for byte, so it fixes the key order, the CRLF line ends and the six
    // decimals of the gamma. 1.25 is exact in binary, so its printed form has no rounding.
    EXPECT_EQ(ReadFile(tree.WindowsRoot() + "\\System\\Engine.ini"),
              "[D3DMode]\r\nWidth=800\r\nHeight=600\r\nColorBit=32\r\nDepthBit=16\r\nGamma=1."
              "250000\r\nFullscreen=0\r\n");
    // A second object is loaded so that the values can only come from the file, not from what s
    // still holds.
    CDisplaySettings back;
    EXPECT_EQ(LoadDisplaySettings(&back), 0);
    EXPECT_EQ(back.m_nWidth, 800);
    EXPECT_EQ(back.m_nDepthBit, 16);
    EXPECT_FLOAT_EQ(back.m_fGamma, 1.25f);
    EXPECT_EQ(back.m_nFullscreen, 0);
}

// A file that cannot be written (a folder in its place stops root as well) is -1 with its reason.
TEST(DisplaySettings, AFileThatCannotBeWrittenIsAFailureWithItsReason) {
    platform::testing::TempInstallTree tree;
    std::filesystem::create_directories(tree.NativePath("System/Engine.ini"));
    CDisplaySettings s;
    // Cleared first, so that the error read below must come from the save and not from an earlier
    // call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(SaveDisplaySettings(&s), -1);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// Sizes and gammas the options never offer are put right; offered ones and the other fields stay.
// On a desktop that holds every mode a size becomes the nearest offered mode; a size larger than the
// desktop's usable area (a file written on a larger desktop, or junk) becomes the largest offered mode
// that fits, so no part of a round's screens lies off the desktop.
TEST(DisplaySettings, ImpossibleModesAndGammasBecomeTheNearestOfferedOnes) {
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // The first pair is the usable desktop area, then come the settings put in, whether a
    // correction is expected, and the settings wanted afterwards.
    struct Case {
        int nDesktopWidth, nDesktopHeight;
        const char* szWhat;
        int w, h;
        float gamma;
        bool bChanged;
        int wantW, wantH;
        float wantGamma;
    };
    // The desktop decides which rule applies. On 1920 x 1200, 1280 x 720 fits and goes to 1280 x
    // 960, which is 240 off in height, while 1024 x 768 is off by 256 and 48. On 1024 x 768 the
    // same size is too wide and becomes the largest mode that fits. One side too large is enough:
    // 99999 x -1 gives 1280 x 1024, although its height is nearer to small modes. A gamma outside
    // 0..1 returns to 1.0 and not to the nearer end, so -0.5 does not become 0.
    const Case cases[] = {
        {1920, 1200, "offered as it stands", 800, 600, 1.0f, false, 800, 600, 1.0f},
        {1920, 1200, "the largest offered", 1280, 1024, 0.5f, false, 1280, 1024, 0.5f},
        {1920, 1200, "gamma 0 is the slider's end", 1024, 768, 0.0f, false, 1024, 768, 0.0f},
        {1920, 1200, "width far too large, height negative", 99999, -1, kNan, true, 1280, 1024, 1.0f},
        {1920, 1200, "near 1024 x 768", 1000, 700, 1.0f, true, 1024, 768, 1.0f},
        {1920, 1200, "a display mode the options lack", 1280, 720, 1.0f, true, 1280, 960, 1.0f},
        {1920, 1200, "nothing read", 0, 0, 1.0f, true, 640, 480, 1.0f},
        {1920, 1200, "the ends of int, without overflow", INT_MIN, INT_MAX, 1.0f, true, 1280, 1024, 1.0f},
        {1920, 1200, "gamma not a number", 1024, 768, kNan, true, 1024, 768, 1.0f},
        {1920, 1200, "gamma infinite", 1024, 768, -kInf, true, 1024, 768, 1.0f},
        {1920, 1200, "gamma below the slider", 1024, 768, -0.5f, true, 1024, 768, 1.0f},
        {1920, 1200, "gamma above the slider", 1024, 768, 1.5f, true, 1024, 768, 1.0f},
        {1024, 768, "an offered mode larger than the desktop", 1280, 960, 1.0f, true, 1024, 768, 1.0f},
        {1024, 768, "the largest offered, on a small desktop", 1280, 1024, 0.5f, true, 1024, 768, 0.5f},
        {1024, 768, "one step too large", 1152, 864, 1.0f, true, 1024, 768, 1.0f},
        {1024, 768, "wider than the desktop only", 1280, 720, 1.0f, true, 1024, 768, 1.0f},
        {1024, 768, "width far too large, height negative", 99999, -1, 1.0f, true, 1024, 768, 1.0f},
        {1024, 768, "the desktop's own size", 1024, 768, 1.0f, false, 1024, 768, 1.0f},
        {1024, 768, "smaller and offered", 800, 600, 1.0f, false, 800, 600, 1.0f},
        {1024, 768, "near 1024 x 768 and inside", 1000, 700, 1.0f, true, 1024, 768, 1.0f},
        {1000, 740, "a desktop less its panel", 1024, 768, 1.0f, true, 800, 600, 1.0f},
        {1280, 1000, "taller than the desktop only", 1280, 1024, 1.0f, true, 1280, 960, 1.0f},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.nDesktopWidth) + " x " + std::to_string(c.nDesktopHeight) +
                                 " desktop, " + c.szWhat;
        // The area must be set before the correction, which measures sizes against it, and it
        // stays in force for the mode check at the end of the row.
        platform::SetDesktopAreaForTests(c.nDesktopWidth, c.nDesktopHeight);
        CDisplaySettings s;
        s.m_nWidth = c.w;
        s.m_nHeight = c.h;
        s.m_fGamma = c.gamma;
        // 24 and 16 are the reverse of the defaults 16 and 24, so a correction that reset the
        // whole object would be caught below.
        s.m_nColorBit = 24;
        s.m_nDepthBit = 16;
        s.m_nFullscreen = 1;
        // The result tells whether anything was changed, so an offered mode with a valid gamma
        // must give false.
        EXPECT_EQ(CorrectDisplaySettings(&s), c.bChanged) << what;
        EXPECT_EQ(s.m_nWidth, c.wantW) << what;
        EXPECT_EQ(s.m_nHeight, c.wantH) << what;
        // A NaN equals nothing, itself included, so one left in place fails here.
        EXPECT_FLOAT_EQ(s.m_fGamma, c.wantGamma) << what;
        EXPECT_EQ(s.m_nColorBit, 24) << what;
        EXPECT_EQ(s.m_nDepthBit, 16) << what;
        EXPECT_EQ(s.m_nFullscreen, 1) << what;
        // What was put right stays: a second pass changes nothing.
        EXPECT_FALSE(CorrectDisplaySettings(&s)) << what;
        // Checks the corrected size against the separate mode test, so the two have to agree on
        // what the desktop can show.
        EXPECT_TRUE(DisplayTakesMode(s.m_nWidth, s.m_nHeight)) << what;
    }
    // The area outlives this test's objects, so it is set back here; otherwise later tests in the
    // same process would run with the last row's 1280 x 1000.
    platform::SetDesktopAreaForTests(0, 0);
    // Null settings count as nothing changed.
    EXPECT_FALSE(CorrectDisplaySettings(nullptr));
}
