// The training screen (the map choice, the offline room its OK and Enter ask for, the way back to
// the lobby lists, the picture cells), the progress box (what hides it and that the message goes
// on behind it) and both screens' rows in the UI manager's set.
#include <gtest/gtest.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "game/services/UIManager.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "screens/ingame/ProgressWnd.h"
#include "screens/ingame/TrainingDlg.h"
#include "screens/ingame/TrainingRoom.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/TimedMessageBox.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "ui/console/Console.h"
#include "ui/manager/UIRows.h"
#include "ui/toolkit/WindowManager.h"

namespace {

// The position in this list is the map index the tests use: 0 is "Montana", 4 is "MARIEN" and 5 is
// "Velruf". SetUp copies six entries by a fixed loop bound, so a name added or removed here needs
// that bound changed too.
const char* const kMaps[] = {"Montana", "Havana", "Ohara", "Ravello", "MARIEN", "Velruf"};

// Gives a test a training screen that is created and shown but still has no names, while g_MapList
// and the fake room services already hold the six maps. A test that needs names calls AddNames
// itself, which leaves the empty list open to testing.
class TrainingDlgTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        // These texts must be set before the screen is created. The m360 text is also the one the
        // offline room's title is compared with later.
        ASSERT_STREQ(
            RunScriptString("m360 = 'Solo run' m359 = 'Practice' tex39 = 'UI/Temp/MapPictures01.dds' "
                            "tex40 = 'UI/Temp/MapPictures02.dds' tex2 = 'UI/Temp/Interface02.dds'"),
            "::PROCESS SUCCESS");
        // g_MapList is a global, so its content is put aside here and given back in TearDown;
        // otherwise the six maps would leak into the tests that run afterwards.
        m_savedMaps = g_MapList;
        g_MapList.clear();
        room_fakes::Reset();
        fake::ResetConsoleSeams();
        for (int i = 0; i < 6; ++i) {
            g_MapList.push_back({0, kMaps[i], 8});
            room_fakes::Get().mapNames[i] = kMaps[i];
        }
        m_pConsole = std::make_unique<CConsole>();
        ASSERT_EQ(m_pConsole->Create(nullptr, 500, 500), 1);
        // The global is a plain pointer to the console that m_pConsole owns, and TearDown clears
        // it before the console is destroyed.
        g_pConsole = m_pConsole.get();
        // Starting without a session lets a test tell from this pointer alone whether a room was
        // started.
        g_pClientSession = nullptr;
        ASSERT_EQ(m_dlg.Create(&m_renderer), 1);
        m_dlg.SetStateImmediate(CGUIWindow::kStateShown);
    }
    void TearDown() override {
        // No test makes a session itself: one exists here only when OK or Enter started a room,
        // and the fixture then has to delete it.
        if (g_pClientSession != nullptr) {
            g_pClientSession->offlineMode = 0;
            delete g_pClientSession;
            g_pClientSession = nullptr;
        }
        g_pConsole = nullptr;
        m_pConsole.reset();
        // The Cancel test points both globals at dialogs on its own stack. They are gone by now,
        // so the pointers must not outlive the test.
        g_pRoomListDlg = nullptr;
        g_pUserListDlg = nullptr;
        g_MapList = m_savedMaps;
        LobbyBoxFixture::TearDown();
    }
    // Adds the names in the order SetUp filled g_MapList, so an index means the same map in the
    // screen and in the list.
    void AddNames() {
        for (const char* szName : kMaps) m_dlg.AddMapName(szName);
    }
    // Hands the command straight to the screen, without a mouse message or a hit test, and returns
    // the handler's result.
    int Click(int nId) { return m_dlg.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0); }
    // Looks for one exact entry anywhere in the recorded steps; neither its place nor a repeat
    // matters.
    bool ConsoleSaw(const std::string& step) const {
        const auto& steps = fake::ConsoleSteps();
        return std::find(steps.begin(), steps.end(), step) != steps.end();
    }

    std::vector<MapRecord> m_savedMaps;
    std::unique_ptr<CConsole> m_pConsole;
    // As a member of the fixture the screen is destroyed after TearDown has run, when g_pConsole
    // is already null.
    CTrainingDlg m_dlg;
};

TEST_F(TrainingDlgTest, TheArrowsStepThroughTheNamesAndWrapAtBothEnds) {
    AddNames();
    struct CCase {
        int nFrom, nButton, nTo;
    };
    // With six names the indexes run from 0 to 5, so Previous from 0 gives 5 and Next from 5 gives
    // 0. The other rows are plain steps, among them 4 to 5, which must reach the last name without
    // wrapping early.
    const CCase cases[] = {
        {0, CTrainingDlg::kPreviousId, 5}, {5, CTrainingDlg::kNextId, 0}, {2, CTrainingDlg::kNextId, 3},
        {3, CTrainingDlg::kPreviousId, 2}, {4, CTrainingDlg::kNextId, 5},
    };
    for (const CCase& c : cases) {
        // Each case sets its own start, so the rows do not depend on their order.
        m_dlg.SetMapIndex(c.nFrom);
        EXPECT_EQ(Click(c.nButton), 0);
        EXPECT_EQ(m_dlg.GetMapIndex(), c.nTo) << c.nFrom << " " << c.nButton;
    }
    // Only clicks count.
    m_dlg.SetMapIndex(1);
    (void)m_dlg.OnCommand(CGUIWindow::kCommandDoubleClicked, CTrainingDlg::kNextId, 0, 0);
    EXPECT_EQ(m_dlg.GetMapIndex(), 1);
    EXPECT_STREQ(m_dlg.GetMapName(5), "Velruf");
    // Index 6 is one past the last name and gives null, not an empty string; an empty string
    // stands for an entry that was added without a name.
    EXPECT_EQ(m_dlg.GetMapName(6), nullptr);
}

TEST_F(TrainingDlgTest, AnEmptyListGivesMinusOneAndStartsNoRoom) {
    // The index is 0 before any name exists, so 0 alone does not prove that there is a map to
    // play.
    EXPECT_EQ(m_dlg.GetMapIndex(), 0);
    (void)Click(CTrainingDlg::kPreviousId);
    // The last index of a list with no names is 0 - 1 = -1. OK and Enter are then tried with this
    // index.
    EXPECT_EQ(m_dlg.GetMapIndex(), -1);
    (void)Click(CBaseDlg::kOkId);
    (void)m_dlg.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(g_pClientSession, nullptr) << "no room, no session";
    EXPECT_TRUE(fake::ConsoleSteps().empty());
    EXPECT_NE(m_dlg.GetFadeMode(), CBaseDlg::kFadeOut) << "the screen stays";
    EXPECT_EQ(m_dlg.GetState(), CGUIWindow::kStateShown);
    (void)Click(CTrainingDlg::kNextId);
    // Next leads from -1 back to 0, but the list is still empty, which is why the picture request
    // below must fail.
    EXPECT_EQ(m_dlg.GetMapIndex(), 0);
    CTrainingDlg::CMapPicture picture;
    EXPECT_FALSE(m_dlg.GetMapPicture(picture));
}

TEST_F(TrainingDlgTest, OkAndEnterStartTheSameOfflineRoomAndHideTheScreen) {
    AddNames();
    // The session made in the first pass lives on into the second. The steps are therefore reset
    // at the start of each pass and offlineMode is put back to 0 at its end, so that the second
    // pass has to set them anew.
    for (bool bEnter : {false, true}) {
        SCOPED_TRACE(bEnter ? "Enter" : "OK");
        fake::ResetConsoleSeams();
        // The first pass leaves the screen fading out, and Enter counts only on a shown screen.
        m_dlg.SetStateImmediate(CGUIWindow::kStateShown);
        m_dlg.SetMapIndex(4);
        if (bEnter)
            (void)m_dlg.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
        else
            (void)Click(CBaseDlg::kOkId);
        ASSERT_NE(g_pClientSession, nullptr);
        EXPECT_EQ(g_pClientSession->offlineMode, 1);
        EXPECT_EQ(g_pClientSession->room.mapIndex, 4);
        EXPECT_TRUE(ConsoleSaw("PrepareLoadingScreen MARIEN"))
            << ::testing::PrintToString(fake::ConsoleSteps());
        EXPECT_EQ(m_dlg.GetFadeMode(), CBaseDlg::kFadeOut);
        g_pClientSession->offlineMode = 0;
    }
    CRoomInfo room;
    // The limit of 32 and the lock are deliberately different from the expected values, so the
    // checks for 8 and 0 show that FillTrainingRoom replaces what the room held before.
    room.playerLimit = 32;
    room.locked = 1;
    FillTrainingRoom(room, 4);
    EXPECT_STREQ(room.title, "Solo run");
    EXPECT_EQ(room.locked, 0);
    EXPECT_EQ(room.playerLimit, 8);
    EXPECT_EQ(room.mapIndex, 4);
    EXPECT_STREQ(room.password, "");
}

TEST_F(TrainingDlgTest, EnterCountsOnlyWhileTheScreenIsShownAndEnabled) {
    AddNames();
    m_dlg.SetStateImmediate(CGUIWindow::kStateHidden);
    // The result 1 stands for a message the screen did not take.
    EXPECT_EQ(m_dlg.MsgProc(WM_KEYDOWN, VK_RETURN, 0), 1);
    m_dlg.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_dlg.Enable(0);
    EXPECT_EQ(m_dlg.MsgProc(WM_KEYDOWN, VK_RETURN, 0), 1);
    EXPECT_EQ(g_pClientSession, nullptr);
    // With six maps the valid indexes are 0 to 5. Both neighbours are tried, 6 and -1, the latter
    // being the index an empty list leads to.
    EXPECT_FALSE(StartTrainingRoom(6)) << "outside the map list";
    EXPECT_FALSE(StartTrainingRoom(-1));
    EXPECT_EQ(g_pClientSession, nullptr);
}

TEST_F(TrainingDlgTest, CancelAndCloseHideTheScreenAndBringBackBothLists) {
    AddNames();
    CRoomListDlg rooms;
    CUserListDlg users;
    g_pRoomListDlg = &rooms;
    g_pUserListDlg = &users;
    for (int nId : {CBaseDlg::kCancelId, CBaseDlg::kCloseButtonId}) {
        SCOPED_TRACE(nId);
        // Both lists are hidden before each click, so finding them shown afterwards can only come
        // from that click.
        rooms.SetStateImmediate(CGUIWindow::kStateHidden);
        users.SetStateImmediate(CGUIWindow::kStateHidden);
        m_dlg.SetStateImmediate(CGUIWindow::kStateShown);
        m_dlg.SetMapIndex(3);
        EXPECT_EQ(Click(nId), 0);
        EXPECT_EQ(m_dlg.GetFadeMode(), CBaseDlg::kFadeOut);
        EXPECT_EQ(rooms.GetState(), CGUIWindow::kStateShown);
        EXPECT_EQ(users.GetState(), CGUIWindow::kStateShown);
        EXPECT_EQ(g_pClientSession, nullptr);
        EXPECT_EQ(m_dlg.GetMapIndex(), 3) << "the choice stays for the next showing";
    }
}

TEST_F(TrainingDlgTest, EachMapTakesItsPictureCellFromTheFirstAtlas) {
    AddNames();
    struct CCase {
        int nIndex, u, v;
    };
    // Picture numbers 0, 3, 4, 5, 12 and 14 in a grid of 147 x 102, three cells a row.
    const CCase cases[] = {{0, 0, 0}, {1, 0, 102}, {2, 147, 102}, {3, 294, 102}, {4, 0, 408}, {5, 294, 408}};
    // The column is the picture number modulo 3 and the row is the number divided by 3. Map 5 has
    // picture 14: column 2 gives u = 2 x 147 = 294, row 4 gives v = 4 x 102 = 408.
    for (const CCase& c : cases) {
        m_dlg.SetMapIndex(c.nIndex);
        CTrainingDlg::CMapPicture picture;
        ASSERT_TRUE(m_dlg.GetMapPicture(picture)) << c.nIndex;
        EXPECT_EQ(picture.nAtlas, 0) << c.nIndex;
        EXPECT_EQ(picture.u, c.u) << c.nIndex;
        EXPECT_EQ(picture.v, c.v) << c.nIndex;
    }
    // A name past the picture table draws no picture rather than a cell outside the atlas.
    m_dlg.AddMapName("Extra");
    // Index 6 is a valid name by now, so the refusal comes from the picture lookup and not from
    // the name list.
    m_dlg.SetMapIndex(6);
    CTrainingDlg::CMapPicture picture;
    EXPECT_FALSE(m_dlg.GetMapPicture(picture));
    Frame();  // a name without a picture still draws
}

TEST_F(TrainingDlgTest, ALongNameIsCutToItsBuffer) {
    const std::string strLong(300, 'x');
    m_dlg.AddMapName(strLong.c_str());
    m_dlg.AddMapName(nullptr);
    // The buffer holds kNameBytes - 1 characters and the closing zero; the 300 above must stay
    // larger than that for a cut to happen. The null name still takes index 1 and reads as empty.
    EXPECT_EQ(std::string(m_dlg.GetMapName(0)), std::string(CTrainingDlg::kNameBytes - 1, 'x'));
    EXPECT_STREQ(m_dlg.GetMapName(1), "");
}

// Puts the box at (100, 100) in front of a probe window that covers 1024 x 768, so a click beside
// the box has a window to fall on.
class ProgressWndTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        toolkit_test::MakeWindow(m_behind, 0, 0, 1024, 768);
        ASSERT_EQ(m_box.Create(&m_renderer), 1);
        (void)UI::MoveWindowTo(&m_box, 100, 100);
        (void)m_box.SetState(CGUIWindow::kStateShown);
        GUI::ActivateWindow(&m_box);
        Frame();  // the window rectangles follow the move when drawn, as every frame does
    }
    // One message through the window manager, front window first.
    void Send(UINT msg, WPARAM wParam, LPARAM lParam) { Dispatch(msg, wParam, lParam); }

    toolkit_test::CProbeWindow m_behind;
    CProgressWnd m_box;
};

TEST_F(ProgressWndTest, TheBoxIsTheBarOverTheDialogFill) {
    EXPECT_EQ(m_box.GetBar().GetMinimum(), 0);
    EXPECT_EQ(m_box.GetBar().GetMaximum(), 100);
    CRectangle rc;
    (void)m_box.GetWindowRect(&rc);
    EXPECT_EQ(rc.right - rc.left, CProgressWnd::kWidth);
    EXPECT_EQ(rc.bottom - rc.top, CProgressWnd::kHeight);
    (void)m_box.GetBar().GetWindowRect(&rc);
    // The box stands at (100, 100), so the bar sits 25 to the right and 50 down inside it.
    EXPECT_EQ(rc.left, 125);
    EXPECT_EQ(rc.top, 150);
    // Comparing floats for equality is fine here: dividing a small whole number by 512, a power of
    // two, is exact.
    EXPECT_EQ(m_box.GetUV().m_fTopLeftU, 10.0f / 512.0f);
    EXPECT_EQ(m_box.GetUV().m_fBottomRightV, 12.0f / 512.0f);
    (void)m_box.GetBar().SetPos(40);
    EXPECT_EQ(m_box.GetBar().GetPos(), 40);
}

TEST_F(ProgressWndTest, AClickInsideKeepsItOpenAndAClickOutsideOrAKeyHidesIt) {
    struct CCase {
        const char* szWhat;
        UINT msg;
        WPARAM wParam;
        int x, y;
        bool bHides;
    };
    // The left edge is at x = 100, so 99 is the first column outside. The point (450, 200) on the
    // opposite corner still counts as inside.
    const CCase cases[] = {
        {"left inside", WM_LBUTTONDOWN, 0, 200, 150, false},
        {"right on the corner", WM_RBUTTONDOWN, 0, 450, 200, false},
        {"left outside", WM_LBUTTONDOWN, 0, 600, 150, true},
        {"right outside", WM_RBUTTONDOWN, 0, 99, 150, true},
        {"a key", WM_KEYDOWN, 'A', 0, 0, true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        (void)m_box.SetState(CGUIWindow::kStateShown);
        // The box is called directly, not through the window manager, so that its own result can
        // be checked.
        const int nResult = m_box.MsgProc(c.msg, c.wParam, toolkit_test::MouseAt(c.x, c.y));
        // Inside, the bar may take the click; what hides the box is never taken.
        if (c.bHides) {
            EXPECT_NE(nResult, 2) << "the message is not consumed";
        }
        EXPECT_EQ(m_box.IsVisible() == 0, c.bHides);
    }
    // Hidden, it takes nothing.
    EXPECT_EQ(m_box.MsgProc(WM_KEYDOWN, 'A', 0), 1);
}

TEST_F(ProgressWndTest, TheClickThatHidesItStillReachesTheWindowBehind) {
    // The probe may have counted messages during the set-up, so only the increase says anything.
    const int nBefore = m_behind.m_nMessages;
    Send(WM_LBUTTONDOWN, 0, toolkit_test::MouseAt(700, 600));
    EXPECT_EQ(m_box.IsVisible(), 0);
    EXPECT_GT(m_behind.m_nMessages, nBefore);
}

// Both rows as the client fills them: made by the set, hidden, the training screen at its place,
// and gone again with the set.
class TrainingRowsTest : public lobby_test::LobbyBoxFixture {
protected:
    void TearDown() override {
        (void)UI::DestroyAllUI();
        // The windows go first, while the rows that describe them are still registered.
        UI::ClearRows();
        LobbyBoxFixture::TearDown();
    }
};

TEST_F(TrainingRowsTest, TheSetMakesBothScreensHiddenAndDestroysTheTrainingScreen) {
    UI::ClearRows();
    // A heap row is given the address of a global pointer, which the set fills and later nulls.
    // The static row below wraps an object that exists anyway, so the set only creates and
    // destroys its window.
    UI::RegisterRow(UI::EUIRow::TrainingDlg, UI::HeapRow<&g_pTrainingDlg>());
    UI::RegisterRow(UI::EUIRow::ProgressWnd, UI::StaticRow<&g_ProgressWnd>());
    (void)UI::CreateAllUI();
    ASSERT_NE(g_pTrainingDlg, nullptr);
    EXPECT_EQ(UI::GetRowWindow(UI::EUIRow::TrainingDlg), g_pTrainingDlg);
    EXPECT_EQ(UI::GetRowWindow(UI::EUIRow::ProgressWnd), &g_ProgressWnd);
    CRectangle rc;
    (void)g_pTrainingDlg->GetRect(&rc);
    EXPECT_EQ(rc.left, 396);
    EXPECT_EQ(rc.top, 270);
    EXPECT_EQ(g_pTrainingDlg->GetState(), CGUIWindow::kStateHidden);
    EXPECT_EQ(g_ProgressWnd.GetState(), CGUIWindow::kStateHidden);
    (void)UI::DestroyAllUI();
    EXPECT_EQ(g_pTrainingDlg, nullptr);
}

// A training screen whose creation fails: at once, before any control exists, or after the screen
// and its controls were made and registered with the window manager.
template <bool bAfterControls>
class CFailingTrainingDlg : public CTrainingDlg {
public:
    using CTrainingDlg::Create;  // the base's overloads stay callable
    // With bAfterControls the base creation runs in full and its result is dropped, so the failure
    // is reported over a screen that is already built. Without it nothing is built at all.
    int Create(CRenderer* pDevice) {
        if (bAfterControls) (void)CTrainingDlg::Create(pDevice);
        return 0;
    }
};

// Starts from the ordinary heap row and exchanges only the make and create calls. Everything else,
// the deletion included, stays what a real row uses, and that is what the test is after.
template <bool bAfterControls>
UI::CUIRowCalls FailingTrainingRow() {
    UI::CUIRowCalls calls = UI::HeapRow<&g_pTrainingDlg>();
    calls.pfnMake = +[] {
        // Deleting first keeps a second make from leaking the earlier screen; on a null pointer it
        // does nothing.
        delete g_pTrainingDlg;
        g_pTrainingDlg = new CFailingTrainingDlg<bAfterControls>();
    };
    // Null is how the row reports the failure to the set. The cast holds because the make call of
    // the same row, with the same template argument, created the object.
    calls.pfnCreate = +[](CRenderer* pDevice) -> CGUIWindow* {
        return static_cast<CFailingTrainingDlg<bAfterControls>*>(g_pTrainingDlg)->Create(pDevice) != 0
                   ? g_pTrainingDlg
                   : nullptr;
    };
    return calls;
}

// The set's deletion after a failed creation: the failed screen is deleted once with the others,
// its row hands out the placeholder meanwhile, and no window list keeps a freed window (the frame
// and the click after the deletion would read it; the sanitizer and leak checks see the rest).
TEST_F(TrainingRowsTest, TheSetIsDeletedWholeAlsoAfterOneScreensCreationFailed) {
    struct CCase {
        const char* szWhat;
        UI::CUIRowCalls trainingRow;
        bool bFails;
    };
    const CCase cases[] = {
        {"every screen created", UI::HeapRow<&g_pTrainingDlg>(), false},
        {"failed before its controls", FailingTrainingRow<false>(), true},
        {"failed after its controls", FailingTrainingRow<true>(), true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        UI::ClearRows();
        // Two rows stand before the training screen and three after it, so a failure in the middle
        // must disturb neither side.
        UI::RegisterRow(UI::EUIRow::RoomListDlg, UI::HeapRow<&g_pRoomListDlg>());
        UI::RegisterRow(UI::EUIRow::UserListDlg, UI::HeapRow<&g_pUserListDlg>());
        UI::RegisterRow(UI::EUIRow::TrainingDlg, c.trainingRow);
        UI::RegisterRow(UI::EUIRow::MessageBox, UI::HeapRow<&g_pMessageBox>());
        UI::RegisterRow(UI::EUIRow::TimedMessageBox, UI::HeapRow<&g_pTimedMessageBox>());
        UI::RegisterRow(UI::EUIRow::ProgressWnd, UI::StaticRow<&g_ProgressWnd>());
        (void)UI::CreateAllUI();
        ASSERT_NE(g_pTrainingDlg, nullptr) << "made, whether or not its creation worked";
        // After a failure the global still points at the screen, but the row answers with another
        // window, so the two are equal only in the first case.
        EXPECT_EQ(UI::GetRowWindow(UI::EUIRow::TrainingDlg) == g_pTrainingDlg, !c.bFails);
        ASSERT_NE(g_pMessageBox, nullptr);
        EXPECT_EQ(UI::GetRowWindow(UI::EUIRow::MessageBox), g_pMessageBox) << "the rows after it are made";
        (void)g_pMessageBox->SetState(CGUIWindow::kStateShown);
        Frame();

        (void)UI::DestroyAllUI();
        EXPECT_EQ(g_pTrainingDlg, nullptr);
        EXPECT_EQ(g_pRoomListDlg, nullptr);
        EXPECT_EQ(g_pMessageBox, nullptr);
        EXPECT_EQ(g_pTimedMessageBox, nullptr);
        EXPECT_NE(UI::GetRowWindow(UI::EUIRow::TrainingDlg), nullptr) << "the placeholder";
        std::vector<CGUIWindow*> shown;
        (void)GUI::GetVisibleWindows(shown);
        // The progress box is a static object that outlives the deletion, so it has to be gone
        // from the list by being taken out, not by being freed.
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), &g_ProgressWnd) == shown.end());
        EXPECT_EQ(shown.size(), 0u) << "no deleted screen is still listed";
        Frame();
        Dispatch(WM_LBUTTONDOWN, 0, toolkit_test::MouseAt(500, 350));
    }
}

}  // namespace
