// The options screen over the recording renderer: its controls against the layout's table, the
// preset, the sliders and what they set at once, the display mode both ways, the post-processing
// of a running game on three shader versions, the gore choice the login makes, the captions above
// the controls, and the options file written on close only.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/fs/Profile.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Display.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/script/Script.h"
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "game/services/GUISkin.h"
#include "models/renderstate/SharedRenderStates.h"
#include "net/commands/GameCommand.h"
#include "net/services/CommandServices.h"
#include "net/services/RoomDialogs.h"
#include "net/services/SessionScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "physics/world/PhysicWorld.h"
#include "screens/lobby/OptionDlg.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "tools/kvserver/Accounts.h"
#include "ui/font/GUIFont.h"
#include "ui/font/GUITextCache.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/manager/UIRows.h"

namespace {

// Every text id the screen reads, defined as its own name, so a test sees which one was used.
constexpr const char* kOptionTextIds[] = {
    "m234", "m235", "m236", "m237", "m237_1", "m237_2", "m238", "m239", "m240", "m241", "m242", "m243",
    "m246", "m247", "m248", "m249", "m250",   "m251",   "m252", "m253", "m254", "m255", "m256", "m257",
    "m258", "m259", "m260", "m261", "m263",   "m264",   "m265", "m266", "m722", "m723", "m724", "m726",
    "m901", "m902", "m903", "m904", "m905",   "m906",   "m907", "m908", "m946"};

std::array<int, 4> OptionEdges(const CRectangle& rc) {
    return {rc.left, rc.top, rc.right, rc.bottom};
}

std::string OptionScript(const char* szPrefix) {
    std::string script;
    for (const char* szId : kOptionTextIds) script += std::string(szId) + " = '" + szPrefix + szId + "' ";
    return script;
}

// The layout as written down for the screen, row by row: page, slider or not, id, rectangle,
// items, the setting's storage and the caption's id.
struct CExpectedOptionRow {
    int nPage;
    bool bSlider;
    int nId;
    int l, t, r, b;
    std::vector<std::string> items;
    const void* pField;  // null: the display settings' translated combos
    const char* szLabel;
};

const std::vector<std::string> kOptionOffOn = {"m238", "m239"};
const std::vector<std::string> kOptionLevels = {"m240", "m241", "m242"};

std::vector<CExpectedOptionRow> ExpectedOptionRows() {
    GameOption& o = g_Option;
    return {
        {0,
         false,
         1502,
         40,
         120,
         200,
         220,
         {"640 x 480", "800 x 600", "1024 x 768", "1152 x 864", "1280 x 960", "1280 x 1024"},
         nullptr,
         "m246"},
        {0, false, 1503, 40, 180, 200, 280, {"16bit", "32bit"}, nullptr, "m247"},
        {0, true, 1504, 40, 240, 200, 265, {}, &g_DisplaySettings.m_fGamma, "m248"},
        {0, false, 1513, 40, 360, 200, 460, kOptionOffOn, &o.m_nEnableGore, "m249"},
        {0, false, 1515, 40, 420, 200, 520, kOptionOffOn, &o.m_nEnableDecoLayer, "m251"},
        {0, false, 1505, 240, 120, 400, 220, {"m240", "m241", "m242", "m243"}, &o.m_nGraphicPreset, "m252"},
        {0, false, 1506, 250, 190, 410, 290, kOptionLevels, &o.m_nTextureDetail, "m253"},
        {0, false, 1507, 250, 245, 410, 345, kOptionLevels, &o.m_nWorldDetail, "m254"},
        {0, false, 1508, 250, 300, 410, 400, kOptionLevels, &o.m_nPhysicDetail, "m255"},
        {0, false, 1509, 250, 355, 410, 455, kOptionLevels, &o.m_nEffectDetail, "m256"},
        {0, false, 1510, 250, 410, 410, 510, kOptionLevels, &o.m_nShadowDetail, "m257"},
        {0, false, 1511, 250, 465, 410, 565, kOptionOffOn, &o.m_nDynamicLight, "m258"},
        {0, false, 1512, 240, 535, 400, 635, kOptionOffOn, &o.m_nEnableLightmap, "m259"},
        {1, true, 1520, 40, 120, 200, 145, {}, &o.m_fMusicVolume, "m260"},
        {1, true, 1521, 40, 180, 200, 205, {}, &o.m_fSoundVolume, "m261"},
        {2, false, 1530, 40, 120, 200, 220, kOptionOffOn, &o.m_nUseInvertMouse, "m263"},
        {2, true, 1531, 40, 180, 200, 205, {}, &o.m_fMouseSmoothing, "m264"},
        {2, true, 1532, 40, 240, 200, 265, {}, &o.m_fKeyboardSmoothing, "m265"},
        {2, true, 1533, 40, 300, 200, 325, {}, &o.m_fMouseSensitive, "m266"},
        {2, false, 1530, 240, 120, 400, 220, kOptionOffOn, &o.m_nUseVehicleInvertMouse, "m946"},
        {3, false, 1540, 40, 120, 180, 220, {"m722", "m723", "m724"}, &o.m_nSelectLanguage, "m726"},
        {4, false, 1514, 40, 120, 200, 220, kOptionOffOn, &o.m_nEnableShader, "m250"},
        {4, false, 1540, 60, 180, 180, 280, kOptionOffOn, &o.m_nWaterEffect, "m901"},
        {4, false, 1540, 60, 240, 180, 340, kOptionOffOn, &o.m_nBlur, "m902"},
        {4, false, 1540, 60, 300, 180, 400, kOptionOffOn, &o.m_nGlare, "m903"},
        {4, false, 1540, 60, 360, 180, 460, kOptionOffOn, &o.m_nStar, "m904"},
        {4, false, 1540, 60, 420, 180, 520, kOptionOffOn, &o.m_nAfterImage, "m905"},
        {4, false, 1540, 60, 480, 180, 580, kOptionOffOn, &o.m_nCameraImage, "m906"},
        {4, false, 1540, 60, 540, 180, 640, kOptionOffOn, &o.m_nDepthOfField, "m907"},
        {4, false, 1540, 240, 180, 400, 280, kOptionOffOn, &g_bRainEnabled, "m908"},
    };
}

// The shader versions the device reports.
void OptionReportShaders(DWORD dwVertex, DWORD dwPixel) {
    D3DCAPS8 caps{};
    caps.MaxVertexBlendMatrices = GetMaxVertexBlendMatrices();
    caps.MaxActiveLights = GetMaxActiveLights();
    caps.MaxSimultaneousTextures = GetMaxSimultaneousTextures();
    caps.VertexShaderVersion = dwVertex;
    caps.PixelShaderVersion = dwPixel;
    (void)StoreDeviceCaps(&caps);
}

class OptionDlgTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        m_savedOption = g_Option;
        m_savedDisplay = g_DisplaySettings;
        m_dwSavedVertex = GetVertexShaderVersion();
        m_dwSavedPixel = GetPixelShaderVersion();
        g_Option = GameOption{};
        g_DisplaySettings = CDisplaySettings{};
        g_DisplaySettings.m_nWidth = 1024;
        g_DisplaySettings.m_nHeight = 768;
        g_DisplaySettings.m_nColorBit = 32;
        g_bPostProcessAvailable = 0;
        g_bRainEnabled = 0;
        // A desktop that holds every mode of the table; the cases of a smaller one set their own.
        platform::SetDesktopAreaForTests(1920, 1200);
        ASSERT_STREQ(RunScriptString(OptionScript("").c_str()), "::PROCESS SUCCESS");
        OptionReportShaders(0xFFFE0101u, 0xFFFF0104u);
    }
    void TearDown() override {
        g_pOptionDlg = nullptr;
        g_pClientSession = nullptr;
        g_pSoundManager = nullptr;
        g_Option = m_savedOption;
        g_DisplaySettings = m_savedDisplay;
        g_bPostProcessAvailable = 0;
        g_bRainEnabled = 0;
        OptionReportShaders(m_dwSavedVertex, m_dwSavedPixel);
        platform::SetDesktopAreaForTests(0, 0);
        LobbyBoxFixture::TearDown();
    }
    // The screen made as the UI manager makes it, and reachable through g_pOptionDlg.
    void Make() {
        ASSERT_EQ(m_screen.Create(&m_renderer), 1);
        m_screen.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pOptionDlg = &m_screen;
    }
    CGUIComboBox& Combo(int nRow) { return *m_screen.GetCombo(nRow); }
    // A combo's choice as the player makes it: the line selected, then the combo's notice.
    void Choose(int nRow, int nItem) {
        ASSERT_EQ(Combo(nRow).SetCurSel(nItem), 1);
        (void)m_screen.OnCommand(CGUIWindow::kCommandComboChosen, kOptionControlTable[nRow].nId, nItem, 0);
    }
    void Slide(int nRow, int nValue) {
        (void)m_screen.OnCommand(CGUIWindow::kCommandSliderDrag, kOptionControlTable[nRow].nId, nValue, 0);
    }
    void SelectTab(int nTab) {
        ASSERT_EQ(m_screen.GetTabCtrl().SetCurSel(nTab), 1);
        (void)m_screen.OnCommand(CGUIWindow::kCommandTabSelected, COptionDlg::kTabId, nTab, 0);
    }
    // The session of a room whose game runs (state 2) or not.
    void EnterRoom(int nRoomState) {
        m_session.room.roomState = nRoomState;
        g_pClientSession = &m_session;
    }

    COptionDlg m_screen;
    CClientSession m_session;
    GameOption m_savedOption;
    CDisplaySettings m_savedDisplay;
    DWORD m_dwSavedVertex = 0, m_dwSavedPixel = 0;
};

TEST_F(OptionDlgTest, TheControlsStandAsTheLayoutSaysAndEachTabShowsItsPage) {
    Make();
    EXPECT_EQ(m_screen.GetID(), COptionDlg::kScreenId);
    char szText[CGUIWindow::kTextSize];
    (void)m_screen.GetText(szText);
    EXPECT_STREQ(szText, "m234");
    CRectangle rc;
    (void)m_screen.GetRect(&rc);
    EXPECT_EQ(rc.right - rc.left, 450);
    EXPECT_EQ(rc.bottom - rc.top, 605);
    (void)m_screen.GetTabCtrl().GetRect(&rc);
    EXPECT_EQ(OptionEdges(rc), (std::array<int, 4>{10, 40, 440, 595}));
    ASSERT_EQ(m_screen.GetTabCtrl().GetTabCount(), 5);
    EXPECT_EQ(m_screen.GetTabCtrl().GetCurSel(), 0);
    EXPECT_EQ(m_screen.GetLabelPanel().GetStyle(), DWORD{5});

    const std::vector<CExpectedOptionRow> expected = ExpectedOptionRows();
    ASSERT_EQ(expected.size(), std::size_t{kOptionControlCount});
    for (int nRow = 0; nRow < kOptionControlCount; ++nRow) {
        SCOPED_TRACE("row " + std::to_string(nRow));
        const CExpectedOptionRow& e = expected[static_cast<std::size_t>(nRow)];
        const COptionControlRow& row = kOptionControlTable[nRow];
        CGUIWindow& control = m_screen.GetControl(nRow);
        EXPECT_EQ(row.nPage, e.nPage);
        EXPECT_EQ(m_screen.GetSlider(nRow) != nullptr, e.bSlider);
        EXPECT_EQ(m_screen.GetCombo(nRow) != nullptr, !e.bSlider);
        EXPECT_EQ(control.GetID(), e.nId);
        (void)control.GetRect(&rc);
        if (CGUIComboBox* pCombo = m_screen.GetCombo(nRow)) {
            // The field is the rectangle's top; the drop-down list reaches down to its bottom.
            EXPECT_EQ(OptionEdges(rc), (std::array<int, 4>{e.l, e.t, e.r, e.t + CGUIComboBox::kFieldHeight}));
            CRectangle rcList;
            (void)pCombo->GetList().GetRect(&rcList);
            EXPECT_EQ(e.t + rcList.bottom, e.b);
            for (std::size_t i = 0; i < e.items.size(); ++i)
                EXPECT_STREQ(pCombo->GetItemText(static_cast<int>(i)), e.items[i].c_str()) << i;
            EXPECT_EQ(pCombo->GetItemText(static_cast<int>(e.items.size())), nullptr) << "no more items";
            const void* pField = OptionIntField(row.field);
            EXPECT_EQ(pField, e.pField);
        } else {
            EXPECT_EQ(OptionEdges(rc), (std::array<int, 4>{e.l, e.t, e.r, e.b}));
            EXPECT_EQ(m_screen.GetSlider(nRow)->GetMinimum(), 0);
            EXPECT_EQ(m_screen.GetSlider(nRow)->GetMaximum(), 100);
            EXPECT_EQ(static_cast<const void*>(OptionFloatField(row.field)), e.pField);
        }
        EXPECT_STREQ(m_screen.GetLabelText(nRow), e.szLabel);
    }

    // Created on page 0; each tab shows its own page alone, the shader combo on page 4 only.
    for (int nTab : {0, 1, 2, 3, 4, 0, 4, 1}) {
        SelectTab(nTab);
        for (int nRow = 0; nRow < kOptionControlCount; ++nRow)
            EXPECT_EQ(m_screen.GetControl(nRow).GetState() == CGUIWindow::kStateShown,
                      expected[nRow].nPage == nTab)
                << "tab " << nTab << " row " << nRow;
    }
}

TEST_F(OptionDlgTest, CreationEnablesTheDetailsForACustomPresetOnlyAndKeepsGammaAndShaderLocked) {
    for (int nPreset : {1, 3}) {
        SCOPED_TRACE(nPreset);
        g_Option.m_nGraphicPreset = static_cast<int16_t>(nPreset);
        g_Option.m_nEnableShader = 1;
        COptionDlg screen;
        ASSERT_EQ(screen.Create(&m_renderer), 1);
        for (int nRow = kOptFirstDetail; nRow <= kOptLastDetail; ++nRow)
            EXPECT_EQ(screen.GetControl(nRow).IsEnabled(), nPreset == 3 ? 1 : 0) << nRow;
        EXPECT_EQ(screen.GetControl(kOptGamma).IsEnabled(), 0);
        EXPECT_EQ(screen.GetControl(kOptShader).IsEnabled(), 0);
        // The stored shader choice shows, and with it the switches may be set.
        EXPECT_EQ(screen.GetCombo(kOptShader)->GetCurSel(), 1);
        for (int nRow = kOptFirstSwitch; nRow <= kOptLastSwitch; ++nRow)
            EXPECT_EQ(screen.GetControl(nRow).IsEnabled(), 1) << nRow;
        EXPECT_EQ(screen.GetCombo(kOptPreset)->GetCurSel(), nPreset);
    }
    g_Option.m_nEnableShader = 0;
    Make();
    for (int nRow = kOptFirstSwitch; nRow <= kOptLastSwitch; ++nRow)
        EXPECT_EQ(m_screen.GetControl(nRow).IsEnabled(), 0) << nRow;
}

TEST_F(OptionDlgTest, APresetFillsAndLocksTheDetailsAndCustomUnlocksThemKeepingTheirValues) {
    g_Option.m_nGraphicPreset = 3;
    g_Option.m_nTextureDetail = 1;
    g_Option.m_nDynamicLight = 1;
    Make();
    Choose(kOptPreset, 0);
    EXPECT_EQ(g_Option.m_nGraphicPreset, 0);
    for (int nRow = kOptFirstDetail; nRow <= kOptLastDetail; ++nRow) {
        EXPECT_EQ(Combo(nRow).GetCurSel(), 0) << nRow;
        EXPECT_EQ(*OptionIntField(kOptionControlTable[nRow].field), 0) << nRow;
        EXPECT_EQ(m_screen.GetControl(nRow).IsEnabled(), 0) << nRow;
    }
    Choose(kOptPreset, 2);
    const int high[] = {2, 2, 2, 2, 2, 0};
    for (int nRow = kOptFirstDetail; nRow <= kOptLastDetail; ++nRow)
        EXPECT_EQ(Combo(nRow).GetCurSel(), high[nRow - kOptFirstDetail]) << nRow;

    Choose(kOptPreset, 3);
    EXPECT_EQ(g_Option.m_nGraphicPreset, 3);
    for (int nRow = kOptFirstDetail; nRow <= kOptLastDetail; ++nRow) {
        EXPECT_EQ(Combo(nRow).GetCurSel(), high[nRow - kOptFirstDetail]) << "kept: " << nRow;
        EXPECT_EQ(m_screen.GetControl(nRow).IsEnabled(), 1) << nRow;
    }
    // Custom details are the player's own from now on.
    Choose(kOptWorldDetail, 0);
    Choose(kOptDynamicLight, 1);
    EXPECT_EQ(g_Option.m_nWorldDetail, 0);
    EXPECT_EQ(g_Option.m_nDynamicLight, 1);
    EXPECT_EQ(g_Option.m_nGraphicPreset, 3);
}

TEST_F(OptionDlgTest, EveryComboAndSliderSetsItsFieldAtOnce) {
    Make();
    Choose(kOptGore, 0);
    Choose(kOptDecoLayer, 1);
    Choose(kOptLightmap, 0);
    Choose(kOptInvertMouse, 1);
    Choose(kOptVehicleInvertMouse, 1);
    Slide(kOptMouseSmoothing, 12);
    Slide(kOptKeyboardSmoothing, 80);
    Slide(kOptMouseSensitivity, 100);
    EXPECT_EQ(g_Option.m_nEnableGore, 0);
    EXPECT_EQ(g_Option.m_nEnableDecoLayer, 1);
    EXPECT_EQ(g_Option.m_nEnableLightmap, 0);
    EXPECT_EQ(g_Option.m_nUseInvertMouse, 1);
    EXPECT_EQ(g_Option.m_nUseVehicleInvertMouse, 1);
    EXPECT_FLOAT_EQ(g_Option.m_fMouseSmoothing, 0.12f);
    EXPECT_FLOAT_EQ(g_Option.m_fKeyboardSmoothing, 0.8f);
    EXPECT_FLOAT_EQ(g_Option.m_fMouseSensitive, 1.0f);

    // The language: changed once, flagged for the reload; the same choice again leaves the flag.
    EXPECT_FALSE(g_Option.m_bLanguageChanged);
    Choose(kOptLanguage, 1);
    EXPECT_EQ(g_Option.m_nSelectLanguage, 1);
    EXPECT_TRUE(g_Option.m_bLanguageChanged);
    g_Option.m_bLanguageChanged = false;
    Choose(kOptLanguage, 1);
    EXPECT_FALSE(g_Option.m_bLanguageChanged);
}

TEST_F(OptionDlgTest, TheVolumeSlidersSetTheSoundManagerAtOnceAndTheFieldsWithoutOne) {
    CSoundManager sound;
    g_pSoundManager = &sound;
    Make();
    Slide(kOptMusicVolume, 37);
    EXPECT_FLOAT_EQ(g_Option.m_fMusicVolume, 0.37f);
    EXPECT_FLOAT_EQ(sound.m_fMusicVolume, 0.37f);
    Slide(kOptSoundVolume, 64);
    EXPECT_FLOAT_EQ(g_Option.m_fSoundVolume, 0.64f);
    EXPECT_FLOAT_EQ(sound.m_fSoundVolume, 0.64f);
    EXPECT_FLOAT_EQ(sound.m_fMusicVolume, 0.37f) << "one slider, one volume";

    g_pSoundManager = nullptr;
    Slide(kOptMusicVolume, 5);
    Slide(kOptSoundVolume, 0);
    EXPECT_FLOAT_EQ(g_Option.m_fMusicVolume, 0.05f);
    EXPECT_FLOAT_EQ(g_Option.m_fSoundVolume, 0.0f);
    EXPECT_FLOAT_EQ(sound.m_fMusicVolume, 0.37f);
}

TEST_F(OptionDlgTest, AStoredValueShowsAsItIsAndSurvivesEveryRebuild) {
    g_Option.m_fMusicVolume = 0.29f;
    g_Option.m_fSoundVolume = 0.57f;
    g_Option.m_fMouseSensitive = 0.7f;
    g_Option.m_fMouseSmoothing = 0.06f;
    Make();
    EXPECT_EQ(m_screen.GetSliderValue(kOptMusicVolume), 29);
    EXPECT_EQ(m_screen.GetSliderValue(kOptMouseSmoothing), 6);
    for (int i = 0; i < 10; ++i) {
        (void)m_screen.LoadFromSettings(1);
        EXPECT_EQ(m_screen.LoadFromSettings(0), 0);
    }
    EXPECT_EQ(m_screen.GetSliderValue(kOptMusicVolume), 29);
    EXPECT_EQ(std::lround(g_Option.m_fMusicVolume * 100.0f), 29);
    EXPECT_EQ(std::lround(g_Option.m_fSoundVolume * 100.0f), 57);
    EXPECT_EQ(std::lround(g_Option.m_fMouseSensitive * 100.0f), 70);
    EXPECT_EQ(std::lround(g_Option.m_fMouseSmoothing * 100.0f), 6);
}

TEST_F(OptionDlgTest, TheDisplayModeBothWays) {
    struct CCase {
        int nWidth, nHeight, nBits;
        int nResolution, nColour;  // -1: the item stays as it was
    };
    const CCase cases[] = {
        {640, 480, 16, 0, 0},  {800, 600, 32, 1, 1},   {1024, 768, 32, 2, 1}, {1152, 864, 16, 3, 0},
        {1280, 960, 32, 4, 1}, {1280, 1024, 32, 5, 1}, {1280, 720, 32, 5, 1}, {1366, 768, 24, -1, -1},
    };
    Make();
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.nWidth) + " x " + std::to_string(c.nHeight));
        (void)Combo(kOptResolution).SetCurSel(3);
        (void)Combo(kOptColourDepth).SetCurSel(0);
        g_DisplaySettings.m_nWidth = c.nWidth;
        g_DisplaySettings.m_nHeight = c.nHeight;
        g_DisplaySettings.m_nColorBit = c.nBits;
        EXPECT_EQ(m_screen.LoadFromSettings(1), 1);
        EXPECT_EQ(Combo(kOptResolution).GetCurSel(), c.nResolution < 0 ? 3 : c.nResolution);
        EXPECT_EQ(Combo(kOptColourDepth).GetCurSel(), c.nColour < 0 ? 0 : c.nColour);
    }
    // Items to the display settings; gamma 7 (outside the slider) is kept.
    g_DisplaySettings.m_fGamma = 7.0f;
    (void)m_screen.LoadFromSettings(1);
    const int modes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}, {1280, 1024}};
    for (int i = 0; i < 6; ++i) {
        Choose(kOptResolution, i);
        EXPECT_EQ(g_DisplaySettings.m_nWidth, modes[i][0]) << i;
        EXPECT_EQ(g_DisplaySettings.m_nHeight, modes[i][1]) << i;
    }
    Choose(kOptColourDepth, 0);
    EXPECT_EQ(g_DisplaySettings.m_nColorBit, 16);
    Choose(kOptColourDepth, 1);
    EXPECT_EQ(g_DisplaySettings.m_nColorBit, 32);
    EXPECT_FLOAT_EQ(g_DisplaySettings.m_fGamma, 7.0f);
    g_DisplaySettings.m_fGamma = 0.8f;
    (void)m_screen.LoadFromSettings(1);
    Choose(kOptColourDepth, 1);
    EXPECT_FLOAT_EQ(g_DisplaySettings.m_fGamma, 0.8f);
}

// On a desktop of 1024 x 768 the box offers no mode larger than it: the round of such a mode would
// put the spawn map's button off the screen. Its items stand for the modes they show, a mode it
// does not offer leaves its item, and a smaller desktop offers fewer still.
TEST_F(OptionDlgTest, TheResolutionBoxOffersOnlyModesThatFitTheDesktop) {
    struct CCase {
        int nDesktopWidth, nDesktopHeight;
        std::vector<std::string> items;
    };
    const CCase cases[] = {
        {1024, 768, {"640 x 480", "800 x 600", "1024 x 768"}},
        {1280, 1000, {"640 x 480", "800 x 600", "1024 x 768", "1152 x 864", "1280 x 960"}},
        {800, 600, {"640 x 480", "800 x 600"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.nDesktopWidth) + " x " + std::to_string(c.nDesktopHeight));
        platform::SetDesktopAreaForTests(c.nDesktopWidth, c.nDesktopHeight);
        COptionDlg screen;
        ASSERT_EQ(screen.Create(&m_renderer), 1);
        CGUIComboBox& box = *screen.GetCombo(kOptResolution);
        std::vector<std::string> items;
        for (int i = 0; i < box.GetList().GetCount(); ++i) items.emplace_back(box.GetItemText(i));
        EXPECT_EQ(items, c.items);
        // The largest offered mode both ways.
        const int nLast = static_cast<int>(c.items.size()) - 1;
        ASSERT_EQ(box.SetCurSel(nLast), 1);
        (void)screen.OnCommand(CGUIWindow::kCommandComboChosen, kOptionControlTable[kOptResolution].nId,
                               nLast, 0);
        EXPECT_EQ(
            std::to_string(g_DisplaySettings.m_nWidth) + " x " + std::to_string(g_DisplaySettings.m_nHeight),
            c.items.back());
        (void)screen.LoadFromSettings(1);
        EXPECT_EQ(box.GetCurSel(), nLast);
        // A mode the box does not offer (a file written on a larger desktop) leaves the item.
        g_DisplaySettings.m_nWidth = 1280;
        g_DisplaySettings.m_nHeight = 1024;
        (void)box.SetCurSel(0);
        (void)screen.LoadFromSettings(1);
        EXPECT_EQ(box.GetCurSel(), 0);
    }
}

TEST_F(OptionDlgTest, ShownItCentresOnTheBackBuffer) {
    Make();
    ASSERT_EQ(m_screen.SetState(CGUIWindow::kStateShown), 1);
    CRectangle rc;
    (void)m_screen.GetRect(&rc);
    EXPECT_EQ(OptionEdges(rc), (std::array<int, 4>{287, 81, 287 + 450, 81 + 605}));
    // A back buffer lower than the box puts it at the top.
    room_fakes::Renderer().m_d3dsdBackBuffer.Width = 800;
    room_fakes::Renderer().m_d3dsdBackBuffer.Height = 600;
    (void)m_screen.SetState(CGUIWindow::kStateShown);
    (void)m_screen.GetRect(&rc);
    EXPECT_EQ(OptionEdges(rc), (std::array<int, 4>{175, 0, 175 + 450, 605}));
}

TEST_F(OptionDlgTest, PostProcessingFollowsTheShaderChoiceOnlyInAGameOnShaders11And14) {
    // Vertex shader 1.0, pixel shader 1.3, both wanted, and the 0.0 tokens of a device that reports
    // no shaders (KV_REPORT_SHADERS=0).
    const std::pair<DWORD, DWORD> versions[] = {{0xFFFE0100u, 0xFFFF0104u},
                                                {0xFFFE0101u, 0xFFFF0103u},
                                                {0xFFFE0101u, 0xFFFF0104u},
                                                {0xFFFE0000u, 0xFFFF0000u}};
    for (const auto& [dwVertex, dwPixel] : versions) {
        const bool bCapable = dwVertex == 0xFFFE0101u && dwPixel == 0xFFFF0104u;
        for (bool bInGame : {false, true}) {
            for (int nShader : {1, 0}) {
                SCOPED_TRACE(::testing::Message() << std::hex << dwVertex << "/" << dwPixel << std::dec
                                                  << " in game " << bInGame << " shader " << nShader);
                OptionReportShaders(dwVertex, dwPixel);
                g_Option = GameOption{};
                // Shader 1 is chosen from a stored 0 (switches locked at creation), shader 0 from a
                // stored 1 (switches open at creation), so that either change shows.
                g_Option.m_nEnableShader = static_cast<int16_t>(1 - nShader);
                g_bPostProcessAvailable = 7;  // neither 0 nor 1: a change shows
                COptionDlg screen;
                ASSERT_EQ(screen.Create(&m_renderer), 1);
                EnterRoom(bInGame ? COptionDlg::kRoomStatePlaying : 1);
                // The player's switch choices in the combos; the fields still say something else.
                for (int nRow = kOptFirstSwitch; nRow <= kOptLastSwitch; ++nRow) {
                    (void)screen.GetCombo(nRow)->SetCurSel(nRow % 2);
                    *OptionIntField(kOptionControlTable[nRow].field) = 5;
                }
                (void)screen.GetCombo(kOptShader)->SetCurSel(nShader);
                (void)screen.OnCommand(CGUIWindow::kCommandComboChosen, 1514, nShader, 0);
                EXPECT_EQ(g_Option.m_nEnableShader, nShader);

                const bool bTaken = bInGame && nShader == 1 && bCapable;
                const bool bCleared = bInGame && nShader == 0;
                EXPECT_EQ(g_bPostProcessAvailable, bTaken ? 1 : bCleared ? 0 : 7);
                for (int nRow = kOptFirstSwitch; nRow <= kOptLastSwitch; ++nRow) {
                    const int nField = *OptionIntField(kOptionControlTable[nRow].field);
                    EXPECT_EQ(nField, bTaken ? nRow % 2 : bCleared ? 0 : 5) << nRow;
                    const bool bEnabled = nShader == 1 ? bTaken : !bCleared;
                    EXPECT_EQ(screen.GetControl(nRow).IsEnabled(), bEnabled ? 1 : 0) << nRow;
                }
                g_pClientSession = nullptr;
            }
        }
    }
}

TEST_F(OptionDlgTest, TheRoundStartUnlocksTheShaderAndTheGamesEndLocksItAgain) {
    g_bRainEnabled = 1;
    Make();
    ASSERT_EQ(RoomDialogs::GetOptionDlg(), &m_screen);
    EXPECT_EQ(m_screen.GetControl(kOptShader).IsEnabled(), 0);
    // The banner between the rounds goes with the round start, through its row.
    CGUIWindow banner;
    UI::SetRowWindow(UI::EUIRow::GameReadyWnd, &banner);
    CommandScreens::HideGameReadyForRound();
    EXPECT_EQ(banner.GetState(), CGUIWindow::kStateHidden);
    UI::SetRowWindow(UI::EUIRow::GameReadyWnd, nullptr);
    EXPECT_EQ(m_screen.GetControl(kOptShader).IsEnabled(), 1);
    EnterRoom(COptionDlg::kRoomStatePlaying);
    Choose(kOptShader, 1);
    EXPECT_EQ(g_bPostProcessAvailable, 1);
    for (int nRow = kOptFirstSwitch; nRow <= kOptLastSwitch; ++nRow)
        EXPECT_EQ(m_screen.GetControl(nRow).IsEnabled(), 1) << nRow;

    m_screen.DisableControls();
    EXPECT_EQ(Combo(kOptShader).GetCurSel(), 0);
    EXPECT_EQ(m_screen.GetControl(kOptShader).IsEnabled(), 0);
    for (int nRow = kOptFirstSwitch; nRow <= kOptLastSwitch; ++nRow)
        EXPECT_EQ(m_screen.GetControl(nRow).IsEnabled(), 0) << nRow;
    EXPECT_EQ(g_bRainEnabled, 0);

    // Without the screen the seams do nothing.
    g_pOptionDlg = nullptr;
    EXPECT_EQ(RoomDialogs::GetOptionDlg(), nullptr);
    CommandScreens::HideGameReadyForRound();
    SessionScreens::SetGoreSelection(1);
    EXPECT_EQ(m_screen.GetControl(kOptShader).IsEnabled(), 0);
}

TEST_F(OptionDlgTest, TheLoginsAgeCheckSetsTheGoreChoiceWhichStaysOpen) {
    Make();
    CAuthConnection auth;
    for (const auto& [nAge, nGore] :
         {std::pair{17, 0}, std::pair{18, 1}, std::pair{12, 0}, std::pair{40, 1}}) {
        g_LoginRecord.age = static_cast<int16_t>(nAge);
        auth.CheckAge();
        EXPECT_EQ(Combo(kOptGore).GetCurSel(), nGore) << nAge;
        EXPECT_EQ(g_Option.m_nEnableGore, nGore) << nAge;
        EXPECT_EQ(m_screen.GetControl(kOptGore).IsEnabled(), 1) << nAge;
    }
    g_LoginRecord.age = 0;
}

TEST_F(OptionDlgTest, ATextReloadRebuildsTheItemsAndCaptionsAndKeepsTheChoices) {
    g_Option.m_nShadowDetail = 2;
    g_Option.m_nGraphicPreset = 3;
    Make();
    ASSERT_STREQ(RunScriptString(OptionScript("E_").c_str()), "::PROCESS SUCCESS");
    m_screen.LoadTextures(&m_renderer);
    char szText[CGUIWindow::kTextSize];
    (void)m_screen.GetText(szText);
    EXPECT_STREQ(szText, "E_m234");
    (void)m_screen.GetTabCtrl().GetTab(3)->GetText(szText);
    EXPECT_STREQ(szText, "E_m237_1");
    EXPECT_STREQ(Combo(kOptShadowDetail).GetItemText(2), "E_m242");
    EXPECT_EQ(Combo(kOptShadowDetail).GetCurSel(), 2);
    (void)Combo(kOptShadowDetail).GetText(szText);
    EXPECT_STREQ(szText, "E_m242");
    EXPECT_STREQ(Combo(kOptResolution).GetItemText(2), "1024 x 768");
    EXPECT_EQ(Combo(kOptResolution).GetCurSel(), 2);
    EXPECT_STREQ(m_screen.GetLabelText(kOptRainSwitch), "E_m908");
}

TEST_F(OptionDlgTest, EachPageDrawsItsCaptionsTwentyPixelsAboveItsControls) {
    std::vector<font_test::TestGlyph> glyphs;
    for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 7, 13, 3});
    const std::string strSavedDir = platform::fs::GetThreadDirectory();
    ASSERT_NO_FATAL_FAILURE(toolkit_test::MakeSkinFontsFrom(font_test::FontFileBytes(glyphs), &m_renderer));
    Make();
    m_screen.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_screen.MoveWindow(100, 50, 450, 605);
    const int counts[kOptionPageCount] = {13, 2, 5, 1, 9};
    for (int nTab = 0; nTab < kOptionPageCount; ++nTab) {
        SCOPED_TRACE(nTab);
        if (nTab > 0) SelectTab(nTab);
        (void)m_screen.Render(&m_renderer);  // every control's screen rectangle as drawn
        std::vector<std::pair<int, int>> expected;
        for (int nRow = 0; nRow < kOptionControlCount; ++nRow)
            if (kOptionControlTable[nRow].nPage == nTab)
                expected.emplace_back(100 + kOptionControlTable[nRow].left,
                                      50 + kOptionControlTable[nRow].top - 20);
        ASSERT_EQ(expected.size(), std::size_t(counts[nTab]));
        // The panel alone: one text quad per caption, each from its point (the text cache emptied
        // first, so that no caption is split at the end of a cache row).
        g_GUISkin.GetNormalFont()->GetTextCache()->Clear();
        const std::size_t k = m_pLog->DrawCount();
        EXPECT_EQ(m_screen.GetLabelPanel().Render(&m_renderer), 0);
        std::vector<std::pair<int, int>> drawn;
        for (std::size_t i = k; i < m_pLog->DrawCount(); ++i) {
            const platform::d3d::CDrawRecord& d = m_pLog->Draw(i);
            float x = 1e9f, y = 1e9f;
            for (std::size_t v = 0; v < d.nVertices && d.nStride >= 28; ++v) {
                float vx = 0, vy = 0;
                std::memcpy(&vx, d.upVertices.data() + v * d.nStride, 4);
                std::memcpy(&vy, d.upVertices.data() + v * d.nStride + 4, 4);
                x = std::min(x, vx);
                y = std::min(y, vy);
            }
            drawn.emplace_back(static_cast<int>(std::lround(x + 0.5f)),
                               static_cast<int>(std::lround(y + 0.5f)));
        }
        // Each caption starts at its point (a caption the cache holds in two pieces adds a quad
        // further right on the same line), and the page's captions are the only texts laid out.
        for (const std::pair<int, int>& point : expected)
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), point), drawn.end())
                << point.first << ", " << point.second;
        for (const std::pair<int, int>& quad : drawn)
            EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                    [&](const std::pair<int, int>& point) {
                                        return point.second == quad.second && point.first <= quad.first;
                                    }))
                << quad.first << ", " << quad.second;
        EXPECT_EQ(g_GUISkin.GetNormalFont()->GetTextCache()->GetEntryCount(), counts[nTab]);
    }
    (void)m_screen.GetLabelPanel().SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_screen.GetLabelPanel().Render(&m_renderer), 3);
    // The fonts hold textures of this test's device: made again without one before it goes.
    (void)g_DataManager.finalize();
    platform::fs::SetThreadDirectory(strSavedDir);
    toolkit_test::MakeSkinFontsFrom(font_test::FontFileBytes(glyphs), nullptr);
    (void)g_DataManager.finalize();
    platform::fs::SetThreadDirectory(strSavedDir);
}

TEST_F(OptionDlgTest, TheOptionsFileIsWrittenWhenTheScreenClosesAndNotBefore) {
    const std::string strSavedDir = platform::fs::GetThreadDirectory();
    platform::testing::TempInstallTree tree;
    ASSERT_EQ(SetupDataFolders(), 1);
    const std::string strFile = tree.WindowsRoot() + "\\System\\Korvane.ini";
    auto stored = [&](const char* szKey) {
        char sz[64] = {};
        (void)GetPrivateProfileStringA("Option", szKey, "none", sz, sizeof sz, strFile.c_str());
        return std::string(sz);
    };
    Make();
    m_screen.SetStateImmediate(CGUIWindow::kStateShown);
    Slide(kOptMusicVolume, 37);
    Choose(kOptGore, 0);
    EXPECT_EQ(stored("MusicVolume"), "none") << "nothing written while the screen is open";

    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kCloseButtonId, 0, 0);
    EXPECT_EQ(m_screen.GetFadeMode(), CBaseDlg::kFadeOut);
    EXPECT_EQ(std::stof(stored("MusicVolume")), 0.37f);
    EXPECT_EQ(stored("EnableGore"), "0");
    (void)g_DataManager.finalize();
    platform::fs::SetThreadDirectory(strSavedDir);
}

// The screen as the client's own session and handlers reach it against the local test servers: the
// gore choice of two logins of different ages, and the shader choice opened by the round start of
// a room the player made and started as its master.
class OptionOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        kvserver::Account young = kvserver::MakeAccount("young", kPassword, "Young", 32);
        young.nAge = 17;
        ASSERT_TRUE(m_server.Core().AddAccount(young));
        session_fakes::Reset();
        room_fakes::Reset();
        room_fakes::Get().mapNames[2] = "Harbour";
        fake::ResetConsoleSeams();
        m_savedOption = g_Option;
        m_dwSavedVertex = GetVertexShaderVersion();
        m_dwSavedPixel = GetPixelShaderVersion();
        OptionReportShaders(0xFFFE0101u, 0xFFFF0104u);  // what the gl device reports
        ASSERT_EQ(m_screen.Create(nullptr), 1);
        m_screen.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pOptionDlg = &m_screen;
        g_ChannelType = 1;
    }
    void TearDown() override {
        g_pOptionDlg = nullptr;
        g_pPhysicWorld = nullptr;
        g_bLevelLoaded = 0;
        g_nLoginMode = 0;
        room_fakes::Reset();
        g_Option = m_savedOption;
        OptionReportShaders(m_dwSavedVertex, m_dwSavedPixel);
        fake::ResetConsoleSeams();
        CLobbyServerFixture::TearDown();
    }
    // A login of the account as the launcher hands it over (login mode 1: the account, its password
    // and its age from the command line), answered by the authentication server with the server
    // list and the age the server keeps.
    void LogInAs(const char* szAccount, int nAge) {
        g_nLoginMode = 1;
        g_ServerCount = 0;
        g_LoginRecord = CLoginRecord{};
        std::snprintf(g_LoginRecord.accountId, sizeof g_LoginRecord.accountId, "%s", szAccount);
        std::snprintf(g_LoginRecord.password, sizeof g_LoginRecord.password, "%s", kPassword);
        g_LoginRecord.age = static_cast<int16_t>(nAge);
        ASSERT_NO_FATAL_FAILURE(LogIn(kPassword, szAccount));
        ASSERT_TRUE(Pump([] { return g_ServerCount >= 1; })) << szAccount;
        EXPECT_EQ(g_LoginRecord.age, nAge) << "the server's record of the account";
    }
    static bool HasConsoleStep(const char* szStep) {
        const std::vector<std::string>& steps = fake::ConsoleSteps();
        return std::find(steps.begin(), steps.end(), szStep) != steps.end();
    }

    COptionDlg m_screen;
    GameOption m_savedOption;
    DWORD m_dwSavedVertex = 0, m_dwSavedPixel = 0;
};

TEST_F(OptionOnServerTest, TheLoginsAgeSetsGoreAndTheMastersStartOpensTheShaderChoiceUntilTheRoomIsLeft) {
    CGUIComboBox& gore = *m_screen.GetCombo(kOptGore);
    ASSERT_NO_FATAL_FAILURE(LogInAs("young", 17));
    EXPECT_EQ(g_nAgeValue, 17);
    EXPECT_EQ(gore.GetCurSel(), 0);
    EXPECT_EQ(gore.IsEnabled(), 1);
    ASSERT_NO_FATAL_FAILURE(LogInAs("walker", 20));
    EXPECT_EQ(g_nAgeValue, 20);
    EXPECT_EQ(gore.GetCurSel(), 1);
    EXPECT_EQ(gore.IsEnabled(), 1);

    // The lobby, then a room of the player's own.
    g_pClientSession = new CClientSession();
    ASSERT_TRUE(g_pClientSession->SetServer(g_ServerTable[0].address,
                                            static_cast<short>(m_server.Ports().nLobby), m_hMainWnd));
    ASSERT_TRUE(g_pClientSession->lobby.Open(nullptr, 0));
    ASSERT_TRUE(
        Pump([] { return g_pClientSession->peers.joined != 0 && g_pClientSession->channelType == 1; }));
    CClientSession& session = *g_pClientSession;
    CRoomInfo room;
    std::snprintf(room.title, sizeof room.title, "Mine");
    room.value3 = 0;  // the create form's choice of 8 places
    room.mapIndex = 2;
    ASSERT_TRUE(session.requests.SendCreateRoom(room, false));
    ASSERT_TRUE(Pump([&] { return session.ownSlot.roomNumber >= 0; }));
    EXPECT_EQ(m_screen.GetControl(kOptShader).IsEnabled(), 0);
    m_screen.SetStateImmediate(CGUIWindow::kStateShown);

    // The master's start: command 4, then the round's go (403) after the server's delay, which
    // opens the shader choice.
    GameCommand start;
    start.iSlot = session.ownSlot.slotIndex;
    start.iRoom = session.ownSlot.roomNumber;
    start.iType = 1;
    start.iCommand = 1;
    ASSERT_TRUE(session.requests.SendGameCommand(&start));
    // Command 4 hides the room's dialogs at once, this screen among them, and loads the map.
    ASSERT_TRUE(Pump([] {
        const std::vector<std::string>& calls = session_fakes::Calls();
        return std::find(calls.begin(), calls.end(), "HideLevelPanel") != calls.end();
    }));
    EXPECT_EQ(m_screen.GetState(), CGUIWindow::kStateHidden);
    EXPECT_EQ(m_screen.GetControl(kOptShader).IsEnabled(), 0) << "not before the round goes";
    // The loading thread is not run here: the world counts as loaded from now on.
    CPhysicWorld world;
    g_pPhysicWorld = &world;
    g_bLevelLoaded = 1;
    m_clock.AdvanceMs(3000);
    ASSERT_TRUE(Pump([&] { return m_screen.GetControl(kOptShader).IsEnabled() != 0; }));
    EXPECT_EQ(session.roundRunning, 1);

    // Leaving: the exit reply clears the game data, which in the client locks the choice again
    // (the clear is the console's recorder here; the client's own clear is tested with it).
    fake::ResetConsoleSeams();
    ASSERT_TRUE(session.requests.ExitRoom());
    ASSERT_TRUE(Pump([] { return HasConsoleStep("ClearGameData"); }));
    g_pPhysicWorld = nullptr;
}

}  // namespace
