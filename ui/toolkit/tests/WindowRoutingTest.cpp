// Message routing down the window tree and the activation order among siblings: the results 0, 1
// and 2, who sees a message, the focus flags a click leaves, and where an activated window lands.
#include <kv/win32/Message.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

using toolkit_test::CProbeWindow;
using toolkit_test::MakeWindow;
using toolkit_test::ManagerResetTest;
using toolkit_test::MouseAt;

class CFlagWindow : public CProbeWindow {
public:
    void ForceFocused(int n) { m_nFocused = n; }
};

using RoutingTest = ManagerResetTest;

// One table over three windows built in code: parent P (0, 0, 100, 100) and its children A
// (10, 10, 50, 50, the front) and B (60, 60, 90, 90).
TEST_F(RoutingTest, ResultsAndFocusOfTheWindowTree) {
    struct Tree {
        CFlagWindow p, a, b;
    };
    struct Case {
        const char* szWhat;
        DWORD dwParentStyle;
        std::function<void(Tree&)> setup;
        UINT msg;
        int x, y;
        int nExpect;
        int nParentFocus, nAFocus, nBFocus;
        int nAMessages, nBMessages;
    };
    const auto click = [](CGUIWindow& w, int x, int y) { (void)w.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(x, y)); };
    const Case cases[] = {
        {"disabled: 1, children see nothing", 0, [](Tree& t) { (void)t.p.Enable(0); }, WM_LBUTTONDOWN, 20, 20, 1,
         0, 0, 0, 0, 0},
        {"hidden: 1, children see nothing", 0, [](Tree& t) { (void)t.p.SetState(CGUIWindow::kStateHidden); },
         WM_LBUTTONDOWN, 20, 20, 1, 0, 0, 0, 0, 0},
        {"hidden for a key as well", 0, [](Tree& t) { (void)t.p.SetState(CGUIWindow::kStateHidden); }, WM_KEYDOWN,
         0, 0, 1, 0, 0, 0, 0, 0},
        {"a child's 2 ends the dispatch", 0, [](Tree& t) { t.a.nForcedResult = 2; }, WM_KEYDOWN, 0, 0, 2, 0, 0, 0,
         1, 0},
        {"a child's 1 does not", 0, [](Tree& t) { t.a.nForcedResult = 1; }, WM_KEYDOWN, 0, 0, 0, 0, 0, 0, 1, 1},
        {"a click in an unfocused child focuses it and its parent: 2", 0, nullptr, WM_LBUTTONDOWN, 20, 20, 2, 1, 1,
         0, 1, 0},
        {"a second click in the focused child: 1", 0, [&](Tree& t) { click(t.p, 20, 20); }, WM_LBUTTONDOWN, 20, 20,
         1, 1, 1, 0, 1, 1},
        {"a click outside clears the whole subtree: 0", 0,
         [&](Tree& t) {
             click(t.p, 20, 20);
             t.b.ForceFocused(1);
         },
         WM_LBUTTONDOWN, 500, 500, 0, 0, 0, 0, 1, 1},
        {"right and bottom edges belong to the window", 0, nullptr, WM_LBUTTONDOWN, 100, 100, 2, 1, 0, 0, 1, 1},
        {"one past the right edge is outside", 0, nullptr, WM_MOUSEMOVE, 101, 100, 0, 0, 0, 0, 1, 1},
        {"a move inside: 1", 0, nullptr, WM_MOUSEMOVE, 95, 5, 1, 0, 0, 0, 1, 1},
        {"a right click inside: 1", 0, nullptr, WM_RBUTTONDOWN, 95, 5, 1, 0, 0, 0, 1, 1},
        {"a button release inside: 0", 0, nullptr, WM_LBUTTONUP, 95, 5, 0, 0, 0, 0, 1, 1},
        {"style 0x1: 0 after the children saw it", CGUIWindow::kStyleMouseTransparent, nullptr, WM_LBUTTONDOWN, 95,
         5, 0, 0, 0, 0, 1, 1},
        {"a click high in lParam is an unsigned word", 0, nullptr, WM_MOUSEMOVE, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Reset();
        Tree t;
        MakeWindow(t.p, 0, 0, 100, 100, c.dwParentStyle);
        MakeWindow(t.a, 10, 10, 50, 50, 0, &t.p);
        MakeWindow(t.b, 60, 60, 90, 90, 0, &t.p);
        if (c.setup) c.setup(t);
        t.a.m_nMessages = t.b.m_nMessages = 0;
        EXPECT_EQ(t.p.MsgProc(c.msg, 0, MouseAt(c.x, c.y)), c.nExpect) << c.szWhat;
        EXPECT_EQ(t.p.IsFocused(), c.nParentFocus) << c.szWhat;
        EXPECT_EQ(t.a.IsFocused(), c.nAFocus) << c.szWhat;
        EXPECT_EQ(t.b.IsFocused(), c.nBFocus) << c.szWhat;
        EXPECT_EQ(t.a.m_nMessages, c.nAMessages) << c.szWhat;
        EXPECT_EQ(t.b.m_nMessages, c.nBMessages) << c.szWhat;
    }
}

TEST_F(RoutingTest, AClickBringsTheChildAndItsAncestorsForward) {
    CFlagWindow front, back, first, second;
    MakeWindow(front, 0, 0, 300, 300);
    MakeWindow(back, 0, 0, 200, 200);
    MakeWindow(first, 0, 0, 50, 50, 0, &back);
    MakeWindow(second, 100, 100, 150, 150, 0, &back);
    front.nForcedResult = 1;  // a window in front that lets the click through
    EXPECT_EQ(GUI::MsgProc(nullptr, WM_LBUTTONDOWN, 0, MouseAt(120, 120)), 2);
    EXPECT_EQ(GUI::g_GUIWindowList, (std::vector<CGUIWindow*>{&back, &front}));
    EXPECT_EQ(back.GetChildren(), (std::vector<CGUIWindow*>{&second, &first}));
    EXPECT_EQ(back.IsFocused(), 1);
    EXPECT_EQ(second.IsFocused(), 1);
}

TEST_F(RoutingTest, FocusGoesToTheParentWithStyle0x8) {
    CFlagWindow other, parent, child, sibling;
    MakeWindow(other, 0, 0, 10, 10);
    MakeWindow(parent, 0, 0, 100, 100);
    MakeWindow(sibling, 0, 0, 10, 10, 0, &parent);
    MakeWindow(child, 20, 20, 40, 40, CGUIWindow::kStyleFocusParent, &parent);
    EXPECT_EQ(child.SetFocus(true), 1);
    EXPECT_EQ(parent.IsFocused(), 1);
    EXPECT_EQ(parent.GetChildren(), (std::vector<CGUIWindow*>{&sibling, &child})) << "the child stays behind";
    EXPECT_EQ(GUI::g_GUIWindowList, (std::vector<CGUIWindow*>{&parent, &other})) << "the parent came forward";
}

// A screen makes its frames and pictures (0x8) before the controls they surround: each control
// goes ahead of them as it is made, so it is drawn over them and its first click is its own.
TEST_F(RoutingTest, ControlsGoAheadOfTheFramesTheirScreenMadeFirst) {
    CFlagWindow screen, skin, bar, separator, first, second, picture, third;
    MakeWindow(screen, 0, 0, 200, 100);
    MakeWindow(skin, 0, 0, 200, 60, CGUIWindow::kStyleMouseTransparent, &screen);  // a piece of its frame
    MakeWindow(bar, 0, 0, 200, 50, CGUIWindow::kStyleFocusParent, &screen);
    MakeWindow(separator, 50, 0, 52, 50, CGUIWindow::kStyleFocusParent, &screen);
    MakeWindow(first, 10, 5, 40, 45, 0, &screen);
    MakeWindow(second, 60, 5, 90, 45, CGUIWindow::kStyleTopmost, &screen);
    MakeWindow(picture, 0, 50, 200, 100, CGUIWindow::kStyleFocusParent, &screen);
    MakeWindow(third, 10, 60, 40, 90, 0, &screen);
    EXPECT_EQ(screen.GetChildren(),
              (std::vector<CGUIWindow*>{&first, &second, &third, &skin, &bar, &separator, &picture}));
    // One click on a control inside the bar reaches the control, and the bar sees nothing.
    const int nBarBefore = bar.m_nMessages;
    EXPECT_EQ(screen.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(20, 20)), 2);
    EXPECT_EQ(first.IsFocused(), 1);
    EXPECT_EQ(bar.m_nMessages, nBarBefore);
}

// One table for both ActivateChild and GUI::ActivateWindow: the siblings with their topmost bits
// and focus flags, the one activated, and the order and flags afterwards.
struct ActivationCase {
    const char* szWhat;
    std::string strTopmost;  // one letter a sibling, front first: 'T' topmost, 'N' not
    std::string strFocused;  // '1' focused
    int nActivate;           // index of the sibling activated; -1 a window outside the list
    int nExpect;
    std::vector<int> order;  // sibling indices, front first
    std::string strFocusedAfter;
};

const ActivationCase kActivationCases[] = {
    {"plain siblings: to the front, the old front loses the focus", "NNN", "100", 2, 1, {2, 0, 1}, "000"},
    {"behind the leading topmost run", "TNN", "100", 2, 1, {0, 2, 1}, "000"},
    {"topmost after a topmost front: the very front", "TNT", "100", 2, 1, {2, 0, 1}, "000"},
    {"the only plain sibling of topmost ones: the back", "TTN", "000", 2, 1, {0, 1, 2}, "000"},
    {"a topmost one after a plain front", "NT", "10", 1, 1, {1, 0}, "00"},
    {"already first: nothing moves, the focus stays", "NNN", "110", 0, 0, {0, 1, 2}, "110"},
    {"not in the list: nothing moves, the focus stays", "NN", "10", -1, 0, {0, 1}, "10"},
    {"an unfocused front keeps its flags", "NN", "01", 1, 1, {1, 0}, "01"},
};

class ActivationTest : public ManagerResetTest {
protected:
    // Creates the siblings (under pParent, or top-level) with their bits and flags.
    void Build(const ActivationCase& c, CGUIWindow* pParent) {
        m_windows.clear();
        for (std::size_t i = 0; i < c.strTopmost.size(); ++i) {
            auto p = std::make_unique<CFlagWindow>();
            MakeWindow(*p, 0, 0, 10, 10, c.strTopmost[i] == 'T' ? CGUIWindow::kStyleTopmost : 0, pParent);
            p->ForceFocused(c.strFocused[i] == '1' ? 1 : 0);
            m_windows.push_back(std::move(p));
        }
    }
    void Expect(const ActivationCase& c, const std::vector<CGUIWindow*>& list, int nResult, const char* szHow) {
        EXPECT_EQ(nResult, c.nExpect) << szHow << ": " << c.szWhat;
        std::vector<CGUIWindow*> expected;
        for (int i : c.order) expected.push_back(m_windows[static_cast<std::size_t>(i)].get());
        EXPECT_EQ(list, expected) << szHow << ": " << c.szWhat;
        std::string strFlags;
        for (const auto& p : m_windows) strFlags += p->IsFocused() ? '1' : '0';
        EXPECT_EQ(strFlags, c.strFocusedAfter) << szHow << ": " << c.szWhat;
    }
    CGUIWindow* Target(const ActivationCase& c) {
        return c.nActivate < 0 ? &m_outsider : m_windows[static_cast<std::size_t>(c.nActivate)].get();
    }

    std::vector<std::unique_ptr<CFlagWindow>> m_windows;
    CFlagWindow m_outsider;
};

TEST_F(ActivationTest, ActivateChildOrdersSiblings) {
    for (const ActivationCase& c : kActivationCases) {
        Reset();
        CFlagWindow parent;
        MakeWindow(parent, 0, 0, 100, 100);
        parent.ForceFocused(1);
        Build(c, &parent);
        Expect(c, parent.GetChildren(), parent.ActivateChild(Target(c)), "ActivateChild");
        m_windows.clear();
    }
}

TEST_F(ActivationTest, ActivateWindowOrdersTopLevelWindows) {
    for (const ActivationCase& c : kActivationCases) {
        Reset();
        Build(c, nullptr);
        Expect(c, GUI::g_GUIWindowList, GUI::ActivateWindow(Target(c)), "GUI::ActivateWindow");
        m_windows.clear();
    }
}

// Raising orders the top-level windows as activating does, but every focus flag stays: the
// focused front keeps the keys behind a notice raised over it.
TEST_F(ActivationTest, RaiseWindowOrdersLikeActivationAndLeavesTheFocus) {
    for (ActivationCase c : kActivationCases) {
        Reset();
        Build(c, nullptr);
        c.strFocusedAfter = c.strFocused;
        Expect(c, GUI::g_GUIWindowList, GUI::RaiseWindow(Target(c)), "GUI::RaiseWindow");
        m_windows.clear();
    }
}

TEST_F(ActivationTest, AnUnfocusedParentComesForwardFirst) {
    CFlagWindow front, parent, a, b;
    MakeWindow(front, 0, 0, 10, 10);
    MakeWindow(parent, 0, 0, 10, 10);
    MakeWindow(a, 0, 0, 5, 5, 0, &parent);
    MakeWindow(b, 0, 0, 5, 5, 0, &parent);
    EXPECT_EQ(parent.ActivateChild(&b), 1);
    EXPECT_EQ(parent.IsFocused(), 1);
    EXPECT_EQ(GUI::g_GUIWindowList, (std::vector<CGUIWindow*>{&parent, &front}));
    EXPECT_EQ(parent.GetChildren(), (std::vector<CGUIWindow*>{&b, &a}));
    EXPECT_EQ(b.IsFocused(), 0) << "activation sets no focus on the child itself";
}

}  // namespace
