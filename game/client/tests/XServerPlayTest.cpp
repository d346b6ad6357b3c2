// The real Korvane program on an X server, as a new user meets it after `make run`: the demo
// installation kvcontent writes with the program copied in as System/Korvane.exe, the local test
// servers started by tools/kvrun/kvrun.sh (kvserver --demo, the logins read from its output), an
// Xvfb screen of exactly the window's size (1024 x 768 x 24: the software renderer draws a smaller
// window than the screen as stripes), and every step taken with xdotool only: keys typed at typing
// speed and single clicks. Between steps the case polls the screen for what the player waits for,
// within one bounded budget, and names the step that did not come. Every step's frame is written
// to test-output/play/story4/ at its real size. The hostile server's cases start the program
// alone beside servers of the test's own (StoryServers.h), which write to it what no server of
// ours would.
//
// The click positions are the screens' layouts as the demo installation shows them on a 1024 x 768
// window; each is noted beside its use.
#include "game/client/tests/FramePixels.h"
#include "game/client/tests/FrameText.h"
#include "game/client/tests/StoryServers.h"
#include "tools/kvcontent/SharedContentTree.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/DemoRoom.h"

#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/SpawnProgram.h>
#include <kv/testing/WaitFactor.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: the X headers define short macros (None, Bool, Status) that the others must not see.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
// The whole road, from the start to the round's frame; a loaded two-core machine loads the map in
// well under half of it.
constexpr std::chrono::seconds kRoadBudget{240};
constexpr std::chrono::milliseconds kPollPeriod{100};
constexpr int kTypingDelayMs = 110;  // between two typed keys

struct CRect {
    int left, top, right, bottom;
};

// A capture of the X screen: 0xAARRGGBB, top row first.
struct CFrame {
    std::vector<std::uint32_t> px;
    std::uint32_t At(int x, int y) const { return px[static_cast<std::size_t>(y) * kScreenWidth + x]; }
};

using client_test::Blue;
using client_test::Green;
using client_test::Red;

bool Near(std::uint32_t a, std::uint32_t b) {
    return std::abs(Red(a) - Red(b)) <= 24 && std::abs(Green(a) - Green(b)) <= 24 &&
           std::abs(Blue(a) - Blue(b)) <= 24;
}

// The share of the rectangle's pixels that differ between two frames.
double ChangedShare(const CFrame& a, const CFrame& b, const CRect& rc) {
    long nChanged = 0, nAll = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x, ++nAll)
            if (!Near(a.At(x, y), b.At(x, y))) ++nChanged;
    return nAll == 0 ? 0.0 : static_cast<double>(nChanged) / static_cast<double>(nAll);
}

// The share of the rectangle's pixels that differ from those nDx further right in the same frame:
// a button stands out from the bare bar beside it.
double StandsOut(const CFrame& f, const CRect& rc, int nDx) {
    long nChanged = 0, nAll = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x, ++nAll)
            if (!Near(f.At(x, y), f.At(x + nDx, y))) ++nChanged;
    return nAll == 0 ? 0.0 : static_cast<double>(nChanged) / static_cast<double>(nAll);
}

// The start-up picture covers the middle of the lobby background: there the background's flat
// colour (left of the picture, above the menu bar) no longer shows.
bool StartUpPictureShown(const CFrame& f) {
    const std::uint32_t background = f.At(200, 300);
    long nBackground = 0, nAll = 0;
    for (int y = 150; y < 500; y += 4)
        for (int x = 270; x < 500; x += 4, ++nAll)
            if (Near(f.At(x, y), background)) ++nBackground;
    return nBackground * 2 < nAll;
}

// What a player calls "the map is shown": sky above terrain, neither a white or black screen nor
// stripes. Sky: blue well above red, over most of the upper part of the view (below the top
// panels) above the skyline, where the map's ground (or the bank along its edge) meets it, and the
// skyline not at the top of the view; terrain: green above red and blue, lower down; and the rows
// run smoothly (a screen drawn as stripes changes sharply from row to row all the way down).
struct CMapJudgement {
    double fSkyAbove = 0, fAboveSkyline = 0, fTerrain = 0, fBlack = 0, fWhite = 0;
    double fTerrainRow = 0;
    int nSharpRows = 0;
    bool Shown() const {
        return fSkyAbove > 0.5 && fAboveSkyline > 0.2 && fTerrain > 0.02 && fTerrainRow > 150 &&
               fBlack < 0.3 && fWhite < 0.5 && nSharpRows < 40;
    }
    std::string Describe() const {
        char sz[256];
        std::snprintf(sz, sizeof sz,
                      "sky above the skyline %.2f (of the upper part %.2f), terrain %.2f (mean row %.0f), "
                      "black %.2f, white %.2f, sharp rows %d",
                      fSkyAbove, fAboveSkyline, fTerrain, fTerrainRow, fBlack, fWhite, nSharpRows);
        return sz;
    }
};

bool TerrainColoured(std::uint32_t c) {
    return Green(c) > Red(c) + 20 && Green(c) > Blue(c) + 20;
}

CMapJudgement JudgeMap(const CFrame& f) {
    constexpr int kUpperTop = 40, kUpperBottom = 250;
    CMapJudgement j;
    long nSky = 0, nAboveSkyline = 0, nUpper = 0, nTerrain = 0, nBlack = 0, nWhite = 0, nAll = 0;
    double fTerrainRows = 0;
    for (int x = 0; x < kScreenWidth; x += 2) {
        // The skyline in this column: the first terrain below the top panels.
        int nSkyline = kUpperTop;
        while (nSkyline < kUpperBottom && !TerrainColoured(f.At(x, nSkyline))) nSkyline += 2;
        for (int y = 0; y < kScreenHeight; y += 2, ++nAll) {
            const std::uint32_t c = f.At(x, y);
            const int r = Red(c), g = Green(c), b = Blue(c);
            if (r < 12 && g < 12 && b < 12) ++nBlack;
            if (r > 243 && g > 243 && b > 243) ++nWhite;
            if (y >= kUpperTop && y < kUpperBottom) ++nUpper;
            if (y >= kUpperTop && y < nSkyline) {
                ++nAboveSkyline;
                if (b > r + 40 && b > 120) ++nSky;
            }
            if (TerrainColoured(c)) {
                ++nTerrain;
                fTerrainRows += y;
            }
        }
    }
    for (int y = 1; y < kScreenHeight; ++y) {
        long nDiff = 0;
        for (int x = 0; x < kScreenWidth; x += 4) {
            const std::uint32_t a = f.At(x, y), b = f.At(x, y - 1);
            nDiff += std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b));
        }
        if (nDiff / (kScreenWidth / 4) > 60) ++j.nSharpRows;
    }
    const double fAll = static_cast<double>(nAll);
    j.fSkyAbove = nAboveSkyline > 0 ? static_cast<double>(nSky) / static_cast<double>(nAboveSkyline) : 0.0;
    j.fAboveSkyline = static_cast<double>(nAboveSkyline) / static_cast<double>(nUpper);
    j.fTerrain = nTerrain / fAll;
    j.fBlack = nBlack / fAll;
    j.fWhite = nWhite / fAll;
    j.fTerrainRow = nTerrain > 0 ? fTerrainRows / nTerrain : 0;
    return j;
}

// The folder of PATH holding an executable of that name; empty when none does.
std::string FindProgram(const char* szName) {
    const char* szPath = std::getenv("PATH");
    std::stringstream dirs(szPath != nullptr ? szPath : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string full = (dir.empty() ? std::string(".") : dir) + "/" + szName;
        if (access(full.c_str(), X_OK) == 0) return full;
    }
    return {};
}

// Ends a child (or its whole group) with SIGTERM, then SIGKILL when it has not ended in time.
void EndChild(pid_t pid, bool bGroup) {
    if (pid <= 0) return;
    (void)kill(bGroup ? -pid : pid, SIGTERM);
    const auto deadline =
        std::chrono::steady_clock::now() + platform::testing::Scaled(std::chrono::seconds(20));
    int nStatus = 0;
    while (waitpid(pid, &nStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            (void)kill(bGroup ? -pid : pid, SIGKILL);
            (void)waitpid(pid, &nStatus, 0);
            break;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
    // What the launcher's group left (the server ends when the launcher does).
    if (bGroup) (void)kill(-pid, SIGKILL);
}

class XServerPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strXvfb = FindProgram("Xvfb");
        m_strXdotool = FindProgram("xdotool");
        if (m_strXvfb.empty() || m_strXdotool.empty())
            GTEST_SKIP()
                << "Xvfb or xdotool is missing (`make setup` installs them); the real program is not "
                   "played on an X server";
        char szWork[] = "/tmp/kv-xplay-XXXXXX";
        ASSERT_NE(mkdtemp(szWork), nullptr);
        m_strWork = szWork;
    }

    // The folder under test-output/play/ the steps' frames go to. The frames are replaced; a failed
    // frame of an earlier run would mislead. The folder stays: another run in the same build tree
    // may be writing into it.
    void UseOutputFolder(const char* szName) {
        m_strOutput = (std::filesystem::current_path() / "test-output" / "play" / szName).string();
        std::error_code ec;
        std::filesystem::create_directories(m_strOutput, ec);
        ASSERT_FALSE(ec) << m_strOutput;
        for (const auto& entry : std::filesystem::directory_iterator(m_strOutput, ec))
            if (entry.path().filename().string().rfind("failed-", 0) == 0)
                std::filesystem::remove(entry.path(), ec);
    }

    void TearDown() override {
        for (CPlayer& player : m_players) EndChild(player.nClient, true);
        EndChild(m_nLauncher, true);
        for (CPlayer& player : m_players) {
            if (player.pDisplay != nullptr) XCloseDisplay(player.pDisplay);
            EndChild(player.nXvfb, false);
        }
        if (m_drain.joinable()) m_drain.join();
        if (m_nLauncherOut >= 0) close(m_nLauncherOut);
        std::error_code ec;
        if (!m_strWork.empty()) std::filesystem::remove_all(m_strWork, ec);
    }

    // `make run`'s installation: the demo tree kvcontent writes (into root, by default the work
    // folder's demo/), the program copied in.
    void Install(std::string root = {}) {
        if (root.empty()) root = m_strWork + "/demo";
        std::filesystem::create_directories(root);
        std::string strError;
        ASSERT_TRUE(kvcontent::PlaceContentTree(platform::fs::NativeToWindows(root), strError)) << strError;
        m_strSystem = root + "/System";
        m_pText = std::make_unique<client_test::CFrameTextReader>(root + "/Data");
        ASSERT_GT(m_pText->Fonts(), 0);
        std::filesystem::copy_file(KV_XPLAY_KORVANE, m_strSystem + "/Korvane.exe",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Xvfb on a display number it picks itself (written to the pipe it is given), one screen of the
    // window's size: player n's desktop, which Capture, the input and the client's log then use.
    void StartXServer(int n = 0) {
        Use(n);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        platform::testing::CSpawnOptions s;
        s.argv = {m_strXvfb,   "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                  "-nolisten", "tcp"};
        s.nKeepFd = fds[1];
        m_players[n].nXvfb = platform::testing::SpawnProgram(s);
        close(fds[1]);
        std::string strNumber;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (strNumber.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
            if (platform::testing::ReadAvailable(fds[0], strNumber, 100) < 0) break;
        close(fds[0]);
        ASSERT_NE(strNumber.find('\n'), std::string::npos) << "Xvfb gave no display number within 30 s";
        m_players[n].strDisplay = ":" + strNumber.substr(0, strNumber.find('\n'));
        m_players[n].pDisplay = XOpenDisplay(m_players[n].strDisplay.c_str());
        Use(n);
        ASSERT_NE(m_pDisplay, nullptr) << "cannot open the X display " << m_strDisplay;
        const Screen* pScreen = DefaultScreenOfDisplay(m_pDisplay);
        ASSERT_EQ(pScreen->width, kScreenWidth);
        ASSERT_EQ(pScreen->height, kScreenHeight);
    }

    // tools/kvrun/kvrun.sh with kvserver and the installed program, as `make run` starts them, on
    // the X display; its output (the port line and the demo logins) comes through a pipe, the
    // client's log goes to a file.
    void StartServersAndClient() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const std::string runtime = m_strWork + "/runtime";
        std::filesystem::create_directories(runtime);
        (void)chmod(runtime.c_str(), 0700);
        m_players[m_nPlayer].strLog = m_strLog = m_strWork + "/client.log";
        const int nLog = platform::testing::OpenOutputFile(m_strLog);
        ASSERT_GE(nLog, 0);
        platform::testing::CSpawnOptions s;
        s.argv = {"bash", KV_XPLAY_KVRUN, KV_XPLAY_KVSERVER, m_strSystem + "/Korvane.exe", "0", "0"};
        // The player's desktop: the X display, no test switches (the offscreen driver, recorded
        // message boxes).
        s.env = {"DISPLAY=" + m_strDisplay, "KV_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER", "KV_MESSAGEBOX"};
        s.dir = m_strSystem;
        s.nStdout = fds[1];
        s.nStderr = nLog;
        s.bGroup = true;
        m_nLauncher = platform::testing::SpawnProgram(s);
        close(fds[1]);
        close(nLog);
        DrainLauncher(fds[0]);
    }

    // The servers' terminal of docs/running.md, in the work folder: `build/bin/kvserver --demo` and
    // the further arguments, its output read as the player reads it, until it prints what the shop
    // sells (its last line at start). Their ports go to m_strAuth, m_strLobby and m_strPeer.
    void StartDocsServers(const std::vector<std::string>& extra = {}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        platform::testing::CSpawnOptions servers;
        servers.argv = {"build/bin/kvserver", "--demo"};
        servers.argv.insert(servers.argv.end(), extra.begin(), extra.end());
        servers.dir = m_strWork;
        servers.nStdout = fds[1];
        servers.nStderr = fds[1];
        servers.bGroup = true;
        m_nLauncher = platform::testing::SpawnProgram(servers);
        close(fds[1]);
        ASSERT_GT(m_nLauncher, 0);
        DrainLauncher(fds[0]);
        ASSERT_TRUE(WaitForText(
            "shop line", [this] { return LauncherOutput(); }, "\nshop: "));
        const std::string output = LauncherOutput();
        std::smatch m;
        ASSERT_TRUE(std::regex_search(output, m, std::regex("kvserver auth=(\\d+) lobby=(\\d+) peer=(\\d+)")))
            << output;
        m_strAuth = m[1];
        m_strLobby = m[2];
        m_strPeer = m[3];
    }

    // Ctrl+C in the servers' terminal: they end, and their output is read to its end and forgotten.
    void StopDocsServers() {
        ASSERT_GT(m_nLauncher, 0);
        (void)kill(-m_nLauncher, SIGINT);
        int nStatus = 0;
        ASSERT_EQ(waitpid(m_nLauncher, &nStatus, 0), m_nLauncher);
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "the servers did not end in order";
        m_nLauncher = -1;
        if (m_drain.joinable()) m_drain.join();
        close(m_nLauncherOut);
        m_nLauncherOut = -1;
        std::lock_guard<std::mutex> lock(m_outMutex);
        m_strLauncherOut.clear();
    }

    // Player n's client in a terminal of its own, as docs/running.md starts it: from
    // build/demo/System, with its runtime folder and the ports the servers printed.
    void StartDocsClient(int n) {
        Use(n);
        const std::string runtime = m_strWork + "/kv-player" + std::to_string(n + 1);
        m_players[n].strLog = m_strWork + "/client" + std::to_string(n + 1) + ".log";
        const int nLog = platform::testing::OpenOutputFile(m_players[n].strLog);
        ASSERT_GE(nLog, 0);
        platform::testing::CSpawnOptions client;
        client.argv = {"./Korvane.exe", "0", "0"};
        client.dir = m_strSystem;
        client.env = {"DISPLAY=" + m_strDisplay,
                      "KV_RUNTIME_DIR=" + runtime,
                      "KV_AUTH_HOST=127.0.0.1",
                      "KV_AUTH_PORT=" + m_strAuth,
                      "KV_LOBBY_PORT=" + m_strLobby,
                      "KV_PEER_PORT=" + m_strPeer,
                      "SDL_VIDEODRIVER",
                      "KV_MESSAGEBOX"};
        client.nStdout = nLog;
        client.nStderr = nLog;
        client.bGroup = true;
        m_players[n].nClient = platform::testing::SpawnProgram(client);
        close(nLog);
        ASSERT_GT(m_players[n].nClient, 0);
        Use(n);
    }

    // Keeps what the launcher (or the servers) write to the pipe's reading end nOut.
    void DrainLauncher(int nOut) {
        m_nLauncherOut = nOut;
        m_drain = std::thread([this] {
            char buf[4096];
            for (;;) {
                const ssize_t n = read(m_nLauncherOut, buf, sizeof buf);
                if (n <= 0) return;
                std::lock_guard<std::mutex> lock(m_outMutex);
                m_strLauncherOut.append(buf, static_cast<std::size_t>(n));
            }
        });
    }

    std::string LauncherOutput() {
        std::lock_guard<std::mutex> lock(m_outMutex);
        return m_strLauncherOut;
    }

    std::string ClientLog() const {
        std::string log;
        (void)platform::testing::ReadBytes(platform::fs::NativeToWindows(m_strLog), log);
        return log;
    }

    // The tail of the client's log, for a failure message.
    std::string LogTail() const {
        const std::string log = ClientLog();
        return log.size() > 3000 ? log.substr(log.size() - 3000) : log;
    }

    CFrame Capture() {
        CFrame f;
        f.px.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
        XImage* pImage = XGetImage(m_pDisplay, DefaultRootWindow(m_pDisplay), 0, 0, kScreenWidth,
                                   kScreenHeight, AllPlanes, ZPixmap);
        if (pImage == nullptr) return f;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const unsigned long p = XGetPixel(pImage, x, y);
                f.px[static_cast<std::size_t>(y) * kScreenWidth + x] =
                    0xFF000000u | static_cast<std::uint32_t>(p & 0xFFFFFFu);
            }
        XDestroyImage(pImage);
        return f;
    }

    void WriteFrame(const std::string& name, const CFrame& f) {
        const std::string file = m_strOutput + "/" + name + ".png";
        const std::string png = kvcontent::WriteReviewPng(kScreenWidth, kScreenHeight, f.px);
        EXPECT_TRUE(platform::testing::WriteBytesWhole(platform::fs::NativeToWindows(file), png)) << file;
        std::printf("frame written: %s\n", file.c_str());
    }

    // Polls the screen until seen(frame) holds in two captures in a row and, when bSettle, the
    // frame has settled (the two alike: the screens fade in; a round's view may move on), within
    // what is left of the road's budget. On success the frame is written as "NN-name" and kept as
    // the step's; otherwise the last frame is written as "failed-name" and the case fails naming
    // the step.
    bool WaitFor(const char* szStep, const std::function<bool(const CFrame&)>& seen, const char* szWhat,
                 bool bSettle = true) {
        CFrame last;
        bool bSeenBefore = false;
        while (std::chrono::steady_clock::now() < m_deadline) {
            CFrame f = Capture();
            const bool bSeen = seen(f);
            if (bSeen && bSeenBefore &&
                (!bSettle || ChangedShare(f, last, {0, 0, kScreenWidth, kScreenHeight}) < 0.002)) {
                char szName[64];
                std::snprintf(szName, sizeof szName, "%02d-%s", ++m_nStep, szStep);
                WriteFrame(szName, f);
                m_step = std::move(f);
                return true;
            }
            bSeenBefore = bSeen;
            last = std::move(f);
            std::this_thread::sleep_for(kPollPeriod);
        }
        if (!last.px.empty()) WriteFrame(std::string("failed-") + szStep, last);
        ADD_FAILURE() << "step \"" << szStep << "\": " << szWhat << " did not show within the road's "
                      << kRoadBudget.count() << " s\n--- the client's log (tail):\n"
                      << LogTail();
        return false;
    }

    // Waits (within the budget) until the launcher's output or the client's log holds the text.
    bool WaitForText(const char* szStep, const std::function<std::string()>& source,
                     const std::string& text) {
        while (std::chrono::steady_clock::now() < m_deadline) {
            if (source().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(kPollPeriod);
        }
        ADD_FAILURE() << "step \"" << szStep << "\": \"" << text << "\" did not come within the road's "
                      << kRoadBudget.count() << " s\n--- the launcher's output:\n"
                      << LauncherOutput() << "\n--- the client's log (tail):\n"
                      << LogTail();
        return false;
    }

    void Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), m_strXdotool);
        platform::testing::CSpawnOptions s;
        s.argv = std::move(args);
        s.env = {"DISPLAY=" + m_strDisplay};
        const pid_t pid = platform::testing::SpawnProgram(s);
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "xdotool " << s.argv[1] << " failed";
    }
    void ClickAt(int x, int y) { Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }
    void Press(const char* szKey) { Xdotool({"key", szKey}); }
    void Type(const std::string& text) { Xdotool({"type", "--delay", std::to_string(kTypingDelayMs), text}); }

    // The step's name for the frames: the player's prefix and the step.
    static std::string Step(const std::string& strPrefix, const char* szStep) { return strPrefix + szStep; }

    // From the window's start to the channel's lists, as a new user goes: the start-up picture
    // closed, the login from the menu bar with the ID and password typed, the server and the
    // second channel (the one the servers name for a new user), where the room list shows the
    // standing room and the user list the player's nickname. False after the failed step.
    bool EnterTheChannel(const std::string& strPrefix, const std::string& strId,
                         const std::string& strPassword, const std::string& strNick) {
        // The window comes up with the lobby background and its menu bar; the terminal shows the
        // engine data's load timer once the menu answers.
        if (!WaitForText(
                Step(strPrefix, "engine data").c_str(), [this] { return ClientLog(); },
                "LoadTimer Report End(ReadEngineData)"))
            return false;
        // The menu bar's login row (40, 461, 126 x 36) is drawn over the background.
        if (!WaitFor(
                Step(strPrefix, "lobby").c_str(),
                [](const CFrame& f) {
                    return !Near(f.At(100, 479), f.At(20 + 180, 479)) && !Near(f.At(100, 479), 0);
                },
                "the lobby background with its menu bar"))
            return false;
        if (StartUpPictureShown(m_step)) {
            Press("Escape");
            if (!WaitFor(
                    Step(strPrefix, "picture-closed").c_str(),
                    [](const CFrame& f) { return !StartUpPictureShown(f); },
                    "the lobby without the start-up picture"))
                return false;
        }

        if (!LogInFromTheMenu(strPrefix, strId, strPassword)) return false;
        const CFrame servers = m_step;
        ClickAt(247 + 195, 59 + 173);
        if (!WaitFor(
                Step(strPrefix, "channels").c_str(),
                [&](const CFrame& f) {
                    return ChangedShare(f, servers, {275, 211, 955, 490}) > 0.5;
                },
                "the channel page"))
            return false;
        const CFrame channels = m_step;
        ClickAt(247 + 415, 59 + 291);
        if (!WaitFor(
                Step(strPrefix, "channel-2").c_str(),
                [&](const CFrame& f) {
                    return Shows(f, "Connect", {316, 620, 443, 648});
                },
                "the chosen channel's \"Connect\" button"))
            return false;
        const CFrame channel = m_step;
        ClickAt(247 + 132, 59 + 575);

        // The room list (ROOMLIST at 209, 59) beside the user list: the button bar's create button
        // (113, 29, 59 x 48) opens the CREATE form (430 x 245 at 397, 271), whose OK (83, 208 to
        // 210, 236) creates the room and opens its room lobby.
        if (!WaitFor(
                Step(strPrefix, "rooms").c_str(),
                [&](const CFrame& f) {
                    return ChangedShare(f, channel, {209, 140, 753, 718}) > 0.5 &&
                           Shows(f, "Demo room", {230, 160, 715, 445}) &&
                           Shows(f, strNick.c_str(), {760, 160, 1010, 700});
                },
                ("the room list with the standing \"Demo room\" and the user list with \"" + strNick + "\"")
                    .c_str()))
            return false;
        return true;
    }

    // The login from the lobby's menu bar, as the player goes: its second row opens the LOGIN
    // screen, the ID typed, Tab, the password, Return; the server list comes up with the server
    // "Local". The LOGIN screen's frame is kept in m_loginShown. False after the failed step.
    bool LogInFromTheMenu(const std::string& strPrefix, const std::string& strId,
                          const std::string& strPassword) {
        // The login: the menu bar's second row opens the LOGIN screen (400 x 205 at 412, 289).
        const CFrame lobby = m_step;
        ClickAt(103, 479);
        if (!WaitFor(
                Step(strPrefix, "login").c_str(),
                [&](const CFrame& f) {
                    return ChangedShare(f, lobby, {412, 289, 810, 492}) > 0.6 &&
                           Shows(f, "LOGIN", {412, 289, 600, 315});
                },
                "the login screen \"LOGIN\""))
            return false;
        m_loginShown = m_step;
        // Its ID field (123, 67 to 281, 89 of the screen) takes the typed name; Tab moves to the PW
        // field below (123, 100 to 281, 122), which shows stars.
        const CFrame login = m_step;
        Type(strId);
        if (!WaitFor(
                Step(strPrefix, "id").c_str(),
                [&](const CFrame& f) {
                    return Shows(f, strId.c_str(), {530, 352, 695, 380});
                },
                ("the typed ID \"" + strId + "\"").c_str()))
            return false;
        Press("Tab");
        Type(strPassword);
        if (!WaitFor(
                Step(strPrefix, "password").c_str(),
                [&](const CFrame& f) {
                    return ChangedShare(f, login, {540, 391, 690, 408}) > 0.05;
                },
                "the password's stars"))
            return false;
        const CFrame typed = m_step;
        Press("Return");

        // The server list (SERVERLIST, 737 x 660 at 247, 59): its first server button (25, 150 to
        // 366, 196 of the screen), then the second channel (319, 152 to 512, 431), whose lines and
        // Connect button (69, 561 to 196, 589) come up below.
        if (!WaitFor(
                Step(strPrefix, "servers").c_str(),
                [&](const CFrame& f) {
                    return ChangedShare(f, typed, {247, 59, 983, 718}) > 0.5 &&
                           Shows(f, "Local", {272, 209, 613, 255});
                },
                "the server list with the server \"Local\""))
            return false;
        return true;
    }

    // True when the frame shows the text (in the installation's interface fonts) within the area.
    bool Shows(const CFrame& f, const char* szText, const CRect& area) const {
        const RECT rc{area.left, area.top, area.right, area.bottom};
        return m_pText->Shows(f.px, kScreenWidth, kScreenHeight, szText, &rc);
    }

    // The password of a demo login line "demo login: <id> <password>" of the launcher's output.
    std::string DemoPassword(const std::string& id) {
        std::stringstream lines(LauncherOutput());
        std::string line;
        const std::string prefix = "demo login: " + id + " ";
        while (std::getline(lines, line))
            if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
        return {};
    }

    // Servers of the test's own in place of kvrun's, on a thread of the test (StoryServers.h), with
    // the demo account "demo1" (its password in m_strPassword) and the standing demo room: what a
    // hostile server writes to the client is pushed onto its lobby connection from there. Their
    // ports are in this process's environment, which the client started next inherits.
    void StartOwnServers() {
        m_strPassword = kvserver::RandomPassword();
        m_pServers = std::make_unique<client_test::CStoryServerThread>();
        ASSERT_TRUE(m_pServers->StartServers([this](kvserver::CLocalServer& server) {
            kvserver::Account account = kvserver::MakeAccount("demo1", m_strPassword, "Demo1", 1);
            account.strInventory = kvserver::DemoInventory();
            return server.Core().AddAccount(account) && kvserver::OpenDemoRoom(server.Core()) >= 0;
        }));
    }

    // The installed program alone, as a player starts it from its System folder in a terminal,
    // with the own servers' ports; its output goes to the client's log.
    void StartClientAlone() {
        const std::string runtime = m_strWork + "/runtime";
        std::filesystem::create_directories(runtime);
        (void)chmod(runtime.c_str(), 0700);
        m_players[m_nPlayer].strLog = m_strLog = m_strWork + "/client.log";
        const int nLog = platform::testing::OpenOutputFile(m_strLog);
        ASSERT_GE(nLog, 0);
        platform::testing::CSpawnOptions client;
        client.argv = {"./Korvane.exe", "0", "0"};
        client.dir = m_strSystem;
        client.env = {"DISPLAY=" + m_strDisplay, "KV_RUNTIME_DIR=" + runtime, "KV_AUTH_HOST=127.0.0.1",
                      "SDL_VIDEODRIVER", "KV_MESSAGEBOX"};
        client.nStdout = nLog;
        client.nStderr = nLog;
        client.bGroup = true;
        m_players[m_nPlayer].nClient = platform::testing::SpawnProgram(client);
        close(nLog);
        ASSERT_GT(m_players[m_nPlayer].nClient, 0);
    }

    // The lines pushed, in one burst, onto the lobby connection of the logged-in "demo1".
    void PushToDemo1(const std::vector<std::string>& lines) {
        bool bPushed = false;
        ASSERT_TRUE(m_pServers->Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            for (const kvserver::LobbyUser& u : server.Core().Users()) {
                const kvserver::Account* pAccount = server.Core().AccountOf(u);
                if (u.nConnection < 0 || pAccount == nullptr || pAccount->strName != "demo1") continue;
                for (const std::string& line : lines) server.PushLine(u.nConnection, line);
                bPushed = true;
                return;
            }
        }));
        ASSERT_TRUE(bPushed) << "demo1 is not logged in to the lobby";
    }

    // The client's exit status when it has ended, -1 while it runs.
    int ClientExit() {
        CPlayer& player = m_players[m_nPlayer];
        if (player.nClient <= 0) return player.nExit;
        int nStatus = 0;
        if (waitpid(player.nClient, &nStatus, WNOHANG) != player.nClient) return -1;
        player.nClient = -1;
        player.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
        return player.nExit;
    }
    bool ClientRuns() { return ClientExit() < 0; }

    // Sends the signal to the client alone, as its terminal does, and waits (within the road's
    // budget) for its end; its exit status, -1 when it did not end.
    int EndClientWith(int nSignal) {
        (void)kill(m_players[m_nPlayer].nClient, nSignal);
        while (std::chrono::steady_clock::now() < m_deadline) {
            if (const int nExit = ClientExit(); nExit >= 0) return nExit;
            std::this_thread::sleep_for(kPollPeriod);
        }
        return -1;
    }

    // Player n's desktop and client; the members below of the same names are the player's in use.
    struct CPlayer {
        pid_t nXvfb = -1, nClient = -1;
        int nExit = -1;  // the client's exit status once it ended
        std::string strDisplay, strLog;
        Display* pDisplay = nullptr;
    };
    void Use(int n) {
        m_nPlayer = n;
        m_strDisplay = m_players[n].strDisplay;
        m_pDisplay = m_players[n].pDisplay;
        m_strLog = m_players[n].strLog;
    }

    CPlayer m_players[2];
    int m_nPlayer = 0;
    std::string m_strXvfb, m_strXdotool, m_strWork, m_strOutput, m_strSystem, m_strDisplay, m_strLog;
    std::string m_strAuth, m_strLobby, m_strPeer;  // the ports the servers printed
    pid_t m_nLauncher = -1;
    int m_nLauncherOut = -1;
    std::unique_ptr<client_test::CStoryServerThread> m_pServers;
    std::string m_strPassword;
    std::thread m_drain;
    std::mutex m_outMutex;
    std::string m_strLauncherOut;
    Display* m_pDisplay = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    int m_nStep = 0;
    CFrame m_step;        // the last step's frame
    CFrame m_loginShown;  // the frame of the last login's LOGIN screen, before anything was typed
    std::unique_ptr<client_test::CFrameTextReader> m_pText;
};

// Start, close the start-up picture, the login from the menu bar with the ID and password typed,
// the server and the second channel (the one the launcher names for a new user), a room of the
// player's own created and started: the round's frame shows the demo map.
TEST_F(XServerPlayTest, PlayTheRealProgramFromTheLoginIntoARoundOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(UseOutputFolder("story4"));
    ASSERT_NO_FATAL_FAILURE(Install());
    ASSERT_NO_FATAL_FAILURE(StartXServer());
    m_deadline = std::chrono::steady_clock::now() + platform::testing::Scaled(kRoadBudget);
    ASSERT_NO_FATAL_FAILURE(StartServersAndClient());
    ASSERT_TRUE(WaitForText(
        "servers", [this] { return LauncherOutput(); }, "demo room: "));
    const std::string password = DemoPassword("demo1");
    ASSERT_FALSE(password.empty()) << LauncherOutput();

    ASSERT_TRUE(EnterTheChannel("", "demo1", password, "Demo1"));
    const CFrame rooms = m_step;
    ClickAt(209 + 113 + 29, 59 + 29 + 24);
    ASSERT_TRUE(WaitFor(
        "create",
        [&](const CFrame& f) {
            return ChangedShare(f, rooms, {397, 271, 825, 513}) > 0.5 &&
                   Shows(f, "CREATE", {397, 271, 600, 300});
        },
        "the create form \"CREATE\""));
    const CFrame create = m_step;
    ClickAt(397 + 146, 271 + 222);
    // The room lobby (ROOMLOBBY at 209, 59): the two teams' slot grids, and for the master the
    // start button (24, 29 to 83, 77) in the button bar, standing out from the bare bar at its
    // right (x 353 to 412 of the screen).
    ASSERT_TRUE(WaitFor(
        "room",
        [&](const CFrame& f) {
            return ChangedShare(f, create, {226, 147, 770, 475}) > 0.4 &&
                   StandsOut(f, {209 + 24, 59 + 29, 209 + 83, 59 + 77}, 330) > 0.5 &&
                   Shows(f, "Demo1", {226, 185, 500, 230}) && Shows(f, "Montana", {800, 400, 1000, 435});
        },
        "the room lobby with \"Demo1\" in a slot, the map \"Montana\" and the start button"));
    ClickAt(209 + 53, 59 + 53);

    // The map loads behind the loading screen, and the round's frame shows it.
    if (!WaitFor(
            "round", [](const CFrame& f) { return JudgeMap(f).Shown(); },
            "the round's map (sky above terrain)", false)) {
        if (!m_step.px.empty()) ADD_FAILURE() << "last frame: " << JudgeMap(Capture()).Describe();
        return;
    }
    std::printf("round frame: %s\n", JudgeMap(m_step).Describe().c_str());
    // The log is written as the program goes: the load timer's line may come a little after the
    // first frame of the round.
    EXPECT_TRUE(WaitForText(
        "level data", [this] { return ClientLog(); }, "LoadTimer Report End(ReadLevelData)"));

    // The player ends `make run` in its terminal. This was the installation's first start, which
    // chose the display by itself; what it chose is kept in Engine.ini for every later start and
    // for the switch back after a round: the whole 1024 x 768 lobby in the X screen's colour
    // depth (24 bits: 32-bit pixels), not a smaller mode or 16-bit colour.
    (void)kill(-m_nLauncher, SIGTERM);
    ASSERT_TRUE(WaitForText(
        "shut-down", [this] { return ClientLog(); }, "shut-down: display settings written"));
    std::string ini;
    ASSERT_TRUE(
        platform::testing::ReadBytes(platform::fs::NativeToWindows(m_strSystem + "/Engine.ini"), ini));
    for (const char* szLine : {"Width=1024", "Height=768", "ColorBit=32"})
        EXPECT_NE(ini.find(szLine), std::string::npos) << szLine << " is not in Engine.ini:\n" << ini;
}

// docs/running.md's two players on one machine, word for word, after `make run` (the build tree's
// bin/ and demo/ in the work folder's build/): the servers started alone with
// `build/bin/kvserver --demo`, which says it sells the demo installation's weapons, and each client
// started from build/demo/System with a runtime folder of its own and the servers' ports in its
// settings, on a desktop of its own. Both log in ("demo1", "demo2") and pick the second channel;
// the first opens the shop from the menu bar, picks the carbine and its 7-day period, whose line
// shows its price, and buys it: the balance falls by that price and the weapon is in the
// inventory's weapons. Frames go to test-output/play/two-players/.
TEST_F(XServerPlayTest, PlayTwoPlayersStartedAsTheDocsSayAndBuyAWeapon) {
    ASSERT_NO_FATAL_FAILURE(UseOutputFolder("two-players"));
    const std::string build = m_strWork + "/build";
    ASSERT_NO_FATAL_FAILURE(Install(build + "/demo"));
    std::filesystem::create_directories(build + "/bin");
    std::filesystem::copy_file(KV_XPLAY_KVSERVER, build + "/bin/kvserver");
    ASSERT_NO_FATAL_FAILURE(StartXServer(0));
    ASSERT_NO_FATAL_FAILURE(StartXServer(1));
    // Two players' roads, one after the other.
    m_deadline = std::chrono::steady_clock::now() + platform::testing::Scaled(2 * kRoadBudget);

    // The servers' terminal: `build/bin/kvserver --demo`, its output read as the player reads it.
    ASSERT_NO_FATAL_FAILURE(StartDocsServers());
    EXPECT_TRUE(std::regex_search(
        LauncherOutput(), std::regex("\nshop: [1-9][0-9]* weapons from " + build + "/demo/Data/items.bin\n")))
        << LauncherOutput();

    // Each client in a terminal of its own: from build/demo/System, with its runtime folder and the
    // ports the servers printed.
    for (int n = 0; n < 2; ++n) ASSERT_NO_FATAL_FAILURE(StartDocsClient(n));
    for (int n = 0; n < 2; ++n) {
        Use(n);
        const std::string id = "demo" + std::to_string(n + 1);
        const std::string password = DemoPassword(id);
        ASSERT_FALSE(password.empty()) << LauncherOutput();
        ASSERT_TRUE(
            EnterTheChannel("p" + std::to_string(n + 1) + "-", id, password, "Demo" + std::to_string(n + 1)));
    }

    // The first player says hello in the room list's chat on the scope it starts on: its input
    // (19, 621 to 432, 647 of the room list at 209, 59) clicked, the line typed and Return. The line
    // comes back into the chat above it (19, 419 to 525, 621) of both players in the channel.
    const CRect chat{209 + 19, 59 + 419, 209 + 525, 59 + 620};
    const std::string hello = "hello channel two";
    Use(0);
    ClickAt(209 + 200, 59 + 634);
    Type(hello);
    Press("Return");
    for (int n = 0; n < 2; ++n) {
        Use(n);
        ASSERT_TRUE(WaitFor(
            Step("p" + std::to_string(n + 1) + "-", "chat").c_str(),
            [&](const CFrame& f) { return Shows(f, "Demo1", chat) && Shows(f, hello.c_str(), chat); },
            ("Demo1's \"" + hello + "\" in the room list's chat").c_str()));
    }

    // The first player's shop: the menu bar's second row opens it (472, 59) beside the equipment
    // grid, the balance on its foot (220, 555 to 490, 590 of it).
    Use(0);
    constexpr int kShopX = 472, kShopY = 59;
    const CRect balance{kShopX + 220, kShopY + 555, kShopX + 490, kShopY + 590};
    const CFrame rooms = Capture();
    ClickAt(103, 479);
    ASSERT_TRUE(WaitFor(
        "p1-shop",
        [&](const CFrame& f) {
            return ChangedShare(f, rooms, {kShopX, kShopY, kShopX + 541, kShopY + 659}) > 0.5 &&
                   Shows(f, "20000 Ridoz", balance);
        },
        "the shop with the balance \"20000 Ridoz\""));
    // Its cells (236 x 82 from (28, 117) of it, two a row) list the demo table's weapons in table
    // order: the third is the carbine, which the demo accounts do not own. Its name comes up in
    // the information panel (40, 365 to 500, 395 of the shop).
    const CRect info{kShopX + 40, kShopY + 365, kShopX + 500, kShopY + 395};
    ClickAt(kShopX + 28 + 118, kShopY + 117 + 84 + 41);
    ASSERT_TRUE(WaitFor(
        "p1-weapon", [&](const CFrame& f) { return Shows(f, "Carbine", info) && !Shows(f, "carbine", info); },
        "the carbine in the information panel"));
    // The period bullets (10 x 10 at (335, 433 + 17 k) of the shop), each line with its price at
    // its right: the second, 7 days.
    const int nPeriodY = kShopY + 433 + 17;
    ClickAt(kShopX + 340, nPeriodY + 5);
    ASSERT_TRUE(WaitFor(
        "p1-period",
        [&](const CFrame& f) {
            return Shows(f, "200 Ridoz", {kShopX + 345, nPeriodY - 4, kShopX + 541, nPeriodY + 14});
        },
        "the 7-day period's price \"200 Ridoz\""));
    // The buy button (340, 512 to 467, 540 of the shop) asks in a box (430 x 195 in the middle of
    // the screen) naming the weapon, the period and the price; its OK (83, 158 to 210, 186).
    constexpr int kBoxX = (kScreenWidth - 430) / 2, kBoxY = (kScreenHeight - 195) / 2;
    ClickAt(kShopX + 403, kShopY + 526);
    ASSERT_TRUE(WaitFor(
        "p1-confirm",
        [&](const CFrame& f) {
            return Shows(f, "Carbine(7 days/200 Ridoz)", {kBoxX, kBoxY, kBoxX + 430, kBoxY + 195});
        },
        "the question \"Carbine(7 days/200 Ridoz)\""));
    ClickAt(kBoxX + 146, kBoxY + 172);
    // The shop's message box (430 x 195 at (397, 292)) says it is done, and the balance has fallen
    // by the price shown.
    constexpr int kMessageX = 397, kMessageY = 292;
    ASSERT_TRUE(WaitFor(
        "p1-bought",
        [&](const CFrame& f) {
            return Shows(f, "The purchase is complete.",
                         {kMessageX, kMessageY, kMessageX + 430, kMessageY + 195}) &&
                   Shows(f, "19800 Ridoz", balance);
        },
        "\"The purchase is complete.\" and the balance \"19800 Ridoz\""));
    ClickAt(kMessageX + 146, kMessageY + 172);
    ASSERT_TRUE(WaitFor(
        "p1-box-closed",
        [&](const CFrame& f) {
            return !Shows(f, "The purchase is complete.",
                          {kMessageX, kMessageY, kMessageX + 430, kMessageY + 195});
        },
        "the shop without its message box"));

    // The equipment grid's first tab (29, 596 of the grid at (8, 59)) opens the inventory (493 x
    // 615 at (200, 50)) on its weapons: six slots (136 x 102 at (37 + 137 c, 125 + 103 r) of it),
    // each with its weapon's name, and a scroll bar at their right whose thumb, dragged down from
    // the bar's top (464, 135 to 160 of it) to its end, brings the later rows, where the new
    // weapon stands last, into view.
    ClickAt(8 + 29 + 66, 59 + 596 + 13);
    ASSERT_TRUE(WaitFor(
        "p1-inventory",
        [&](const CFrame& f) {
            return Shows(f, "Time left", {440, 385, 640, 402});
        },
        "the inventory with its first weapon's time left"));
    // The slot that shows the carbine's name alone (not the names that begin with it).
    const auto carbineShown = [&](const CFrame& f) {
        for (int k = 0; k < 6; ++k) {
            const int x = 200 + 37 + 137 * (k % 3), y = 50 + 125 + 103 * (k / 3);
            const CRect slot{x - 10, y, x + 146, y + 102 + 30};
            if (Shows(f, "Carbine", slot) && !Shows(f, "carbine", slot)) return true;
        }
        return false;
    };
    for (int y = 50 + 135; y <= 50 + 160 && !carbineShown(Capture()); y += 5) {
        Xdotool({"mousemove", "664", std::to_string(y), "mousedown", "1", "mousemove", "664", "300",
                 "mousemove", "664", "420", "mouseup", "1"});
        std::this_thread::sleep_for(platform::testing::Scaled(std::chrono::milliseconds(500)));
    }
    ASSERT_TRUE(WaitFor("p1-inventory-carbine", carbineShown, "the carbine among the inventory's weapons"));
}

// docs/running.md's restart of the servers while a client runs, word for word: the servers started
// alone with `build/bin/kvserver --demo`, a client started as the docs say logs in as "demo1" and
// enters the second channel. Ctrl+C ends the servers, which start again on the ports they had
// (`--auth-port A --lobby-port L --peer-port P`) and print new passwords. The client shows the lost
// connection in its warning box, whose OK brings back the lobby; the menu bar's second row opens
// LOGIN with its password field empty, and "demo1", Tab, the new password and Return reach the
// server list. Frames go to test-output/play/restart/.
TEST_F(XServerPlayTest, PlayTheServersRestartedOnTheirPortsAndALoginWithTheNewPassword) {
    ASSERT_NO_FATAL_FAILURE(UseOutputFolder("restart"));
    const std::string build = m_strWork + "/build";
    ASSERT_NO_FATAL_FAILURE(Install(build + "/demo"));
    std::filesystem::create_directories(build + "/bin");
    std::filesystem::copy_file(KV_XPLAY_KVSERVER, build + "/bin/kvserver");
    ASSERT_NO_FATAL_FAILURE(StartXServer(0));
    m_deadline = std::chrono::steady_clock::now() + platform::testing::Scaled(kRoadBudget);

    ASSERT_NO_FATAL_FAILURE(StartDocsServers());
    const std::string firstPassword = DemoPassword("demo1");
    ASSERT_FALSE(firstPassword.empty()) << LauncherOutput();
    ASSERT_NO_FATAL_FAILURE(StartDocsClient(0));
    ASSERT_TRUE(EnterTheChannel("", "demo1", firstPassword, "Demo1"));
    const CFrame firstLogin = m_loginShown;

    // Ctrl+C in the servers' terminal, and the same command again on the ports they had.
    const std::string auth = m_strAuth, lobby = m_strLobby, peer = m_strPeer;
    ASSERT_NO_FATAL_FAILURE(StopDocsServers());
    ASSERT_NO_FATAL_FAILURE(
        StartDocsServers({"--auth-port", auth, "--lobby-port", lobby, "--peer-port", peer}));
    EXPECT_EQ(m_strAuth + " " + m_strLobby + " " + m_strPeer, auth + " " + lobby + " " + peer)
        << "the servers listen where they did";
    const std::string password = DemoPassword("demo1");
    ASSERT_FALSE(password.empty()) << LauncherOutput();
    ASSERT_NE(password, firstPassword) << "the restarted servers print a new password";

    // The warning box (430 x 195 in the middle of the lobby) tells of the lost connection; its OK.
    const CRect caption{398, 292, 820, 320}, text{400, 325, 820, 440};
    ASSERT_TRUE(WaitFor(
        "lost",
        [&](const CFrame& f) {
            return Shows(f, "WARNING", caption) && Shows(f, "Disconnected from the server", text);
        },
        "the warning box with \"Disconnected from the server\""));
    ClickAt(542, 483);
    ASSERT_TRUE(WaitFor(
        "back",
        [&](const CFrame& f) {
            return !Shows(f, "WARNING", caption) && !Near(f.At(100, 479), f.At(20 + 180, 479)) &&
                   ChangedShare(f, firstLogin, {209, 59, 1015, 700}) < 0.5;
        },
        "the lobby background with its menu bar, the box gone"));

    // The login again, as a player types it; the password field of the LOGIN screen (123, 100 to
    // 281, 122 of it) is as empty as at the first login, before anything was typed.
    const bool bLoggedIn = LogInFromTheMenu("again-", "demo1", password);
    EXPECT_LT(ChangedShare(m_loginShown, firstLogin, {535, 389, 693, 411}), 0.01)
        << "LOGIN opened with a password in its field";
    ASSERT_TRUE(bLoggedIn);
}

}  // namespace

// The cases of a hostile server, a test of their own beside the roads above.
class XServerHostileServerPlayTest : public XServerPlayTest {
protected:
    // The confirmation box, 430 x 195 in the middle of the screen.
    static constexpr int kBoxX = (kScreenWidth - 430) / 2, kBoxY = (kScreenHeight - 195) / 2;

    // Every case's road up to the hostile lines: the client started alone beside the servers,
    // logged in as demo1 and in channel 2's room list. Frames go to test-output/play/<szFolder>/.
    void EnterTheChannelAsDemo1(const char* szFolder) {
        ASSERT_NO_FATAL_FAILURE(UseOutputFolder(szFolder));
        ASSERT_NO_FATAL_FAILURE(Install());
        ASSERT_NO_FATAL_FAILURE(StartXServer());
        m_deadline = std::chrono::steady_clock::now() + platform::testing::Scaled(kRoadBudget);
        ASSERT_NO_FATAL_FAILURE(StartOwnServers());
        ASSERT_NO_FATAL_FAILURE(StartClientAlone());
        ASSERT_TRUE(EnterTheChannel("", "demo1", m_strPassword, "Demo1"));
    }
    // The end the terminal asks for with the signal: the program ends in order, as at the close of
    // its window.
    void ExpectTheClientEndsInOrderOn(int nSignal) {
        EXPECT_EQ(EndClientWith(nSignal), 0) << LogTail();
        EXPECT_NE(ClientLog().find("shut-down: window closed"), std::string::npos) << LogTail();
    }
};

// A hostile lobby server: logged in as demo1 in channel 2's room list, the player gets two failed
// login answers in one burst. Their boxes come one after the other in the middle of the screen; OK
// on the first brings the authentication connection back, which answers that the account is
// logged in already, in the warning box on top of the second. The player answers the warning with
// OK (the logout) and then the second box with OK, as the boxes ask: the program goes on, logged
// out, with the server list, and the end the terminal asks for (SIGTERM) ends it in order. Frames go to
// test-output/play/hostile-boxes/.
TEST_F(XServerHostileServerPlayTest, PlayTwoFailedLoginAnswersInOneBurstAreAnsweredAndTheClientEndsInOrder) {
    ASSERT_NO_FATAL_FAILURE(EnterTheChannelAsDemo1("hostile-boxes"));

    // The confirmation box with its OK alone (146, 158 to 273, 186 of it); the warning box (430 x
    // 215 at (396, 292)) with OK (83, 178 to 210, 206).
    const CRect box{kBoxX, kBoxY, kBoxX + 430, kBoxY + 195};
    constexpr int kWarningX = 396, kWarningY = 292;
    const CRect warning{kWarningX, kWarningY, kWarningX + 430, kWarningY + 215};
    ASSERT_NO_FATAL_FAILURE(PushToDemo1({"1 25088 99999 1\n", "1 25088 99998 2\n"}));
    ASSERT_TRUE(WaitFor(
        "first-box", [&](const CFrame& f) { return Shows(f, "The login failed.(1)", box); },
        "the box \"The login failed.(1)\""));
    ClickAt(kBoxX + 209, kBoxY + 172);
    ASSERT_TRUE(WaitFor(
        "warning-over-second-box",
        [&](const CFrame& f) { return Shows(f, "already", warning) && !Shows(f, "(1)", box); },
        "the warning that the account is logged in already, over the second box"));
    ClickAt(kWarningX + 146, kWarningY + 192);
    ASSERT_TRUE(WaitFor(
        "second-box",
        [&](const CFrame& f) {
            return !Shows(f, "already", warning) && Shows(f, "The login failed.(2)", box);
        },
        "the second box \"The login failed.(2)\" alone"));
    ClickAt(kBoxX + 209, kBoxY + 172);
    // The boxes are gone, the player is logged out and the server list that the boxes' OK asked
    // for stands (SERVERLIST at (247, 59), its first server "Local"); the program still answers:
    // a click on the server opens its channel page.
    ASSERT_TRUE(WaitFor(
        "boxes-answered",
        [&](const CFrame& f) {
            return ClientRuns() && !Shows(f, "The login failed", box) && !Shows(f, "already", warning) &&
                   Shows(f, "Local", {272, 209, 613, 255});
        },
        "the server list without a box, the program running"))
        << "the client's exit status (-1: running; 139: a crash, SIGSEGV): " << ClientExit();
    const CFrame servers = m_step;
    ClickAt(247 + 195, 59 + 173);
    ASSERT_TRUE(WaitFor(
        "channels",
        [&](const CFrame& f) {
            return ClientRuns() && ChangedShare(f, servers, {275, 211, 955, 490}) > 0.5;
        },
        "the channel page of the server picked"))
        << "the client's exit status (-1: running): " << ClientExit();
    ASSERT_TRUE(ClientRuns()) << LogTail();

    ExpectTheClientEndsInOrderOn(SIGTERM);
}

// A close while a box waits for its answer: logged in as demo1 in channel 2's room list, the
// player gets a failed login answer, whose box waits for OK. Ctrl+C in the terminal (SIGINT, which
// the program takes as SIGTERM, the close of its window) ends the program in order with the box
// still up. Frames go to test-output/play/close-under-box/.
TEST_F(XServerHostileServerPlayTest, PlayCtrlCWhileAFailedLoginBoxWaitsEndsTheClientInOrder) {
    ASSERT_NO_FATAL_FAILURE(EnterTheChannelAsDemo1("close-under-box"));
    ASSERT_NO_FATAL_FAILURE(PushToDemo1({"1 25088 99999 1\n"}));
    ASSERT_TRUE(WaitFor(
        "box",
        [&](const CFrame& f) {
            return Shows(f, "The login failed.(1)", {kBoxX, kBoxY, kBoxX + 430, kBoxY + 195});
        },
        "the box \"The login failed.(1)\""));
    ExpectTheClientEndsInOrderOn(SIGINT);
}
