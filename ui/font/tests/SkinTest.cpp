// The default skin: its values, the fonts it makes for the keyboard layout's code page from the
// Data folder of an installation, and what making them again replaces.
#include "game/services/GUISkin.h"

#include "ui/font/GUIFont.h"
#include "ui/font/GUIFontData.h"
#include "ui/font/tests/FontFileFixture.h"

#include <kv/fs/CurrentDir.h>
#include <kv/fs/Path.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"

namespace {

using font_test::FontFileBytes;

struct ExpectedElement {
    const CSkinElement* element;
    const char* file;
    int x, y, w, h;
};

TEST(Skin, EveryValueIsTheDefaultSkinsTable) {
    const CGUISkin s;
    const char* B = "ui/Button.dds";
    const char* D = "ui/Dialog.dds";
    const char* W = "UI/Temp/Window.dds";
    const std::vector<std::pair<int, int>> sizes = {
        {s.m_nDialogBorderW, 29},      {s.m_nDialogBorderH, 29},      {s.m_nTitleBarHeight, 29},
        {s.m_nButtonBorderW, 10},      {s.m_nButtonBorderH, 10},      {s.m_nCaptionButtonHalfW, 10},
        {s.m_nCaptionButtonHalfH, 10}, {s.m_nEditBorderW, 5},         {s.m_nEditBorderH, 5},
        {s.m_nListBorderW, 5},         {s.m_nListBorderH, 5},         {s.m_nComboBorderW, 5},
        {s.m_nComboBorderH, 5},        {s.m_nDropButtonBorderW, 11},  {s.m_nDropButtonBorderH, 13},
        {s.m_nStaticBorderW, 12},      {s.m_nStaticBorderH, 12},      {s.m_nCheckBoxW, 17},
        {s.m_nCheckBoxH, 15},          {s.m_nHorzThumbBorderW, 4},    {s.m_nHorzThumbBorderH, 7},
        {s.m_nVertThumbBorderW, 8},    {s.m_nVertThumbBorderH, 4},    {s.m_nScrollArrowBorderW, 10},
        {s.m_nScrollArrowBorderH, 11}, {s.m_nSliderThumbBorderW, 3},  {s.m_nSliderThumbBorderH, 6},
        {s.m_nSliderTrackBorderW, 1},  {s.m_nSliderTrackBorderH, 1},  {s.m_nTabPageBorderW, 2},
        {s.m_nTabPageBorderH, 2},      {s.m_nTabBorderW, 4},          {s.m_nTabBorderH, 9},
    };
    for (size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(sizes[i].first, sizes[i].second) << "size row " << i;
    const ExpectedElement elements[] = {
        {&s.m_DialogFocused, D, 0, 0, 59, 59},          {&s.m_DialogUnfocused, D, 59, 0, 59, 59},
        {&s.m_ButtonHover, B, 21, 0, 21, 21},           {&s.m_ButtonPressed, B, 42, 0, 21, 21},
        {&s.m_ButtonDisabled, B, 63, 0, 21, 21},        {&s.m_ButtonNormal, B, 84, 0, 21, 21},
        {&s.m_CloseButton[0], B, 0, 47, 21, 21},        {&s.m_CloseButton[3], B, 63, 47, 21, 21},
        {&s.m_CaptionButton[0], B, 0, 68, 21, 21},      {&s.m_CaptionButton[2], B, 42, 68, 21, 21},
        {&s.m_EditNormal, W, 12, 0, 11, 11},            {&s.m_EditDisabled, W, 12, 12, 11, 11},
        {&s.m_ListNormal, W, 12, 0, 11, 11},            {&s.m_ListDisabled, W, 12, 12, 11, 11},
        {&s.m_ComboNormal, W, 12, 0, 11, 11},           {&s.m_ComboDisabled, W, 12, 12, 11, 11},
        {&s.m_DropButton[0], W, 340, 83, 23, 26},       {&s.m_DropButton[1], W, 364, 83, 23, 26},
        {&s.m_DropButton[2], W, 388, 83, 23, 26},       {&s.m_DropButton[3], W, 340, 83, 23, 26},
        {&s.m_StaticFrame, D, 118, 0, 25, 25},          {&s.m_CheckBoxChecked[2], W, 376, 455, 17, 15},
        {&s.m_CheckBoxUnchecked[0], W, 376, 440, 17, 15}, {&s.m_HorzTrack, B, 173, 0, 17, 17},
        {&s.m_VertTrack, W, 471, 50, 21, 35},           {&s.m_HorzThumb[1], B, 129, 68, 9, 15},
        {&s.m_VertThumb[0], W, 493, 27, 17, 9},         {&s.m_VertThumb[2], W, 493, 83, 17, 9},
        {&s.m_LeftArrow[3], B, 139, 51, 17, 17},        {&s.m_RightArrow[1], B, 156, 17, 17, 17},
        {&s.m_DownArrow[2], W, 471, 85, 21, 23},        {&s.m_UpArrow[3], W, 427, 27, 21, 23},
        {&s.m_SliderThumb[2], B, 14, 106, 7, 13},       {&s.m_SliderTrack, B, 0, 119, 3, 3},
        {&s.m_TabPage, D, 143, 19, 5, 5},               {&s.m_Tab[2], D, 161, 0, 9, 19},
    };
    for (const ExpectedElement& e : elements) {
        SCOPED_TRACE(std::string(e.file) + " " + std::to_string(e.x) + "," + std::to_string(e.y));
        EXPECT_STREQ(e.element->file, e.file);
        const int side = std::string(e.file) == W ? 512 : 256;
        EXPECT_EQ(e.element->atlasWidth, side);
        EXPECT_EQ(e.element->atlasHeight, side);
        EXPECT_EQ(e.element->x, e.x);
        EXPECT_EQ(e.element->y, e.y);
        EXPECT_EQ(e.element->width, e.w);
        EXPECT_EQ(e.element->height, e.h);
    }
    for (CGUIFont* f : {s.GetBoldFont(), s.GetNormalFont(), s.GetHeadlineFont(), s.m_pCaptionFont,
                        s.m_pCaptionButtonFont})
        EXPECT_EQ(f, nullptr);
}

TEST(Skin, AssignCutsALongNameAt259Characters) {
    CSkinElement longName;
    std::memset(longName.file, 'n', sizeof longName.file);  // not even terminated
    longName.x = 7;
    longName.height = 9;
    CSkinElement e;
    e.Assign(longName);
    EXPECT_EQ(std::strlen(e.file), 259u);
    EXPECT_EQ(e.x, 7);
    EXPECT_EQ(e.height, 9);
}

// An installation whose Data folder holds the font files named, each with its own glyph count
// (so the test sees which file a slot loaded); the data folders point into it.
class SkinFontsTest : public ::testing::Test {
protected:
    void WriteFonts(const std::vector<std::pair<std::string, int>>& files) {
        for (const auto& [name, glyphs] : files) {
            std::vector<font_test::TestGlyph> g;
            for (int i = 0; i < glyphs; ++i) g.push_back({static_cast<uint16_t>('A' + i), 5, 9, 1});
            ASSERT_TRUE(m_tree.WriteFile("Data/" + name, FontFileBytes(g)));
        }
        ASSERT_EQ(SetupDataFolders(), 1);
    }
    void UseLayout(const char* szLayout) {
        HKL hkl = LoadKeyboardLayoutA(szLayout, 0);
        ASSERT_NE(hkl, nullptr);
        HKL previous = ActivateKeyboardLayout(hkl, 0);
        if (!m_restore) m_restore = previous;
    }
    void SetUp() override { m_strSavedDir = platform::fs::GetThreadDirectory(); }
    // The data manager mounts once; the next case of the process mounts its own tree.
    void TearDown() override {
        if (m_restore) ActivateKeyboardLayout(m_restore, 0);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
    }
    static void ExpectFont(CGUIFont* f, int glyphs, LONG height, LONG weight) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetFontData()->GetGlyphCount(), glyphs);
        EXPECT_EQ(f->GetFontData()->GetSystemFont().lfHeight, height);
        EXPECT_EQ(f->GetFontData()->GetSystemFont().lfWeight, weight);
    }

    platform::testing::TempInstallTree m_tree;
    HKL m_restore = nullptr;
    std::string m_strSavedDir;
};

TEST_F(SkinFontsTest, TheCodePageChoosesTheFilesHeightsAndWeights) {
    WriteFonts({{"Dodum13.fnt", 1}, {"Dodum13_b.fnt", 2}, {"HYHeadLineM13.fnt", 3}, {"MS PGothic13.fnt", 4}});
    CGUISkin skin;
    UseLayout("00000411");  // Japanese: 932
    EXPECT_EQ(skin.CreateFonts(nullptr, nullptr), 1);
    ExpectFont(skin.GetBoldFont(), 4, 14, 400);
    ExpectFont(skin.GetNormalFont(), 4, 14, 600);
    ExpectFont(skin.GetHeadlineFont(), 3, 13, 400);
    UseLayout("00000412");  // Korean: 949
    EXPECT_EQ(skin.CreateFonts(nullptr, nullptr), 1);
    ExpectFont(skin.GetBoldFont(), 2, 13, 600);
    ExpectFont(skin.GetNormalFont(), 1, 13, 400);
    ExpectFont(skin.GetHeadlineFont(), 3, 13, 400);
}

TEST_F(SkinFontsTest, AMissingBoldFileLeavesOnlyItsSlotNullAndCreatingAgainKeepsTheCaptionSlots) {
    WriteFonts({{"Dodum13.fnt", 1}, {"HYHeadLineM13.fnt", 3}});
    UseLayout("00000409");
    CGUISkin skin;
    auto* caption = new CGUIFont(nullptr, nullptr);
    skin.m_pCaptionFont = caption;  // the skin owns it from here
    EXPECT_EQ(skin.CreateFonts(nullptr, nullptr), 1);
    EXPECT_EQ(skin.GetBoldFont(), nullptr);
    ExpectFont(skin.GetNormalFont(), 1, 13, 400);
    skin.GetNormalFont()->SetColor(0x12345678);  // marks the first font
    EXPECT_EQ(skin.CreateFonts(nullptr, nullptr), 1);
    ASSERT_NE(skin.GetNormalFont(), nullptr);
    EXPECT_EQ(skin.GetNormalFont()->GetColor(), 0xFFFFFFFFu) << "made anew (the old one deleted: AddressSanitizer)";
    EXPECT_EQ(skin.m_pCaptionFont, caption);
    EXPECT_EQ(skin.m_pCaptionButtonFont, nullptr);
}

}  // namespace
