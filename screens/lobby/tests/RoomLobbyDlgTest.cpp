// The room lobby's slots on the recording renderer: which position shows which room slot over the
// player limits a server may send, the four operations the handlers call, and what the slot pass
// draws of each record (master frame, level icon, guild mark, nickname) in which colour. The
// screen draws on the application's renderer (GetGameRenderer), so its sprites and its textures
// meet on one recording device.
#include <kv/d3d8/CallLog.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/FakeClock.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>
#include <kv/testing/TempInstallTree.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/IdleTime.h"
#include "game/services/IMEInput.h"
#include "net/services/LobbyScreens.h"
#include "ui/panels/ChatInput.h"
#include "engine/texture/TextureManager.h"
#include "game/services/GUISkin.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/RoomLobbyDlg.h"
#include "screens/lobby/RoomLobbyHeaders.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "ui/console/Console.h"
#include "ui/font/GUIFont.h"
#include "ui/font/GUITextCache.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/panels/tests/fakes/PanelServicesFake.h"
#include "ui/toolkit/ImageList.h"
#include "ui/toolkit/WindowManager.h"

namespace {

constexpr const char* kLobbyIds =
    "tex1 = 'UI/Temp/Interface.dds' tex2 = 'UI/Temp/LevelBar.dds' tex3 = 'UI/Temp/RoomButtons.dds' "
    "tex4 = 'UI/Temp/Master.dds' tex5 = 'UI/Temp/Disabled.dds' tex10 = 'UI/Temp/Hold.dds' "
    "tex13 = 'UI/Temp/RoundClock.dds' m199 = 'Ready' m200 = 'Start' m201 = 'Invite' m203 = 'Kick' "
    "m204 = 'Leave' m205 = 'Team A' m206 = 'Team B' m955 = 'Hold'";

CRenderer& LobbyGame() {
    return room_fakes::Renderer();
}

// A drawn quad of the application's renderer: the bound texture, the top-left texel of its atlas
// rectangle, its screen rectangle (the sprite's half-pixel shift taken back) and its colour.
struct CLobbyQuad {
    const IDirect3DBaseTexture8* pTexture;
    float u, v;
    float left, top, right, bottom;
    unsigned colour;
    bool bFan;
};

std::vector<CLobbyQuad> LobbyQuadsSince(std::size_t k) {
    const platform::d3d::CCallLog& log = *platform::d3d::GetMutableCallLog(LobbyGame().m_pd3dDevice.get());
    std::vector<CLobbyQuad> out;
    for (std::size_t i = k; i < log.DrawCount(); ++i) {
        const platform::d3d::CDrawRecord& d = log.Draw(i);
        if (d.nStride < 28 || d.nVertices < 4) continue;
        CLobbyQuad q{log.TexturesAtDraw(i)[0], 1e9f, 1e9f, 1e9f, 1e9f, -1e9f, -1e9f, 0, d.type == D3DPT_TRIANGLEFAN};
        for (std::size_t n = 0; n < d.nVertices; ++n) {
            const unsigned char* p = d.upVertices.data() + n * d.nStride;
            float x = 0, y = 0, u = 0, v = 0;
            std::memcpy(&x, p, 4);
            std::memcpy(&y, p + 4, 4);
            std::memcpy(&q.colour, p + 16, 4);
            std::memcpy(&u, p + 20, 4);
            std::memcpy(&v, p + 24, 4);
            q.left = std::min(q.left, x + 0.5f);
            q.top = std::min(q.top, y + 0.5f);
            q.right = std::max(q.right, x + 0.5f);
            q.bottom = std::max(q.bottom, y + 0.5f);
            q.u = std::min(q.u, u);
            q.v = std::min(q.v, v);
        }
        out.push_back(q);
    }
    return out;
}

class RoomLobbyTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_STREQ(RunScriptString(kLobbyIds), "::PROCESS SUCCESS");
        GUI::g_pGUITextureManager.reset(CreateTextureManager());
        m_pInterface = AddUiTexture("UI/Temp/Interface.dds");
        m_pMaster = AddUiTexture("UI/Temp/Master.dds");
        m_pLevels = AddUiTexture("UI/Temp/Level.dds");
        panels_fakes::Reset();
        ResetAllSlots(nullptr);
        g_pClientSession = nullptr;
        g_fFrameTime = 0.0f;
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_EQ(LobbyGame().BeginScene(), D3D_OK);
        ASSERT_EQ(m_lobby.Create(nullptr), 1);  // without a device: finds the textures the case entered
        m_lobby.SetStateImmediate(CGUIWindow::kStateShown);
    }
    void TearDown() override {
        g_pClientSession = nullptr;
        ResetAllSlots(nullptr);
        (void)LobbyGame().EndScene();
        (void)LobbyGame().SetTexture(0, nullptr);
        CImageList::DestroyInstance();
        panels_fakes::Reset();
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        LobbyBoxFixture::TearDown();
    }

    const IDirect3DBaseTexture8* AddUiTexture(const char* szName) {
        auto* pTexture = new CTexture;
        EXPECT_EQ(LobbyGame().CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture), D3D_OK);
        EXPECT_GE(GUI::g_pGUITextureManager->AddEntry(pTexture, D3DPOOL_MANAGED, szName, ""), 0);
        return pTexture->m_pTexture;
    }

    // The session in a room of the limit, with its own slot and the master's.
    void EnterRoom(int nLimit, int nOwn, int nMaster) {
        m_session.room.playerLimit = nLimit;
        m_session.room.masterSlot = nMaster;
        m_session.ownSlot.slotIndex = nOwn;
        g_pClientSession = &m_session;
    }
    static void Seat(int nRoomSlot, const char* szNickname, int nExp = 0) {
        CRoomPlayerSlot& slot = g_RoomSlots[nRoomSlot];
        slot.slotIndex = nRoomSlot;
        slot.exp = nExp;
        std::snprintf(slot.profile.nickname, sizeof slot.profile.nickname, "%s", szNickname);
    }
    // One frame of the screen; the quads it drew.
    std::vector<CLobbyQuad> Frame() {
        const std::size_t k = platform::d3d::GetMutableCallLog(LobbyGame().m_pd3dDevice.get())->DrawCount();
        EXPECT_EQ(m_lobby.Render(&LobbyGame()), 0);
        return LobbyQuadsSince(k);
    }
    std::set<int> ShownPositions() {
        std::set<int> shown;
        for (int p = 0; p < CRoomLobbyDlg::kPositions; ++p)
            if (m_lobby.GetSlotButton(p).IsVisible() != 0) shown.insert(p);
        return shown;
    }
    // The atlas y of a slot button's state picture.
    int PictureY(int nPosition, int nState) { return m_lobby.GetSlotButton(nPosition).GetPicture(nState).y; }

    std::string m_strSavedDir;
    CRoomLobbyDlg m_lobby;
    CClientSession m_session;
    const IDirect3DBaseTexture8* m_pInterface = nullptr;
    const IDirect3DBaseTexture8* m_pMaster = nullptr;
    const IDirect3DBaseTexture8* m_pLevels = nullptr;
};

TEST(RoomLobbyMapping, RoomSlotsTakeThePositionsOfTheClampedLimit) {
    struct Case {
        int nLimit;
        int nHalf;
        std::vector<std::pair<int, int>> slots;  // room slot, position (-1: not shown)
    };
    const Case cases[] = {
        {8, 4, {{0, 0}, {3, 3}, {4, 16}, {7, 19}, {8, -1}, {31, -1}}},
        {16, 8, {{7, 7}, {8, 16}, {15, 23}, {16, -1}}},
        {20, 10, {{9, 9}, {10, 16}, {19, 25}, {20, -1}}},
        {24, 12, {{11, 11}, {12, 16}, {23, 27}, {24, -1}}},
        {32, 16, {{15, 15}, {16, 16}, {31, 31}, {32, -1}}},
        {33, 16, {{31, 31}, {32, -1}, {200, -1}}},
        {64, 16, {{31, 31}, {32, -1}}},
        {7, 3, {{2, 2}, {3, 16}, {5, 18}, {6, -1}}},
        {0, 0, {{0, -1}}},
        {-8, 0, {{0, -1}, {-1, -1}}},
    };
    for (const Case& c : cases) {
        CClientSession session;
        session.room.playerLimit = c.nLimit;
        ASSERT_EQ(CRoomLobbyDlg::HalfOf(&session), c.nHalf) << c.nLimit;
        for (const auto& [nSlot, nPosition] : c.slots) {
            EXPECT_EQ(CRoomLobbyDlg::PositionOfRoomSlot(nSlot, c.nHalf), nPosition) << c.nLimit << " slot " << nSlot;
            if (nPosition >= 0) {
                EXPECT_EQ(CRoomLobbyDlg::RoomSlotOfPosition(nPosition, c.nHalf), nSlot) << c.nLimit;
            }
        }
        // Every position above 15 stands for position + half - 16, when the room has that slot.
        for (int p = 16; p < 16 + c.nHalf; ++p) EXPECT_EQ(CRoomLobbyDlg::RoomSlotOfPosition(p, c.nHalf), p + c.nHalf - 16);
        // The positions the room does not use stand for no slot.
        for (int p = c.nHalf; p < 16; ++p) EXPECT_EQ(CRoomLobbyDlg::RoomSlotOfPosition(p, c.nHalf), -1) << p;
        for (int p = 16 + c.nHalf; p < 32; ++p) EXPECT_EQ(CRoomLobbyDlg::RoomSlotOfPosition(p, c.nHalf), -1) << p;
        for (int p : {-1, 32}) EXPECT_EQ(CRoomLobbyDlg::RoomSlotOfPosition(p, c.nHalf), -1) << p;
    }
    EXPECT_EQ(CRoomLobbyDlg::HalfOf(nullptr), 16);
}

TEST(RoomLobbyMapping, SlotRectanglesStandInFourColumnsOfEight) {
    const int kExpected[][5] = {{0, 20, 127, 152, 163}, {7, 20, 379, 152, 415}, {8, 153, 127, 285, 163},
                                {16, 292, 127, 424, 163}, {31, 425, 379, 557, 415}};
    for (const auto& e : kExpected) {
        const CRectangle rc = CRoomLobbyDlg::SlotRect(e[0]);
        EXPECT_EQ(rc.left, e[1]) << e[0];
        EXPECT_EQ(rc.top, e[2]) << e[0];
        EXPECT_EQ(rc.right, e[3]) << e[0];
        EXPECT_EQ(rc.bottom, e[4]) << e[0];
    }
}

TEST(RoomLobbyMapping, ThePulseRunsFromPaleToRedTwiceASecond) {
    EXPECT_EQ(CRoomLobbyDlg::PulseColour(0.25f), 0xFFFFCCCCu);  // (255, 255, 204, 204)
    EXPECT_EQ(CRoomLobbyDlg::PulseColour(0.0f), 0xFFFF9999u);   // 0.6: 153
    EXPECT_EQ(CRoomLobbyDlg::PulseColour(0.75f), 0xFFFFCCCCu);  // the saw-tooth repeats every half second
    EXPECT_EQ(CRoomLobbyDlg::PulseColour(0.49f) & 0xFFu, 252u);  // 0.992 x 255, cut
}

TEST_F(RoomLobbyTest, TheSlotPassShowsTheRoomsSlotsAndHidesTheRest) {
    struct Case {
        int nLimit;
        std::set<int> shown;
    };
    const Case cases[] = {
        {8, {0, 1, 2, 3, 16, 17, 18, 19}},
        {20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
        {7, {0, 1, 2, 16, 17, 18}},
        {-8, {}},
        {0, {}},
    };
    for (int s = 0; s < kRoomSlots; ++s) Seat(s, "P");
    for (const Case& c : cases) {
        EnterRoom(c.nLimit, 0, 0);
        (void)Frame();
        EXPECT_EQ(ShownPositions(), c.shown) << c.nLimit;
        EXPECT_EQ(m_lobby.GetDrawnPlayers(), static_cast<int>(c.shown.size())) << c.nLimit;
    }
    for (int nLimit : {32, 33, 64}) {
        EnterRoom(nLimit, 0, 0);
        (void)Frame();
        EXPECT_EQ(ShownPositions().size(), 32u) << nLimit;
        EXPECT_EQ(m_lobby.GetDrawnPlayers(), 32) << nLimit;
    }
    // An empty slot is hidden and not counted; the others stay.
    EnterRoom(16, 0, 0);
    g_RoomSlots[3].slotIndex = -1;
    g_RoomSlots[12].slotIndex = -1;
    (void)Frame();
    EXPECT_EQ(m_lobby.GetSlotButton(3).IsVisible(), 0);
    EXPECT_EQ(m_lobby.GetSlotButton(20).IsVisible(), 0);
    EXPECT_EQ(m_lobby.GetSlotButton(21).IsVisible(), 1);
    EXPECT_EQ(m_lobby.GetDrawnPlayers(), 14);
}

TEST_F(RoomLobbyTest, TheHandlersOperationsChangeWhatTheyNameAndNothingElse) {
    // The highlight needs a session: at creation there is none.
    m_lobby.SetSlotHighlight(3, true);
    EXPECT_EQ(PictureY(3, 0), CRoomLobbyDlg::kSlotPlainY);
    EnterRoom(16, 1, 0);
    struct Case {
        int nRoomSlot;
        bool bOn;
        int nPosition;  // -1: no button changes
    };
    const Case cases[] = {{3, true, 3}, {12, true, 20}, {12, false, 20}, {16, true, -1}, {32, true, -1},
                          {-1, true, -1}, {200, true, -1}};
    for (const Case& c : cases) {
        std::vector<int> before;
        for (int p = 0; p < CRoomLobbyDlg::kPositions; ++p) before.push_back(PictureY(p, 0));
        m_lobby.SetSlotHighlight(c.nRoomSlot, c.bOn);
        for (int p = 0; p < CRoomLobbyDlg::kPositions; ++p) {
            if (p != c.nPosition) {
                EXPECT_EQ(PictureY(p, 0), before[static_cast<std::size_t>(p)]) << c.nRoomSlot << " moved " << p;
                continue;
            }
            const int y = c.bOn ? CRoomLobbyDlg::kSlotReadyY : CRoomLobbyDlg::kSlotPlainY;
            for (int nState = 0; nState < 3; ++nState) EXPECT_EQ(PictureY(p, nState), y) << c.nRoomSlot;
            EXPECT_EQ(PictureY(p, 3), CRoomLobbyDlg::kSlotDisabledY);
            // The normal picture is applied at once, whatever state the button is in.
            CImageButton& button = m_lobby.GetSlotButton(p);
            const CGUIUVRect uv(CRoomLobbyDlg::kSlotPictureX, y, 132, 36, 512, 512);
            EXPECT_FLOAT_EQ(button.GetUV().m_fTopLeftV, uv.m_fTopLeftV) << c.nRoomSlot;
            EXPECT_EQ(button.GetTextureIndex(), GUI::FindTexture("UI/Temp/Interface.dds"));
        }
    }

    // The selection: only positions of the grid move the marker.
    EXPECT_EQ(m_lobby.GetSelectedSlot(), -1);
    m_lobby.SelectSlot(20);
    CRectangle rcMarker, rcButton;
    (void)m_lobby.GetSelectionMarker().GetRect(&rcMarker);
    (void)m_lobby.GetSlotButton(20).GetRect(&rcButton);
    EXPECT_EQ(m_lobby.GetSelectedSlot(), 20);
    EXPECT_EQ(rcMarker.left, rcButton.left);
    EXPECT_EQ(rcMarker.top, rcButton.top);
    EXPECT_EQ(rcMarker.right, rcButton.right);
    EXPECT_EQ(rcMarker.bottom, rcButton.bottom);
    for (int nBad : {32, -1}) {
        m_lobby.SelectSlot(nBad);
        CRectangle rc;
        (void)m_lobby.GetSelectionMarker().GetRect(&rc);
        EXPECT_EQ(m_lobby.GetSelectedSlot(), 20) << nBad;
        EXPECT_EQ(rc.left, rcButton.left) << nBad;
        EXPECT_EQ(rc.top, rcButton.top) << nBad;
    }

    // The team headers: the own team's header one fixed picture, the other one to change to.
    struct Layout {
        int nTeam;
        int first[4], second[4];
    };
    const Layout layouts[] = {{0, {0, 0, 0, 0}, {114, 152, 152, 114}}, {1, {38, 76, 76, 38}, {190, 190, 190, 190}}};
    for (const Layout& l : layouts) {
        m_lobby.SetModeLayout(l.nTeam);
        for (int nState = 0; nState < 4; ++nState) {
            EXPECT_EQ(m_lobby.GetTeamHeader(0).GetPicture(nState).y, l.first[nState]) << l.nTeam;
            EXPECT_EQ(m_lobby.GetTeamHeader(1).GetPicture(nState).y, l.second[nState]) << l.nTeam;
        }
        EXPECT_FLOAT_EQ(m_lobby.GetTeamHeader(1).GetUV().m_fTopLeftV, l.second[0] / 512.0f);
    }
    m_lobby.SetModeLayout(2);  // a player without a team: as they were
    EXPECT_EQ(m_lobby.GetTeamHeader(1).GetPicture(0).y, 190);
    EXPECT_EQ(m_lobby.GetTeamHeader(0).GetPicture(0).y, 38);

    // The start button waits for the master mode, which also hides the ready button.
    EXPECT_EQ(m_lobby.GetStartButton().IsVisible(), 0);
    EXPECT_EQ(m_lobby.GetReadyButton().IsVisible(), 1);
    m_lobby.SetMasterMode(true);
    EXPECT_EQ(m_lobby.GetStartButton().IsVisible(), 1);
    EXPECT_EQ(m_lobby.GetReadyButton().IsVisible(), 0);
    m_lobby.SetMasterMode(false);
    EXPECT_EQ(m_lobby.GetStartButton().IsVisible(), 0);
    EXPECT_EQ(m_lobby.GetReadyButton().IsVisible(), 1);
}

TEST_F(RoomLobbyTest, CreationHidesTheIndicatorsAndTheHeaderBarCanTakeTheHeadersPlace) {
    EXPECT_EQ(m_lobby.GetID(), CRoomLobbyDlg::kScreenId);
    EXPECT_EQ(m_lobby.GetIndicator(false).IsVisible(), 0);
    EXPECT_EQ(m_lobby.GetIndicator(true).IsVisible(), 0);
    EXPECT_EQ(m_lobby.GetChatInput().GetMaxLength(), CRoomLobbyDlg::kChatMaxLength);
    EXPECT_EQ(m_lobby.GetMasterTexture(), GUI::FindTexture("UI/Temp/Master.dds"));
    EXPECT_EQ(m_lobby.GetLevelTexture(), GUI::FindTexture("UI/Temp/Level.dds"));
    // Both show after creation; the team headers, made first, lie in front of the bar.
    const std::vector<CGUIWindow*>& children = m_lobby.GetChildren();
    const auto IndexOf = [&](const CGUIWindow* p) { return std::find(children.begin(), children.end(), p) - children.begin(); };
    EXPECT_EQ(m_lobby.GetTeamHeader(0).IsVisible(), 1);
    RoomLobbyHeaders::ShowHeaderBar(true);  // nothing without the screen's global
    EXPECT_EQ(m_lobby.GetTeamHeader(0).IsVisible(), 1);
    g_pRoomLobbyDlg = &m_lobby;
    RoomLobbyHeaders::ShowHeaderBar(true);
    EXPECT_EQ(m_lobby.GetTeamHeader(0).IsVisible(), 0);
    EXPECT_EQ(m_lobby.GetTeamHeader(1).IsVisible(), 0);
    RoomLobbyHeaders::ShowHeaderBar(false);
    EXPECT_EQ(m_lobby.GetTeamHeader(1).IsVisible(), 1);
    g_pRoomLobbyDlg = nullptr;
    EXPECT_LT(IndexOf(&m_lobby.GetTeamHeader(1)), IndexOf(&m_lobby.GetSlotButton(0)));
}

TEST_F(RoomLobbyTest, TheSlotPassDrawsEachPlayerInItsSlot) {
    ASSERT_NO_FATAL_FAILURE(toolkit_test::MakeSkinFontsFrom(
        font_test::FontFileBytes([] {
            std::vector<font_test::TestGlyph> glyphs;
            for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 7, 13, 3});
            return glyphs;
        }()),
        &LobbyGame()));
    struct Case {
        const char* szWhat;
        int nOwn, nMaster;
        unsigned ownColour, masterFrameColour;
    };
    const unsigned kPulse = 0xFFFFCCCCu;
    const Case cases[] = {{"the local master", 2, 2, kPulse, kPulse}, {"a member", 2, 9, kPulse, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        ResetAllSlots(nullptr);
        EnterRoom(16, c.nOwn, c.nMaster);
        Seat(2, "Walker", 0);
        Seat(9, "Alice", INT_MAX);
        g_RoomSlots[9].profile.guildMarkId = 3;  // a guild: its mark is drawn
        g_RoomSlots[9].profile.markTexture = 40;  // an index the guild-mark textures lack
        m_lobby.SetPulsePhase(0.25f);
        g_GUISkin.GetNormalFont()->GetTextCache()->Clear();
        const std::vector<CLobbyQuad> quads = Frame();
        EXPECT_EQ(m_lobby.GetDrawnPlayers(), 2) << c.szWhat;
        EXPECT_EQ(m_lobby.GetSlotButton(2).GetColor(), c.ownColour) << c.szWhat;
        EXPECT_EQ(m_lobby.GetSlotButton(17).GetColor(), 0xFFFFFFFFu) << c.szWhat;  // room slot 9
        const int nMasterPosition = c.nMaster < 8 ? c.nMaster : c.nMaster + 8;
        CRectangle rcMaster;
        (void)m_lobby.GetSlotButton(nMasterPosition).GetWindowRect(&rcMaster);
        const auto frame = std::find_if(quads.begin(), quads.end(), [&](const CLobbyQuad& q) {
            return q.pTexture == m_pMaster && !q.bFan;
        });
        ASSERT_NE(frame, quads.end()) << c.szWhat;
        EXPECT_FLOAT_EQ(frame->left, static_cast<float>(rcMaster.left)) << c.szWhat;
        EXPECT_FLOAT_EQ(frame->top, static_cast<float>(rcMaster.top)) << c.szWhat;
        EXPECT_FLOAT_EQ(frame->u * 512.0f, 380.0f);
        EXPECT_FLOAT_EQ(frame->v * 512.0f, 129.0f);
        EXPECT_EQ(frame->colour, c.masterFrameColour) << c.szWhat;
        EXPECT_EQ(std::count_if(quads.begin(), quads.end(), [&](const CLobbyQuad& q) { return q.pTexture == m_pMaster; }), 1);
        // Each player's level icon at (L + 4, T + 11); Alice's guild mark at (L + 24, T + 11); the
        // nicknames centred in (L + 46, T + 10, R - 2, B).
        for (const auto& [nPosition, szName] : {std::pair{2, "Walker"}, std::pair{17, "Alice"}}) {
            CRectangle rc;
            (void)m_lobby.GetSlotButton(nPosition).GetWindowRect(&rc);
            const auto icon = std::find_if(quads.begin(), quads.end(), [&](const CLobbyQuad& q) {
                return q.pTexture == m_pLevels && q.left == static_cast<float>(rc.left + 4);
            });
            ASSERT_NE(icon, quads.end()) << szName;
            EXPECT_FLOAT_EQ(icon->top, static_cast<float>(rc.top + 11)) << szName;
            EXPECT_FLOAT_EQ(icon->right - icon->left, 22.0f);
            const auto text = std::find_if(quads.begin(), quads.end(), [&](const CLobbyQuad& q) {
                return q.bFan && q.left >= static_cast<float>(rc.left + 46) && q.right <= static_cast<float>(rc.right - 2) &&
                       q.top >= static_cast<float>(rc.top + 10) && q.bottom <= static_cast<float>(rc.bottom);
            });
            ASSERT_NE(text, quads.end()) << szName;
            const float fMiddleX = (rc.left + 46 + rc.right - 2) / 2.0f, fMiddleY = (rc.top + 10 + rc.bottom) / 2.0f;
            EXPECT_NEAR((text->left + text->right) / 2.0f, fMiddleX, 1.0f) << szName;
            EXPECT_NEAR((text->top + text->bottom) / 2.0f, fMiddleY, 1.0f) << szName;
        }
        CRectangle rcAlice;
        (void)m_lobby.GetSlotButton(17).GetWindowRect(&rcAlice);
        EXPECT_TRUE(std::any_of(quads.begin(), quads.end(), [&](const CLobbyQuad& q) {
            return !q.bFan && q.left == static_cast<float>(rcAlice.left + 24) && q.top == static_cast<float>(rcAlice.top + 11);
        })) << "the guild mark";
        // Experience 2^31-1 is the top level's icon, from the atlas's last cell.
        const auto top = std::find_if(quads.begin(), quads.end(), [&](const CLobbyQuad& q) {
            return q.pTexture == m_pLevels && q.left == static_cast<float>(rcAlice.left + 4);
        });
        ASSERT_NE(top, quads.end());
        EXPECT_FLOAT_EQ(top->u * 256.0f, 22.0f * (99 % 11));
        EXPECT_FLOAT_EQ(top->v * 256.0f, 22.0f * (99 / 11));
    }
    // The fonts drew on this device: they go before it is used by the next case.
    (void)g_GUISkin.CreateFonts(nullptr, nullptr);
}

TEST_F(RoomLobbyTest, RecordsFromTheServerDrawWhatIsValidAndNothingBeyondATable) {
    // Slot index fields that name other slots, a master slot outside the room, a nickname that
    // fills its field and ends in a lone lead byte, experience at both ends.
    for (int s = 0; s < kRoomSlots; ++s) Seat(s, "P");
    g_RoomSlots[0].slotIndex = 31;
    g_RoomSlots[1].slotIndex = 32;
    g_RoomSlots[2].slotIndex = 200;
    g_RoomSlots[3].slotIndex = -1;
    std::memset(g_RoomSlots[4].profile.nickname, 'A', 510);
    g_RoomSlots[4].profile.nickname[510] = static_cast<char>(0xB0);
    g_RoomSlots[4].profile.nickname[511] = '\0';
    g_RoomSlots[5].exp = INT_MAX;
    g_RoomSlots[6].exp = INT_MIN;
    g_RoomSlots[7].profile.guildMarkId = 1;
    g_RoomSlots[7].profile.markTexture = -5;
    for (const int nMaster : {-1, 40, 31}) {
        for (const int nLimit : {0, 7, 33, 64, -8, 16}) {
            EnterRoom(nLimit, 31, nMaster);
            const std::vector<CLobbyQuad> quads = Frame();
            const int nUsable = CRoomLobbyDlg::UsableLimit(nLimit);
            // Every occupied slot of the usable limit draws; slot 3 (empty) does not.
            EXPECT_EQ(m_lobby.GetDrawnPlayers(), nUsable > 3 ? nUsable - 1 : nUsable) << nLimit;
            const bool bMasterShown = nMaster == 31 && nUsable == 32;
            EXPECT_EQ(std::count_if(quads.begin(), quads.end(), [&](const CLobbyQuad& q) { return q.pTexture == m_pMaster; }),
                      bMasterShown ? 1 : 0)
                << nLimit << " master " << nMaster;
        }
    }
    // Highlights of every slot number in a room of 16 reach only the room's 16 positions.
    for (int s = 0; s < CRoomLobbyDlg::kPositions; ++s) m_lobby.SetSlotHighlight(s, true);
    EXPECT_EQ(PictureY(23, 0), CRoomLobbyDlg::kSlotReadyY);
    EXPECT_EQ(PictureY(15, 0), CRoomLobbyDlg::kSlotPlainY);
    EXPECT_EQ(PictureY(31, 0), CRoomLobbyDlg::kSlotPlainY);
}

TEST_F(RoomLobbyTest, WithoutASessionTheFrameDrawsNoSlots) {
    for (int s = 0; s < kRoomSlots; ++s) Seat(s, "P");
    EnterRoom(16, 0, 0);
    (void)Frame();
    ASSERT_EQ(m_lobby.GetDrawnPlayers(), 16);
    g_pClientSession = nullptr;  // the logout deletes the session while the screen fades out
    const std::vector<CLobbyQuad> quads = Frame();
    EXPECT_EQ(m_lobby.GetDrawnPlayers(), 0);
    EXPECT_TRUE(std::none_of(quads.begin(), quads.end(), [&](const CLobbyQuad& q) { return q.pTexture == m_pLevels; }));
}

}  // namespace

namespace {

// The chat, the keys and the frame's timers, on the recording renderer with a session that has no
// connection (what it would send is the commands test's matter).
class RoomLobbyChatTest : public RoomLobbyTest {
protected:
    void SetUp() override {
        RoomLobbyTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_STREQ(RunScriptString("m941_1 = 'Made ready' m366 = 'Entered'"), "::PROCESS SUCCESS");
        g_bAutoReady = true;
        g_fIdleTime = 0.0f;
    }
    void TearDown() override {
        g_bAutoReady = true;
        g_fIdleTime = 0.0f;
        GUI::g_pIMEInput = nullptr;
        RoomLobbyTest::TearDown();
    }
    static void MakeFonts() {
        std::vector<font_test::TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 7, 13, 3});
        toolkit_test::MakeSkinFontsFrom(font_test::FontFileBytes(glyphs), nullptr);
    }
    std::vector<std::string> ChatLines() {
        std::vector<std::string> lines;
        for (int i = 0; i < m_lobby.GetChatList().GetCount(); ++i) lines.emplace_back(m_lobby.GetChatList().GetLineText(i));
        return lines;
    }
};

TEST_F(RoomLobbyChatTest, TheAutomaticReadyWaitsTwentySecondsForAPlayerWhoIsNotReady) {
    platform::testing::FakeClock clock(5'000'000'000ull);
    struct Case {
        const char* szWhat;
        int nOwn;
        bool bMaster, bReady, bSwitch;
        bool bFires;
    };
    const Case cases[] = {
        {"a member who is not ready", 3, false, false, true, true},
        {"the room master", 3, true, false, true, false},
        {"a member who is ready", 3, false, true, true, false},
        {"with the switch off", 3, false, false, false, false},
        {"an observer", 40, false, false, true, false},
    };
    for (const Case& c : cases) {
        ResetAllSlots(nullptr);
        EnterRoom(16, c.nOwn, 0);
        Seat(0, "Master");
        if (c.nOwn < kRoomSlots) Seat(c.nOwn, "Me");
        if (c.nOwn < kRoomSlots) g_RoomSlots[c.nOwn].ready = c.bReady ? 1 : 0;
        m_lobby.SetMasterMode(c.bMaster);
        g_bAutoReady = c.bSwitch;
        (void)m_lobby.GetChatList().ResetContent();
        m_lobby.SetLastReadyTime(GetTickCount());
        clock.AdvanceMs(20000);
        (void)Frame();
        EXPECT_EQ(m_lobby.GetChatList().GetCount(), 0) << c.szWhat << ": not before 20 s have passed";
        clock.AdvanceMs(1);
        (void)Frame();
        EXPECT_EQ(m_lobby.GetChatList().GetCount(), c.bFires ? 1 : 0) << c.szWhat;
        if (!c.bFires) continue;
        EXPECT_EQ(ChatLines().back(), "Made ready");
        EXPECT_EQ(m_lobby.GetLastReadyTime(), GetTickCount());
        clock.AdvanceMs(19000);
        (void)Frame();
        EXPECT_EQ(m_lobby.GetChatList().GetCount(), 1) << "at most once in 20 s";
    }
}

TEST_F(RoomLobbyChatTest, TheIdleTimeGoesBackToZeroWhetherTheGameRunsOrNot) {
    for (int nState : {0, 2}) {
        EnterRoom(16, 0, 0);
        m_session.room.roomState = nState;
        g_fIdleTime = 181.0f;
        (void)Frame();
        EXPECT_EQ(g_fIdleTime, 0.0f) << nState;
    }
    g_pClientSession = nullptr;
    g_fIdleTime = 181.0f;
    (void)Frame();
    EXPECT_EQ(g_fIdleTime, 181.0f) << "without a session nothing is left";
}

TEST_F(RoomLobbyChatTest, LongLinesWrapToTheListsWidthInOneColour) {
    // Without the font the text is one line.
    (void)g_GUISkin.CreateFonts(nullptr, nullptr);
    m_lobby.AddChatLine(std::string(200, 'a').c_str(), 1, 2, 3);
    EXPECT_EQ(ChatLines(), std::vector<std::string>{std::string(200, 'a')});
    (void)m_lobby.GetChatList().ResetContent();
    ASSERT_NO_FATAL_FAILURE(MakeFonts());
    // 7-pixel glyphs in 522 pixels: 74 a line.
    m_lobby.AddChatLine(std::string(200, 'a').c_str(), 1, 2, 3);
    EXPECT_EQ(ChatLines(), (std::vector<std::string>{std::string(74, 'a'), std::string(74, 'a'), std::string(52, 'a')}));
    (void)m_lobby.GetChatList().ResetContent();
    // Line feeds break the line and are dropped with a carriage return before them; empty, only
    // line ends, and a lone lead byte at the end still give lines and end.
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"ab\ncd", {"ab", "cd"}},
        {"\r\n\r\n", {"", "", ""}},
        {std::string("ab") + static_cast<char>(0xB0), {std::string("ab") + static_cast<char>(0xB0)}},
    };
    for (const Case& c : cases) {
        (void)m_lobby.GetChatList().ResetContent();
        m_lobby.AddChatLine(c.text.c_str(), 255, 255, 0);
        std::vector<std::string> lines = ChatLines();
        for (std::string& line : lines) line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        EXPECT_EQ(lines, c.lines) << c.text.size();
    }
    (void)m_lobby.GetChatList().ResetContent();
    m_lobby.AddChatLine(std::string(2000, 'x').c_str(), 0, 255, 0);
    EXPECT_EQ(m_lobby.GetChatList().GetCount(), 28);  // 27 lines of 74 and the rest
    (void)g_GUISkin.CreateFonts(nullptr, nullptr);
}

TEST_F(RoomLobbyChatTest, EnterAndTheWhisperKeysWorkOnTheFocusedInputOnly) {
    CIMEInput ime(m_hMainWnd);
    GUI::g_pIMEInput = &ime;
    (void)m_lobby.GetChatInput().SetFocus(true);
    ASSERT_EQ(m_lobby.GetChatInput().HasIMEFocus(), 1);
    // Enter on an empty input is consumed.
    EXPECT_EQ(m_lobby.MsgProc(WM_KEYDOWN, VK_RETURN, 0), 2);
    // Up and Down step a whisper line's partner.
    UI::AddWhisperName("Bob");
    UI::AddWhisperName("Carol");
    (void)m_lobby.GetChatInput().SetEditText("\"Bob hi");
    (void)m_lobby.MsgProc(WM_KEYDOWN, VK_UP, 0);
    char szText[CGUIEditBox::kMaxTextLength] = {};
    (void)m_lobby.GetChatInput().GetEditText(szText);
    EXPECT_NE(std::string(szText), "\"Bob hi");
    EXPECT_EQ(std::string(szText).rfind("\"", 0), 0u);
    // Enter sends and empties the input.
    EXPECT_EQ(m_lobby.MsgProc(WM_KEYDOWN, VK_RETURN, 0), 2);
    (void)m_lobby.GetChatInput().GetEditText(szText);
    EXPECT_STREQ(szText, "");
    // Without the input's focus Enter is the base's.
    (void)m_lobby.GetChatInput().SetEditText("kept");
    GUI::g_pIMEInput = nullptr;
    EXPECT_NE(m_lobby.MsgProc(WM_KEYDOWN, VK_RETURN, 0), 2);
    (void)m_lobby.GetChatInput().GetEditText(szText);
    EXPECT_STREQ(szText, "kept");
    // Hidden: 1 at once.
    m_lobby.SetStateImmediate(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_lobby.MsgProc(WM_KEYDOWN, VK_RETURN, 0), 1);
}

TEST_F(RoomLobbyChatTest, TheQuoteKeyTakesTheInputMethodsTextOnTheFocusedInputOnly) {
    CIMEInput ime(m_hMainWnd);
    GUI::g_pIMEInput = &ime;
    const auto typeIntoIme = [&ime](const char* szTyped) {
        ime.ClearText();
        for (const char* p = szTyped; *p != '\0'; ++p) ime.OnChar(static_cast<unsigned char>(*p));
    };
    char szText[CGUIEditBox::kMaxTextLength] = {};
    // Without the input's focus the key leaves the input alone.
    (void)m_lobby.GetChatInput().SetEditText("mine");
    typeIntoIme("\"Bob hello");
    (void)m_lobby.MsgProc(WM_CHAR, '"', 0);
    (void)m_lobby.GetChatInput().GetEditText(szText);
    EXPECT_STREQ(szText, "mine");
    (void)m_lobby.GetChatInput().SetFocus(true);
    ASSERT_EQ(m_lobby.GetChatInput().HasIMEFocus(), 1);
    typeIntoIme("\"Bob hello");
    (void)m_lobby.MsgProc(WM_CHAR, '"', 0);
    (void)m_lobby.GetChatInput().GetEditText(szText);
    EXPECT_STREQ(szText, "\"Bob hello") << "the input shows what the input method holds";
    // An empty input-method text sets nothing: the bound input reads what the input method holds,
    // as its next frame shows it.
    (void)m_lobby.GetChatInput().SetEditText("kept");
    ime.ClearText();
    (void)m_lobby.MsgProc(WM_CHAR, '"', 0);
    (void)m_lobby.GetChatInput().GetEditText(szText);
    EXPECT_STREQ(szText, "");
}

TEST_F(RoomLobbyChatTest, APlayersLeaveThatCannotGoOutSaysSoOnTheConsole) {
    CConsole console;
    g_pConsole = &console;
    EnterRoom(16, 3, 0);
    // The session has no lobby connection: the exit request fails and the screen stays.
    (void)m_lobby.OnCommand(CGUIWindow::kCommandClicked, CRoomLobbyDlg::kLeaveId, 0, 0);
    ASSERT_EQ(console.GetLineCount(), 1);
    EXPECT_STREQ(console.GetLine(0), "ExitRoom error");
    EXPECT_EQ(m_lobby.IsVisible(), 1);
    // An observer's leave is a room entry, not an exit: no error line for it.
    EnterRoom(16, 40, 0);
    (void)m_lobby.OnCommand(CGUIWindow::kCommandClicked, CRoomLobbyDlg::kLeaveId, 0, 0);
    EXPECT_EQ(console.GetLineCount(), 1);
    g_pConsole = nullptr;
}

TEST_F(RoomLobbyChatTest, FramesWithoutASessionOrAsAnObserverReadNothingTheyLack) {
    for (int s = 0; s < kRoomSlots; ++s) Seat(s, "P");
    EnterRoom(16, 40, 0);
    m_session.room.mode = 1;
    g_ChannelType = 1;
    platform::testing::FakeClock clock(9'000'000'000ull);
    m_lobby.SetLastReadyTime(0);
    (void)Frame();
    (void)Frame();
    EXPECT_EQ(m_lobby.GetIndicator(true).IsVisible(), 1) << "16 players drawn: the many-players picture";
    EXPECT_EQ(m_lobby.GetChatList().GetCount(), 0) << "no automatic ready for an observer";
    EXPECT_EQ(m_lobby.GetHoldButton().IsEnabled(), 0);
    // The logout deletes the session while the screen fades out.
    (void)m_lobby.SetState(CGUIWindow::kStateHidden);
    g_pClientSession = nullptr;
    for (int i = 0; i < 3; ++i) (void)m_lobby.Render(&LobbyGame());
    g_ChannelType = -1;
}

}  // namespace
