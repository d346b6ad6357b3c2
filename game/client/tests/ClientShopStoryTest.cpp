// The shop as a new user meets it, played through the program's input only: WinMain in-process on
// a generated installation against the local test servers on a thread of their own. The player
// closes the start-up picture, logs in with typed keys, picks the server and a channel, opens the
// shop, picks a weapon and a rental period, buys it, sees it in the equipment grid's list, equips
// it, creates a room of the player's own and starts a round. Each step waits for what the player
// would see on the frame (a screen drawn where it was not, a bullet lit) or what the server
// received (the login, the purchase, the equipment, the round), bounded, and fails naming the step.
// Every step's frame goes to test-output/play/story3/.
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/FramePixels.h"
#include "game/client/tests/FrameText.h"
#include "game/client/tests/ScreenSheet.h"
#include "game/client/tests/StoryServers.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/ReceivedTraffic.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/WaitFactor.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The lobby's layout on the 1024 x 768 back buffer, as the screens place themselves.
constexpr int kStoryScreenWidth = 1024, kStoryScreenHeight = 768;
// The start-up picture (512 x 512 at (256, 128)) in the generated installation's colour.
constexpr std::uint32_t kStoryStartUpColour = 0xFF305878u;
constexpr int kStoryMenuRow1X = 100, kStoryMenuRow1Y = 470;  // the menu bar's second row
// The server list at (247, 59): server button 0 (25, 150, 366, 196), channel 2's picture
// (319, 152, 512, 431), connect (69, 561, 196, 589). Channel 2's rooms play the demo map.
constexpr int kStoryServerListX = 247, kStoryServerListY = 59;
// The shop at (472, 59): cells of 236 x 82 from (28, 117), two a row; period bullets at
// (335, 433 + 17 k), 10 x 10; buy (340, 512, 467, 540).
constexpr int kStoryShopX = 472, kStoryShopY = 59;
// The demo table lists its weapons in table order: the fourth, the scoped rifle, is one a new
// user does not own and the grid's first slot takes.
constexpr int kStoryCell = 3;
constexpr const char* kStoryWeaponCode = "DG01";
constexpr const char* kStoryWeaponName = "Scoped rifle";
constexpr int kStoryPeriods = 5;
constexpr int kStoryPeriod = 1;  // 7 days
// The bullets' faces in the demo art: offered, chosen, not offered.
constexpr std::uint32_t kStoryBulletOffered = 0x808080u, kStoryBulletChosen = 0xF0D040u,
                        kStoryBulletOff = 0x404040u;
constexpr std::int64_t kStoryPrice = 250;  // the demo table's second price
// The shop's Cash tab (106 x 46 at (120, 32) of it) and the English name of its first offer.
constexpr int kStoryCashTabX = kStoryShopX + 173, kStoryCashTabY = kStoryShopY + 55;
constexpr const char* kStoryCashName = "Name change";
// The boxes (430 x 195) in the middle of the screen: OK beside Cancel (83, 158, 210, 186).
constexpr int kStoryBoxX = (kStoryScreenWidth - 430) / 2, kStoryBoxY = (kStoryScreenHeight - 195) / 2;
// The confirmation names the weapon, the period and the price the purchase takes.
constexpr const char* kStoryQuestion = "Scoped rifle(7 days/250 Ridoz) Rent this weapon?";
// The shop's message box stands over the shop's middle.
constexpr int kStoryMessageX = 397, kStoryMessageY = 292;

// The equipment grid at (8, 59): slot 0 at (342, 82 + 31) of it; its list's rows (110 apart)
// beside it. The slot's list holds the basic item, then the account's weapons of the letters the
// slot takes in inventory order: the new one, the demo inventory's seventh of them, is the last row
// once the wheel has turned four notches.
constexpr int kStoryGridSlotX = 8 + 342, kStoryGridSlotY = 59 + 82 + 31;
constexpr int kStoryGridRowX = 8 + 200 + 231 + 100;
constexpr int StoryGridRowY(int nVisibleRow) {
    return 59 + 117 + 55 + 110 * nVisibleRow;
}
constexpr int kStoryGridScroll = 4;
// The grid's remove question, after the name of the item it asks about.
constexpr const char* kStoryRemoveQuestion = "will be taken off. Go on?";
constexpr const char* kStoryBasicItemName = "Field knife";  // the first slot's item before the weapon
constexpr int kStoryGridRow = 3;

// The room list's create and the room lobby's start (59 x 48 at (113, 29) and (24, 29) of the
// screens at (209, 59)); the create form (430 x 245) where the lobby places it, OK at (83, 208, 210,
// 236).
constexpr int kStoryButtonBarY = 59 + 29 + 24;
constexpr int kStoryCreateX = 209 + 113 + 29, kStoryStartX = 209 + 24 + 29;
constexpr int kStoryFormX = 397, kStoryFormY = 270;

// The menu bar's rows beside the room list: training, options and quit.
constexpr int kStoryMenuX = 100, kStoryTrainingY = 442, kStoryOptionsY = 627, kStoryQuitY = 664;
// The training screen (430 x 245 at (397, 270)): its title and its Cancel (220, 208, 347, 236).
constexpr int kStoryTrainingX = 397, kStoryTrainingTop = 270;
// The options screen (450 x 605 at (287, 81)) and its close button at its title bar's right end.
constexpr int kStoryOptionsX = 287, kStoryOptionsY0 = 81;
constexpr int kStoryOptionsCloseX = 287 + 450 - 26, kStoryOptionsCloseY = 81 + 14;
// The grid's first tab (132 x 26 at (29, 596) of it) opens the inventory; the inventory's close.
constexpr int kStoryInventoryTabX = 8 + 29 + 66, kStoryInventoryTabY = 59 + 596 + 13;
constexpr int kStoryInventoryCloseX = 663, kStoryInventoryCloseY = 65;
// The quit box (430 x 195) stands where the lobby's warning boxes do, its question above OK and
// Cancel (220, 158, 347, 186).
constexpr int kStoryQuitBoxX = 397, kStoryQuitBoxY = 292;
constexpr const char* kStoryQuitQuestion = "Quit Korvane?";

constexpr int kStorySettleFrames = 12;  // the screens' fades at the loop's frame rate, and some
constexpr std::chrono::seconds kStoryStepLimit{60};
constexpr std::chrono::seconds kStoryDriverLimit{280};

// The shop's road on the screen sheet: the shop, its boxes, the grid and the inventory, the
// menu bar's training, options and quit, and the loading picture before the round.
constexpr client_test::CSheetPicture kStorySheet[] = {
    {"round-started", "09-loading.png"},   {"shop", "17-shop.png"},
    {"confirm", "18-shop-question.png"},   {"bought", "19-message.png"},
    {"grid-list", "20-equipment-grid.png"}, {"inventory", "21-inventory.png"},
    {"remove-question", "22-remove-question.png"}, {"training", "23-training.png"},
    {"options", "24-options.png"},         {"quit-box", "25-quit-box.png"},
};

// What the servers hold of the player, copied on their thread.
struct CStoryAccount {
    std::int64_t nRidoz = -1;
    std::string strInventory;
    std::string equipment[5];
    int nLobbyChannel = -1;  // -1 while not logged in to the lobby
    int nRoom = -1;
    int nRoomState = -1;
    int nAuthLogins = 0;  // authentication logins received
};

// The local test servers on loopback with the demo account, stepped on their own thread; what
// the test reads of them is copied there between two steps.
class CStoryServers : public client_test::CStoryServerThread {
public:
    bool Start() {
        m_strPassword = kvserver::RandomPassword();
        return StartServers([this](kvserver::CLocalServer& server) {
            kvserver::Account account = kvserver::MakeAccount("demo1", m_strPassword, "Demo1", 1);
            account.strInventory = kvserver::DemoInventory();
            return server.Core().AddAccount(account);
        });
    }

    [[nodiscard]] const std::string& Password() const { return m_strPassword; }

    // The account as the servers hold it now.
    CStoryAccount Account() {
        CStoryAccount out;
        Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic& traffic) {
            kvserver::CServerCore& core = server.Core();
            if (const kvserver::Account* p = core.AccountNamed("demo1")) {
                out.nRidoz = p->nRidoz;
                out.strInventory = p->strInventory;
                for (int i = 0; i < 5; ++i) out.equipment[i] = p->equipment[static_cast<std::size_t>(i)];
            }
            for (const kvserver::LobbyUser& u : core.Users()) {
                const kvserver::Account* pAccount = core.AccountOf(u);
                if (u.nConnection < 0 || pAccount == nullptr || pAccount->strName != "demo1") continue;
                out.nLobbyChannel = u.nChannel;
                out.nRoom = u.nRoom;
                if (const kvserver::Room* pRoom = u.nRoom >= 0 ? core.FindRoom(u.nRoom) : nullptr)
                    out.nRoomState = pRoom->nState;
            }
            for (const kvserver::ReceivedLine& line : traffic.lines)
                if (line.kind == kvserver::ConnectionKind::kAuth && line.text.rfind("4352 ", 0) == 0)
                    ++out.nAuthLogins;
        });
        return out;
    }
    // The lines of this opcode the servers received; those whose fields start with szFields when
    // it is given.
    int CountLines(int nOpcode, const char* szFields = "") {
        int nCount = 0;
        const std::string strStart = std::to_string(nOpcode) + " " + szFields;
        Run([&](kvserver::CLocalServer&, const kvserver::ReceivedTraffic& traffic) {
            for (const kvserver::ReceivedLine& line : traffic.lines)
                if (line.text.rfind(strStart, 0) == 0) ++nCount;
        });
        return nCount;
    }

private:
    std::string m_strPassword;
};

// The frame as the player sees it now.
struct CStoryFrame {
    std::vector<std::uint32_t> px;
    UINT nWidth = 0, nHeight = 0;

    [[nodiscard]] bool Valid() const {
        return nWidth == kStoryScreenWidth && nHeight == kStoryScreenHeight &&
               px.size() == std::size_t{nWidth} * nHeight;
    }
    [[nodiscard]] std::uint32_t At(int x, int y) const {
        return px[static_cast<std::size_t>(y) * nWidth + static_cast<std::size_t>(x)] & 0xFFFFFFu;
    }
};

bool StoryNear(std::uint32_t a, std::uint32_t b, int nTolerance = 24) {
    for (int nShift = 0; nShift < 24; nShift += 8) {
        const int d = static_cast<int>((a >> nShift) & 0xFFu) - static_cast<int>((b >> nShift) & 0xFFu);
        if (d > nTolerance || d < -nTolerance) return false;
    }
    return true;
}

// The share (0..1) of [x0, x1) x [y0, y1) where two frames differ.
double StoryChanged(const CStoryFrame& a, const CStoryFrame& b, int x0, int y0, int x1, int y1) {
    if (!a.Valid() || !b.Valid()) return 0.0;
    const int nChanged = client_test::CountChangedPixels({a.px, a.nWidth, a.nHeight}, {b.px, b.nWidth, b.nHeight},
                                                         RECT{x0, y0, x1, y1}, 8);
    return static_cast<double>(nChanged) / ((x1 - x0) * (y1 - y0));
}

// Pixels of [x0, x1) x [y0, y1) near the colour.
int StoryCountNear(const CStoryFrame& f, std::uint32_t nColour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += StoryNear(f.At(x, y), nColour) ? 1 : 0;
    return n;
}

// Pixels of [x0, x1) x [y0, y1) with every channel at 150 or above (light text on a dark panel).
int StoryCountBright(const CStoryFrame& f, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t c = f.At(x, y);
            n += ((c >> 16) & 0xFFu) >= 150 && ((c >> 8) & 0xFFu) >= 150 && (c & 0xFFu) >= 150 ? 1 : 0;
        }
    return n;
}

// One step: the state it waits for (at every new frame, on the main thread: the frame now, the
// frame when the step before acted, and the servers), then, once the screens have settled, the
// frame written and what the player does (SDL input only).
struct CStoryStep {
    const char* szName = "";
    std::function<bool(const CStoryFrame& now, const CStoryFrame& before)> reached;
    std::function<void()> act;
};

struct CStoryState {
    std::vector<CStoryStep> steps;
    std::size_t nStep = 0;
    bool bReached = false;
    int nFrames = 0;
    float fLastTime = -1.0f;
    std::chrono::steady_clock::time_point stepDeadline;
    bool bStarted = false;
    bool bDone = false;
    std::string strFailedStep;
    CStoryFrame before;      // the frame when the last act was taken
    std::deque<int> typing;  // characters still to type, one a frame
    std::vector<std::pair<std::string, CStoryFrame>> shots;
};
CStoryState s_story;
const client_test::CFrameTextReader* s_pStoryText = nullptr;  // the installation's fonts

// Whether the frame shows the text within [x0, x1) x [y0, y1).
bool StoryShows(const CStoryFrame& f, const char* szText, int x0, int y0, int x1, int y1) {
    const RECT area = {x0, y0, x1, y1};
    return s_pStoryText != nullptr && s_pStoryText->Shows(f.px, f.nWidth, f.nHeight, szText, &area);
}
std::unique_ptr<platform::testing::SdlEventInjector> s_pStoryInput;

CStoryFrame StoryReadFrame() {
    CStoryFrame f;
    f.px = client_test::ReadClientBackBuffer(&f.nWidth, &f.nHeight);
    return f;
}

void StoryClickAt(int x, int y) {
    s_pStoryInput->MouseMove(x, y, 0, 0);
    s_pStoryInput->MouseButton(0, true);
    s_pStoryInput->MouseButton(0, false);
}

void StoryPress(int vk) {
    s_pStoryInput->KeyDown(vk);
    s_pStoryInput->KeyUp(vk);
}

// Text typed a key a frame, as a person types; Tab and Return as keys of their own.
void StoryType(const std::string& text) {
    for (const char c : text) s_story.typing.push_back(static_cast<unsigned char>(c));
}

void StoryTypeNext() {
    const int c = s_story.typing.front();
    s_story.typing.pop_front();
    if (c == '\t') return StoryPress(VK_TAB);
    if (c == '\r') return StoryPress(VK_RETURN);
    const int vk = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    s_pStoryInput->KeyDown(vk);
    const char sz[2] = {static_cast<char>(c), '\0'};
    s_pStoryInput->Text(sz);
    s_pStoryInput->KeyUp(vk);
}

void StoryEnd() {
    s_story.bDone = true;
    // The player closes the window.
    s_pStoryInput->Close();
    s_pStoryInput.reset();
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread. g_pGameApp and
// g_hMainWnd are the harness's camera and input line (the frame's time, the back buffer, the
// window the events go to); nothing of the client is called or read beyond them.
void StoryPoller() {
    CStoryState& s = s_story;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.bDone) return;
    if (g_pGameApp->m_fTime == s.fLastTime) return;
    s.fLastTime = g_pGameApp->m_fTime;
    if (!s_pStoryInput) s_pStoryInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
    if (!s.typing.empty()) return StoryTypeNext();
    const auto now = std::chrono::steady_clock::now();
    if (!s.bStarted) {
        s.bStarted = true;
        s.stepDeadline = now + platform::testing::Scaled(kStoryStepLimit);
    }
    const CStoryStep& step = s.steps[s.nStep];
    ++s.nFrames;
    if (!s.bReached) {
        const CStoryFrame frame = StoryReadFrame();
        if (frame.Valid() && step.reached(frame, s.before)) {
            s.bReached = true;
            s.nFrames = 0;
        } else if (now > s.stepDeadline) {
            s.strFailedStep = step.szName;
            s.shots.emplace_back(std::string("failed-") + step.szName, frame);
            StoryEnd();
        }
        return;
    }
    if (s.nFrames < kStorySettleFrames) return;
    s.before = StoryReadFrame();
    char szName[64];
    std::snprintf(szName, sizeof szName, "%02d-%s", static_cast<int>(s.nStep + 1), step.szName);
    s.shots.emplace_back(szName, s.before);
    if (step.act) step.act();
    s.bReached = false;
    s.nFrames = 0;
    s.stepDeadline = now + platform::testing::Scaled(kStoryStepLimit);
    if (++s.nStep == s.steps.size()) StoryEnd();
}

class ClientShopStoryTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        if (HasFatalFailure()) return;
        s_story = CStoryState{};
        ASSERT_TRUE(m_servers.Start());
        m_start = m_servers.Account();
    }
    void TearDown() override {
        s_story = CStoryState{};
        ClientInstallTest::TearDown();
    }

    // The servers' view, read at most every few frames (each read waits for their thread).
    const CStoryAccount& Server() {
        if (m_nServerReads++ % 4 == 0) m_server = m_servers.Account();
        return m_server;
    }

    void Play() {
        int nResult = -1;
        ClearFrames("play/story3");
        m_strLog = RunClient(&StoryPoller, &nResult, kStoryDriverLimit, "0");
        for (const auto& [strName, frame] : s_story.shots)
            if (frame.Valid()) {
                WriteFrame((strName + ".png").c_str(), frame.nWidth, frame.nHeight, frame.px, "play/story3");
                if (const char* szSheet = client_test::SheetPictureFor(kStorySheet, strName))
                    WriteFrame(szSheet, frame.nWidth, frame.nHeight, frame.px, client_test::kSheetFolder);
            }
        EXPECT_EQ(nResult, 0);
        const CStoryAccount end = m_servers.Account();
        EXPECT_TRUE(s_story.strFailedStep.empty())
            << "the story stopped at the step \"" << s_story.strFailedStep << "\"; the server holds "
            << end.nRidoz << " Ridoz, the inventory " << end.strInventory << ", branch 0 " << end.equipment[0]
            << " after " << m_servers.CountLines(0x7512) << " equipment requests\n"
            << m_strLog;
        EXPECT_EQ(s_story.nStep, s_story.steps.size());
    }

    // The frame a step's act was taken on, by the step's name; null when the story did not get there.
    static const CStoryFrame* Shot(const char* szStep) {
        const std::string strEnd = std::string("-") + szStep;
        for (const auto& [strName, frame] : s_story.shots)
            if (strName.size() > strEnd.size() &&
                strName.compare(strName.size() - strEnd.size(), strEnd.size(), strEnd) == 0 &&
                strName.rfind("failed-", 0) != 0 && frame.Valid())
                return &frame;
        return nullptr;
    }

    CStoryServers m_servers;
    CStoryAccount m_start;
    CStoryAccount m_server;
    int m_nServerReads = 0;
    std::string m_strLog;
};

// Where the screens draw what the steps look for.
bool StoryStartUpShown(const CStoryFrame& f) {
    // Its frame's corners and the band left of the line under the game's name, in its own colour.
    return StoryNear(f.At(262, 134), kStoryStartUpColour) && StoryNear(f.At(762, 634), kStoryStartUpColour) &&
           StoryNear(f.At(330, 384), kStoryStartUpColour);
}

// The slot of branch 0 whose text names the bought weapon's inventory position ("I<position>");
// -1 when none does.
int StoryEquippedSlot(const CStoryAccount& a) {
    const std::vector<std::string> items = kvserver::SplitFields(a.strInventory, ',');
    const std::vector<std::string> slots = kvserver::SplitFields(a.equipment[0], ',');
    for (std::size_t n = 0; n < slots.size(); ++n) {
        if (slots[n].size() < 2 || slots[n][0] != 'I') continue;
        const std::size_t nPosition = static_cast<std::size_t>(std::atoi(slots[n].c_str() + 1));
        if (nPosition < items.size() && items[nPosition].rfind(kStoryWeaponCode, 0) == 0)
            return static_cast<int>(n);
    }
    return -1;
}

// The balance line under the shop's list.
bool StoryShopShowsBalance(const CStoryFrame& f, std::int64_t nRidoz) {
    const std::string strText = std::to_string(nRidoz) + " Ridoz";
    return StoryShows(f, strText.c_str(), kStoryShopX + 220, kStoryShopY + 555, kStoryShopX + 490,
                      kStoryShopY + 590);
}

// The chosen period's price on its line, right of the bullets.
bool StoryShowsPrice(const CStoryFrame& f) {
    const std::string strText = std::to_string(kStoryPrice) + " Ridoz";
    const int y = kStoryShopY + 433 + 17 * kStoryPeriod;
    return StoryShows(f, strText.c_str(), kStoryShopX + 345, y - 4, kStoryShopX + 541, y + 14);
}

int StoryShopCellX(int i) {
    return kStoryShopX + 28 + 236 * (i % 2) + 118;
}
int StoryShopCellY(int i) {
    return kStoryShopY + 117 + 84 * (i / 2) + 41;
}
int StoryBulletX() {
    return kStoryShopX + 335 + 5;
}
int StoryBulletY(int k) {
    return kStoryShopY + 433 + 17 * k + 5;
}
// The look of each period bullet as the frame shows it: 'o' offered, '*' chosen, '-' not offered
// (no price), ' ' none of these (not drawn, or covered).
std::string StoryBullets(const CStoryFrame& f) {
    std::string out;
    for (int k = 0; k < kStoryPeriods; ++k) {
        const int x = StoryBulletX() - 5, y = StoryBulletY(k) - 5;
        const auto count = [&](std::uint32_t nColour) {
            return StoryCountNear(f, nColour, x, y, x + 10, y + 10);
        };
        if (count(kStoryBulletChosen) >= 36)
            out += '*';
        else if (count(kStoryBulletOffered) >= 36)
            out += 'o';
        else if (count(kStoryBulletOff) >= 36)
            out += '-';
        else
            out += ' ';
    }
    return out;
}
// The one chosen bullet, -1 when none or several are.
int StoryBulletLit(const CStoryFrame& f) {
    const std::string strLooks = StoryBullets(f);
    const std::size_t n = strLooks.find('*');
    return n != std::string::npos && strLooks.rfind('*') == n ? static_cast<int>(n) : -1;
}

TEST_F(ClientShopStoryTest, PlayBuyAWeaponSeeItInTheGridEquipItAndStartARoundWithIt) {
    ASSERT_EQ(m_start.nRidoz, 20000);
    const client_test::CFrameTextReader reader(m_tree.NativePath("Data"));
    ASSERT_GT(reader.Fonts(), 0);
    s_pStoryText = &reader;
    const std::string strPassword = m_servers.Password();
    std::vector<CStoryStep>& s = s_story.steps;
    s.push_back({"start-up-picture",
                 [](const CStoryFrame& f, const CStoryFrame&) { return StoryStartUpShown(f); },
                 [] { StoryPress(VK_ESCAPE); }});
    s.push_back({"menu", [](const CStoryFrame& f, const CStoryFrame&) { return !StoryStartUpShown(f); },
                 [] { StoryClickAt(kStoryMenuRow1X, kStoryMenuRow1Y); }});
    // The login box comes up in the middle of the screen.
    s.push_back({"login",
                 [](const CStoryFrame& f, const CStoryFrame& b) {
                     return StoryChanged(f, b, 312, 284, 712, 484) > 0.3;
                 },
                 [strPassword] { StoryType("demo1\t" + strPassword + "\r"); }});
    // The authentication server answers the login with its server list.
    s.push_back({"server-list",
                 [this](const CStoryFrame& f, const CStoryFrame& b) {
                     return Server().nAuthLogins == 1 &&
                            StoryChanged(f, b, kStoryServerListX + 25, kStoryServerListY + 150,
                                         kStoryServerListX + 366, kStoryServerListY + 196) > 0.3 &&
                            StoryShows(f, "Local", kStoryServerListX + 25, kStoryServerListY + 150,
                                       kStoryServerListX + 366, kStoryServerListY + 196);
                 },
                 [] { StoryClickAt(kStoryServerListX + 195, kStoryServerListY + 173); }});
    s.push_back({"channels",
                 [](const CStoryFrame& f, const CStoryFrame& b) {
                     return StoryChanged(f, b, kStoryServerListX + 28, kStoryServerListY + 152,
                                         kStoryServerListX + 315, kStoryServerListY + 431) > 0.3;
                 },
                 [] { StoryClickAt(kStoryServerListX + 415, kStoryServerListY + 291); }});
    s.push_back({"channel-chosen",
                 [](const CStoryFrame& f, const CStoryFrame& b) {
                     return StoryChanged(f, b, kStoryServerListX + 69, kStoryServerListY + 561,
                                         kStoryServerListX + 196, kStoryServerListY + 589) > 0.3;
                 },
                 [] { StoryClickAt(kStoryServerListX + 132, kStoryServerListY + 575); }});
    // In the channel: the room and user lists, and the lobby server has the player there.
    s.push_back({"lists",
                 [this](const CStoryFrame& f, const CStoryFrame& b) {
                     return Server().nLobbyChannel == 2 && StoryChanged(f, b, 209, 59, 1015, 700) > 0.3;
                 },
                 [] { StoryClickAt(kStoryMenuRow1X, kStoryMenuRow1Y); }});
    // The shop on the right, the equipment grid on the left.
    s.push_back({"shop",
                 [](const CStoryFrame& f, const CStoryFrame& b) {
                     return StoryChanged(f, b, kStoryShopX, kStoryShopY, kStoryShopX + 541,
                                         kStoryShopY + 659) > 0.5 &&
                            StoryChanged(f, b, 8, 59, 8 + 463, 59 + 661) > 0.5 &&
                            StoryShopShowsBalance(f, 20000);
                 },
                 [] { StoryClickAt(StoryShopCellX(kStoryCell), StoryShopCellY(kStoryCell)); }});
    // The cell shows itself chosen, and the information panel the weapon's details.
    s.push_back({"weapon",
                 [](const CStoryFrame& f, const CStoryFrame& b) {
                     const int x = StoryShopCellX(kStoryCell) - 118, y = StoryShopCellY(kStoryCell) - 41;
                     return StoryChanged(f, b, x, y, x + 236, y + 82) > 0.1 &&
                            StoryShows(f, kStoryWeaponName, kStoryShopX + 40, kStoryShopY + 365,
                                       kStoryShopX + 500, kStoryShopY + 395);
                 },
                 [] { StoryClickAt(StoryBulletX(), StoryBulletY(kStoryPeriod)); }});
    // The chosen period's bullet lights.
    s.push_back({"period",
                 [](const CStoryFrame& f, const CStoryFrame&) {
                     return StoryBulletLit(f) == kStoryPeriod && StoryShowsPrice(f);
                 },
                 [] { StoryClickAt(kStoryShopX + 403, kStoryShopY + 526); }});
    s.push_back(
        {"confirm",
         [](const CStoryFrame& f, const CStoryFrame& b) {
             return StoryChanged(f, b, kStoryBoxX, kStoryBoxY, kStoryBoxX + 430, kStoryBoxY + 195) > 0.5 &&
                    StoryShows(f, kStoryQuestion, kStoryBoxX, kStoryBoxY, kStoryBoxX + 430, kStoryBoxY + 195);
         },
         [] { StoryClickAt(kStoryBoxX + 146, kStoryBoxY + 172); }});
    // The server took the money and put the weapon in the inventory; the box says so.
    s.push_back({"bought",
                 [this](const CStoryFrame& f, const CStoryFrame&) {
                     const CStoryAccount& a = Server();
                     return a.nRidoz == m_start.nRidoz - kStoryPrice &&
                            a.strInventory.find(kStoryWeaponCode) != std::string::npos &&
                            StoryShopShowsBalance(f, m_start.nRidoz - kStoryPrice) &&
                            StoryShows(f, "The purchase is complete.", kStoryMessageX, kStoryMessageY,
                                       kStoryMessageX + 430, kStoryMessageY + 195);
                 },
                 [] { StoryClickAt(kStoryMessageX + 146, kStoryMessageY + 172); }});
    s.push_back({"box-closed",
                 [](const CStoryFrame& f, const CStoryFrame& b) {
                     return StoryChanged(f, b, kStoryMessageX, kStoryMessageY, kStoryMessageX + 430,
                                         kStoryMessageY + 195) > 0.3;
                 },
                 [] { StoryClickAt(kStoryGridSlotX, kStoryGridSlotY); }});
    // The slot's list slides out over the shop's left part; the wheel brings its last rows, where
    // the new weapon stands, into view.
    s.push_back({"grid-list",
                 [](const CStoryFrame& f, const CStoryFrame& b) {
                     return StoryChanged(f, b, 472, 117, 637, 600) > 0.3;
                 },
                 [] {
                     s_pStoryInput->MouseMove(kStoryGridRowX, StoryGridRowY(1), 0, 0);
                     for (int i = 0; i < kStoryGridScroll; ++i) s_pStoryInput->Wheel(-1);
                 }});
    s.push_back({"grid-scrolled",
                 [](const CStoryFrame& f, const CStoryFrame& b) {
                     const int y = StoryGridRowY(kStoryGridRow);
                     return StoryChanged(f, b, kStoryGridRowX - 70, y - 52, kStoryGridRowX + 70, y + 52) >
                                0.02 &&
                            StoryShows(f, kStoryWeaponName, kStoryGridRowX - 70, y - 52, kStoryGridRowX + 70,
                                       y + 52) &&
                            StoryShows(f, "7 days", kStoryGridRowX - 70, y - 52, kStoryGridRowX + 70, y + 52);
                 },
                 [this] {
                     // A quick hand on a slow server: the weapon's row, and before its answer the
                     // right button on the slot, whose remove question names the item it holds.
                     m_servers.Hold(true);
                     StoryClickAt(kStoryGridRowX, StoryGridRowY(kStoryGridRow));
                     s_pStoryInput->MouseMove(kStoryGridSlotX, kStoryGridSlotY, 0, 0);
                     s_pStoryInput->MouseButton(1, true);
                     s_pStoryInput->MouseButton(1, false);
                 }});
    // The question is up, about the item the slot holds; then the server answers the equip.
    s.push_back({"remove-question",
                 [](const CStoryFrame& f, const CStoryFrame&) {
                     return StoryShows(f, kStoryRemoveQuestion, 250, 250, 830, 520) &&
                            StoryShows(f, kStoryBasicItemName, 250, 250, 830, 520);
                 },
                 [this] { m_servers.Hold(false); }});
    // Behind the question the server's answer has put the weapon in the slot. OK (Enter) must not
    // take off the weapon the player was never asked about.
    s.push_back({"slot-changed",
                 [this](const CStoryFrame& f, const CStoryFrame&) {
                     return StoryShows(f, kStoryRemoveQuestion, 250, 250, 830, 520) &&
                            StoryShows(f, kStoryBasicItemName, 250, 250, 830, 520) &&
                            StoryEquippedSlot(Server()) == 0 &&
                            StoryShows(f, kStoryWeaponName, kStoryGridSlotX - 96, kStoryGridSlotY - 31,
                                       kStoryGridSlotX + 96, kStoryGridSlotY + 31);
                 },
                 [] { StoryPress(VK_RETURN); }});
    // The box is gone and the weapon stays in the slot, on the frame and at the server.
    s.push_back({"equipped",
                 [this](const CStoryFrame& f, const CStoryFrame&) {
                     return !StoryShows(f, kStoryRemoveQuestion, 250, 250, 830, 520) &&
                            StoryEquippedSlot(Server()) == 0 &&
                            StoryShows(f, kStoryWeaponName, kStoryGridSlotX - 96, kStoryGridSlotY - 31,
                                       kStoryGridSlotX + 96, kStoryGridSlotY + 31);
                 },
                 [] { StoryClickAt(kStoryInventoryTabX, kStoryInventoryTabY); }});
    // The grid's first tab opens the inventory over the grid and the shop, the first item's
    // details below its list; its close button leaves the two as they were.
    s.push_back({"inventory",
                 [](const CStoryFrame& f, const CStoryFrame& b) {
                     return StoryChanged(f, b, 200, 50, 692, 664) > 0.3 &&
                            StoryShows(f, "Time left", 440, 385, 640, 402);
                 },
                 [] { StoryClickAt(kStoryInventoryCloseX, kStoryInventoryCloseY); }});
    s.push_back({"inventory-closed",
                 [](const CStoryFrame& f, const CStoryFrame& b) {
                     return StoryChanged(f, b, 200, 50, 692, 664) > 0.3 &&
                            !StoryShows(f, "Time left", 440, 385, 640, 402);
                 },
                 [] { StoryClickAt(kStoryCashTabX, kStoryCashTabY); }});
    // The Cash tab lists the server's offers under the names of the English interface (the
    // keyboard is not a Korean one); the name-change pass, picked, is offered once.
    s.push_back({"cash",
                 [](const CStoryFrame& f, const CStoryFrame&) {
                     return StoryShows(f, kStoryCashName, kStoryShopX + 28, kStoryShopY + 117,
                                       kStoryShopX + 264, kStoryShopY + 199);
                 },
                 [] { StoryClickAt(StoryShopCellX(0), StoryShopCellY(0)); }});
    s.push_back({"cash-offer",
                 [](const CStoryFrame& f, const CStoryFrame&) {
                     const int y = kStoryShopY + 432;
                     return StoryShows(f, kStoryCashName, kStoryShopX + 40, kStoryShopY + 372,
                                       kStoryShopX + 500, kStoryShopY + 392) &&
                            StoryShows(f, "Once", kStoryShopX + 345, y - 4, kStoryShopX + 420, y + 16) &&
                            StoryShows(f, "300 Cash", kStoryShopX + 400, y - 4, kStoryShopX + 480, y + 16);
                 },
                 [] { StoryClickAt(kStoryShopX + 476, kStoryShopY + 15); }});
    // The shop's close leads back to the channel's lists; the room list's create opens the form.
    s.push_back({"lists-again",
                 [](const CStoryFrame& f, const CStoryFrame& b) {
                     return StoryChanged(f, b, kStoryShopX, kStoryShopY, kStoryShopX + 541,
                                         kStoryShopY + 659) > 0.3;
                 },
                 [] { StoryClickAt(kStoryMenuX, kStoryTrainingY); }});
    // The menu bar's training row opens the training screen with the demo map; Cancel closes it.
    s.push_back({"training",
                 [](const CStoryFrame& f, const CStoryFrame&) {
                     return StoryShows(f, "TRAINING", kStoryTrainingX + 8, kStoryTrainingTop + 4,
                                       kStoryTrainingX + 190, kStoryTrainingTop + 26) &&
                            StoryShows(f, "Montana", kStoryTrainingX + 240, kStoryTrainingTop + 160,
                                       kStoryTrainingX + 370, kStoryTrainingTop + 182);
                 },
                 [] { StoryClickAt(kStoryTrainingX + 283, kStoryTrainingTop + 222); }});
    s.push_back({"training-closed",
                 [](const CStoryFrame& f, const CStoryFrame&) {
                     return !StoryShows(f, "TRAINING", kStoryTrainingX + 8, kStoryTrainingTop + 4,
                                        kStoryTrainingX + 190, kStoryTrainingTop + 26);
                 },
                 [] { StoryClickAt(kStoryMenuX, kStoryOptionsY); }});
    // The options row opens the options on their display page; the close button closes them.
    s.push_back({"options",
                 [](const CStoryFrame& f, const CStoryFrame&) {
                     return StoryShows(f, "Options", kStoryOptionsX + 4, kStoryOptionsY0 + 4, kStoryOptionsX + 200,
                                       kStoryOptionsY0 + 26) &&
                            StoryShows(f, "Resolution", kStoryOptionsX + 30, kStoryOptionsY0 + 96,
                                       kStoryOptionsX + 200, kStoryOptionsY0 + 116);
                 },
                 [] { StoryClickAt(kStoryOptionsCloseX, kStoryOptionsCloseY); }});
    s.push_back({"options-closed",
                 [](const CStoryFrame& f, const CStoryFrame&) {
                     return !StoryShows(f, "Resolution", kStoryOptionsX + 30, kStoryOptionsY0 + 96,
                                        kStoryOptionsX + 200, kStoryOptionsY0 + 116);
                 },
                 [] { StoryClickAt(kStoryMenuX, kStoryQuitY); }});
    // The quit row asks first; Cancel keeps the player in the channel.
    s.push_back({"quit-box",
                 [](const CStoryFrame& f, const CStoryFrame&) {
                     return StoryShows(f, kStoryQuitQuestion, kStoryQuitBoxX + 10, kStoryQuitBoxY + 40,
                                       kStoryQuitBoxX + 420, kStoryQuitBoxY + 145) &&
                            StoryShows(f, "Cancel", kStoryQuitBoxX + 220, kStoryQuitBoxY + 158,
                                       kStoryQuitBoxX + 347, kStoryQuitBoxY + 186);
                 },
                 [] { StoryClickAt(kStoryQuitBoxX + 283, kStoryQuitBoxY + 172); }});
    s.push_back({"quit-cancelled",
                 [](const CStoryFrame& f, const CStoryFrame&) {
                     return !StoryShows(f, kStoryQuitQuestion, kStoryQuitBoxX + 10, kStoryQuitBoxY + 40,
                                        kStoryQuitBoxX + 420, kStoryQuitBoxY + 145);
                 },
                 [] { StoryClickAt(kStoryCreateX, kStoryButtonBarY); }});
    s.push_back({"create",
                 [](const CStoryFrame& f, const CStoryFrame& b) {
                     return StoryChanged(f, b, kStoryFormX, kStoryFormY, kStoryFormX + 430,
                                         kStoryFormY + 245) > 0.3;
                 },
                 [] { StoryClickAt(kStoryFormX + 146, kStoryFormY + 222); }});
    // The room is the player's own, waiting; its master starts it.
    s.push_back({"room",
                 [this](const CStoryFrame& f, const CStoryFrame& b) {
                     const CStoryAccount& a = Server();
                     return a.nRoom >= 0 && a.nRoomState == 1 && StoryChanged(f, b, 209, 59, 786, 718) > 0.3;
                 },
                 [] { StoryClickAt(kStoryStartX, kStoryButtonBarY); }});
    // The server has the round running; the client loads the room's map behind its loading picture.
    s.push_back({"round-started",
                 [this](const CStoryFrame& f, const CStoryFrame& b) {
                     return Server().nRoomState == 2 &&
                            StoryChanged(f, b, 0, 0, kStoryScreenWidth, kStoryScreenHeight) > 0.8;
                 },
                 [] {}});
    // The round: the demo map in place of the loading picture, the weapon panel at the bottom left
    // (its weapon name is drawn in the panel's own lettering, which the font reader does not know:
    // the frame is written for a person to read it, and the server's equipment says which weapon
    // the round started with).
    s.push_back({"in-hand",
                 [](const CStoryFrame& f, const CStoryFrame& b) {
                     // The panel's weapon label (110, 668, 215, 685) lit with its name, once the
                     // round's fade-in is over.
                     return StoryChanged(f, b, 0, 0, kStoryScreenWidth, kStoryScreenHeight) > 0.5 &&
                            StoryChanged(f, b, 33, 648, 252, 750) > 0.5 &&
                            StoryCountBright(f, 110, 668, 215, 685) >= 15;
                 },
                 nullptr});
    Play();
    // The level bar's nickname reads whole on the shop's frames, before the first click into the
    // grid and after it (a click brings the grid forward, and its outer frame hangs below it).
    for (const char* szStep : {"shop", "grid-list", "grid-scrolled", "equipped", "inventory-closed"}) {
        const CStoryFrame* pFrame = Shot(szStep);
        EXPECT_TRUE(pFrame != nullptr && StoryShows(*pFrame, "Demo1", 0, 723, 260, kStoryScreenHeight))
            << szStep << ": the level bar's nickname is covered";
    }
    // The shop's first frame shows the five period bullets: the demo weapon's three priced periods
    // offered, the first of them chosen, the two without a price shown as not offered.
    const CStoryFrame* pShop = Shot("shop");
    ASSERT_NE(pShop, nullptr);
    EXPECT_EQ(StoryBullets(*pShop), "*oo--");
    // Its list speaks a player's words: the items' names and their kinds, no code names, no
    // numbered kinds. The cells (236 x 82, two a row from (28, 117) of the shop) list the table's
    // weapons in order: knife, defuse kit, carbine, scoped rifle, field knife, field sniper.
    const auto cellShows = [pShop](int i, const char* szText) {
        const int x = StoryShopCellX(i) - 118, y = StoryShopCellY(i) - 41;
        return StoryShows(*pShop, szText, x, y, x + 236, y + 82);
    };
    EXPECT_TRUE(cellShows(0, "Knife")) << "the first cell names no kind";
    EXPECT_TRUE(cellShows(3, "Scoped rifle"));
    EXPECT_TRUE(cellShows(4, "Field knife"));
    EXPECT_TRUE(cellShows(5, "Field sniper"));
    EXPECT_TRUE(cellShows(5, "Marksman rifle")) << "the field sniper's kind runs into its name";
    for (const char* szCode : {"Item type", "Default", "ScopedRifle", "DefuseKit"})
        for (int i = 0; i < 6; ++i) EXPECT_FALSE(cellShows(i, szCode)) << "cell " << i << " shows " << szCode;
    // The rating bars' background names its four bars in dark letters left of them (the bars
    // begin 76 pixels into the picture at (47, 514) of the shop).
    int nLabelInk = 0;
    for (int y = kStoryShopY + 514 + 4; y < kStoryShopY + 514 + 88; ++y)
        for (int x = kStoryShopX + 47 + 3; x < kStoryShopX + 47 + 73; ++x) {
            const std::uint32_t c = pShop->At(x, y);
            nLabelInk += ((c >> 16) & 0xFFu) < 0x60 && ((c >> 8) & 0xFFu) < 0x60 && (c & 0xFFu) < 0x60 ? 1 : 0;
        }
    EXPECT_GT(nLabelInk, 150) << "the rating bars have no labels";
    // The grid's five class buttons (87 x 51, 89 apart from (20, 92)) keep their names off their
    // edges, so two names never run together.
    int nEdgeInk = 0;
    for (int k = 0; k < 5; ++k)
        for (int y = 100; y < 136; ++y)
            for (const int x0 : {20 + 89 * k + 2, 20 + 89 * k + 87 - 10})
                for (int x = x0; x < x0 + 8; ++x) {
                    const std::uint32_t c = pShop->At(x, y);
                    nEdgeInk += ((c >> 16) & 0xFFu) > 0xC0 && ((c >> 8) & 0xFFu) > 0xC0 && (c & 0xFFu) > 0xC0 ? 1 : 0;
                }
    EXPECT_EQ(nEdgeInk, 0) << "the class buttons' names reach their edges";
    // The room's box gives the player limit in one reading: "Max. players 24".
    const CStoryFrame* pRoom = Shot("room");
    ASSERT_NE(pRoom, nullptr);
    EXPECT_TRUE(StoryShows(*pRoom, "Max. players 24", 810, 152, 990, 176));
    s_pStoryText = nullptr;
    // The round started with the weapon in the first slot, the money down by the price and no more.
    const CStoryAccount end = m_servers.Account();
    EXPECT_EQ(StoryEquippedSlot(end), 0) << end.equipment[0];
    EXPECT_EQ(end.nRidoz, m_start.nRidoz - kStoryPrice);
    EXPECT_EQ(m_servers.CountLines(0x7600), 1) << "one purchase";
    EXPECT_EQ(m_servers.CountLines(0x7512, "1 "), 0) << "the confirmed remove took off the weapon";
}

}  // namespace
