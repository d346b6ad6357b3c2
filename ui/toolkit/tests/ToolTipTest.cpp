// The tooltip window: its creation and skin, its size for a text, its owner and hiding, its
// message routing and its text drawing, on the recording renderer.
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/file/DataFolders.h"
#include "engine/renderer/Resources.h"
#include "engine/script/Script.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/services/GUISkin.h"
#include "ui/font/GUIFont.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/toolkit/ToolTipWnd.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

using toolkit_test::MakeWindow;
using toolkit_test::MouseAt;

constexpr const char* kToolTipAtlas = "UI\\Temp\\TipAtlas.dds";

class ToolTipTest : public texture_test::RecordRendererFixture<toolkit_test::ManagerResetTest> {
protected:
    void SetUp() override {
        RecordRendererFixture::SetUp();
        ASSERT_TRUE(InitScript());
        const std::string strChunk = std::string("tex1 = '") + "UI\\\\Temp\\\\TipAtlas.dds'";
        ASSERT_STREQ(RunScriptString(strChunk.c_str()), "::PROCESS SUCCESS");
    }
    void TearDown() override {
        Reset();
        RecordRendererFixture::TearDown();
    }
    // The interface atlas as a loaded UI texture (one texel), so the skin finds it.
    void LoadAtlas() {
        GUI::g_pGUITextureManager.reset(CreateTextureManager());
        auto* pTexture = new CTexture;
        ASSERT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture), D3D_OK);
        ASSERT_GE(GUI::g_pGUITextureManager->AddEntry(pTexture, D3DPOOL_MANAGED, kToolTipAtlas, ""), 0);
    }
    // The skin's fonts from files whose 'A' is 5 pixels wide and 13 high.
    static void MakeSkinFonts() { toolkit_test::MakeSkinFontsFrom(font_test::FontFileBytes({{'A', 5, 13, 1}})); }
    static CRectangle RectOf(CGUIWindow& w) {
        CRectangle rc;
        (void)w.GetRect(&rc);
        return rc;
    }
};

TEST_F(ToolTipTest, CreateMakesAHiddenCapableTopmostFrameSkinnedFromTheInterfaceAtlas) {
    ASSERT_NO_FATAL_FAILURE(LoadAtlas());
    CToolTipWnd tip;
    ASSERT_EQ(tip.Create(&m_renderer), 1);
    EXPECT_EQ(tip.GetID(), 50000);
    EXPECT_EQ(tip.GetStyle(), 0x7u) << "mouse-transparent, topmost, no background of its own";
    EXPECT_EQ(tip.GetBorderWidth(), 5);
    EXPECT_EQ(tip.GetBorderHeight(), 5);
    const CRectangle rc = RectOf(tip);
    EXPECT_EQ(rc.right - rc.left, 1);
    EXPECT_EQ(rc.bottom - rc.top, 1);
    // The corner piece cuts the 5 x 5 top-left of the 11 x 11 picture at (82, 461) of 512.
    CGUIWindow* pCorner = tip.GetPiece(CGUIFrameWindow::kPieceTopLeft);
    ASSERT_NE(pCorner, nullptr);
    EXPECT_NE(pCorner->GetTextureIndex(), -1);
    EXPECT_FLOAT_EQ(pCorner->GetUV().m_fTopLeftU, 82.0f / 512.0f);
    EXPECT_FLOAT_EQ(pCorner->GetUV().m_fTopLeftV, 461.0f / 512.0f);
    EXPECT_FLOAT_EQ(pCorner->GetUV().m_fBottomRightU, 87.0f / 512.0f);
    EXPECT_FLOAT_EQ(pCorner->GetUV().m_fBottomRightV, 466.0f / 512.0f);
    CGUIWindow* pCentre = tip.GetPiece(CGUIFrameWindow::kPieceCentre);
    EXPECT_FLOAT_EQ(pCentre->GetUV().m_fBottomRightU, 88.0f / 512.0f);
    EXPECT_FLOAT_EQ(pCentre->GetUV().m_fBottomRightV, 467.0f / 512.0f);
    EXPECT_EQ(tip.LoadTextures(&m_renderer), 1);
    GUI::g_pGUITextureManager.reset();
    EXPECT_EQ(tip.LoadTextures(nullptr), 0) << "without a loaded atlas the frame stays untextured";
}

TEST_F(ToolTipTest, ATextSetsTheSizeOneLineBelowTwoHundredPixelsElseWrappedLines) {
    struct Row {
        int nTextWidth, nLineHeight, nWidth, nHeight;
    };
    const Row rows[] = {{150, 13, 160, 23}, {450, 13, 210, 49}, {0, 13, 10, 23},
                        {199, 13, 209, 23}, {200, 13, 210, 23}, {201, 13, 210, 36}};
    for (const Row& row : rows) {
        const CToolTipSize size = ToolTipSizeFor(row.nTextWidth, row.nLineHeight);
        EXPECT_EQ(size.nWidth, row.nWidth) << row.nTextWidth;
        EXPECT_EQ(size.nHeight, row.nHeight) << row.nTextWidth;
    }
    // The same through the skin's normal font: 30 and 90 letters of 5 pixels, 13 high.
    ASSERT_NO_FATAL_FAILURE(MakeSkinFonts());
    CToolTipWnd tip;
    ASSERT_EQ(tip.Create(nullptr), 1);
    ASSERT_EQ(tip.MoveWindow(40, 60, 1, 1), 1);
    CGUIWindow owner;
    MakeWindow(owner, 0, 0, 50, 20);
    const struct {
        int nLetters, nWidth, nHeight;
    } texts[] = {{30, 160, 23}, {90, 210, 49}};
    for (const auto& t : texts) {
        const std::string strText(static_cast<std::size_t>(t.nLetters), 'A');
        tip.SetToolTip(&owner, strText.c_str());
        const CRectangle rc = RectOf(tip);
        EXPECT_EQ(rc.left, 40) << "the top-left corner stays";
        EXPECT_EQ(rc.top, 60);
        EXPECT_EQ(rc.right - rc.left, t.nWidth) << t.nLetters;
        EXPECT_EQ(rc.bottom - rc.top, t.nHeight) << t.nLetters;
        EXPECT_EQ(tip.GetToolTipText(), strText);
        EXPECT_EQ(tip.GetOwner(), &owner);
        // The pieces follow: the right edge piece ends at the new width.
        const CRectangle rcRight = RectOf(*tip.GetPiece(CGUIFrameWindow::kPieceRight));
        EXPECT_EQ(rcRight.right, t.nWidth);
    }
}

TEST_F(ToolTipTest, ANullControlChangesNothingAndLongTextsAreCut) {
    CToolTipWnd tip;
    ASSERT_EQ(tip.Create(nullptr), 1);
    CGUIWindow owner;
    MakeWindow(owner, 0, 0, 50, 20);
    tip.SetToolTip(&owner, "first");
    const CRectangle before = RectOf(tip);
    tip.SetToolTip(nullptr, "second text that would change the size");
    EXPECT_STREQ(tip.GetToolTipText(), "first");
    EXPECT_EQ(tip.GetOwner(), &owner);
    const CRectangle after = RectOf(tip);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    // 600 bytes keep 511 and the terminator; a null text is the empty text.
    const std::string strLong(600, 'x');
    tip.SetToolTip(&owner, strLong.c_str());
    EXPECT_EQ(std::strlen(tip.GetToolTipText()), 511u);
    tip.SetToolTip(&owner, nullptr);
    EXPECT_STREQ(tip.GetToolTipText(), "");
}

// Hiding the screen that holds the owner hides the tooltip at its next frame, and hiding empties
// it; a shown owner keeps it.
TEST_F(ToolTipTest, HidingTheOwnersScreenHidesTheTooltipAtTheNextFrame) {
    CToolTipWnd tip;
    ASSERT_EQ(tip.Create(nullptr), 1);
    CGUIWindow screen, panel, button;
    MakeWindow(screen, 0, 0, 300, 200);
    MakeWindow(panel, 10, 10, 200, 100, 0, &screen);
    MakeWindow(button, 5, 5, 50, 20, 0, &panel);
    tip.SetToolTip(&button, "Fire");
    (void)tip.MoveWindow(30, 40, 100, 23);
    (void)tip.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(tip.Render(nullptr), 0);
    EXPECT_EQ(tip.IsVisible(), 1) << "the owner and its ancestors are shown";
    EXPECT_EQ(tip.GetOwner(), &button);

    (void)screen.SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(tip.IsVisible(), 1) << "nothing happens before the next frame";
    (void)tip.Render(nullptr);
    EXPECT_EQ(tip.IsVisible(), 0);
    EXPECT_EQ(tip.GetOwner(), nullptr);
    EXPECT_STREQ(tip.GetToolTipText(), "");
    EXPECT_EQ(tip.Render(nullptr), 3);
}

// The owner's mark says whether it owns the tooltip: set by SetToolTip and cleared by every way
// the tooltip lets it go: another owner, hiding (also by the next frame when the owner's screen is
// hidden), and the tooltip's own destruction, which may come first when the program's statics die.
TEST_F(ToolTipTest, TheOwnersMarkIsClearedWheneverTheTooltipLetsItGo) {
    CGUIWindow first, second;
    MakeWindow(first, 0, 0, 50, 20);
    MakeWindow(second, 0, 30, 50, 20);
    bool bFirst = false, bSecond = false;
    {
        CToolTipWnd tip;
        ASSERT_EQ(tip.Create(nullptr), 1);
        tip.SetToolTip(&first, "one", &bFirst);
        EXPECT_TRUE(bFirst);
        tip.SetToolTip(&second, "two", &bSecond);
        EXPECT_FALSE(bFirst) << "another owner takes it";
        EXPECT_TRUE(bSecond);
        (void)tip.SetState(CGUIWindow::kStateHidden);
        EXPECT_FALSE(bSecond) << "hidden";
        EXPECT_EQ(tip.GetOwner(), nullptr);

        tip.SetToolTip(&first, "one", &bFirst);
        (void)tip.SetState(CGUIWindow::kStateShown);
        (void)first.SetState(CGUIWindow::kStateHidden);
        (void)tip.Render(nullptr);
        EXPECT_FALSE(bFirst) << "its owner was hidden at the frame";

        // An owner without a mark is let go as well; the marked one before it is cleared.
        (void)first.SetState(CGUIWindow::kStateShown);
        tip.SetToolTip(&first, "one", &bFirst);
        tip.SetToolTip(&second, "plain");
        EXPECT_FALSE(bFirst);
        EXPECT_EQ(tip.GetOwner(), &second);
        tip.SetToolTip(&second, "two", &bSecond);
        ASSERT_TRUE(bSecond);
    }
    EXPECT_FALSE(bSecond) << "the tooltip went while it was shown for the owner";
}

// Hidden or disabled it answers 1; shown it never takes the mouse, not even a press inside.
TEST_F(ToolTipTest, MessagesPassThroughTheTooltip) {
    CToolTipWnd tip;
    ASSERT_EQ(tip.Create(nullptr), 1);
    (void)tip.MoveWindow(10, 10, 100, 30);
    (void)tip.Render(nullptr);
    (void)tip.SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(tip.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(20, 20)), 1);
    (void)tip.SetState(CGUIWindow::kStateShown);
    (void)tip.Enable(0);
    EXPECT_EQ(tip.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(20, 20)), 1);
    (void)tip.Enable(1);
    EXPECT_EQ(tip.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(20, 20)), 0);
    EXPECT_EQ(tip.IsFocused(), 0);
    EXPECT_EQ(tip.MsgProc(WM_MOUSEMOVE, 0, MouseAt(20, 20)), 0);
}

// The text is drawn black, 5 pixels inside the window, after the frame's pieces.
TEST_F(ToolTipTest, TheTextIsDrawnBlackInsideTheBorder) {
    ASSERT_NO_FATAL_FAILURE(LoadAtlas());
    platform::testing::TempInstallTree tree;
    std::vector<font_test::TestGlyph> glyphs;
    for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 7, 13, 3});
    ASSERT_TRUE(tree.WriteFile("Data/fixed.fnt", font_test::FontFileBytes(glyphs)));
    CGUIFont font(&m_renderer, nullptr);
    ASSERT_EQ(font.Load(tree.NativePath("Data/fixed.fnt").c_str(), "Dodum", 13, 1), 1);

    CToolTipWnd tip;
    ASSERT_EQ(tip.Create(nullptr), 1) << "finds the loaded atlas";
    (void)tip.SetFont(&font);
    CGUIWindow owner;
    MakeWindow(owner, 0, 0, 50, 20);
    tip.SetToolTip(&owner, "Tip");
    (void)tip.MoveWindow(100, 50, 60, 23);
    (void)tip.SetState(CGUIWindow::kStateShown);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    const std::size_t nFirst = m_pLog->DrawCount();
    EXPECT_EQ(tip.Render(&m_renderer), 0);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    ASSERT_EQ(m_pLog->DrawCount() - nFirst, 10u) << "nine pieces and the text";
    const platform::d3d::CDrawRecord& d = m_pLog->Draw(m_pLog->DrawCount() - 1);
    ASSERT_GE(d.nVertices, 4u);
    float fLeft = 1e9f, fTop = 1e9f;
    std::uint32_t nColour = 0;
    for (std::size_t i = 0; i < d.nVertices; ++i) {
        float xy[2] = {};
        std::memcpy(xy, d.upVertices.data() + i * d.nStride, sizeof xy);
        fLeft = std::min(fLeft, xy[0]);
        fTop = std::min(fTop, xy[1]);
        std::memcpy(&nColour, d.upVertices.data() + i * d.nStride + 16, sizeof nColour);
    }
    EXPECT_GE(fLeft, 104.0f) << "inside the 5-pixel border";
    EXPECT_LT(fLeft, 106.0f);
    EXPECT_GE(fTop, 54.0f);
    EXPECT_EQ(nColour & 0x00FFFFFFu, 0u) << "black";
    (void)m_renderer.SetTexture(0, nullptr);
}

}  // namespace
