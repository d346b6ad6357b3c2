// The quick select with the recording equipment grid and a recording command sender: the keys it
// takes, the set command it sends through the session, the grid's set and preview, and its
// pictures scaled to the back buffer.
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "net/services/EquipGrid.h"
#include "net/session/ClientSession.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "ui/panels/QuickSelectPanel.h"
#include "ui/panels/tests/PanelTestSupport.h"
#include "ui/panels/tests/fakes/GameCommandSenderFake.h"
#include "ui/toolkit/WindowManager.h"

namespace {

class QuickSelectPanelTest : public panels_test::PanelRendererFixture<::testing::Test> {
protected:
    void SetUp() override {
        PanelRendererFixture::SetUp();
        session_fakes::Reset();
        GUI::g_GUIWindowList.clear();
        GUI::g_pGUITextureManager.reset(CreateTextureManager());
        m_pAtlas = AddUiTexture("UI\\Temp\\Select.dds");
        ASSERT_TRUE(InitScript());
        ASSERT_STREQ(RunScriptString("tex7 = 'UI\\\\Temp\\\\Select.dds'"), "::PROCESS SUCCESS");
        m_renderer.m_d3dsdBackBuffer.Width = 1024;
        m_renderer.m_d3dsdBackBuffer.Height = 768;
        m_session.ownSlot.profile.playerId = 77;
        m_session.ownSlot.slotIndex = 3;
        m_session.ownSlot.roomNumber = 12;
        panels_fakes::ResetSentCommands();
        g_pClientSession = &m_session;
        ASSERT_EQ(m_panel.Create(&m_renderer), 1);
        ASSERT_EQ(m_panel.MoveWindow(691, 602, 299, 108), 1);
        g_fFrameTime = 0.05f;
    }
    void TearDown() override {
        g_fFrameTime = 0.0f;
        g_pClientSession = nullptr;
        session_fakes::Reset();
        panels_fakes::ResetSentCommands();
        GUI::g_GUIWindowList.clear();
        (void)m_renderer.SetTexture(0, nullptr);
        GUI::g_pGUITextureManager.reset();
        PanelRendererFixture::TearDown();
    }
    // The sets of the commands sent since the last call, each checked to be the set command of
    // the own player through the session's sender.
    std::vector<int> Sent() {
        std::vector<int> sets;
        for (const panels_fakes::CSentCommand& sent : panels_fakes::SentCommands()) {
            const GameCommand& c = sent.command;
            EXPECT_EQ(sent.pSender, &m_session.requests);
            EXPECT_EQ(c.iSenderId, 77);
            EXPECT_EQ(c.iSlot, 3);
            EXPECT_EQ(c.iRoom, m_session.ownSlot.roomNumber);
            EXPECT_EQ(c.iType, 2);
            EXPECT_EQ(c.iCommand, 100);
            EXPECT_EQ(c.bFlag, 0);
            EXPECT_EQ(c.bExtended, 0);
            for (int i = 1; i < 8; ++i) EXPECT_EQ(c.iReserve[i], 0) << i;
            for (int i = 0; i < 4; ++i) EXPECT_EQ(c.iExtra[i], 0) << i;
            for (float f : c.fExtra) EXPECT_EQ(f, 0.0f);
            EXPECT_EQ(c.szText[0], '\0');
            sets.push_back(c.iReserve[0]);
        }
        panels_fakes::SentCommands().clear();
        return sets;
    }
    using Sets = std::vector<int>;
    int Key(WPARAM nKey) { return m_panel.MsgProc(WM_KEYDOWN, nKey, 0); }
    // The grid's recorded calls.
    static std::vector<std::string> GridCalls() {
        std::vector<std::string> out;
        for (const std::string& c : session_fakes::Calls())
            if (c.find("EquipGrid") != std::string::npos) out.push_back(c);
        return out;
    }

    CClientSession m_session;
    CQuickSelectPanel m_panel;
    const IDirect3DBaseTexture8* m_pAtlas = nullptr;
};

TEST_F(QuickSelectPanelTest, CreateMakesAMouseTransparentPanelWithSetZeroClosed) {
    EXPECT_EQ(m_panel.GetID(), 40999);
    EXPECT_EQ(m_panel.GetStyle(), 0x5u);
    CRectangle rc;
    (void)m_panel.GetRect(&rc);
    EXPECT_EQ(rc.right - rc.left, 299);
    EXPECT_EQ(rc.bottom - rc.top, 108);
    EXPECT_EQ(m_panel.GetSelected(), 0);
    EXPECT_FALSE(m_panel.IsOpen());
    EXPECT_EQ(m_panel.LoadTextures(&m_renderer), 1);
}

// The keys, as one script: digits while closed, anything while the chat line is active and
// anything while hidden do nothing; ` opens and closes; 3 twice while open sends set 2 twice and
// rebuilds the preview once; the panel stays open after a choice.
TEST_F(QuickSelectPanelTest, KeysChooseASetOnlyWhileOpenAndTheChatLineIsInactive) {
    session_fakes::SetEquipGridBranch(0);
    const WPARAM kBacktick = static_cast<WPARAM>(VK_OEM_3);
    EXPECT_EQ(Key('3'), 0);
    EXPECT_FALSE(m_panel.IsOpen());
    EXPECT_EQ(Sent(), Sets{}) << "closed: no choice";

    panels_fakes::State().bHudChatActive = true;
    (void)Key(kBacktick);
    EXPECT_FALSE(m_panel.IsOpen()) << "the chat line has the keys";
    panels_fakes::State().bHudChatActive = false;

    (void)Key(kBacktick);
    EXPECT_TRUE(m_panel.IsOpen());
    panels_fakes::State().bHudChatActive = true;
    (void)Key('2');
    EXPECT_EQ(Sent(), Sets{}) << "open, but the chat line has the keys";
    panels_fakes::State().bHudChatActive = false;

    (void)Key('3');
    (void)Key('3');
    EXPECT_EQ(Sent(), (Sets{2, 2}));
    EXPECT_EQ(m_panel.GetSelected(), 2);
    EXPECT_TRUE(m_panel.IsOpen());
    const std::vector<std::string> expected = {"SetBranch EquipGrid 2", "SelectSlot EquipGrid -1", "RebuildPreview EquipGrid",
                                               "SetBranch EquipGrid 2", "SelectSlot EquipGrid -1"};
    EXPECT_EQ(GridCalls(), expected);

    // Digits outside 1 to 5 and other keys choose nothing.
    for (const WPARAM nKey : {WPARAM{'0'}, WPARAM{'6'}, WPARAM{'A'}, WPARAM{VK_NUMPAD3}}) (void)Key(nKey);
    (void)m_panel.MsgProc(WM_KEYUP, '4', 0);
    EXPECT_EQ(Sent(), Sets{});
    EXPECT_EQ(m_panel.GetSelected(), 2);

    (void)Key(kBacktick);
    EXPECT_FALSE(m_panel.IsOpen());
    (void)Key(kBacktick);
    (void)m_panel.SetState(CGUIWindow::kStateHidden);
    EXPECT_FALSE(m_panel.IsOpen()) << "hiding closes";
    EXPECT_EQ(Key(kBacktick), 1) << "a hidden panel passes keys on";
    EXPECT_FALSE(m_panel.IsOpen());
}

// Without a session or without the grid a choice still works as far as it can: no session, nothing
// at all; no grid, the command alone. Showing takes the grid's set, 0 without a grid.
TEST_F(QuickSelectPanelTest, ASessionIsNeededAndTheGridIsOptional) {
    session_fakes::SetEquipGridBranch(4);
    (void)m_panel.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(m_panel.GetSelected(), 4);
    (void)Key(static_cast<WPARAM>(VK_OEM_3));

    g_pClientSession = nullptr;
    (void)Key('1');
    EXPECT_EQ(m_panel.GetSelected(), 4) << "without a session nothing changes";
    EXPECT_TRUE(GridCalls().empty());
    g_pClientSession = &m_session;
    EXPECT_EQ(Sent(), Sets{});

    session_fakes::SetEquipScreensPresent(false);
    (void)Key('5');
    EXPECT_EQ(m_panel.GetSelected(), 4);
    EXPECT_EQ(Sent(), Sets{4});
    EXPECT_TRUE(GridCalls().empty());
    (void)m_panel.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(m_panel.GetSelected(), 0) << "no grid: set 0";

    // A refused send changes nothing but the choice: the panel stays open and takes the next key.
    session_fakes::SetEquipScreensPresent(true);
    panels_fakes::SetSendResult(false);
    (void)Key('2');
    EXPECT_EQ(m_panel.GetSelected(), 1);
    EXPECT_EQ(Sent(), Sets{1});
    EXPECT_TRUE(m_panel.IsOpen());
    panels_fakes::SetSendResult(true);
    (void)Key('3');
    EXPECT_EQ(Sent(), Sets{2});
}

// The pictures: closed, the hint 30 left of and 70 below the corner with its alpha ramp; open, the
// plate, the set's number and its label. Positions and sizes scale by width / 1024 and height /
// 768, where 1024 high counts as 960.
TEST_F(QuickSelectPanelTest, HintAndPlateAreDrawnAtTheScaledPositions) {
    struct Screen {
        unsigned nWidth, nHeight;
        float sx, sy;
    };
    const Screen screens[] = {{1024, 768, 1.0f, 1.0f}, {1280, 1024, 1.25f, 1.25f}, {800, 600, 800.0f / 1024.0f, 600.0f / 768.0f}};
    const float x0 = 691.0f, y0 = 602.0f;
    for (const Screen& screen : screens) {
        m_renderer.m_d3dsdBackBuffer.Width = screen.nWidth;
        m_renderer.m_d3dsdBackBuffer.Height = screen.nHeight;
        std::size_t k = m_pLog->DrawCount();
        const float fBefore = m_panel.GetHintTime();
        ASSERT_EQ(m_panel.Render(&m_renderer), 0);
        ASSERT_EQ(m_pLog->DrawCount(), k + 1) << "closed: the hint alone";
        EXPECT_FLOAT_EQ(m_panel.GetHintTime(), fBefore + 0.15f);
        const panels_test::CCorner hint = panels_test::TopLeftOf(*m_pLog, k);
        EXPECT_EQ(BoundAt(k), m_pAtlas);
        EXPECT_NEAR(hint.x + 0.5f, (x0 - 30.0f) * screen.sx, 1e-3f);
        EXPECT_NEAR(hint.y + 0.5f, (y0 + 70.0f) * screen.sy, 1e-3f);
        EXPECT_NEAR(panels_test::CornerOf(*m_pLog, k, 3).x - hint.x, 373.0f * screen.sx, 1e-3f);
        EXPECT_NEAR(panels_test::CornerOf(*m_pLog, k, 3).y - hint.y, 29.0f * screen.sy, 1e-3f);
        EXPECT_FLOAT_EQ(hint.u * 512.0f, 0.0f);
        EXPECT_FLOAT_EQ(hint.v * 512.0f, 241.0f);
        const auto nAlpha = static_cast<unsigned>(std::fmod(m_panel.GetHintTime() * 255.0, 256.0));
        EXPECT_EQ(hint.colour, (nAlpha << 24) | 0xFFFFFFu);

        (void)Key(static_cast<WPARAM>(VK_OEM_3));
        struct Label {
            int nSet;
            float u, v;
        };
        for (const Label& label : {Label{0, 0, 109}, Label{1, 0, 127}, Label{2, 256, 109}, Label{3, 256, 127},
                                   Label{4, 256, 145}}) {
            (void)Key(static_cast<WPARAM>('1' + label.nSet));
            k = m_pLog->DrawCount();
            ASSERT_EQ(m_panel.Render(&m_renderer), 0);
            ASSERT_EQ(m_pLog->DrawCount(), k + 3) << "open: plate, number, label";
            const panels_test::CCorner plate = panels_test::TopLeftOf(*m_pLog, k);
            EXPECT_NEAR(plate.x + 0.5f, x0 * screen.sx, 1e-3f);
            EXPECT_NEAR(plate.y + 0.5f, y0 * screen.sy, 1e-3f);
            EXPECT_NEAR(panels_test::CornerOf(*m_pLog, k, 3).y - plate.y, 108.0f * screen.sy, 1e-3f);
            const panels_test::CCorner number = panels_test::TopLeftOf(*m_pLog, k + 1);
            EXPECT_NEAR(number.u * 512.0f, 300.0f + 34.0f * label.nSet, 1e-3f);
            EXPECT_NEAR(number.x + 0.5f, (x0 + 52.0f + 39.0f * label.nSet) * screen.sx, 1e-3f);
            EXPECT_NEAR(number.y + 0.5f, (y0 + 34.0f) * screen.sy, 1e-3f);
            const panels_test::CCorner text = panels_test::TopLeftOf(*m_pLog, k + 2);
            EXPECT_NEAR(text.u * 512.0f, label.u, 1e-3f) << label.nSet;
            EXPECT_NEAR(text.v * 512.0f, label.v, 1e-3f) << label.nSet;
            EXPECT_NEAR(text.x + 0.5f, (x0 + 22.0f) * screen.sx, 1e-3f);
            EXPECT_NEAR(text.y + 0.5f, (y0 + 81.0f) * screen.sy, 1e-3f);
            EXPECT_EQ(text.colour, 0xFFFFFFFFu);
        }
        (void)Key(static_cast<WPARAM>(VK_OEM_3));
        EXPECT_EQ(Sent(), (Sets{0, 1, 2, 3, 4}));
    }
    (void)m_panel.SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_panel.Render(&m_renderer), 3);
}

}  // namespace
