// Typed chat lines against a real session whose lobby connection reaches a loopback server, with
// recording screens: the chat types of every place, whispers, the chat commands with the English
// and Korean command words, the whisper partners and where incoming lines are shown.
#include <kv/d3d8/D3D8.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/LoopbackPeers.h>
#include <kv/win32/Time.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "models/renderstate/SharedRenderStates.h"
#include "net/keys/SessionKeys.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "tools/kvcontent/ContentTexts.h"
#include "ui/panels/ChatInput.h"
#include "ui/panels/tests/ChatTestSupport.h"
#include "ui/panels/tests/PanelTestSupport.h"
#include "ui/panels/tests/fakes/ChatScreensFake.h"

namespace {

using chat_test::Escaped;

// The English text of a text id, as the script state holds it.
std::string ChatText(const char* szId) {
    return GetScriptString(szId);
}

constexpr const char* kNick = "Walker";
// Six letters, four blanks of padding and the four characters of " >> " make 14, which the length
// limit cases below count on.
constexpr const char* kPrefix = "Walker     >> ";  // the nickname padded to 10, then " >> "

// A chat request line as the lobby server reads it (blanks inside texts travel as 0x1D).
std::string ChatLine(int nType, const std::string& name, const std::string& message) {
    // Type 6 is the whisper: it carries target -1 where the other types carry the zero of a fresh
    // request. An empty partner name is written as the word NULL.
    return "29696 " + std::to_string(nType) + " " + (nType == 6 ? "-1" : "0") + " " +
           (name.empty() ? "NULL" : Escaped(name)) + " " + Escaped(message) + " \n";
}

// The code under test reads its session, place, options and slots from globals, so SetUp gives
// them known values before each test and TearDown takes back what would point into the fixture or
// change later tests.
class ChatInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Command words and replies are script strings, so without the texts no expectation below
        // would mean anything; a failure here ends SetUp.
        ASSERT_NO_FATAL_FAILURE(chat_test::LoadEnglishTexts());
        chat_fakes::Reset();
        session_fakes::Reset();
        g_bLevelLoaded = 0;
        // With this type the /j cases send their join request. RoomListCommands later sets 1 and
        // expects the same command to be swallowed.
        g_ChannelType = 2;
        g_nLoginMode = 0;
        g_nAgeValue = 33;
        g_Option = GameOption{};
        g_bPostProcessAvailable = 0;
        std::memset(g_WhisperNames, 0, sizeof g_WhisperNames);
        // The slots are global and the kick cases fill some of them, so a name left there could be
        // found by a later test.
        ResetAllSlots(nullptr);
        // Vertex shader 1.1 with pixel shader 1.4 is the lowest pair with which the screen effects
        // cases can switch on.
        SetShaderVersions(1, 1, 1, 4);
        m_clock.SetMs(777000);

        ASSERT_TRUE(m_server.IsListening());
        // The client connects before Accept is called. A listening socket queues the connection,
        // so one thread can play both ends.
        ASSERT_TRUE(m_session.lobby.Open("127.0.0.1", static_cast<short>(m_server.Port())));
        m_lobby = m_server.Accept();
        ASSERT_TRUE(m_lobby.IsOpen());
        std::strcpy(m_session.ownSlot.profile.nickname, kNick);
        // SendChat returns 0 without this pointer. It is set last, when the lobby connection is
        // open and the nickname that starts each message is in place.
        g_pClientSession = &m_session;
    }
    void TearDown() override {
        // The session is a member of the fixture and is destroyed after TearDown, so the global
        // pointer must let go of it here.
        g_pClientSession = nullptr;
        // The screen effects test points this at a renderer of its own, which is gone when that
        // test's body ends.
        panels_test::GameRenderer() = nullptr;
        g_bLevelLoaded = 0;
        g_ChannelType = -1;
        g_bPostProcessAvailable = 0;
        g_Option = GameOption{};
        SetShaderVersions(0, 0, 0, 0);
        chat_fakes::DropScreens();
    }
    // Stores the versions in the packed form of the Direct3D caps, for example 0xFFFE0101 for
    // vertex shader 1.1 and 0xFFFF0104 for pixel shader 1.4. The other caps stay zero.
    static void SetShaderVersions(DWORD vsMajor, DWORD vsMinor, DWORD psMajor, DWORD psMinor) {
        D3DCAPS8 caps{};
        caps.VertexShaderVersion = D3DVS_VERSION(vsMajor, vsMinor);
        caps.PixelShaderVersion = D3DPS_VERSION(psMajor, psMinor);
        (void)StoreDeviceCaps(&caps);
    }
    // Every request line the lobby server received since the last call.
    std::vector<std::string> Sent() { return chat_test::ReceivedLines(m_session, m_lobby); }

    // Members are destroyed in reverse order: the session goes first, while its peer stream, the
    // server and the clock still exist.
    platform::testing::FakeClock m_clock;
    platform::testing::CTestTcpServer m_server;
    platform::testing::CTestStream m_lobby;
    CClientSession m_session;
};

using LineList = std::vector<std::string>;

// Where a line is typed: a game, the room lobby on screen, the room list on screen.
struct ChatPlace {
    // The flags are independent and may be set together. The cases with two or three of them check
    // which place wins.
    bool bInGame = false;
    bool bRoomLobby = false;
    bool bRoomList = false;
};
// Writes all three flags on each call, so nothing of the previous place remains. The game flag is
// a real global, the two screens are answers of the recording fakes.
void EnterChatPlace(const ChatPlace& place) {
    g_bLevelLoaded = place.bInGame ? 1 : 0;
    chat_fakes::State().bRoomLobbyVisible = place.bRoomLobby;
    chat_fakes::State().bRoomListVisible = place.bRoomList;
}
constexpr ChatPlace kInGame{true, false, false};
constexpr ChatPlace kRoomLobby{false, true, false};
constexpr ChatPlace kRoomList{false, false, true};
constexpr ChatPlace kNoChatBox{};

TEST_F(ChatInputTest, ChatTypeFollowsThePlaceAndTheKind) {
    struct Case {
        const char* szWhat;
        ChatPlace place;
        int nKind;
        int nType;  // 0: not sent
    };
    // A game wins over the room lobby, and the lobby over the room list. Only outside both does
    // kind 2 change the type, from 3 to 8, and that does not depend on the room list being
    // visible. A game takes kinds 0 and 1 and drops the others.
    const Case cases[] = {
        {"room list, all", kRoomList, 0, 3},
        {"room list, kind 1", kRoomList, 1, 3},
        {"room list, channel mode 2", kRoomList, 2, 8},
        {"no screen shown, channel mode 2", kNoChatBox, 2, 8},
        {"room lobby, all", kRoomLobby, 0, 4},
        {"room lobby, kind 1", kRoomLobby, 1, 4},
        {"room lobby, kind 2", kRoomLobby, 2, 4},
        {"game, all", kInGame, 0, 5},
        {"game, team", kInGame, 1, 4},
        {"game, kind 2: neither sent nor shown", kInGame, 2, 0},
        {"game over a shown room lobby, all", {true, true, false}, 0, 5},
        {"game, an unknown kind", kInGame, 7, 0},
    };
    for (const Case& c : cases) {
        EnterChatPlace(c.place);
        chat_fakes::Calls().clear();
        // The result is 1 for the dropped kinds too: it says that the line was dealt with, not
        // that it was sent. Only the received lines tell the two apart.
        EXPECT_EQ(UI::SendChat("good game", c.nKind), 1) << c.szWhat;
        const LineList expected =
            c.nType == 0 ? LineList{} : LineList{ChatLine(c.nType, "", std::string(kPrefix) + "good game")};
        EXPECT_EQ(Sent(), expected) << c.szWhat;
        // SendChat shows nothing itself, so no screen may have been called.
        EXPECT_EQ(chat_fakes::Calls(), LineList{}) << c.szWhat;
    }

    // The session is checked before the line is looked at, so the same text that was sent above
    // now returns 0 and leaves no request.
    g_pClientSession = nullptr;
    EnterChatPlace(kRoomList);
    EXPECT_EQ(UI::SendChat("good game", 0), 0);
    g_pClientSession = &m_session;
    EXPECT_EQ(Sent(), LineList{});
}

TEST_F(ChatInputTest, WhispersNeedANameAndAMessage) {
    // A partner entry holds 63 bytes and a terminator, so 63 is the longest name accepted and 64
    // the shortest refused for its length. The strings must outlive the cases, which keep a
    // pointer into the first one.
    const std::string name63(63, 'n');
    const std::string name64(64, 'n');
    const std::string name70(70, 'n');
    struct Case {
        std::string line;
        int nResult;
        LineList sent;
        const char* szPartner;  // the first partner afterwards ("" for none)
    };
    // Only one blank is taken as the separator, so the second of two stays in the message, and a
    // name followed by a lone blank has no message and returns 0. The percent signs must arrive as
    // typed, which shows that the text is an argument of the format and not the format itself. A
    // leading ! returns 1 and sends nothing.
    const Case cases[] = {
        {"\"abc hello", 1, {ChatLine(6, "abc", std::string(kPrefix) + "hello")}, "abc"},
        {"\"abc  two blanks", 1, {ChatLine(6, "abc", std::string(kPrefix) + " two blanks")}, "abc"},
        {"\"abc %s%n%d", 1, {ChatLine(6, "abc", std::string(kPrefix) + "%s%n%d")}, "abc"},
        // A partner longer than 12 bytes goes to the server as NULL; the sender refuses nothing.
        {"\"" + name63 + " hi", 1, {ChatLine(6, "", std::string(kPrefix) + "hi")}, name63.c_str()},
        {"\"ab hi", 0, {}, ""},
        {"\"abc", 0, {}, ""},
        {"\"abc ", 0, {}, ""},
        {"\"", 0, {}, ""},
        {"\" ", 0, {}, ""},
        {"\"" + name64 + " hi", 0, {}, ""},
        {"\"" + name70 + " hi", 0, {}, ""},
        {"!x", 1, {}, ""},
        {"!", 1, {}, ""},
    };
    // The leading quote replaces the type chosen from the place, so both places must send the same
    // type 6 line.
    for (const ChatPlace& place : {kRoomList, kInGame}) {
        EnterChatPlace(place);
        for (const Case& c : cases) {
            // Cleared for each case, so an empty first entry afterwards shows that a refused
            // whisper adds no partner.
            std::memset(g_WhisperNames, 0, sizeof g_WhisperNames);
            chat_fakes::Calls().clear();
            EXPECT_EQ(UI::SendChat(c.line.c_str(), 0), c.nResult) << c.line;
            EXPECT_EQ(Sent(), c.sent) << c.line;
            EXPECT_STREQ(g_WhisperNames[0], c.szPartner) << c.line;
            EXPECT_EQ(chat_fakes::Calls(), LineList{}) << c.line << ": nothing is echoed";
        }
    }
}

TEST_F(ChatInputTest, OddLinesGoOutAsChatWithTheNickname) {
    EnterChatPlace(kRoomList);
    // 2 + 61 = 63 characters, a length at which command words are still recognised. The line is
    // chat because /x and what follows is no such word.
    const std::string line63 = "/x" + std::string(61, 'y');
    struct Case {
        std::string line;
        std::string message;
    };
    // An empty line is not refused: the nickname prefix goes out alone. Blanks and percent signs
    // are kept, and an unknown slash word is ordinary chat.
    const Case cases[] = {
        {"", kPrefix},
        {"   ", std::string(kPrefix) + "   "},
        {"%s%s%n", std::string(kPrefix) + "%s%s%n"},
        {line63, kPrefix + line63},
        {"/unknown 5", std::string(kPrefix) + "/unknown 5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UI::SendChat(c.line.c_str(), 0), 1) << c.line;
        EXPECT_EQ(Sent(), LineList{ChatLine(3, "", c.message)}) << c.line;
    }
    // A lead byte at the end of the line is not sent alone: the filter makes it a whole character.
    EXPECT_EQ(UI::SendChat("ok \xB0", 0), 1);
    const LineList sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].find('\xB0'), std::string::npos) << sent[0];
    // The request refuses 100 characters with the nickname: 86 of text are one too many.
    EXPECT_EQ(UI::SendChat(std::string(85, 'z').c_str(), 0), 1);
    // The prefix counts towards the limit: 14 + 85 = 99 characters pass, while the 86 of the next
    // line make 100 and are refused.
    EXPECT_EQ(Sent(), LineList{ChatLine(3, "", kPrefix + std::string(85, 'z'))});
    // The result stays 1 although nothing arrives, because SendChat does not pass on a refusal by
    // the request.
    EXPECT_EQ(UI::SendChat(std::string(86, 'z').c_str(), 0), 1);
    EXPECT_EQ(Sent(), LineList{});
    // This line is first cut to the 1024-byte line buffer and is still far over the limit, so the
    // cut does not make it acceptable.
    EXPECT_EQ(UI::SendChat(std::string(5000, 'z').c_str(), 0), 1);
    EXPECT_EQ(Sent(), LineList{});
}

// The recording screens write one call as its name, the three colour values and the text. A line
// of the heads-up display has one more number, so it cannot be built here unless the caller puts
// the flag elsewhere.
std::string OrangeLine(const std::string& where, const char* szId) {
    return where + " 255 178 0 " + ChatText(szId);
}
// The 1 after the colour is the flag argument of the heads-up display's chat, which the yellow
// command feedback carries. The orange lines there carry 0.
std::string YellowHudLine(const char* szId) {
    return "HudChat 255 255 0 1 " + ChatText(szId);
}

// One chat command: the line, where it is typed, and what must happen.
struct CommandCase {
    const char* szWhat;
    std::string line;
    ChatPlace place;
    // An empty list is a check of its own: nothing may reach the server.
    LineList sent;
    LineList shown;  // the recording screens' calls
};

class ChatCommandTest : public ChatInputTest {
protected:
    // SendChat returns 1 for a command and for a chat line alike, so the sent and shown lists
    // decide which one it was. A swallowed command leaves both empty. Switches are not reset
    // between the cases of one run, so their order matters.
    void Run(const std::vector<CommandCase>& cases) {
        for (const CommandCase& c : cases) {
            EnterChatPlace(c.place);
            chat_fakes::Calls().clear();
            EXPECT_EQ(UI::SendChat(c.line.c_str(), 0), 1) << c.szWhat;
            EXPECT_EQ(Sent(), c.sent) << c.szWhat;
            EXPECT_EQ(chat_fakes::Calls(), c.shown) << c.szWhat;
        }
    }
};

TEST_F(ChatCommandTest, CommandWordsLengthAndCase) {
    // "/o " has 3 characters, so 60 more make 63, the longest line still read as a command, and 61
    // make 64, which goes out as chat.
    const std::string options63 = "/o " + std::string(60, 'x');
    const std::string options64 = "/o " + std::string(61, 'x');
    // The order counts: the options window is shown first and then given the focus.
    const LineList opened = {"Options SetState 5", "Options SetFocus 1"};
    Run({
        {"/o of 63 characters opens the options", options63, kRoomList, {}, opened},
        {"/o of 64 characters is chat", options64, kRoomList, {ChatLine(3, "", kPrefix + options64)}, {}},
        {"/O in upper case", "/O", kNoChatBox, {}, opened},
        {"the options word in any case", "OPTIONS", kInGame, {}, opened},
        {"leading blanks before the word", "   /o", kRoomLobby, {}, opened},
        {"/v is swallowed", "/v", kRoomList, {}, {}},
        {"/VS is swallowed", "/VS", kRoomList, {}, {}},
        {"the vote words are swallowed", "Ballot now", kRoomList, {}, {}},
        {"/f is swallowed", "/f", kRoomList, {}, {}},
        {"the friend word in its case is swallowed", "Friend x", kRoomList, {}, {}},
        {"the friend word in another case is chat",
         "friend x",
         kRoomList,
         {ChatLine(3, "", std::string(kPrefix) + "friend x")},
         {}},
        {"a word that only starts like a command is chat",
         "/options",
         kRoomList,
         {ChatLine(3, "", std::string(kPrefix) + "/options")},
         {}},
    });
    // Without the options screen the word is still a command.
    chat_fakes::State().bDialogsExist = false;
    // The window is missing, so no call is recorded, but the word must still not leak into the
    // chat.
    Run({{"/o without the screen", "/o", kRoomList, {}, {}}});
}

// The three invitation cases in the room list share one switch that starts at 1: the first turns
// it off, the second on and the third off again. Moving or adding one changes what the others must
// show.
TEST_F(ChatCommandTest, RoomListCommands) {
    // Values other than 0, so that the zeros expected after the run show a reset and not just the
    // starting state.
    m_session.roomListOrdered = 1;
    m_session.roomListBackwards = 1;
    m_session.roomListPage = 4;
    // The page is the typed number divided by 8 and rounded towards zero: 17 and 23 give 2, 8
    // gives 1 and -17 gives -2. A number too large is held at 2147483647, which gives 268435455.
    Run({
        {"/g 17 asks page 2", "/g 17", kRoomList, {"29184 2 0 0 \n"}, {}},
        {"/g alone asks page 0", "/g", kRoomList, {"29184 0 0 0 \n"}, {}},
        {"/g with no number asks page 0", "/g abc", kRoomList, {"29184 0 0 0 \n"}, {}},
        {"/go 8 asks page 1", "/go 8", kRoomList, {"29184 1 0 0 \n"}, {}},
        {"the page word in its case", "Page 23", kRoomList, {"29184 2 0 0 \n"}, {}},
        {"the page word in another case is chat",
         "page 23",
         kRoomList,
         {ChatLine(3, "", std::string(kPrefix) + "page 23")},
         {}},
        {"/GO is no command of its own",
         "/GO 8",
         kRoomList,
         {ChatLine(3, "", std::string(kPrefix) + "/GO 8")},
         {}},
        {"a negative number", "/g -17", kRoomList, {"29184 -2 0 0 \n"}, {}},
        {"a number past the int range holds at its end",
         "/g 99999999999",
         kRoomList,
         {"29184 268435455 0 0 \n"},
         {}},
        {"/g away from the room list is swallowed", "/g 17", kRoomLobby, {}, {}},
        {"/J 5 joins room 5", "/J 5", kRoomList, {"29456 5 NULL \n"}, {}},
        {"the join word in its case", "Join 5", kRoomList, {"29456 5 NULL \n"}, {}},
        {"the join word in another case is chat",
         "join 5",
         kRoomList,
         {ChatLine(3, "", std::string(kPrefix) + "join 5")},
         {}},
        {"/j without a number joins room 0", "/j", kRoomList, {"29456 0 NULL \n"}, {}},
        {"/j away from the room list is swallowed", "/j 5", kNoChatBox, {}, {}},
        {"/i refuses invitations",
         "/i",
         kRoomList,
         {},
         {"Invitations 0", OrangeLine("RoomListChat", "m398")}},
        {"/i accepts them again", "/I", kRoomList, {}, {"Invitations 1", OrangeLine("RoomListChat", "m399")}},
        {"the invitations word",
         "Invites",
         kRoomList,
         {},
         {"Invitations 0", OrangeLine("RoomListChat", "m398")}},
        {"/i away from the room list is swallowed", "/i", kInGame, {}, {}},
    });
    // The order, the direction and the page kept in the session are back at 0, although the cases
    // above asked for other pages.
    EXPECT_EQ(m_session.roomListOrdered, 0);
    EXPECT_EQ(m_session.roomListBackwards, 0);
    EXPECT_EQ(m_session.roomListPage, 0);

    // Same line and same place as the join that was sent above, so only the channel type can make
    // the difference.
    g_ChannelType = 1;
    Run({{"/j in a channel of type 1 is swallowed", "/j 5", kRoomList, {}, {}}});
}

TEST_F(ChatCommandTest, ScreenEffectsFollowTheShaderVersions) {
    // The shader versions from SetUp would allow the effects here, so it is the place that stops
    // the command.
    Run({{"/w outside a game is swallowed", "/w", kRoomList, {}, {}}});
    struct Case {
        DWORD vs[2], ps[2];
        const char* szId;
        int nPostProcess;
    };
    // A vertex shader below 1.1 gives m610, and a pixel shader below 1.4 gives m611. The third row
    // sits exactly on both limits. In the last row the minor numbers are lower but the major ones
    // higher, so the versions must be compared whole.
    const Case cases[] = {
        {{1, 0}, {1, 4}, "m610", 0},
        {{1, 1}, {1, 3}, "m611", 0},
        {{1, 1}, {1, 4}, "m612", 1},
        {{2, 0}, {2, 0}, "m612", 1},
    };
    for (const Case& c : cases) {
        SetShaderVersions(c.vs[0], c.vs[1], c.ps[0], c.ps[1]);
        // The command is a switch: without this reset the row after a successful one would turn
        // the effects off instead of trying to turn them on.
        g_bPostProcessAvailable = 0;
        // The seven effect switches start at 1, so the sum of 0 checked below shows them cleared,
        // also in the rows where the shader versions are refused.
        g_Option.m_nBlur = g_Option.m_nDepthOfField = g_Option.m_nGlare = g_Option.m_nStar = 1;
        g_Option.m_nAfterImage = g_Option.m_nCameraImage = g_Option.m_nWaterEffect = 1;
        Run({{c.szId, "/w", kInGame, {}, {YellowHudLine(c.szId)}}});
        EXPECT_EQ(g_bPostProcessAvailable, c.nPostProcess) << c.szId;
        const GameOption& o = g_Option;
        EXPECT_EQ(o.m_nBlur + o.m_nDepthOfField + o.m_nGlare + o.m_nStar + o.m_nAfterImage +
                      o.m_nCameraImage + o.m_nWaterEffect,
                  0)
            << c.szId;
    }

    // Switched on, the words switch it off again, the renderer's debug lines go and the effect
    // switches are left as they are.
    CRenderer renderer;
    // Text in one of the renderer's debug lines, which must be empty after the effects are
    // switched off.
    std::strcpy(renderer.m_strDebugText[3], "debug");
    panels_test::GameRenderer() = &renderer;
    g_bPostProcessAvailable = 1;
    // Set to 1 and expected to stay so: switching on clears the effect switches, switching off
    // does not touch them.
    g_Option.m_nGlare = 1;
    Run({{"the effects word switches off", "effects", kInGame, {}, {YellowHudLine("m609")}}});
    EXPECT_EQ(g_bPostProcessAvailable, 0);
    EXPECT_STREQ(renderer.m_strDebugText[3], "");
    EXPECT_EQ(g_Option.m_nGlare, 1);
}

TEST_F(ChatCommandTest, GoreByLoginModeAndServerType) {
    struct Case {
        const char* szWhat;
        int nLoginMode;
        int nServerType;
        int nGoreBefore;
        int nGoreAfter;  // -1: swallowed, nothing changes
        const char* szId;
    };
    // In login mode 0 the command flips the switch, and in mode 1 it does so on a server of type
    // 1. On a server of type 0 it ends at 0 with m380 from either starting value. Mode 2 does
    // nothing and says nothing.
    const Case cases[] = {
        {"mode 0 switches off", 0, 0, 1, 0, "m378"},
        {"mode 0 switches on", 0, 0, 0, 1, "m379"},
        {"mode 1 on a server of type 1 switches off", 1, 1, 1, 0, "m378"},
        {"mode 1 on a server of type 1 switches on", 1, 1, 0, 1, "m379"},
        {"mode 1 on a server of type 0 keeps it off", 1, 0, 0, 0, "m380"},
        {"mode 1 on a server of type 0 switches off", 1, 0, 1, 0, "m380"},
        {"mode 2 is swallowed", 2, 1, 1, -1, nullptr},
    };
    for (const Case& c : cases) {
        g_nLoginMode = c.nLoginMode;
        m_session.serverType = c.nServerType;
        g_Option.m_nEnableGore = static_cast<int16_t>(c.nGoreBefore);
        // Drops the calls recorded for the previous case, which the search for "Gore" below would
        // otherwise find again.
        session_fakes::Reset();
        const LineList shown = c.szId != nullptr ? LineList{OrangeLine("RoomListChat", c.szId)} : LineList{};
        Run({{c.szWhat, "/b", kRoomList, {}, shown}});
        // A swallowed command must leave the value the case started with.
        const int nGore = c.nGoreAfter < 0 ? c.nGoreBefore : c.nGoreAfter;
        EXPECT_EQ(g_Option.m_nEnableGore, nGore) << c.szWhat;
        // The new value must also reach the session's screens, once for each change, and not at
        // all when the command is swallowed.
        const LineList selection =
            c.nGoreAfter < 0 ? LineList{} : LineList{"Gore " + std::to_string(c.nGoreAfter)};
        EXPECT_EQ(session_fakes::CallsStartingWith("Gore"), selection) << c.szWhat;
    }
    // The gore word does the same.
    g_nLoginMode = 0;
    // Login mode 0 flips this 1 to 0, hence m378. Typed in a game, the same orange text goes to
    // the heads-up display with flag 0.
    g_Option.m_nEnableGore = 1;
    Run({{"the gore word", "GORE", kInGame, {}, {"HudChat 255 178 0 0 " + ChatText("m378")}}});
}

TEST_F(ChatCommandTest, KickInTheRoomLobby) {
    // The player sits in slot 2 while slot 5 is the master, so the first kick must fail on that
    // alone, although the name it gives is present.
    m_session.ownSlot.slotIndex = 2;
    m_session.room.masterSlot = 5;
    g_RoomSlots[3].slotIndex = 3;
    std::strcpy(g_RoomSlots[3].profile.nickname, "Target");
    // The name is still in the record, so a search that ignores the index -1 would find it and
    // kick an empty slot.
    g_RoomSlots[4].slotIndex = -1;  // an empty slot keeps the old name
    std::strcpy(g_RoomSlots[4].profile.nickname, "Gone");
    Run({{"not the master", "kick Target", kRoomLobby, {}, {OrangeLine("RoomLobbyChat", "m394")}}});
    m_session.room.masterSlot = 2;
    // The command word matches in any case, the nickname only as written. A name under 3
    // characters has its own reply, m395, and words after the name are ignored. The request
    // carries the slot number, 3 for Target.
    Run({
        {"a name no slot holds", "kick Nobody", kRoomLobby, {}, {OrangeLine("RoomLobbyChat", "m396")}},
        {"the name of an empty slot", "kick Gone", kRoomLobby, {}, {OrangeLine("RoomLobbyChat", "m396")}},
        {"the name in another case", "kick target", kRoomLobby, {}, {OrangeLine("RoomLobbyChat", "m396")}},
        {"a name of fewer than 3 characters",
         "kick ab",
         kRoomLobby,
         {},
         {OrangeLine("RoomLobbyChat", "m395")}},
        {"the name of slot 3", "KICK Target now", kRoomLobby, {"29505 3 \n"}, {}},
        {"away from the room lobby it is swallowed", "kick Target", kRoomList, {}, {}},
    });
}

TEST_F(ChatCommandTest, HelpAndAutomaticReady) {
    // The first help line has a quotation mark in front of its text, which OrangeLine cannot
    // produce.
    const std::string first = "RoomListChat 255 178 0 \"" + ChatText("m367_1");
    Run({{"help in the room list, login mode 0",
          "/?",
          kRoomList,
          {},
          {first, OrangeLine("RoomListChat", "m367"), OrangeLine("RoomListChat", "m367_2"),
           OrangeLine("RoomListChat", "m368"), OrangeLine("RoomListChat", "m373"),
           OrangeLine("RoomListChat", "m374"), OrangeLine("RoomListChat", "m375")}}});
    // In login mode 1 the age matters: at 17 the line m368 is missing, and in the run at 18 below
    // it is there again.
    g_nLoginMode = 1;
    g_nAgeValue = 17;
    Run({{"help in the room lobby, login mode 1 under 18",
          "help",
          kRoomLobby,
          {},
          {"RoomLobbyChat 255 178 0 \"" + ChatText("m367_1"), OrangeLine("RoomLobbyChat", "m367"),
           OrangeLine("RoomLobbyChat", "m367_2"), OrangeLine("RoomLobbyChat", "m372")}}});
    // The last lines depend on the place: m373 to m375 in the room list, m372 in the room lobby
    // and m369 to m371 in a game.
    g_nAgeValue = 18;
    Run({{"help in a game, login mode 1 at 18",
          "/?",
          kInGame,
          {},
          {"HudChat 255 178 0 0 \"" + ChatText("m367_1"), "HudChat 255 178 0 0 " + ChatText("m367"),
           "HudChat 255 178 0 0 " + ChatText("m367_2"), "HudChat 255 178 0 0 " + ChatText("m368"),
           "HudChat 255 178 0 0 " + ChatText("m369"), "HudChat 255 178 0 0 " + ChatText("m370"),
           "HudChat 255 178 0 0 " + ChatText("m371")}}});

    // Read before the command runs, so it equals the recorded time only while the fake clock
    // stands still. Switching on records this time after the switch itself; switching off records
    // none.
    const std::string now = "LastReady " + std::to_string(GetTickCount());
    Run({
        {"/ar switches the automatic ready off",
         "/ar",
         kInGame,
         {},
         {YellowHudLine("m941_2"), "AutoReady 0"}},
        {"/ar switches it on from now", "/AR", kInGame, {}, {YellowHudLine("m941_3"), "AutoReady 1", now}},
    });
    chat_fakes::Calls().clear();
    // Without a session SendChat stops with 0 before it looks for commands. Called directly, the
    // command code still claims the word with 1 but changes nothing.
    g_pClientSession = nullptr;
    EXPECT_EQ(UI::SendChat("/ar", 0), 0);
    EXPECT_EQ(UI::ProcessChatCommand("/ar"), 1);
    EXPECT_EQ(chat_fakes::Calls(), LineList{}) << "without a session it is swallowed";
}

TEST_F(ChatCommandTest, KoreanCommandWords) {
    // The Korean table's words, as the client holds them: code-page bytes.
    for (const char* szId : {"m376", "m401", "m393"}) {
        // The table is searched for the row of each id and its Korean text converted to code-page
        // bytes, because typed lines are compared in that form.
        for (const kvcontent::CTextRow& row : kvcontent::TextRows()) {
            if (std::strcmp(row.szId, szId) != 0) continue;
            std::string bytes;
            ASSERT_TRUE(kvcontent::Utf8ToCodePage(kvcontent::kKoreanCodePage,
                                                  reinterpret_cast<const char*>(row.szKorean), bytes));
            // The double brackets take the bytes as they are, so none of them can be read as an
            // escape or end the string early, as a quotation mark might.
            const std::string chunk = std::string(szId) + " = [[" + bytes + "]]";
            ASSERT_STREQ(RunScriptString(chunk.c_str()), "::PROCESS SUCCESS");
        }
    }
    const std::string options = ChatText("m376");
    // Guards for the cases below. More than two bytes means that the cut word really is shorter,
    // and a first byte of 0x80 or above shows that the Korean word has replaced the English one.
    // Two bytes are one whole character, so the cut does not split any.
    ASSERT_GT(options.size(), 2u);
    ASSERT_GE(static_cast<unsigned char>(options[0]), 0x80u);
    Run({
        {"the Korean options word", options, kRoomList, {}, {"Options SetState 5", "Options SetFocus 1"}},
        {"the Korean join word", ChatText("m401") + " 12", kRoomList, {"29456 12 NULL \n"}, {}},
        {"the Korean options word cut short is chat",
         options.substr(0, 2),
         kRoomList,
         {ChatLine(3, "", kPrefix + options.substr(0, 2))},
         {}},
    });
}

// These tests need no session: they work on the global partner list alone, and without the fixture
// they must fill and clear it themselves.
TEST(ChatWhisperPartners, AddKeepsTheThreeMostRecent) {
    struct Case {
        const char* szWhat;
        std::vector<std::string> before;
        std::string name;
        std::vector<std::string> after;
    };
    const std::string long200(200, 'L');
    // 62 ASCII bytes and a double-byte character: 64 bytes, cut before the character.
    const std::string korean64 = std::string(62, 'k') + "\xB0\xA1";
    // A name that is already first leaves the list untouched, so "a" keeps the stored spelling
    // "A". A name found further back is stored again as given: "c" replaces "C". Only the entries
    // in front of it move, so no other partner is lost.
    const Case cases[] = {
        {"into an empty list", {"", "", ""}, "A", {"A", "", ""}},
        {"a new name pushes the oldest out", {"A", "B", "C"}, "D", {"D", "A", "B"}},
        {"the first name again", {"A", "B", "C"}, "a", {"A", "B", "C"}},
        {"the second name moves to the front", {"A", "B", "C"}, "B", {"B", "A", "C"}},
        {"the third name moves to the front", {"A", "B", "C"}, "c", {"c", "A", "B"}},
        {"a name of two bytes", {"", "", ""}, "ab", {"ab", "", ""}},
        {"a name of 63 bytes is kept whole",
         {"A", "", ""},
         std::string(63, 'x'),
         {std::string(63, 'x'), "A", ""}},
        {"a name of 200 bytes keeps 63", {"A", "", ""}, long200, {long200.substr(0, 63), "A", ""}},
        {"a cut never splits a character", {"", "", ""}, korean64, {std::string(62, 'k'), "", ""}},
        {"an empty name is no partner", {"A", "B", ""}, "", {"A", "B", ""}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) std::strcpy(g_WhisperNames[i], c.before[i].c_str());
        UI::AddWhisperName(c.name.c_str());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(g_WhisperNames[i], c.after[i]) << c.szWhat << ", entry " << i;
    }
    // The list still holds the result of the last case, so "A" in front shows that null changed
    // nothing.
    UI::AddWhisperName(nullptr);
    EXPECT_STREQ(g_WhisperNames[0], "A");
    std::memset(g_WhisperNames, 0, sizeof g_WhisperNames);
}

TEST(ChatWhisperPartners, NextAndPreviousRotate) {
    struct Case {
        const char* szWhat;
        std::vector<std::string> partners;
        bool bNext;
        std::string line;
        int nResult;
        std::string after;
    };
    const std::vector<std::string> abc = {"A", "B", "C"};
    // An unknown or empty name starts at the first entry. With one partner the two directions
    // differ: the backward search ends on the entry it began from and rewrites the name in its
    // stored spelling, while the forward search stops short of it and returns 0.
    const Case cases[] = {
        {"next of B is C", abc, true, "\"B hi there", 1, "\"C hi there"},
        {"next of C is A", abc, true, "\"C hi", 1, "\"A hi"},
        {"next of an unknown name is A", abc, true, "\"Zed hi", 1, "\"A hi"},
        {"next of an empty name is A", abc, true, "\"", 1, "\"A "},
        {"names match in any case", abc, true, "\"b hi", 1, "\"C hi"},
        {"previous of A is C", abc, false, "\"A hi", 1, "\"C hi"},
        {"previous of C is B", abc, false, "\"C hi", 1, "\"B hi"},
        {"next skips a free entry", {"A", "", "C"}, true, "\"A hi", 1, "\"C hi"},
        {"previous with one partner rewrites the same name", {"A", "", ""}, false, "\"a hi", 1, "\"A hi"},
        {"next with one partner has nowhere to go", {"A", "", ""}, true, "\"A hi", 0, "\"A hi"},
        {"not a whisper line", abc, true, "A hi", 0, "A hi"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) std::strcpy(g_WhisperNames[i], c.partners[i].c_str());
        char szLine[64];
        // The functions rewrite the line in place, so each case works on a copy in a buffer with
        // room to grow.
        std::strcpy(szLine, c.line.c_str());
        const int nResult =
            c.bNext ? UI::NextWhisperName(szLine, sizeof szLine) : UI::PrevWhisperName(szLine, sizeof szLine);
        EXPECT_EQ(nResult, c.nResult) << c.szWhat;
        EXPECT_EQ(std::string(szLine), c.after) << c.szWhat;
    }
    // A rewritten line that would not fit its buffer leaves the line as it was.
    std::strcpy(g_WhisperNames[0], std::string(40, 'W').c_str());
    // The new line would take 44 characters: the quote, 40 letters, a blank and "hi". With 16
    // bytes it must be refused whole, not cut.
    char szShort[16] = "\"Zed hi";
    EXPECT_EQ(UI::NextWhisperName(szShort, sizeof szShort), 0);
    EXPECT_STREQ(szShort, "\"Zed hi");
    EXPECT_EQ(UI::NextWhisperName(nullptr, 16), 0);
    std::memset(g_WhisperNames, 0, sizeof g_WhisperNames);
}

TEST(ChatLines, ShownWhereThePlayerIs) {
    struct Case {
        const char* szWhat;
        ChatPlace place;
        LineList shown;
    };
    // One line goes to one place only, with the game before the room lobby and the lobby before
    // the room list. The last argument shows up only in the heads-up display's record.
    const Case cases[] = {
        {"game", kInGame, {"HudChat 1 2 3 1 line"}},
        {"game over a shown room lobby", {true, true, true}, {"HudChat 1 2 3 1 line"}},
        {"room lobby over the room list", {false, true, true}, {"RoomLobbyChat 1 2 3 line"}},
        {"room list", kRoomList, {"RoomListChat 1 2 3 line"}},
        {"no chat box", kNoChatBox, {}},
    };
    // There is no fixture here, so the recording screens are reset by hand before the cases and
    // dropped at the end.
    chat_fakes::Reset();
    for (const Case& c : cases) {
        EnterChatPlace(c.place);
        chat_fakes::Calls().clear();
        UI::AddChatLine("line", 1, 2, 3, 1);
        EXPECT_EQ(chat_fakes::Calls(), c.shown) << c.szWhat;
    }
    // The room lobby is marked visible but its window does not exist, so the line must fall
    // through to the room list. The null text arrives there as an empty one, which leaves the
    // blank at the end of the record.
    chat_fakes::State().bDialogsExist = false;
    EnterChatPlace({false, true, true});
    chat_fakes::Calls().clear();
    UI::AddChatLine(nullptr, 1, 2, 3, 0);
    EXPECT_EQ(chat_fakes::Calls(), LineList{"RoomListChat 1 2 3 "}) << "no room lobby screen, no text";
    g_bLevelLoaded = 0;
    chat_fakes::DropScreens();
}

}  // namespace
