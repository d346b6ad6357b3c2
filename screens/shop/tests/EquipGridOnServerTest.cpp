// The equipment grid against the local test servers on loopback, at 1024 x 768 and 1280 x 1024:
// the exact equip and remove lines a script of clicks gives, the clicks that give none, the
// server's answer showing in the session's records, and a remove confirmed after the session went.
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "game/tables/ItemData.h"
#include "game/tables/ItemTable.h"
#include "game/tables/ShownItemName.h"
#include "net/session/ClientSession.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "screens/shop/tests/EquipGridTestSupport.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/ReceivedTraffic.h"
#include "ui/manager/UIRows.h"
#include "ui/toolkit/WindowManager.h"

namespace equip_grid_server_test {

using equip_grid_test::CLaidOutGrid;
using equip_grid_test::CLayoutPoint;

constexpr int kEquipOpcode = 0x7512;
constexpr UINT kDropSessionHook = WM_USER + 41;
constexpr UINT kLookHook = WM_USER + 42;

std::string TextOf(CGUIWindow& w) {
    char sz[CGUIWindow::kTextSize];
    (void)w.GetText(sz);
    return sz;
}

struct CResolution {
    unsigned nWidth, nHeight;
};

class EquipGridOnServerTest : public lobby_test::CLobbyServerFixture, public testing::WithParamInterface<CResolution> {
protected:
    void SetUp() override {
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(equip_grid_test::LoadDemoTables());
        UI::ClearRows();
        kvserver::Account* pAccount = m_server.Core().AccountNamed("walker");
        ASSERT_NE(pAccount, nullptr);
        pAccount->strInventory = kvserver::DemoInventory();
        m_server.RecordInto(&m_traffic);
        const CResolution res = GetParam();
        room_fakes::Renderer().m_d3dsdBackBuffer.Width = res.nWidth;
        room_fakes::Renderer().m_d3dsdBackBuffer.Height = res.nHeight;
        ASSERT_EQ(m_grid.Create(&m_renderer), 1);
        // The grid draws through the application object's renderer.
        ASSERT_EQ(room_fakes::Renderer().BeginScene(), D3D_OK);
        (void)m_grid.MoveWindow(209, 59, CEquipGrid::kWidth, CEquipGrid::kHeight);
        ASSERT_NO_FATAL_FAILURE(EnterLobby(1));
        g_pAuthConnection = nullptr;
        (void)m_grid.SetState(CGUIWindow::kStateShown);
        Frame();
        m_grid.LayOut(res.nWidth, res.nHeight);
    }
    void TearDown() override {
        (void)m_grid.SetState(CGUIWindow::kStateHidden);
        (void)room_fakes::Renderer().EndScene();
        m_server.RecordInto(nullptr);
        room_fakes::Renderer().m_d3dsdBackBuffer.Width = 1024;
        room_fakes::Renderer().m_d3dsdBackBuffer.Height = 768;
        UI::ClearRows();
        CLobbyServerFixture::TearDown();
    }

    // The 0x7512 lines the lobby server received, without the trailing blank.
    [[nodiscard]] std::vector<std::string> EquipLines() const {
        const std::string prefix = std::to_string(kEquipOpcode) + " ";
        std::vector<std::string> lines;
        for (const kvserver::ReceivedLine& line : m_traffic.lines) {
            if (line.kind != kvserver::ConnectionKind::kLobby || line.text.rfind(prefix, 0) != 0) continue;
            lines.push_back(line.text.substr(0, line.text.find_last_not_of(' ') + 1));
        }
        return lines;
    }
    // Waits until the server has received nLines equip lines and the client has read the answer
    // to the last one (the server answers every request it reads).
    void AwaitAnswer(std::size_t nLines) {
        const int nReceived = g_pClientSession->tcpBytesReceived;
        ASSERT_TRUE(Pump([&] { return EquipLines().size() >= nLines; })) << "lines: " << EquipLines().size();
        ASSERT_TRUE(Pump([&] { return g_pClientSession->tcpBytesReceived > nReceived; }));
    }
    // Slot nSlot of the current branch selected, its list slid out and drawn.
    void OpenList(int nSlot, float fSlide = 200.0f) {
        ASSERT_EQ(m_grid.LeftClick(m_grid.SlotAt(nSlot)), 2);
        m_grid.SetListSlide(fSlide);
        (void)m_grid.BuildList();
    }
    // A right press on slot nSlot whose confirmation the scripted loop answers.
    void RemoveAt(int nSlot, std::vector<ui_fake::CLoopStep> answer) {
        Script(std::move(answer));
        EXPECT_EQ(m_grid.RightDown(m_grid.SlotAt(nSlot)), 2);
    }
    // A right press on slot nSlot whose confirmation is cancelled by a click on the box's Cancel
    // button, where the box placed it; false when no box was asked or the click did not cancel it.
    bool CancelRemoveAt(int nSlot) {
        bool bClicked = false;
        ui_fake::ScriptMainLoop({ui_fake::CLoopStep{kLookHook, 0, 0}}, [&](UINT msg, WPARAM wParam, LPARAM lParam) {
            if (msg != kLookHook) {
                Dispatch(msg, wParam, lParam);
                return;
            }
            for (CGUIWindow* pWindow : GUI::g_GUIWindowList) {
                auto* pBox = dynamic_cast<CConfirmBox*>(pWindow);
                if (pBox == nullptr) continue;
                Frame();  // the box was centred after its creation: its rectangles follow on a frame
                CRectangle rc;
                (void)pBox->GetCancelButton().GetWindowRect(&rc);
                for (const ui_fake::CLoopStep& step :
                     lobby_test::ClickAt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2))
                    Dispatch(step.msg, step.wParam, step.lParam);
                bClicked = pBox->GetResult() == 2;
            }
        });
        EXPECT_EQ(m_grid.RightDown(m_grid.SlotAt(nSlot)), 2);
        return bClicked;
    }
    // The code of the item in slot nSlot of branch 0, or "" for an empty slot.
    [[nodiscard]] static std::string SlotCode(int nSlot) {
        const CEquipSlot& slot = g_pClientSession->equipment[0][nSlot];
        return slot.used != 0 && slot.item != nullptr ? slot.item->Code : "";
    }

    CLaidOutGrid m_grid;
    kvserver::ReceivedTraffic m_traffic;
};

TEST_P(EquipGridOnServerTest, ClickScriptGivesTheExactEquipAndRemoveLines) {
    // The account's weapons: DA01 0, DA02 1, DB04 2, DB05 3, DC01 4, DC02 5, DG03 6, DG04 7. Slot 0 of
    // branch 0 takes B, C and G: its rows are the basic DA02, then DB04, DB05, DC01, DC02, DG03, DG04.
    ASSERT_EQ(g_pClientSession->defaultItemCount, 8);
    ASSERT_EQ(SlotCode(0), "DA02");
    ASSERT_NO_FATAL_FAILURE(OpenList(0));
    ASSERT_EQ(m_grid.GetRowCount(), 7);

    EXPECT_EQ(m_grid.ClickListRow(1), 2);
    ASSERT_NO_FATAL_FAILURE(AwaitAnswer(1));
    EXPECT_EQ(EquipLines().back(), "29970 0 0 I 2 DB04 0");
    EXPECT_EQ(SlotCode(0), "DB04") << "the server's answer reached the slot";
    EXPECT_EQ(g_pClientSession->equipment[0][0].code[0], 'I');
    EXPECT_EQ(m_grid.GetSelectedSlot(), 0) << "the list stays open after an equip";

    // Scrolled down by two: the second visible row is DC02 (index 5).
    (void)m_grid.Wheel(-120);
    (void)m_grid.Wheel(-120);
    (void)m_grid.BuildList();
    ASSERT_EQ(m_grid.GetFirstRow(), 2);
    EXPECT_EQ(m_grid.ClickListRow(2), 2);
    ASSERT_NO_FATAL_FAILURE(AwaitAnswer(2));
    EXPECT_EQ(EquipLines().back(), "29970 0 0 I 5 DC02 0");
    EXPECT_EQ(SlotCode(0), "DC02");

    // The basic item back by row 0.
    (void)m_grid.Wheel(120);
    (void)m_grid.Wheel(120);
    EXPECT_EQ(m_grid.ClickListRow(0), 2);
    ASSERT_NO_FATAL_FAILURE(AwaitAnswer(3));
    EXPECT_EQ(EquipLines().back(), "29970 0 0 D 0 DA02 0");
    EXPECT_EQ(SlotCode(0), "DA02");
    EXPECT_EQ(g_pClientSession->equipment[0][0].code[0], 'D');

    // A confirmed remove of slot 1's basic item, asked with the item's shown name; then a cancelled
    // one of slot 2's sends nothing.
    ASSERT_EQ(SlotCode(1), "DB01");
    std::string strQuestion, strTitle;
    ui_fake::ScriptMainLoop({ui_fake::CLoopStep{kLookHook, 0, 0}, lobby_test::KeyDown(VK_RETURN)},
                            [&](UINT msg, WPARAM wParam, LPARAM lParam) {
                                if (msg != kLookHook) {
                                    Dispatch(msg, wParam, lParam);
                                    return;
                                }
                                for (CGUIWindow* pWindow : GUI::g_GUIWindowList)
                                    if (auto* pBox = dynamic_cast<CConfirmBox*>(pWindow)) {
                                        strQuestion = TextOf(pBox->GetTextControl());
                                        strTitle = TextOf(*pBox);
                                    }
                            });
    EXPECT_EQ(m_grid.RightDown(m_grid.SlotAt(1)), 2);
    const std::string strName = ShownItemName(*g_pClientSession->defaultEquipment[0][1].item, 1252);
    EXPECT_EQ(strQuestion, strName + " will be taken off. Go on?");
    EXPECT_EQ(strTitle, "Remove equipment");
    ASSERT_NO_FATAL_FAILURE(AwaitAnswer(4));
    EXPECT_EQ(EquipLines().back(), "29970 1 0 D 1 DB01 -1");
    EXPECT_EQ(SlotCode(1), "");
    EXPECT_EQ(m_grid.GetSelectedSlot(), -1);

    const int nSentBefore = g_pClientSession->bytesSent;
    EXPECT_TRUE(CancelRemoveAt(2));
    EXPECT_EQ(SlotCode(2), "DF01");
    // A removed slot asks nothing and sends nothing.
    RemoveAt(1, {lobby_test::KeyDown(VK_RETURN)});
    EXPECT_EQ(g_pClientSession->bytesSent, nSentBefore);
}

// A player who moves onto a row and clicks it before the next frame is drawn (a slow frame, a
// quick hand) equips the row clicked: the click finds its row by its own point.
TEST_P(EquipGridOnServerTest, AClickBeforeAFrameHasShownTheHoverEquipsTheClickedRow) {
    ASSERT_NO_FATAL_FAILURE(OpenList(0));
    ASSERT_EQ(m_grid.GetRowCount(), 7);
    const CLayoutPoint row = m_grid.ListRowAt(3);
    // The pointer on the second row turns the wheel; the frame after it shows rows 3 to 6, the
    // hovered row scrolled out of view.
    (void)m_grid.Move(m_grid.ListRowAt(1));
    (void)m_grid.BuildList();
    (void)m_grid.Wheel(-120);
    (void)m_grid.Wheel(-120);
    (void)m_grid.Wheel(-120);
    (void)m_grid.BuildList();
    ASSERT_EQ(m_grid.GetFirstRow(), 3);
    // The move to the last visible row and the click in one pass.
    EXPECT_EQ(m_grid.LeftClick(row), 2);
    ASSERT_NO_FATAL_FAILURE(AwaitAnswer(1));
    EXPECT_EQ(EquipLines().back(), "29970 0 0 I 7 DG04 0");
    EXPECT_EQ(SlotCode(0), "DG04");
}

TEST_P(EquipGridOnServerTest, ClicksThatSendNothing) {
    const int nSentBefore = g_pClientSession->bytesSent;
    // The list not yet slid out to 190.
    ASSERT_NO_FATAL_FAILURE(OpenList(0, 189.0f));
    EXPECT_EQ(m_grid.ClickListRow(0), 2);
    // A closed slot (4 to 7) selects nothing, so its list takes no click either.
    (void)m_grid.LeftClick(m_grid.SlotAt(5));
    EXPECT_EQ(m_grid.GetSelectedSlot(), -1);
    m_grid.SetListSlide(200.0f);
    (void)m_grid.ClickListRow(0);
    EXPECT_EQ(m_grid.RightDown(m_grid.SlotAt(6)), 2);
    // The information box of a slot without a basic item equips nothing.
    ASSERT_NO_FATAL_FAILURE(OpenList(3));
    ASSERT_EQ(m_grid.GetRowCount(), 1);
    // While the inventory or the web page box is shown the grid takes no input at all.
    ASSERT_NO_FATAL_FAILURE(OpenList(0));
    CGUIWindow shown;
    CRectangle rc(0, 0, 10, 10);
    ASSERT_EQ(shown.Create("", 0, &rc, nullptr, 0), 1);
    for (UI::EUIRow key : {UI::EUIRow::InventoryDlg, UI::EUIRow::WebPageDlg}) {
        UI::SetRowWindow(key, &shown);
        EXPECT_EQ(m_grid.ClickListRow(0), 1);
        EXPECT_EQ(m_grid.RightDown(m_grid.SlotAt(0)), 1);
        UI::SetRowWindow(key, nullptr);
    }
    EXPECT_EQ(g_pClientSession->bytesSent, nSentBefore);
}

TEST_P(EquipGridOnServerTest, ARefusedRequestLeavesTheRecords) {
    // An account entry the server does not know as such (its list differs from the client's).
    m_server.Core().AccountNamed("walker")->strInventory = "DA01-1-1-29123123-0-0-0-0-0";
    ASSERT_NO_FATAL_FAILURE(OpenList(0));
    EXPECT_EQ(m_grid.ClickListRow(1), 2);
    ASSERT_NO_FATAL_FAILURE(AwaitAnswer(1));
    EXPECT_EQ(EquipLines().back(), "29970 0 0 I 2 DB04 0");
    EXPECT_EQ(SlotCode(0), "DA02");
}

TEST_P(EquipGridOnServerTest, ARemoveConfirmedAfterTheSessionWentSendsNothing) {
    ASSERT_EQ(SlotCode(0), "DA02");
    ui_fake::ScriptMainLoop({ui_fake::CLoopStep{kDropSessionHook, 0, 0}, lobby_test::KeyDown(VK_RETURN)},
                            [this](UINT msg, WPARAM wParam, LPARAM lParam) {
                                if (msg != kDropSessionHook) {
                                    Dispatch(msg, wParam, lParam);
                                    return;
                                }
                                // The lobby connection dropped while the question was up.
                                g_pClientSession->Reset();
                                delete g_pClientSession;
                                g_pClientSession = nullptr;
                            });
    EXPECT_EQ(m_grid.RightDown(m_grid.SlotAt(0)), 2);
    EXPECT_EQ(g_pClientSession, nullptr);
    // Everything the client sent has arrived once the server saw the connection close.
    ASSERT_TRUE(Pump([&] {
        for (const kvserver::LobbyUser& u : m_server.Core().Users())
            if (u.nConnection >= 0) return false;
        return true;
    }));
    EXPECT_TRUE(EquipLines().empty());
    // The grid goes on without a session: nothing is open, the preview shows weapon 0.
    EXPECT_EQ(m_grid.LeftClick(m_grid.SlotAt(0)), 2);
    EXPECT_EQ(m_grid.GetSelectedSlot(), -1);
    EXPECT_EQ(m_grid.RebuildPreview(), 1);
}

// The slot the box asked about gets another item while the question is up (an equip answer, a
// second client): OK takes off nothing, rather than the item the player never agreed to lose.
TEST_P(EquipGridOnServerTest, ARemoveConfirmedAfterTheSlotChangedSendsNothing) {
    ASSERT_EQ(SlotCode(0), "DA02");
    const ItemData* pOther = g_ItemTable.FindItem("DB04");
    ASSERT_NE(pOther, nullptr);
    ui_fake::ScriptMainLoop({ui_fake::CLoopStep{kDropSessionHook, 0, 0}, lobby_test::KeyDown(VK_RETURN)},
                            [this, pOther](UINT msg, WPARAM wParam, LPARAM lParam) {
                                if (msg != kDropSessionHook) {
                                    Dispatch(msg, wParam, lParam);
                                    return;
                                }
                                g_pClientSession->equipment[0][0].item = pOther;
                            });
    EXPECT_EQ(m_grid.RightDown(m_grid.SlotAt(0)), 2);
    EXPECT_EQ(SlotCode(0), "DB04");
    // What the client sent has arrived once a later request is answered.
    ASSERT_NO_FATAL_FAILURE(OpenList(0));
    EXPECT_EQ(m_grid.ClickListRow(1), 2);
    ASSERT_NO_FATAL_FAILURE(AwaitAnswer(1));
    for (const std::string& line : EquipLines()) EXPECT_NE(line.rfind("29970 1 ", 0), 0u) << line;
}

INSTANTIATE_TEST_SUITE_P(Resolutions, EquipGridOnServerTest,
                         testing::Values(CResolution{1024, 768}, CResolution{1280, 1024}),
                         [](const testing::TestParamInfo<CResolution>& info) {
                             return std::to_string(info.param.nWidth) + "x" + std::to_string(info.param.nHeight);
                         });

}  // namespace equip_grid_server_test
