// The heads-up display's digits, gauges and status panels, the ready banner, the slide notice and
// the team roster on the recording renderer: which atlas cells are drawn where.
#include <kv/fs/CurrentDir.h>
#include <kv/testing/FakeClock.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/leveldata/ControlDevice.h"
#include "game/leveldata/ControlPoint.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "net/services/BattleNotice.h"
#include "net/services/CommandServices.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "screens/ingame/GameReadyWnd.h"
#include "screens/ingame/HudIndicators.h"
#include "screens/ingame/HudPanelReaders.h"
#include "screens/ingame/HudPanelState.h"
#include "screens/ingame/HudWnd.h"
#include "screens/ingame/SlideNoticeWnd.h"
#include "screens/ingame/TeamRosterWnd.h"
#include "screens/ingame/tests/IngameTestSupport.h"
#include "screens/shop/ItemDrawing.h"
#include "ui/font/GUIText.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/panels/tests/PanelTestSupport.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

// A drawn atlas cell: the bound texture, its top-left texel in an atlas of the side, and its
// screen rectangle.
struct CSprite {
    // The address of the device texture bound at the draw. The tests compare it by identity, which
    // is how they tell which atlas a cell came from.
    const IDirect3DBaseTexture8* pTexture;
    int u, v;
    // Whole-pixel screen position: the recorded corners sit half a pixel to the upper left, and
    // SpritesSince adds that half back so expected values can be written as layout numbers.
    float x, y, w, h;
    // The colour of the top-left corner, with alpha in the high byte, so a shift right by 24
    // yields the opacity.
    unsigned colour;
};

// Shared ground for the cases below. A test notes the recorder's draw count, calls one drawing
// method, turns the new draws into CSprite records with SpritesSince and narrows them with Of to
// one texture and, if wanted, one texel row. The atlases are separate textures so that the bound
// pointer alone identifies the source, and positions are checked against literal layout numbers.
class HudPanelsTest : public panels_test::PanelRendererFixture<::testing::Test> {
protected:
    void SetUp() override {
        PanelRendererFixture::SetUp();
        // The window list is global, so it is emptied before the test and again in TearDown;
        // windows created by one case must not be found by the next.
        GUI::g_GUIWindowList.clear();
        GUI::g_pGUITextureManager.reset(CreateTextureManager());
        ASSERT_TRUE(InitScript());
        // The script variables name the same three files that are registered just below. The four
        // backslashes shrink twice: C++ leaves two in the script text, and the script's own string
        // escape leaves one, which gives the path passed to AddUiTexture.
        ASSERT_STREQ(RunScriptString("tex6 = 'UI\\\\Temp\\\\Ready.dds' tex18 = 'UI\\\\Temp\\\\Digits.dds' "
                                     "tex38 = 'UI\\\\Temp\\\\Notice.dds'"),
                     "::PROCESS SUCCESS");
        m_pReadyPanel = AddUiTexture("UI\\Temp\\Ready.dds");
        m_pDigits = AddUiTexture("UI\\Temp\\Digits.dds");
        m_pNoticePicture = AddUiTexture("UI\\Temp\\Notice.dds");
        m_pWindow04 = AddUiTexture("UI/Temp/Window04.dds");
        m_pWindow06 = AddUiTexture("UI/Temp/Window06.dds");
        // At 1024 by 768 the display's scale is 1 in both directions, because the scale factors
        // are the screen size divided by these two numbers. Expected coordinates can therefore be
        // plain layout pixels.
        m_renderer.m_d3dsdBackBuffer.Width = 1024;
        m_renderer.m_d3dsdBackBuffer.Height = 768;
        // One texture per atlas, so that no two can be confused in Of. Of the paged arrays just
        // page 0 is filled here; the test of the weapon bar's pictures adds the other icon pages
        // itself.
        m_atlases.pMain = MakeTexture();
        m_atlases.pSecond = MakeTexture();
        m_atlases.pLevels = MakeTexture();
        m_atlases.pCapture = MakeTexture();
        m_atlases.pWeaponNames[0] = MakeTexture();
        m_atlases.pWeaponIcons[0] = MakeTexture();
        m_atlases.pEquipNames[0] = MakeTexture();
        m_atlases.pEquipPictures[0] = MakeTexture();
        // The frame time is a global that many cases overwrite to drive animations by a known
        // step; TearDown puts this value back.
        m_fSavedFrameTime = g_fFrameTime;
        ingame_test::LocalSoldierExists() = false;
    }
    void TearDown() override {
        // Several cases point this global at m_session, a member of the fixture. It must be
        // cleared here, before the fixture and the session inside it are destroyed.
        g_pClientSession = nullptr;
        g_fFrameTime = m_fSavedFrameTime;
        ingame_test::LocalSoldierExists() = false;
        ResetAllSlots(nullptr);
        GUI::g_GUIWindowList.clear();
        (void)m_renderer.SetTexture(0, nullptr);
        // The manager is dropped after the window list has been emptied and texture stage 0
        // unbound, and before the base fixture takes down the renderer.
        GUI::g_pGUITextureManager.reset();
        PanelRendererFixture::TearDown();
    }
    // Gives the device texture behind an atlas, for comparison with CSprite::pTexture. The
    // downcast is unchecked, so the argument must be a non-null texture whose real type is
    // CTexture.
    static const IDirect3DBaseTexture8* Device(CBaseTexture* pTexture) {
        return static_cast<CTexture*>(pTexture)->m_pTexture;
    }
    // Every sprite drawn since draw k (text quads are fans and left out).
    std::vector<CSprite> SpritesSince(std::size_t k, int nSide = 512) const {
        std::vector<CSprite> out;
        for (std::size_t i = k; i < m_pLog->DrawCount(); ++i) {
            // Panel cells are drawn as triangle strips and text as fans, so the primitive type is
            // enough to separate them.
            if (m_pLog->Draw(i).type != D3DPT_TRIANGLESTRIP) continue;
            const panels_test::CCorner c = panels_test::TopLeftOf(*m_pLog, i);
            // In a four-corner strip corner 3 lies diagonally opposite the top-left corner, so the
            // difference of the two gives width and height.
            const panels_test::CCorner r = panels_test::CornerOf(*m_pLog, i, 3);
            // Texture coordinates become texels by multiplying with the atlas side; adding 0.5
            // before the truncating cast rounds to the nearest texel. For a side of 512, a u of
            // 0.578125 becomes 296. With the wrong side the texels come out scaled, so callers
            // pass 256 for a smaller grid.
            out.push_back({BoundAt(i), static_cast<int>(c.u * nSide + 0.5f),
                           static_cast<int>(c.v * nSide + 0.5f), c.x + 0.5f, c.y + 0.5f, r.x - c.x, r.y - c.y,
                           c.colour});
        }
        return out;
    }
    // Keeps the sprites of one texture in drawing order. A negative v accepts any texel row;
    // otherwise the top edge must match exactly, which works because v has been rounded to an
    // integer.
    static std::vector<CSprite> Of(const std::vector<CSprite>& sprites, const IDirect3DBaseTexture8* pTexture,
                                   int v = -1) {
        std::vector<CSprite> out;
        for (const CSprite& s : sprites)
            if (s.pTexture == pTexture && (v < 0 || s.v == v)) out.push_back(s);
        return out;
    }
    // No quad of any recorded draw reads outside its texture's coordinates 0..1.
    bool AllInsideTheirAtlases(std::size_t k) const {
        for (std::size_t i = k; i < m_pLog->DrawCount(); ++i) {
            if (m_pLog->Draw(i).type != D3DPT_TRIANGLESTRIP) continue;
            // The four corners are tested one by one, so a cell that starts inside the atlas but
            // ends past its edge is caught too. An empty range gives true, so a caller must also
            // make sure that something was drawn.
            for (std::size_t c = 0; c < 4; ++c) {
                const panels_test::CCorner p = panels_test::CornerOf(*m_pLog, i, c);
                if (p.u < 0.0f || p.u > 1.0f || p.v < 0.0f || p.v > 1.0f) return false;
            }
        }
        return true;
    }

    CHudAtlases m_atlases;
    // The session the global pointer is aimed at by the cases that need a room; the others run
    // with no session.
    CClientSession m_session;
    // These five are textures registered under file names, for windows that look up their pictures
    // themselves, unlike the atlases, which are handed to the drawing methods as an argument.
    const IDirect3DBaseTexture8* m_pReadyPanel = nullptr;
    const IDirect3DBaseTexture8* m_pDigits = nullptr;
    const IDirect3DBaseTexture8* m_pNoticePicture = nullptr;
    const IDirect3DBaseTexture8* m_pWindow04 = nullptr;
    const IDirect3DBaseTexture8* m_pWindow06 = nullptr;
    float m_fSavedFrameTime = 0.0f;
};

// Padding 0 draws the bare number from x on, 1 fills up with leading zeros, and 2 leaves the zeros
// out but keeps their room. In style 0, whose digits are 8 pixels apart, a 7 lands at 100, 116 and
// 116 for the three modes. Cells follow from the digit: 226 + 10 * 7 = 296 in style 0, and 226 +
// 25 * 7 = 401 in style 5.
TEST_F(HudPanelsTest, DigitsByValueStyleAndPadding) {
    struct Row {
        int nValue, nStyle, nPadding;
        std::vector<std::pair<int, float>> cells;  // (u, x) of each drawn digit, left to right
    };
    const Row rows[] = {
        {7, 0, 0, {{296, 100.0f}}},
        {7, 0, 1, {{226, 100.0f}, {226, 108.0f}, {296, 116.0f}}},
        {7, 0, 2, {{296, 116.0f}}},
        {45, 2, 2, {{306, 118.0f}, {326, 136.0f}}},
        {105, 1, 0, {{242, 100.0f}, {226, 114.0f}, {306, 128.0f}}},
        {7, 5, 1, {{226, 100.0f}, {401, 123.0f}}},
        {7, 5, 2, {{401, 123.0f}}},
        {0, 3, 0, {{226, 100.0f}}},
        {0, 4, 1, {{318, 100.0f}, {318, 117.0f}, {318, 134.0f}}},
        {123, 5, 1, {}},   // wider than the style's two digits
        {1000, 0, 1, {}},  // wider than three digits
        {-3, 1, 1, {}},
        {5, 6, 1, {}},  // no such style
    };
    for (const Row& row : rows) {
        const std::size_t k = m_pLog->DrawCount();
        CHudWnd::DrawDigits(row.nValue, 100.0f, 50.0f, 1.0f, 1.0f, row.nStyle, row.nPadding, -1);
        const std::vector<CSprite> sprites = SpritesSince(k);
        // The sizes must agree before the loop runs, since it indexes both lists with the same i.
        // For the rows with no cells this is the whole check: such a value draws nothing at all,
        // not a cut-off number.
        ASSERT_EQ(sprites.size(), row.cells.size())
            << row.nValue << " style " << row.nStyle << " padding " << row.nPadding;
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            EXPECT_EQ(sprites[i].u, row.cells[i].first) << row.nValue << " digit " << i;
            EXPECT_FLOAT_EQ(sprites[i].x, row.cells[i].second) << row.nValue << " digit " << i;
            EXPECT_FLOAT_EQ(sprites[i].y, 50.0f);
        }
    }
}

// Digit cells of the big number are 47 texels wide, so digit 7 starts at 329. The scale applies to
// the position as well as the size: at x 100 and scale 2 the tens go to 200, the ones to (100 +
// 49) * 2 = 298, and each is 94 wide.
TEST_F(HudPanelsTest, BigNumbersDrawOneOrTwoDigits) {
    CGameReadyWnd banner;
    ASSERT_EQ(banner.Create(&m_renderer), 1);
    std::size_t k = m_pLog->DrawCount();
    banner.DrawNumber(&m_renderer, 7, 100.0f, 200.0f, 1.0f, 1.0f);
    std::vector<CSprite> s = SpritesSince(k);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].pTexture, m_pDigits);
    EXPECT_EQ(s[0].u, 47 * 7);
    EXPECT_EQ(s[0].v, 154);
    EXPECT_FLOAT_EQ(s[0].x, 100.0f);
    EXPECT_FLOAT_EQ(s[0].w, 47.0f);
    EXPECT_FLOAT_EQ(s[0].h, 75.0f);

    k = m_pLog->DrawCount();
    banner.DrawNumber(&m_renderer, 12, 100.0f, 200.0f, 2.0f, 1.0f);
    s = SpritesSince(k);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].u, 47);
    EXPECT_FLOAT_EQ(s[0].x, 200.0f);
    EXPECT_EQ(s[1].u, 94);
    EXPECT_FLOAT_EQ(s[1].x, 298.0f) << "x + 49, scaled";
    EXPECT_FLOAT_EQ(s[1].w, 94.0f);

    // Values outside 0 to 99 draw nothing; -1 and 100 are the first ones past either end.
    for (int nValue : {-1, 100, 150}) {
        k = m_pLog->DrawCount();
        banner.DrawNumber(&m_renderer, nValue, 100.0f, 200.0f, 1.0f, 1.0f);
        EXPECT_TRUE(SpritesSince(k).empty()) << nValue;
    }
}

// Both gauges have nine segments, over 0 to 1000 for health and 0 to 100 for stamina. Health 500
// gives 500 / 1000 * 9 = 4.5 and so five segments, and stamina 50 does the same. Values past
// either end are held to zero or nine.
TEST_F(HudPanelsTest, WeaponPanelGaugesAndCounts) {
    struct Row {
        int nHealth;
        float fStamina;
        int nReserve;
        std::size_t nHealthSegments, nStaminaSegments;
        bool bCounts;
    };
    const Row rows[] = {
        {1000, 50.0f, 30, 9, 5, true},   // 4.5 segments round away from zero
        {500, 100.0f, -1, 5, 9, false},  // a negative reserve shows no counts and no separator
        {0, 0.0f, 0, 0, 0, true},
        {-40, 250.0f, 12, 0, 9, true},  // out-of-range values clamp to the gauge
    };
    for (const Row& row : rows) {
        CHudSoldierView soldier;
        soldier.bSession = true;
        soldier.bHasWeapon = true;
        soldier.nLoaded = 25;
        soldier.nReserve = row.nReserve;
        soldier.nHealth = row.nHealth;
        soldier.fStamina = row.fStamina;
        soldier.nWeaponNumber = 5;
        soldier.nBranch = 4;
        const std::size_t k = m_pLog->DrawCount();
        CHudWnd::DrawWeaponPanel(&m_renderer, 33.0f, 648.0f, 1.0f, 1.0f, m_atlases, soldier);
        const std::vector<CSprite> main = Of(SpritesSince(k), Device(m_atlases.pMain));
        std::size_t nHealth = 0, nStamina = 0, nSeparators = 0, nLoadedDigits = 0, nReserveDigits = 0,
                    nWide = 0;
        for (const CSprite& s : main) {
            // The two gauges share one texel row, so they are told apart by their height on the
            // screen: 70 and 85 pixels below the panel's top.
            if (s.v == 345 && s.y == 648.0f + 70.0f) ++nHealth;
            if (s.v == 345 && s.y == 648.0f + 85.0f) ++nStamina;
            // The segment cell at u 243 turns up just when a gauge has all nine segments, once for
            // either gauge, which is what the sum in the check below counts.
            if (s.v == 345 && s.u == 243) ++nWide;
            if (s.u == 476 && s.v == 151) ++nSeparators;
            // The separator lies in the same texel row as the digits of the loaded count, so it
            // has to be excluded by its u before the digits are counted.
            if (s.v == 151 && s.u != 476) ++nLoadedDigits;
            if (s.v == 185) ++nReserveDigits;
        }
        EXPECT_EQ(nHealth, row.nHealthSegments) << row.nHealth;
        EXPECT_EQ(nStamina, row.nStaminaSegments) << row.fStamina;
        EXPECT_EQ(nWide, (row.nHealthSegments == 9 ? 1u : 0u) + (row.nStaminaSegments == 9 ? 1u : 0u));
        EXPECT_EQ(nSeparators, row.bCounts ? 1u : 0u);
        EXPECT_EQ(nLoadedDigits, row.bCounts ? 2u : 0u) << "25 with room kept for the hundreds";
        // The reserve is written without leading zeros: 30 and 12 give two digits, and 0 still
        // gives one. Only a negative reserve suppresses it, together with the loaded count and the
        // separator.
        EXPECT_EQ(nReserveDigits, row.bCounts ? (row.nReserve >= 10 ? 2u : 1u) : 0u);
        // The branch label of branch 4: the second row's second cell.
        bool bBranch = false;
        for (const CSprite& s : main)
            bBranch |= s.u == 263 + 82 && s.v == 321 + 19 && s.x == 103.0f && s.y == 649.0f;
        EXPECT_TRUE(bBranch);
        const std::vector<CSprite> names = Of(SpritesSince(k), Device(m_atlases.pWeaponNames[0]));
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].u, 105);
        EXPECT_EQ(names[0].v, 17);
    }
}

// The crew's names are written at three quarters of the display's text size, which follows the
// screen's height: at two screen sizes the names' text runs are 0.75 sy as high as the same name at
// the plain scale, and the scale the panel found is back afterwards.
TEST_F(HudPanelsTest, SeatNamesAreWrittenAtThreeQuartersOfTheScreensTextScale) {
    // The range from 0x20 to 0x7E is printable ASCII, so the test name finds a glyph for every
    // letter and its run has a real height to measure.
    std::vector<font_test::TestGlyph> glyphs;
    for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 8, 16, 3});
    // The fonts' temporary installation goes away with the folder it made current.
    char szFolder[260] = {};
    (void)GetCurrentDirectoryA(sizeof szFolder, szFolder);
    // Installing the fonts changes the current directory, which is why it was saved above and is
    // set back right after.
    toolkit_test::MakeSkinFontsFrom(font_test::FontFileBytes(glyphs), &m_renderer);
    (void)SetCurrentDirectoryA(szFolder);
    CHudVehicleView vehicle;
    vehicle.bSession = true;
    vehicle.bHasUnit = true;
    // With a single occupied seat the panel writes a single name, so the size check of one run
    // below also shows that no other text was drawn.
    vehicle.bSeatOccupied[1] = true;
    std::strcpy(vehicle.szSeatName[1], "Gunner");
    // The height of the textured text runs drawn since draw k (the shadow boxes are untextured).
    const auto runHeights = [this](std::size_t k) {
        // Text is found by the opposite filter to SpritesSince: fans with a texture bound. In a
        // fan corner 2 is the one diagonally opposite the first, so the difference in y is the
        // height of the run.
        std::vector<float> heights;
        for (std::size_t i = k; i < m_pLog->DrawCount(); ++i) {
            if (m_pLog->Draw(i).type != D3DPT_TRIANGLEFAN || BoundAt(i) == nullptr) continue;
            heights.push_back(panels_test::CornerOf(*m_pLog, i, 2).y - panels_test::TopLeftOf(*m_pLog, i).y);
        }
        return heights;
    };
    ASSERT_EQ(GUI::BeginText(&m_renderer), 1);
    // The reference height is taken at scale 1 so that the expected heights are plain multiples of
    // it: 0.75 at 768 lines, and 0.75 * 1.5 = 1.125 at 1152 lines.
    g_fTextScale = 1.0f;
    CRectangle plain(0, 0, 200, 40);
    std::size_t k = m_pLog->DrawCount();
    GUI::DrawText(&plain, "Gunner", g_GUISkin.GetHeadlineFont(), 255, 255, 255, 608, -1, -1, -1);
    const std::vector<float> reference = runHeights(k);
    ASSERT_EQ(reference.size(), 1u);
    struct Size {
        UINT nWidth, nHeight;
    };
    for (const Size size : {Size{1024, 768}, Size{1600, 1152}}) {
        const float sx = static_cast<float>(size.nWidth) / 1024.0f,
                    sy = static_cast<float>(size.nHeight) / 768.0f;
        // The panel reads the text scale from this global and changes it while it writes names, so
        // it is set before each call and compared after it. A panel that left its own scale behind
        // would shrink whatever text is drawn next.
        g_fTextScale = sy;
        k = m_pLog->DrawCount();
        CHudWnd::DrawVehiclePanel(&m_renderer, 33.0f, 479.0f, sx, sy, m_atlases, vehicle);
        const std::vector<float> names = runHeights(k);
        ASSERT_EQ(names.size(), 1u) << size.nHeight;
        // One pixel of tolerance leaves room for glyph sizes that are rounded to whole pixels.
        EXPECT_NEAR(names[0], reference[0] * 0.75f * sy, 1.0f) << size.nHeight;
        EXPECT_FLOAT_EQ(g_fTextScale, sy) << "the display's scale is back";
    }
    GUI::EndText(&m_renderer);
    g_fTextScale = 1.0f;
    // The other cases draw with no installation: the gone one's folders are forgotten.
    for (char* szFolder :
         {g_szBaseDir, g_szSystemDir, g_szTextureDir, g_szMusicDir, g_szSoundDir, g_szMapsDir,
          g_szStaticMeshDir, g_szDataDir, g_szAnimationDir, g_szScriptDir, g_szShadersDir})
        szFolder[0] = '\0';
    (void)g_GUISkin.CreateFonts(nullptr, nullptr);
    (void)g_DataManager.finalize();
}

// Two seat weapons side by side: the first must show its picture and a full gauge but no number,
// the second also its count of 8. The last value of each record fills a gauge of six segments, so
// 1.0 gives six and 0.5 gives three.
TEST_F(HudPanelsTest, SeatWeaponsHideTheCountOfUnlimitedWeapons) {
    CHudVehicleView vehicle;
    vehicle.bSession = vehicle.bHasUnit = vehicle.bHasSeat = true;
    vehicle.seatWeapons[0] = {'B', 120, 30000, 1.0f};
    vehicle.seatWeapons[1] = {'G', 8, 20, 0.5f};
    const std::size_t k = m_pLog->DrawCount();
    CHudWnd::DrawSeatWeapons(&m_renderer, 33.0f, 403.0f, 1.0f, 1.0f, m_atlases, vehicle);
    const std::vector<CSprite> main = Of(SpritesSince(k), Device(m_atlases.pMain));
    std::size_t nCounts = 0, nFirstGauge = 0, nSecondGauge = 0;
    bool bFirstPicture = false, bSecondPicture = false;
    for (const CSprite& s : main) {
        if (s.v == 185) {
            ++nCounts;
            // The second weapon's number starts at 190 or further right, so a digit left of that
            // would belong to the first weapon.
            EXPECT_GE(s.x, 33.0f + 157.0f) << "only the second weapon's count";
        }
        // Both gauges use the same cells and are split by x: the first ends before 175 and the
        // second starts at 180 or later. A segment in the gap between would be counted for neither
        // and show up as a wrong total.
        if (s.v == 345 && s.x < 33.0f + 106.0f + 36.0f) ++nFirstGauge;
        if (s.v == 345 && s.x >= 33.0f + 111.0f + 36.0f) ++nSecondGauge;
        bFirstPicture |= s.u == 464 && s.v == 251 && s.x == 47.0f;
        bSecondPicture |= s.u == 464 && s.v == 273 && s.x == 153.0f;
    }
    EXPECT_EQ(nCounts, 3u) << "008 with padding 1";
    EXPECT_EQ(nFirstGauge, 6u);
    EXPECT_EQ(nSecondGauge, 3u);
    EXPECT_TRUE(bFirstPicture);
    EXPECT_TRUE(bSecondPicture);

    vehicle.bHasSeat = false;
    const std::size_t k2 = m_pLog->DrawCount();
    CHudWnd::DrawSeatWeapons(&m_renderer, 33.0f, 403.0f, 1.0f, 1.0f, m_atlases, vehicle);
    EXPECT_TRUE(SpritesSince(k2).empty()) << "no seat record, no panel";
}

// Five rounds give two markers a team, 16 pixels apart. The cell at u 221 is an open marker and
// the one at 234 a won round. With one win the left team's won marker is at 355, the one nearer
// the middle, so that side fills from the inside outwards; the right team, with two wins, has both
// filled.
TEST_F(HudPanelsTest, RoundMarkersAndObjectiveBars) {
    CHudRoundView round;
    round.bSession = true;
    round.nRounds = 5;
    round.nRound = 2;
    round.nWins[0] = 1;
    round.nWins[1] = 2;
    std::size_t k = m_pLog->DrawCount();
    CHudWnd::DrawRoundInfo(&m_renderer, 359.0f, 21.0f, 1.0f, 1.0f, m_atlases, round);
    std::vector<CSprite> markers = Of(SpritesSince(k), Device(m_atlases.pSecond), 274);
    struct Marker {
        int u;
        float x;
    };
    const Marker expected[] = {{221, 339.0f}, {234, 355.0f}, {234, 664.0f}, {234, 680.0f}};
    ASSERT_EQ(markers.size(), std::size(expected));
    for (std::size_t i = 0; i < markers.size(); ++i) {
        EXPECT_EQ(markers[i].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(markers[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(markers[i].y, 78.0f);
    }

    round.nRoomKind = 4;
    round.nTimeLimitSeconds = 600;
    round.nTimeCounter = 150;
    round.nObjectiveSide = 1;
    k = m_pLog->DrawCount();
    CHudWnd::DrawRoundInfo(&m_renderer, 359.0f, 21.0f, 1.0f, 1.0f, m_atlases, round);
    const std::vector<CSprite> second = Of(SpritesSince(k), Device(m_atlases.pSecond));
    std::size_t nBars = 0, nFrames = 0;
    // Starts at a width no bar can have, so the check fails if no partly filled bar was found.
    float fFill = -1.0f;
    std::vector<CSprite> clock;
    for (const CSprite& s : second) {
        // The two empty bars are 155 wide. With a quarter of the time gone the fill is narrower,
        // so here width alone tells fill from bar.
        if (s.v == 345 && s.w == 155.0f) ++nBars;
        if (s.v == 345 && s.w < 155.0f) fFill = s.w;
        if (s.v == 309) ++nFrames;
        if (s.v == 293) clock.push_back(s);
    }
    EXPECT_EQ(nBars, 2u);
    EXPECT_EQ(nFrames, 2u);
    EXPECT_NEAR(fFill, 155.0f * 0.75f, 0.01f) << "the objective side's bar, 1 - 150 / 600";
    // The clock's digit cells are 15 texels wide with the colon after the nine: 3 is at 45 and the
    // colon at 150. On the screen the colon takes 10 pixels where a digit pair takes 15, hence the
    // uneven steps in the positions.
    ASSERT_EQ(clock.size(), 5u) << "02:30";
    const int us[] = {0, 30, 150, 45, 0};
    const float xs[] = {736.0f, 751.0f, 761.0f, 771.0f, 786.0f};
    for (std::size_t i = 0; i < clock.size(); ++i) {
        EXPECT_EQ(clock[i].u, us[i]) << i;
        EXPECT_FLOAT_EQ(clock[i].x, xs[i]) << i;
    }
}

// The clock shows the counter less one as seconds and the part of the second since the tick as
// hundredths: 59 at 500 ms reads 58 and 50. A counter of 1 is the end and reads 00 and 00.
// Hundredths of 50 are one number with digits 17 apart, while 00 is two separate zeros 15 apart.
TEST_F(HudPanelsTest, MissionClockDigitsAndHundredths) {
    // With the fake clock standing still, timeGetTime gives the same value here and inside the
    // panel, so the milliseconds since the tick are exact.
    platform::testing::FakeClock clock(5'000'000'000ull);
    struct Row {
        int nCounter;
        DWORD dwSinceTick;
        std::vector<std::pair<int, float>> cells;  // style-4 digits (u, x) after the minutes' zeros
    };
    const Row rows[] = {
        {59, 0, {{318 + 19 * 5, 499.0f}, {318 + 19 * 8, 516.0f}, {318, 550.0f}, {318, 565.0f}}},
        {59, 500, {{318 + 19 * 5, 499.0f}, {318 + 19 * 8, 516.0f}, {318 + 19 * 5, 550.0f}, {318, 567.0f}}},
        {9, 500, {{318, 499.0f}, {318 + 19 * 8, 516.0f}, {318 + 19 * 5, 550.0f}, {318, 567.0f}}},
        {1, 500, {{318, 499.0f}, {318, 516.0f}, {318, 550.0f}, {318, 565.0f}}},
    };
    for (const Row& row : rows) {
        CHudMissionState mission;
        mission.nCounter = row.nCounter;
        mission.dwTick = timeGetTime() - row.dwSinceTick;
        const std::size_t k = m_pLog->DrawCount();
        CHudWnd::DrawMissionPanel(&m_renderer, 406.0f, 467.0f, 1.0f, 1.0f, m_atlases, &mission);
        const std::vector<CSprite> digits = Of(SpritesSince(k), Device(m_atlases.pSecond), 376);
        // The first two cells are the minutes, zero in these rows, and the row's own cells follow
        // from index 2 on.
        ASSERT_EQ(digits.size(), 2 + row.cells.size()) << row.nCounter << " at " << row.dwSinceTick;
        EXPECT_FLOAT_EQ(digits[0].x, 448.0f);
        EXPECT_FLOAT_EQ(digits[1].x, 465.0f);
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            EXPECT_EQ(digits[2 + i].u, row.cells[i].first) << row.nCounter << " digit " << i;
            EXPECT_FLOAT_EQ(digits[2 + i].x, row.cells[i].second) << row.nCounter << " digit " << i;
        }
    }
    // Past a second the tick moves on: d is taken anew from the new tick.
    CHudMissionState mission;
    mission.nCounter = 30;
    // The panel writes to the state it is given: after 1500 ms the tick becomes the current time,
    // not the old tick plus a second.
    mission.dwTick = timeGetTime() - 1500;
    CHudWnd::DrawMissionPanel(&m_renderer, 406.0f, 467.0f, 1.0f, 1.0f, m_atlases, &mission);
    EXPECT_EQ(mission.dwTick, timeGetTime());
}

// The round and mission panels as the frame reads them: the room record and its slots, the values
// the round-time and bomb lines hand the display, the control points and the device the level
// loader placed.
TEST_F(HudPanelsTest, RoundAndMissionPanelsReadFromTheRoomAndTheHandlersValues) {
    g_pClientSession = &m_session;
    m_session.ownSlot.slotIndex = 2;
    // A slot counts as taken when its slotIndex holds its own number; -1 marks it as free, as the
    // row with nobody holding the device uses further down.
    g_RoomSlots[2].slotIndex = 2;
    g_RoomSlots[2].team = 0;
    g_RoomSlots[2].sideTeam = 0;
    g_RoomSlots[2].roundStats.scoreA = 17;
    ingame_test::LocalSoldierExists() = true;

    struct MarkerRow {
        int nChoice, nWinsA, nWinsB;
        std::size_t nOpen, nWon;
    };
    const MarkerRow markerRows[] = {
        {1, 1, 2, 1, 3},  // 5 rounds: two markers a team
        {2, 3, 0, 5, 3},  // 9 rounds: four a team
        {0, 0, 0, 0, 0},  // a one-round game has none
    };
    for (const MarkerRow& row : markerRows) {
        m_session.room.roomKind = 0;
        // ruleA is a choice, not a number of rounds: 0, 1 and 2 stand for one, five and nine
        // rounds. The markers of a team are half of that rounded down, so 0, 2 and 4. Wins come
        // from entries 8 and 9 of the team numbers.
        m_session.room.ruleA = row.nChoice;
        m_session.room.teamStats[8] = row.nWinsA;
        m_session.room.teamStats[9] = row.nWinsB;
        CHudRoundView round;
        ingame::ReadRoundView(2, &round);
        const std::size_t k = m_pLog->DrawCount();
        CHudWnd::DrawRoundInfo(&m_renderer, 359.0f, 21.0f, 1.0f, 1.0f, m_atlases, round);
        std::size_t nOpen = 0, nWon = 0;
        for (const CSprite& s : Of(SpritesSince(k), Device(m_atlases.pSecond), 274)) {
            nOpen += s.u == 221 ? 1 : 0;
            nWon += s.u == 234 ? 1 : 0;
        }
        EXPECT_EQ(nOpen, row.nOpen) << "round choice " << row.nChoice;
        EXPECT_EQ(nWon, row.nWon) << "round choice " << row.nChoice;
    }

    // Room kind 1: the room's two counters and the own kills.
    m_session.room.roomKind = 1;
    m_session.room.teamStats[0] = 31;
    m_session.room.teamStats[1] = 4;
    CHudRoundView scores;
    ingame::ReadRoundView(2, &scores);
    EXPECT_EQ(scores.nCounters[0], 31);
    EXPECT_EQ(scores.nCounters[1], 4);
    EXPECT_EQ(scores.nLocalKills, 17);

    // Room kind 4: the time setting in minutes, the round-time line's value as the objective's
    // clock, and the half of the slot that holds the device.
    struct ObjectiveRow {
        int nClockValue;
        int nHolder;      // the device's holder value
        int nHolderSide;  // the team half of slot 7, which holds 7 when occupied
        bool bOccupied;
        float fFillX, fFillWidth;  // fFillWidth 0: no fill
        float fClockX;             // 0: no clock
    };
    const ObjectiveRow objectiveRows[] = {
        {150, 7, 1, true, 647.0f, 155.0f * 0.75f, 736.0f},
        {150, 7, 0, true, 231.0f, 155.0f * 0.75f, 232.0f},
        {-1, 7, 0, true, 231.0f, 155.0f, 232.0f},  // no clock line yet: nothing has run
        {150, 7, 1, false, 0.0f, 0.0f, 0.0f},      // nobody holds it
        {150, 3, 1, true, 0.0f, 0.0f, 0.0f},       // another holder value than any slot's
    };
    for (const ObjectiveRow& row : objectiveRows) {
        m_session.room.roomKind = 4;
        m_session.room.ruleC = 10;
        // The elapsed value shortens the bar: 150 of 600 seconds leaves three quarters of 155
        // pixels. A value of -1 counts as nothing elapsed, so the bar is full.
        Hud::SetSecondGameValue(row.nClockValue);
        // The holder's side is found through the slot with this index. The fill and the clock are
        // drawn just when that slot is taken, and on the side its sideTeam names: from 231 for
        // side 0 and from 647 for side 1.
        g_ControlDevice.state[1] = row.nHolder;
        g_RoomSlots[7].slotIndex = row.bOccupied ? 7 : -1;
        g_RoomSlots[7].sideTeam = row.nHolderSide;
        CHudRoundView round;
        ingame::ReadRoundView(2, &round);
        EXPECT_EQ(round.nTimeLimitSeconds, 600);
        const std::size_t k = m_pLog->DrawCount();
        CHudWnd::DrawRoundInfo(&m_renderer, 359.0f, 21.0f, 1.0f, 1.0f, m_atlases, round);
        const CSprite* pFill = nullptr;
        float fClockX = 0.0f;
        // Kept in a named vector because pFill points into it after the loop has ended.
        const std::vector<CSprite> second = Of(SpritesSince(k), Device(m_atlases.pSecond));
        for (const CSprite& s : second) {
            // The fill is recognised by its tint and not by its width, since a full bar is 155
            // wide like the empty one below it.
            if (s.v == 345 && s.colour != 0xFFFFFFFFu) pFill = &s;
            // The first cell of the clock is its leftmost digit; zero means none has been seen
            // yet.
            if (s.v == 293 && fClockX == 0.0f) fClockX = s.x;
        }
        const std::string label = std::to_string(row.nClockValue) + " held by " + std::to_string(row.nHolder);
        if (row.fFillWidth == 0.0f) {
            EXPECT_EQ(pFill, nullptr) << label;
        } else {
            ASSERT_NE(pFill, nullptr) << label;
            EXPECT_FLOAT_EQ(pFill->x, row.fFillX) << label;
            EXPECT_NEAR(pFill->w, row.fFillWidth, 0.01f) << label;
        }
        EXPECT_FLOAT_EQ(fClockX, row.fClockX) << label;
    }
    // The device is a global that TearDown does not reset, so it is put back here.
    g_ControlDevice = ControlDevice{};
    g_RoomSlots[7] = CRoomPlayerSlot{};

    // The mission counter is the bomb line's seconds: a minute or more is a text line, below it
    // the clock's seconds are the counter less one.
    platform::testing::FakeClock clock(7'000'000'000ull);
    struct CounterRow {
        int nBombSeconds;
        int nSecondsU[2];  // the seconds' two style-4 cells (u), or {-1, -1}: no clock
    };
    const CounterRow counterRows[] = {
        {75, {-1, -1}},           {60, {-1, -1}},  {59, {318 + 19 * 5, 318 + 19 * 8}},
        {9, {318, 318 + 19 * 8}}, {1, {318, 318}},
    };
    for (const CounterRow& row : counterRows) {
        Hud::SetBombSeconds(row.nBombSeconds);
        CHudMissionState mission;
        // Half a second past the tick keeps the clock well inside a second, so the tick does not
        // move on while the panel is drawn.
        mission.dwTick = timeGetTime() - 500;
        ingame::ReadMissionState(-1, false, true, 0, &mission);
        EXPECT_EQ(mission.nCounter, row.nBombSeconds);
        const std::size_t k = m_pLog->DrawCount();
        CHudWnd::DrawMissionPanel(&m_renderer, 406.0f, 467.0f, 1.0f, 1.0f, m_atlases, &mission);
        const std::vector<CSprite> digits = Of(SpritesSince(k), Device(m_atlases.pSecond), 376);
        if (row.nSecondsU[0] < 0) {
            EXPECT_TRUE(digits.empty()) << row.nBombSeconds;
            continue;
        }
        // Cells 0 and 1 are the minutes, so the seconds are at 2 and 3. The number of cells is a
        // lower bound because the hundredths are left to the clock's own test.
        ASSERT_GE(digits.size(), 4u) << row.nBombSeconds;
        EXPECT_EQ(digits[2].u, row.nSecondsU[0]) << row.nBombSeconds;
        EXPECT_EQ(digits[3].u, row.nSecondsU[1]) << row.nBombSeconds;
    }

    // The capture part: the current point from the zone the soldier stands in, taken once the own
    // team owns it; the capture picture while side 0 stands still, the bar for side 1; nothing while
    // the ready banner shows or without a soldier.
    ASSERT_EQ(g_GameReadyWnd.Create(&m_renderer), 1);
    ControlPoint own, enemy;
    own.team = 0;
    enemy.team = 1;
    // The level data now points at two locals of this test, so the list has to be cleared before
    // they go out of scope.
    LevelData::ControlPoints = {&own, &enemy};
    Hud::SetBombSeconds(59);
    struct CaptureRow {
        int nZone;
        bool bInZone, bSoldier, bBanner;
        int nSide, nMove;
        int nPictureV;  // the "tex31" cell drawn (v), -1 none
    };
    const CaptureRow captureRows[] = {
        {0, true, true, false, 0, 0, 157},  // the own team's point: the taken picture
        {1, true, true, false, 0, 1, 253},  // side 0 standing: the capture picture
        {1, true, true, false, 0, 2, 391},  // side 0 otherwise: the bar's frame
        {1, true, true, false, 1, 0, 391},  // side 1: the bar
        {1, false, true, false, 0, 0, -1},  // out of the zone
        {1, true, false, false, 0, 0, -1},  // no soldier
        {1, true, true, true, 0, 0, -1},    // the ready banner shows
        {5, true, true, false, 0, 0, -1},   // no such point
        {-1, true, true, false, 0, 0, -1},
    };
    for (const CaptureRow& row : captureRows) {
        g_RoomSlots[2].sideTeam = row.nSide;
        // The banner's state carries over from row to row, so it is set explicitly both ways. The
        // reader looks at the global ready window, which is why that one is created above.
        if (row.bBanner)
            LobbyScreens::ShowReadyBanner(true);
        else
            LobbyScreens::HideReadyBanner();
        CHudMissionState mission;
        mission.dwTick = timeGetTime();
        ingame::ReadMissionState(row.nZone, row.bInZone, row.bSoldier, row.nMove, &mission);
        const std::size_t k = m_pLog->DrawCount();
        CHudWnd::DrawMissionPanel(&m_renderer, 406.0f, 467.0f, 1.0f, 1.0f, m_atlases, &mission);
        const std::vector<CSprite> capture = Of(SpritesSince(k), Device(m_atlases.pCapture));
        const std::string label = "zone " + std::to_string(row.nZone) + " side " + std::to_string(row.nSide) +
                                  " move " + std::to_string(row.nMove);
        if (row.nPictureV < 0) {
            EXPECT_TRUE(capture.empty()) << label;
        } else {
            ASSERT_FALSE(capture.empty()) << label;
            // The first cell from the capture atlas decides which picture it is; further cells may
            // follow it when the bar is drawn.
            EXPECT_EQ(capture.front().v, row.nPictureV) << label;
        }
    }
    LobbyScreens::HideReadyBanner();
    LevelData::ControlPoints.clear();
    // Both values live in the display and outlast the test, so they are returned to a resting
    // state.
    Hud::SetBombSeconds(0);
    Hud::SetSecondGameValue(-1);
}

// A slot opens or closes at 7.5 a second, so 0.1 s moves the chosen one from 0 to 0.75 and the
// other from 1 to 0.25. The unused slot between them takes up no room.
TEST_F(HudPanelsTest, WeaponBarOpensTheChosenSlot) {
    CHudWeaponBar bar;
    bar.bVisible = true;
    bar.fTime = 6.0f;
    bar.nSelection = 2;
    bar.bSlotUsed[0] = bar.bSlotUsed[2] = true;
    bar.fOpen[0] = 1.0f;
    g_fFrameTime = 0.1f;
    const std::size_t k = m_pLog->DrawCount();
    CHudWnd::DrawWeaponBar(&m_renderer, 879.0f, 324.0f, 1.0f, 1.0f, m_atlases, &bar);
    EXPECT_FLOAT_EQ(bar.fOpen[2], 0.75f);
    EXPECT_FLOAT_EQ(bar.fOpen[0], 0.25f);
    const std::vector<CSprite> frames = Of(SpritesSince(k), Device(m_atlases.pMain), 378);
    ASSERT_EQ(frames.size(), 2u);
    // Opening and closing follow different curves. The closing slot gives sin(22.5 degrees) =
    // 0.383 and a scale of 0.599, the opening one 1 - cos(67.5 degrees) = 0.617 and a scale of
    // 0.751.
    const float e0 = std::sin(0.25f * 3.14159265f / 2.0f), e2 = 1.0f - std::cos(0.75f * 3.14159265f / 2.0f);
    const float k0 = 0.35f + 0.65f * e0, k2 = 0.35f + 0.65f * e2;
    EXPECT_NEAR(frames[0].w, 268.0f * k0, 0.01f);
    // The frame shrinks towards its right edge: left edge plus width is 879 + 134 = 1013 whatever
    // the scale.
    EXPECT_NEAR(frames[0].x, 879.0f - 268.0f * (k0 - 0.5f), 0.01f);
    EXPECT_NEAR(frames[1].w, 268.0f * k2, 0.01f);
    EXPECT_NEAR(frames[1].y, 324.0f + 121.0f * k0 + 2.0f, 0.01f) << "below the first slot";
    EXPECT_EQ(frames[0].colour >> 24, 255u) << "opaque while 2 s or more remain";

    // Under two seconds the opacity is the remaining time over 2: 1.0 / 2 * 255 = 127.5, cut to
    // 127.
    bar.fTime = 1.0f;
    const std::size_t k2draws = m_pLog->DrawCount();
    CHudWnd::DrawWeaponBar(&m_renderer, 879.0f, 324.0f, 1.0f, 1.0f, m_atlases, &bar);
    EXPECT_EQ(Of(SpritesSince(k2draws), Device(m_atlases.pMain), 378)[0].colour >> 24, 127u) << "half faded";
}

// A weapon's picture in the bar: its page is the weapon's atlas (ten weapons a page), its cell the
// one the shop and the inventory draw (ItemDrawing); weapons past the display's pages, or of an
// atlas that did not load, draw no picture but keep their frame.
TEST_F(HudPanelsTest, WeaponBarPicturesAreTheShopsCellsOfTheWeaponsPage) {
    for (int i = 1; i < ingame::kIconPages; ++i) m_atlases.pWeaponIcons[i] = MakeTexture();
    CBaseTexture* pMissing = m_atlases.pWeaponIcons[5];
    // A null page stands for an atlas that failed to load; the pointer is kept so the array can be
    // made whole again at the end.
    m_atlases.pWeaponIcons[5] = nullptr;
    struct Row {
        int nIndex;
        int nPage;  // -1: no picture
        int u, v;
    };
    // The page is the index divided by ten, and the rest runs down two columns of five cells, 242
    // wide and 102 high. Weapon 17 is page 1, rest 7, so column 1, row 2: u 242, v 204. Weapon 79
    // is the last cell of the last page, and 80 the first one beyond.
    const Row rows[] = {
        {0, 0, 0, 0},      {3, 0, 0, 306},    {7, 0, 242, 204},
        {17, 1, 242, 204}, {79, 7, 242, 408}, {54, -1, 0, 0},  // its atlas did not load
        {80, -1, 0, 0},                                        // past the pages
        {-2, -1, 0, 0},
    };
    // With no time passing the open slot stays fully open, so the picture is drawn at its full
    // width.
    g_fFrameTime = 0.0f;
    for (const Row& row : rows) {
        CHudWeaponBar bar;
        bar.bVisible = true;
        bar.fTime = 6.0f;
        bar.nSelection = 0;
        bar.bSlotUsed[0] = true;
        bar.fOpen[0] = 1.0f;
        bar.nIconId[0] = row.nIndex;
        const std::size_t k = m_pLog->DrawCount();
        CHudWnd::DrawWeaponBar(&m_renderer, 879.0f, 324.0f, 1.0f, 1.0f, m_atlases, &bar);
        const std::vector<CSprite> sprites = SpritesSince(k);
        EXPECT_EQ(Of(sprites, Device(m_atlases.pMain), 378).size(), 1u) << row.nIndex;
        std::vector<CSprite> pictures;
        for (const CSprite& s : sprites)
            if (s.pTexture != Device(m_atlases.pMain)) pictures.push_back(s);
        if (row.nPage < 0) {
            EXPECT_TRUE(pictures.empty()) << row.nIndex;
            continue;
        }
        ASSERT_EQ(pictures.size(), 1u) << row.nIndex;
        EXPECT_EQ(pictures[0].pTexture, Device(m_atlases.pWeaponIcons[row.nPage])) << row.nIndex;
        // The cell is checked twice: against the shared function, so bar and shop cannot drift
        // apart, and against the literal table, so a change in that function is noticed as well.
        const ItemDrawing::CIconCell cell = ItemDrawing::WeaponIconCell(row.nIndex);
        EXPECT_EQ(pictures[0].u, cell.u) << row.nIndex;
        EXPECT_EQ(pictures[0].v, cell.v) << row.nIndex;
        EXPECT_EQ(pictures[0].u, row.u) << row.nIndex;
        EXPECT_EQ(pictures[0].v, row.v) << row.nIndex;
        EXPECT_NEAR(pictures[0].w, 242.0f, 0.01f) << "fully open: the whole cell";
    }
    m_atlases.pWeaponIcons[5] = pMissing;
}

// Feeds the panels negative counts, values too wide for their digits and indices far past the
// atlases. They may leave a part out or clamp it, but no quad may sample outside its texture.
TEST_F(HudPanelsTest, OutOfRangeValuesNeverReadOutsideTheirAtlases) {
    const std::size_t k = m_pLog->DrawCount();
    CHudVehicleView vehicle;
    vehicle.bSession = vehicle.bHasUnit = vehicle.bHasSeat = true;
    vehicle.nVehicleNumber = 17;
    vehicle.bSeatOccupied[0] = true;
    vehicle.nSeatExp[0] = 2'000'000'000;  // the highest level
    vehicle.seatWeapons[0] = {'C', -5, 10, 7.0f};
    CHudWnd::DrawVehiclePanel(&m_renderer, 33.0f, 479.0f, 1.0f, 1.0f, m_atlases, vehicle);
    CHudWnd::DrawSeatWeapons(&m_renderer, 33.0f, 403.0f, 1.0f, 1.0f, m_atlases, vehicle);
    CHudSoldierView soldier;
    soldier.bSession = true;
    soldier.bHasWeapon = true;
    soldier.nLoaded = -7;
    soldier.nReserve = 4000;
    soldier.nWeaponNumber = 150 * 120;
    soldier.nBranch = 150;
    soldier.nStance = 9;
    CHudWnd::DrawWeaponPanel(&m_renderer, 33.0f, 648.0f, 1.0f, 1.0f, m_atlases, soldier);
    CHudRoundView round;
    round.bSession = true;
    round.nRounds = 5;
    round.nRound = 3;
    round.nWins[0] = 12;
    round.nWins[1] = -4;
    round.nScores[0] = 1500;
    round.nTeamHalf = 7;
    CHudWnd::DrawRoundInfo(&m_renderer, 359.0f, 21.0f, 1.0f, 1.0f, m_atlases, round);
    CHudWeaponBar bar;
    bar.bVisible = true;
    bar.fTime = 3.0f;
    bar.nSelection = 0;
    bar.bSlotUsed[0] = true;
    bar.nIconId[0] = 99999;
    CHudWnd::DrawWeaponBar(&m_renderer, 879.0f, 324.0f, 1.0f, 1.0f, m_atlases, &bar);
    // Without this the next check would also pass if the panels had drawn nothing.
    EXPECT_GT(m_pLog->DrawCount(), k);
    EXPECT_TRUE(AllInsideTheirAtlases(k));
    // The won rounds beyond the markers' room still draw the nine at most.
    const std::vector<CSprite> won = Of(SpritesSince(k), Device(m_atlases.pSecond), 274);
    std::size_t nWon = 0;
    for (const CSprite& s : won) nWon += s.u == 234 ? 1 : 0;
    // Twelve wins are cut to nine markers and the other team's -4 adds none, so the total is nine.
    EXPECT_EQ(nWon, 9u);
}

TEST_F(HudPanelsTest, TheReadyBannerShowsTheRoundAndOutcome) {
    // The lobby functions act on the one global banner, so the test has to create that window and
    // not a local one.
    ASSERT_EQ(g_GameReadyWnd.Create(&m_renderer), 1);
    g_pClientSession = &m_session;
    m_session.room.ruleA = 1;  // five rounds
    // The number of the round the banner announces: digit 2 lies at 47 * 2 = 94 in the big digits.
    m_session.room.optionA = 2;
    g_fFrameTime = 0.5f;
    LobbyScreens::ShowReadyBanner(true);
    EXPECT_EQ(g_GameReadyWnd.GetState(), CGUIWindow::kStateShown);
    std::size_t k = m_pLog->DrawCount();
    (void)g_GameReadyWnd.Render(&m_renderer);
    std::vector<CSprite> s = SpritesSince(k);
    const std::vector<CSprite> outcome = Of(s, m_pReadyPanel);
    ASSERT_EQ(outcome.size(), 1u);
    EXPECT_EQ(outcome[0].v, 170) << "the won picture";
    EXPECT_FLOAT_EQ(outcome[0].x, 337.0f);
    const std::vector<CSprite> number = Of(s, m_pDigits, 154);
    ASSERT_EQ(number.size(), 1u);
    EXPECT_EQ(number[0].u, 94);
    EXPECT_FLOAT_EQ(number[0].x, 630.0f);

    // The half-time round (3 of 5) draws nothing.
    m_session.room.optionA = 3;
    LobbyScreens::ShowReadyBanner(false);
    EXPECT_TRUE(g_GameReadyWnd.IsHalfTime());
    k = m_pLog->DrawCount();
    EXPECT_EQ(g_GameReadyWnd.Render(&m_renderer), 0);
    EXPECT_TRUE(SpritesSince(k).empty());
    LobbyScreens::HideReadyBanner();
    EXPECT_EQ(g_GameReadyWnd.GetState(), CGUIWindow::kStateHidden);
    EXPECT_FLOAT_EQ(g_GameReadyWnd.GetElapsed(), 0.0f);
}

// The window starts at 1024 and rests at 559, a way of 465 pixels. Ten frames of 46 cover 460, so
// an eleventh is needed, and the position is held at the resting place instead of overshooting.
// Leaving takes the same eleven frames.
TEST_F(HudPanelsTest, TheNoticeSlidesInHoldsAndLeaves) {
    CSlideNoticeWnd notice;
    ASSERT_EQ(notice.Create(&m_renderer), 1);
    notice.ShowNotice("Reinforcements");
    g_fFrameTime = 0.1f;  // 46 pixels a frame
    CRectangle rc;
    int nFrames = 0;
    // The limit of 100 frames makes a notice that never changes phase fail the checks instead of
    // hanging the test.
    while (notice.GetPhase() == CSlideNoticeWnd::kPhaseIn && nFrames < 100) {
        (void)notice.Render(&m_renderer);
        ++nFrames;
    }
    (void)notice.GetRect(&rc);
    EXPECT_EQ(rc.left, 559);
    EXPECT_EQ(nFrames, 11) << "465 pixels at 46 a frame";
    nFrames = 0;
    while (notice.GetPhase() == CSlideNoticeWnd::kPhaseHolding && nFrames < 100) {
        (void)notice.Render(&m_renderer);
        ++nFrames;
    }
    EXPECT_EQ(nFrames, 51) << "held a little over 5 s";
    nFrames = 0;
    while (notice.GetState() == CGUIWindow::kStateShown && nFrames < 100) {
        (void)notice.Render(&m_renderer);
        ++nFrames;
    }
    (void)notice.GetRect(&rc);
    EXPECT_EQ(rc.left, 1024);
    EXPECT_EQ(nFrames, 11);
    EXPECT_EQ(notice.Render(&m_renderer), 3) << "hidden";
}

// A server notice in a battle goes to the one notice window: its text, at the right edge, sliding
// in and shown; a second notice while the first still shows starts over from the edge.
TEST_F(HudPanelsTest, ABattleNoticeSlidesInTheNoticeWindowFromTheRightEdge) {
    ASSERT_EQ(g_SlideNoticeWnd.Create(&m_renderer), 1);
    (void)g_SlideNoticeWnd.SetState(CGUIWindow::kStateHidden);
    LobbyScreens::ShowBattleNotice("The server will close soon.");
    char szText[CGUIWindow::kTextSize] = {};
    (void)g_SlideNoticeWnd.GetText(szText);
    EXPECT_STREQ(szText, "The server will close soon.");
    EXPECT_EQ(g_SlideNoticeWnd.GetState(), CGUIWindow::kStateShown);
    EXPECT_EQ(g_SlideNoticeWnd.GetPhase(), CSlideNoticeWnd::kPhaseIn);
    CRectangle rc;
    g_fFrameTime = 0.1f;
    // Twenty frames are enough to arrive, since eleven cover the way, and far too few to end the
    // hold of about 51 frames. The second notice therefore meets a window that is still shown.
    for (int i = 0; i < 20; ++i) (void)g_SlideNoticeWnd.Render(&m_renderer);
    (void)g_SlideNoticeWnd.GetRect(&rc);
    EXPECT_EQ(rc.left, CSlideNoticeWnd::kRestX);
    LobbyScreens::ShowBattleNotice("The server is closing now.");
    (void)g_SlideNoticeWnd.GetRect(&rc);
    EXPECT_EQ(rc.left, CSlideNoticeWnd::kOutX);
    EXPECT_EQ(g_SlideNoticeWnd.GetPhase(), CSlideNoticeWnd::kPhaseIn);
    (void)g_SlideNoticeWnd.GetText(szText);
    EXPECT_STREQ(szText, "The server is closing now.");
    (void)g_SlideNoticeWnd.Destroy();
}

// Rows are 30 pixels apart from 234 down, with eight slots to a column in a room of 16. Slot 2 is
// at 234 + 2 * 30 = 294, and slot 15 is row 7 of the second column, at 444.
TEST_F(HudPanelsTest, TheRosterFadesInAndHidesOnceTheSoldierExists) {
    CTeamRosterWnd roster;
    ASSERT_EQ(roster.Create(&m_renderer), 1);
    g_pClientSession = &m_session;
    m_session.room.playerLimit = 16;
    m_session.ownSlot.slotIndex = 2;
    for (int nSlot : {2, 7, 8, 15}) g_RoomSlots[nSlot].slotIndex = nSlot;
    roster.SetSlotValue(7, 120);
    // The opacity grows by the frame time, so the three renders give 0.4, 0.8 and then 1.0, where
    // it stops. The first one shows as 0.4 * 255 = 102 in the rows' colour.
    g_fFrameTime = 0.4f;
    std::size_t k = m_pLog->DrawCount();
    (void)roster.Render(&m_renderer);
    EXPECT_FLOAT_EQ(roster.GetAlpha(), 0.4f);
    const std::vector<CSprite> rows = Of(SpritesSince(k), m_pReadyPanel, 100);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FLOAT_EQ(rows[0].y, 234.0f + 60.0f);
    EXPECT_FLOAT_EQ(rows[3].x, 272.0f);
    EXPECT_FLOAT_EQ(rows[3].y, 444.0f) << "the last slot of a 16-player room";
    EXPECT_EQ(rows[0].colour >> 24, 102u);
    (void)roster.Render(&m_renderer);
    // The highest levels have no icon in the roster's 256-texel grid: none is drawn, no quad reads
    // past the atlas.
    g_RoomSlots[8].exp = 2'000'000'000;
    k = m_pLog->DrawCount();
    (void)roster.Render(&m_renderer);
    EXPECT_TRUE(AllInsideTheirAtlases(k));
    EXPECT_EQ(Of(SpritesSince(k, 256), m_pWindow06).size(), 3u) << "the other three rows' icons";
    EXPECT_FLOAT_EQ(roster.GetAlpha(), 1.0f);

    // From now on the next Render hides the roster instead of drawing it, and resets both the fade
    // and the slot values, so a later showing starts afresh.
    ingame_test::LocalSoldierExists() = true;
    EXPECT_EQ(roster.Render(&m_renderer), 0);
    EXPECT_EQ(roster.GetState(), CGUIWindow::kStateHidden);
    EXPECT_EQ(roster.GetSlotValue(7), 0) << "hiding clears the table";
    EXPECT_FLOAT_EQ(roster.GetAlpha(), 0.0f);
}

TEST_F(HudPanelsTest, IndicatorsSwitchedByTheHandlers) {
    CommandScreens::SwitchHudIndicator(ingame::kIndicatorAmmoBox, true);
    // A reference into the global table, so the cool-down that the switch sets further down is
    // visible through it.
    CHudIndicator& ammo = g_HudIndicators[ingame::kIndicatorAmmoBox];
    // One of four seconds is 25 percent: with the picture in front and the sign behind, the two
    // digits make four cells.
    ammo.fElapsed = 1.0f;
    ammo.fNeeded = 4.0f;
    std::size_t k = m_pLog->DrawCount();
    CHudWnd::DrawAmmoBoxIndicator(&m_renderer, 548.0f, 75.0f, 1.0f, 1.0f, m_atlases, ammo);
    std::vector<CSprite> s = Of(SpritesSince(k), Device(m_atlases.pMain));
    ASSERT_EQ(s.size(), 4u) << "picture, 25 and the percent sign";
    EXPECT_EQ(s[0].u, 225);
    EXPECT_FLOAT_EQ(s[1].x, 548.0f + 65.0f);
    EXPECT_EQ(s[3].u, 326);
    CommandScreens::SwitchHudIndicator(ingame::kIndicatorAmmoBox, false);
    // Switching an indicator off starts its cool-down, which depends on the kind: 20 seconds for
    // the ammunition box and 2 for the medic box.
    EXPECT_FLOAT_EQ(ammo.fCoolDown, 20.0f);
    CommandScreens::SwitchHudIndicator(ingame::kIndicatorMedicBox, true);
    CommandScreens::SwitchHudIndicator(ingame::kIndicatorMedicBox, false);
    EXPECT_FLOAT_EQ(g_HudIndicators[ingame::kIndicatorMedicBox].fCoolDown, 2.0f);
    k = m_pLog->DrawCount();
    CHudWnd::DrawAmmoBoxIndicator(&m_renderer, 548.0f, 75.0f, 1.0f, 1.0f, m_atlases, ammo);
    s = Of(SpritesSince(k), Device(m_atlases.pMain));
    ASSERT_EQ(s.size(), 1u) << "the cool-down blinks the picture alone";
    CHudRoundView mission;
    mission.nChannelType = 1;
    k = m_pLog->DrawCount();
    // The indicator passed in is still cooling down and would draw its picture by itself, so the
    // empty result comes from the channel type.
    CHudWnd::DrawCaptureIndicator(&m_renderer, 462.0f, 75.0f, 1.0f, 1.0f, m_atlases, ammo, mission);
    EXPECT_TRUE(SpritesSince(k).empty()) << "no capture indicator in the mission rooms";
    // The indicators are global and would carry their cool-downs into the next test.
    for (CHudIndicator& indicator : g_HudIndicators) indicator = CHudIndicator{};
}

}  // namespace
