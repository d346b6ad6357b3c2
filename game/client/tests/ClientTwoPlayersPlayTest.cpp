// Two players through a round of their own, each a real client driven only by input: player A is
// WinMain in this process, player B the same test program started again as a second process
// (its case ClientPartnerPlayTest.PartnerTakesItsInputFromAFile), with the local test servers
// in this process on a thread of their own. Each client's main loop runs a puppet: at every new
// frame it takes the lines its player's script has written to a file since (clicks, keys, text,
// a request for the frame) and feeds them to its window as SDL events, or writes the back buffer.
// The story runs on a thread of the test, as the two people at the two machines would: it does
// something, then waits, bounded, for what the player sees (the frames) or what the servers got,
// and names the step it waited for when that did not come. The frames go to
// test-output/play/story2/ at their real size.
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/FramePixels.h"
#include "game/client/tests/FrameText.h"
#include "game/client/tests/ScreenSheet.h"
#include "game/client/tests/SpawnMapMarks.h"
#include "game/client/tests/StoryServers.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/ReceivedTraffic.h"
#include "tools/kvserver/ServerRecords.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/SpawnProgram.h>
#include <kv/testing/WaitFactor.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// A namespace of its own: the test files are compiled together in batches.
namespace two_players {
namespace {

using PlayClock = std::chrono::steady_clock;

// The kill limit of a room a player makes in the second channel: the first of the limits the room
// settings panel offers there, which the room keeps unless its master changes it. The game ends
// when one player's own kills reach it.
constexpr int kRoomKillLimit = 30;

// The partner's case runs only when the story starts it and names its folder here.
constexpr const char* kPartnerFolderVariable = "KV_PLAY_PARTNER_FOLDER";

// How long the whole story may take after the first frame, below the loop driver's end limit and
// the test's timeout; each step has its own bound within it. A sanitizer tree grows them all alike.
// The fight to the room's kill limit takes a respawn wave or two a kill.
constexpr std::chrono::seconds kStoryDriverLimit{1380};
constexpr std::chrono::seconds kStepLimit{60};
constexpr std::chrono::seconds kLoadLimit{150};          // a map loading on a loaded machine
constexpr std::chrono::milliseconds kLookInterval{200};  // how often a waiting player looks

// ---------------------------------------------------------------------------------------------
// The puppet: on a client's main thread, the lines of <folder>/commands as input.
//
// A line is "<number> <verb> <arguments>"; once it is done the puppet appends "<number>" to
// <folder>/done. Verbs: click x y, double x y, key vk, down vk, up vk, move x y dx dy, text t
// (the rest of the line), frame (the back buffer into <folder>/frame-<number>.raw: width, height,
// then the 0xAARRGGBB rows), close (the window's close, as the title bar's button sends it),
// pace ms (see below).
//
// The puppet is the machine's display as well, a slow one: it lets a frame through at most every
// kWaitingFrameInterval, where the client would draw flat out (two software-rendered clients
// would take a core each for the whole story, most of which the players spend waiting for the
// round's clock). "pace ms" sets the interval: shorter while the player drives, longer while
// nobody looks at his screen. Every interval stays well below the longest frame whose time the
// world still moves by (a fifth of a second). The client's loop itself is unchanged: the wait
// falls in the message poll after a frame was drawn.
constexpr std::chrono::milliseconds kWaitingFrameInterval{150};
constexpr std::chrono::milliseconds kDrivingFrameInterval{50};
constexpr std::chrono::milliseconds kFightingFrameInterval{50};  // A's, while B can be hit
constexpr std::chrono::milliseconds kUnwatchedFrameInterval{180};

struct CPuppet {
    std::string strFolder;
    std::size_t nRead = 0;                                            // bytes of the command file taken
    std::chrono::milliseconds frameInterval = kWaitingFrameInterval;  // 0: every frame at once
    std::chrono::steady_clock::time_point lastFrameAt;
    std::string strPartial;
    std::string strFrameNumber;  // a frame asked for: the next one drawn is written
    float fLastTime = -1.0f;
    bool bClosed = false;
    pid_t parent = 0;  // the partner closes its window when the story's process is gone
    std::unique_ptr<platform::testing::SdlEventInjector> pInput;
    std::vector<std::uint32_t> frame;  // the last frame written, its storage kept for the next
};
CPuppet s_puppet;

// Native paths of the exchange folder, read and written through the platform's file calls.
std::string WinPath(const std::string& strNative) {
    return platform::fs::NativeToWindows(strNative);
}

// The bytes of a file that another side appends to, from nOffset on (none where it is not there).
std::string ReadFrom(const std::string& strFile, std::size_t nOffset) {
    std::string text;
    FILE* pFile = kv_fopen(WinPath(strFile).c_str(), "rb");
    if (pFile == nullptr) return text;
    if (std::fseek(pFile, static_cast<long>(nOffset), SEEK_SET) == 0) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) text.append(buffer, n);
    }
    (void)std::fclose(pFile);
    return text;
}
std::string ReadText(const std::string& strFile) {
    return ReadFrom(strFile, 0);
}

void AppendLine(const std::string& strFile, const std::string& line) {
    FILE* pFile = kv_fopen(WinPath(strFile).c_str(), "ab");
    if (pFile == nullptr) return;
    const std::string text = line + "\n";
    (void)std::fwrite(text.data(), 1, text.size(), pFile);
    (void)std::fclose(pFile);
}

bool WriteRawFrame(std::vector<std::uint32_t>& px, const std::string& strFile) {
    UINT nWidth = 0, nHeight = 0;
    client_test::ReadClientBackBuffer(px, &nWidth, &nHeight);
    if (px.empty()) return false;
    const std::string strTemp = strFile + ".part";
    const std::uint32_t size[2] = {nWidth, nHeight};
    FILE* pFile = kv_fopen(WinPath(strTemp).c_str(), "wb");
    if (pFile == nullptr) return false;
    const bool bWritten =
        std::fwrite(size, sizeof size, 1, pFile) == 1 && std::fwrite(px.data(), px.size() * 4, 1, pFile) == 1;
    if (std::fclose(pFile) != 0 || !bWritten) return false;
    return std::rename(strTemp.c_str(), strFile.c_str()) == 0;
}

void PuppetDo(CPuppet& p, const std::string& line) {
    std::istringstream in(line);
    std::string strNumber, strVerb;
    in >> strNumber >> strVerb;
    platform::testing::SdlEventInjector& input = *p.pInput;
    int a = 0, b = 0, c = 0, d = 0;
    if (strVerb == "click" || strVerb == "double") {
        in >> a >> b;
        input.MouseMove(a, b, 0, 0);
        input.MouseButton(0, true);
        input.MouseButton(0, false);
        if (strVerb == "double") {
            input.MouseButton(0, true, 2);
            input.MouseButton(0, false, 2);
        }
    } else if (strVerb == "key") {
        in >> a;
        input.KeyDown(a);
        input.KeyUp(a);
    } else if (strVerb == "down") {
        in >> a;
        input.KeyDown(a);
    } else if (strVerb == "up") {
        in >> a;
        input.KeyUp(a);
    } else if (strVerb == "button") {
        in >> a >> b;  // the button, and 1 for down
        input.MouseButton(a, b != 0);
    } else if (strVerb == "move") {
        in >> a >> b >> c >> d;
        input.MouseMove(a, b, c, d);
    } else if (strVerb == "text") {
        std::string strText;
        std::getline(in >> std::ws, strText);
        input.Text(strText.c_str());
    } else if (strVerb == "pace") {
        in >> a;
        p.frameInterval = std::chrono::milliseconds(std::max(0, a));
    } else if (strVerb == "frame") {
        p.strFrameNumber = strNumber;  // the frame that shows what came before: the next one
        return;
    } else if (strVerb == "close") {
        p.bClosed = true;
        input.Close();  // the player closes the window
    }
    AppendLine(p.strFolder + "/done", strNumber);
}

// Runs inside PeekMessageA of every pass of the client's main loop, on its thread.
void PuppetPoller() {
    CPuppet& p = s_puppet;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || p.bClosed) return;
    if (g_pGameApp->m_fTime == p.fLastTime) return;
    p.fLastTime = g_pGameApp->m_fTime;
    if (!p.pInput) p.pInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
    if (p.parent != 0 && getppid() != p.parent) {
        p.bClosed = true;
        (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
        return;
    }
    if (!p.strFrameNumber.empty()) {
        (void)WriteRawFrame(p.frame, p.strFolder + "/frame-" + p.strFrameNumber + ".raw");
        AppendLine(p.strFolder + "/done", p.strFrameNumber);
        p.strFrameNumber.clear();
    }
    // The display's pace: the next frame no sooner than the interval after this one.
    const auto now = std::chrono::steady_clock::now();
    if (p.frameInterval.count() > 0 && now < p.lastFrameAt + p.frameInterval)
        std::this_thread::sleep_until(p.lastFrameAt + p.frameInterval);
    p.lastFrameAt = std::chrono::steady_clock::now();
    const std::string chunk = ReadFrom(p.strFolder + "/commands", p.nRead);
    p.nRead += chunk.size();
    p.strPartial += chunk;
    std::size_t nEnd = 0;
    while ((nEnd = p.strPartial.find('\n')) != std::string::npos) {
        const std::string line = p.strPartial.substr(0, nEnd);
        p.strPartial.erase(0, nEnd + 1);
        PuppetDo(p, line);
        if (p.bClosed || !p.strFrameNumber.empty()) break;
    }
}

// ---------------------------------------------------------------------------------------------
// What the story sees of a player and does as him, from its own thread.

// A frame as the player saw it. Its pixels never change once read, so the copies a story keeps
// (the last look, a look before something, the shots) share them.
struct CFrame {
    std::shared_ptr<const std::vector<std::uint32_t>> pPixels;
    UINT nWidth = 0, nHeight = 0;
    [[nodiscard]] bool Valid() const {
        return pPixels != nullptr && !pPixels->empty() && pPixels->size() == std::size_t{nWidth} * nHeight;
    }
    [[nodiscard]] const std::vector<std::uint32_t>& Pixels() const { return *pPixels; }
    [[nodiscard]] std::uint32_t At(int x, int y) const {
        return (*pPixels)[std::size_t(y) * nWidth + std::size_t(x)];
    }
};

// A frame the puppet wrote (its width and height, then the rows), read straight into its pixels;
// not valid where the file is not whole.
CFrame ReadRawFrame(const std::string& strFile) {
    CFrame f;
    FILE* pFile = kv_fopen(WinPath(strFile).c_str(), "rb");
    if (pFile == nullptr) return f;
    std::uint32_t size[2] = {};
    if (std::fread(size, sizeof size, 1, pFile) == 1 && size[0] <= 8192 && size[1] <= 8192) {
        auto pPixels = std::make_shared<std::vector<std::uint32_t>>(std::size_t{size[0]} * size[1]);
        char extra = 0;
        if (std::fread(pPixels->data(), 4, pPixels->size(), pFile) == pPixels->size() &&
            std::fread(&extra, 1, 1, pFile) == 0) {
            f.pPixels = std::move(pPixels);
            f.nWidth = size[0];
            f.nHeight = size[1];
        }
    }
    (void)std::fclose(pFile);
    return f;
}

int Red(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
int Green(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}

// A rectangle of the 1024 x 768 screen.
struct CArea {
    int x0, y0, x1, y1;
};

template <class Pred>
int CountWhere(const CFrame& f, const CArea& a, Pred pred) {
    int n = 0;
    if (!f.Valid()) return 0;
    for (int y = std::max(0, a.y0); y < std::min<int>(a.y1, static_cast<int>(f.nHeight)); ++y)
        for (int x = std::max(0, a.x0); x < std::min<int>(a.x1, static_cast<int>(f.nWidth)); ++x)
            n += pred(f.At(x, y)) ? 1 : 0;
    return n;
}
int AreaPixels(const CArea& a) {
    return (a.x1 - a.x0) * (a.y1 - a.y0);
}

// Pixels of the area whose colour differs between the frames by more than nThreshold on some
// channel; -1 when the frames do not compare.
int CountChanged(const CFrame& a, const CFrame& b, const CArea& area, int nThreshold) {
    if (!a.Valid() || !b.Valid()) return -1;
    return client_test::CountChangedPixels({a.Pixels(), a.nWidth, a.nHeight},
                                           {b.Pixels(), b.nWidth, b.nHeight},
                                           RECT{area.x0, area.y0, area.x1, area.y1}, nThreshold);
}

// Whether nearly every pixel of the area has the colour of its first pixel.
bool Uniform(const CFrame& f, const CArea& a) {
    if (!f.Valid()) return false;
    const std::uint32_t first = f.At(a.x0, a.y0);
    const int nSame = CountWhere(f, a, [first](std::uint32_t c) {
        return std::abs(Red(c) - Red(first)) <= 6 && std::abs(Green(c) - Green(first)) <= 6 &&
               std::abs(Blue(c) - Blue(first)) <= 6;
    });
    return nSame * 100 >= AreaPixels(a) * 98;
}
// The English start-up picture's own blue (0x305878), not the lobby's light sky behind it.
bool StartUpBlue(std::uint32_t c) {
    return Red(c) < 80 && Green(c) >= 60 && Green(c) < 120 && Blue(c) >= 90 && Blue(c) < 160;
}
// The soldier's arms and the weapon he holds, low in the middle of his view, in their colours.
constexpr CArea kHeldWeapon{307, 422, 717, 768};
bool ArmsColoured(std::uint32_t c) {
    const int r = Red(c), g = Green(c), b = Blue(c);
    return b > 90 && b > r + 60 && b > g + 30;
}

bool GreenArms(std::uint32_t c) {
    const int r = Red(c), g = Green(c), b = Blue(c);
    return g > 90 && r * 10 < g * 7 && b * 10 < g * 7;
}
// The sky over the world, blue and white above the horizon, left of the minimap.
constexpr CArea kSkyBand{0, 30, 700, 150};
bool Sky(std::uint32_t c) {
    return Blue(c) > 120 && Blue(c) >= Red(c);
}

// Team A's blue uniform: bluer than the sky, which it stands against at the horizon.
bool UniformBlue(std::uint32_t c) {
    return Blue(c) > 150 && Blue(c) > Green(c) + 80 && Blue(c) > Red(c) + 100;
}
// Team B's camouflage: a dark green, darker and purer than the grass in the sun.
bool CamouflageGreen(std::uint32_t c) {
    const int g = Green(c);
    return g >= 75 && g <= 110 && Red(c) * 100 < g * 40 && Blue(c) * 100 < g * 50;
}
// The world from just above the horizon down to the HUD's panels, below the minimap.
constexpr CArea kGroundView{0, 230, 1024, 640};
// A soldier at the other spawn point covers well over a thousand pixels of his uniform; the pine
// and the shadows a few hundred of the green.
constexpr int kSoldierPixels = 600;
// A soldier a few of his heights away: near enough to aim at him past the pine.
constexpr int kNearSoldierPixels = 2500;
// The mouse counts of one turn while looking around.
constexpr int kSweepCounts = 40;
// The mouse counts of one turn while what the player looks for shows nowhere in the view: well
// under half the view's width, so that nothing as wide as a soldier or the car slips between two
// looks.
constexpr int kSearchCounts = 4 * kSweepCounts;
constexpr int kAimSlack = 6;
// How far across the other soldier's face may stand from the crosshair for a pull of the trigger.
constexpr int kFireSlackX = 10;
// The face of a soldier a few steps away: skin, red over green over blue by about forty each, on
// its sunlit side and in its shadow (the car's orange has far less blue, the grass and the
// uniforms more green than red). The head is
// looked for this far either side of the uniform's middle, and aimed at this far below its top
// (the forehead and the eyes), with this much slack up and down; fewer skin pixels than these in
// the face's rows are a hand or a glint.
bool Skin(std::uint32_t c) {
    const int r = Red(c), g = Green(c), b = Blue(c);
    return r > 95 && r - g >= 20 && r - g <= 70 && g - b >= 15 && g - b <= 70 && b * 100 >= r * 45;
}
constexpr int kHeadSearchHalfWidth = 70;
// A column of the view that shows at least this many pixels of the uniform belongs to the soldier.
constexpr int kUniformColumnPixels = 8;
constexpr int kFaceRows = 60;
constexpr int kHeadSlackY = 14;
constexpr int kFacePixels = 400;
// How many looks after one that saw the face a look that sees only the uniform is still taken
// for the same soldier (the pine by B's spawn point is of his uniform's green, without a face).
constexpr int kFaceMemoryLooks = 8;
// A soldier near enough that hardly a round fired at his middle misses him, yet a few steps away.
constexpr int kFightingSoldierPixels = 6000;
// The world's lower band above the HUD's panels: ground while the view is level.
constexpr CArea kLowView{0, 520, 1024, 640};
// Hands at rest: the held weapon's area changes by at most this share of its pixels (per cent)
// from one look to the next, over this many looks in a row.
constexpr int kHandsAtRestPercent = 3;
constexpr int kHandsAtRestLooks = 3;
// The weapon panel's round counts (the loaded rounds, the slash and the spare ones), drawn in a
// light ink; a knife shows none.
constexpr CArea kRoundCounts{105, 686, 250, 714};
bool CountInk(std::uint32_t c) {
    return Red(c) > 150 && Green(c) > 150;
}
// The rows of the HUD's two bars at the bottom left (health and the one below it), lit green and
// blue along their length.
constexpr int kHealthBarRows[2] = {721, 736};
bool BarLit(std::uint32_t c) {
    return Green(c) > 150 && Red(c) < 120;
}
int LitPixels(const CFrame& f, int y) {
    return CountWhere(f, CArea{140, y, 246, y + 1}, BarLit);
}

// The demo car's orange paint: blue at about a quarter of red (the crate's brown has more), green
// at two thirds to three quarters of it (the bomb sites' yellow stripes have more).
bool CarPaint(std::uint32_t c) {
    return Red(c) > 80 && Red(c) > Green(c) + 20 && Green(c) > Blue(c) + 20 && Blue(c) * 100 < Red(c) * 29 &&
           Green(c) * 100 <= Red(c) * 80;
}
// Where the car's paint shows in a view: its pixels between the HUD's top and its panels, and
// their middle.
struct CCarSighting {
    int nPixels = 0;
    int x = 0, y = 0;
};
constexpr CArea kWorldView{0, 100, 1024, 640};
CCarSighting SightTheCar(const CFrame& f) {
    CCarSighting s;
    if (!f.Valid()) return s;
    long long nSumX = 0, nSumY = 0;
    for (int y = kWorldView.y0; y < kWorldView.y1; ++y)
        for (int x = kWorldView.x0; x < kWorldView.x1; ++x)
            if (CarPaint(f.At(x, y))) {
                nSumX += x;
                nSumY += y;
                ++s.nPixels;
            }
    if (s.nPixels > 0) {
        s.x = static_cast<int>(nSumX / s.nPixels);
        s.y = static_cast<int>(nSumY / s.nPixels);
    }
    return s;
}
// A car far off still shows a few hundred pixels of its paint; fewer are a glint.
constexpr int kCarPixels = 150;
// The ridden vehicle's panel, dark above the weapon's at the bottom left while the player rides.
constexpr CArea kVehiclePanel{40, 410, 245, 470};
bool DarkPanel(std::uint32_t c) {
    return Red(c) < 80 && Green(c) < 90 && Blue(c) < 100;
}
bool Riding(const CFrame& f) {
    return CountWhere(f, kVehiclePanel, DarkPanel) * 10 >= AreaPixels(kVehiclePanel) * 7;
}
// The driver's view from behind the car, right of the panels: while the car rolls, the scenery
// in it moves past by thousands of pixels, where a car at rest changes a few hundred (the wheels).
constexpr CArea kDriverView{260, 300, 1024, 768};
// The weapon panel's name of the weapon in hand.
constexpr CArea kWeaponName{100, 650, 240, 690};
// The demo map's car: the first of its object spawns, so the world's unit 0.
constexpr int kCarUnit = 0;
// How long a player walking up to something holds W at a time.
constexpr std::chrono::milliseconds kStride{250};
// How long the driver holds the throttle: the car rolls a few of its lengths, well inside the map.
constexpr std::chrono::milliseconds kThrottle{1500};
constexpr int kThrottlePresses = 4;  // presses of the throttle before the car must have rolled off
constexpr std::chrono::seconds kThrottleWatch{15};  // the watch for the car's going after a press
constexpr int kRidePresses = 4;  // presses of F at the car before the servers must have his ask
constexpr std::chrono::seconds kRideWatch{10};  // the wait for the ask after a press
class CPlayer {
public:
    CPlayer(std::string strName, std::string strFolder)
        : m_strName(std::move(strName)), m_strFolder(std::move(strFolder)) {}

    [[nodiscard]] const std::string& Name() const { return m_strName; }

    void Click(int x, int y) { (void)Send("click " + std::to_string(x) + " " + std::to_string(y)); }
    void DoubleClick(int x, int y) { (void)Send("double " + std::to_string(x) + " " + std::to_string(y)); }
    void Press(int vk) { (void)Send("key " + std::to_string(vk)); }
    void Down(int vk) { (void)Send("down " + std::to_string(vk)); }
    void Up(int vk) { (void)Send("up " + std::to_string(vk)); }
    void Type(const std::string& strText) { (void)Send("text " + strText); }
    void Close() { (void)Send("close"); }
    // The display's least time between two frames (0: as often as the client draws them).
    void Pace(std::chrono::milliseconds interval) {
        if (interval == m_pace) return;
        m_pace = interval;
        (void)Send("pace " + std::to_string(interval.count()));
    }
    // The left mouse button pressed or let go: a weapon's trigger.
    void Trigger(bool bDown) { (void)Send(std::string("button 0 ") + (bDown ? "1" : "0")); }
    // The mouse moved by (dx, dy) counts, the pointer kept in the middle of the window.
    void Turn(int dx, int dy) { (void)Send("move 512 384 " + std::to_string(dx) + " " + std::to_string(dy)); }

    // The display's pace while this stands; the waiting pace again afterwards.
    class CFramePace {
    public:
        CFramePace(CPlayer& p, std::chrono::milliseconds interval) : m_p(p) { m_p.Pace(interval); }
        ~CFramePace() { m_p.Pace(kWaitingFrameInterval); }
        CFramePace(const CFramePace&) = delete;
        CFramePace& operator=(const CFramePace&) = delete;

    private:
        CPlayer& m_p;
    };

    // The frame the player sees now; empty when the client did not draw one within the bound.
    CFrame Look() {
        const int n = Send("frame");
        CFrame f;
        if (!WaitDone(n, std::chrono::seconds(30))) return f;
        const std::string strFile = m_strFolder + "/frame-" + std::to_string(n) + ".raw";
        f = ReadRawFrame(strFile);
        std::remove(strFile.c_str());
        if (f.Valid()) m_last = f;
        return f;
    }
    [[nodiscard]] const CFrame& Last() const { return m_last; }

private:
    int Send(const std::string& strLine) {
        const int n = ++m_nSent;
        AppendLine(m_strFolder + "/commands", std::to_string(n) + " " + strLine);
        return n;
    }
    // Waits until the puppet has done line n: the lines it appended to its done file since the
    // last wait are read.
    bool WaitDone(int n, std::chrono::seconds limit) {
        const auto deadline = PlayClock::now() + platform::testing::Scaled(limit);
        while (PlayClock::now() < deadline) {
            m_strDonePartial += ReadFrom(m_strFolder + "/done", m_nDoneRead + m_strDonePartial.size());
            std::size_t nEnd = 0;
            while ((nEnd = m_strDonePartial.find('\n')) != std::string::npos) {
                m_nDone = std::max(m_nDone, std::atoi(m_strDonePartial.substr(0, nEnd).c_str()));
                m_nDoneRead += nEnd + 1;
                m_strDonePartial.erase(0, nEnd + 1);
            }
            if (m_nDone >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string m_strName;
    std::string m_strFolder;
    int m_nSent = 0;
    std::chrono::milliseconds m_pace = kWaitingFrameInterval;  // the display's, as last asked for
    std::size_t m_nDoneRead = 0;                               // bytes of the done file's whole lines taken
    std::string m_strDonePartial;                              // a line being appended
    int m_nDone = 0;                                           // the highest line done
    CFrame m_last;
};

// ---------------------------------------------------------------------------------------------
// The local test servers with the two players' accounts.

class CStoryServers : public client_test::CStoryServerThread {
public:
    bool Start() {
        for (std::string& strPassword : m_passwords) strPassword = kvserver::RandomPassword();
        return StartServers([this](kvserver::CLocalServer& server) {
            for (int i = 1; i <= 2; ++i)
                if (!server.Core().AddAccount(kvserver::MakeAccount(
                        "demo" + std::to_string(i), m_passwords[i - 1], "Demo" + std::to_string(i), i)))
                    return false;
            return true;
        });
    }

    [[nodiscard]] const std::string& Password(int nDemo) const { return m_passwords[nDemo - 1]; }

    // The lobby user of an account (a copy; nConnection -1 when it is not logged in).
    kvserver::LobbyUser Player(const std::string& strAccount) {
        kvserver::LobbyUser out;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            for (const kvserver::LobbyUser& u : server.Core().Users()) {
                const kvserver::Account* pAccount = server.Core().AccountOf(u);
                if (u.nConnection >= 0 && pAccount != nullptr && pAccount->strName == strAccount) out = u;
            }
        });
        return out;
    }
    // How long the soldier of the room's slot still takes no hits after his return, in
    // milliseconds (0 once that has passed).
    int ProtectionLeftMs(int nRoom, std::size_t nSlot) {
        int nLeft = 0;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            const kvserver::Room* p = server.Core().FindRoom(nRoom);
            if (p == nullptr || nSlot >= p->slots.size()) return;
            const std::uint32_t dwUntil = p->slots[nSlot].dwProtectedUntilMs;
            const auto nDelta = static_cast<std::int32_t>(dwUntil - timeGetTime());
            nLeft = dwUntil != 0 && nDelta > 0 ? nDelta : 0;
        });
        return nLeft;
    }
    // A copy of room nNumber; nNumber -1 in it when there is none.
    kvserver::Room RoomCopy(int nNumber) {
        kvserver::Room out;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            if (const kvserver::Room* p = server.Core().FindRoom(nNumber)) out = *p;
        });
        return out;
    }
    // What an account holds: its Ridoz and its experience.
    struct CHoldings {
        std::int64_t nRidoz = -1;
        int nExp = -1;
    };
    CHoldings Holdings(const std::string& strAccount) {
        CHoldings out;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            if (const kvserver::Account* p = server.Core().AccountNamed(strAccount)) {
                out.nRidoz = p->nRidoz;
                out.nExp = p->nExp;
            }
        });
        return out;
    }
    // The lines the servers received that begin with strStart.
    int CountLines(const std::string& strStart) {
        int n = 0;
        (void)Run([&](kvserver::CLocalServer&, const kvserver::ReceivedTraffic& traffic) {
            for (const kvserver::ReceivedLine& line : traffic.lines)
                n += line.text.rfind(strStart, 0) == 0 ? 1 : 0;
        });
        return n;
    }
    // The start of every line received, for a story that stopped.
    std::string Heard() {
        std::string out;
        (void)Run([&](kvserver::CLocalServer&, const kvserver::ReceivedTraffic& traffic) {
            for (const kvserver::ReceivedLine& line : traffic.lines) out += line.text.substr(0, 24) + "\n";
        });
        return out;
    }

private:
    std::string m_passwords[2];
};

// ---------------------------------------------------------------------------------------------
// The story.

// Where the screens' buttons lie on the 1024 x 768 screen.
constexpr int kMenuLoginX = 100, kMenuLoginY = 470;  // row 1 of the menu bar
constexpr CArea kMiddle{262, 160, 762, 608};         // where the lobby's boxes and screens open
// The server list stands at (247, 59): its first server (25, 150, 341 x 46), the second channel
// of the channel page (319, 152, 193 x 279) and the connect button (69, 561, 127 x 28).
constexpr int kServerX = 247 + 25 + 170, kServerY = 59 + 150 + 23;
constexpr int kChannel2X = 247 + 319 + 96, kChannel2Y = 59 + 152 + 140;
constexpr int kConnectX = 247 + 69 + 63, kConnectY = 59 + 561 + 14;
constexpr RECT kConnectButton{247 + 69, 59 + 561, 247 + 69 + 127, 59 + 561 + 28};
// The room list and the room lobby stand at (209, 59): the create button (113, 29, 59 x 48), the
// first row (23, 105, 481 x 35), the ready and start buttons (24, 29, 59 x 48).
constexpr int kButtonBarY = 59 + 29 + 24;
constexpr int kCreateX = 209 + 113 + 29;
constexpr int kFirstRowX = 209 + 23 + 240, kFirstRowY = 59 + 105 + 17;
constexpr int kReadyX = 209 + 24 + 29, kStartX = kReadyX;
// Team B's column of the room lobby, and its first place.
constexpr RECT kTeamAColumn{228, 185, 496, 476};
constexpr RECT kTeamBColumn{498, 185, 768, 476};
// The names in the result window's first row of each side.
constexpr RECT kResultNameA{100, 186, 220, 212};
constexpr RECT kResultNameB{620, 186, 740, 212};
// The two sides of the result window, each a column of rows (left edge 21 and 548, 448 wide).
constexpr RECT kResultSideA{21, 160, 469, 480};
constexpr RECT kResultSideB{548, 160, 996, 480};
// The earnings block under the result window's rows: what the own player won, and his balance.
constexpr RECT kEarnings{20, 680, 1000, 760};
// The score board over the world: anywhere between the HUD's top bar and its bottom panels.
constexpr RECT kScoreBoardArea{0, 20, 1024, 640};
// The servers give ten points a kill, which the boards show as the score.
constexpr int kPointsPerKill = 10;
// The display's kill list at the top left, five lines over the sky, as far as the killer's name,
// the weapon and the victim's name reach (left of where the hit arrow of the player who was hit
// may stand); a name of the other side stands in its red (255, 50, 50). The site markers over the
// horizon wander into the list's corner in a paler red (about 230, 92, 92), so a name's red is told
// by its low green and blue: a marker standing there before the kill and gone after it must not hide
// the name.
constexpr CArea kKillList{10, 60, 300, 192};
bool KillListRed(std::uint32_t c) {
    return Red(c) > 200 && Green(c) < 75 && Blue(c) < 85 && std::abs(Green(c) - Blue(c)) < 25;
}
constexpr int kKillNamePixels = 30;  // a five-letter name shows with about 45
// The clients bring their dead back each eleventh second of the round's clock.
constexpr unsigned kWaveSeconds = 11;
// The sides' own marks on the spawn map (A's blue one south of its middle, B's red one north of
// it) and its spawn button.
constexpr int kSpawnAX = client_test::kSpawnMapMarkAX, kSpawnAY = client_test::kSpawnMapMarkAY;
constexpr int kSpawnBX = client_test::kSpawnMapMarkBX, kSpawnBY = client_test::kSpawnMapMarkBY;
constexpr int kSpawnButtonX = client_test::kSpawnMapButtonX, kSpawnButtonY = client_test::kSpawnMapButtonY;
// Team B's header in the room lobby.
constexpr int kTeamBX = 633, kTeamBY = 165;                  // its header
constexpr int kCreateOkX = 479 + 63, kCreateOkY = 478 + 14;  // the create form's OK (479, 478, 127 x 28)
// The title the create form offers, which the room takes.
constexpr const char* kRoomTitle = "Into the battle!";
// The authentication server's login line (0x1100).
constexpr const char* kAuthLoginLine = "4352 ";

class CStory {
public:
    CStory(CStoryServers& servers, CPlayer& a, CPlayer& b, const std::string& strDataFolder)
        : m_servers(servers), m_a(a), m_b(b), m_reader(strDataFolder) {}

    // The steps in order; the first that does not come ends the story, named in Failure().
    void Run() {
        for (CPlayer* p : {&m_a, &m_b})
            if (!CloseTheStartUpPicture(*p)) return;
        if (!LogIn(m_a, 1) || !MakeARoom(m_a)) return;
        if (!LogIn(m_b, 2) || !JoinAndGetReady(m_b)) return;
        if (!Start(m_a)) return;
        if (!BothEnter()) return;
        if (!SeeEachOther()) return;
        if (!DriveTheCar()) return;
        const CStoryServers::CHoldings before[2] = {m_servers.Holdings("demo1"), m_servers.Holdings("demo2")};
        // The first kill, B back, the score board with A's kill and score, and the fight on until
        // A's kills reach the room's limit, which ends the game.
        if (!ShootTheOther()) return;
        if (!ComeBack(1)) return;
        if (!LookAround(m_a, &CamouflageGreen, true)) return;
        Shoot(m_a, "sees-the-other-again");
        if (!ScoreBoard("score-board-after-the-kill")) return;
        if (!FightToTheKillLimit()) return;
        if (!RoundEnds(before)) return;
    }

    [[nodiscard]] const std::string& Failure() const { return m_strFailure; }
    [[nodiscard]] const std::vector<std::pair<std::string, CFrame>>& Shots() const { return m_shots; }

private:
    // Looks at the player's screen until pred holds for a frame, within limit; on a timeout the
    // story fails at szStep, with the last frame kept.
    bool WaitToSee(CPlayer& p, const char* szStep, std::chrono::seconds limit,
                   const std::function<bool(const CFrame&)>& pred) {
        const auto deadline = PlayClock::now() + platform::testing::Scaled(limit);
        while (PlayClock::now() < deadline) {
            const CFrame f = p.Look();
            if (f.Valid() && pred(f)) return true;
            std::this_thread::sleep_for(kLookInterval);
        }
        return Fail(p, szStep);
    }
    // Whether the servers' state holds within limit; no failure where it does not.
    static bool ServersHold(std::chrono::seconds limit, const std::function<bool()>& pred) {
        const auto deadline = PlayClock::now() + platform::testing::Scaled(limit);
        while (PlayClock::now() < deadline) {
            if (pred()) return true;
            std::this_thread::sleep_for(kLookInterval);
        }
        return false;
    }
    // Waits, within limit, until the servers' state holds.
    bool WaitForServers(CPlayer& p, const char* szStep, std::chrono::seconds limit,
                        const std::function<bool()>& pred) {
        if (ServersHold(limit, pred)) return true;
        (void)p.Look();
        return Fail(p, szStep);
    }
    bool Fail(CPlayer& p, const char* szStep, const std::string& strDetail = {}) {
        m_strFailure = p.Name() + ": " + szStep + strDetail + "\nthe servers heard:\n" + m_servers.Heard();
        Shoot(p, std::string("failed-") + szStep);
        return false;
    }
    void Shoot(CPlayer& p, const std::string& strName) {
        m_shots.emplace_back(std::to_string(m_shots.size() + 1) + "-" + p.Name() + "-" + strName, p.Last());
    }

    // The start-up picture stands in the middle of the screen until Escape closes it: left of the
    // middle, beside the line under the game's name, its band in the picture's own blue.
    bool CloseTheStartUpPicture(CPlayer& p) {
        const CArea band{316, 368, 348, 400};
        const auto shown = [&](const CFrame& f) {
            return Uniform(f, band) && CountWhere(f, band, StartUpBlue) * 10 >= AreaPixels(band) * 9;
        };
        if (!WaitToSee(p, "start-up picture", kLoadLimit, shown)) return false;
        Shoot(p, "start-up");
        p.Press(VK_ESCAPE);
        if (!WaitToSee(p, "picture closed", kStepLimit, [&](const CFrame& f) { return !shown(f); }))
            return false;
        Shoot(p, "menu");
        return true;
    }

    // Clicks at (x, y) and waits until the area of the screen shows something else than before.
    bool ClickAndSee(CPlayer& p, int x, int y, const CArea& area, const char* szStep, bool bDouble = false) {
        const CFrame before = p.Look();
        if (bDouble)
            p.DoubleClick(x, y);
        else
            p.Click(x, y);
        return WaitToSee(p, szStep, kStepLimit, [&](const CFrame& f) {
            return CountChanged(before, f, area, 24) * 20 > AreaPixels(area);
        });
    }

    // From the menu bar through the login box, the server list and its channel page into the
    // room and user lists of channel 2.
    bool LogIn(CPlayer& p, int nDemo) {
        const std::string strAccount = "demo" + std::to_string(nDemo);
        p.Click(kMenuLoginX, kMenuLoginY);
        if (!WaitToSee(p, "login box", kStepLimit, [&](const CFrame& f) { return Shows(f, "LOGIN"); }))
            return false;
        Shoot(p, "login");
        const int nLoginsBefore = m_servers.CountLines(kAuthLoginLine);
        p.Type(strAccount);
        p.Press(VK_TAB);
        p.Type(m_servers.Password(nDemo));
        (void)p.Look();
        Shoot(p, "login-typed");
        p.Press(VK_RETURN);
        if (!WaitForServers(p, "authentication", kStepLimit,
                            [&] { return m_servers.CountLines(kAuthLoginLine) > nLoginsBefore; }))
            return false;
        if (!WaitToSee(p, "server list", kStepLimit, [&](const CFrame& f) {
                return Shows(f, "SERVERLIST") && Shows(f, "Local") && !Shows(f, "LOGIN");
            }))
            return false;
        Shoot(p, "servers");
        if (!ClickAndSee(p, kServerX, kServerY, kMiddle, "channel page")) return false;
        Shoot(p, "channels");
        // The picked channel's notes and its connect button come up below the pictures a frame
        // or two after the click: the player clicks the button once he sees it.
        p.Click(kChannel2X, kChannel2Y);
        if (!WaitToSee(p, "the connect button", kStepLimit,
                       [&](const CFrame& f) { return Shows(f, "Connect", &kConnectButton); }))
            return false;
        Shoot(p, "channel-2");
        p.Click(kConnectX, kConnectY);
        if (!WaitForServers(p, "lobby login in channel 2", kStepLimit, [&] {
                const kvserver::LobbyUser u = m_servers.Player(strAccount);
                return u.nConnection >= 0 && u.nChannel == 2;
            }))
            return false;
        const CFrame before = p.Last();
        if (!WaitToSee(p, "room list", kStepLimit, [&](const CFrame& f) {
                return CountChanged(before, f, kMiddle, 24) * 20 > AreaPixels(kMiddle);
            }))
            return false;
        Shoot(p, "lists");
        return true;
    }

    // The room list's create button, and the form's OK: a room whose master the player is.
    bool MakeARoom(CPlayer& p) {
        if (!ClickAndSee(p, kCreateX, kButtonBarY, kMiddle, "create form")) return false;
        Shoot(p, "create");
        p.Click(kCreateOkX, kCreateOkY);
        if (!WaitForServers(p, "own room", kStepLimit, [&] {
                const kvserver::LobbyUser u = m_servers.Player("demo1");
                if (u.nRoom < 0) return false;
                m_nRoom = u.nRoom;
                return m_servers.RoomCopy(u.nRoom).nMaster == u.nSlot;
            }))
            return false;
        (void)p.Look();
        Shoot(p, "room");
        return true;
    }

    // The room shows as the list's first row: a double click joins, the ready button marks ready.
    bool JoinAndGetReady(CPlayer& p) {
        if (!WaitToSee(p, "the room in the list", kStepLimit,
                       [&](const CFrame& f) { return Shows(f, kRoomTitle); }))
            return false;
        Shoot(p, "room-listed");
        p.DoubleClick(kFirstRowX, kFirstRowY);
        kvserver::LobbyUser me;
        if (!WaitForServers(p, "joined the room", kStepLimit, [&] {
                me = m_servers.Player("demo2");
                return me.nRoom == m_nRoom && me.nSlot >= 0;
            }))
            return false;
        if (!WaitToSee(p, "the room lobby", kStepLimit, [&](const CFrame& f) {
                // The room settings panel beside the room lobby shows the kill limit.
                return Shows(f, (std::to_string(kRoomKillLimit) + " kills").c_str()) && Shows(f, "Demo1") &&
                       Shows(f, kRoomTitle);
            }))
            return false;
        Shoot(p, "joined");
        // The other side: a click on team B's header moves the player there, so the two
        // enter the round at their own teams' spawn points, facing each other.
        p.Click(kTeamBX, kTeamBY);
        if (!WaitForServers(p, "team B", kStepLimit, [&] {
                me = m_servers.Player("demo2");
                return me.nSlot >= 0 &&
                       m_servers.RoomCopy(m_nRoom).slots[static_cast<std::size_t>(me.nSlot)].nTeam == 1;
            }))
            return false;
        if (!WaitToSee(p, "in team B", kStepLimit,
                       [&](const CFrame& f) { return Shows(f, "Demo2", &kTeamBColumn); }))
            return false;
        Shoot(p, "team-b");
        p.Click(kReadyX, kButtonBarY);
        if (!WaitForServers(p, "ready", kStepLimit, [&] {
                return m_servers.RoomCopy(m_nRoom).slots[static_cast<std::size_t>(me.nSlot)].bReady;
            }))
            return false;
        (void)p.Look();
        Shoot(p, "ready");
        return true;
    }

    // The master's start button: the servers' game runs.
    bool Start(CPlayer& p) {
        if (!WaitToSee(p, "the partner in the room", kStepLimit,
                       [&](const CFrame& f) { return Shows(f, "Demo2"); }))
            return false;
        Shoot(p, "both-in-room");
        p.Click(kStartX, kButtonBarY);
        if (!WaitForServers(p, "game started", kStepLimit,
                            [&] { return m_servers.RoomCopy(m_nRoom).nState == 2; }))
            return false;
        return true;
    }

    // Whether the frame shows the text, in the interface's fonts.
    bool Shows(const CFrame& f, const char* szText, const RECT* pArea = nullptr) const {
        return f.Valid() && m_reader.Shows(f.Pixels(), f.nWidth, f.nHeight, szText, pArea);
    }

    // The spawn map by its own marks (never the world's grass alone).
    static bool SpawnMapShown(const CFrame& f) {
        return f.Valid() && client_test::SpawnMapShown({f.Pixels(), f.nWidth, f.nHeight});
    }

    // Both load the map and enter the round: each client asks for its soldier (0x7530 command 150)
    // and shows it: the arms and the weapon in hand low in the middle of the view.
    bool BothEnter() {
        const int nSlots[2] = {m_servers.Player("demo1").nSlot, m_servers.Player("demo2").nSlot};
        CPlayer* players[2] = {&m_a, &m_b};
        // The round opens with the spawn map beside the equipment: each picks his side's mark and
        // presses the spawn button (the round clock brings him in at the wave's end).
        // Both look in turn, since both maps open with the same wave.
        const int marks[2][2] = {{kSpawnAX, kSpawnAY}, {kSpawnBX, kSpawnBY}};
        bool bChosen[2] = {false, false};
        const auto deadline = PlayClock::now() + platform::testing::Scaled(kLoadLimit);
        while (!(bChosen[0] && bChosen[1]) && PlayClock::now() < deadline) {
            for (int n = 0; n < 2; ++n) {
                if (bChosen[n]) continue;
                const CFrame f = players[n]->Look();
                if (!SpawnMapShown(f)) continue;
                Shoot(*players[n], "spawn-map-at-the-start");
                players[n]->Click(marks[n][0], marks[n][1]);
                players[n]->Click(kSpawnButtonX, kSpawnButtonY);
                bChosen[n] = true;
            }
            std::this_thread::sleep_for(kLookInterval);
        }
        for (int n = 0; n < 2; ++n)
            if (!bChosen[n]) return Fail(*players[n], "spawn map at the round's start");
        for (int n = 0; n < 2; ++n) {
            const std::string strRespawn =
                "30000 " + std::to_string(nSlots[n]) + " " + std::to_string(m_nRoom) + " 2 150 ";
            if (!WaitForServers(*players[n], "soldier asked for", kLoadLimit,
                                [&] { return m_servers.CountLines(strRespawn) > 0; }))
                return false;
        }
        for (CPlayer* p : players) {
            // The sky above the world, and the arms low in the middle in the team's colour: team
            // A's blue, team B's green.
            const auto arms = p == &m_a ? &ArmsColoured : &GreenArms;
            if (!WaitToSee(*p, "own soldier in the round", kStepLimit, [&](const CFrame& f) {
                    return CountWhere(f, kSkyBand, Sky) * 10 > AreaPixels(kSkyBand) * 7 &&
                           CountWhere(f, kHeldWeapon, arms) * 50 > AreaPixels(kHeldWeapon);
                }))
                return false;
            Shoot(*p, "in-the-round");
        }
        return true;
    }

    // Each sees the other's soldier across the crate, in his team's uniform: A sees team B's green
    // camouflage, B team A's blue (no name tag stands over a soldier of the other team).
    bool SeeEachOther() {
        const std::pair<CPlayer*, bool (*)(std::uint32_t)> sights[2] = {{&m_a, &CamouflageGreen},
                                                                        {&m_b, &UniformBlue}};
        for (const auto& [p, uniform] : sights) {
            if (!LookAround(*p, uniform)) return false;
            Shoot(*p, "sees-the-other");
        }
        return true;
    }

    // Where the pixels of the other soldier's uniform lie, when there are enough of them.
    struct CSighting {
        bool bSeen = false;
        int x = 0, y = 0;    // their middle
        int nPixels = 0;     // how many there are in the band
        int x0 = 0, x1 = 0;  // the columns the uniform fills on from the band either way
    };
    // The densest 40 pixels wide band of the uniform's colour is the soldier (the pine beside the
    // crate is of a like green, but smaller); his middle is that of the band's pixels.
    static CSighting Sight(const CFrame& f, bool (*uniform)(std::uint32_t)) {
        constexpr int kBand = 40;
        std::vector<int> columns(static_cast<std::size_t>(kGroundView.x1), 0);
        for (int y = kGroundView.y0; y < kGroundView.y1; ++y)
            for (int x = kGroundView.x0; x < kGroundView.x1; ++x)
                columns[static_cast<std::size_t>(x)] += uniform(f.At(x, y)) ? 1 : 0;
        int nBest = 0, xBest = 0, nWindow = 0;
        for (int x = 0; x < kGroundView.x1; ++x) {
            nWindow += columns[static_cast<std::size_t>(x)];
            if (x >= kBand) nWindow -= columns[static_cast<std::size_t>(x - kBand)];
            if (nWindow > nBest) {
                nBest = nWindow;
                xBest = x + 1 - kBand;
            }
        }
        CSighting s;
        if (nBest <= kSoldierPixels) return s;
        long long nSumX = 0, nSumY = 0;
        int n = 0;
        for (int y = kGroundView.y0; y < kGroundView.y1; ++y)
            for (int x = std::max(0, xBest); x < xBest + kBand; ++x)
                if (uniform(f.At(x, y))) {
                    nSumX += x;
                    nSumY += y;
                    ++n;
                }
        s.bSeen = n > 0;
        s.nPixels = n;
        s.x = n > 0 ? static_cast<int>(nSumX / n) : 0;
        s.y = n > 0 ? static_cast<int>(nSumY / n) : 0;
        // A soldier a step or two away is much wider than the band, which may hold his arm: his
        // whole width is the run of columns his uniform shows in.
        s.x0 = std::max(0, xBest);
        s.x1 = std::min(kGroundView.x1, xBest + kBand);
        while (s.x0 > 0 && columns[static_cast<std::size_t>(s.x0 - 1)] >= kUniformColumnPixels) --s.x0;
        while (s.x1 < kGroundView.x1 && columns[static_cast<std::size_t>(s.x1)] >= kUniformColumnPixels)
            ++s.x1;
        return s;
    }

    // The player looks for the other soldier, turning with the mouse to the right while he is not
    // in view (a search's turn a look: he stays in view for several looks once he comes into it);
    // true once he is.
    // Near the other soldier, bFace asks for his face above the uniform as well (the pine by his
    // spawn point is of his uniform's green).
    bool LookAround(CPlayer& p, bool (*uniform)(std::uint32_t), bool bFace = false) {
        // A whole turn may be needed, a few looks a second on a slow machine.
        const auto deadline = PlayClock::now() + platform::testing::Scaled(kLoadLimit);
        while (PlayClock::now() < deadline) {
            const CFrame f = p.Look();
            const CSighting s = f.Valid() ? Sight(f, uniform) : CSighting{};
            if (s.bSeen && (!bFace || HeadAbove(f, s).bSeen)) return true;
            p.Turn(kSearchCounts, 0);
            std::this_thread::sleep_for(kLookInterval);
        }
        return Fail(p, "the other soldier in sight");
    }

    // The player turns with the mouse until the other soldier's middle stands under the
    // crosshair (the middle of the screen), looking around first when he is out of view.
    bool Aim(CPlayer& p, bool (*uniform)(std::uint32_t)) {
        const auto deadline = PlayClock::now() + platform::testing::Scaled(kStepLimit);
        int nSteady = 0;
        while (PlayClock::now() < deadline) {
            const CFrame f = p.Look();
            const CSighting s = f.Valid() ? Sight(f, uniform) : CSighting{};
            if (!s.bSeen) {
                nSteady = 0;
                p.Turn(kSearchCounts, 0);
            } else {
                const int dx = s.x - 512, dy = s.y - 384;
                if (std::abs(dx) <= kAimSlack && std::abs(dy) <= kAimSlack) {
                    if (++nSteady >= 2) return true;  // two looks alike: the view has settled
                } else {
                    nSteady = 0;
                    p.Turn(std::clamp(dx / 3, -kSweepCounts, kSweepCounts),
                           std::clamp(dy / 3, -kSweepCounts, kSweepCounts));
                }
            }
            std::this_thread::sleep_for(kLookInterval);
        }
        return Fail(p, "aimed at the other soldier");
    }

    // The player turns with the mouse until the car's paint stands in the middle of his view
    // (turning nSearchCounts a look while it shows nowhere: right, or left where negative), within
    // nSlack pixels across.
    bool FaceTheCar(CPlayer& p, const char* szStep, int nSlack, int nSearchCounts = kSearchCounts) {
        const auto deadline = PlayClock::now() + platform::testing::Scaled(kLoadLimit);
        while (PlayClock::now() < deadline) {
            const CFrame f = p.Look();
            const CCarSighting s = SightTheCar(f);
            if (s.nPixels < kCarPixels) {
                p.Turn(nSearchCounts, 0);
            } else {
                // A count turns the view by a little less than a pixel across: a turn of dx
                // counts brings the paint most of the way to the middle without passing it.
                const int dx = s.x - 512, dy = s.y - 384;
                if (std::abs(dx) <= nSlack && std::abs(dy) <= 120) return true;
                p.Turn(std::clamp(dx, -kSearchCounts, kSearchCounts),
                       std::abs(dy) > 120 ? std::clamp(dy / 3, -kSweepCounts, kSweepCounts) : 0);
            }
            std::this_thread::sleep_for(kLookInterval);
        }
        return Fail(p, szStep);
    }

    // Two looks a moment apart that hardly differ in the area: the view has come to rest.
    bool WaitForRest(CPlayer& p, const char* szStep, const CArea& area, CFrame* pRest) {
        const auto deadline = PlayClock::now() + platform::testing::Scaled(kStepLimit);
        CFrame previous = p.Look();
        while (PlayClock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            const CFrame f = p.Look();
            const int n = CountChanged(previous, f, area, 40);
            if (n >= 0 && n <= 250) {
                if (pRest != nullptr) *pRest = f;
                return true;
            }
            previous = f;
        }
        return Fail(p, szStep);
    }

    // Two looks a moment apart that show the car's paint in the same place and of the same size:
    // the car stands still in the player's view (the clouds above it drift on).
    bool WaitForCarAtRest(CPlayer& p, const char* szStep, CFrame* pRest) {
        const auto deadline = PlayClock::now() + platform::testing::Scaled(kStepLimit);
        CCarSighting previous = SightTheCar(p.Look());
        while (PlayClock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            const CFrame f = p.Look();
            const CCarSighting s = SightTheCar(f);
            if (s.nPixels >= kCarPixels && previous.nPixels >= kCarPixels &&
                std::abs(s.x - previous.x) <= 2 && std::abs(s.y - previous.y) <= 2 &&
                std::abs(s.nPixels - previous.nPixels) * 50 <= previous.nPixels) {
                *pRest = f;
                return true;
            }
            previous = s;
        }
        return Fail(p, szStep);
    }

    // Whether the car stands elsewhere in the view than it stood: its paint's middle moved, or
    // there is much more or less of it (it came nearer or went farther).
    static bool CarMoved(const CCarSighting& before, const CCarSighting& now) {
        if (before.nPixels < kCarPixels || now.nPixels < kCarPixels) return false;
        const bool bShifted = std::abs(now.x - before.x) + std::abs(now.y - before.y) > 30;
        const bool bResized = now.nPixels * 4 < before.nPixels * 3 || now.nPixels * 3 > before.nPixels * 4;
        return bShifted || bResized;
    }

    // A drives the car and B sees it move. B turns to the car at the north-east corner and keeps
    // still while A drives, so what changes in his view is the world's doing. A turns to it, walks
    // up to it and gets in with F while the crosshair is on its paint; the servers hear the ask and
    // his view is the driver's, with the vehicle's panel. A holds W for a moment: the scenery
    // moves past in A's view, and the car rolls off in B's (its paint stands elsewhere there).
    // Once the car has stopped, B follows it with his eyes and finds it standing farther off. A gets out with
    // F and takes the carbine back (key 2); the servers hear the ask to leave and keep the car's resting
    // place; A walks back towards B.
    bool DriveTheCar() {
        const std::size_t nA = SlotOf("demo1");
        const std::string strPrefix = "30000 " + std::to_string(nA) + " " + std::to_string(m_nRoom) + " 2 ";
        const std::string strRide = strPrefix + "200 ", strLeave = strPrefix + "202 ";
        // B faces A's spawn to the south; the car stands east of him, on his left.
        if (!FaceTheCar(m_b, "B facing the car", 60, -kSearchCounts)) return false;
        Shoot(m_b, "sees-the-car");
        if (!FaceTheCar(m_a, "A facing the car", 40)) return false;
        Shoot(m_a, "faces-the-car");
        // He walks up to it a few steps at a time (W held for a moment), keeping it ahead, until
        // it fills a good part of his view: near enough to get in, not pressed against it.
        const bool bThere = WaitToSee(m_a, "at the car", kStepLimit, [&](const CFrame& f) {
            const CCarSighting s = SightTheCar(f);
            if (s.nPixels * 100 >= AreaPixels(kWorldView) * 15) return true;
            if (s.nPixels >= kCarPixels)
                m_a.Turn(std::clamp((s.x - 512) / 3, -kSweepCounts, kSweepCounts), 0);
            m_a.Down('W');
            std::this_thread::sleep_for(kStride);
            m_a.Up('W');
            return false;
        });
        if (!bThere) return false;
        Shoot(m_a, "at-the-car");
        // The car's motion is the driver's client's to work out: its display runs faster from
        // getting in to getting out.
        const CPlayer::CFramePace driving(m_a, kDrivingFrameInterval);
        const int nRideAsks = m_servers.CountLines(strRide);
        const auto aimed = [&](const CFrame& f) {
            if (CountWhere(f, CArea{492, 364, 532, 404}, CarPaint) * 10 >= 1600 * 6) return true;
            const CCarSighting s = SightTheCar(f);
            if (s.nPixels >= kCarPixels)
                m_a.Turn(std::clamp((s.x - 512) / 3, -kSweepCounts, kSweepCounts),
                         std::clamp((s.y - 384) / 3, -kSweepCounts, kSweepCounts));
            return false;
        };
        // F, aimed at the car, gets him in where it is within his reach. A slow machine moves him
        // less a stride, so the car can fill his view from a little beyond it: when the servers
        // have no ask after a while, he takes a longer stride, aims again and presses F again.
        bool bAsked = false;
        for (int nPress = 1; nPress <= kRidePresses && !bAsked; ++nPress) {
            if (nPress > 1) {
                m_a.Down('W');
                std::this_thread::sleep_for(kStride * 2);
                m_a.Up('W');
            }
            if (!WaitToSee(m_a, "aimed at the car", kStepLimit, aimed)) return false;
            m_a.Press('F');
            const auto asked = [&] { return m_servers.CountLines(strRide) > nRideAsks; };
            bAsked = nPress < kRidePresses ? ServersHold(kRideWatch, asked)
                                           : WaitForServers(m_a, "the ask to get in", kStepLimit, asked);
        }
        if (!bAsked || !WaitToSee(m_a, "in the car", kStepLimit, Riding)) return false;
        CFrame parked;
        if (!WaitForRest(m_a, "the driver's view at rest", kDriverView, &parked)) return false;
        Shoot(m_a, "in-the-car");
        // What B sees of the car with A in it, before it rolls.
        CFrame bParked;
        if (!WaitForCarAtRest(m_b, "the car at rest in B's view", &bParked)) return false;
        const CCarSighting before = SightTheCar(bParked);
        Shoot(m_b, "the-car-parked");
        // The throttle, held for a moment and let go on time (a look at a slow frame takes longer
        // than the moment: held until one came back, the car ran on to the map's edge): the
        // scenery has moved past in A's view, and the car rolls off in B's. Where frames are
        // longer than the moment, the game may see the key go down and up within one frame, or
        // the car creeps a little way only (a frame longer than a fifth of a second moves nothing
        // in the world): he presses again, each time a moment longer, until B sees it roll off.
        bool bDriven = false, bRolledOff = false;
        for (int nPress = 1; nPress <= kThrottlePresses && !bRolledOff; ++nPress) {
            m_a.Down('W');
            std::this_thread::sleep_for(kThrottle * nPress);
            m_a.Up('W');
            auto deadline = PlayClock::now() + platform::testing::Scaled(kThrottleWatch);
            while (!bDriven && PlayClock::now() < deadline) {
                const CFrame f = m_a.Look();
                bDriven = f.Valid() && Riding(f) && CountChanged(parked, f, kDriverView, 40) > 1000;
                if (bDriven)
                    Shoot(m_a, "driving");
                else
                    std::this_thread::sleep_for(kLookInterval);
            }
            if (!bDriven) continue;
            deadline = PlayClock::now() +
                       platform::testing::Scaled(nPress < kThrottlePresses ? kThrottleWatch : kStepLimit);
            while (!bRolledOff && PlayClock::now() < deadline) {
                const CFrame f = m_b.Look();
                bRolledOff = f.Valid() && CarMoved(before, SightTheCar(f));
                if (!bRolledOff) std::this_thread::sleep_for(kLookInterval);
            }
        }
        if (!bDriven) return Fail(m_a, "the scenery moving past A");
        if (!bRolledOff) return Fail(m_b, "the car moving in B's view");
        Shoot(m_b, "the-car-moving");
        // The car rolls to a stop, for A and where B sees it.
        if (!WaitForRest(m_a, "the car stopped", kDriverView, nullptr)) return false;
        // B follows it with his eyes, and finds it standing still farther off than it stood.
        CFrame bStopped;
        if (!FaceTheCar(m_b, "B facing the car again", 200) ||
            !WaitForCarAtRest(m_b, "the car at rest again in B's view", &bStopped))
            return false;
        if (SightTheCar(bStopped).nPixels * 4 > before.nPixels * 3)
            return Fail(m_b, "the car resting farther off in B's view");
        Shoot(m_b, "the-car-moved");
        // Out again, and the carbine back in hand.
        const int nLeaveAsks = m_servers.CountLines(strLeave);
        m_a.Press('F');
        if (!WaitForServers(m_a, "the ask to get out", kStepLimit,
                            [&] { return m_servers.CountLines(strLeave) > nLeaveAsks; }) ||
            !WaitToSee(m_a, "out of the car", kStepLimit, [](const CFrame& f) { return !Riding(f); }))
            return false;
        Shoot(m_a, "out-of-the-car");
        // The car's rider reports where it came to rest once it stands still; the servers keep it
        // for the game.
        if (!WaitForServers(m_a, "the car's resting place reported", kStepLimit, [&] {
                const kvserver::Room room = m_servers.RoomCopy(m_nRoom);
                return std::any_of(room.unitStates.begin(), room.unitStates.end(),
                                   [&](const kvserver::UnitState& s) { return s.nUnit == kCarUnit; });
            }))
            return false;
        const CFrame out = m_a.Last();
        m_a.Press('2');
        if (!WaitToSee(m_a, "the carbine in hand", kStepLimit, [&](const CFrame& f) {
                return CountChanged(out, f, kWeaponName, 40) > 40 &&
                       CountWhere(f, kHeldWeapon, ArmsColoured) * 50 > AreaPixels(kHeldWeapon);
            }))
            return false;
        Shoot(m_a, "carbine-again");
        // The car took him away from B: he walks back towards him, as near as he stood.
        if (!WalkTowards(m_a, &CamouflageGreen, kNearSoldierPixels)) return false;
        Shoot(m_a, "back-near-the-other");
        return true;
    }

    // The player walks towards the other soldier a few steps at a time, turning to keep him ahead,
    // until his uniform shows with at least nPixels pixels: longer strides while the soldier shows
    // with less than a third of them (farther than about 1.7 times the distance wanted). W is never
    // held across a look, so a slow frame does not carry him past the other.
    bool WalkTowards(CPlayer& p, bool (*uniform)(std::uint32_t), int nPixels) {
        const auto deadline = PlayClock::now() + platform::testing::Scaled(kLoadLimit);
        while (PlayClock::now() < deadline) {
            const CFrame f = p.Look();
            const CSighting s = f.Valid() ? Sight(f, uniform) : CSighting{};
            if (!s.bSeen) {
                p.Turn(kSearchCounts, 0);
            } else if (s.nPixels >= nPixels) {
                return true;
            } else {
                p.Turn(std::clamp((s.x - 512) / 3, -kSweepCounts, kSweepCounts), 0);
                p.Down('W');
                std::this_thread::sleep_for(s.nPixels * 3 < nPixels ? 3 * kStride : kStride);
                p.Up('W');
            }
            std::this_thread::sleep_for(kLookInterval);
        }
        return Fail(p, "walked back to the other soldier");
    }

    // The slots of the two players in the room.
    [[nodiscard]] std::size_t SlotOf(const char* szAccount) {
        return static_cast<std::size_t>(m_servers.Player(szAccount).nSlot);
    }

    // A walks up to a few steps from B, aims at him and takes the carbine (key 2). A short pull of
    // the trigger (held for one frame) until a round strikes: the servers take the zone's damage off
    // B's health, and B's health bar falls while he is still in the world. Then A fires on until B
    // dies. B keeps coming back at the same point, so A fights the rest of the game from here.
    bool ShootTheOther() {
        if (!WalkTowards(m_a, &CamouflageGreen, kFightingSoldierPixels) || !Aim(m_a, &CamouflageGreen))
            return false;
        m_a.Press('2');
        const CFrame healthy = m_b.Look();
        Shoot(m_b, "healthy");
        if (!Aim(m_a, &CamouflageGreen)) return false;
        Shoot(m_a, "aimed");
        const std::size_t nB = SlotOf("demo2");
        int nHealth = 1000;
        const auto deadline = PlayClock::now() + platform::testing::Scaled(kStepLimit);
        while (nHealth == 1000 && PlayClock::now() < deadline) {
            m_a.Trigger(true);
            (void)m_a.Look();
            m_a.Trigger(false);
            // A round that missed is pulled for again once the servers have had the time to hear
            // of a hit.
            const auto heard = PlayClock::now() + std::chrono::seconds(2);
            while (PlayClock::now() < heard && nHealth == 1000) {
                nHealth = m_servers.RoomCopy(m_nRoom).slots[nB].nHealth;
                std::this_thread::sleep_for(kLookInterval);
            }
        }
        Shoot(m_a, "firing");
        // The zones take 500 (head), 250 (trunk) or 150 (limbs) a round.
        if (nHealth == 1000 || nHealth <= 0 || (1000 - nHealth) % 50 != 0) return Fail(m_a, "B hit");
        // B, still in the world, sees one of his bars shorter than when he was whole.
        const int nWholeLit[2] = {LitPixels(healthy, kHealthBarRows[0]),
                                  LitPixels(healthy, kHealthBarRows[1])};
        if (!WaitToSee(m_b, "health bar fallen", kStepLimit, [&](const CFrame& f) {
                return CountWhere(f, kSkyBand, Sky) * 10 > AreaPixels(kSkyBand) * 7 &&
                       (LitPixels(f, kHealthBarRows[0]) < nWholeLit[0] ||
                        LitPixels(f, kHealthBarRows[1]) < nWholeLit[1]);
            }))
            return false;
        Shoot(m_b, "hit");
        return KillTheOther(1);
    }

    // The seconds since the last respawn wave of the round's clock: the servers' clock ticks once a
    // second, and the clients bring the dead back each eleventh tick.
    int SecondsIntoWave() {
        const kvserver::Room room = m_servers.RoomCopy(m_nRoom);
        if (room.dwNextClockMs == 0) return -1;
        return static_cast<int>(((room.dwNextClockMs - 1000u - room.dwRoundStartMs) / 1000u) % kWaveSeconds);
    }

    // A fires short bursts at B until the servers count B's nth death and A's nth kill: a pull of
    // the trigger while B's face stands under the crosshair, and a look between two, whose sight
    // of B turns the aim back onto him where the kick lifted or shifted it. A soldier just
    // back is protected for a few seconds (his tint shows it): A keeps his aim on him and holds
    // his fire until that has run out, or he would empty his magazines into him. He never aims
    // while B is down (he would follow the falling body to the ground), and where B shows nowhere
    // he looks for him at the horizon first. The first time, A waits for a respawn wave to have
    // just passed, as a player waits for his moment: B then has the most of the wave's seconds to
    // choose his point on the spawn map; so does he each time while B has not yet come back that
    // way.
    bool KillTheOther(int nth) {
        const std::size_t nA = SlotOf("demo1"), nB = SlotOf("demo2");
        m_nReturnsOfB = m_servers.CountLines(RespawnLine(nB));
        if (nth == 1 && !Aim(m_a, &CamouflageGreen)) return false;
        if (nth == 1 || !m_bBackThroughTheMap) {
            if (!WaitForServers(m_a, "B no longer protected", kStepLimit,
                                [&] { return m_servers.ProtectionLeftMs(m_nRoom, nB) == 0; }) ||
                !WaitForServers(m_a, "a respawn wave just passed", kStepLimit, [&] {
                    const int n = SecondsIntoWave();
                    return n >= 0 && n <= 1;
                }))
                return false;
        }
        if (nth == 1) {
            // The kill lists' red before the kill, in the last frames each player saw.
            m_nKillListRed[0] = CountWhere(m_a.Last(), kKillList, KillListRed);
            m_nKillListRed[1] = CountWhere(m_b.Last(), kKillList, KillListRed);
        }
        // What A saw and did, for a fight that does not end in time.
        int nLooks = 0, nFaces = 0, nPulls = 0, nLastDx = 0, nLastDy = 0;
        int nLastFaceLook = -kFaceMemoryLooks - 1;  // the last look that saw B's face
        // The looks that show B's face, a few from the start and then every tenth, with where the
        // face stood: shown with the failure, so a fight that went wrong can be followed.
        std::vector<std::pair<std::string, CFrame>> trail;
        const CPlayer::CFramePace waitingAfterwards(m_a, kWaitingFrameInterval);
        const auto deadline = PlayClock::now() + platform::testing::Scaled(kStepLimit);
        while (PlayClock::now() < deadline) {
            const kvserver::Room room = m_servers.RoomCopy(m_nRoom);
            if (room.slots[nB].nDeaths >= nth && room.slots[nA].nKills >= nth)
                // B sees the first kill before he opens the spawn map, whose equipment grid covers
                // the list.
                return nth != 1 || SeeTheKill(m_b, m_nKillListRed[1]);
            const bool bProtected = m_servers.ProtectionLeftMs(m_nRoom, nB) > 0;
            // While B can be hit A's display runs faster: a look and a pull come sooner, so the
            // moment between B's protection running out and the next wave is enough for a kill.
            m_a.Pace(bProtected ? kWaitingFrameInterval : kFightingFrameInterval);
            const CFrame f = m_a.Look();
            if (!f.Valid()) continue;
            ++nLooks;
            if (!KeepAGunInHand(f)) return false;
            // The pine by B's spawn point is of his uniform's green: a soldier shows his face
            // above it.
            const CSighting s = Sight(f, &CamouflageGreen);
            const CSighting head = s.bSeen ? HeadAbove(f, s) : CSighting{};
            if (!head.bSeen) {
                // Too little of his face shows at times (he turns it away, or its side is in
                // shadow) while his uniform is where it was: just after a look that saw his face A
                // turns towards the uniform, where a turn away to look for him would throw the aim
                // off by half the view.
                if (s.bSeen && nLooks - nLastFaceLook <= kFaceMemoryLooks)
                    m_a.Turn(std::clamp((s.x - 512) / 3, -kSweepCounts, kSweepCounts), 0);
                else if (!bProtected)
                    Search(m_a, f);
                std::this_thread::sleep_for(kLookInterval);
                continue;
            }
            const int dx = head.x - 512, dy = head.y - 384;
            ++nFaces;
            nLastFaceLook = nLooks;
            nLastDx = dx;
            nLastDy = dy;
            if (nFaces <= 4 || nFaces % 10 == 0)
                trail.emplace_back("fight-look-" + std::to_string(nLooks) + "-face-" + std::to_string(dx) +
                                       "," + std::to_string(dy),
                                   f);
            if (std::abs(dx) > kAimSlack || std::abs(dy) > kAimSlack)
                m_a.Turn(std::clamp(dx / 3, -kSweepCounts, kSweepCounts),
                         std::clamp(dy / 3, -kSweepCounts, kSweepCounts));
            if (!bProtected && std::abs(dx) <= kFireSlackX && std::abs(dy) <= kHeadSlackY) {
                ++nPulls;
                m_a.Trigger(true);
                (void)m_a.Look();
                m_a.Trigger(false);
            } else {
                std::this_thread::sleep_for(kLookInterval);
            }
        }
        const kvserver::RoomSlot b = m_servers.RoomCopy(m_nRoom).slots[nB];
        for (auto& look : trail)
            m_shots.emplace_back(std::to_string(m_shots.size() + 1) + "-A-" + look.first, look.second);
        return Fail(m_a, nth == 1 ? "B killed" : "B killed again",
                    " (" + std::to_string(nLooks) + " looks, B's face in " + std::to_string(nFaces) +
                        ", the last " + std::to_string(nLastDx) + "," + std::to_string(nLastDy) +
                        " off the crosshair; " + std::to_string(nPulls) + " pulls; B's health " +
                        std::to_string(b.nHealth) + ")");
    }

    // The soldier's face above his uniform's middle: the highest skin within his width there, and
    // its middle across. A round in the head takes twice what one in the trunk takes. Not seen
    // where too little of it shows (he is far off, or faces away).
    static CSighting HeadAbove(const CFrame& f, const CSighting& body) {
        CSighting head;
        const int x0 = std::max(0, std::min(body.x - kHeadSearchHalfWidth, body.x0));
        const int x1 = std::min(static_cast<int>(f.nWidth), std::max(body.x + kHeadSearchHalfWidth, body.x1));
        int yTop = -1;
        for (int y = kWorldView.y0; y < body.y && yTop < 0; ++y)
            for (int x = x0; x < x1 && yTop < 0; ++x)
                if (Skin(f.At(x, y))) yTop = y;
        if (yTop < 0) return head;
        long long nSumX = 0;
        int n = 0;
        for (int y = yTop; y < std::min(body.y, yTop + kFaceRows); ++y)
            for (int x = x0; x < x1; ++x)
                if (Skin(f.At(x, y))) {
                    nSumX += x;
                    ++n;
                }
        if (n < kFacePixels) return head;
        head.bSeen = true;
        head.nPixels = n;
        head.x = static_cast<int>(nSumX / n);
        head.y = yTop + kFaceRows / 2;
        return head;
    }

    // The player looks for a soldier who shows nowhere in his view: towards the horizon first,
    // where the view shows mostly ground or mostly sky, then round to the right.
    static void Search(CPlayer& p, const CFrame& f) {
        if (CountWhere(f, kSkyBand, Sky) * 10 < AreaPixels(kSkyBand) * 3)
            p.Turn(0, -kSweepCounts);  // the ground fills the view's top: up
        else if (CountWhere(f, kLowView, Sky) * 2 > AreaPixels(kLowView))
            p.Turn(0, kSweepCounts);  // the sky fills its bottom: down
        else
            p.Turn(kSearchCounts, 0);
    }

    // The weapon panel shows the rounds of a gun under its name; a knife has none to show. A gun
    // whose magazines have all been fired leaves the knife in A's hand: he takes the rifle of his
    // third slot (key 3), once; with that dry as well he has no gun left. The panel must show for
    // that: its health bar lit (a frame without the panel, a black one among them, shows no
    // round counts either and tells nothing of them). The panel names the knife as soon as the
    // soldier starts putting the carbine away, and a weapon asked for before that change is over
    // is not taken: A waits until he holds the knife before he presses for the rifle.
    bool KeepAGunInHand(const CFrame& f) {
        if (CountWhere(f, kRoundCounts, CountInk) > 0 || LitPixels(f, kHealthBarRows[0]) == 0) return true;
        if (m_bRifleTaken) return Fail(m_a, "a gun with rounds in A's hand");
        m_bRifleTaken = true;
        Shoot(m_a, "carbine-dry");
        if (!WaitForTheKnife()) return false;
        Shoot(m_a, "knife");
        m_a.Press('3');
        if (!WaitToSee(m_a, "the rifle in hand", kStepLimit,
                       [](const CFrame& g) { return CountWhere(g, kRoundCounts, CountInk) > 0; }))
            return false;
        Shoot(m_a, "rifle");
        return true;
    }

    // The knife in A's hand: the panel shows no round counts, his arms show low in the middle of
    // his view, and his hands stand still over kHandsAtRestLooks looks in a row (a weapon change
    // moves them: the carbine goes down out of the view, then the knife comes up).
    bool WaitForTheKnife() {
        CFrame previous;
        int nStill = 0;
        return WaitToSee(m_a, "the knife in hand", kStepLimit, [&](const CFrame& f) {
            const int nChanged = CountChanged(previous, f, kHeldWeapon, 40);
            const bool bStill =
                CountWhere(f, kRoundCounts, CountInk) == 0 && LitPixels(f, kHealthBarRows[0]) > 0 &&
                CountWhere(f, kHeldWeapon, ArmsColoured) * 50 > AreaPixels(kHeldWeapon) && nChanged >= 0 &&
                nChanged * 100 <= AreaPixels(kHeldWeapon) * kHandsAtRestPercent;
            nStill = bStill ? nStill + 1 : 0;
            previous = f;
            return nStill >= kHandsAtRestLooks;
        });
    }

    // The fight on after the score board: B comes back and A kills him again, until A's kills
    // reach the room's limit. B takes the road through the spawn map until he has once been back
    // that way; from then on he waits, and the round's clock brings him back at his point.
    bool FightToTheKillLimit() {
        // Once B has been back through his spawn map nobody looks at his screen until the game
        // is over; his client plays on at the slower pace.
        std::unique_ptr<CPlayer::CFramePace> pUnwatched;
        for (int nth = 2; nth <= kRoomKillLimit; ++nth) {
            if (m_bBackThroughTheMap && pUnwatched == nullptr)
                pUnwatched = std::make_unique<CPlayer::CFramePace>(m_b, kUnwatchedFrameInterval);
            if (!KillTheOther(nth)) return false;
            if (nth < kRoomKillLimit && !ComeBack(nth)) return false;
        }
        if (!m_bBackThroughTheMap) return Fail(m_b, "back through the spawn map once");
        return true;
    }

    // The respawn ask of the room's slot (0x7530 command 150).
    [[nodiscard]] std::string RespawnLine(std::size_t nSlot) const {
        return "30000 " + std::to_string(nSlot) + " " + std::to_string(m_nRoom) + " 2 150 ";
    }

    // The kill in the player's kill list at the top left of the display: its line names the
    // killer and the victim, the name of the side other than the player's own in red (B's for A,
    // A's for B), where before the kill there was none of that red.
    bool SeeTheKill(CPlayer& p, int nRedBefore) {
        if (!WaitToSee(p, "the kill in the kill list", kStepLimit, [&](const CFrame& f) {
                return CountWhere(f, kKillList, KillListRed) >= nRedBefore + kKillNamePixels;
            }))
            return false;
        Shoot(p, "kill-list");
        return true;
    }

    // The row of a board (the score board, the result window) that names the player, read off the
    // frame: the name stands in the middle of its 152 pixels wide cell, 56 right of the row's left
    // edge; kills, deaths and the score ("%dp") stand in their columns to the right of it.
    bool RowShows(const CFrame& f, const char* szName, const RECT& side, int nKills, int nDeaths,
                  int nScore) const {
        if (!f.Valid()) return false;
        const client_test::CFrameTextMatch name =
            m_reader.Find(f.Pixels(), f.nWidth, f.nHeight, szName, &side);
        if (!name.bFound) return false;
        const int nLeft = name.x + name.nWidth / 2 - 56 - 76;
        const LONG y0 = name.y - 8, y1 = name.y + name.nHeight + 8;
        const RECT kills{nLeft + 204, y0, nLeft + 240, y1};
        const RECT deaths{nLeft + 234, y0, nLeft + 269, y1};
        const RECT score{nLeft + 296, y0, nLeft + 396, y1};
        return Shows(f, std::to_string(nKills).c_str(), &kills) &&
               Shows(f, std::to_string(nDeaths).c_str(), &deaths) &&
               Shows(f, (std::to_string(nScore) + "p").c_str(), &score);
    }

    // A opens the score board with Tab: his row and B's show the kills, deaths and scores the
    // servers hold; Tab again closes it over the world.
    bool ScoreBoard(const char* szShot) {
        const std::size_t nA = SlotOf("demo1"), nB = SlotOf("demo2");
        const kvserver::Room room = m_servers.RoomCopy(m_nRoom);
        const kvserver::RoomSlot a = room.slots[nA], b = room.slots[nB];
        m_a.Press(VK_TAB);
        if (!WaitToSee(m_a, szShot, kStepLimit, [&](const CFrame& f) {
                return RowShows(f, "Demo1", kScoreBoardArea, a.nKills, a.nDeaths,
                                a.nKills * kPointsPerKill) &&
                       RowShows(f, "Demo2", kScoreBoardArea, b.nKills, b.nDeaths, b.nKills * kPointsPerKill);
            }))
            return false;
        Shoot(m_a, szShot);
        m_a.Press(VK_TAB);
        // Closed, the board leaves the world and the display's panels, which it hid: the weapon
        // panel's round counts show again (the player may stand close before the other soldier,
        // whose uniform then fills much of the sky).
        return WaitToSee(m_a, "score board closed", kStepLimit, [&](const CFrame& f) {
            return !Shows(f, "Demo1", &kScoreBoardArea) && CountWhere(f, kRoundCounts, CountInk) > 0;
        });
    }

    // B, dead after A's nth kill, comes back. Until he has once come back through his spawn map he
    // waits for it (it opens by itself a few seconds after his death; in this room's mode Tab
    // only shows the score board), clicks his side's mark and the spawn button, and sees his own
    // soldier again. The round's clock brings a dead soldier with a chosen point back at its next
    // wave by itself: on a slow machine that can come before his map shows, and he tries again at
    // his next death. At the first kill A meanwhile sees it in his own kill list. Either way the
    // servers hear B's soldier asked for again and hold him whole.
    bool ComeBack(int nth) {
        const std::size_t nB = SlotOf("demo2");
        const auto back = [&] {
            return m_servers.CountLines(RespawnLine(nB)) > m_nReturnsOfB &&
                   m_servers.RoomCopy(m_nRoom).slots[nB].nHealth == 1000;
        };
        if (m_bBackThroughTheMap) return WaitForServers(m_b, "B back with the wave", kStepLimit, back);
        // After the first kill B has seen it in his kill list; after a later one he sees himself
        // down: his health bar is empty, or gone with the display's panels. Where the wave brought
        // him back before a look of his caught that (A's kill came late in the wave), the spawn
        // map's road waits for his next death.
        if (nth != 1) {
            bool bBack = false;
            if (!WaitToSee(m_b, "B down", kStepLimit, [&](const CFrame& f) {
                    bBack = back();
                    return bBack || LitPixels(f, kHealthBarRows[0]) == 0;
                }))
                return false;
            if (bBack) return true;
        }
        bool bKillSeen = nth != 1, bMap = false, bRaced = false;
        const auto deadline = PlayClock::now() + platform::testing::Scaled(kStepLimit);
        while (!((bMap || bRaced) && bKillSeen) && PlayClock::now() < deadline) {
            if (!bMap && !bRaced) {
                const CFrame f = m_b.Look();
                if (SpawnMapShown(f)) {
                    Shoot(m_b, "spawn-map");
                    m_b.Click(kSpawnBX, kSpawnBY);
                    m_b.Click(kSpawnButtonX, kSpawnButtonY);
                    bMap = true;
                } else {
                    bRaced = back();
                }
            }
            if (!bKillSeen) {
                const CFrame f = m_a.Look();
                bKillSeen = CountWhere(f, kKillList, KillListRed) >= m_nKillListRed[0] + kKillNamePixels;
                if (bKillSeen) Shoot(m_a, "kill-list");
            }
            std::this_thread::sleep_for(kLookInterval);
        }
        if (!bKillSeen) return Fail(m_a, "the kill in the kill list");
        if (!bMap && !bRaced) return Fail(m_b, "spawn map");
        if (!WaitForServers(m_b, "back in the round", kStepLimit, back)) return false;
        if (!WaitToSee(m_b, "own soldier again", kStepLimit, [&](const CFrame& f) {
                return CountWhere(f, kSkyBand, Sky) * 10 > AreaPixels(kSkyBand) * 7 &&
                       CountWhere(f, kHeldWeapon, GreenArms) * 50 > AreaPixels(kHeldWeapon);
            }))
            return false;
        m_bBackThroughTheMap = bMap;
        if (bMap) Shoot(m_b, "back");
        return true;
    }
    // The kill limit reached, both see the result window with both players in their places (each
    // first of his side), their kills, deaths and scores as the servers counted them, and under the
    // rows what the own player won and his balance as the servers' accounts hold them; then both
    // are back in the room lobby.
    bool RoundEnds(const CStoryServers::CHoldings before[2]) {
        if (!WaitForServers(m_a, "round over", kStepLimit,
                            [&] { return m_servers.RoomCopy(m_nRoom).nState == 1; }))
            return false;
        const std::size_t slots[2] = {SlotOf("demo1"), SlotOf("demo2")};
        const kvserver::Room room = m_servers.RoomCopy(m_nRoom);
        const CStoryServers::CHoldings after[2] = {m_servers.Holdings("demo1"), m_servers.Holdings("demo2")};
        const char* names[2] = {"Demo1", "Demo2"};
        const RECT* sides[2] = {&kResultSideA, &kResultSideB};
        CPlayer* players[2] = {&m_a, &m_b};
        bool bSeen[2] = {false, false};
        std::string strMissing[2];  // what the last result window a player saw lacked
        CFrame lastResult[2];
        // The window closes by itself ten seconds after it opened: both players are looked at in
        // turn, so neither's window closes while the other's is read.
        // The first looks at each, shown with a failure.
        constexpr std::size_t kResultLooksKept = 8;
        std::vector<std::pair<std::string, CFrame>> looks[2];
        const auto start = PlayClock::now();
        const auto deadline = start + platform::testing::Scaled(kStepLimit);
        while (!(bSeen[0] && bSeen[1]) && PlayClock::now() < deadline) {
            for (int n = 0; n < 2; ++n) {
                if (bSeen[n]) continue;
                const CFrame f = players[n]->Look();
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(PlayClock::now() - start);
                if (f.Valid() && looks[n].size() < kResultLooksKept)
                    looks[n].emplace_back(players[n]->Name() + "-result-look-" +
                                              std::to_string(looks[n].size() + 1) + "-at-" +
                                              std::to_string(ms.count()) + "ms",
                                          f);
                if (!f.Valid() || !Shows(f, "Demo1", &kResultNameA) || !Shows(f, "Demo2", &kResultNameB))
                    continue;
                lastResult[n] = f;
                // The rows first, a cheap look at their pixels: the texts are read only once they
                // have come to rest (reading them all in every look takes the window's few seconds
                // on a busy machine).
                if (!RowsAtRest(n, f)) {
                    strMissing[n] = " the rows at rest";
                    continue;
                }
                strMissing[n].clear();
                for (int k = 0; k < 2; ++k) {
                    const kvserver::RoomSlot& s = room.slots[slots[k]];
                    if (!RowShows(f, names[k], *sides[k], s.nKills, s.nDeaths, s.nKills * kPointsPerKill))
                        strMissing[n] += std::string(" the row of ") + names[k];
                }
                const std::string texts[3] = {
                    "Ridoz won : " + std::to_string(after[n].nRidoz - before[n].nRidoz) + " Ridoz",
                    "Balance Ridoz : " + std::to_string(after[n].nRidoz) + " Ridoz",
                    "Experience won : " + std::to_string(after[n].nExp - before[n].nExp) + " Exp"};
                for (const std::string& strText : texts)
                    if (!Shows(f, strText.c_str(), &kEarnings)) strMissing[n] += " \"" + strText + "\"";
                if (!SamePlaces(f)) strMissing[n] += " the places";
                if (strMissing[n].empty()) {
                    bSeen[n] = true;
                    Shoot(*players[n], "result");
                }
            }
        }
        for (int n = 0; n < 2; ++n) {
            if (bSeen[n]) continue;
            for (auto& look : looks[n]) m_shots.push_back(std::move(look));
            if (lastResult[n].Valid())
                m_shots.emplace_back(players[n]->Name() + "-result-unread", lastResult[n]);
            return Fail(*players[n], "result window with the round's numbers", "; missing:" + strMissing[n]);
        }
        for (CPlayer* p : {&m_a, &m_b}) {
            // The result window closed over the room lobby, each player in his team's column.
            if (!WaitToSee(*p, "back in the room lobby", kStepLimit, [&](const CFrame& f) {
                    return !Shows(f, "Demo1", &kResultNameA) && Shows(f, "Demo1", &kTeamAColumn) &&
                           Shows(f, "Demo2", &kTeamBColumn);
                }))
                return false;
            Shoot(*p, "room-lobby-again");
        }
        return true;
    }

    // The result window's rows slide up from below the screen one after another and come to rest
    // 3.25 s after it opened, each 30 pixels below the one before (row i at 154 + 30 i, the places
    // from row 1 on, as many as a team has places): the empty rows below the two players' stand
    // there, each a dark slate bar under its thin black top edge (rows 2 to 4 of both columns, in
    // the smallest room), and nothing of the rows moves between two looks half a second apart.
    static bool RowsInPlace(const CFrame& f) {
        const auto body = [](std::uint32_t c) {
            return std::abs(Red(c) - 46) <= 10 && std::abs(Green(c) - 58) <= 10 &&
                   std::abs(Blue(c) - 70) <= 10;
        };
        for (int i = 2; i <= 4; ++i) {
            const int y = 154 + 30 * i + 12;
            for (const CArea& bar : {CArea{40, y, 450, y + 2}, CArea{560, y, 980, y + 2}})
                if (CountWhere(f, bar, body) * 10 < AreaPixels(bar) * 9) return false;
        }
        return true;
    }
    static constexpr CArea kEmptyRows{21, 214, 1000, 700};  // below the players' rows, to the earnings
    bool RowsAtRest(int n, const CFrame& f) {
        const auto now = PlayClock::now();
        if (!RowsInPlace(f)) return false;
        if (!m_restLook[n].Valid()) {
            m_restLook[n] = f;
            m_restLookAt[n] = now;
            return false;
        }
        if (now - m_restLookAt[n] < std::chrono::milliseconds(500)) return false;
        const bool bStill = CountChanged(m_restLook[n], f, kEmptyRows, 24) < 100;
        m_restLook[n] = f;
        m_restLookAt[n] = now;
        return bStill;
    }

    // Each player's place stands at the left of his row, drawn in the result window's digits: both
    // are first of their sides, so the two places are the same figure, and a figure is drawn. The
    // own row blinks in its own colours, so the figures are compared by their shapes: the pixels
    // that stand out of their row's background, taken right of the figure.
    static bool SamePlaces(const CFrame& f) {
        constexpr int kTop = 189, kBottom = 208, kWidth = 18;
        constexpr int kRowLefts[2] = {21, 548};
        std::vector<bool> shapes[2];
        int nMarked[2] = {0, 0};
        for (int n = 0; n < 2; ++n) {
            const int x0 = kRowLefts[n] + 1;
            const std::uint32_t background = f.At(x0 + kWidth + 2, (kTop + kBottom) / 2);
            for (int y = kTop; y < kBottom; ++y)
                for (int x = x0; x < x0 + kWidth; ++x) {
                    const std::uint32_t c = f.At(x, y);
                    const bool bMarked = std::abs(Red(c) - Red(background)) +
                                             std::abs(Green(c) - Green(background)) +
                                             std::abs(Blue(c) - Blue(background)) >
                                         90;
                    shapes[n].push_back(bMarked);
                    nMarked[n] += bMarked ? 1 : 0;
                }
        }
        int nDiffer = 0;
        for (std::size_t i = 0; i < shapes[0].size(); ++i) nDiffer += shapes[0][i] != shapes[1][i] ? 1 : 0;
        return nMarked[0] >= 8 && nMarked[1] >= 8 && nDiffer * 4 <= std::max(nMarked[0], nMarked[1]);
    }

    CStoryServers& m_servers;
    CPlayer& m_a;
    CPlayer& m_b;
    client_test::CFrameTextReader m_reader;
    std::string m_strFailure;
    std::vector<std::pair<std::string, CFrame>> m_shots;
    int m_nRoom = -1;
    int m_nKillListRed[2] = {0, 0};     // A's and B's kill lists' red before the first kill
    int m_nReturnsOfB = 0;              // B's respawn asks the servers had before the last kill
    bool m_bBackThroughTheMap = false;  // B has once come back through his spawn map
    bool m_bRifleTaken = false;         // A took the rifle when the carbine ran dry
    CFrame m_restLook[2];  // each player's last look at the result window's rows in place, and when
    PlayClock::time_point m_restLookAt[2];
};

// The partner's client: a second process of this program, started by the story.
pid_t StartPartner(const std::string& strFolder, const kvserver::ServerPorts& ports) {
    platform::testing::CSpawnOptions options;
    options.argv = {"/proc/self/exe", "--gtest_filter=ClientPartnerPlayTest.PartnerTakesItsInputFromAFile"};
    // This run's gtest settings stay behind: the partner runs its one case.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string s = *e;
        if (s.rfind("GTEST_", 0) == 0) options.env.push_back(s.substr(0, s.find('=')));
    }
    options.env.push_back(std::string(kPartnerFolderVariable) + "=" + strFolder);
    options.env.push_back("KV_AUTH_PORT=" + std::to_string(ports.nAuth));
    options.env.push_back("KV_LOBBY_PORT=" + std::to_string(ports.nLobby));
    options.env.push_back("KV_PEER_PORT=" + std::to_string(ports.nPeer));
    const int nLog = platform::testing::OpenOutputFile(strFolder + "/client.log");
    options.nStdout = nLog;
    options.nStderr = nLog;
    const pid_t pid = platform::testing::SpawnProgram(options);
    if (nLog >= 0) close(nLog);
    return pid;
}

// True when the partner ended within limit; *pnStatus its wait status.
bool WaitForPartner(pid_t pid, std::chrono::seconds limit, int* pnStatus) {
    const auto deadline = PlayClock::now() + platform::testing::Scaled(limit);
    while (PlayClock::now() < deadline) {
        const pid_t r = waitpid(pid, pnStatus, WNOHANG);
        if (r == pid) return true;
        if (r < 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class ClientTwoPlayersPlayTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        // The client finds the servers as a player's settings name them; the settings are taken
        // from the environment once, at their first use in the process, so before anything else.
        ASSERT_TRUE(m_servers.Start());
        ClientInstallTest::SetUp();
        if (HasFatalFailure()) return;
        s_puppet = CPuppet{};
        char szTemplate[] = "/tmp/kv-story2-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_strFolder = szTemplate;
        ASSERT_EQ(mkdir((m_strFolder + "/a").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_strFolder + "/b").c_str(), 0700), 0);
    }
    void TearDown() override {
        s_puppet = CPuppet{};
        std::error_code ec;
        std::filesystem::remove_all(m_strFolder, ec);
        ClientInstallTest::TearDown();
    }
    CStoryServers m_servers;
    std::string m_strFolder;
};

// Both log in; A makes a room, B joins it, changes to team B and gets ready, A starts, both load
// the map, enter the round with their soldiers and see each other across the crate. A shoots B,
// whose health bar falls, and kills him; B comes back through the spawn map; A's score board shows
// his kill; A fights on until his kills reach the room's own kill limit, which ends the game, and
// the result window shows both rows and each player's earnings as the servers counted them, before
// the room lobby again.
TEST_F(ClientTwoPlayersPlayTest, PlayTwoPlayersThroughARoundOfTheirOwn) {
    CStoryServers& servers = m_servers;
    const pid_t partner = StartPartner(m_strFolder + "/b", servers.Ports());
    ASSERT_GT(partner, 0);

    CPlayer a("A", m_strFolder + "/a");
    CPlayer b("B", m_strFolder + "/b");
    CStory story(servers, a, b, m_tree.NativePath("Data"));
    s_puppet.strFolder = m_strFolder + "/a";
    std::thread storyThread([&] {
        story.Run();
        b.Close();
        a.Close();
    });
    int nResult = -1;
    const std::string strLog = RunClient(&PuppetPoller, &nResult, kStoryDriverLimit, "0");
    storyThread.join();
    int nStatus = 0;
    const bool bPartnerEnded = WaitForPartner(partner, std::chrono::seconds(60), &nStatus);
    if (!bPartnerEnded) {
        (void)kill(partner, SIGKILL);
        (void)waitpid(partner, &nStatus, 0);
    }

    // Player A's screens on the sheet: the room lobby with both players, and the round's lists.
    constexpr client_test::CSheetPicture kSheet[] = {
        {"A-both-in-room", "08-room-lobby-two-players.png"},
        {"A-kill-list", "12-kill-list.png"},
        {"A-score-board-after-the-kill", "13-score-board.png"},
        {"A-result", "14-result-window.png"},
    };
    for (const auto& [strName, frame] : story.Shots())
        if (frame.Valid()) {
            WriteFrame((strName + ".png").c_str(), frame.nWidth, frame.nHeight, frame.Pixels(),
                       "play/story2");
            if (const char* szSheet = client_test::SheetPictureFor(kSheet, strName))
                WriteFrame(szSheet, frame.nWidth, frame.nHeight, frame.Pixels(), client_test::kSheetFolder);
        }
    const std::string strPartnerLog = ReadText(m_strFolder + "/b/client.log");
    EXPECT_TRUE(story.Failure().empty()) << "the story stopped at " << story.Failure() << "\nA's log:\n"
                                         << strLog << "\nB's log:\n"
                                         << strPartnerLog;
    EXPECT_EQ(nResult, 0);
    EXPECT_TRUE(bPartnerEnded) << "B's client did not end";
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0)
        << "B's client ended with status " << nStatus << "\n"
        << strPartnerLog;
}

// B's side of the story: this program started again by it, its client taking the lines the story
// writes as its input. Started alone it has no story and does nothing.
class ClientPartnerPlayTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        if (std::getenv(kPartnerFolderVariable) == nullptr)
            GTEST_SKIP() << "only the two players' story starts it";
        ClientInstallTest::SetUp();
        s_puppet = CPuppet{};
    }
    void TearDown() override {
        if (std::getenv(kPartnerFolderVariable) == nullptr) return;
        s_puppet = CPuppet{};
        ClientInstallTest::TearDown();
    }
};

TEST_F(ClientPartnerPlayTest, PartnerTakesItsInputFromAFile) {
    s_puppet.strFolder = std::getenv(kPartnerFolderVariable);
    s_puppet.parent = getppid();
    int nResult = -1;
    const std::string strLog = RunClient(&PuppetPoller, &nResult, kStoryDriverLimit, "0");
    std::fputs(strLog.c_str(), stderr);
    EXPECT_EQ(nResult, 0);
}

}  // namespace
}  // namespace two_players
