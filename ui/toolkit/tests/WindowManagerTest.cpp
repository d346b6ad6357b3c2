// The window manager's dispatch: the input method's messages, the front-to-back walk over shown
// and hidden windows, handlers that change the window list while the walk runs, and the list of
// shown windows the client's update reads.
#include <kv/win32/Message.h>

#include <memory>
#include <vector>

#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

using toolkit_test::CProbeWindow;
using toolkit_test::MakeWindow;
using toolkit_test::ManagerResetTest;
using toolkit_test::MouseAt;

using WindowManagerTest = ManagerResetTest;

constexpr UINT kInputMethodMessages[] = {WM_INPUTLANGCHANGE, WM_IME_STARTCOMPOSITION, WM_IME_ENDCOMPOSITION,
                                         WM_IME_COMPOSITION, WM_IME_SETCONTEXT,       WM_IME_NOTIFY,
                                         WM_IME_CONTROL,     WM_IME_COMPOSITIONFULL};

// The window the messages are addressed to: the text input object only asks that it is not null.
const HWND kManagerTestWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10));

TEST_F(WindowManagerTest, WithoutWindowsOnlyTheInputMethodMessagesAreConsumed) {
    CIMEInput ime;
    GUI::g_pIMEInput = &ime;
    for (UINT msg : kInputMethodMessages)
        EXPECT_EQ(GUI::MsgProc(kManagerTestWindow, msg, 0, 0), 2) << std::hex << msg;
    for (UINT msg : {WM_CHAR, WM_KEYDOWN, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_MOUSEWHEEL, WM_USER})
        EXPECT_EQ(GUI::MsgProc(kManagerTestWindow, msg, ~WPARAM{0}, ~LPARAM{0}), 0) << std::hex << msg;
}

TEST_F(WindowManagerTest, InputMethodMessagesNeverReachAWindowWhileTheTextInputExists) {
    CProbeWindow w;
    MakeWindow(w, 0, 0, 100, 100);
    CIMEInput ime;
    GUI::g_pIMEInput = &ime;
    EXPECT_EQ(GUI::MsgProc(kManagerTestWindow, WM_IME_COMPOSITION, 0, 0), 2);
    EXPECT_EQ(w.m_nMessages, 0);
    // Without the text input object they go straight to the windows.
    GUI::g_pIMEInput = nullptr;
    EXPECT_EQ(GUI::MsgProc(kManagerTestWindow, WM_IME_COMPOSITION, 0, 0), 0);
    EXPECT_EQ(w.m_nMessages, 1);
}

TEST_F(WindowManagerTest, TypedCharactersReachTheTextInputAndThenTheWindows) {
    CProbeWindow w;
    MakeWindow(w, 0, 0, 100, 100);
    CIMEInput ime;
    ime.m_nCodePage = 1252;
    GUI::g_pIMEInput = &ime;
    EXPECT_EQ(GUI::MsgProc(kManagerTestWindow, WM_CHAR, 'q', 0), 0);
    EXPECT_EQ(GUI::MsgProc(kManagerTestWindow, WM_KEYDOWN, 'Q', 0), 0);
    EXPECT_EQ(ime.m_wstrText, u"q");
    EXPECT_EQ(w.m_nMessages, 2);
}

TEST_F(WindowManagerTest, InitializeMakesTheTextInputAndShutdownDeletesIt) {
    EXPECT_EQ(GUI::Initialize(nullptr, nullptr), 1);
    CIMEInput* pIme = GUI::GetIME();
    ASSERT_NE(pIme, nullptr);
    EXPECT_EQ(pIme->m_nMaxLength, 500);
    EXPECT_EQ(pIme->m_pFocusEdit, nullptr);
    EXPECT_EQ(GUI::Shutdown(), 1);
    EXPECT_EQ(GUI::GetIME(), nullptr);
}

TEST_F(WindowManagerTest, AHiddenFrontWindowDoesNotStopMessages) {
    CProbeWindow hidden, behind;
    MakeWindow(hidden, 0, 0, 200, 200);
    MakeWindow(behind, 0, 0, 100, 100);
    (void)hidden.SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(GUI::MsgProc(nullptr, WM_LBUTTONDOWN, 0, MouseAt(50, 50)), 2);
    EXPECT_EQ(hidden.m_nMessages, 1);
    EXPECT_EQ(behind.IsFocused(), 1);
    EXPECT_EQ(GUI::g_GUIWindowList.front(), &behind);
}

TEST_F(WindowManagerTest, AClickInTheOverlapGoesToTheFrontThenOnWhenItIsFocused) {
    CProbeWindow front, back;
    MakeWindow(front, 0, 0, 100, 100);
    MakeWindow(back, 50, 50, 150, 150);
    EXPECT_EQ(GUI::MsgProc(nullptr, WM_LBUTTONDOWN, 0, MouseAt(75, 75)), 2);
    EXPECT_EQ(front.IsFocused(), 1);
    EXPECT_EQ(back.m_nMessages, 0);
    // The front window is focused now: it answers 1, and the window behind takes the click.
    EXPECT_EQ(GUI::MsgProc(nullptr, WM_LBUTTONDOWN, 0, MouseAt(75, 75)), 2);
    EXPECT_EQ(back.m_nMessages, 1);
    EXPECT_EQ(back.IsFocused(), 1);
    EXPECT_EQ(front.IsFocused(), 0) << "activating the window behind took the front's focus";
    EXPECT_EQ(GUI::g_GUIWindowList, (std::vector<CGUIWindow*>{&back, &front}));
}

// A handler that runs the main loop again may delete windows and open others while the dispatch
// walks the same list: windows that left it are skipped, new ones wait for the next message.
TEST_F(WindowManagerTest, AHandlerThatChangesTheListLeavesNoFreedWindowTouched) {
    auto pFront = std::make_unique<CProbeWindow>();
    auto pDoomed = std::make_unique<CProbeWindow>();
    CProbeWindow closed, last;
    MakeWindow(*pFront, 0, 0, 10, 10);
    MakeWindow(*pDoomed, 0, 0, 10, 10);
    MakeWindow(closed, 0, 0, 10, 10);
    MakeWindow(last, 0, 0, 10, 10);
    std::unique_ptr<CProbeWindow> pOpened;
    pFront->onMessage = [&](UINT) {
        if (pOpened) return;
        // Opened first, so that it cannot take the freed window's address: a window that does is
        // alive and listed, and would rightly be offered the message.
        pOpened = std::make_unique<CProbeWindow>();
        MakeWindow(*pOpened, 0, 0, 10, 10);  // joins the list behind the others
        pDoomed.reset();                     // deleted while the walk holds its pointer
        (void)GUI::CloseWindow(&closed);     // leaves the list, still alive
    };
    EXPECT_EQ(GUI::MsgProc(nullptr, WM_KEYDOWN, 0, 0), 0);
    EXPECT_EQ(closed.m_nMessages, 0);
    EXPECT_EQ(last.m_nMessages, 1);
    ASSERT_NE(pOpened, nullptr);
    EXPECT_EQ(pOpened->m_nMessages, 0);
    EXPECT_EQ(GUI::g_GUIWindowList, (std::vector<CGUIWindow*>{pFront.get(), &last, pOpened.get()}));
    EXPECT_EQ(GUI::MsgProc(nullptr, WM_KEYDOWN, 0, 0), 0);
    EXPECT_EQ(pOpened->m_nMessages, 1);
}

TEST_F(WindowManagerTest, AChildHandlerThatDeletesASiblingLeavesNoFreedWindowTouched) {
    CProbeWindow parent, first, last;
    auto pDoomed = new CProbeWindow;
    MakeWindow(parent, 0, 0, 100, 100);
    MakeWindow(first, 0, 0, 10, 10, 0, &parent);
    MakeWindow(*pDoomed, 0, 0, 10, 10, 0, &parent);
    MakeWindow(last, 0, 0, 10, 10, 0, &parent);
    first.onMessage = [&](UINT) {
        delete pDoomed;  // without Destroy: its destructor leaves the parent's list
        pDoomed = nullptr;
    };
    EXPECT_EQ(parent.MsgProc(WM_KEYDOWN, 0, 0), 0);
    EXPECT_EQ(last.m_nMessages, 1);
    EXPECT_EQ(parent.GetChildren(), (std::vector<CGUIWindow*>{&first, &last}));
}

TEST_F(WindowManagerTest, WindowsDeletedInAnyOrderLeaveNoDanglingEntry) {
    auto pParent = std::make_unique<CProbeWindow>();
    auto pChild = std::make_unique<CProbeWindow>();
    CProbeWindow kept;
    MakeWindow(*pParent, 0, 0, 100, 100);
    MakeWindow(*pChild, 0, 0, 10, 10, 0, pParent.get());
    MakeWindow(kept, 0, 0, 10, 10, 0, pParent.get());
    pChild.reset();
    EXPECT_EQ(pParent->GetChildren(), std::vector<CGUIWindow*>{&kept});
    EXPECT_EQ(pParent->MsgProc(WM_LBUTTONDOWN, 0, MouseAt(5, 5)), 2);
    pParent.reset();
    EXPECT_EQ(kept.GetParent(), nullptr) << "a parent that goes first lets its children forget it";
    EXPECT_TRUE(GUI::g_GUIWindowList.empty());
}

// A screen set made again after a failed start creates its windows a second time: the child is
// listed once, and its deletion leaves nothing of it in the parent's list.
TEST_F(WindowManagerTest, AChildCreatedTwiceIsListedOnceAndLeavesWhenDeleted) {
    CProbeWindow parent, kept;
    auto pChild = std::make_unique<CProbeWindow>();
    MakeWindow(parent, 0, 0, 100, 100);
    MakeWindow(*pChild, 0, 0, 10, 10, 0, &parent);
    MakeWindow(*pChild, 0, 0, 10, 10, 0, &parent);
    MakeWindow(kept, 0, 0, 10, 10, 0, &parent);
    EXPECT_EQ(parent.GetChildren(), (std::vector<CGUIWindow*>{pChild.get(), &kept}));
    pChild.reset();
    EXPECT_EQ(parent.GetChildren(), std::vector<CGUIWindow*>{&kept});
    EXPECT_EQ(parent.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(5, 5)), 2);
}

TEST_F(WindowManagerTest, DestroyDetachesAndCloseWindowKeepsChildrenOut) {
    CProbeWindow top, parent, child, grandchild;
    MakeWindow(top, 0, 0, 10, 10);
    MakeWindow(parent, 0, 0, 10, 10);
    MakeWindow(child, 0, 0, 10, 10, 0, &parent);
    MakeWindow(grandchild, 0, 0, 5, 5, 0, &child);
    EXPECT_EQ(GUI::CloseWindow(&child), 0) << "a window with a parent is its parent's business";
    EXPECT_EQ(parent.FindChild(&child), 0);
    EXPECT_EQ(child.Destroy(), 1);
    EXPECT_EQ(parent.FindChild(&child), -1);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_TRUE(child.GetChildren().empty());
    EXPECT_EQ(grandchild.GetParent(), &child) << "Destroy does not touch the children";
    EXPECT_EQ(top.Destroy(), 1);
    EXPECT_EQ(GUI::g_GUIWindowList, (std::vector<CGUIWindow*>{&top, &parent})) << "a top-level window stays";
    EXPECT_EQ(GUI::CloseWindow(&top), 1);
    EXPECT_EQ(GUI::CloseWindow(&top), 1) << "not listed: 1 and nothing changes";
    EXPECT_EQ(GUI::g_GUIWindowList, std::vector<CGUIWindow*>{&parent});
    EXPECT_EQ(parent.RemoveChild(&child), 0);
}

TEST_F(WindowManagerTest, VisibleWindowsAreListedFrontToBack) {
    CProbeWindow a, b, c;
    MakeWindow(a, 0, 0, 10, 10, 0, nullptr, 1);
    MakeWindow(b, 0, 0, 10, 10, 0, nullptr, 2);
    MakeWindow(c, 0, 0, 10, 10, 0, nullptr, 3);
    std::vector<CGUIWindow*> shown;
    for (CProbeWindow* p : {&a, &b, &c}) (void)p->SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(GUI::GetVisibleWindows(shown), nullptr);
    EXPECT_TRUE(shown.empty());
    (void)c.SetState(CGUIWindow::kStateShown);
    (void)a.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(GUI::GetVisibleWindows(shown), &a);
    EXPECT_EQ(shown, (std::vector<CGUIWindow*>{&a, &c}));
    // The same list as identifiers, cut at the array's size.
    int ids[3] = {-1, -1, -1};
    EXPECT_EQ(GUI::ListVisibleWindowIds(ids, 3), 2);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 3);
    EXPECT_EQ(ids[2], -1);
    ids[0] = -1;
    EXPECT_EQ(GUI::ListVisibleWindowIds(ids, 1), 1);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 3) << "nothing written past nMax";
    EXPECT_EQ(GUI::ListVisibleWindowIds(ids, 0), 0);
    EXPECT_EQ(GUI::ListVisibleWindowIds(nullptr, 3), 0);
}

TEST_F(WindowManagerTest, ShutdownEmptiesTheListWithoutDeletingWindows) {
    CProbeWindow w;
    MakeWindow(w, 0, 0, 10, 10);
    CIMEInput ime;
    GUI::g_pIMEInput = &ime;
    EXPECT_EQ(GUI::Initialize(nullptr, nullptr), 1);
    EXPECT_NE(GUI::g_pGUITextureManager, nullptr);
    EXPECT_EQ(GUI::GetIME(), &ime);
    EXPECT_EQ(GUI::Shutdown(), 1);
    EXPECT_TRUE(GUI::g_GUIWindowList.empty());
    EXPECT_EQ(GUI::g_pGUITextureManager, nullptr);
    EXPECT_EQ(GUI::GetIME(), nullptr);
    EXPECT_EQ(w.IsVisible(), 1);
}

}  // namespace
