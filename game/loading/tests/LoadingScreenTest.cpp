// The loading screen a map load prepares: the pictures of the room's map group, the box a failed
// display change shows, and the fallbacks for a group the server names wrongly or no session.
#include "game/loading/LoadingScreen.h"
#include "game/loading/tests/LoadingTestSupport.h"
#include "net/session/ClientSession.h"

#include "engine/renderer/DisplaySettings.h"
#include "engine/texture/TextureManager.h"

#include <kv/testing/MessageBoxRecorder.h>
#include <kv/win32/Display.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using loading_test::LogWindow;

// Checks the name for each group index, game mode and picture number, and that an index outside
// the groups gives no name.
TEST(LoadingScreen, PictureNamesFollowTheMapGroupAndTheGameMode) {
    struct Case {
        int nGroupIndex;
        int nMode;
        int nImage;
        const char* szExpected;  // null: no picture
    };
    // The last digit is the picture number and the digits before it belong to the group: group 1,
    // picture 2 gives 32, and group 5, picture 4 gives 144. Mode 1 adds "_d", while modes 0 and 4
    // add nothing.
    const Case cases[] = {
        {0, 0, 1, "Loading\\load_01.dds"},
        {1, 0, 2, "Loading\\load_32.dds"},
        {2, 4, 3, "Loading\\load_43.dds"},
        {3, 0, 4, "Loading\\load_54.dds"},
        {4, 0, 1, "Loading\\load_121.dds"},
        {5, 0, 4, "Loading\\load_144.dds"},
        {5, 1, 4, "Loading\\load_144_d.dds"},
        {0, 1, 1, "Loading\\load_01_d.dds"},
        {6, 0, 1, nullptr},
        {-1, 1, 1, nullptr},
        {1 << 30, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that the check for an empty string proves that a refused call
        // clears the buffer instead of leaving it alone.
        char szName[64] = "untouched";
        const bool bMade =
            FormatLoadingImageName(szName, sizeof szName, "Loading\\load_", c.nGroupIndex, c.nMode, c.nImage);
        EXPECT_EQ(bMade, c.szExpected != nullptr) << c.nGroupIndex;
        EXPECT_STREQ(szName, c.szExpected != nullptr ? c.szExpected : "") << c.nGroupIndex;
    }
}

// Results from 1 down to -5 other than 0 have their own names here; -6 and 7 show that other
// values are written as a number.
TEST(LoadingScreen, ADisplayChangeFailureIsNamedByItsResult) {
    struct Case {
        long nResult;
        const char* szText;
    };
    for (const Case& c :
         {Case{1, "DISP_CHANGE_RESTART"}, Case{-1, "DISP_CHANGE_FAILED"}, Case{-2, "DISP_CHANGE_BADMODE"},
          Case{-3, "DISP_CHANGE_NOTUPDATED"}, Case{-4, "DISP_CHANGE_BADFLAGS"},
          Case{-5, "DISP_CHANGE_BADPARAM"}, Case{-6, "DISP_CHANGE -6"}, Case{7, "DISP_CHANGE 7"}}) {
        char szText[64];
        FormatDisplayChangeError(szText, sizeof szText, c.nResult);
        EXPECT_STREQ(szText, c.szText);
    }
    // Eight bytes hold seven characters and the terminator, so "DISP_CHANGE_BADMODE" becomes
    // "DISP_CH".
    char szSmall[8];
    FormatDisplayChangeError(szSmall, sizeof szSmall, -2);
    EXPECT_STREQ(szSmall, "DISP_CH");  // cut, never overrun
}

// Starts each test with no loader running and a display size that can be set, and removes the
// globals that PrepareLoadingScreen and the tests leave behind.
class LoadingScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        loading_test::ResetLoader();
        g_DisplaySettings.m_nWidth = 1024;
        g_DisplaySettings.m_nHeight = 768;
        g_DisplaySettings.m_nColorBit = 32;
    }
    void TearDown() override {
        // The session belongs to the test body and is already destroyed here, so the global is
        // only cleared, not deleted.
        g_pClientSession = nullptr;
        // PrepareLoadingScreen makes this manager and leaves it in the global, so the fixture
        // deletes it. Deleting null is harmless if a test never got that far.
        delete g_pTextureManager;
        g_pTextureManager = nullptr;
        loading_test::ResetLoader();
    }
};

// A missing picture is no reason to stop: in all three cases the call still returns 1 and makes a
// texture manager.
TEST_F(LoadingScreenFixture, AGroupOutsideTheTableOrNoSessionLoadsNoPicture) {
    LogWindow window;
    platform::testing::MessageBoxRecorder boxes;
    auto pSession = std::make_unique<CClientSession>();
    struct Case {
        const char* szWhat;
        bool bSession;
        int nGroupIndex;
        // A group index outside the table logs one line; without a session there is no index to
        // complain about and nothing is logged.
        std::size_t nLogLines;
    };
    for (const Case& c :
         {Case{"no session", false, 0, 0}, Case{"group 6", true, 6, 1}, Case{"group -1", true, -1, 1}}) {
        SCOPED_TRACE(c.szWhat);
        pSession->room.mapIndex = c.nGroupIndex;
        g_pClientSession = c.bSession ? pSession.get() : nullptr;
        // The window collects lines across the cases, so each case counts only what was added
        // after this point.
        const std::size_t nBefore = LogWindow::Seen().size();
        EXPECT_EQ(PrepareLoadingScreen(nullptr), 1);
        for (CBaseTexture* p : g_pLoadingImages) EXPECT_EQ(p, nullptr);
        EXPECT_NE(g_pTextureManager, nullptr);  // made again for the new level
        EXPECT_EQ(LogWindow::Seen().size() - nBefore, c.nLogLines);
    }
    EXPECT_TRUE(boxes.Entries().empty());  // a known display size changes without a box
}

// The failure is reported in one box, yet the call returns 1 and the texture manager is made, so
// the map load can continue.
TEST_F(LoadingScreenFixture, AFailedDisplayChangeShowsItsBoxAndLoadingGoesOn) {
    platform::testing::MessageBoxRecorder boxes;
    g_DisplaySettings.m_nWidth = 1001;  // no display offers this size
    g_DisplaySettings.m_nHeight = 77;
    EXPECT_EQ(PrepareLoadingScreen(nullptr), 1);
    const auto entries = boxes.Entries();
    // Stops the test before entries[0] is read from an empty list.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].caption, "ChangeDisplaySettings Error");
    EXPECT_EQ(entries[0].text, "DISP_CHANGE_BADMODE");
    EXPECT_NE(g_pTextureManager, nullptr);
}

}  // namespace
