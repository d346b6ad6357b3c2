// Message maps: every macro routes its message to its handler with wParam and lParam unpacked as
// the Windows message defines them; what no row takes reaches DefWindowProc, unknown command ids and
// odd arguments included.
#include <kv/gdi/Paint.h>
#include <kv/mfc/Afx.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

constexpr int kMapButton = 1001;
constexpr UINT kMapOwnMsg = WM_USER + 40;

// Handlers write what they received into m_log, and m_nDefault counts arrivals at DefWindowProc.
// Together they show whether a message was taken by a row, fell through, or did both.
class CMapProbeWnd : public CWnd {
public:
    std::string m_log;
    int m_nDefault = 0;

    // Counts and then passes on, so the window keeps its normal behaviour. Default, called from a
    // handler, ends up here as well.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        ++m_nDefault;
        return CWnd::DefWindowProc(message, wParam, lParam);
    }

protected:
    afx_msg void OnPaint() {
        m_log = "paint";
        Default();  // validates
    }
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {
        m_log =
            "down " + std::to_string(nFlags) + " " + std::to_string(point.x) + " " + std::to_string(point.y);
    }
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
        // -1 stands for a null window, which keeps it apart from a window object whose control id
        // is 0.
        m_log = "cursor " + std::to_string(pWnd ? pWnd->GetDlgCtrlID() : -1) + " " +
                std::to_string(nHitTest) + " " + std::to_string(message);
        return TRUE;
    }
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam) {
        m_log = "sys " + std::to_string(nID) + " " + std::to_string(lParam);
    }
    afx_msg HCURSOR OnQueryDragIcon() {
        m_log = "dragicon";
        // An arbitrary value that is never used as a cursor. It only has to come back unchanged as
        // the result of SendMessage.
        return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x1234));
    }
    afx_msg void OnClicked() { m_log = "clicked"; }
    afx_msg void OnCommandOk() { m_log = "ok"; }
    afx_msg LRESULT OnOwn(WPARAM wParam, LPARAM lParam) {
        m_log = "own " + std::to_string(wParam) + " " + std::to_string(lParam);
        return 99;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMapProbeWnd, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_SYSCOMMAND()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(kMapButton, OnClicked)
ON_COMMAND(IDOK, OnCommandOk)
ON_MESSAGE(kMapOwnMsg, OnOwn)
END_MESSAGE_MAP()

class MfcMessageMap : public ::testing::Test {
protected:
    void SetUp() override {
        const LPCSTR cls = AfxRegisterWndClass(0);
        ASSERT_NE(cls, nullptr);
        ASSERT_TRUE(m_wnd.Create(cls, "map", WS_POPUP, RECT{0, 0, 120, 80}, nullptr, 0));
        // The id 77 is what the cursor row expects to read back through the pointer made from the
        // child's handle.
        ASSERT_TRUE(m_child.Create(cls, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &m_wnd, 77));
    }
    CMapProbeWnd m_wnd;
    CWnd m_child;
};

TEST_F(MfcMessageMap, EachMacroUnpacksItsMessage) {
    struct Row {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        const char* szLog;
        LRESULT result;
    };
    const HWND child = m_child.m_hWnd;
    // Worked values: MK_LBUTTON | MK_SHIFT is 1 + 4 = 5. The x of -5 travels as an unsigned word
    // and must be sign-extended again. HTCLIENT is 1 and WM_MOUSEMOVE 512. SC_MINIMIZE is 0xF020,
    // or 61472, and MAKELPARAM(3, 4) is 4 * 65536 + 3 = 262147.
    const Row rows[] = {
        {WM_PAINT, 0, 0, "paint", 0},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(static_cast<WORD>(-5), 7), "down 5 -5 7", 0},
        {WM_SETCURSOR, reinterpret_cast<WPARAM>(child), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), "cursor 77 1 512",
         TRUE},
        {WM_SYSCOMMAND, SC_MINIMIZE, MAKELPARAM(3, 4), "sys 61472 262147", 0},
        {WM_QUERYDRAGICON, 0, 0, "dragicon", 0x1234},
        {WM_COMMAND, MAKEWPARAM(kMapButton, BN_CLICKED), reinterpret_cast<LPARAM>(child), "clicked", 0},
        {WM_COMMAND, MAKEWPARAM(IDOK, 0), 0, "ok", 0},
        {kMapOwnMsg, 5, -6, "own 5 -6", 99},
    };
    for (const Row& row : rows) {
        // One window serves all rows, and creating it already sent messages through DefWindowProc,
        // so both records are cleared before each send.
        m_wnd.m_log.clear();
        m_wnd.m_nDefault = 0;
        EXPECT_EQ(m_wnd.SendMessage(row.msg, row.wParam, row.lParam), row.result) << row.szLog;
        EXPECT_EQ(m_wnd.m_log, row.szLog);
        const int expectedDefaults = row.msg == WM_PAINT ? 1 : 0;  // OnPaint calls Default itself
        EXPECT_EQ(m_wnd.m_nDefault, expectedDefaults) << row.szLog;
    }
}

TEST_F(MfcMessageMap, UnmappedAndOddMessagesReachDefWindowProc) {
    struct Row {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Row rows[] = {
        {WM_COMMAND, MAKEWPARAM(4242, BN_CLICKED), 0},  // an id no row names
        {WM_COMMAND, MAKEWPARAM(kMapButton, 5), 0},     // a code no row names
        {WM_USER + 41, 1, 2},                           // a message no row names
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 0)},
    };
    for (const Row& row : rows) {
        m_wnd.m_log.clear();
        m_wnd.m_nDefault = 0;
        m_wnd.SendMessage(row.msg, row.wParam, row.lParam);
        EXPECT_EQ(m_wnd.m_log, "") << row.msg;
        EXPECT_EQ(m_wnd.m_nDefault, 1) << row.msg;
    }
    // WM_SETCURSOR naming a window that is gone, and a paint with nothing to paint.
    const HWND gone = m_child.m_hWnd;
    m_child.DestroyWindow();
    m_wnd.m_log.clear();
    m_wnd.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(gone), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The handler still gets a window object for the dead handle, not null, or the log would say
    // -1. Its control id reads as 0.
    EXPECT_EQ(m_wnd.m_log, "cursor 0 1 512");
    // Empties the update region, so the paint below reaches the handler with nothing to draw.
    ValidateRect(m_wnd.m_hWnd, nullptr);
    m_wnd.SendMessage(WM_PAINT);
    EXPECT_EQ(m_wnd.m_log, "paint");
}

// Atomic because the failure handler runs on whichever thread made the wrong call.
std::atomic<int> s_mapWrongThreadCalls{0};

void CountMapWrongThreadCall(const char*, const char*, int) {
    ++s_mapWrongThreadCalls;
}

TEST_F(MfcMessageMap, CallsFromAnotherThreadAreReported) {
    platform::SetThreadRoleFailureHandler(&CountMapWrongThreadCall);
    s_mapWrongThreadCalls = 0;
    // Joined at once, so the two threads never use the window at the same time. Only the calling
    // thread is wrong here, which is what the handler counts.
    std::thread([this] {
        RECT r{};
        m_wnd.GetClientRect(&r);
        m_wnd.Invalidate();
        EXPECT_TRUE(m_wnd.PostMessage(WM_NULL));  // posting is every thread's right
    }).join();
    platform::SetThreadRoleFailureHandler(nullptr);
#if defined(KV_VALIDATE) && KV_VALIDATE
    // GetClientRect and Invalidate are reported once each and PostMessage not at all. The count is
    // compared only in builds with KV_VALIDATE on.
    EXPECT_EQ(s_mapWrongThreadCalls.load(), 2);
#endif
}

// The application's map takes commands no window took: the help command of the dialog programs.
class CMapProbeApp : public CWinApp {
public:
    int m_nHelp = 0;
    afx_msg void OnHelpCounted() {
        ++m_nHelp;
        CWinApp::OnHelp();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMapProbeApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelpCounted)
END_MESSAGE_MAP()

TEST_F(MfcMessageMap, CommandsNoWindowTakesGoToTheApplication) {
    // Constructing the object is enough to make it the one AfxGetApp returns, and the routing
    // below depends on that.
    CMapProbeApp app;
    ASSERT_EQ(AfxGetApp(), &app);
    // ID_HELP has no row in the window's map, so the command passes on to the application. The
    // empty log shows that no window handler took it on the way.
    m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
    EXPECT_EQ(app.m_nHelp, 1);
    EXPECT_EQ(m_wnd.m_log, "");
}

}  // namespace
