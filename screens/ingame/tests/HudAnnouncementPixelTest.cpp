// Real pixels (gl backend on llvmpipe, offscreen SDL): the display's announcement pictures and its
// lag warning drawn from the generated "tex8" atlas over a grey frame; one of them is left as
// test-output/screens/hud-announcement.png for a reader.
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/ingame/HudWnd.h"
#include "ui/toolkit/tests/ScreenPixels.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kFrameSize = 1024;
constexpr std::uint32_t kGrey = 0xFF606060u;

// Builds a small install in a temporary tree with the sight atlas and the fonts, starts the data
// folders and the script on it, and opens an offscreen device. The thread's directory and the
// global frame time outlive a test, so SetUp keeps both and TearDown puts them back.
class HudAnnouncementPixelTest : public toolkit_test::ManagerResetTest {
protected:
    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteContentFiles(
            m_tree, {"Texture\\UI\\Hud\\aircraft_sight.dds", "Data\\Dodum13.fnt", "Data\\Dodum13_b.fnt",
                     "Data\\HYHeadLineM13.fnt", "Data\\MS PGothic13.fnt"}));
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        // C++ halves the four backslashes to two and the script's string halves them again, so
        // tex8 ends up as UI\Hud\aircraft_sight.dds. The test reads the name back through
        // GetScriptString, so it must be set here first.
        ASSERT_STREQ(RunScriptString("tex8 = 'UI\\\\Hud\\\\aircraft_sight.dds'"), "::PROCESS SUCCESS");
        m_fSavedFrameTime = g_fFrameTime;
        ASSERT_NO_FATAL_FAILURE(m_device.Open(room_fakes::Renderer(), "KvHudAnnouncementPixel", kFrameSize));
        room_fakes::Renderer().m_d3dsdBackBuffer.Width = kFrameSize;
        room_fakes::Renderer().m_d3dsdBackBuffer.Height = kFrameSize;
    }
    void TearDown() override {
        // The device closes first, while the data manager and the install tree still exist.
        m_device.Close(true);
        g_fFrameTime = m_fSavedFrameTime;
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        toolkit_test::ManagerResetTest::TearDown();
    }

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    screen_pixels::CScreenDevice m_device;
    float m_fSavedFrameTime = 0.0f;
};

// Each picture lights its own rectangle of the layout additively and nothing above or below it,
// two pictures differ where they are drawn, picture 4 is the tall one, and a lag at the threshold
// draws nothing.
TEST_F(HudAnnouncementPixelTest, AnnouncementsAndTheLagWarningDrawTheirCellsOfTheSightAtlas) {
    CRenderer& r = room_fakes::Renderer();
    CHudWnd hud;
    hud.m_pAnnounceAtlas = GUI::GetTexture(GUI::LoadTexture(&r, GetScriptString("tex8").c_str()));
    ASSERT_NE(hud.m_pAnnounceAtlas, nullptr);
    // The layout is 1024 x 768 but the frame is square, so only the height stretches, by 1.3333:
    // the picture's top at 467 lands on pixel row 622 and its bottom at 562 on row 749, both cut
    // to whole pixels.
    const float sx = 1.0f, sy = static_cast<float>(kFrameSize) / 768.0f;
    g_fFrameTime = 0.0f;  // the pictures stay at their full pulse
    auto frame = [&](const std::function<void(CRenderer&)>& draw) {
        return m_device.DrawAndRead(kGrey, draw);
    };
    auto announcement = [&](short k) {
        // Passing through -1 keeps one picture from following directly on another, so the frames
        // can be compared.
        hud.SetAnnouncement(-1);
        hud.SetAnnouncement(k);
        return frame([&](CRenderer& device) { hud.DrawAnnouncement(&device, sx, sy); });
    };
    // Pixels of the layout rectangle that are not the grey.
    auto painted = [&](const std::vector<std::uint32_t>& px, float x0, float y0, float x1, float y1) {
        return m_device.PaintedIn(px, kGrey, static_cast<int>(x0 * sx), static_cast<int>(y0 * sy),
                                  static_cast<int>(x1 * sx), static_cast<int>(y1 * sy));
    };
    const std::vector<std::uint32_t> first = announcement(0);
    const std::vector<std::uint32_t> second = announcement(1);
    const std::vector<std::uint32_t> tall = announcement(4);
    const std::vector<std::uint32_t> lag =
        frame([&](CRenderer& device) { hud.DrawLagWarning(&device, sx, sy, 4002); });
    const std::vector<std::uint32_t> noLag =
        frame([&](CRenderer& device) { hud.DrawLagWarning(&device, sx, sy, 4000); });
    ASSERT_EQ(first.size(), std::size_t{kFrameSize} * kFrameSize);
    // 212 x 95 layout units make 26853 pixels after the stretch. Asking for a quarter of them
    // (6713) allows for the transparent parts of a cell while still failing on a picture that is
    // missing.
    const int nCellArea = static_cast<int>(212.0f * sx * 95.0f * sy);
    for (const std::vector<std::uint32_t>* px : {&first, &second, &lag}) {
        EXPECT_GT(painted(*px, 406.0f, 467.0f, 618.0f, 562.0f), nCellArea / 4);
        // The empty bands stop a few units short of the picture (460 against 467, 566 against
        // 562), so a soft edge does not fail the test.
        EXPECT_EQ(painted(*px, 0.0f, 0.0f, 1024.0f, 460.0f), 0) << "above the picture";
        EXPECT_EQ(painted(*px, 0.0f, 566.0f, 1024.0f, 768.0f), 0) << "below the picture";
        EXPECT_EQ(painted(*px, 0.0f, 467.0f, 400.0f, 562.0f), 0) << "left of the picture";
    }
    // ChangedIn takes frame pixels where painted takes layout units, so the rows are scaled by
    // hand; the columns need nothing because sx is 1.
    const int y0 = static_cast<int>(467.0f * sy), y1 = static_cast<int>(562.0f * sy);
    EXPECT_GT(m_device.ChangedIn(first, second, 406, y0, 618, y1), nCellArea / 20)
        << "pictures 0 and 1 are two cells";
    EXPECT_GT(m_device.ChangedIn(first, lag, 406, y0, 618, y1), nCellArea / 20)
        << "the lag warning has its own";
    // Both bands lie outside the rows 467 to 562 of an ordinary picture, so paint in them can come
    // only from the taller one.
    EXPECT_GT(painted(tall, 406.0f, 420.0f, 618.0f, 466.0f), 0) << "picture 4 starts higher";
    EXPECT_GT(painted(tall, 406.0f, 563.0f, 618.0f, 610.0f), 0) << "and reaches lower";
    EXPECT_EQ(painted(noLag, 0.0f, 0.0f, 1024.0f, 768.0f), 0) << "a lag of 4000 is not above the threshold";
    m_device.Save(second, "screens", "hud-announcement.png");
}

}  // namespace
