// Real pixels (gl backend on llvmpipe, offscreen SDL): the training screen on the first map with its
// picture and name, and the progress box at 40 over the dialog skin's fill, drawn from the generated
// atlases and fonts and left as test-output/screens/training.png and progress.png for a reader.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/UIManager.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/ingame/ProgressWnd.h"
#include "screens/ingame/TrainingDlg.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ScreenPixels.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kTrainingFrameSize = 1024;
constexpr std::uint32_t kTrainingClear = 0xFF102030u;
// The colour the progress box stretches over its rectangle: the generated dialog skin's fill.
constexpr std::uint32_t kProgressFill = 0xFF6989B6u;

bool Near(std::uint32_t a, std::uint32_t b, int nTolerance) {
    for (int nShift = 0; nShift <= 16; nShift += 8) {
        const int ca = static_cast<int>((a >> nShift) & 0xFFu), cb = static_cast<int>((b >> nShift) & 0xFFu);
        if (std::abs(ca - cb) > nTolerance) return false;
    }
    return true;
}

class TrainingPixelTest : public toolkit_test::ManagerResetTest {
protected:
    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteContentFiles(
            m_tree, {"Texture\\UI\\Temp\\Interface.dds", "Texture\\UI\\Temp\\LevelBar.dds",
                     "Texture\\UI\\Temp\\MapPictures01.dds", "Texture\\UI\\Temp\\MapPictures02.dds",
                     "Texture\\ui\\Dialog.dds", "Texture\\ui\\Button.dds", "Data\\Dodum13.fnt",
                     "Data\\Dodum13_b.fnt", "Data\\HYHeadLineM13.fnt", "Data\\MS PGothic13.fnt"}));
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        const std::string script =
            "tex1 = 'UI\\\\Temp\\\\Interface.dds' tex2 = 'UI\\\\Temp\\\\LevelBar.dds' "
            "tex39 = 'UI\\\\Temp\\\\MapPictures01.dds' tex40 = 'UI\\\\Temp\\\\MapPictures02.dds' " +
            screen_pixels::TextRowsScript();
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        // The map picture goes through the application object: it draws on the gl device here.
        ASSERT_NO_FATAL_FAILURE(m_screen.Open(room_fakes::Renderer(), "KvTrainingPixel", kTrainingFrameSize));
    }
    void TearDown() override {
        m_screen.Close(true);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        toolkit_test::ManagerResetTest::TearDown();
    }
    std::vector<std::uint32_t> DrawFrame() { return m_screen.DrawAndRead(kTrainingClear); }
    std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, int x, int y) const {
        return m_screen.PixelAt(px, x, y);
    }

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    screen_pixels::CScreenDevice m_screen;
};

TEST_F(TrainingPixelTest, TheTrainingScreenShowsTheFirstMapsPictureAndName) {
    CRenderer& r = room_fakes::Renderer();
    CTrainingDlg screen;
    ASSERT_EQ(screen.Create(&r), 1);
    ASSERT_EQ(UI::MoveWindowTo(&screen, 396, 270), 1);
    screen.SetStateImmediate(CGUIWindow::kStateShown);
    // Without names there is no map: no picture and no name.
    const std::vector<std::uint32_t> empty = DrawFrame();
    for (const char* szName : {"Montana", "Havana", "Ohara", "Ravello", "MARIEN", "Velruf"})
        screen.AddMapName(szName);
    const std::vector<std::uint32_t> first = DrawFrame();
    ASSERT_EQ(first.size(), std::size_t{kTrainingFrameSize} * kTrainingFrameSize);
    m_screen.Save(first, "screens", "training.png");
    screen.SetMapIndex(1);
    const std::vector<std::uint32_t> second = DrawFrame();

    // The picture (146 x 101 at (238, 53)) above the arrows and the name between them.
    const int L = 396, T = 270;
    const int nPicture = 146 * 101;
    EXPECT_GT(m_screen.ChangedIn(empty, first, L + 238, T + 53, L + 384, T + 154), nPicture * 9 / 10)
        << "the first map's picture fills its cell";
    EXPECT_GT(m_screen.ChangedIn(first, second, L + 238, T + 53, L + 384, T + 154), nPicture / 2)
        << "the next map shows another picture";
    EXPECT_GT(m_screen.ChangedIn(empty, first, L + 262, T + 160, L + 360, T + 181), 20) << "the name";
    // The screen covers its rectangle and nothing outside it.
    EXPECT_NE(PixelAt(first, L + 10, T + 220), kTrainingClear);
    EXPECT_EQ(PixelAt(first, L - 5, T + 100), kTrainingClear);
    EXPECT_EQ(PixelAt(first, L + 435, T + 100), kTrainingClear);
    EXPECT_EQ(m_screen.ChangedIn(empty, first, 0, 0, kTrainingFrameSize, T), 0) << "nothing above the screen";
}

TEST_F(TrainingPixelTest, TheProgressBoxIsOneFillColourUnderItsTextAndBarAt40) {
    CRenderer& r = room_fakes::Renderer();
    CProgressWnd box;
    ASSERT_EQ(box.Create(&r), 1);
    const int L = 337, T = 334;
    ASSERT_EQ(UI::MoveWindowTo(&box, L, T), 1);
    (void)box.GetBar().SetPos(40);
    (void)box.SetState(CGUIWindow::kStateShown);
    const std::vector<std::uint32_t> px = DrawFrame();
    ASSERT_EQ(px.size(), std::size_t{kTrainingFrameSize} * kTrainingFrameSize);
    m_screen.Save(px, "screens", "progress.png");

    // The corners and the strips beside the text and the bar hold the skin's one fill colour.
    for (const auto& [x, y] : {std::pair{3, 3}, std::pair{346, 3}, std::pair{3, 96}, std::pair{346, 96},
                               std::pair{8, 62}, std::pair{340, 62}, std::pair{175, 88}})
        EXPECT_TRUE(Near(PixelAt(px, L + x, T + y), kProgressFill, 3))
            << "(" << x << ", " << y << "): " << std::hex << PixelAt(px, L + x, T + y);
    EXPECT_EQ(PixelAt(px, L - 3, T + 50), kTrainingClear);
    EXPECT_EQ(PixelAt(px, L + 353, T + 50), kTrainingClear);
    // The text line (15 in from the sides, 15 to 55 down) and the bar (25 to 325, 50 to 75) draw
    // over the fill.
    EXPECT_GT(m_screen.PaintedIn(px, kProgressFill, L + 15, T + 15, L + 335, T + 50), 0);
    int nOffFill = 0;
    for (int x = L + 25; x < L + 325; ++x)
        if (!Near(PixelAt(px, x, T + 62), kProgressFill, 3)) ++nOffFill;
    EXPECT_GT(nOffFill, 0) << "the bar";

    // At 40 the bar's thumb stands left of its middle; at 90 it stands right of it.
    const auto thumbCentre = [&box] {
        CRectangle rc;
        (void)box.GetBar().GetThumb().GetWindowRect(&rc);
        return (rc.left + rc.right) / 2;
    };
    const int nAt40 = thumbCentre();
    (void)box.GetBar().SetPos(90);
    const std::vector<std::uint32_t> at90 = DrawFrame();
    EXPECT_LT(nAt40, L + 175);
    EXPECT_GT(thumbCentre(), L + 175);
    EXPECT_GT(m_screen.ChangedIn(px, at90, L + 25, T + 50, L + 325, T + 75), 0)
        << "the thumb moved on screen";
}

}  // namespace
