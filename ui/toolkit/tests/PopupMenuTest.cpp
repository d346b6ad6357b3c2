// The popup menu over the scripted main loop on the recording renderer: its layout in the normal
// font, the answers of clicks inside and outside, grey entries and entries with children, the
// second panel opening and closing with the pointer, the end of the program during the wait, the
// window list while it is open and after, and the untextured hover bars of its drawing.
#include <kv/win32/Message.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/script/Script.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/services/GUISkin.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/services/fake/ScriptedMainLoop.h"
#include "ui/toolkit/PopupMenu.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

using toolkit_test::MouseAt;

// Has to be the same name as the script's tex1 in SetUp. No such file is needed, because the
// fixture registers a texture under this name itself.
constexpr const char* kPopupAtlas = "UI\\Temp\\PopupAtlas.dds";
constexpr int kPopupCancel = CPopupMenu::kCancel;

// Runs the menu without a real window or message loop. A test scripts the steps, TrackPopup waits
// over them, each step goes through GUI::MsgProc to the listed windows, and the answer, hover
// state and recorded draws are checked afterwards. SetUp supplies what the menu needs from
// outside: the script variable for the atlas, a texture manager holding it, the skin's fonts and
// the game renderer.
class PopupMenuTest : public texture_test::RecordRendererFixture<toolkit_test::ManagerResetTest> {
protected:
    void SetUp() override {
        RecordRendererFixture::SetUp();
        ASSERT_TRUE(InitScript());
        ASSERT_STREQ(RunScriptString("tex1 = 'UI\\\\Temp\\\\PopupAtlas.dds'"), "::PROCESS SUCCESS");
        // A new manager for each test, in place before the atlas is added to it.
        GUI::g_pGUITextureManager.reset(CreateTextureManager());
        // One texel is enough, since the tests look at texture indices and coordinates and not at
        // pixels.
        auto* pTexture = new CTexture;
        ASSERT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture), D3D_OK);
        ASSERT_GE(GUI::g_pGUITextureManager->AddEntry(pTexture, D3DPOOL_MANAGED, kPopupAtlas, ""), 0);
        ASSERT_NO_FATAL_FAILURE(MakePopupFonts());
        toolkit_test::g_pTestGameRenderer = &m_renderer;
        (void)TakePopupCloses();
    }
    void TearDown() override {
        (void)TakePopupCloses();
        toolkit_test::g_pTestGameRenderer = nullptr;
        // The fonts' pages live on the device: fonts without one replace them before it goes.
        (void)g_GUISkin.CreateFonts(nullptr, nullptr);
        RecordRendererFixture::TearDown();
    }
    // The skin's fonts from files whose printable glyphs are 5 pixels wide and 13 high, drawing on
    // the recording device.
    void MakePopupFonts() {
        // With each character 5 pixels wide, a text's width is 5 times its length, which the
        // layout numbers in these tests build on.
        std::vector<font_test::TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 5, 13, 1});
        toolkit_test::MakeSkinFontsFrom(font_test::FontFileBytes(glyphs), &m_renderer);
    }
    // Removes the WM_CLOSE messages waiting in this thread's queue and returns how many there
    // were. It does not wait and leaves other messages alone. SetUp and TearDown call it too, so
    // that a close posted in one test is not counted in the next.
    static int TakePopupCloses() {
        int n = 0;
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE)) ++n;
        return n;
    }
    // Four entries of 4 to 6 letters (W = 30): 11 "Open", 12 "Grey" (disabled), 13 "More" with
    // the children 21 "Child one" and 22 "Child two", 14 "Remove". At (100, 50) with L = 13 the
    // menu is (100, 50, 146, 142); rows start at 58, 77, 96 and 115, hit areas from x 105 to 141.
    // The second panel of "More" is (146, 88, 207, 142), its rows at 96 and 115, hit x 151..202.
    static void FillMenu(CPopupMenu& menu) {
        EXPECT_EQ(menu.AddItem(11, "Open"), 1);
        EXPECT_EQ(menu.AddItem(12, "Grey"), 2);
        EXPECT_EQ(menu.AddItem(13, "More"), 3);
        EXPECT_EQ(menu.AddItem(14, "Remove"), 4);
        // AddItem returns the new number of entries, but GetEntry and AddSubItem count from 0:
        // index 1 is "Grey" and index 2 is "More".
        menu.GetEntry(1)->nEnabled = 0;
        EXPECT_EQ(menu.AddSubItem(2, 21, "Child one"), 1);
        EXPECT_EQ(menu.AddSubItem(2, 22, "Child two"), 2);
    }
};

CRectangle PopupRectOf(CGUIWindow& w) {
    CRectangle rc;
    (void)w.GetRect(&rc);
    return rc;
}

TEST_F(PopupMenuTest, TheLayoutWrapsTheTextsInTheNormalFont) {
    CPopupMenu menu;
    // Before Layout the line height is a default of 10; Layout replaces it with the font's 13. The
    // result stays -1 until something is chosen.
    EXPECT_EQ(menu.GetLineHeight(), 10);
    EXPECT_EQ(menu.GetResult(), -1);
    EXPECT_EQ(menu.AddItem(1, "Open"), 1);         // 20 pixels
    EXPECT_EQ(menu.AddItem(2, "Remove room"), 2);  // 55 pixels
    ASSERT_EQ(menu.Layout(&m_renderer, 100, 50), 1);
    EXPECT_EQ(menu.GetLineHeight(), 13);
    const CRectangle rc = PopupRectOf(menu);
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.top, 50);
    // The widest text sets the width: 11 letters of 5 pixels, plus 8 on each side.
    EXPECT_EQ(rc.right - rc.left, 55 + 16);
    // Two rows of 19, the line height of 13 plus 6, with 8 above and below: 38 + 16 = 54.
    EXPECT_EQ(rc.bottom - rc.top, 54);
    EXPECT_EQ(menu.GetID(), CPopupMenu::kMenuId);
    EXPECT_NE(menu.GetStyle() & CGUIWindow::kStyleTopmost, 0u);
    EXPECT_EQ(menu.GetBorderWidth(), 5);
    EXPECT_EQ(menu.GetParent(), nullptr);
    EXPECT_NE(menu.IsFocused(), 0);
    // Both frames cut the 11 x 11 picture at (0, 24) of the interface atlas.
    for (CGUIFrameWindow* pFrame : {static_cast<CGUIFrameWindow*>(&menu), &menu.GetChildPanel()}) {
        CGUIWindow* pCorner = pFrame->GetPiece(CGUIFrameWindow::kPieceTopLeft);
        EXPECT_NE(pCorner->GetTextureIndex(), -1);
        EXPECT_FLOAT_EQ(pCorner->GetUV().m_fTopLeftV, 24.0f / 512.0f);
        // The corner piece is as wide as the border, so it takes 5 texels of the 11-texel picture.
        EXPECT_FLOAT_EQ(pCorner->GetUV().m_fBottomRightU, 5.0f / 512.0f);
    }
    EXPECT_EQ(menu.GetChildPanel().GetParent(), &menu);
    EXPECT_EQ(menu.GetChildPanel().IsVisible(), 0);
    // Because the panel lets the mouse through, the menu itself works out what is hit there, and
    // the tests send each message to the menu.
    EXPECT_EQ(menu.GetChildPanel().GetStyle() & 0x3u, 0x3u) << "mouse-transparent and topmost";
    EXPECT_FALSE(menu.IsChildPanelOpen());

    // The second row starts 27 pixels below the top: a move there hovers entry 1, one at 26 entry 0.
    for (const auto& [nY, nHovered] : {std::pair{50 + 27 + 1, 1}, std::pair{50 + 26, 0}}) {
        EXPECT_EQ(menu.MsgProc(WM_MOUSEMOVE, 0, MouseAt(110, nY)), 2);
        EXPECT_EQ(menu.GetHoveredEntry(), nHovered) << nY;
    }
    // Texts of 256 bytes or more are cut to 255.
    const std::string strLong(300, 'x');
    EXPECT_EQ(menu.AddItem(3, strLong.c_str()), 3);
    EXPECT_EQ(std::strlen(menu.GetEntry(2)->szText), 255u);
    // An entry index out of range adds nothing and returns 0. With three entries, index 3 is
    // already past the end and gives null.
    EXPECT_EQ(menu.AddSubItem(7, 4, "no such entry"), 0);
    EXPECT_EQ(menu.GetEntry(3), nullptr);
    // A second layout moves the menu and lists it once.
    ASSERT_EQ(menu.Layout(&m_renderer, 10, 20), 1);
    EXPECT_EQ(PopupRectOf(menu).left, 10);
    // The menu's left edge is 10, so this is its width, now set by the cut text: 255 * 5 + 16.
    EXPECT_EQ(PopupRectOf(menu).right - 10, 255 * 5 + 16);
    int nListed = 0;
    // Counts matches instead of stopping at the first, since a repeated Layout could list the menu
    // twice.
    for (CGUIWindow* pWindow : GUI::g_GUIWindowList) nListed += pWindow == &menu ? 1 : 0;
    EXPECT_EQ(nListed, 1);
    // The frame's pieces and the one child panel; a second Layout must not create them again.
    EXPECT_EQ(menu.GetChildren().size(), static_cast<std::size_t>(CGUIFrameWindow::kPieceCount + 1));
}

TEST_F(PopupMenuTest, TrackPopupWaitsForAClickAndAnswersTheChosenIdOrCancel) {
    // One scripted session and the state it leaves behind. nPasses shows which step ended the
    // wait, as each pass takes one step. Presses alone do not change the hover state, so cases
    // without a move expect -1 for both indices.
    struct Case {
        const char* szWhat;
        std::vector<ui_fake::CLoopStep> steps;
        int nAnswer, nPasses;
        int nHovered, nHoveredChild;
        bool bPanelOpen;
    };
    // The points follow the layout given above FillMenu: y 67, 86, 105 and 124 lie in the four
    // rows, and x 170 lies in the second panel. (104, 67) misses the hit area by one pixel, and
    // (105, 77) on the border of two rows counts as "Open". A move onto the grey row leaves "More"
    // hovered and its panel open, whereas a move onto "Remove" closes it.
    const Case cases[] = {
        {"a click outside cancels", {{WM_LBUTTONDOWN, 0, MouseAt(300, 300)}}, kPopupCancel, 1, -1, -1, false},
        {"a right click inside keeps it open; a click on an entry answers its id",
         {{WM_RBUTTONDOWN, 0, MouseAt(120, 67)}, {WM_LBUTTONDOWN, 0, MouseAt(120, 67)}},
         11,
         2,
         -1,
         -1,
         false},
        {"a right click outside cancels",
         {{WM_RBUTTONDOWN, 0, MouseAt(300, 67)}},
         kPopupCancel,
         1,
         -1,
         -1,
         false},
        {"a grey entry and an entry with children do not close it",
         {{WM_LBUTTONDOWN, 0, MouseAt(120, 86)},
          {WM_LBUTTONDOWN, 0, MouseAt(120, 105)},
          {WM_LBUTTONDOWN, 0, MouseAt(120, 124)}},
         14,
         3,
         -1,
         -1,
         false},
        {"a row's edges: the first row wins at the boundary, its hit area starts 5 pixels in",
         {{WM_LBUTTONDOWN, 0, MouseAt(104, 67)}, {WM_LBUTTONDOWN, 0, MouseAt(105, 77)}},
         11,
         2,
         -1,
         -1,
         false},
        {"a child chosen in the second panel",
         {{WM_MOUSEMOVE, 0, MouseAt(120, 105)},
          {WM_MOUSEMOVE, 0, MouseAt(170, 124)},
          {WM_LBUTTONDOWN, 0, MouseAt(170, 124)}},
         22,
         3,
         2,
         1,
         true},
        {"the panel's frame and the grey entry's row choose nothing",
         {{WM_MOUSEMOVE, 0, MouseAt(120, 105)},
          {WM_MOUSEMOVE, 0, MouseAt(120, 86)},
          {WM_LBUTTONDOWN, 0, MouseAt(170, 90)},
          {WM_LBUTTONDOWN, 0, MouseAt(170, 105)}},
         21,
         4,
         2,
         -1,
         true},
        {"moving to a plain entry closes the panel: a click where it was cancels",
         {{WM_MOUSEMOVE, 0, MouseAt(120, 105)},
          {WM_MOUSEMOVE, 0, MouseAt(170, 105)},
          {WM_MOUSEMOVE, 0, MouseAt(120, 124)},
          {WM_LBUTTONDOWN, 0, MouseAt(170, 124)}},
         kPopupCancel,
         4,
         3,
         -1,
         false},
    };
    for (const Case& c : cases) {
        // A new menu for each case, so that no hover state or open panel carries over.
        CPopupMenu menu;
        FillMenu(menu);
        // Covers each point used in the cases, so a message the menu let through would be counted
        // here.
        toolkit_test::CProbeWindow behind;
        toolkit_test::MakeWindow(behind, 0, 0, 400, 400);
        // Has to be set before TrackPopup, which does not return until a step gives an answer. The
        // callback passes each step on as a window procedure would.
        ui_fake::ScriptMainLoop(c.steps, [](UINT msg, WPARAM wParam, LPARAM lParam) {
            (void)GUI::MsgProc(nullptr, msg, wParam, lParam);
        });
        EXPECT_EQ(menu.TrackPopup(&m_renderer, 100, 50), c.nAnswer) << c.szWhat;
        EXPECT_EQ(ui_fake::MainLoopPasses(), c.nPasses) << c.szWhat;
        EXPECT_EQ(menu.GetHoveredEntry(), c.nHovered) << c.szWhat;
        EXPECT_EQ(menu.GetHoveredChild(), c.nHoveredChild) << c.szWhat;
        EXPECT_EQ(menu.IsChildPanelOpen(), c.bPanelOpen) << c.szWhat;
        EXPECT_EQ(menu.GetChildPanel().IsVisible(), c.bPanelOpen ? 1 : 0) << c.szWhat;
        EXPECT_EQ(behind.m_nMessages, 0) << c.szWhat << ": the menu takes every message";
        EXPECT_EQ(menu.IsVisible(), 1) << c.szWhat << ": shown until the caller destroys it";
        // A normal answer must not ask the program to close; only the end of the loop does.
        EXPECT_EQ(TakePopupCloses(), 0) << c.szWhat;
        ASSERT_FALSE(GUI::g_GUIWindowList.empty());
        // The menu stands in front of the window created after it.
        EXPECT_EQ(GUI::g_GUIWindowList.front(), &menu) << c.szWhat;
    }
    EXPECT_TRUE(GUI::g_GUIWindowList.empty()) << "each menu left the list as it went";

    // The open panel's place beside "More".
    CPopupMenu menu;
    FillMenu(menu);
    ASSERT_EQ(menu.Layout(&m_renderer, 100, 50), 1);
    EXPECT_EQ(menu.MsgProc(WM_MOUSEMOVE, 0, MouseAt(120, 105)), 2);
    const CRectangle& rc = menu.GetChildPanelRect();
    EXPECT_EQ(rc.left, 146);
    // The panel's first row lines up with "More", which starts at 58 + 2 * 19 = 96, so its top is
    // 96 - 8 = 88. Its width is 9 letters * 5 + 16 = 61, which takes it from the menu's right edge
    // at 146 to 207, and two rows give 54 for the height.
    EXPECT_EQ(rc.top, 88);
    EXPECT_EQ(rc.right, 207);
    EXPECT_EQ(rc.bottom, 142);
    const CRectangle rcPanel = PopupRectOf(menu.GetChildPanel());
    // 146 - 100 = 46, and 88 - 50 = 38 for the top.
    EXPECT_EQ(rcPanel.left, 46) << "relative to the menu";
    EXPECT_EQ(rcPanel.top, 38);
    // "Open" has no children, so hovering it closes the panel and clears its rectangle.
    EXPECT_EQ(menu.MsgProc(WM_MOUSEMOVE, 0, MouseAt(120, 67)), 2);
    EXPECT_EQ(menu.GetChildPanelRect().right, 0) << "closed again";
}

TEST_F(PopupMenuTest, TheEndOfTheProgramDuringTheWaitAnswersMinusOneAndClosesTheMainWindow) {
    CPopupMenu menu;
    FillMenu(menu);
    ui_fake::ScriptMainLoop(
        {{WM_MOUSEMOVE, 0, MouseAt(120, 67)}, ui_fake::LoopEnd()},
        [](UINT msg, WPARAM wParam, LPARAM lParam) { (void)GUI::MsgProc(nullptr, msg, wParam, lParam); });
    EXPECT_EQ(menu.TrackPopup(&m_renderer, 100, 50), -1);
    EXPECT_EQ(ui_fake::MainLoopPasses(), 2);
    // Exactly one WM_CLOSE is left in the queue, so the program still ends after the menu's own
    // wait has seen the end.
    EXPECT_EQ(TakePopupCloses(), 1);
    // The hover from the first step stays, because the end of the wait does not reset it.
    EXPECT_EQ(menu.GetHoveredEntry(), 0);
}

TEST_F(PopupMenuTest, HoverBarsAreDrawnUntexturedAndGreyEntriesInGrey) {
    CPopupMenu menu;
    FillMenu(menu);
    ASSERT_EQ(menu.Layout(&m_renderer, 100, 50), 1);
    (void)menu.SetState(CGUIWindow::kStateShown);
    // The first move opens the panel and the second hovers its first child. Both use y 105, since
    // "More" and "Child one" share the rows' height from 96 to 115.
    EXPECT_EQ(menu.MsgProc(WM_MOUSEMOVE, 0, MouseAt(120, 105)), 2);
    EXPECT_EQ(menu.MsgProc(WM_MOUSEMOVE, 0, MouseAt(170, 105)), 2);
    ASSERT_EQ(menu.GetHoveredChild(), 0);

    // Draws recorded before this point are left out of the search.
    const std::size_t nFirst = m_pLog->DrawCount();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(menu.Render(&m_renderer), 0);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    struct CBar {
        float left, top, right, bottom;
    };
    std::vector<CBar> bars;
    std::vector<std::uint32_t> textColours;
    for (std::size_t k = nFirst; k < m_pLog->DrawCount(); ++k) {
        const platform::d3d::CDrawRecord& d = m_pLog->Draw(k);
        // Takes only draws whose vertices were passed directly with this stride; in others byte 16
        // need not be a colour. The first vertex's colour stands for the whole draw.
        if (d.nStride != 28 || d.nVertices < 4) continue;
        std::uint32_t dwColour = 0;
        std::memcpy(&dwColour, d.upVertices.data() + 16, sizeof dwColour);
        // Text is told apart by its triangle fans and is collected before the hover filter, which
        // drops all other colours.
        if (d.type == D3DPT_TRIANGLEFAN) textColours.push_back(dwColour);
        if (dwColour != CPopupMenu::kHoverColour) continue;
        EXPECT_EQ(m_pLog->TexturesAtDraw(k)[0], nullptr) << "the hover bar binds no texture";
        // Starts inside out, so that the first vertex sets all four sides.
        CBar bar{1e9f, 1e9f, -1e9f, -1e9f};
        for (std::size_t i = 0; i < d.nVertices; ++i) {
            float x = 0.0f, y = 0.0f;
            std::memcpy(&x, d.upVertices.data() + i * 28, sizeof x);
            std::memcpy(&y, d.upVertices.data() + i * 28 + 4, sizeof y);
            bar = {std::min(bar.left, x), std::min(bar.top, y), std::max(bar.right, x),
                   std::max(bar.bottom, y)};
        }
        bars.push_back(bar);
    }
    // The menu's bar on "More" (left + 3, 40 wide, the row's 19), then the child's in the panel.
    ASSERT_EQ(bars.size(), 2u);
    // 100 + 3 less half a pixel, and 40 further on 142.5. The top is 96 - 0.5, and the row of 19
    // ends at 114.5.
    EXPECT_FLOAT_EQ(bars[0].left, 102.5f);
    EXPECT_FLOAT_EQ(bars[0].right, 142.5f);
    EXPECT_FLOAT_EQ(bars[0].top, 95.5f);
    EXPECT_FLOAT_EQ(bars[0].bottom, 114.5f);
    // The same rule in the panel: 146 + 3 - 0.5 = 148.5. The bar is 10 wider than the longest
    // text, here 45 + 10 = 55, just as the menu's is 30 + 10 = 40.
    EXPECT_FLOAT_EQ(bars[1].left, 148.5f);
    EXPECT_FLOAT_EQ(bars[1].right, 203.5f);
    EXPECT_FLOAT_EQ(bars[1].top, 95.5f);
    const auto count = [&](std::uint32_t dw) {
        return std::count(textColours.begin(), textColours.end(), dw);
    };
    // Only presence is checked, so the test does not depend on how many draws a text takes.
    EXPECT_GT(count(0xFFFFFFFFu), 0) << "enabled entries in white";
    EXPECT_GT(count(0xFF808080u), 0) << "the grey entry in grey";

    // Nothing hovered: no bar at all; hidden: nothing drawn.
    CPopupMenu quiet;
    // The first menu still exists, but only this one is rendered from here on, so the draws
    // counted below are its own.
    FillMenu(quiet);
    ASSERT_EQ(quiet.Layout(&m_renderer, 100, 50), 1);
    const std::size_t nQuiet = m_pLog->DrawCount();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(quiet.Render(&m_renderer), 0);
    (void)quiet.SetState(CGUIWindow::kStateHidden);
    // Splits the log: draws up to here come from the shown menu, and the hidden one must add none.
    const std::size_t nShown = m_pLog->DrawCount();
    EXPECT_EQ(quiet.Render(&m_renderer), 3);
    EXPECT_EQ(m_pLog->DrawCount(), nShown);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    for (std::size_t k = nQuiet; k < nShown; ++k) {
        const platform::d3d::CDrawRecord& d = m_pLog->Draw(k);
        // The colour ends at byte 20, so shorter data is passed over before the copy.
        if (d.nStride != 28 || d.upVertices.size() < 20) continue;
        std::uint32_t dwColour = 0;
        std::memcpy(&dwColour, d.upVertices.data() + 16, sizeof dwColour);
        EXPECT_NE(dwColour, CPopupMenu::kHoverColour);
    }
}

}  // namespace
