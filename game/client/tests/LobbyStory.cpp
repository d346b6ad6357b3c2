/*
 * Plays a login story against local test servers and checks progress from both sides, the client's
 * picture and the servers' own records. SetUp starts the servers with one demo account; the
 * AddSteps methods then append steps to the shared StepStory(), each a name, a condition on the
 * frames and an input to send. They must be called in the order the player meets the screens, menu
 * first and lists after, and before PlayStory runs the client. PlayStory then writes out the
 * frames the story kept.
 */
#include "game/client/tests/LobbyStory.h"

#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/ReceivedTraffic.h"

#include <kv/win32/Input.h>

namespace client_test {

namespace {

// The login box in the middle of the screen.
constexpr int kLoginX0 = 312, kLoginY0 = 284, kLoginX1 = 712, kLoginY1 = 484;
// The server list at (247, 59): server button 0 (25, 150, 366, 196), channel 2's picture
// (319, 152, 512, 431), connect (69, 561, 196, 589). Channel 2's rooms play the demo map.
constexpr int kServerListX = 247, kServerListY = 59;

}  // namespace

// The password is drawn before the servers start because the callback builds the account with it.
bool CDemoAccountServers::Start() {
    m_strPassword = kvserver::RandomPassword();
    return StartServers([this](kvserver::CLocalServer& server) {
        kvserver::Account account = kvserver::MakeAccount("demo1", m_strPassword, "Demo1", 1);
        account.strInventory = kvserver::DemoInventory();
        return server.Core().AddAccount(account);
    });
}

// Fields start at the struct's defaults and are filled only from what is found, so an account
// without a live lobby connection keeps channel, room and room state at -1.
CDemoAccount CDemoAccountServers::Account() {
    CDemoAccount out;
    Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic& traffic) {
        kvserver::CServerCore& core = server.Core();
        if (const kvserver::Account* p = core.AccountNamed("demo1")) {
            out.nRidoz = p->nRidoz;
            out.strInventory = p->strInventory;
            for (int i = 0; i < 5; ++i) out.equipment[i] = p->equipment[static_cast<std::size_t>(i)];
        }
        // Entries with a negative connection are skipped, so only a connected user supplies the
        // channel and room.
        for (const kvserver::LobbyUser& u : core.Users()) {
            const kvserver::Account* pAccount = core.AccountOf(u);
            if (u.nConnection < 0 || pAccount == nullptr || pAccount->strName != "demo1") continue;
            out.nLobbyChannel = u.nChannel;
            out.nRoom = u.nRoom;
            if (const kvserver::Room* pRoom = u.nRoom >= 0 ? core.FindRoom(u.nRoom) : nullptr)
                out.nRoomState = pRoom->nState;
        }
        // The space after the opcode belongs to the match: without it a line starting "43521"
        // would count too.
        for (const kvserver::ReceivedLine& line : traffic.lines)
            if (line.kind == kvserver::ConnectionKind::kAuth && line.text.rfind("4352 ", 0) == 0)
                ++out.nAuthLogins;
    });
    return out;
}

// Matches by text prefix on every connection kind, so fields given as "1" also count a line whose
// first field is 12.
int CDemoAccountServers::CountLines(int nOpcode, const char* szFields) {
    int nCount = 0;
    const std::string strStart = std::to_string(nOpcode) + " " + szFields;
    Run([&](kvserver::CLocalServer&, const kvserver::ReceivedTraffic& traffic) {
        for (const kvserver::ReceivedLine& line : traffic.lines)
            if (line.text.rfind(strStart, 0) == 0) ++nCount;
    });
    return nCount;
}

void CLobbyStoryTest::SetUp() {
    ClientInstallTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so this one has to stop
    // itself.
    if (HasFatalFailure()) return;
    StepStory() = CStepStory{};
    ASSERT_TRUE(m_servers.Start());
    m_pText = std::make_unique<CFrameTextReader>(m_tree.NativePath("Data"));
    ASSERT_GT(m_pText->Fonts(), 0);
    StepStory().pText = m_pText.get();
}

// The shared story holds a raw pointer to m_pText and steps that capture this, so it is emptied
// before the fixture's members go.
void CLobbyStoryTest::TearDown() {
    StepStory() = CStepStory{};
    ClientInstallTest::TearDown();
}

const CDemoAccount& CLobbyStoryTest::Server() {
    // Calls 0, 4, 8 and so on fetch afresh; those between return the copy, which can be up to
    // three calls old.
    if (m_nServerReads++ % 4 == 0) m_server = m_servers.Account();
    return m_server;
}

void CLobbyStoryTest::AddStepsToTheMenu(int nMenuX, int nMenuY) {
    std::vector<CStoryStep>& s = StepStory().steps;
    s.push_back({"start-up-picture",
                 [](const CStepFrame& f, const CStepFrame&) { return StartUpPictureShown(f); },
                 [] { StepPress(VK_ESCAPE); }});
    // The coordinates are captured by value because the click happens after this function has
    // returned.
    s.push_back({"menu", [](const CStepFrame& f, const CStepFrame&) { return !StartUpPictureShown(f); },
                 [nMenuX, nMenuY] { StepClick(nMenuX, nMenuY); }});
}

// Copies the password into the login step, so the servers must have been started first.
void CLobbyStoryTest::AddStepsToTheLists(bool bServerNameRead, std::function<void()> listsAct) {
    std::vector<CStoryStep>& s = StepStory().steps;
    // The login box comes up in the middle of the screen.
    s.push_back({"login",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     return ChangedShare(f, b, kLoginX0, kLoginY0, kLoginX1, kLoginY1) > 0.3;
                 },
                 [strPassword = m_servers.Password()] { StepType("demo1\t" + strPassword + "\r"); }});
    // The authentication server answers the login with its server list.
    s.push_back({"server-list",
                 [this, bServerNameRead](const CStepFrame& f, const CStepFrame& b) {
                     // The cheap checks come first, so the button's text is read only once its
                     // area has changed. The click lands mid-button: 247 + 195 = 442 across, 59 +
                     // 173 = 232 down.
                     return Server().nAuthLogins == 1 &&
                            ChangedShare(f, b, kServerListX + 25, kServerListY + 150, kServerListX + 366,
                                         kServerListY + 196) > 0.3 &&
                            (!bServerNameRead || StepShows(f, "Local", kServerListX + 25, kServerListY + 150,
                                                           kServerListX + 366, kServerListY + 196));
                 },
                 [] { StepClick(kServerListX + 195, kServerListY + 173); }});
    s.push_back({"channels",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     // Watches the area left of channel 2's picture, then clicks that picture's
                     // middle, (319 + 512) / 2 being about 415.
                     return ChangedShare(f, b, kServerListX + 28, kServerListY + 152, kServerListX + 315,
                                         kServerListY + 431) > 0.3;
                 },
                 [] { StepClick(kServerListX + 415, kServerListY + 291); }});
    s.push_back({"channel-chosen",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     // Waits for the connect button's own area to change before clicking it.
                     return ChangedShare(f, b, kServerListX + 69, kServerListY + 561, kServerListX + 196,
                                         kServerListY + 589) > 0.3;
                 },
                 [] { StepClick(kServerListX + 132, kServerListY + 575); }});
    // In the channel: the room and user lists, and the lobby server has the player there.
    s.push_back({"lists",
                 [this](const CStepFrame& f, const CStepFrame& b) {
                     // Needs both views: the server's record alone could come before the lists are
                     // drawn.
                     return Server().nLobbyChannel == 2 && ChangedShare(f, b, 209, 59, 1015, 700) > 0.3;
                 },
                 std::move(listsAct)});
}

std::string CLobbyStoryTest::PlayStory(const char* szFolder, std::chrono::seconds driverLimit, int* pnResult,
                                       std::span<const CSheetPicture> sheet) {
    // Cleared before the run, so pictures of an earlier run can't pass for this one's.
    ClearFrames(szFolder);
    const std::string strLog = RunClient(&PollStepStory, pnResult, driverLimit, "0");
    for (const auto& [strName, frame] : StepStory().shots)
        if (frame.Whole()) {
            // Frames are written whatever the client's result was, so a failed run leaves its
            // pictures too.
            WriteFrame((strName + ".png").c_str(), frame.nWidth, frame.nHeight, frame.px, szFolder);
            if (const char* szSheet = SheetPictureFor(sheet, strName))
                WriteFrame(szSheet, frame.nWidth, frame.nHeight, frame.px, kSheetFolder);
        }
    return strLog;
}

}  // namespace client_test
