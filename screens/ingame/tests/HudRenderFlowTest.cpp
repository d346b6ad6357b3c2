// The battle display's frame as CHudWnd::Render really draws it on the recording device: which
// panels a frame draws and in which order for life, channel, room kind and observer, the display
// switch, the room line's password, the chat line's caret and the observer's box. A panel is known
// by where its quads land on the 1024 x 768 layout, by its vertex format or by its fill colour.
#include <kv/fs/CurrentDir.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/NetworkSoundHandles.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/LevelBox.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/services/IMEInput.h"
#include "net/commands/tests/fakes/CommandWorldFake.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/ingame/HudFrame.h"
#include "screens/ingame/HudFrameValues.h"
#include "screens/ingame/HudRadar.h"
#include "screens/ingame/HudWarning.h"
#include "screens/ingame/HudWnd.h"
#include "screens/ingame/tests/HudTestSupport.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/SpectatedTeam.h"
#include "ui/font/GUIFont.h"
#include "ui/font/GUIText.h"
#include "ui/font/GUITextCache.h"
#include "ui/toolkit/tests/ScreenPixels.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kWidth = 1024, kHeight = 768;
constexpr DWORD kPlainFormat = 0x144;
constexpr DWORD kObserverShade = 0xA0000000;

// The screen box of one draw and what it was drawn with.
struct CDrawn {
    float left = 0, top = 0, right = 0, bottom = 0;
    DWORD dwFormat = 0;
    DWORD dwFirstColour = 0;  // the first vertex's diffuse colour (plain format only)
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    const IDirect3DBaseTexture8* pTexture = nullptr;  // stage 0
};

std::vector<CDrawn> DrawnBoxes(const platform::d3d::CCallLog& log) {
    std::vector<CDrawn> out;
    for (std::size_t k = 0; k < log.DrawCount(); ++k) {
        const platform::d3d::CDrawRecord& draw = log.Draw(k);
        if (std::strcmp(draw.szMethod, "DrawPrimitiveUP") != 0 || draw.nStride < 16) continue;
        CDrawn d;
        d.dwFormat = log.StateAtDraw(k).state.fvf;
        d.type = draw.type;
        d.pTexture = log.StateAtDraw(k).textures[0];
        d.left = d.top = 1e9f;
        d.right = d.bottom = -1e9f;
        for (std::size_t at = 0; at + draw.nStride <= draw.upVertices.size(); at += draw.nStride) {
            float xy[2];
            std::memcpy(xy, draw.upVertices.data() + at, sizeof xy);
            d.left = std::min(d.left, xy[0]);
            d.right = std::max(d.right, xy[0]);
            d.top = std::min(d.top, xy[1]);
            d.bottom = std::max(d.bottom, xy[1]);
        }
        if (d.dwFormat == kPlainFormat && draw.upVertices.size() >= 20)
            std::memcpy(&d.dwFirstColour, draw.upVertices.data() + 16, sizeof d.dwFirstColour);
        out.push_back(d);
    }
    return out;
}

std::string Describe(const std::vector<CDrawn>& drawn) {
    std::string s;
    char sz[160];
    for (const CDrawn& d : drawn) {
        (void)std::snprintf(sz, sizeof sz, "  [%.0f,%.0f - %.0f,%.0f] fvf %lx type %d colour %08lx tex %p\n", d.left, d.top,
                            d.right, d.bottom, static_cast<unsigned long>(d.dwFormat), static_cast<int>(d.type),
                            static_cast<unsigned long>(d.dwFirstColour), static_cast<const void*>(d.pTexture));
        s += sz;
    }
    return s;
}

class HudRenderFlowTest : public texture_test::RecordRendererFixture<toolkit_test::ManagerResetTest> {
protected:
    void SetUp() override {
        texture_test::RecordRendererFixture<toolkit_test::ManagerResetTest>::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteContentFiles(
            m_tree, {"Texture\\UI\\Temp\\HudMain.dds", "Texture\\UI\\Temp\\HudSecond.dds",
                     "Texture\\UI\\Temp\\Level.dds", "Texture\\UI\\Temp\\direction_alpha.dds",
                     "Texture\\InGame\\lockon.dds", "Data\\Dodum13.fnt",
                     "Data\\Dodum13_b.fnt", "Data\\HYHeadLineM13.fnt", "Data\\MS PGothic13.fnt"}));
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteDemoMinimap(m_tree, "Texture/UI/Temp/RadarMap.dds"));
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        ASSERT_STREQ(RunScriptString("m403 = 'Room'; m403_1 = 'No.'; m215 = 'Password'; m403_2 = 'Open';"
                                     "m405 = 'All'; m406 = 'Team'; m406_1 = 'Squad'; m926 = 'OBSERVING';"
                                     "m880 = 'A'; m881 = 'B'; m893 = ' is locked on you!';"
                                     "tex12 = 'UI\\\\Temp\\\\HudMain.dds'; tex18 = 'UI\\\\Temp\\\\HudSecond.dds'"),
                     "::PROCESS SUCCESS");
        m_renderer.m_d3dsdBackBuffer.Width = kWidth;
        m_renderer.m_d3dsdBackBuffer.Height = kHeight;
        room_fakes::SetGameRenderer(&m_renderer);
        ASSERT_EQ(g_GUISkin.CreateFonts(&m_renderer, nullptr), 1);
        ASSERT_NE(g_GUISkin.GetHeadlineFont(), nullptr);

        m_pSession = std::make_unique<CClientSession>();
        m_pSession->room.roomNumber = 7;
        m_pSession->room.roomKind = 2;
        m_pSession->room.roomState = 2;
        std::snprintf(m_pSession->room.title, sizeof m_pSession->room.title, "%s", "Harbour");
        for (int nSlot = 0; nSlot < 4; ++nSlot) {
            CRoomPlayerSlot& slot = g_RoomSlots[nSlot];
            slot.slotIndex = nSlot;
            slot.team = slot.sideTeam = nSlot % 2;
            std::snprintf(slot.profile.nickname, sizeof slot.profile.nickname, "Player%d", nSlot);
        }
        m_pSession->ownSlot = g_RoomSlots[0];
        g_pClientSession = m_pSession.get();
        g_ChannelType = 0;
        command_fakes::Reset();
        m_pOwn = &command_fakes::AddChar(0, CVector3(0.0f, 0.0f, 0.0f));
        command_fakes::State& world = command_fakes::Get();
        world.localChar = world.localIndex = world.localPlayer = 0;
        g_pLocalChar = m_pOwn;
        g_vMapMin = CVector3(-2048.0f, -100.0f, -2048.0f);
        g_vMapMax = CVector3(2048.0f, 1000.0f, 2048.0f);
        g_bLevelLoaded = 1;
        g_bHudDisplaySwitch = 1;
        m_fSavedFrameTime = g_fFrameTime;
        g_fFrameTime = 0.0f;
        ASSERT_EQ(m_hud.Create(&m_renderer), 1);
        ASSERT_NE(m_hud.m_pMainAtlas, nullptr);
        ASSERT_NE(m_hud.m_pTex18Atlas, nullptr);
        ASSERT_NE(m_hud.m_pDirectionTex, nullptr);
        SetCurrentDataFolder(2);
        g_pMinimapTexture = GUI::GetTexture(GUI::LoadTexture(&m_renderer, "UI\\Temp\\RadarMap.dds"));
        SetCurrentDataFolder(0);
        ASSERT_NE(g_pMinimapTexture, nullptr);
        (void)m_hud.SetState(CGUIWindow::kStateShown);
        m_hud.m_bChatActive = false;
    }
    void TearDown() override {
        (void)m_hud.SetState(CGUIWindow::kStateHidden);
        g_fFrameTime = m_fSavedFrameTime;
        g_bHudDisplaySwitch = 1;
        g_bLevelLoaded = 0;
        g_bObserverCamera = 0;
        g_nSpectatedTeam = 0;
        g_nTimedSoundHandle = -1;
        g_fTimedSoundTime = 0.0f;
        g_szHudWarningName[0] = '\0';
        g_vMapMin = g_vMapMax = CVector3(0.0f, 0.0f, 0.0f);
        g_pLocalChar = nullptr;
        g_pMinimapTexture = nullptr;
        command_fakes::Reset();
        hud_test::SoldierCalls() = hud_test::CSoldierCalls{};
        g_pClientSession = nullptr;
        g_ChannelType = -1;
        ResetAllSlots(nullptr);
        (void)g_GUISkin.CreateFonts(nullptr, nullptr);
        room_fakes::SetGameRenderer(nullptr);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        texture_test::RecordRendererFixture<toolkit_test::ManagerResetTest>::TearDown();
    }

    // One frame of the display inside a scene; the draws it made.
    std::vector<CDrawn> Frame() {
        m_pLog->Clear();
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        m_nRendered = m_hud.Render(&m_renderer);
        (void)m_renderer.EndScene();
        return DrawnBoxes(*m_pLog);
    }

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    std::unique_ptr<CClientSession> m_pSession;
    CChar* m_pOwn = nullptr;
    CHudWnd m_hud;
    float m_fSavedFrameTime = 0.0f;
    int m_nRendered = 0;
};

// What each panel really draws: its atlas and its place on the layout, its vertex format, its
// fill colour. Draws shared by two panels (the digits of the top panel's frame) are left out.
enum class Panel { Unknown, RoomLine, ObserverBox, MissionPanel, RoundInfo, ScorePanel, WeaponPanel, Lists, ChatInput,
                   Radar, FullMap, LowerLeftMap, KeyMap };

const char* PanelName(Panel p) {
    static const char* const kNames[] = {"?",     "RoomLine",  "ObserverBox", "MissionPanel", "RoundInfo",    "ScorePanel",
                                         "WeaponPanel", "Lists", "ChatInput",   "Radar",        "FullMap", "LowerLeftMap",
                                         "KeyMap"};
    return kNames[static_cast<int>(p)];
}

struct CAtlasSet {
    const IDirect3DBaseTexture8* pMain = nullptr;
    const IDirect3DBaseTexture8* pSecond = nullptr;
    const IDirect3DBaseTexture8* pMap = nullptr;
};

bool Near(float a, float b) { return std::fabs(a - b) <= 2.0f; }

Panel Classify(const CDrawn& d, const CAtlasSet& a) {
    if (d.dwFormat == ingame::kRadarFvf && d.pTexture == a.pMap) {
        if (Near(d.left, 768) && Near(d.top, 0) && Near(d.right, 1024) && Near(d.bottom, 256)) return Panel::Radar;
        if (Near(d.left, 0) && Near(d.top, 0) && Near(d.right, 1024) && Near(d.bottom, 768)) return Panel::FullMap;
        if (Near(d.left, 0) && Near(d.top, 512) && Near(d.right, 256) && Near(d.bottom, 768)) return Panel::LowerLeftMap;
        if (Near(d.left, 256) && Near(d.top, 128) && Near(d.right, 768) && Near(d.bottom, 640)) return Panel::KeyMap;
        return Panel::Unknown;
    }
    if (d.dwFormat != kPlainFormat) return Panel::Unknown;
    if (d.pTexture == nullptr) {
        if (d.dwFirstColour == kObserverShade && Near(d.left, 13) && Near(d.top, 13)) return Panel::ObserverBox;
        if (d.dwFirstColour == 0xFF000000 && Near(d.left, 0) && Near(d.top, 0) && Near(d.right, 1024) &&
            Near(d.bottom, 768))
            return Panel::FullMap;
        if (Near(d.left, 321) && Near(d.top, 710)) return Panel::ChatInput;  // the box and the caret
        if (d.type == D3DPT_LINELIST && d.top >= 710 && d.bottom <= 740) return Panel::ChatInput;
        return Panel::Unknown;
    }
    if (d.pTexture == a.pMain) {
        if (d.left >= 30 && d.right <= 260 && d.top >= 640) return Panel::WeaponPanel;
        return Panel::Unknown;
    }
    if (d.pTexture == a.pSecond) {
        if (Near(d.left, 437.5f) && Near(d.top, 73.5f)) return Panel::MissionPanel;  // the clock's background
        // The two halves' rows of marks either side of the frame.
        if (d.top >= 76 && d.bottom <= 93 && (d.right <= 370 || d.left >= 660)) return Panel::RoundInfo;
        if (d.top >= 25 && d.bottom <= 50) return Panel::ScorePanel;                 // the score cells
        return Panel::Unknown;
    }
    // Text, from the font's glyph cache.
    if (d.top < 25 && d.left < 10) return Panel::RoomLine;
    if (d.left >= 50 && d.right <= 320 && d.top >= 13 && d.bottom <= 60) return Panel::ObserverBox;
    if (Near(d.left, 10) && d.top >= 55 && d.bottom <= 600) return Panel::Lists;
    if (d.left > 300 && d.top >= 530 && d.bottom <= 560) return Panel::ObserverBox;  // the observing band
    if (d.top >= 735 && d.left >= 318) return Panel::ChatInput;  // the kind labels
    return Panel::Unknown;
}

// The panels in the order their draws came, each once per run of draws.
std::vector<Panel> PanelOrder(const std::vector<CDrawn>& drawn, const CAtlasSet& a) {
    std::vector<Panel> order;
    for (const CDrawn& d : drawn) {
        const Panel p = Classify(d, a);
        if (p != Panel::Unknown && (order.empty() || order.back() != p)) order.push_back(p);
    }
    return order;
}

std::string Names(const std::vector<Panel>& panels) {
    std::string s;
    for (Panel p : panels) s += std::string(s.empty() ? "" : " ") + PanelName(p);
    return s;
}

TEST_F(HudRenderFlowTest, PanelsAndTheirOrderByLifeChannelRoomAndObserver) {
    using P = Panel;
    (void)m_hud.PushChatHistory("Player1 >> hold the bridge", 255, 255, 255);
    struct Row {
        const char* szCase;
        bool bDead;
        int nChannel, nRoomKind;
        bool bObserver, bNoSoldier;
        std::int16_t nViewMode, bObserverCamera;
        bool bChat;
        std::vector<Panel> panels;
    };
    const Row rows[] = {
        {"alive player", false, 0, 2, false, false, 0, 0, false, {P::RoomLine, P::WeaponPanel, P::RoundInfo, P::Lists, P::Radar}},
        {"alive player chatting", false, 0, 2, false, false, 0, 0, true,
         {P::RoomLine, P::WeaponPanel, P::RoundInfo, P::Lists, P::ChatInput, P::Radar}},
        {"alive, mission channel, room kind 1", false, 1, 1, false, false, 0, 0, false,
         {P::RoomLine, P::WeaponPanel, P::ScorePanel, P::Lists, P::Radar}},
        {"alive, mission channel, room kind 0", false, 1, 0, false, false, 0, 0, false,
         {P::RoomLine, P::MissionPanel, P::WeaponPanel, P::RoundInfo, P::Lists, P::Radar}},
        {"dead, other channel", true, 0, 2, false, false, 0, 0, false, {P::RoomLine, P::RoundInfo, P::Lists}},
        {"dead, mission channel, room kind 1", true, 1, 1, false, false, 0, 0, false, {P::RoomLine, P::ScorePanel, P::Lists}},
        {"dead, mission channel, room kind 0", true, 1, 0, false, false, 0, 0, false,
         {P::RoomLine, P::MissionPanel, P::RoundInfo, P::Lists}},
        {"dead, mission channel, room kind 4", true, 1, 4, false, false, 0, 0, false, {P::RoomLine, P::Lists}},
        {"observer watching a dead soldier", true, 0, 2, true, false, 0, 0, false, {P::ObserverBox, P::RoundInfo}},
        {"observer, no soldier, full map", false, 0, 2, true, true, 3, 0, false,
         {P::ObserverBox, P::WeaponPanel, P::RoundInfo, P::Lists, P::FullMap}},
        {"observer, no soldier, small map", false, 0, 2, true, true, 2, 0, false,
         {P::ObserverBox, P::WeaponPanel, P::RoundInfo, P::Lists, P::LowerLeftMap}},
        {"observer camera", false, 0, 2, false, false, 0, 1, false, {P::RoomLine, P::RoundInfo, P::Lists, P::LowerLeftMap}},
    };
    const CAtlasSet atlases{m_hud.m_pMainAtlas->m_pTexture, m_hud.m_pTex18Atlas->m_pTexture, g_pMinimapTexture->m_pTexture};
    for (const Row& row : rows) {
        m_pOwn->m_nMove = row.bDead ? CChar::kMoveDead : 0;
        g_pLocalChar = row.bNoSoldier ? nullptr : m_pOwn;
        command_fakes::Get().localIndex = row.bNoSoldier ? -1 : 0;
        g_ChannelType = row.nChannel;
        m_pSession->room.roomKind = row.nRoomKind;
        m_pSession->observer = row.bObserver ? 1 : 0;
        g_nSpectatedTeam = row.nViewMode;
        g_bObserverCamera = row.bObserverCamera;
        m_hud.m_bChatActive = row.bChat;
        const std::vector<CDrawn> drawn = Frame();
        EXPECT_EQ(m_nRendered, 1) << row.szCase;
        EXPECT_EQ(Names(PanelOrder(drawn, atlases)), Names(row.panels)) << row.szCase << "\n" << Describe(drawn);
    }
}

// The display switch at 0 leaves the frame empty while the game runs; 1 again draws it.
TEST_F(HudRenderFlowTest, DisplaySwitchOffDrawsNothing) {
    g_bHudDisplaySwitch = 0;
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(m_nRendered, 1);
    g_bHudDisplaySwitch = 1;
    EXPECT_FALSE(Frame().empty());
}

// Whether the headline font has drawn the string: its text cache holds every string drawn since
// the fonts were made. Asking adds the string, so each string is asked once per font.
bool HeadlineDrew(const char* szText) {
    CGUITextCache* pCache = g_GUISkin.GetHeadlineFont()->GetTextCache();
    const int nBefore = pCache->GetEntryCount();
    (void)pCache->FindOrAdd(szText, g_GUISkin.GetHeadlineFont()->GetFontData());
    return pCache->GetEntryCount() == nBefore;
}

// A locked room's line as a member and as the master sees it: the same line, the password in it
// only for the master, four stars in its place for everybody else.
TEST_F(HudRenderFlowTest, LockedRoomLineShowsThePasswordOnlyToTheMaster) {
    m_pSession->room.locked = 1;
    std::snprintf(m_pSession->room.password, sizeof m_pSession->room.password, "%s", "QuayZ9");
    ingame::CRoomLineTexts texts;
    texts.szName = "Player0";
    texts.szRoom = "Room";
    texts.szNumber = "No.";
    texts.szPassword = "Password";
    texts.szOpen = "Open";
    char szHidden[256] = {}, szShown[256] = {};
    ingame::FormatRoomLine(szHidden, sizeof szHidden, texts, 7, "Harbour", true, "QuayZ9", false);
    ingame::FormatRoomLine(szShown, sizeof szShown, texts, 7, "Harbour", true, "QuayZ9", true);
    ASSERT_NE(std::string(szHidden).find("****"), std::string::npos);
    ASSERT_NE(std::string(szShown).find("QuayZ9"), std::string::npos);
    struct Case {
        const char* szWho;
        int nMasterSlot;
        const char* szDrawn;
        const char* szNever;
    };
    for (const Case& c : {Case{"member", 2, szHidden, szShown}, Case{"master", 0, szShown, szHidden}}) {
        ASSERT_EQ(g_GUISkin.CreateFonts(&m_renderer, nullptr), 1);  // fresh caches: only this frame's strings
        m_pSession->room.masterSlot = c.nMasterSlot;
        const std::vector<CDrawn> drawn = Frame();
        ASSERT_FALSE(drawn.empty());
        EXPECT_TRUE(HeadlineDrew(c.szDrawn)) << c.szWho;
        EXPECT_FALSE(HeadlineDrew(c.szNever)) << c.szWho;
    }
}

// The chat line's caret is a line at the end of the typed text, drawn for the last 450 ms of every
// 600 and not for the first 150; the kind labels are drawn with the chosen kind bright.
TEST_F(HudRenderFlowTest, ChatCaretFollowsTheClockAndTheChosenKindIsBright) {
    platform::testing::FakeClock clock;
    m_hud.m_bChatActive = true;
    auto carets = [&](const std::vector<CDrawn>& drawn) {
        return std::count_if(drawn.begin(), drawn.end(), [](const CDrawn& d) { return d.type == D3DPT_LINELIST; });
    };
    struct Case {
        std::uint64_t nMs;
        bool bCaret;
    };
    for (const Case c : {Case{0, false}, Case{149, false}, Case{150, true}, Case{599, true}, Case{600, false},
                         Case{1200 + 300, true}, Case{6000 + 10, false}}) {
        clock.SetMs(c.nMs);
        const std::vector<CDrawn> drawn = Frame();
        ASSERT_EQ(carets(drawn), c.bCaret ? 1 : 0) << c.nMs << " ms\n" << Describe(drawn);
        if (c.bCaret) {
            const auto it = std::find_if(drawn.begin(), drawn.end(), [](const CDrawn& d) { return d.type == D3DPT_LINELIST; });
            EXPECT_EQ(it->left, it->right) << "an upright line";
            EXPECT_GT(it->bottom, it->top);
            EXPECT_GE(it->top, 710.0f);
            EXPECT_LE(it->bottom, 740.0f) << "inside the input box";
            EXPECT_EQ(it->dwFirstColour, 0xFFFFFFFFu);
        }
    }
    // The caret stands after the typed text: further right once something is typed.
    clock.SetMs(300);
    auto caretX = [&]() {
        const std::vector<CDrawn> drawn = Frame();
        const auto it = std::find_if(drawn.begin(), drawn.end(), [](const CDrawn& d) { return d.type == D3DPT_LINELIST; });
        return it != drawn.end() ? it->left : -1.0f;
    };
    const float fEmpty = caretX();
    std::snprintf(m_hud.m_szChatLine, sizeof m_hud.m_szChatLine, "%s", "go go go");
    GUI::g_pIMEInput = nullptr;
    const float fTyped = caretX();
    EXPECT_GT(fTyped, fEmpty + 10.0f);

    // In a room of kind 2 the three labels are drawn, the chosen one bright, the others at half alpha.
    for (short nKind : {CHudWnd::kChatAll, CHudWnd::kChatTeam, CHudWnd::kChatThird}) {
        m_hud.m_nChatKind = nKind;
        std::vector<DWORD> labels;
        for (const CDrawn& d : Frame())
            if (d.pTexture != nullptr && d.top >= 735 && d.left >= 318 && (d.dwFirstColour & 0x00FFFFFF) == 0x00FFFF00)
                labels.push_back(d.dwFirstColour >> 24);
        ASSERT_EQ(labels.size(), 3u) << nKind;
        for (short k = 0; k < 3; ++k) EXPECT_EQ(labels[k], k == nKind ? 0xFFu : 0x7Fu) << nKind << " label " << k;
    }
}

// The observer's box names the watched soldier and his two scores, on its shaded box; the own
// name is not in it.
TEST_F(HudRenderFlowTest, ObserverBoxNamesTheWatchedSoldier) {
    m_pSession->observer = 1;
    g_RoomSlots[1].roundStats.scoreA = 12;
    g_RoomSlots[1].roundStats.scoreB = 4;
    CChar& watched = command_fakes::AddChar(1, CVector3(100.0f, 0.0f, 0.0f));
    command_fakes::Get().localIndex = 1;
    g_pLocalChar = &watched;
    ASSERT_EQ(g_GUISkin.CreateFonts(&m_renderer, nullptr), 1);
    const std::vector<CDrawn> drawn = Frame();
    const auto box = std::find_if(drawn.begin(), drawn.end(), [](const CDrawn& d) { return d.dwFirstColour == kObserverShade; });
    ASSERT_NE(box, drawn.end()) << Describe(drawn);
    EXPECT_EQ(box->left, 13.0f);
    EXPECT_EQ(box->top, 13.0f);
    EXPECT_EQ(box->right, 213.0f);
    EXPECT_EQ(box->bottom, 57.0f);
    EXPECT_TRUE(HeadlineDrew("Player1"));
    EXPECT_TRUE(HeadlineDrew("[A:12/B:4]"));
    EXPECT_TRUE(HeadlineDrew("OBSERVING"));
    EXPECT_FALSE(HeadlineDrew("Player0"));

    // Nobody watched: no box, the observing band alone.
    g_pLocalChar = nullptr;
    command_fakes::Get().localIndex = -1;
    const std::vector<CDrawn> bare = Frame();
    EXPECT_TRUE(std::none_of(bare.begin(), bare.end(), [](const CDrawn& d) { return d.dwFirstColour == kObserverShade; }));
}

// The lock-on warning a rider sees when an enemy has locked on to his vehicle: while the timed
// sample that the game-event handler starts is playing (its handle, and the seconds the sound
// manager has left of it), the two halves of the lock-on picture pulse over the middle of the screen
// and the locking weapon's name with "m893" stands under them. Without the sample, or once its time
// has run out, none of it is drawn.
TEST_F(HudRenderFlowTest, TheLockOnWarningPulsesWhileTheTimedSamplePlays) {
    ASSERT_NE(m_hud.m_pLockOnTex, nullptr);
    const IDirect3DBaseTexture8* pLockOn = m_hud.m_pLockOnTex->m_pTexture;
    std::snprintf(g_szHudWarningName, sizeof g_szHudWarningName, "%s", "Hornet");
    auto halves = [&](const std::vector<CDrawn>& drawn) {
        std::vector<CDrawn> out;
        for (const CDrawn& d : drawn)
            if (d.pTexture == pLockOn) out.push_back(d);
        return out;
    };
    struct Case {
        const char* szWhat;
        int nHandle;
        float fSeconds;
        bool bShown;
    };
    const Case cases[] = {
        {"no sample", -1, 4.9f, false},
        {"sample playing", 3, 4.9f, true},
        {"sample playing, its last moment", 3, 0.05f, true},
        {"sample's time run out", 3, 0.0f, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(g_GUISkin.CreateFonts(&m_renderer, nullptr), 1);  // fresh caches: only this frame's strings
        g_nTimedSoundHandle = c.nHandle;
        g_fTimedSoundTime = c.fSeconds;
        const std::vector<CDrawn> drawn = Frame();
        const std::vector<CDrawn> lock = halves(drawn);
        EXPECT_EQ(HeadlineDrew("Hornet is locked on you!"), c.bShown) << c.szWhat;
        if (!c.bShown) {
            EXPECT_TRUE(lock.empty()) << c.szWhat << "\n" << Describe(drawn);
            continue;
        }
        ASSERT_EQ(lock.size(), 2u) << c.szWhat << "\n" << Describe(drawn);
        EXPECT_TRUE(Near(lock[0].left, 448) && Near(lock[0].top, 484) && Near(lock[0].right, 576) &&
                    Near(lock[0].bottom, 514))
            << c.szWhat << "\n" << Describe(lock);
        EXPECT_TRUE(Near(lock[1].left, 448) && Near(lock[1].top, 514) && Near(lock[1].right, 576) &&
                    Near(lock[1].bottom, 548))
            << c.szWhat << "\n" << Describe(lock);
    }
}

}  // namespace
