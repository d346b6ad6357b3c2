// The updater dialog in its own window under the offscreen driver, run by DoModal against a
// loopback HTTPS patch server on a throw-away installation: closed in the middle of a slow
// download and of a long extraction, and patched to the end, where the player's pointer moves over
// the buttons, Enter and Escape are pressed, the window is kept as a PNG and Start is clicked.
#include "patcher/common/ExeDirectory.h"
#include "patcher/common/PatchErrors.h"
#include "patcher/common/PatchMessages.h"
#include "patcher/common/PatchUrl.h"
#include "patcher/testing/PatchVersionTexts.h"
#include "patcher/testing/ProbeLines.h"
#include "patcher/testing/WindowWords.h"
#include "patcher/testing/ZipWriter.h"
#include "patcher/updater/UpdaterDlg.h"

#include <kv/mfc/CmdTarget.h>
#include <kv/gdi/Gdi.h>
#include <kv/mss/SndPlaySound.h>
#include <kv/res/Resource.h>
#include <kv/sdl/SdlBridge.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/LoopbackHttpServer.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>
#include <kv/wininet/HttpTestHooks.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
using patcher::testing::CWordArea;
using patcher::testing::DeflatedZipEntry;
using patcher::testing::LocalVersionText;
using patcher::testing::Numbers;
using patcher::testing::ReadLightWords;
using patcher::testing::ServerVersionText;
using patcher::testing::StoredZipEntry;
using patcher::testing::WriteZip;
using platform::testing::CHttpReply;
using platform::testing::LoopbackHttpServer;

constexpr UINT kUpdaterStepMsg = WM_APP + 61;

// The updater's dialog with a watcher on its messages and, once the patch is done, a script of
// steps: each runs when everything the step before caused has been handled.
class CWatchedUpdaterDlg : public CUpdaterDlg {
public:
    using Step = std::function<void(CWatchedUpdaterDlg&)>;
    // Sees every message before the dialog does.
    std::function<void(CWatchedUpdaterDlg&, UINT, WPARAM)> m_watch;
    std::vector<Step> m_steps;
    std::size_t m_nStep = 0;
    int m_nRoundsAfterScript = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (m_watch) m_watch(*this, message, wParam);
        if (message == kUpdaterStepMsg) {
            RunStep();
            return 0;
        }
        const LRESULT result = CUpdaterDlg::WindowProc(message, wParam, lParam);
        if (message == WM_PATCH_DONE && !m_steps.empty()) PostMessage(kUpdaterStepMsg);
        return result;
    }
    platform::testing::SdlEventInjector Input() { return platform::testing::SdlEventInjector(m_hWnd); }

private:
    void RunStep() {
        MSG waiting;
        while (::PeekMessageA(&waiting, nullptr, 0, 0, PM_REMOVE)) {
            if (waiting.message == WM_QUIT) break;
            if (!PreTranslateMessage(&waiting)) {
                ::TranslateMessage(&waiting);
                ::DispatchMessageA(&waiting);
            }
        }
        if (m_nStep < m_steps.size()) {
            m_steps[m_nStep++](*this);
            PostMessage(kUpdaterStepMsg);
        } else if (++m_nRoundsAfterScript < 50) {
            PostMessage(kUpdaterStepMsg);  // what the last step caused may still end the dialog
        } else {
            EndDialog(-99);  // a script that does not end the dialog must not hang the test
        }
    }
};

class UpdaterWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_server.CaFile().empty());
        platform::SetHttpCaFileForTests(m_server.CaFile().c_str());
        patcher::SetPatchBaseUrlForTests(m_server.Url("/").c_str());
        ASSERT_TRUE(GetExeDirectory(g_szExeDir));
        ASSERT_EQ(std::string(g_szExeDir), m_tree.WindowsRoot());
        std::snprintf(g_szCmdLine, sizeof g_szCmdLine, "0 0");
        m_strLocal = LocalVersionText(Numbers(1, 1, 1, 1, 0, 0));
        ASSERT_TRUE(m_tree.WriteFile("version.cfg", m_strLocal));
    }
    void TearDown() override {
        platform::SetHttpCaFileForTests(nullptr);
        patcher::SetPatchBaseUrlForTests(nullptr);
        g_szCmdLine[0] = '\0';
    }
    std::string VersionBytes() const {
        std::string bytes;
        (void)platform::testing::ReadBytes(platform::fs::NativeToWindows(m_tree.NativePath("version.cfg")), bytes);
        return bytes;
    }
    std::vector<std::string> LeftArchives() const {
        std::vector<std::string> left;
        for (const auto& entry : stdfs::directory_iterator(m_tree.NativeRoot())) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 4 && name.substr(name.size() - 4) == ".zip") left.push_back(name);
        }
        return left;
    }

    platform::testing::TempInstallTree m_tree{"KVUpdater.exe"};
    LoopbackHttpServer m_server{LoopbackHttpServer::Transport::Https};
    platform::testing::MessageBoxRecorder m_boxes;
    patcher::testing::CProbeProgram m_probe{m_tree.NativeRoot(), "System/Korvane.exe"};
    const std::string m_strOut = m_probe.OutPath();
    std::string m_strLocal;
};

// Every way of closing during a download or an extraction waits for the idle worker: the run
// stops within a read or an entry, fails, leaves no archive and no new numbers, and the window is
// gone only once the worker is idle.
TEST_F(UpdaterWindowTest, ClosingDuringADownloadOrAnExtractionWaitsForTheIdleWorker) {
    // The client archive: a stored entry of 256 KiB, sent in 8 KiB pieces 250 ms apart; or 2000
    // entries of 64 KiB of zeros that arrive at once and take long to unpack, however late the
    // dialog's thread gets to the first of them. The close request comes as the archive begins.
    std::string noise(256 * 1024, '\0');
    uint32_t nSeed = 12345;
    for (char& c : noise) {
        nSeed = nSeed * 1103515245u + 12345u;
        c = static_cast<char>(nSeed >> 24);
    }
    const std::string slowArchive = WriteZip({StoredZipEntry("Data\\noise.dat", noise)});
    std::vector<patcher::testing::ZipEntrySpec> manyEntries;
    const std::string zeros(64 * 1024, '\0');
    for (int i = 0; i < 2000; ++i) manyEntries.push_back(DeflatedZipEntry("Data\\zeros" + std::to_string(i) + ".dat", zeros));
    const std::string longArchive = WriteZip(manyEntries);
    const struct {
        const char* name;
        bool bExtract;       // close at the first extraction message, else at the first download progress
        UINT message;        // posted to the dialog to close it
        WPARAM wParam;
        int nCode;
    } rows[] = {
        {"window manager's close during the download", false, WM_CLOSE, 0, kPatchDownloadFailed},
        {"system menu close during the download", false, WM_SYSCOMMAND, SC_CLOSE, kPatchDownloadFailed},
        {"exit button during the download", false, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), kPatchDownloadFailed},
        {"stop button during the download", false, WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), kPatchDownloadFailed},
        {"window manager's close during the extraction", true, WM_CLOSE, 0, kPatchArchiveFailed},
        {"exit button during the extraction", true, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), kPatchArchiveFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(m_tree.WriteFile("version.cfg", m_strLocal));
        m_server.Serve("/vs.zip", {200, "", ServerVersionText(Numbers(1, 1, 1, 2, 0, 0))});
        CHttpReply archive{200, "", row.bExtract ? longArchive : slowArchive};
        if (!row.bExtract) {
            archive.burstSizes = {8192};
            archive.nBurstPauseMs = 250;  // the worker sits in a read well after the close
        }
        m_server.Serve("/PF_1_1.zip", archive);
        const WPARAM nEntrySize = row.bExtract ? zeros.size() : slowArchive.size();
        CWatchedUpdaterDlg dlg;
        bool bPosted = false;
        // The close request is sent, not posted: it is handled before anything else the worker
        // posts meanwhile, so the run is surely in the middle of the archive.
        dlg.m_watch = [&](CWatchedUpdaterDlg& d, UINT message, WPARAM wParam) {
            if (message == (row.bExtract ? WM_EXTRACT_BEGIN : WM_DOWNLOAD_BEGIN) && wParam == nEntrySize && !bPosted) {
                bPosted = true;
                d.SendMessage(row.message, row.wParam, 0);
            } else if ((message == WM_PATCH_DONE || message == WM_PATCH_FAILED) && !bPosted) {
                d.SendMessage(WM_CLOSE, 0, 0);  // the run ended first: the row fails, the test goes on
            }
        };
        EXPECT_NE(dlg.DoModal(), -1);
        EXPECT_TRUE(bPosted) << "the run never reached the archive";
        EXPECT_TRUE(dlg.m_Thread.m_bIdle) << "the window closed before the worker was idle";
        EXPECT_EQ(dlg.m_nErrorCode.load(), row.nCode) << "the archive was not stopped";
        EXPECT_EQ(LeftArchives(), std::vector<std::string>{});
        EXPECT_EQ(VersionBytes(), m_strLocal);
        EXPECT_FALSE(stdfs::exists(m_strOut)) << "closing started the client";
        std::error_code ec;
        stdfs::remove_all(m_tree.NativePath("Data"), ec);
    }
    EXPECT_TRUE(m_boxes.Entries().empty());
}

std::vector<std::string> g_windowHoverPlays;

BOOL RecordWindowHoverPlay(LPCSTR lpszSound, UINT) {
    g_windowHoverPlays.emplace_back(lpszSound, 4);
    return TRUE;
}

COLORREF WindowPixel(const std::vector<uint32_t>& argb, int cx, int x, int y) {
    const uint32_t p = argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Where the window shows Stop and Start (one over the other), the words of its title bar, and the
// picture under the title bar, which carries no light writing.
constexpr CWordArea kButtonArea{434, 336, 486, 357};
constexpr CWordArea kTitleArea{1, 1, 360, 29};
constexpr CWordArea kPictureArea{1, 30, 499, 220};

// A pixel of one of the program's bitmap resources.
COLORREF ResourcePixel(int nId, int x, int y) {
    HBITMAP hBitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(nId));
    HDC hdc = CreateCompatibleDC(nullptr);
    if (!hBitmap || !hdc) return CLR_INVALID;
    HGDIOBJ hOld = SelectObject(hdc, hBitmap);
    const COLORREF c = GetPixel(hdc, x, y);
    SelectObject(hdc, hOld);
    DeleteDC(hdc);
    DeleteObject(hBitmap);
    return c;
}

// During a slow download Stop shows in its place with its word: Start, laid over it and hidden
// from the first, is never painted there.
TEST_F(UpdaterWindowTest, DuringADownloadStopShowsAndHiddenStartIsNotPainted) {
    m_server.Serve("/vs.zip", {200, "", ServerVersionText(Numbers(1, 1, 1, 2, 0, 0))});
    // Long enough (128 pieces, 25 s) that a slow machine paints the window before it ends; the
    // case closes the window as soon as the button is seen.
    const std::string archive = WriteZip({StoredZipEntry("Data\\slow.dat", std::string(512 * 1024, 'x'))});
    CHttpReply slow{200, "", archive};
    slow.burstSizes = {4096};
    slow.nBurstPauseMs = 200;
    m_server.Serve("/PF_1_1.zip", slow);
    // Stop's picture (normal 150, focused 149) at (4, 2) of its 52 x 21, not Start's (157, 158).
    const COLORREF stop[] = {ResourcePixel(150, 4, 2), ResourcePixel(149, 4, 2)};
    const COLORREF start[] = {ResourcePixel(157, 4, 2), ResourcePixel(158, 4, 2)};
    ASSERT_NE(stop[0], CLR_INVALID);
    ASSERT_TRUE(start[0] != stop[0] && start[0] != stop[1]) << "the test cannot tell the buttons apart";
    const auto isButton = [&](COLORREF c) {
        return c == stop[0] || c == stop[1] || c == start[0] || c == start[1];
    };
    CWatchedUpdaterDlg dlg;
    COLORREF shown = CLR_INVALID;
    std::vector<std::string> shownWords;
    bool bArchive = false;
    int nProgress = 0;
    dlg.m_watch = [&](CWatchedUpdaterDlg& d, UINT message, WPARAM wParam) {
        if (message == WM_DOWNLOAD_BEGIN) bArchive = wParam == archive.size();
        // From three pieces in, the button's place is looked at after each piece until one of the
        // two pictures stands there: on a busy machine the pieces may come before the first paint.
        if (bArchive && message == WM_DOWNLOAD_PROGRESS && wParam >= 3 * 4096 && !isButton(shown)) {
            ++nProgress;
            int cx = 0, cy = 0;
            std::vector<uint32_t> argb;
            if (platform::sdl::ReadWindowSurface(d.m_hWnd, cx, cy, argb) && cx == 500 && cy == 367) {
                shown = WindowPixel(argb, cx, 438, 338);
                shownWords = ReadLightWords(argb, cx, kButtonArea);
            }
            if (isButton(shown) || wParam + 4096 >= archive.size()) d.SendMessage(WM_CLOSE, 0, 0);
        } else if ((message == WM_PATCH_DONE || message == WM_PATCH_FAILED) && nProgress == 0) {
            d.SendMessage(WM_CLOSE, 0, 0);  // the run ended first: the test fails below
        }
    };
    EXPECT_NE(dlg.DoModal(), -1);
    ASSERT_GE(nProgress, 1) << "the download ended before it was looked at";
    EXPECT_TRUE(shown == stop[0] || shown == stop[1]) << "not Stop's picture: " << std::hex << shown;
    // Its square and its word, which tell it from Start without its colour.
    EXPECT_EQ(shownWords, (std::vector<std::string>{"?", "STOP"}));
}

// The whole run in the window: patched to "* Completed " under the program's title, the pointer
// over the buttons (one hover sound per entry into a shown button), Enter and Escape ignored, the
// window kept as a PNG, and a click on Start, which reads START after its triangle, runs the client
// with "0 0" from the root and ends the dialog.
TEST_F(UpdaterWindowTest, APatchedInstallationOffersStartAndItsClickRunsTheClient) {
    ASSERT_TRUE(m_probe.Install(stdfs::perms::owner_all));
    m_server.Serve("/vs.zip", {200, "", ServerVersionText(Numbers(1, 1, 1, 2, 0, 0))});
    m_server.Serve("/PF_1_1.zip", {200, "", WriteZip({DeflatedZipEntry("Data\\PatchNotes\\PF_1_1.txt", "notes\r\n")})});
    g_windowHoverPlays.clear();
    platform::mss::SetSndPlaySoundHookForTests(RecordWindowHoverPlay);
    CWatchedUpdaterDlg dlg;
    std::vector<std::size_t> playsAfter;
    std::string line1;
    COLORREF startPixel = CLR_INVALID;
    std::vector<std::string> startWords, titleWords, pictureWords;
    bool bSaved = false;
    bool bReachedClick = false;
    const auto moveTo = [](int x, int y) {
        return [x, y](CWatchedUpdaterDlg& d) { d.Input().MouseMove(x, y, 0, 0); };
    };
    // The plays so far, and the exit and minimise buttons' looks: 'h' hover, 'r' rest, '?' other.
    std::vector<std::string> looks;
    const auto notePlays = [&](CWatchedUpdaterDlg& d) {
        playsAfter.push_back(g_windowHoverPlays.size());
        int cx = 0, cy = 0;
        std::vector<uint32_t> argb;
        ASSERT_TRUE(platform::sdl::ReadWindowSurface(d.m_hWnd, cx, cy, argb));
        const auto look = [](COLORREF c, COLORREF hover, COLORREF rest) { return c == hover ? 'h' : c == rest ? 'r' : '?'; };
        looks.push_back(
            {look(WindowPixel(argb, cx, 479, 8), ResourcePixel(151, 1, 1), ResourcePixel(152, 1, 1)),
             look(WindowPixel(argb, cx, 459, 8), ResourcePixel(156, 1, 1), ResourcePixel(155, 1, 1))});
    };
    dlg.m_steps = {
        [&](CWatchedUpdaterDlg& d) {
            line1 = d.m_szLine1;
            int cx = 0, cy = 0;
            std::vector<uint32_t> argb;
            ASSERT_TRUE(platform::sdl::ReadWindowSurface(d.m_hWnd, cx, cy, argb));
            ASSERT_EQ(cx, 500);
            ASSERT_EQ(cy, 367);
            startPixel = WindowPixel(argb, cx, 438, 338);  // inside Start's picture, off its word
            startWords = ReadLightWords(argb, cx, kButtonArea);
            titleWords = ReadLightWords(argb, cx, kTitleArea);
            pictureWords = ReadLightWords(argb, cx, kPictureArea);
            const stdfs::path dir = stdfs::current_path() / "test-output" / "patcher";
            stdfs::create_directories(dir);
            const std::string png = kvcontent::WritePng(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), argb, false);
            EXPECT_TRUE(platform::testing::WriteBytes(platform::fs::NativeToWindows((dir / "updater-completed.png").string()), png));
            bSaved = true;
        },
        moveTo(485, 14), notePlays,   // onto exit
        moveTo(486, 15), notePlays,   // still on it
        moveTo(465, 14), notePlays,   // straight onto min
        moveTo(250, 150), notePlays,  // the background
        moveTo(460, 346), notePlays,  // onto Start, shown now
        [](CWatchedUpdaterDlg& d) {
            auto in = d.Input();
            in.KeyDown(VK_RETURN);
            in.KeyUp(VK_RETURN);
            in.KeyDown(VK_ESCAPE);
            in.KeyUp(VK_ESCAPE);
        },
        [&](CWatchedUpdaterDlg& d) {
            bReachedClick = true;
            auto in = d.Input();
            in.MouseMove(460, 346, 0, 0);
            in.MouseButton(0, true);
        },
        [](CWatchedUpdaterDlg& d) {
            auto in = d.Input();
            in.MouseMove(460, 346, 0, 0);
            in.MouseButton(0, false);
        },
    };
    EXPECT_EQ(dlg.DoModal(), IDOK) << "the click did not end the dialog";
    EXPECT_TRUE(bReachedClick) << "Enter or Escape ended the dialog";
    platform::mss::SetSndPlaySoundHookForTests(nullptr);
    EXPECT_EQ(line1, "* Completed ");
    EXPECT_TRUE(bSaved);
    // Start's normal or focused picture (157, 158) in place of Stop's (150, 149), with its word.
    EXPECT_TRUE(startPixel == ResourcePixel(157, 4, 2) || startPixel == ResourcePixel(158, 4, 2))
        << std::hex << startPixel;
    EXPECT_EQ(startWords, (std::vector<std::string>{"?", "START"}));
    EXPECT_EQ(titleWords, (std::vector<std::string>{"KORVANE", "UPDATER"}));
    EXPECT_EQ(pictureWords, std::vector<std::string>{}) << "writing over the picture";
    EXPECT_EQ(playsAfter, (std::vector<std::size_t>{1, 1, 2, 2, 3}));
    // From exit straight onto minimise both keep their hover looks until the background.
    EXPECT_EQ(looks, (std::vector<std::string>{"hr", "hr", "hh", "rr", "rr"}));
    for (const std::string& play : g_windowHoverPlays) EXPECT_EQ(play, "RIFF");
    std::string strWhy;
    EXPECT_TRUE(m_probe.RanWith({"0", "0"}, strWhy)) << strWhy;
    EXPECT_TRUE(m_boxes.Entries().empty());
}

}  // namespace
