// Software windows: update rectangles, WM_PAINT order, children on their parent's surface, and
// the pixels SDL shows after EndPaint.
#include "TestWindow.h"

#include <kv/gdi/Gdi.h>
#include <kv/gdi/Paint.h>
#include <kv/sdl/SdlBridge.h>
#include <kv/win32/Handle.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr COLORREF kPaintDialogColor = RGB(30, 40, 50);
constexpr COLORREF kPaintChildA = RGB(200, 0, 0);
constexpr COLORREF kPaintChildB = RGB(0, 0, 200);

struct PaintSeen {
    HWND hwnd;
    UINT msg;
};
// Both window procedures append here in order of arrival. Neither this nor the count is locked, so
// the windows must live on the test's own thread.
std::vector<PaintSeen> s_paintSeen;
std::map<HWND, int> s_paintCount;

LRESULT PaintDialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    s_paintSeen.push_back({h, m});
    if (m == WM_PAINT) {
        ++s_paintCount[h];
        PAINTSTRUCT ps{};
        // BeginPaint also validates the window; a WM_PAINT answered without it would come back on
        // the next peek, and Drain would not finish.
        BeginPaint(h, &ps);  // the class brush erases through DefWindowProcA's WM_ERASEBKGND
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// Children paint their user-data colour over more than their own rectangle: the DC clips.
LRESULT PaintChildProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    s_paintSeen.push_back({h, m});
    if (m == WM_PAINT) {
        ++s_paintCount[h];
        PAINTSTRUCT ps{};
        HDC hdc = BeginPaint(h, &ps);
        // One procedure serves both children because the colour travels in the window's user data.
        // MakeChild stores it after creation; a paint before that would use 0, which is black.
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongA(h, GWL_USERDATA)));
        const RECT big{-50, -50, 1000, 1000};
        FillRect(hdc, &big, brush);
        DeleteObject(brush);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

int ErasesSeen(HWND h) {
    int n = 0;
    for (const PaintSeen& s : s_paintSeen) n += s.hwnd == h && s.msg == WM_ERASEBKGND;
    return n;
}

// A 500×367 popup with two children that do not touch: A covers x 20 to 119 and y 20 to 69, B
// covers x 200 to 349 and y 100 to 179. The pixel checks below rest on these numbers.
class PaintDialog {
public:
    PaintDialog() {
        m_brush = CreateSolidBrush(kPaintDialogColor);
        WNDCLASSA wc{};
        // Gives the dialog a surface that Shown can read back. The children's class leaves the
        // style out, since they draw on the dialog's surface.
        wc.style = CS_KV_SOFTWARE;
        wc.lpfnWndProc = &PaintDialogProc;
        wc.hbrBackground = m_brush;
        wc.lpszClassName = "KvPaintDialog";
        EXPECT_NE(RegisterClassA(&wc), 0);
        WNDCLASSA child{};
        child.lpfnWndProc = &PaintChildProc;
        child.hbrBackground = GetSysColorBrush(COLOR_BTNSHADOW);
        child.lpszClassName = "KvPaintChild";
        EXPECT_NE(RegisterClassA(&child), 0);
        m_dialog = CreateWindowExA(0, "KvPaintDialog", "patch", WS_POPUP | WS_VISIBLE, 0, 0, 500, 367,
                                   nullptr, nullptr, nullptr, nullptr);
        // A is made before B, and the tests expect paints in that order.
        m_a = MakeChild(20, 20, 100, 50, kPaintChildA);
        m_b = MakeChild(200, 100, 150, 80, kPaintChildB);
    }
    ~PaintDialog() {
        // Destroying the dialog takes its children with it, which frees both classes to be
        // unregistered. The brush goes after the class that erases with it, and the last Drain
        // empties the queue for the next test.
        DestroyWindow(m_dialog);
        UnregisterClassA("KvPaintChild", nullptr);
        UnregisterClassA("KvPaintDialog", nullptr);
        DeleteObject(m_brush);
        Drain();
    }
    PaintDialog(const PaintDialog&) = delete;
    PaintDialog& operator=(const PaintDialog&) = delete;

    // Runs until no message and no due paint is left. WM_CLOSE is taken but not dispatched,
    // because DefWindowProcA would destroy the dialog.
    static void Drain() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message != WM_CLOSE) DispatchMessageA(&msg);
    }
    // Clears the records only: a paint still due stays due and is counted later, so call Drain
    // first when earlier paints must not count.
    static void Reset() {
        s_paintSeen.clear();
        s_paintCount.clear();
    }
    // Reads the whole surface on each call, so it sees what has been presented by then. Gives
    // CLR_INVALID when the surface cannot be read or the point lies past its right or bottom edge;
    // x and y must not be negative.
    COLORREF Shown(int x, int y) const {
        int cx = 0, cy = 0;
        std::vector<uint32_t> argb;
        if (!platform::sdl::ReadWindowSurface(m_dialog, cx, cy, argb) || x >= cx || y >= cy)
            return CLR_INVALID;
        // Rows follow each other without padding: at a width of 500, the point (5, 5) is element 5
        // * 500 + 5 = 2505.
        const uint32_t p =
            argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x)];
        // The surface keeps red in bits 16 to 23, a COLORREF in its lowest byte, so the channels
        // are taken apart and repacked: 0xFF1E2832 becomes RGB(30, 40, 50).
        return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
    }

    HWND m_dialog = nullptr, m_a = nullptr, m_b = nullptr;

private:
    HWND MakeChild(int x, int y, int w, int h, COLORREF color) {
        HWND c = CreateWindowExA(0, "KvPaintChild", "", WS_CHILD | WS_VISIBLE, x, y, w, h, m_dialog, nullptr,
                                 nullptr, nullptr);
        EXPECT_NE(c, nullptr);
        // Early enough although the child is already visible: its first WM_PAINT waits until the
        // test pumps.
        SetWindowLongA(c, GWL_USERDATA, static_cast<LONG>(color));
        return c;
    }
    HBRUSH m_brush = nullptr;
};

// A dialog that has painted once, with the paint records cleared.
class PaintedDialog : public ::testing::Test {
protected:
    // Drain comes between the two resets, so the first paints are done and forgotten and a count
    // of 1 in a test means one new paint.
    static std::unique_ptr<PaintDialog> MakePainted() {
        PaintDialog::Reset();
        auto dialog = std::make_unique<PaintDialog>();
        PaintDialog::Drain();
        PaintDialog::Reset();
        return dialog;
    }
    std::unique_ptr<PaintDialog> m_pDialog = MakePainted();
    // Must stay declared after m_pDialog, since members are initialised in that order and this one
    // dereferences it.
    PaintDialog& dlg = *m_pDialog;
};

TEST(WindowPaint, SoftwareDialogPaintsAfterPostedMessagesParentFirstAndShowsItsPixels) {
    PaintDialog::Reset();
    PaintDialog dlg;
    ASSERT_NE(dlg.m_dialog, nullptr);
    EXPECT_FALSE(platform::sdl::HasOpenGl(dlg.m_dialog)) << "a software window carries no OpenGL";
    constexpr UINT kPosted = WM_USER + 7;
    // Posted while the first paints of all three windows are already due, so the order below shows
    // which kind is delivered first: three posts and three paints make the six entries.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(PostMessageA(dlg.m_dialog, kPosted, static_cast<WPARAM>(i), 0));
    PaintDialog::Drain();
    std::vector<PaintSeen> order;
    for (const PaintSeen& s : s_paintSeen)
        if (s.msg == kPosted || s.msg == WM_PAINT) order.push_back(s);
    ASSERT_EQ(order.size(), 6u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)].msg, kPosted) << "posted messages go first";
    EXPECT_EQ(order[3].hwnd, dlg.m_dialog) << "the parent paints before its children";
    EXPECT_EQ(order[4].hwnd, dlg.m_a);
    EXPECT_EQ(order[5].hwnd, dlg.m_b);
    EXPECT_EQ(s_paintCount[dlg.m_dialog], 1);
    EXPECT_EQ(s_paintCount[dlg.m_a], 1);
    EXPECT_EQ(s_paintCount[dlg.m_b], 1);

    EXPECT_EQ(dlg.Shown(5, 5), kPaintDialogColor) << "WM_ERASEBKGND filled with the class brush";
    EXPECT_EQ(dlg.Shown(20, 20), kPaintChildA);
    // A's last pixel: 20 + 100 - 1 = 119 across and 20 + 50 - 1 = 69 down. The next check is one
    // pixel to the right, where PaintChildProc's oversized fill would show if it were not clipped.
    EXPECT_EQ(dlg.Shown(119, 69), kPaintChildA);
    EXPECT_EQ(dlg.Shown(120, 69), kPaintDialogColor) << "a child's DC stops at its rectangle";
    EXPECT_EQ(dlg.Shown(19, 20), kPaintDialogColor);
    EXPECT_EQ(dlg.Shown(200, 100), kPaintChildB);
    EXPECT_EQ(dlg.Shown(499, 366), kPaintDialogColor);
}

TEST_F(PaintedDialog, InvalidatingOneChildRepaintsThatChildAlone) {
    ASSERT_TRUE(InvalidateRect(dlg.m_a, nullptr, FALSE));
    RECT u{};
    EXPECT_TRUE(GetUpdateRect(dlg.m_a, &u, FALSE));
    // The update rectangle is in the child's own coordinates, so its right edge is A's width, not
    // 120 as in the dialog.
    EXPECT_EQ(u.right, 100);
    EXPECT_FALSE(GetUpdateRect(dlg.m_b, &u, FALSE));
    PaintDialog::Drain();
    EXPECT_EQ(s_paintCount[dlg.m_a], 1);
    EXPECT_EQ(s_paintCount[dlg.m_b], 0);
    EXPECT_EQ(s_paintCount[dlg.m_dialog], 0);
    EXPECT_EQ(ErasesSeen(dlg.m_a), 0) << "invalidated without erasing";

    // A part of the dialog over child B repaints the dialog there, then B over it.
    PaintDialog::Reset();
    // In the dialog's coordinates; within B, which starts at (200, 100), it is the square from 10
    // to 20 both ways. The point (215, 115) checked below lies inside it.
    const RECT overB{210, 110, 220, 120};
    ASSERT_TRUE(InvalidateRect(dlg.m_dialog, &overB, TRUE));
    PaintDialog::Drain();
    EXPECT_EQ(s_paintCount[dlg.m_dialog], 1);
    EXPECT_EQ(s_paintCount[dlg.m_b], 1);
    EXPECT_EQ(s_paintCount[dlg.m_a], 0);
    EXPECT_EQ(ErasesSeen(dlg.m_dialog), 1);
    EXPECT_EQ(ErasesSeen(dlg.m_b), 1) << "the erase reaches the child under the invalid part";
    EXPECT_EQ(dlg.Shown(215, 115), kPaintChildB);

    // A validated update is not painted.
    PaintDialog::Reset();
    ASSERT_TRUE(InvalidateRect(dlg.m_b, nullptr, TRUE));
    ASSERT_TRUE(ValidateRect(dlg.m_b, nullptr));
    PaintDialog::Drain();
    EXPECT_EQ(s_paintCount[dlg.m_b], 0);
    // UpdateWindow paints at once, without the queue.
    ASSERT_TRUE(InvalidateRect(dlg.m_b, nullptr, TRUE));
    // Called on the dialog although only B is invalid, so the update has to reach down to the
    // child. The count is checked before any Drain.
    ASSERT_TRUE(UpdateWindow(dlg.m_dialog));
    EXPECT_EQ(s_paintCount[dlg.m_b], 1);
    // A destroyed child leaves its place to the dialog, which repaints it.
    ASSERT_TRUE(DestroyWindow(dlg.m_b));
    PaintDialog::Drain();
    // Counted since the last Reset, so the UpdateWindow above must not have painted the dialog
    // either.
    EXPECT_EQ(s_paintCount[dlg.m_dialog], 1);
    EXPECT_EQ(dlg.Shown(250, 150), kPaintDialogColor);
}

// A child laid over another and hidden before the first pump (as a dialog hides one of two
// buttons in the same place) is not painted: the button beneath shows.
TEST(WindowPaint, ChildHiddenBeforeThePumpReceivesNoPaint) {
    PaintDialog::Reset();
    PaintDialog dlg;
    // B, made after A and so painted after it, moves onto A and is hidden at once.
    ASSERT_TRUE(SetWindowPos(dlg.m_b, nullptr, 20, 20, 100, 50, SWP_NOZORDER));
    // ShowWindow returns whether the window was visible before the call, hence true here.
    EXPECT_TRUE(ShowWindow(dlg.m_b, SW_HIDE));
    PaintDialog::Drain();
    EXPECT_EQ(s_paintCount[dlg.m_b], 0) << "a hidden window receives no paint";
    EXPECT_EQ(s_paintCount[dlg.m_a], 1);
    EXPECT_EQ(dlg.Shown(30, 30), kPaintChildA);
    EXPECT_EQ(dlg.Shown(250, 150), kPaintDialogColor) << "nothing of B where it was";
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, dlg.m_b, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    // With no handles and a timeout of 0 this only polls the queue state.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_PAINT), WAIT_TIMEOUT)
        << "no paint is due, so a wait for one does not wake";

    // Shown again, it paints over A once, as on the first show.
    ShowWindow(dlg.m_b, SW_SHOW);
    PaintDialog::Drain();
    EXPECT_EQ(s_paintCount[dlg.m_b], 1);
    EXPECT_EQ(dlg.Shown(30, 30), kPaintChildB);
}

TEST_F(PaintedDialog, ResizedDialogRepaintsAllOverANewSurface) {
    // SWP_NOMOVE makes the two zeros irrelevant. At 320 wide the surface cuts B off, since B runs
    // to x 349, yet B still has a visible part and must repaint.
    ASSERT_TRUE(SetWindowPos(dlg.m_dialog, nullptr, 0, 0, 320, 200, SWP_NOMOVE | SWP_NOZORDER));
    PaintDialog::Drain();
    EXPECT_EQ(s_paintCount[dlg.m_dialog], 1);
    EXPECT_EQ(s_paintCount[dlg.m_a], 1);
    EXPECT_EQ(s_paintCount[dlg.m_b], 1);
    EXPECT_EQ(dlg.Shown(319, 199), kPaintDialogColor);
    EXPECT_EQ(dlg.Shown(20, 20), kPaintChildA);
}

TEST_F(PaintedDialog, WindowDcOfGetDcShowsAtReleaseDc) {
    HDC hdc = GetDC(dlg.m_b);
    ASSERT_NE(hdc, nullptr);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // In B's coordinates; on the dialog this covers x 200 to 209 and y 100 to 109, so (205, 105)
    // turns green and (211, 105) keeps B's colour.
    const RECT r{0, 0, 10, 10};
    FillRect(hdc, &r, green);
    DeleteObject(green);
    EXPECT_EQ(GetPixel(hdc, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(hdc, 150, 0), CLR_INVALID) << "outside the child";
    EXPECT_FALSE(DeleteDC(hdc)) << "window DCs go back with ReleaseDC";
    // Starts as a valid handle, so finding null afterwards proves that the worker's GetDC returned
    // it.
    HDC fromWorker = hdc;
    std::thread worker([&] { fromWorker = GetDC(dlg.m_b); });
    worker.join();
    EXPECT_EQ(fromWorker, nullptr) << "a window's DCs belong to the window's thread";
    EXPECT_EQ(ReleaseDC(dlg.m_b, hdc), 1);
    EXPECT_EQ(dlg.Shown(205, 105), RGB(0, 255, 0));
    EXPECT_EQ(dlg.Shown(211, 105), kPaintChildB);
}

TEST(WindowPaint, WindowsOfTheDeviceKeepOpenGl) {
    // TestWindow's default class style is 0, without CS_KV_SOFTWARE, so this window takes the
    // OpenGL side.
    kvtest::TestWindow window;
    EXPECT_TRUE(platform::sdl::HasOpenGl(window.Handle()));
    int cx = 0, cy = 0;
    std::vector<uint32_t> argb;
    EXPECT_FALSE(platform::sdl::ReadWindowSurface(window.Handle(), cx, cy, argb));
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(window.Handle(), &ps);
    ASSERT_NE(hdc, nullptr) << "a DC that draws nothing";
    EXPECT_EQ(GetPixel(hdc, 0, 0), CLR_INVALID);
    EXPECT_TRUE(EndPaint(window.Handle(), &ps));
}

}  // namespace
