// Modal dialogs on the layer's windows under the offscreen driver: a 500x367 dialog from a template
// with a picture and two picture buttons, driven by injected input while DoModal runs.
#include "MfcScriptedDialog.h"

#include <kv/res/Resource.h>
#include <kv/sdl/SdlBridge.h>
#include <kv/testing/ImageWriter.h>
#include <kv/win32/Input.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kvtest {

// Maps of derived dialogs name CScriptedDialog as their base, so the step message still finds
// OnScriptStep from any of them. A map that skipped this class would leave a dialog's script
// unplayed.
BEGIN_MESSAGE_MAP(CScriptedDialog, CDialog)
ON_MESSAGE(kScriptStepMsg, OnScriptStep)
END_MESSAGE_MAP()

}  // namespace kvtest

namespace {

using kvtest::CScriptedDialog;

constexpr UINT kTestDialogId = 200;
constexpr int kButtonA = 1001;
constexpr int kButtonB = 1002;
// A and B lie 52 pixels apart on one row. The hover test adds 20 to A's x, giving 146, and relies
// on that point still being inside A.
constexpr POINT kCentreA{126, 310};
constexpr POINT kCentreB{178, 310};
constexpr POINT kBackground{300, 150};
// The colours expected at the centre of button B, pressed and at rest. They have to agree with
// pictures 153 and 152, which OnInitDialog loads.
constexpr COLORREF kPressedB = RGB(0xE0, 0xD0, 0x20);
constexpr COLORREF kNormalB = RGB(0x20, 0x40, 0xC0);
// Differs from IDOK and IDCANCEL, so a result of 78 shows that the script's last step had to end
// the dialog.
constexpr int kEndedByScriptClose = 78;

// The test dialog: binds its controls, gives them their pictures, records clicks and the windows
// WM_SETCURSOR names, and drags itself from the background as the patch dialogs do.
class CPictureDialog : public CScriptedDialog {
public:
    CPictureDialog() : CScriptedDialog(kTestDialogId) {}

    CStatic m_Background;
    CBitmapButton m_btnA;
    CBitmapButton m_btnB;
    HBITMAP m_hBackground = nullptr;
    HICON m_hIcon = nullptr;
    int m_nClicksA = 0;
    int m_nClicksB = 0;
    std::vector<HWND> m_cursorWindows;
    bool m_bTopMost = false;

    // The bitmap and icon belong to this object and not to its window, so they last through
    // repeated DoModal calls and are freed here.
    ~CPictureDialog() override {
        if (m_hBackground) DeleteObject(m_hBackground);
        if (m_hIcon) DestroyIcon(m_hIcon);
    }

    BOOL OnInitDialog() override {
        // SWP_NOSIZE makes the two size zeros count for nothing, but there is no SWP_NOMOVE, so
        // the window also moves to 0,0. The topmost test checks that position.
        if (m_bTopMost) SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOSIZE);
        // Must come before the picture calls below. The base initialisation runs the data exchange
        // that binds the controls, and SetBitmap and SizeToContent need bound windows.
        CScriptedDialog::OnInitDialog();
        // The null checks let one object run DoModal again without loading a second handle over
        // the first and losing it.
        if (!m_hBackground) m_hBackground = LoadBitmapA(nullptr, MAKEINTRESOURCEA(148));
        if (!m_hIcon) m_hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(142));
        SetIcon(m_hIcon, TRUE);
        SetIcon(m_hIcon, FALSE);
        m_Background.SetBitmap(m_hBackground);
        // The arguments are the normal, pressed and focused pictures. The normal one is repeated
        // for focus, so a button that keeps the focus after a click looks the same as one at rest.
        m_btnA.LoadBitmaps(150, 151, 150);
        m_btnB.LoadBitmaps(152, 153, 152);
        // Takes the size from the loaded normal picture, so it has to follow LoadBitmaps.
        m_btnA.SizeToContent();
        m_btnB.SizeToContent();
        return TRUE;
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, kButtonA, m_btnA);
        DDX_Control(pDX, kButtonB, m_btnB);
        DDX_Control(pDX, 1000, m_Background);
    }
    // Turns a press on the background into a press on the caption, which default handling answers
    // by moving the window with the mouse. The message is posted, so the move starts after this
    // handler has returned.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {
        CScriptedDialog::OnLButtonDown(nFlags, point);
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    }
    // Notes the window before passing the message on, so the list keeps arrival order. A message
    // without a window is stored as null and not left out, which keeps one entry for each message.
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
        m_cursorWindows.push_back(pWnd ? pWnd->m_hWnd : nullptr);
        return CScriptedDialog::OnSetCursor(pWnd, nHitTest, message);
    }
    afx_msg void OnA() { ++m_nClicksA; }
    afx_msg void OnB() { ++m_nClicksB; }
    DECLARE_MESSAGE_MAP()
};

// Mouse and click rows are tried here first. Script steps have no row in this map and go on to the
// one of CScriptedDialog.
BEGIN_MESSAGE_MAP(CPictureDialog, CScriptedDialog)
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
ON_BN_CLICKED(kButtonA, OnA)
ON_BN_CLICKED(kButtonB, OnB)
END_MESSAGE_MAP()

void MoveTo(CScriptedDialog& d, POINT p) {
    d.Input().MouseMove(p.x, p.y, 0, 0);
}

// MouseButton takes no position, so the pointer is moved first to make the press or release happen
// at p.
void Press(CScriptedDialog& d, POINT p, bool bDown) {
    auto in = d.Input();
    in.MouseMove(p.x, p.y, 0, 0);
    in.MouseButton(0, bDown);
}

// Reads one pixel from what the window shows. The surface comes as rows of 0xAARRGGBB values,
// while a COLORREF keeps red in the low byte, so 0xFFE0D020 becomes RGB(0xE0, 0xD0, 0x20). An
// unreadable window or a point past the right or bottom edge gives CLR_INVALID; x and y must not
// be negative.
COLORREF ShownPixel(HWND h, int x, int y) {
    int cx = 0, cy = 0;
    std::vector<uint32_t> argb;
    if (!platform::sdl::ReadWindowSurface(h, cx, cy, argb) || x >= cx || y >= cy) return CLR_INVALID;
    const uint32_t p =
        argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

TEST(MfcDialog, ClickReleasedInsideSendsOneCommandAndOutsideNone) {
    CPictureDialog dlg;
    // Press and release are separate steps, so the dialog handles each input before the next is
    // injected. A is pressed and released in place and counts 1; B is released at 400,100, outside
    // the button, and counts 0.
    dlg.m_steps = {
        [](CScriptedDialog& d) { Press(d, kCentreA, true); },
        [](CScriptedDialog& d) { Press(d, kCentreA, false); },
        [](CScriptedDialog& d) { Press(d, kCentreB, true); },
        [](CScriptedDialog& d) {
            Press(d, POINT{400, 100}, false);
        },  // dragged off B, released
        [](CScriptedDialog& d) { d.EndScript(IDOK); },
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nClicksA, 1);
    EXPECT_EQ(dlg.m_nClicksB, 0);
    // DoModal destroys the window before it returns, and the object must no longer hold its
    // handle.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_btnA.m_hWnd, nullptr) << "the controls go with the dialog";
}

TEST(MfcDialog, HoverFromButtonToButtonNamesEachButton) {
    CPictureDialog dlg;
    HWND a = nullptr, b = nullptr;
    dlg.m_steps = {
        [](CScriptedDialog& d) { MoveTo(d, kCentreA); },
        [&](CScriptedDialog& d) {
            auto& p = static_cast<CPictureDialog&>(d);
            // The button handles exist only while the dialog runs, so they are copied here for the
            // comparison after DoModal.
            a = p.m_btnA.m_hWnd;
            b = p.m_btnB.m_hWnd;
            // Drops what the first move recorded. From here one move within A and one onto B must
            // leave exactly the two entries a and b.
            p.m_cursorWindows.clear();
            MoveTo(d, POINT{kCentreA.x + 20, kCentreA.y});  // still on A
        },
        [](CScriptedDialog& d) { MoveTo(d, kCentreB); },  // straight onto B: no background between
        [](CScriptedDialog& d) { d.EndScript(IDOK); },
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Without this check, two null entries could match two handles that were never filled in.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(dlg.m_cursorWindows, (std::vector<HWND>{a, b}));
}

TEST(MfcDialog, DragFromTheBackgroundMovesTheWindowByTheMouse) {
    CPictureDialog dlg;
    RECT before{}, after{};
    dlg.m_steps = {
        [&](CScriptedDialog& d) {
            d.GetWindowRect(&before);
            // This press reaches OnLButtonDown, which posts the caption press. The move has to
            // wait for the next step, when that message has been handled and the drag is under
            // way.
            Press(d, kBackground, true);
        },
        [](CScriptedDialog& d) {
            MoveTo(d, POINT{kBackground.x + 30, kBackground.y + 20});
        },
        [&](CScriptedDialog& d) {
            // The release carries no new position, so the whole shift of 30 and 20 comes from the
            // step before.
            d.Input().MouseButton(0, false);
            d.GetWindowRect(&after);
        },
        [](CScriptedDialog& d) { d.EndScript(IDOK); },
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(after.left - before.left, 30);
    EXPECT_EQ(after.top - before.top, 20);
    // The width must still be the 500 of the template: the drag moves the window and does not
    // resize it. The click counts below show that no button took the press.
    EXPECT_EQ(after.right - after.left, 500);
    EXPECT_EQ(dlg.m_nClicksA + dlg.m_nClicksB, 0);
}

TEST(MfcDialog, TopMostFromInitAndMinimiseActOnTheDialogWindow) {
    CPictureDialog dlg;
    dlg.m_bTopMost = true;
    LONG exStyle = 0;
    RECT place{};
    BOOL iconic = FALSE;
    dlg.m_steps = {
        [&](CScriptedDialog& d) {
            // Style and position are read while the script runs, because the window is gone once
            // DoModal returns.
            exStyle = GetWindowLongA(d.m_hWnd, GWL_EXSTYLE);
            d.GetWindowRect(&place);
            d.ShowWindow(SW_SHOWMINIMIZED);
        },
        [&](CScriptedDialog& d) {
            // Checked one step after the minimise request, so messages caused by it have been
            // handled by then.
            iconic = d.IsIconic();
            d.EndScript(IDOK);
        },
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(place.top, 0);
    EXPECT_TRUE(iconic);
}

// The pressed look is what SDL shows while the button is held; the picture is left for a reader.
TEST(MfcDialog, HeldButtonShowsItsPressedPictureAndIsLeftAsPng) {
    CPictureDialog dlg;
    // CLR_INVALID equals no value RGB can make, so a step that never ran or could not read the
    // window fails the comparisons at the end.
    COLORREF held = CLR_INVALID, released = CLR_INVALID, background = CLR_INVALID;
    dlg.m_steps = {
        [](CScriptedDialog& d) { Press(d, kCentreB, true); },
        [&](CScriptedDialog& d) {
            // Read before the release at the end of this step, while the button is still down.
            held = ShownPixel(d.m_hWnd, kCentreB.x, kCentreB.y);
            background = ShownPixel(d.m_hWnd, kBackground.x, kBackground.y);
            int cx = 0, cy = 0;
            std::vector<uint32_t> argb;
            // A failed ASSERT leaves only this lambda, not the test. The next step still runs and
            // ends the dialog, so DoModal does not hang.
            ASSERT_TRUE(platform::sdl::ReadWindowSurface(d.m_hWnd, cx, cy, argb));
            const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "mfc";
            std::filesystem::create_directories(dir);
            std::ofstream(dir / "test-dialog-pressed.png", std::ios::binary)
                << kvcontent::WritePng(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), argb, false);
            Press(d, kCentreB, false);
        },
        [&](CScriptedDialog& d) {
            released = ShownPixel(d.m_hWnd, kCentreB.x, kCentreB.y);
            d.EndScript(IDOK);
        },
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(held, kPressedB);
    EXPECT_EQ(released, kNormalB);
    EXPECT_EQ(background, RGB(0x30, 0x38, 0x48));
    // The release happened inside B, so holding the button for a picture still ends in one normal
    // click.
    EXPECT_EQ(dlg.m_nClicksB, 1);
}

// A plain dialog ends on Enter and Esc through the base PreTranslateMessage; one that refuses them
// there sees nothing happen.
class CKeyDialog : public CScriptedDialog {
public:
    explicit CKeyDialog(bool bRefuseKeys) : CScriptedDialog(201), m_bRefuseKeys(bRefuseKeys) {}
    // FALSE means the message was not consumed, so it is still dispatched, but it skips the base
    // handling that turns Enter into IDOK and Esc into IDCANCEL. Other keys and messages take the
    // base path.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (m_bRefuseKeys && pMsg->message == WM_KEYDOWN &&
            (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
            return FALSE;
        return CScriptedDialog::PreTranslateMessage(pMsg);
    }

private:
    bool m_bRefuseKeys;
};

TEST(MfcDialog, EnterAndEscEndAPlainDialogUnlessRefused) {
    struct Row {
        int vk;
        bool bRefuse;
        int nExpected;
    };
    // Differs from IDOK and IDCANCEL, so the result tells whether the key or the script ended the
    // dialog.
    constexpr int kEndedByScript = 77;
    const Row rows[] = {{VK_RETURN, false, IDOK},
                        {VK_ESCAPE, false, IDCANCEL},
                        {VK_RETURN, true, kEndedByScript},
                        {VK_ESCAPE, true, kEndedByScript}};
    for (const Row& row : rows) {
        CKeyDialog dlg(row.bRefuse);
        // The key goes in during the first step. If it ends the dialog, its result stands; if it
        // is refused, the second step supplies 77. Capturing row by reference is sound because
        // DoModal finishes within this pass of the loop.
        dlg.m_steps = {
            [&](CScriptedDialog& d) {
                auto in = d.Input();
                in.KeyDown(row.vk);
                in.KeyUp(row.vk);
            },
            [](CScriptedDialog& d) { d.EndScript(kEndedByScript); },
        };
        EXPECT_EQ(dlg.DoModal(), row.nExpected) << row.vk << " refused " << row.bRefuse;
    }
}

// A message posted between EndDialog and the end of DoModal dies with the window; the same object
// then runs a second time.
class CLateMessageDialog : public CScriptedDialog {
public:
    CLateMessageDialog() : CScriptedDialog(201) {}
    // Not reset between runs, so a message left over from the first run would raise the final
    // count to 2.
    int m_nLate = 0;

protected:
    afx_msg LRESULT OnLate(WPARAM, LPARAM) {
        ++m_nLate;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

constexpr UINT kLateMsg = WM_APP + 7;

BEGIN_MESSAGE_MAP(CLateMessageDialog, CScriptedDialog)
ON_MESSAGE(kLateMsg, OnLate)
END_MESSAGE_MAP()

TEST(MfcDialog, MessageAfterEndDialogIsDroppedAndASecondDoModalWorks) {
    CLateMessageDialog dlg;
    BOOL posted = FALSE;
    HWND first = nullptr;
    dlg.m_steps = {[&](CScriptedDialog& d) {
        first = d.m_hWnd;
        // EndDialog only marks the dialog as finished. The window still exists on the next line,
        // so the post succeeds although its message is never handled.
        d.EndScript(3);
        posted = d.PostMessage(kLateMsg);
    }};
    EXPECT_EQ(dlg.DoModal(), 3);
    EXPECT_TRUE(posted);
    // After DoModal the old handle names no window, so posting to it must fail, unlike the post
    // made inside the step.
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(PostMessageA(first, kLateMsg, 0, 0));

    // Ending in a separate step gives the posted message time to arrive, since steps wait for an
    // empty queue.
    dlg.m_steps = {[](CScriptedDialog& d) { d.PostMessage(kLateMsg); },
                   [](CScriptedDialog& d) { d.EndScript(4); }};
    EXPECT_EQ(dlg.DoModal(), 4);
    EXPECT_EQ(dlg.m_nLate, 1) << "only the second run's own message arrives";
}

// Closing requests of the desktop (the close event, SC_CLOSE) reach the dialog as WM_CLOSE, which
// it may refuse; allowed, the request ends it with IDCANCEL.
class CCloseGuardDialog : public CScriptedDialog {
public:
    CCloseGuardDialog() : CScriptedDialog(201) {}
    bool m_bMayClose = false;
    int m_nCloseRequests = 0;

protected:
    // Leaving out the base call is what refuses the request: the base handler is the one that ends
    // the dialog with IDCANCEL.
    afx_msg void OnClose() {
        ++m_nCloseRequests;
        if (m_bMayClose) CScriptedDialog::OnClose();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCloseGuardDialog, CScriptedDialog)
ON_WM_CLOSE()
END_MESSAGE_MAP()

TEST(MfcDialog, CloseRequestsReachTheDialogWhichDecides) {
    CCloseGuardDialog dlg;
    // Requests one and two are counted and refused, the third is allowed. The last step is a
    // fallback: if the allowed request failed to end the dialog, the result would be 78 and not
    // IDCANCEL.
    dlg.m_steps = {
        [](CScriptedDialog& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); },
        [](CScriptedDialog& d) { d.Input().Close(); },
        [](CScriptedDialog& d) {
            static_cast<CCloseGuardDialog&>(d).m_bMayClose = true;
            d.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        },
        [](CScriptedDialog& d) { d.EndScript(kEndedByScriptClose); },
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nCloseRequests, 3);
}

// No script is needed, since no window comes up to run it. DoModal reports the failure as -1, and
// the object must be left without a handle.
TEST(MfcDialog, BadOrMissingTemplateMakesDoModalFail) {
    for (UINT id : {202u, 203u, 9999u}) {
        CScriptedDialog dlg(id);
        EXPECT_EQ(dlg.DoModal(), -1) << id;
        EXPECT_EQ(dlg.m_hWnd, nullptr) << id;
    }
}

// A worker posts 1000 numbered messages while the dialog runs; the dialog asks for a repaint every
// 100th and counts its paints.
class CWorkerDialog : public CScriptedDialog {
public:
    CWorkerDialog() : CScriptedDialog(201) {}
    static constexpr UINT kNumberMsg = WM_APP + 9;
    static constexpr int kCount = 1000;
    std::vector<WPARAM> m_received;
    int m_nInvalidates = 0;
    int m_nPaints = 0;
    // Started in OnInitDialog and joined by the test after DoModal. Destroying a std::thread that
    // is still joinable would terminate the program.
    std::thread m_worker;

    BOOL OnInitDialog() override {
        CScriptedDialog::OnInitDialog();
        // The worker gets a copy of the handle and not the object, so it touches no member that
        // the dialog's thread uses.
        const HWND h = m_hWnd;
        m_worker = std::thread([h] {
            for (int i = 0; i < kCount; ++i) ::PostMessageA(h, kNumberMsg, static_cast<WPARAM>(i), 0);
        });
        return TRUE;
    }

protected:
    afx_msg LRESULT OnNumber(WPARAM wParam, LPARAM) {
        m_received.push_back(wParam);
        // True at 100, 200 and so on up to 1000, which makes ten counted requests. The extra
        // Invalidate at 1000 is not counted and merges with the tenth.
        if (m_received.size() % 100 == 0) {
            ++m_nInvalidates;
            Invalidate(FALSE);
        }
        if (m_received.size() == kCount)
            Invalidate(FALSE);  // the last request: the dialog ends once it is painted
        return 0;
    }
    // Default validates the window. Without it the update region would stay and WM_PAINT would
    // keep coming.
    afx_msg void OnPaint() {
        ++m_nPaints;
        Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWorkerDialog, CScriptedDialog)
ON_MESSAGE(kNumberMsg, OnNumber)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(MfcDialog, WorkerMessagesArriveOnceInOrderAndPaintsFollowTheDialogsRequests) {
    CWorkerDialog dlg;
    // Each step runs once the queue is empty (paints included): the first after the last number ends.
    dlg.m_steps.assign(100000, [](CScriptedDialog& d) {
        auto& w = static_cast<CWorkerDialog&>(d);
        if (w.m_received.size() == CWorkerDialog::kCount) w.EndScript(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    dlg.m_worker.join();
    ASSERT_EQ(dlg.m_received.size(), static_cast<std::size_t>(CWorkerDialog::kCount));
    // Number i must sit at position i, which rules out a lost, repeated or reordered message in
    // one pass.
    for (std::size_t i = 0; i < dlg.m_received.size(); ++i) ASSERT_EQ(dlg.m_received[i], i);
    // Requests made while a paint is due merge with it; nothing paints unasked but the first showing.
    EXPECT_LE(dlg.m_nPaints, dlg.m_nInvalidates + 2) << "when shown, then only when asked";
    EXPECT_GE(dlg.m_nPaints, 1) << "the last request was painted before the dialog ended";
}

}  // namespace
