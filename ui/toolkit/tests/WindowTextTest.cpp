// Texts, colours, the text input focus on hiding, texture coordinates, placing, and the interface's
// textures loaded through the packs of a generated installation.
#include <kv/testing/ImageWriter.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/services/UIManager.h"
#include "ui/font/GUIFont.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>

#include "engine/file/DataFolders.h"
#include "game/services/GUISkin.h"

namespace {

using toolkit_test::CProbeWindow;
using toolkit_test::MakeWindow;
using toolkit_test::ManagerResetTest;

using WindowTextTest = ManagerResetTest;

// Reads the text back through GetText into a buffer of the window's own size and hands it on as a
// std::string, so the tests below compare contents and not pointers.
std::string TextOf(CGUIWindow& w) {
    char sz[CGUIWindow::kTextSize];
    EXPECT_EQ(w.GetText(sz), 1);
    return sz;
}

// Each text goes through both SetText and Create, which must cut it alike: at most 499 bytes
// remain, and under code page 949 a two-byte character is never halved.
TEST_F(WindowTextTest, LongTextsAreCutAtACharacterBoundary) {
    const std::string hangul = "\xB0\xA1";  // one two-byte character of code page 949
    struct Case {
        const char* szWhat;
        unsigned nCodePage;
        std::string text;
        std::string expected;
    };
    // The mixed rows are 498 or 497 letters, the pair and "CCC". After 498 letters the pair fills
    // bytes 499 and 500, so it goes whole and 498 remain; after 497 it ends exactly at 499 and
    // stays. 300 pairs are 600 bytes, and since 499 is odd only 249 pairs (498 bytes) fit. The
    // last row repeats the fourth row's text under 1252, where the first byte of the pair counts
    // as a character and is kept.
    const Case cases[] = {
        {"499 bytes are kept", 949, std::string(499, 'A'), std::string(499, 'A')},
        {"500 bytes are cut to 499", 949, std::string(500, 'A'), std::string(499, 'A')},
        {"600 bytes are cut to 499", 949, std::string(600, 'B'), std::string(499, 'B')},
        {"a character across the cut goes whole", 949, std::string(498, 'A') + hangul + "CCC",
         std::string(498, 'A')},
        {"a character ending at the cut stays", 949, std::string(497, 'A') + hangul + "CCC",
         std::string(497, 'A') + hangul},
        {"two-byte characters all the way", 949, toolkit_test::Repeated(hangul, 300), toolkit_test::Repeated(hangul, 249)},
        {"a single-byte code page cuts anywhere", 1252, std::string(498, 'A') + hangul + "CCC",
         std::string(498, 'A') + "\xB0"},
    };
    for (const Case& c : cases) {
        // The case's code page reaches the windows only through this global, so it has to be set
        // before either of them is given its text.
        CIMEInput ime;
        ime.m_nCodePage = static_cast<std::uint16_t>(c.nCodePage);
        GUI::g_pIMEInput = &ime;
        CProbeWindow byText, byCreate;
        EXPECT_EQ(byText.SetText(c.text.c_str()), 1);
        EXPECT_EQ(TextOf(byText), c.expected) << c.szWhat;
        CRectangle rc(0, 0, 1, 1);
        ASSERT_EQ(byCreate.Create(c.text.c_str(), 0, &rc, nullptr, 1), 1);
        EXPECT_EQ(TextOf(byCreate), c.expected) << c.szWhat;
        // The input object dies at the end of this pass; the global must not outlive it.
        GUI::g_pIMEInput = nullptr;
    }
    // A null text is accepted as an empty one, here with no input object installed at all.
    CProbeWindow w;
    EXPECT_EQ(w.SetText(nullptr), 1);
    EXPECT_EQ(TextOf(w), "");
}

// The focus is held twice, as the window's own flag and as the pointer in the input object. Hiding
// the screen must clear both for its direct child and neither for a window one level deeper.
TEST_F(WindowTextTest, HidingTakesTheInputFocusOnlyFromADirectChild) {
    CProbeWindow screen, edit, panel, deepEdit;
    MakeWindow(screen, 0, 0, 100, 100);
    MakeWindow(edit, 0, 0, 10, 10, 0, &screen);
    MakeWindow(panel, 20, 20, 60, 60, 0, &screen);
    MakeWindow(deepEdit, 0, 0, 10, 10, 0, &panel);
    CIMEInput ime;
    GUI::g_pIMEInput = &ime;
    struct Case {
        const char* szWhat;
        CProbeWindow* pFocused;
        int nState;
        bool bKept;
    };
    const Case cases[] = {
        {"a direct child loses it on hiding", &edit, 0, false},
        {"a deeper edit box keeps it", &deepEdit, 0, true},
        {"showing takes nothing", &edit, 5, true},
    };
    // The windows are shared by the cases, so each pass first shows the screen again, which the
    // case before may have hidden.
    for (const Case& c : cases) {
        (void)screen.SetState(CGUIWindow::kStateShown);
        (void)c.pFocused->SetFocus(true);
        // Set by hand after SetFocus, so the pointer names this window whatever SetFocus did with
        // it.
        ime.m_pFocusEdit = c.pFocused;
        EXPECT_EQ(screen.SetState(c.nState), 1) << c.szWhat;
        EXPECT_EQ(ime.m_pFocusEdit, c.bKept ? c.pFocused : nullptr) << c.szWhat;
        EXPECT_EQ(c.pFocused->IsFocused(), c.bKept ? 1 : 0) << c.szWhat;
        EXPECT_EQ(screen.IsVisible(), c.nState == 5 ? 1 : 0) << c.szWhat;
    }
}

// The tree decides who is coloured, not the place on screen: "deep" is two levels down and
// changes, while "outside" covers the same rectangle as the screen and keeps the default.
TEST_F(WindowTextTest, SetColorReachesEveryDescendant) {
    CProbeWindow screen, a, b, deep, outside;
    MakeWindow(screen, 0, 0, 100, 100);
    MakeWindow(outside, 0, 0, 100, 100);
    MakeWindow(a, 0, 0, 10, 10, 0, &screen);
    MakeWindow(b, 0, 0, 10, 10, 0, &screen);
    MakeWindow(deep, 0, 0, 5, 5, 0, &b);
    EXPECT_EQ(screen.SetColor(0x80FFFFFFu), 1);
    for (CProbeWindow* p : {&screen, &a, &b, &deep}) EXPECT_EQ(p->GetColor(), 0x80FFFFFFu);
    EXPECT_EQ(outside.GetColor(), CGUIWindow::kDefaultColor);
}

TEST_F(WindowTextTest, AtlasRectanglesBecomeCornerCoordinates) {
    // The arguments are left, top, width, height and then the size of the atlas. Left is 64 / 512
    // = 0.125 and right (64 + 32) / 512 = 0.1875; top is 128 / 256 = 0.5 and bottom (128 + 64) /
    // 256 = 0.75.
    const CGUIUVRect uv(64, 128, 32, 64, 512, 256);
    EXPECT_FLOAT_EQ(uv.m_fTopLeftU, 0.125f);
    EXPECT_FLOAT_EQ(uv.m_fTopLeftV, 0.5f);
    EXPECT_FLOAT_EQ(uv.m_fBottomLeftU, 0.125f);
    EXPECT_FLOAT_EQ(uv.m_fBottomLeftV, 0.75f);
    EXPECT_FLOAT_EQ(uv.m_fTopRightU, 0.1875f);
    EXPECT_FLOAT_EQ(uv.m_fTopRightV, 0.5f);
    EXPECT_FLOAT_EQ(uv.m_fBottomRightU, 0.1875f);
    EXPECT_FLOAT_EQ(uv.m_fBottomRightV, 0.75f);
    const CGUIUVRect none;
    EXPECT_FLOAT_EQ(none.m_fBottomRightU, 0.0f);
    const CGUIUVRect flat(1, 1, 1, 1, 0, 0);  // a broken table row: no division by zero
    // (1 + 1) / 1 = 2, the result an atlas size of 1 would give.
    EXPECT_FLOAT_EQ(flat.m_fBottomRightU, 2.0f);
}

TEST_F(WindowTextTest, MoveWindowToKeepsTheSize) {
    CProbeWindow parent, child, inverted;
    MakeWindow(parent, 100, 100, 300, 300);
    MakeWindow(child, 10, 20, 110, 70, 0, &parent);
    EXPECT_EQ(UI::MoveWindowTo(nullptr, 1, 2), -1);
    // The child is 100 by 50, so moving its corner to (5, 6) puts the opposite one at (105, 56).
    // The parent's own position (100, 100) is not added in.
    EXPECT_EQ(UI::MoveWindowTo(&child, 5, 6), 1);
    CRectangle rc;
    (void)child.GetRect(&rc);
    EXPECT_EQ(rc.left, 5);
    EXPECT_EQ(rc.top, 6);
    EXPECT_EQ(rc.right, 105);
    EXPECT_EQ(rc.bottom, 56);
    // A rectangle whose corners are swapped: the move is refused, the answer is still 1.
    MakeWindow(inverted, 644, 600, 360, 170);
    // Right minus left is 360 - 644 = -284, a negative width. The 1 therefore does not prove a
    // move; only the rectangle read back does.
    EXPECT_EQ(UI::MoveWindowTo(&inverted, 625, 597), 1);
    (void)inverted.GetRect(&rc);
    EXPECT_EQ(rc.left, 644);
    EXPECT_EQ(rc.right, 360);
}

// A window given one of the skin's fonts draws with the font its slot holds after the skin made
// its fonts anew (the old one is deleted: a kept pointer would be a use after free).
TEST_F(WindowTextTest, ASkinFontFollowsItsSlotAcrossALanguageSwitch) {
    platform::testing::TempInstallTree tree;
    const std::string font = font_test::FontFileBytes({{'A', 5, 9, 1}});
    for (const char* szName : {"Data/Dodum13.fnt", "Data/Dodum13_b.fnt", "Data/HYHeadLineM13.fnt"})
        ASSERT_TRUE(tree.WriteFile(szName, font));
    ASSERT_EQ(SetupDataFolders(), 1);
    // The active keyboard layout is state outside the fixture, so the previous one is kept here
    // and put back at the end.
    HKL previous = ActivateKeyboardLayout(LoadKeyboardLayoutA("00000409", 0), 0);
    ASSERT_EQ(g_GUISkin.CreateFonts(nullptr, nullptr), 1);
    ASSERT_NE(g_GUISkin.GetNormalFont(), nullptr);
    CProbeWindow w;
    MakeWindow(w, 0, 0, 100, 20);
    EXPECT_EQ(w.SetFont(g_GUISkin.GetNormalFont()), 1);
    g_GUISkin.GetNormalFont()->SetColor(0x12345678);  // marks the font the window was given
    // The second call replaces the fonts of the first. The window is not given a font again, so
    // what it returns next must come from the slot.
    ASSERT_EQ(g_GUISkin.CreateFonts(nullptr, nullptr), 1);
    ASSERT_EQ(w.GetFont(), g_GUISkin.GetNormalFont());
    // The colour tells the fonts apart where an address could not, since the new font may be
    // allocated where the old one was. The marked font would answer 0x12345678.
    EXPECT_EQ(w.GetFont()->GetColor(), 0xFFFFFFFFu) << "the new font, not the deleted one";
    CGUIFont own(nullptr, nullptr);
    EXPECT_EQ(w.SetFont(&own), 1);
    EXPECT_EQ(w.GetFont(), &own) << "other fonts are kept as they are";
    // Null takes the font away again, so the window holds no pointer to "own" when that local is
    // destroyed.
    EXPECT_EQ(w.SetFont(nullptr), 1);
    EXPECT_EQ(w.GetFont(), nullptr);
    ActivateKeyboardLayout(previous, 0);
}

// The interface's textures through the texture manager, on a generated installation.
class WindowTextureTest : public texture_test::RecordRendererFixture<
                              toolkit_test::ManagerResetFixture<datafs_test::InstallFixture>> {
protected:
    // The textures go before the device does.
    void TearDown() override {
        Reset();
        RecordRendererFixture::TearDown();
    }
    // Writes both bitmaps before Install() is run on the tree. A failed ASSERT leaves only this
    // helper, which is why the tests call it inside ASSERT_NO_FATAL_FAILURE.
    void InstallTextures() {
        const std::string bmp = kvcontent::WriteBmp24(2, 2, std::vector<uint32_t>(4, 0xFF204060u));
        ASSERT_TRUE(m_tree.WriteFile("Texture/A.bmp", bmp));
        ASSERT_TRUE(m_tree.WriteFile("Texture/UI/Temp/B.bmp", bmp));
        Install();
    }
};

// Indices are given in the order of first loading, and a name that differs only in case finds the
// entry already there.
TEST_F(WindowTextureTest, OneNameInAnyCaseIsOneIndex) {
    ASSERT_NO_FATAL_FAILURE(InstallTextures());
    EXPECT_EQ(GUI::FindTexture("A.bmp"), -1) << "no manager yet";
    EXPECT_EQ(GUI::GetTexture(0), nullptr);
    EXPECT_EQ(GUI::LoadTexture(&m_renderer, "A.bmp"), 0);
    EXPECT_EQ(GUI::LoadTexture(&m_renderer, "a.BMP"), 0);
    EXPECT_EQ(GUI::LoadTexture(&m_renderer, "UI\\Temp\\B.bmp"), 1);
    // A failed load uses up no index: 2 is still empty below.
    EXPECT_EQ(GUI::LoadTexture(&m_renderer, "Missing.bmp"), -1);
    EXPECT_EQ(GUI::FindTexture("ui\\temp\\b.BMP"), 1);
    EXPECT_NE(GUI::GetTexture(1), nullptr);
    EXPECT_EQ(GUI::GetTexture(2), nullptr);
    EXPECT_EQ(GUI::GetTexture(-1), nullptr);
    // The entry put in beforehand shows that names are appended, not assigned. They keep the
    // spelling of their first load, and names[1] belongs to index 0.
    std::vector<std::string> names{"kept"};
    GUI::GetTextureNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "A.bmp", "UI\\Temp\\B.bmp"}));
    // Reloading the names in their order gives every name its old index.
    EXPECT_EQ(GUI::DestroyTextures(), 1);
    EXPECT_EQ(GUI::GetTexture(0), nullptr);
    EXPECT_EQ(GUI::LoadTexture(&m_renderer, names[1].c_str()), 0);
    EXPECT_EQ(GUI::LoadTexture(&m_renderer, names[2].c_str()), 1);
}

// The loading thread loads the game managers' UI textures while the main thread draws.
TEST_F(WindowTextureTest, TheLoadingThreadLoadsIntoTheMainThreadsManagerOnly) {
    ASSERT_NO_FATAL_FAILURE(InstallTextures());
    // No result expected here is -2, so the value shows whether the thread stored anything.
    int nLoaded = -2;
    // The thread is joined before the result is read, so nothing runs side by side and no lock is
    // needed. What is tested is which thread makes the call.
    const auto loadElsewhere = [&] {
        std::thread loader([&] { nLoaded = GUI::LoadTexture(&m_renderer, "A.bmp"); });
        loader.join();
    };
    loadElsewhere();
    EXPECT_EQ(nLoaded, -1) << "no manager yet: another thread does not make one";
    EXPECT_EQ(GUI::g_pGUITextureManager, nullptr);
    // The main thread makes the manager; the same call from another thread then succeeds and its
    // texture is visible here.
    ASSERT_EQ(GUI::Initialize(&m_renderer, nullptr), 1);
    loadElsewhere();
    EXPECT_EQ(nLoaded, 0);
    EXPECT_EQ(GUI::FindTexture("a.bmp"), 0);
    EXPECT_NE(GUI::GetTexture(0), nullptr);
}

TEST_F(WindowTextureTest, BadNamesAreRefusedBeforeTheFileSystem) {
    ASSERT_NO_FATAL_FAILURE(InstallTextures());
    // This file really exists one level above the texture folder, and "UI/../A.bmp" would lead to
    // an installed texture, so the -1 is not due to a missing file.
    ASSERT_TRUE(m_tree.WriteFile("Outside.bmp", kvcontent::WriteBmp24(1, 1, {0xFFFFFFFFu})));
    const std::string longName = std::string(255, 'x') + ".bmp";
    for (const char* szName : {"", "..\\Outside.bmp", "UI/../A.bmp", longName.c_str()})
        EXPECT_EQ(GUI::LoadTexture(&m_renderer, szName), -1) << szName;
    EXPECT_EQ(GUI::LoadTexture(&m_renderer, nullptr), -1);
    // No refused name got as far as creating a texture on the device.
    EXPECT_EQ(Calls("CreateTexture"), 0u);
}

TEST_F(WindowTextureTest, AWindowDrawsItsTextureOrItsColourAlone) {
    ASSERT_NO_FATAL_FAILURE(InstallTextures());
    CProbeWindow textured, plain, late;
    MakeWindow(textured, 0, 0, 4, 4);
    MakeWindow(plain, 0, 0, 4, 4);
    MakeWindow(late, 0, 0, 4, 4);
    // The window's LoadTexture answers 1 or 0, unlike GUI::LoadTexture, which answers with the
    // index.
    EXPECT_EQ(textured.LoadTexture(&m_renderer, "A.bmp", CGUIUVRect(0, 0, 2, 2, 2, 2)), 1);
    EXPECT_EQ(plain.LoadTexture(&m_renderer, "Missing.bmp", CGUIUVRect()), 0);
    EXPECT_EQ(plain.GetTextureIndex(), -1);
    EXPECT_EQ(late.LoadTexture(nullptr, "a.bmp", CGUIUVRect()), 1) << "without a device: found loaded";
    EXPECT_EQ(late.GetTextureIndex(), textured.GetTextureIndex());
    // B.bmp is installed but was not loaded in this test, so there is no entry to find and no
    // device to make one with.
    EXPECT_EQ(late.LoadTexture(nullptr, "UI/Temp/B.bmp", CGUIUVRect()), 0) << "without a device nothing loads";
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    (void)GUI::RenderAll(&m_renderer);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    // One draw for each window: "plain", whose load failed, is still drawn, with no texture bound.
    ASSERT_EQ(m_pLog->DrawCount(), 3u);
    // Back to front: late, plain, textured.
    EXPECT_EQ(m_pLog->TexturesAtDraw(1)[0], nullptr);
    EXPECT_NE(m_pLog->TexturesAtDraw(2)[0], nullptr);
    (void)m_renderer.SetTexture(0, nullptr);
}

}  // namespace
