// The edit box on the recording renderer with a real text input object and a fake clock: binding
// the text input on focus, password masking of the text and the composition, the caret's blink
// steps and its place behind the text, the composition moved to the next line, the skin, and the
// thread rule.
#include <kv/base/ThreadRole.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/services/GUISkin.h"
#include "game/services/IMEInput.h"
#include "ui/font/GUIFont.h"
#include "ui/font/GUIFontData.h"
#include "ui/font/GUITextCache.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

using toolkit_test::MouseAt;

// Two syllables of code page 949 (U+AC00 and U+AC01), 12 pixels wide in the test font.
constexpr const char* kSyllableA = "\xB0\xA1";
constexpr const char* kSyllableB = "\xB0\xA2";
// The box's text colour and its inverse (the composition while the caret shows), opaque.
constexpr DWORD kEditTextColour = 0xFFD8DED3u;
constexpr DWORD kEditInvertedColour = 0xFF27212Cu;

// One draw of a frame: a text quad (fan) or a line, its corners and its colour.
struct EditDraw {
    D3DPRIMITIVETYPE type;
    float x0, y0, x1, y1;
    DWORD dwColour;
};

// The caret of a frame, or none.
struct EditCaret {
    bool bShown = false;
    int x = 0, yTop = 0, yBottom = 0;
    DWORD dwColour = 0;
};

class EditBoxTest : public texture_test::RecordRendererFixture<toolkit_test::ManagerResetTest> {
protected:
    void SetUp() override {
        RecordRendererFixture::SetUp();
        GUI::GetEditCaretClock() = CEditCaretClock{};
        m_ime.m_nCodePage = 949;
        GUI::g_pIMEInput = &m_ime;
        // The skin's atlas as a loaded texture (one texel), so the boxes find their pictures.
        GUI::g_pGUITextureManager.reset(CreateTextureManager());
        auto* pTexture = new CTexture;
        ASSERT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture), D3D_OK);
        ASSERT_GE(GUI::g_pGUITextureManager->AddEntry(pTexture, D3DPOOL_MANAGED, "UI/Temp/Window.dds", ""),
                  0);
        // ASCII 7 x 13, "*" 5 wide, the two syllables 12 wide.
        std::vector<font_test::TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c)
            glyphs.push_back({c, static_cast<uint8_t>(c == '*' ? 5 : 7), 13, 3});
        glyphs.push_back({0xB0A1, 12, 13, 3});
        glyphs.push_back({0xB0A2, 12, 13, 3});
        ASSERT_TRUE(m_tree.WriteFile("Data/edit.fnt", font_test::FontFileBytes(glyphs)));
        m_pFont = std::make_unique<CGUIFont>(&m_renderer, nullptr);
        ASSERT_EQ(m_pFont->Load(m_tree.NativePath("Data/edit.fnt").c_str(), "Dodum", 13, 1), 1);
    }
    void TearDown() override {
        m_pFont.reset();
        GUI::GetEditCaretClock() = CEditCaretClock{};
        RecordRendererFixture::TearDown();
    }

    // A top-level box with the test font.
    void MakeBox(CGUIEditBox& box, const char* szText, DWORD dwStyle, int l, int t, int r, int b) {
        CRectangle rc(l, t, r, b);
        ASSERT_EQ(box.Create(szText, dwStyle, &rc, nullptr, 7, &m_renderer), 1);
        (void)box.SetFont(m_pFont.get());
    }

    // Draws one frame of the window (with an emptied text cache) and returns its text quads and lines.
    std::vector<EditDraw> Frame(CGUIWindow& w) {
        m_pFont->GetTextCache()->Clear();
        const std::size_t nFirst = m_pLog->DrawCount();
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        (void)w.Render(&m_renderer);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        std::vector<EditDraw> draws;
        for (std::size_t i = nFirst; i < m_pLog->DrawCount(); ++i) {
            const platform::d3d::CDrawRecord& d = m_pLog->Draw(i);
            if (d.type != D3DPT_TRIANGLEFAN && d.type != D3DPT_LINELIST) continue;
            const auto read = [&](std::size_t nVertex, std::size_t nOffset) {
                float f = 0.0f;
                std::memcpy(&f, d.upVertices.data() + nVertex * d.nStride + nOffset, sizeof f);
                return f;
            };
            DWORD dwColour = 0;
            std::memcpy(&dwColour, d.upVertices.data() + 16, sizeof dwColour);
            if (d.type == D3DPT_LINELIST)
                draws.push_back({d.type, read(0, 0), read(0, 4), read(1, 0), read(1, 4), dwColour});
            else  // a text quad's corners lie half a pixel up and left
                draws.push_back({d.type, read(0, 0) + 0.5f, read(0, 4) + 0.5f, read(2, 0) + 0.5f,
                                 read(2, 4) + 0.5f, dwColour});
        }
        return draws;
    }

    static EditCaret CaretOf(const std::vector<EditDraw>& draws) {
        EditCaret caret;
        for (const EditDraw& d : draws) {
            if (d.type != D3DPT_LINELIST) continue;
            EXPECT_FALSE(caret.bShown) << "one caret a frame";
            EXPECT_EQ(d.x0, d.x1) << "the caret is vertical";
            caret = {true, static_cast<int>(d.x0), static_cast<int>(d.y0), static_cast<int>(d.y1),
                     d.dwColour};
        }
        return caret;
    }

    // The first text quad of the colour, or null.
    static const EditDraw* QuadOf(const std::vector<EditDraw>& draws, DWORD dwColour) {
        for (const EditDraw& d : draws)
            if (d.type == D3DPT_TRIANGLEFAN && d.dwColour == dwColour) return &d;
        return nullptr;
    }

    // True when the last frame laid the string out: the font's cache holds it already.
    bool WasDrawn(const char* szText) {
        CGUITextCache* pCache = m_pFont->GetTextCache();
        const int nBefore = pCache->GetEntryCount();
        (void)pCache->FindOrAdd(szText, m_pFont->GetFontData());
        return pCache->GetEntryCount() == nBefore;
    }

    static std::string EditTextOf(CGUIEditBox& box) {
        char sz[CGUIEditBox::kMaxTextLength + 1];
        EXPECT_EQ(box.GetEditText(sz), 1);
        return sz;
    }

    platform::testing::FakeClock m_clock{1000u * 1000000u};  // 1000 ms
    CIMEInput m_ime;
    platform::testing::TempInstallTree m_tree;
    std::unique_ptr<CGUIFont> m_pFont;
};

TEST_F(EditBoxTest, FocusBindsTheTextInputAndAnotherBoxRebindsIt) {
    CGUIEditBox first, second;
    ASSERT_NO_FATAL_FAILURE(MakeBox(first, "abc", 0, 10, 10, 210, 40));
    ASSERT_NO_FATAL_FAILURE(MakeBox(second, "xyz", 0, 10, 50, 210, 80));
    EXPECT_EQ(first.SetMaxLength(20), 1);
    EXPECT_EQ(first.HasIMEFocus(), 0);

    // Focusing loads the box's text (and its maximum length) into the text input.
    m_ime.m_wstrText = u"stale";
    EXPECT_EQ(first.SetFocus(true), 1);
    EXPECT_EQ(first.HasIMEFocus(), 1);
    EXPECT_EQ(m_ime.m_pFocusEdit, &first);
    EXPECT_EQ(m_ime.m_wstrText, u"abc");
    EXPECT_EQ(m_ime.m_nTextLength, 3);
    EXPECT_EQ(m_ime.m_nMaxLength, 20);
    m_ime.OnChar(8);  // Backspace
    (void)Frame(first);
    EXPECT_EQ(EditTextOf(first), "ab") << "typing continues from the box's text";

    // The second box rebinds; the first keeps its last text.
    EXPECT_EQ(second.SetFocus(true), 1);
    EXPECT_EQ(m_ime.m_pFocusEdit, &second);
    EXPECT_EQ(m_ime.m_wstrText, u"xyz");
    EXPECT_EQ(m_ime.m_nMaxLength, 500);
    EXPECT_EQ(first.HasIMEFocus(), 0);
    m_ime.OnChar('!');
    (void)Frame(first);
    (void)Frame(second);
    EXPECT_EQ(EditTextOf(first), "ab");
    EXPECT_EQ(EditTextOf(second), "xyz!");

    // Losing the focus keeps the binding.
    EXPECT_EQ(second.SetFocus(false), 1);
    EXPECT_EQ(second.IsFocused(), 0);
    EXPECT_EQ(second.HasIMEFocus(), 1);

    // SetEditText on a bound box reaches the text input and survives the next frame; SetText does not.
    EXPECT_EQ(second.SetEditText("new"), 1);
    EXPECT_EQ(m_ime.m_wstrText, u"new");
    EXPECT_EQ(m_ime.m_nTextLength, 3);
    (void)Frame(second);
    EXPECT_EQ(EditTextOf(second), "new");
    EXPECT_EQ(second.SetText("lost"), 1);
    (void)Frame(second);
    EXPECT_EQ(EditTextOf(second), "new");
    // On an unbound box SetEditText is the window text alone.
    EXPECT_EQ(first.SetEditText("kept"), 1);
    EXPECT_EQ(m_ime.m_wstrText, u"new");
    (void)Frame(first);
    EXPECT_EQ(EditTextOf(first), "kept");

    // Two-byte characters go into the text input as one wide character each.
    EXPECT_EQ(first.SetEditText((std::string("a") + kSyllableA).c_str()), 1);
    EXPECT_EQ(first.SetFocus(true), 1);
    EXPECT_EQ(m_ime.m_wstrText, u"a\uAC00");
    EXPECT_EQ(m_ime.m_nTextLength, 3);

    // A text of 300 syllables (600 bytes) keeps 249 whole ones in the window text and the text
    // input alike; no half character becomes a stray one.
    std::string syllables;
    for (int i = 0; i < 300; ++i) syllables += kSyllableA;
    EXPECT_EQ(first.SetEditText(syllables.c_str()), 1);
    EXPECT_EQ(m_ime.m_wstrText, std::u16string(249, u'\uAC00'));
    EXPECT_EQ(m_ime.m_nTextLength, 498);
    (void)Frame(first);
    EXPECT_EQ(EditTextOf(first), syllables.substr(0, 498));
}

TEST_F(EditBoxTest, TheMouseFocusesAndAHiddenParentUnbinds) {
    CGUIWindow dialog;
    toolkit_test::MakeWindow(dialog, 0, 0, 300, 200);
    CGUIEditBox box;
    CRectangle rc(10, 10, 210, 40);
    ASSERT_EQ(box.Create("typed", 0, &rc, &dialog, 3, &m_renderer), 1);
    (void)box.SetFont(m_pFont.get());
    (void)Frame(dialog);

    EXPECT_EQ(dialog.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(50, 20)), 2);
    EXPECT_EQ(box.IsFocused(), 1);
    EXPECT_EQ(box.HasIMEFocus(), 1) << "a press inside focuses through SetFocus, which binds";
    EXPECT_EQ(m_ime.m_wstrText, u"typed");
    (void)dialog.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(250, 150));
    EXPECT_EQ(box.IsFocused(), 0);
    EXPECT_EQ(box.HasIMEFocus(), 1) << "a press outside keeps the binding";

    m_ime.OnChar('!');
    (void)Frame(dialog);
    EXPECT_EQ(dialog.SetState(CGUIWindow::kStateHidden), 1);
    EXPECT_EQ(box.HasIMEFocus(), 0) << "hiding the parent unbinds";
    m_ime.OnChar('?');
    EXPECT_EQ(EditTextOf(box), "typed!") << "the box keeps its last text";
    // Focusing again reloads the text input from the box.
    EXPECT_EQ(dialog.SetState(CGUIWindow::kStateShown), 1);
    EXPECT_EQ(box.SetFocus(true), 1);
    EXPECT_EQ(m_ime.m_wstrText, u"typed!");

    // A bound box that goes away leaves the text input unbound.
    auto pBox = std::make_unique<CGUIEditBox>();
    ASSERT_NO_FATAL_FAILURE(MakeBox(*pBox, "", 0, 0, 0, 100, 20));
    (void)pBox->SetFocus(true);
    ASSERT_EQ(m_ime.m_pFocusEdit, pBox.get());
    pBox.reset();
    EXPECT_EQ(m_ime.m_pFocusEdit, nullptr);
}

TEST_F(EditBoxTest, TheMaximumLengthIsRefusedAbove500AndCountsFromTheNextFocus) {
    struct Case {
        int nLength;
        int nResult;
        int nStored;
    };
    const Case cases[] = {{10, 1, 10}, {500, 1, 500}, {501, 0, 40}, {100000, 0, 40}};
    for (const Case& c : cases) {
        CGUIEditBox box;
        ASSERT_NO_FATAL_FAILURE(MakeBox(box, "", 0, 0, 0, 100, 20));
        EXPECT_EQ(box.GetMaxLength(), 500) << "after construction";
        ASSERT_EQ(box.SetMaxLength(40), 1);
        EXPECT_EQ(box.SetMaxLength(c.nLength), c.nResult) << c.nLength;
        EXPECT_EQ(box.GetMaxLength(), c.nStored) << c.nLength;
        m_ime.m_nMaxLength = 77;
        (void)box.SetFocus(true);
        EXPECT_EQ(m_ime.m_nMaxLength, c.nStored) << "applied when the box takes the focus";
    }

    // The text input refuses typing beyond the bound box's maximum.
    CGUIEditBox box;
    ASSERT_NO_FATAL_FAILURE(MakeBox(box, "abc", 0, 0, 0, 100, 20));
    ASSERT_EQ(box.SetMaxLength(3), 1);
    (void)box.SetFocus(true);
    m_ime.OnChar('d');
    (void)Frame(box);
    EXPECT_EQ(EditTextOf(box), "abc");
}

// A password box shows one "*" per byte of its text and of the composition; its owner still reads
// the real text. A plain box shows both as they are.
TEST_F(EditBoxTest, APasswordMasksEveryByteOfTheTextAndOfTheComposition) {
    const std::string text = std::string("a") + kSyllableA;
    struct Case {
        DWORD dwStyle;
        std::string shownText, shownComposition;
        std::string hiddenText, hiddenComposition;  // must not be drawn
        int nCaretX;
    };
    const Case cases[] = {
        {0x2800, "***", "**", text, kSyllableB, 14 + 15},
        {0x900, text, kSyllableB, "***", "**", 14 + 19},
    };
    for (const Case& c : cases) {
        CGUIEditBox box;
        ASSERT_NO_FATAL_FAILURE(MakeBox(box, text.c_str(), c.dwStyle, 10, 10, 210, 40));
        (void)Frame(box);
        EXPECT_TRUE(WasDrawn(c.shownText.c_str())) << std::hex << c.dwStyle << " unbound";
        EXPECT_FALSE(WasDrawn(c.hiddenText.c_str())) << std::hex << c.dwStyle << " unbound";

        (void)box.SetFocus(true);
        m_ime.SetCompositionText(kSyllableB);
        m_clock.AdvanceMs(200);  // into the caret's shown part
        const std::vector<EditDraw> draws = Frame(box);
        EXPECT_TRUE(WasDrawn(c.shownText.c_str())) << std::hex << c.dwStyle;
        EXPECT_TRUE(WasDrawn(c.shownComposition.c_str())) << std::hex << c.dwStyle;
        EXPECT_FALSE(WasDrawn(c.hiddenText.c_str())) << std::hex << c.dwStyle;
        EXPECT_FALSE(WasDrawn(c.hiddenComposition.c_str())) << std::hex << c.dwStyle;
        EXPECT_EQ(EditTextOf(box), text + kSyllableB) << "the committed text and then the composition";
        const EditCaret caret = CaretOf(draws);
        EXPECT_TRUE(caret.bShown);
        EXPECT_EQ(caret.x, c.nCaretX) << "behind the text as shown";
        m_ime.SetCompositionText("");
    }
}

// A bound box's whole text selected: drawn in the inverted colour (not the text colour), replaced
// by the next character typed; clicking into the box again ends the selection. An unbound box or
// an empty text has nothing to select.
TEST_F(EditBoxTest, ASelectedTextIsDrawnInvertedAndTheNextCharacterReplacesIt) {
    CGUIEditBox box;
    ASSERT_NO_FATAL_FAILURE(MakeBox(box, "kept", 0, 10, 10, 210, 40));
    EXPECT_EQ(box.SelectWholeText(), 0) << "unbound";
    (void)box.SetFocus(true);
    ASSERT_EQ(box.SelectWholeText(), 1);
    EXPECT_EQ(box.IsWholeTextSelected(), 1);
    std::vector<EditDraw> draws = Frame(box);
    EXPECT_NE(QuadOf(draws, kEditInvertedColour), nullptr) << "the selected text stands out";

    m_ime.OnChar('n');
    m_ime.OnChar('e');
    EXPECT_EQ(EditTextOf(box), "ne");
    EXPECT_EQ(box.IsWholeTextSelected(), 0);
    draws = Frame(box);
    EXPECT_NE(QuadOf(draws, kEditTextColour), nullptr);
    EXPECT_EQ(QuadOf(draws, kEditInvertedColour), nullptr) << "a typed text is plain again";

    // Selected again, then the box clicked into: the text stays and typing goes behind it.
    ASSERT_EQ(box.SelectWholeText(), 1);
    (void)box.SetFocus(true);
    EXPECT_EQ(box.IsWholeTextSelected(), 0);
    m_ime.OnChar('w');
    EXPECT_EQ(EditTextOf(box), "new");

    (void)box.SetEditText("");
    EXPECT_EQ(box.SelectWholeText(), 0) << "an empty text";
}

// Wiping a password box empties it and overwrites the bound text input's copies.
TEST_F(EditBoxTest, WipingLeavesNoByteOfTheTextInTheBoxOrTheTextInput) {
    CGUIEditBox box;
    ASSERT_NO_FATAL_FAILURE(
        MakeBox(box, "", CGUIEditBox::kStylePassword | CGUIEditBox::kStyleOneLine, 10, 10, 210, 40));
    (void)box.SetFocus(true);
    for (const char c : std::string("hunter2")) m_ime.OnChar(static_cast<unsigned char>(c));
    ASSERT_EQ(EditTextOf(box), "hunter2");
    box.WipeText();
    EXPECT_EQ(EditTextOf(box), "");
    EXPECT_EQ(std::string(m_ime.m_szText, sizeof m_ime.m_szText).find("hunter"), std::string::npos);
    EXPECT_TRUE(m_ime.m_wstrText.empty());
}

// The clock starts at 1000 ms: the first frame hides the caret and sets the next step to 1600.
TEST_F(EditBoxTest, TheCaretShowsFor450AndHidesFor150OfEvery600Milliseconds) {
    CGUIEditBox box;
    ASSERT_NO_FATAL_FAILURE(MakeBox(box, "ab", 0, 10, 10, 210, 40));
    (void)box.SetFocus(true);
    m_ime.SetCompositionText(kSyllableA);
    struct Step {
        uint64_t nMs;
        bool bShown;
    };
    const Step steps[] = {{1000, false}, {1150, false}, {1151, true}, {1600, true},
                          {1601, false}, {1751, false}, {1752, true}, {2201, true},
                          {2202, false}, {5000, false}, {5151, true}, {5600, true}};
    // The text rectangle is (14, 12, 206, 38); "ab" is 14 wide; one line of 13 centred in 26.
    for (const Step& step : steps) {
        m_clock.SetMs(step.nMs);
        const std::vector<EditDraw> draws = Frame(box);
        const EditCaret caret = CaretOf(draws);
        EXPECT_EQ(caret.bShown, step.bShown) << step.nMs << " ms";
        EXPECT_EQ(GUI::GetEditCaretClock().bVisible, step.bShown) << step.nMs << " ms";
        const EditDraw* pInverted = QuadOf(draws, kEditInvertedColour);
        const EditDraw* pComposition = pInverted;
        if (step.bShown) {
            EXPECT_EQ(caret.x, 28) << step.nMs;
            EXPECT_EQ(caret.yTop, 18) << step.nMs;
            EXPECT_EQ(caret.yBottom, 31) << step.nMs;
            EXPECT_EQ(caret.dwColour, kEditTextColour) << step.nMs;
            ASSERT_NE(pInverted, nullptr) << "the composition inverted while the caret shows, " << step.nMs;
        } else {
            EXPECT_EQ(pInverted, nullptr) << step.nMs;
            // The text and then the composition, both in the text colour.
            const EditDraw* pText = QuadOf(draws, kEditTextColour);
            ASSERT_NE(pText, nullptr);
            EXPECT_EQ(pText->x0, 14.0f);
            pComposition = nullptr;
            for (const EditDraw& d : draws)
                if (d.type == D3DPT_TRIANGLEFAN && d.dwColour == kEditTextColour && d.x0 == 28.0f)
                    pComposition = &d;
            ASSERT_NE(pComposition, nullptr) << step.nMs;
        }
        EXPECT_EQ(pComposition->x0, 28.0f) << "the composition stands at the caret, " << step.nMs;
        EXPECT_EQ(pComposition->x1 - pComposition->x0, 12.0f) << step.nMs;
    }

    // Across the 32-bit wrap of the tick count the caret hides once for less than one period and
    // then blinks again.
    GUI::GetEditCaretClock() = CEditCaretClock{};
    int nHiddenRun = 0, nLongestHiddenRun = 0, nShownAfterWrap = 0;
    for (uint64_t nMs = 0xFFFFF000u; nMs < 0x100000000u + 3000u; nMs += 10) {
        const bool bShown = GUI::StepEditCaret(static_cast<DWORD>(nMs));
        nHiddenRun = bShown ? 0 : nHiddenRun + 10;
        nLongestHiddenRun = std::max(nLongestHiddenRun, nHiddenRun);
        if (bShown && nMs > 0x100000000u) ++nShownAfterWrap;
    }
    EXPECT_LE(nLongestHiddenRun, 750);
    EXPECT_GT(nShownAfterWrap, 150)
        << "three seconds after the wrap it shows about three quarters of the time";
}

// Wrapped boxes (no 0x800): the text rectangle of a box at the origin, 60 x 100, is (4, 2, 56, 98),
// 52 wide; ASCII is 7 wide, so a line holds 7 characters.
TEST_F(EditBoxTest, InAWrappedBoxTheCaretFollowsTheLastLineAndAWideCompositionStartsTheNext) {
    const std::string four = std::string(kSyllableA) + kSyllableB + kSyllableA + kSyllableB;  // 48 wide
    struct Case {
        const char* szWhat;
        DWORD dwStyle;
        const char* szText;
        std::string composition;
        int x, y;  // the caret's top
    };
    const Case cases[] = {
        {"behind the second line", 0x100, "abcdefghij", kSyllableA, 4 + 21, 2 + 13},
        {"a composition that does not fit starts the next line", 0x100, "abcdefghij", four, 4, 2 + 26},
        {"one line of text, the composition fits", 0x100, "ab", std::string(kSyllableA) + kSyllableB, 4 + 14,
         2},
        {"a line feed ends a line", 0x100, "ab\ncd", kSyllableA, 4 + 14, 2 + 13},
        {"a password alone is wrapped too: ten stars a line", 0x2000, "abcdefghijk", kSyllableA, 4 + 5,
         2 + 13},
        {"one line: the caret is centred and never moves down", 0x900, "abc", four, 4 + 21,
         2 + (96 - 13) / 2},
    };
    for (const Case& c : cases) {
        CGUIEditBox box;
        ASSERT_NO_FATAL_FAILURE(MakeBox(box, c.szText, c.dwStyle, 0, 0, 60, 100));
        (void)box.SetFocus(true);
        m_ime.SetCompositionText(c.composition.c_str());
        m_clock.SetMs(1300);
        GUI::GetEditCaretClock() = CEditCaretClock{1600, true};
        const std::vector<EditDraw> draws = Frame(box);
        const EditCaret caret = CaretOf(draws);
        ASSERT_TRUE(caret.bShown) << c.szWhat;
        EXPECT_EQ(caret.x, c.x) << c.szWhat;
        EXPECT_EQ(caret.yTop, c.y) << c.szWhat;
        EXPECT_EQ(caret.yBottom, c.y + 13) << c.szWhat;
        const EditDraw* pComposition = QuadOf(draws, kEditInvertedColour);
        ASSERT_NE(pComposition, nullptr) << c.szWhat;
        EXPECT_EQ(pComposition->x0, static_cast<float>(c.x)) << c.szWhat;
        EXPECT_EQ(pComposition->y0, static_cast<float>(c.y))
            << "the composition stands at the caret: " << c.szWhat;
        m_ime.SetCompositionText("");
    }
}

// Without any font (the skin's fonts are not made) the box still follows the text input and draws
// no text and no caret.
TEST_F(EditBoxTest, WithoutAFontTheBoxKeepsItsTextAndDrawsNoCaret) {
    ASSERT_EQ(g_GUISkin.GetNormalFont(), nullptr);
    CGUIEditBox box;
    CRectangle rc(0, 0, 60, 100);
    ASSERT_EQ(box.Create("ab\ncd", 0x100, &rc, nullptr, 1, &m_renderer), 1);
    (void)box.SetFocus(true);
    m_ime.SetCompositionText(kSyllableA);
    m_clock.SetMs(1300);
    GUI::GetEditCaretClock() = CEditCaretClock{1600, true};
    const std::vector<EditDraw> draws = Frame(box);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(EditTextOf(box), std::string("ab\ncd") + kSyllableA);
}

TEST_F(EditBoxTest, CreateEnableAndTheTextFormatFollowTheStyle) {
    struct FormatRow {
        DWORD dwStyle, dwFormat;
    };
    const FormatRow formats[] = {{0x900, 0x248}, {0, 0x208},     {0x200, 0x210},  {0x400, 0x220},
                                 {0x600, 0x210}, {0xA00, 0x250}, {0x2000, 0x208}, {0x2C00, 0x260}};
    for (const FormatRow& row : formats)
        EXPECT_EQ(EditTextFormat(row.dwStyle), row.dwFormat) << std::hex << row.dwStyle;

    CGUIEditBox plain, password;
    EXPECT_EQ(plain.GetStyle(), 0x900u);
    EXPECT_EQ(plain.GetTextRed(), 216);
    EXPECT_EQ(plain.GetTextGreen(), 222);
    EXPECT_EQ(plain.GetTextBlue(), 211);
    CRectangle rc(0, 0, 100, 24);
    ASSERT_EQ(plain.Create("", 0, &rc, nullptr, 1, &m_renderer), 1);
    ASSERT_EQ(password.Create("", 0x2000, &rc, nullptr, 2, &m_renderer), 1);
    EXPECT_EQ(plain.GetStyle(), 0x904u) << "style 0 keeps 0x900; a frame draws no background of its own";
    EXPECT_EQ(password.GetStyle(), 0x2004u) << "another style replaces 0x900";
    EXPECT_EQ(plain.GetBorderWidth(), 5);
    EXPECT_EQ(plain.GetBorderHeight(), 5);
    const auto topLeft = [&]() {
        const CGUIUVRect& uv = plain.GetPiece(CGUIFrameWindow::kPieceTopLeft)->GetUV();
        return std::pair<float, float>(uv.m_fTopLeftU * 512.0f, uv.m_fTopLeftV * 512.0f);
    };
    EXPECT_EQ(topLeft(), (std::pair<float, float>(12.0f, 0.0f))) << "the normal picture";
    EXPECT_EQ(plain.Enable(0), 1);
    EXPECT_EQ(plain.IsEnabled(), 0);
    EXPECT_EQ(topLeft(), (std::pair<float, float>(12.0f, 12.0f))) << "the disabled picture";
    EXPECT_EQ(plain.Enable(1), 1);
    EXPECT_EQ(topLeft(), (std::pair<float, float>(12.0f, 0.0f)));

    CGUIEditBox flat;
    CRectangle rcFlat(0, 0, 100, 0);
    EXPECT_EQ(flat.Create("", 0, &rcFlat, nullptr, 3, &m_renderer), 0);
    EXPECT_TRUE(flat.GetChildren().empty());

    // A hidden box draws nothing and reports 3.
    (void)plain.SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(plain.Render(&m_renderer), 3);
}

#if defined(KV_VALIDATE) && KV_VALIDATE
// The edit box reports a call from a thread other than the interface's.
std::vector<std::string> s_editWrongThreadFiles;

TEST_F(EditBoxTest, CallsFromAnotherThreadAreReported) {
    CGUIEditBox box;
    ASSERT_NO_FATAL_FAILURE(MakeBox(box, "abc", 0, 0, 0, 100, 20));
    s_editWrongThreadFiles.clear();
    platform::SetThreadRoleFailureHandler(
        [](const char*, const char* szFile, int) { s_editWrongThreadFiles.emplace_back(szFile); });
    bool bReported[3] = {};
    const auto reportedHere = [] {
        bool b = false;
        for (const std::string& f : s_editWrongThreadFiles)
            b = b || f.find("GUIEditBox.cpp") != std::string::npos;
        s_editWrongThreadFiles.clear();
        return b;
    };
    std::thread([&] {
        (void)box.SetFocus(true);
        bReported[0] = reportedHere();
        (void)box.SetEditText("x");
        bReported[1] = reportedHere();
        (void)box.Render(nullptr);
        bReported[2] = reportedHere();
    }).join();
    platform::SetThreadRoleFailureHandler(nullptr);
    EXPECT_TRUE(bReported[0]) << "SetFocus";
    EXPECT_TRUE(bReported[1]) << "SetEditText";
    EXPECT_TRUE(bReported[2]) << "Render";
}
#endif

}  // namespace
