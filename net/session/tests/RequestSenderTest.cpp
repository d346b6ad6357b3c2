// The request lines and binary packets of the request sender, with the exact bytes the lobby
// server and the room's members receive.
#include "engine/services/NetworkSoundHandles.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/BombSite.h"
#include "game/tables/ItemData.h"
#include "game/tables/ItemTable.h"
#include "net/keys/SessionKeys.h"
#include "net/services/EquipGrid.h"
#include "net/services/SpawnMapWnd.h"
#include "net/session/ItemListOwnEntry.h"
#include "net/session/NetProgramState.h"
#include "net/session/RoomSlots.h"
#include "net/session/tests/PeerTestSupport.h"
#include "net/session/tests/SessionFixture.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/ScopeZoom.h"

#include "engine/services/fake/ConsoleSeamsFake.h"
#include "ui/console/tests/fakes/ConsoleFakes.h"

#include <kv/crt/Rand.h>
#include <kv/mss/Mss.h>
#include <kv/testing/LoopbackPeers.h>
#include <kv/testing/WavWriter.h>
#include <kv/text/Ansi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using platform::testing::CTestStream;
using platform::testing::CTestTcpServer;
using platform::testing::CTestUdpSocket;

namespace {

// The recorded screen calls without the options screen's gore selection, which the lobby
// connection sets when it comes up.
std::vector<std::string> Calls() {
    std::vector<std::string> out;
    // Searching back from position 0 matches at the start alone, so an entry with the word further
    // in is kept.
    for (const std::string& c : session_fakes::Calls())
        if (c.rfind("Gore ", 0) != 0) out.push_back(c);
    return out;
}

// The lobby server is a loopback stream; what it receives is unscrambled with the client key.
class RequestSenderTest : public SessionFixture {
protected:
    // The order matters: the port is known once the server listens, and Accept needs the
    // connection that Open has started. The stream it returns is the server's end, from which Sent
    // and Rest read.
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_TRUE(m_server.IsListening());
        ASSERT_TRUE(m_session.lobby.Open("127.0.0.1", static_cast<short>(m_server.Port())));
        m_lobby = m_server.Accept();
        ASSERT_TRUE(m_lobby.IsOpen());
    }
    // The next n bytes that reached the server.
    std::string Sent(std::size_t n) { return Xor(m_lobby.ReceiveBytes(n, 2000), kClientKey); }
    // Whatever else reached the server (waits briefly).
    std::string Rest(int timeoutMs = 30) { return Xor(m_lobby.ReceiveBytes(65536, timeoutMs), kClientKey); }

    CRequestSender& R() { return m_session.requests; }
    // Reads exactly the expected length and then waits 5 ms for more, so a line that is too long
    // or sent twice fails as well as a wrong one.
    void ExpectLine(const std::string& line) {
        EXPECT_EQ(Sent(line.size()), line);
        EXPECT_EQ(Rest(5), "");
    }

    CTestTcpServer m_server;
    CTestStream m_lobby;
    CClientSession m_session;
};

// The tail shared by the expected login lines: blank, token, blank, newline.
std::string Login() {
    return std::string(" ") + kLoginToken + " \n";
}

TEST_F(RequestSenderTest, GoldenLines) {
    UnitStateRecord unit;
    // Floats go out with four decimals, except that zero is a bare 0: 1.5 becomes 1.5000, while
    // the untouched position[1] becomes 0.
    unit.position[0] = 1.5f;
    unit.position[2] = -2.0f;
    unit.orientation[3] = 1.0f;
    // Bytes 9 and 32 are tab and blank, which would split the line into extra fields; both go out
    // as 0x1D after the @ marker. The 0 ends the text, so 200 does not appear in the expected
    // line.
    const BYTE wheels[] = {9, 32, 0, 200};
    std::memcpy(unit.wheels, wheels, sizeof wheels);
    unit.turretYaw[0] = 360;
    unit.turretPitch[0] = -720;
    UnitStateRecord flat;  // the first wheel is 0: the marker alone
    flat.wheels[1] = 77;
    // The five integers and then the two triples go out in the order of the record. Their opcode,
    // 29984, is 0x7520, the number under which the training room answers a charge further down.
    BombEventRecord bomb{2, 0, 2, 4, 0, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 300.0f}};
    // The line for kind 1213 is built from this entry and the item code. With CB01 it ends in 3 2
    // 9: the cost 3, then 2 for the code, then the slot 9. The middle number follows the code's
    // first letter in the three cases below: A gives 0, C gives 2 and D gives 3.
    CItemListOwnEntry entry;
    std::strcpy(entry.title, "my item");
    entry.passwordOn = true;
    std::strcpy(entry.password, "pw 1");
    entry.cost = 3;
    entry.slot = 9;
    entry.number = 17;       // the server's number is not part of the registration
    CItemListOwnEntry open;  // no password: the empty text still takes its place in the line
    std::strcpy(open.title, "t");
    open.slot = 0;
    CItemListOwnEntry unterminated;  // texts that fill their fields: cut, never read past
    // memset fills both fields to the last byte and leaves no terminator. The expected line
    // carries 31 x and 34 p.
    std::memset(unterminated.title, 'x', sizeof unterminated.title);
    std::memset(unterminated.password, 'p', sizeof unterminated.password);
    unterminated.passwordOn = true;

    // send is a callable and not a result, so each request is made inside the loop under its own
    // trace name, and its bytes are read before the next one goes out.
    struct Case {
        const char* name;
        std::function<bool()> send;
        std::string line;
    };
    // A line is the opcode in decimal, then fields parted by blanks, and it ends with a blank and
    // a newline. Blanks inside a text become 0x1D, and an empty or null text becomes NULL, so the
    // fields after it keep their places. Narrow fields keep the low byte: 0x1FF and -1 both give
    // 255, and 0x101 gives 1. A literal is split after the 0x1D escape where a hex digit follows,
    // since the escape would swallow that digit. Item kinds send different parts of their
    // arguments: request 1110 leaves out t2, 1111 leaves out 3 and 4.
    const Case cases[] = {
        {"quit", [&] { return R().SendQuit(3); }, "24576 3 \n"},
        {"login before authentication",
         [&] { return R().SendLogin(-1, -1, "", "", 0, 0, 0, -1, -1, 0, 0, "NULL", -1); },
         "25088 -1 -1 NULL NULL 0 0 0 -1 -1 0 0 NULL -1" + Login()},
        {"login with an extra text of one character",
         [&] { return R().SendLogin(7, 2, "acc one", "Nick", 1, 2, 3, 4, 5, 6, 7, "x", 123456789012LL); },
         "25088 7 2 acc\x1Done Nick 1 2 3 4 5 6 7 NULL 123456789012" + Login()},
        {"enter channel", [&] { return R().SendEnterChannel(2); }, "28673 2 \n"},
        {"user list", [&] { return R().RequestUserList(1); }, "28928 1 \n"},
        {"room list filters' low bytes", [&] { return R().RequestRoomList(2, 0x1FF, -1); },
         "29184 2 255 255 \n"},
        {"join without a password", [&] { return R().SendJoinRoom(12, ""); }, "29456 12 NULL \n"},
        {"join with a password", [&] { return R().SendJoinRoom(12, "pw 1"); },
         "29456 12 pw\x1D"
         "1 \n"},
        {"quick join", [&] { return R().SendQuickJoin(); }, "29472 \n"},
        {"room entry", [&] { return R().SendRoomEntry(0x101, 7, nullptr); }, "29488 1 7 NULL \n"},
        {"exit online, riding nothing", [&] { return R().ExitRoom(); }, "29504 \n"},
        {"kick", [&] { return R().SendKickPlayer(5); }, "29505 5 \n"},
        {"invite", [&] { return R().SendInvite("bob", "come"); }, "29520 bob come \n"},
        {"whisper", [&] { return R().SendChat(6, "bob", "me >> hi"); }, "29696 6 -1 bob me\x1D>>\x1Dhi \n"},
        {"chat without a name", [&] { return R().SendChat(1, "", "x"); }, "29696 1 0 NULL x \n"},
        {"whisper name of 12", [&] { return R().SendChat(6, "abcdefghijkl", "x"); },
         "29696 6 -1 abcdefghijkl x \n"},
        {"whisper name of 13", [&] { return R().SendChat(6, "abcdefghijklm", "x"); }, "29696 6 -1 NULL x \n"},
        {"member query answer", [&] { return R().SendRequest7450(1, 1, 1, 42, -1, nullptr); },
         "29776 1 1 1 42 -1 NULL \n"},
        {"unit state: blanks escaped, the field cut at wheel 0", [&] { return R().SendUnitState(3, &unit); },
         "29969 3 1.5000 0 -2.0000 0 0 0 1.0000 @\x1D\x1D 360 0 0 0 -720 0 0 0 \n"},
        {"unit state: first wheel 0", [&] { return R().SendUnitState(0, &flat); },
         "29969 0 0 0 0 0 0 0 0 @ 0 0 0 0 0 0 0 0 \n"},
        {"equip", [&] { return R().SendEquipItem(1, 2, 'D', 3, "DA02", -1); }, "29970 1 2 D 3 DA02 -1 \n"},
        {"bomb", [&] { return R().SendBombEvent(&bomb); },
         "29984 2 0 2 4 0 1.0000 2.0000 3.0000 0 0 300.0000 \n"},
        {"score board", [&] { return R().RequestScoreBoard(); }, "30032 \n"},
        {"buy", [&] { return R().SendBuyItem("BA01", 1, 3, 7, 0); }, "30208 3 BA01 1 7 0 \n"},
        {"item 1210", [&] { return R().SendItemAction(1210, "BA01", 5, 0, 0, nullptr); },
         "30464 1210 5 BA01 \n"},
        {"item 1211", [&] { return R().SendItemAction(1211, "BA01", 5, 0, 0, nullptr); }, "30464 1211 \n"},
        {"item 1212", [&] { return R().SendItemAction(1212, "BA01", 5, 4000000000u, 2, nullptr); },
         "30464 1212 4000000000 5 2 BA01 \n"},
        {"item 1213 from the own entry", [&] { return R().SendItemAction(1213, "CB01", 0, 0, -1, &entry); },
         "30464 1213 my\x1Ditem 1 pw\x1D"
         "1 3 2 9 \n"},
        {"item 1213 without a password", [&] { return R().SendItemAction(1213, "DA01", 0, 0, -1, &open); },
         "30464 1213 t 0 NULL 0 3 0 \n"},
        {"item 1213 with full fields",
         [&] { return R().SendItemAction(1213, "AA01", 0, 0, -1, &unterminated); },
         "30464 1213 " + std::string(31, 'x') + " 1 " + std::string(34, 'p') + " 0 0 -1 \n"},
        {"item 1214", [&] { return R().SendItemAction(1214, nullptr, 0, 7, 1, nullptr); },
         "30464 1214 7 1 \n"},
        {"item 1215", [&] { return R().SendItemAction(1215, "BA01", 0, 7, 1, nullptr); },
         "30464 1215 7 1 BA01 \n"},
        {"item, another kind", [&] { return R().SendItemAction(1299, "BA01", 1, 2, 3, nullptr); },
         "30464 1299 \n"},
        {"item request 1110", [&] { return R().SendItemRequest(1110, 1, 2, 3, 4, "t1", "t2"); },
         "30720 1110 1 2 3 4 t1 \n"},
        {"item request 1111", [&] { return R().SendItemRequest(1111, 1, 2, 3, 4, "t1", "t2"); },
         "30720 1111 1 2 t1 t2 \n"},
        {"item request 1113", [&] { return R().SendItemRequest(1113, 1, 2, 3, 4, "t1", "t2"); },
         "30720 1113 \n"},
        {"code text", [&] { return R().SendDialogText("CODE-1"); }, "33024 CODE-1 \n"},
    };
    // The cases share one connection. Reading one case's bytes to the end keeps leftovers from
    // being taken for the start of the next line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.send());
        EXPECT_EQ(Sent(c.line.size()), c.line);
        EXPECT_EQ(Rest(5), "");  // one line, ended once
    }
}

TEST_F(RequestSenderTest, CallersTextsStayAsTheyWere) {
    // Writable arrays, so that escaping the blanks in place would show in the comparisons below.
    char szAccount[] = "acc one";
    char szPassword[] = "p w";
    ASSERT_TRUE(R().SendLogin(1, 2, szAccount, "n n", 0, 0, 0, 0, 0, 0, 0, "e e", 0));
    ASSERT_TRUE(R().SendJoinRoom(3, szPassword));
    EXPECT_STREQ(szAccount, "acc one");
    EXPECT_STREQ(szPassword, "p w");
    // The own slot keeps the account as it was typed, with its blank; the 0x1D form is for the
    // wire.
    EXPECT_STREQ(m_session.ownSlot.profile.account, "acc one");
    // Fifteen bytes reach just past the escaped blank: 6 for the opcode and its blank, 4 for the
    // two numbers, 3 for acc, then 0x1D and o.
    EXPECT_EQ(Sent(15), "25088 1 2 acc\x1Do");
}

TEST_F(RequestSenderTest, LimitsRefuseAndSendNothing) {
    // The two lengths sit on either side of the limit: texts of 100 characters are refused, and 99
    // still go out as chat.
    const std::string s100(100, 'p');
    const std::string s99(99, 'p');
    CRoomInfo room;
    std::snprintf(room.title, sizeof room.title, "%s", s100.c_str());
    struct Case {
        const char* name;
        std::function<bool()> send;
    };
    // Besides long and empty texts, the refusals cover codes of five characters where four are
    // expected, missing records, and c at -1 for kinds 1212, 1214 and 1215, which put c in their
    // line. Kind 1213 takes its values from the entry instead, so it is refused for a null entry,
    // while the golden lines accept it with c at -1.
    const Case cases[] = {
        {"password of 100", [&] { return R().SendJoinRoom(12, s100.c_str()); }},
        {"entry password of 100", [&] { return R().SendRoomEntry(1, 12, s100.c_str()); }},
        {"title of 100", [&] { return R().SendCreateRoom(room, false); }},
        {"account of 100",
         [&] { return R().SendLogin(1, 1, s100.c_str(), "n", 0, 0, 0, 0, 0, 0, 0, "NULL", 0); }},
        {"empty chat", [&] { return R().SendChat(1, "bob", ""); }},
        {"chat of 100", [&] { return R().SendChat(1, "bob", s100.c_str()); }},
        {"invite without a name", [&] { return R().SendInvite("", "come"); }},
        {"buy code of 5", [&] { return R().SendBuyItem("BA012", 1, 3, 7, 0); }},
        {"item code of 5", [&] { return R().SendItemAction(1210, "BA012", 1, 0, 0, nullptr); }},
        {"item 1212 with c -1", [&] { return R().SendItemAction(1212, "BA01", 1, 2, -1, nullptr); }},
        {"item 1214 with c -1", [&] { return R().SendItemAction(1214, "BA01", 1, 2, -1, nullptr); }},
        {"item 1215 with c -1", [&] { return R().SendItemAction(1215, "BA01", 1, 2, -1, nullptr); }},
        {"item 1213 without an entry", [&] { return R().SendItemAction(1213, "BA01", 1, 2, 3, nullptr); }},
        {"item request 1112", [&] { return R().SendItemRequest(1112, 1, 2, 3, 4, "a", "b"); }},
        {"equip action 2", [&] { return R().SendEquipItem(2, 0, 'D', 0, "DA02", -1); }},
        {"unit state without a record", [&] { return R().SendUnitState(1, nullptr); }},
        {"bomb without a record", [&] { return R().SendBombEvent(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.send());
    }
    // One wait of 200 ms covers all the refused calls and gives a stray line time to arrive. The
    // session's own byte count then confirms the silence from the sending side.
    EXPECT_EQ(Rest(200), "");
    EXPECT_EQ(m_session.tcpBytesSent, 0);
    // Just under the limit goes out.
    EXPECT_TRUE(R().SendChat(1, "", s99.c_str()));
    ExpectLine("29696 1 0 NULL " + s99 + " \n");
}

TEST_F(RequestSenderTest, CreateRoomOnline) {
    // The default title in the interface's language (English here).
    const std::string title = "Into the burning battlefield!";
    // The expected wire form is derived from the title by turning each blank into 0x1D, so both
    // checks below rest on the same text.
    std::string wire = title;
    for (char& c : wire)
        if (c == ' ') c = '\x1D';

    // The title is left unset, which makes the request fill in the default. A password of "0"
    // counts as none although locked is 1, so the line carries 0 NULL and the record comes back
    // with locked at 0.
    CRoomInfo room;
    room.locked = 1;
    std::snprintf(room.password, sizeof room.password, "0");
    // Five different values, so that a swapped pair in the tail 16 4 2 1 9 would show.
    room.value3 = 16;
    room.mapIndex = 4;
    room.optionB = 2;
    room.optionFlag = 1;
    room.optionC = 9;
    ASSERT_TRUE(R().SendCreateRoom(room, false));
    ExpectLine("29440 " + wire + " 0 NULL 16 4 2 1 9 \n");
    EXPECT_EQ(std::string(room.title), title);  // the default stands in the record itself
    EXPECT_EQ(room.locked, 0);
    // The settings are also copied into the session's own room as part of the request, with no
    // answer from the server in between.
    EXPECT_EQ(std::string(m_session.room.title), title);
    EXPECT_EQ(m_session.room.mapIndex, 4);
    EXPECT_EQ(m_session.room.value3, 16);

    // With a real password, locked goes out as 1 and the password follows with its blank escaped,
    // while the record keeps the plain text.
    CRoomInfo locked;
    std::snprintf(locked.title, sizeof locked.title, "my room");
    locked.locked = 1;
    std::snprintf(locked.password, sizeof locked.password, "se cret");
    ASSERT_TRUE(R().SendCreateRoom(locked, false));
    ExpectLine(
        "29440 my\x1Droom 1 se\x1D"
        "cret 0 0 0 0 0 \n");
    EXPECT_STREQ(locked.password, "se cret");
    EXPECT_EQ(locked.locked, 1);

    // The opposite case: locked is unset, so the line carries 0 NULL although the password field
    // holds a text.
    CRoomInfo open;
    std::snprintf(open.title, sizeof open.title, "t");
    std::snprintf(open.password, sizeof open.password, "ignored");
    ASSERT_TRUE(R().SendCreateRoom(open, false));
    ExpectLine("29440 t 0 NULL 0 0 0 0 0 \n");
}

TEST_F(RequestSenderTest, ExitOnlineSendsTheRiddenUnitFirst) {
    // Riding unit 6 makes ExitRoom send that unit's state through the faked call, which just
    // records it. The exit line is therefore all that reaches the server here.
    room_fakes::Get().riddenUnit = 6;
    ASSERT_TRUE(R().ExitRoom());
    EXPECT_EQ(Calls(), std::vector<std::string>{"SendUnitState 6"});
    ExpectLine("29504 \n");
}

TEST_F(RequestSenderTest, OfflineRoomStartsWithoutTheServer) {
    // A player limit of 16 puts the soldier in team 0, a limit of 1 puts him in team 1.
    for (int limit : {16, 1}) {
        SCOPED_TRACE(limit);
        // The second pass must not see the calls, steps, slots or peers of the first, so they are
        // emptied at the start of each pass.
        session_fakes::Reset();
        console_fakes::Reset();
        fake::ResetConsoleSeams();
        ResetAllSlots(nullptr);
        m_session.peers.ClearPeers();
        // The peer table needs a place for slot 0, and the own id 11 has to turn up in that slot's
        // peer record.
        m_session.peers.m_nTableSize = 40;
        m_session.peers.m_nOwnId = 11;
        m_session.room.playerLimit = limit;
        m_session.ownSlot.profile.guildMarkId = 6;
        std::snprintf(m_session.ownSlot.profile.nickname, sizeof m_session.ownSlot.profile.nickname, "me");
        room_fakes::Get().mapNames[3] = "Harbor";
        // 99 cannot pass for the expected 0, so the check further down proves both that a frame
        // was drawn and that no loading step had run by then.
        std::size_t nStepsAtFrame = 99;
        room_fakes::Get().onRunFrame = [&] { nStepsAtFrame = fake::ConsoleSteps().size(); };

        CRoomInfo room;
        room.mapIndex = 3;
        ASSERT_TRUE(R().SendCreateRoom(room, true));
        EXPECT_EQ(m_session.offlineMode, 1);
        // The offline room has the fixed number 999, which must stand in the own slot and in the
        // peer record alike.
        EXPECT_EQ(m_session.ownSlot.roomNumber, 999);
        EXPECT_EQ(m_session.ownSlot.slotIndex, 0);
        const CRoomPlayerSlot& slot = g_RoomSlots[0];
        EXPECT_EQ(slot.slotIndex, 0);
        EXPECT_EQ(slot.ready, 1);
        EXPECT_EQ(slot.team, limit == 1 ? 1 : 0);
        // The side is the team (a side left at 2 would offer no spawn point on the spawn map).
        EXPECT_EQ(slot.sideTeam, slot.team);
        EXPECT_EQ(m_session.ownSlot.sideTeam, slot.team);
        EXPECT_STREQ(slot.profile.nickname, "me");
        EXPECT_EQ(slot.peer.playerId, 11);
        EXPECT_EQ(slot.peer.roomNumber, 999);
        // Compared by address: the peer table has to point at the slot's own record, not at a copy
        // that could drift from it.
        EXPECT_EQ(m_session.peers.GetPeer(0), &slot.peer);
        EXPECT_EQ(m_session.room.mapIndex, 3);
        // The screens go at once, one frame is drawn, the level panel goes, then the map loads.
        EXPECT_EQ(Calls(),
                  (std::vector<std::string>{"SetBranch EquipGrid 2", "SetStateImmediate RoomLobby 0",
                                            "SetStateImmediate RoomSettingPanel 0",
                                            "SetStateImmediate OptionDlg 0", "RunFrame", "HideLevelPanel"}));
        EXPECT_EQ(nStepsAtFrame, 0u);
        const auto& steps = fake::ConsoleSteps();
        // Harbor is the name the fake holds for map 3, so this shows that the loading screen
        // follows the mapIndex of the requested room.
        EXPECT_NE(std::find(steps.begin(), steps.end(), "PrepareLoadingScreen Harbor"), steps.end());
        EXPECT_EQ(std::string(slot.profile.markUrl).find("/Data01/"), 0u);  // mark 6, no usable base
        EXPECT_EQ(Rest(), "");
        // Back to online by hand before the next pass, as this test does not call ExitRoom.
        m_session.offlineMode = 0;
    }
}

// The training soldier carries branch 2 of the equipment grid (the knife, the carbine, the bolt
// rifle and the grenade), spawning with its first gun: without a login the grid's built-in
// equipment of that branch with the training launcher and charge lent in the first free slots,
// with one the account's own, which is left as it is. Leaving the room takes back what it lent.
TEST_F(RequestSenderTest, TheTrainingSoldierCarriesTheGridsTrainingBranch) {
    // Listed in slot order, DA02 in slot 0 up to DN01 in slot 3, which makes slot 4 the first free
    // one for a loan.
    const char* const kBuiltIn[] = {"DA02", "DB01", "DG05", "DN01"};
    for (bool bAccount : {false, true}) {
        SCOPED_TRACE(bAccount);
        session_fakes::Reset();
        ResetAllSlots(nullptr);
        m_session.peers.ClearPeers();
        m_session.InitDefaultEquipment();  // the item table came in after the session was made
        // A caret stands for an empty slot, so the account has DB01 and DN01 in slots 0 and 1 and
        // nothing in slots 2 and 3.
        if (bAccount) m_session.ParseEquipment("DB01,DN01,^,^", 2);
        CRoomInfo room;
        room.mapIndex = 3;
        ASSERT_TRUE(R().SendCreateRoom(room, true));
        const CRoundStats& stats = g_RoomSlots[0].roundStats;
        EXPECT_EQ(stats.branch, 2);
        EXPECT_EQ(m_session.ownSlot.roundStats.branch, 2);
        EXPECT_EQ(session_fakes::EquipGridBranch(), 2) << "the grid shows the branch";
        if (bAccount) {
            EXPECT_EQ(m_session.equipment[2][0].item, g_ItemTable.FindItem("DB01"));
            EXPECT_EQ(m_session.equipment[2][1].item, g_ItemTable.FindItem("DN01"));
            // Slot 2 was free and is still empty, so nothing was lent to an account with equipment
            // of its own.
            EXPECT_EQ(m_session.equipment[2][2].used, 0);
            EXPECT_EQ(stats.weapon, g_ItemTable.FindItem("DB01")->Index);
        } else {
            for (int i = 0; i < 4; ++i) {
                // Asserted before the comparison, because a code missing from the table would let
                // a null item match a null lookup.
                ASSERT_NE(g_ItemTable.FindItem(kBuiltIn[i]), nullptr) << kBuiltIn[i];
                EXPECT_EQ(m_session.equipment[2][i].item, g_ItemTable.FindItem(kBuiltIn[i])) << i;
                EXPECT_EQ(m_session.equipment[2][i].used, 1) << i;
            }
            ASSERT_NE(g_ItemTable.FindItem("DJ01"), nullptr);
            EXPECT_EQ(m_session.equipment[2][4].item, g_ItemTable.FindItem("DJ01")) << "the lent launcher";
            EXPECT_EQ(m_session.equipment[2][4].used, 1);
            ASSERT_NE(g_ItemTable.FindItem("DP04"), nullptr);
            EXPECT_EQ(m_session.equipment[2][5].item, g_ItemTable.FindItem("DP04")) << "the lent charge";
            EXPECT_EQ(m_session.equipment[2][5].used, 1);
            // The loans stop at two: slots 4 and 5 are taken and 6 stays free.
            EXPECT_EQ(m_session.equipment[2][6].used, 0);
            EXPECT_EQ(stats.weapon, g_ItemTable.FindItem("DB01")->Index) << "the first gun, not the knife";
        }
        EXPECT_EQ(stats.health, 1000);
        (void)Rest();
        ASSERT_TRUE(R().ExitRoom());
        EXPECT_EQ(m_session.offlineMode, 0);
        if (bAccount) {
            EXPECT_EQ(m_session.equipment[2][0].item, g_ItemTable.FindItem("DB01"));
            EXPECT_EQ(m_session.equipment[2][1].item, g_ItemTable.FindItem("DN01"));
        } else {
            // The built-in items go together with the loans, so all slots are checked, and both
            // the used mark and the default mark have to be cleared.
            for (int i = 0; i < kEquipSlots; ++i) {
                EXPECT_EQ(m_session.equipment[2][i].used, 0) << "slot " << i << " kept a loan";
                EXPECT_EQ(m_session.equipmentIsDefault[2][i], 0) << i;
            }
        }
        (void)Rest();
    }
}

// The lines the training room hands to the handlers of the bomb messages and the round clock.
std::vector<std::pair<int, std::string>> g_offlineLines;
// The opcode is a template argument because plain function pointers are registered: each opcode
// gets a function of its own, which can note the message it was called for.
template <int kOpcode>
int RecordOfflineLine(CClientSession*, const char* pData, int nLength, int, int, int, int) {
    // The text is built from pointer and length, so the data need not end in a zero.
    g_offlineLines.emplace_back(kOpcode, std::string(pData, static_cast<std::size_t>(nLength)));
    return 0;
}

// In the training room a charge request goes to no server: the room answers it with the bomb
// message a server would send, and its clock counts the planted bomb down to its blast and takes
// it away after it.
TEST_F(RequestSenderTest, TrainingRoomAnswersTheChargeAndRunsTheBombClock) {
    g_offlineLines.clear();
    ASSERT_TRUE(m_session.serverPackets.Add(0x7520, 1, &RecordOfflineLine<0x7520>));
    ASSERT_TRUE(m_session.serverPackets.Add(0x7540, 1, &RecordOfflineLine<0x7540>));
    BombSite sites[2];
    // The global list points at the two local sites, so it is cleared before the test returns and
    // they go away.
    g_BombSites = {&sites[0], &sites[1]};
    m_session.offlineMode = 1;
    m_session.ownSlot.slotIndex = 0;
    m_session.room.teamStats[6] = 3;  // scores and wins go back as the room holds them
    m_session.room.teamStats[9] = 1;
    // The bomb is timed from this second, 500, and is due at 510. Clock lines carry the time and
    // the time left in milliseconds: at 501 that is 501000 and 510 - 501 = 9 seconds, so 9000; at
    // 509 it is 1000. Second 510 adds no line, 511 shows 360000 in place of the bomb's remainder,
    // and 512 brings the message that takes the bomb away.
    g_NetProgramState.lastRespawn = 500;
    // In the bomb answers below the third number is the action: 0 for the planted bomb and 2 when
    // it is taken away. The removal repeats site 1, number 13 and the position, but its second
    // triple is back at zero.
    BombEventRecord plant;
    plant.action = 0;
    plant.explosiveKind = 0;
    plant.weaponSlot = 1;  // the site
    plant.number = 13;
    plant.position[0] = 512.0f;
    plant.further[2] = -300.0f;
    EXPECT_TRUE(R().SendBombEvent(&plant));
    // The call still returns true; what shows the difference is the list below, which has one
    // plant line and not two.
    EXPECT_TRUE(R().SendBombEvent(&plant));  // a second bomb while one is armed: no answer
    R().UpdateOfflineCharges(501);
    R().UpdateOfflineCharges(509);
    R().UpdateOfflineCharges(510);
    R().UpdateOfflineCharges(511);
    R().UpdateOfflineCharges(512);
    EXPECT_EQ(g_offlineLines, (std::vector<std::pair<int, std::string>>{
                                  {0x7520, "0 0 0 0 1 13 512.0000 0.0000 0.0000 0.0000 0.0000 -300.0000 "},
                                  {0x7540, "0 501000 9000 0 1 3 0 -1 "},
                                  {0x7540, "0 509000 1000 0 1 3 0 -1 "},
                                  {0x7540, "0 511000 360000 0 1 3 0 -1 "},
                                  {0x7520, "0 0 2 0 1 13 512.0000 0.0000 0.0000 0.0000 0.0000 0.0000 "}}));
    EXPECT_EQ(Rest(), "") << "nothing goes to the server";
    // Left, the room forgets its bomb.
    g_offlineLines.clear();
    // The answer to this plant is the one line expected below; the clock call after the exit must
    // add none.
    EXPECT_TRUE(R().SendBombEvent(&plant));
    (void)R().ExitRoom();
    R().UpdateOfflineCharges(520);
    EXPECT_EQ(g_offlineLines.size(), 1u);
    EXPECT_FALSE(m_session.offlineCharges.Armed());
    g_BombSites.clear();
    (void)Rest();
}

TEST_F(RequestSenderTest, OfflineExitRestoresTheLobby) {
    m_session.offlineMode = 1;
    // The zoom, a narrow view and running effects give the exit something to undo. The view has to
    // end at 60, not at the 20 set here.
    g_bZoomed = true;
    g_fFieldOfView = 20.0f;
    // The effect kinds are consecutive numbers, so the loop takes in the range from flash to
    // intro. The hit direction is started apart because it is expected to outlast the exit.
    for (int nKind = DAMAGEEFFECT_FLASH; nKind <= DAMAGEEFFECT_INTRO; ++nKind)
        g_DamageEffect.Trigger(nKind, 0);
    g_DamageEffect.ShowHitDirection(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(R().ExitRoom());
    EXPECT_EQ(m_session.offlineMode, 0);
    // The grid's preview goes before the grid and the spawn map are hidden, and both before the
    // other screens.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FreePreview EquipGrid", "SetState EquipGrid 0",
                                                 "SetState SpawnMapWnd 0", "RestoreLobbyScreens",
                                                 "ClearCameraShake"}));
    // The damage feedback stops but for the hit direction, which runs out by itself.
    for (int nKind = DAMAGEEFFECT_FLASH; nKind <= DAMAGEEFFECT_INTRO; ++nKind) {
        EXPECT_EQ(g_DamageEffect.GetState(nKind), 0) << "kind " << nKind;
        EXPECT_EQ(g_DamageEffect.GetValue(nKind), 0.0f) << "kind " << nKind;
    }
    EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_HITDIRECTION), 1);
    // The effect object is global, so the one effect still running is stopped by hand and does not
    // reach the next test.
    g_DamageEffect.Stop(DAMAGEEFFECT_HITDIRECTION);
    EXPECT_FALSE(g_bZoomed);
    EXPECT_EQ(g_fFieldOfView, 60.0f);
    const auto& steps = fake::ConsoleSteps();
    // Comparing the full list also shows that no loading step runs on the way out.
    EXPECT_EQ(steps, (std::vector<std::string>{"ClearGameData", "CharData::Clear"}));
    EXPECT_EQ(Rest(), "");
}

// The respawn is worked out in the session itself, so this fixture opens no lobby connection.
class RespawnTest : public SessionFixture {
protected:
    CClientSession m_session;
};

TEST_F(RespawnTest, CountdownAndTheRespawnAtSecondTen) {
    // Branch 2 holds an owned item that is no default weapon, an empty slot, then DB01 and DA02:
    // DB01 is the weapon the soldier respawns with.
    session_fakes::SetEquipGridBranch(2);
    // I0 in the equipment text stands for entry 0 of the own item list, here BA01, so the list has
    // to be parsed first.
    m_session.ParseItemList("BA01-1-5", -1);
    m_session.ParseEquipment("I0,^,DB01,DA02", 2);
    const ItemData* pWeapon = g_ItemTable.FindItem("DB01");
    ASSERT_NE(pWeapon, nullptr);
    ASSERT_NE(pWeapon->GetWeapon(), nullptr);
    ASSERT_EQ(m_session.equipment[2][0].item, g_ItemTable.FindItem("BA01"));
    const int nWeapon = pWeapon->Index;
    // The two weapons need different indices, or the check at the end could not tell DB01 from
    // DA02.
    ASSERT_NE(nWeapon, g_ItemTable.FindItem("DA02")->Index);

    auto& fake = room_fakes::Get();
    // -1 is the state of a soldier waiting to respawn, and it becomes 0 once he is back. Area 1
    // gets five points, so the place within it is left to the random draw.
    fake.respawnState = -1;
    fake.chosenArea = 1;
    room_fakes::SetSpawnPoints(1, 5);

    // Second 20: only the countdown.
    m_session.requests.UpdateRespawn(20);
    // The seconds run in cycles of 11, and the countdown shows 10 minus the place in the cycle. 20
    // % 11 = 9 gives Countdown 1; 21 % 11 = 10 gives Countdown 0 and is the second at which the
    // respawn happens.
    EXPECT_EQ(Calls(), std::vector<std::string>{"Countdown 1"});

    // Drops the call of second 20 so that the list below holds just the respawn; the grid's branch
    // is then set once more.
    session_fakes::Reset();
    session_fakes::SetEquipGridBranch(2);
    CEquipGrid* pGrid = CEquipGrid::GetInstance();
    CSpawnMapWnd* pMap = CSpawnMapWnd::GetInstance();
    ASSERT_NE(pGrid, nullptr);
    ASSERT_NE(pMap, nullptr);
    (void)pGrid->CGUIWindow::SetState(CGUIWindow::kStateShown);  // the death showed both
    (void)pMap->CGUIWindow::SetState(CGUIWindow::kStateShown);
    // One draw is made in advance with seed 7 to learn which of the five points will come up. The
    // same seed is set again right before the call, after the effects have been triggered, so the
    // respawn gets the same first number.
    kv_srand(7);
    const int nPoint = kv_rand() % 5;
    // The death left blood, a flash and the bands in; a fade runs beside them.
    g_DamageEffect.Trigger(DAMAGEEFFECT_BLOOD, 0);
    g_DamageEffect.Trigger(DAMAGEEFFECT_FLASH, 0);
    g_DamageEffect.Trigger(DAMAGEEFFECT_BANDS, 0);
    g_DamageEffect.Trigger(DAMAGEEFFECT_FADE, 0);
    kv_srand(7);
    m_session.requests.UpdateRespawn(21);
    // Point n of area 1 is numbered 100 + n, so a draw that leaves 3 gives SpawnChar 0 103. The
    // state changes to 0 after the spawn, and the screens come last, with the grid's preview freed
    // before the grid is hidden.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "Countdown 0", "ClearViewKick", "ResetMusicState", "ClearCameraShake",
                           "SpawnChar 0 " + std::to_string(100 + nPoint), "RespawnState 0",
                           "FreePreview EquipGrid", "SetState EquipGrid 0", "SetState SpawnMapWnd 0"}));
    // The bands go out (state 4 from 0.6), blood and flash end; the fade is left alone.
    EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_BANDS), 4);
    EXPECT_FLOAT_EQ(g_DamageEffect.GetValue(DAMAGEEFFECT_BANDS), 0.6f);
    for (int nKind : {DAMAGEEFFECT_BLOOD, DAMAGEEFFECT_FLASH}) {
        EXPECT_EQ(g_DamageEffect.GetState(nKind), 0) << "kind " << nKind;
        EXPECT_EQ(g_DamageEffect.GetValue(nKind), 0.0f) << "kind " << nKind;
    }
    EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_FADE), 1);
    // The bands and the fade are still running in the global effect object, so all kinds are
    // stopped before the next test.
    for (int nKind = 0; nKind < DAMAGEEFFECT_KINDS; ++nKind) g_DamageEffect.Stop(nKind);
    // The windows are asked as well, since the recorded calls alone would not show that they are
    // really hidden.
    EXPECT_EQ(pGrid->IsVisible(), 0);
    EXPECT_EQ(pMap->IsVisible(), 0);
    EXPECT_EQ(g_RoomSlots[0].roundStats.branch, 2);
    EXPECT_EQ(g_RoomSlots[0].roundStats.weapon, nWeapon);
    EXPECT_EQ(g_RoomSlots[0].roundStats.health, 1000);
}

// The sound manager on the loopback device, with the four kept handles playing a looping tone
// and one further handle playing the same tone that nobody keeps.
class WarningLoopsTest : public RespawnTest {
protected:
    void SetUp() override {
        RespawnTest::SetUp();
        // The device kind is chosen before the driver is opened, so that the driver comes up on
        // the loopback device.
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Loopback);
        m_pManager = new CSoundManager;
        g_pSoundManager = m_pManager;
        m_pManager->OpenDriver(44100, 16, 2);
        // Handle 7 is the highest one used below, which takes at least eight handles.
        ASSERT_GE(m_pManager->m_nHandleCount, 8);
        m_wave = formats::WritePcmWave(22050, 1, 16, formats::MakeTone(22050, 1, 440.0, 2205, 0.5));
        // The samples play straight from this block, so it has to stay allocated until the sound
        // is shut down.
        m_pWave = AIL_mem_alloc_lock(static_cast<std::uint32_t>(m_wave.size()));
        ASSERT_NE(m_pWave, nullptr);
        std::memcpy(m_pWave, m_wave.data(), m_wave.size());
        // Handle 4 is left idle, so the four kept handles are not one unbroken run. A stop that
        // went by range would be noticed on handle 7.
        for (int h : {2, 3, 5, 6, 7}) Loop(h);
        g_nTimedSoundHandle = 2;
        g_nNetworkSoundHandles[0] = 3;
        g_nNetworkSoundHandles[1] = 5;
        g_nNetworkSoundHandles[2] = 6;
    }
    void TearDown() override {
        // -1 means that no handle is kept. The globals are reset before the manager goes, so they
        // do not carry handle numbers into a later test.
        g_nTimedSoundHandle = -1;
        for (std::atomic<int>& h : g_nNetworkSoundHandles) h = -1;
        // The sound is shut down before the wave block is freed, because the looping samples still
        // read from it. The null check covers a SetUp that stopped before the allocation.
        ShutdownSound();
        if (m_pWave != nullptr) AIL_mem_free_lock(m_pWave);
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default);
        RespawnTest::TearDown();
    }
    void Loop(int nHandle) {
        HSAMPLE h = m_pManager->GetSample(nHandle);
        // Initialising puts the sample back to its defaults, so it has to come before the file and
        // the loop count are set.
        AIL_init_sample(h);
        ASSERT_NE(
            AIL_set_named_sample_file(h, "tone.wav", m_pWave, static_cast<std::int32_t>(m_wave.size()), 0),
            0);
        // A loop count of 0 repeats without end, so a sample found done later was stopped and did
        // not simply run out.
        AIL_set_sample_loop_count(h, 0);
        AIL_start_sample(h);
        ASSERT_EQ(AIL_sample_status(h), SMP_PLAYING);
    }
    std::uint32_t Status(int nHandle) const { return AIL_sample_status(m_pManager->GetSample(nHandle)); }

    CSoundManager* m_pManager = nullptr;  // owned by ShutdownSound
    std::vector<std::uint8_t> m_wave;
    void* m_pWave = nullptr;
};

TEST_F(WarningLoopsTest, TheRespawnEndsTheFourKeptLoopsAndNothingElse) {
    room_fakes::Get().respawnState = -1;
    room_fakes::Get().chosenArea = 0;
    room_fakes::SetSpawnPoints(0, 1);
    // 10 % 11 = 10, so this single call already falls on the respawn second of the first cycle.
    m_session.requests.UpdateRespawn(10);
    // Asserted first, because the handle checks below mean something only if the soldier really
    // came back.
    ASSERT_EQ(session_fakes::CallsStartingWith("SpawnChar").size(), 1u);
    for (int h : {2, 3, 5, 6}) EXPECT_EQ(Status(h), SMP_DONE) << "handle " << h;
    EXPECT_EQ(Status(7), SMP_PLAYING);  // a sound nobody keeps plays on
    // The loops are forgotten as well as stopped: the timed handle and the three network handles
    // all return to -1.
    EXPECT_EQ(g_nTimedSoundHandle.load(), -1);
    for (const std::atomic<int>& h : g_nNetworkSoundHandles) EXPECT_EQ(h.load(), -1);
}

TEST_F(WarningLoopsTest, OnlyTheRespawnItselfStopsTheLoops) {
    room_fakes::Get().respawnState = -1;
    room_fakes::Get().chosenArea = 0;
    room_fakes::SetSpawnPoints(0, 0);  // nowhere to spawn: the soldier keeps waiting
    // The second is right and the soldier is waiting, so the missing spawn point is the one thing
    // that holds the respawn back.
    m_session.requests.UpdateRespawn(10);
    for (int h : {2, 3, 5, 6, 7}) EXPECT_EQ(Status(h), SMP_PLAYING) << "handle " << h;
    // The handle is still remembered too, so a later respawn can find the loop and stop it.
    EXPECT_EQ(g_nNetworkSoundHandles[1].load(), 5);
}

// Without the shop and in-game screens the soldier still comes back, with the branch the grid
// starts on, and nothing is left to close.
TEST_F(RespawnTest, TheRespawnNeedsNoEquipmentGrid) {
    session_fakes::SetEquipScreensPresent(false);
    session_fakes::SetEquipGridBranch(2);  // never read: there is no grid
    // The weapon is put in branch 0 and not in the 2 set above, so the checks at the end show
    // which branch was used.
    m_session.ParseEquipment("DB01", 0);
    room_fakes::Get().respawnState = -1;
    room_fakes::Get().chosenArea = 0;
    room_fakes::SetSpawnPoints(0, 1);
    m_session.requests.UpdateRespawn(10);
    // Area 0 numbers its points from 0, where area 1 starts at 100.
    EXPECT_EQ(session_fakes::CallsStartingWith("SpawnChar 0 0").size(), 1u);
    // With the grid present, the preview and the two hide calls follow this one; here it has to be
    // the last.
    EXPECT_EQ(Calls().back(), "RespawnState 0");
    EXPECT_EQ(g_RoomSlots[0].roundStats.branch, 0);
    EXPECT_EQ(g_RoomSlots[0].roundStats.weapon, g_ItemTable.FindItem("DB01")->Index);
}

TEST_F(RespawnTest, NothingSpawnsWithoutAPlace) {
    struct Case {
        const char* name;
        // points at -1 leaves the area unregistered in the fake, while 0 registers it with no
        // points in it.
        int state, area, points;
        unsigned seconds;
    };
    // Each case takes away one condition of a respawn that second 21 would otherwise bring: a
    // usable area, a chosen area, the waiting state or the right second. 31 % 11 = 9, so the last
    // case comes one second too early.
    const Case cases[] = {
        {"an area without spawn points", -1, 1, 0, 21},
        {"an area that is no control point", -1, 4, -1, 21},
        {"no area chosen", -1, -1, 5, 21},
        {"not waiting", 0, 1, 5, 21},
        {"second 31 is not r 10", -1, 1, 5, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session_fakes::Reset();
        room_fakes::Reset();
        room_fakes::Get().respawnState = c.state;
        room_fakes::Get().chosenArea = c.area;
        if (c.points >= 0) room_fakes::SetSpawnPoints(c.area, c.points);
        m_session.requests.UpdateRespawn(c.seconds);
        EXPECT_EQ(session_fakes::CallsStartingWith("SpawnChar").size(), 0u);
        // The state stays as it was set, so a waiting soldier goes on waiting and can still come
        // back in a later cycle.
        EXPECT_EQ(room_fakes::Get().respawnState, c.state);
        // The countdown is shown once in all five cases, even for a soldier who is not waiting.
        EXPECT_EQ(session_fakes::CallsStartingWith("Countdown").size(), 1u);
    }
}

TEST_F(RespawnTest, TimersRunTheRespawnOnlyOffline) {
    // Joined after a login, or never joined: a training room started without a server.
    for (int nJoined : {1, 0}) {
        SCOPED_TRACE(nJoined);
        session_fakes::Reset();
        // A fresh program state forgets the seconds noted in the first pass, which ended at 5
        // while this one starts again at 3.
        g_NetProgramState = CNetProgramState{};
        m_session.offlineMode = 0;
        m_session.peers.joined = nJoined;
        m_session.ownSlot.slotIndex = -1;
        (void)m_session.UpdateTimers(3);
        EXPECT_TRUE(session_fakes::CallsStartingWith("Countdown").empty());
        // Second 4 comes twice but counts once, so two calls are expected in all: 10 - 4 = 6 and
        // 10 - 5 = 5. Second 3 went by online and left no countdown.
        m_session.offlineMode = 1;
        (void)m_session.UpdateTimers(4);
        (void)m_session.UpdateTimers(4);
        (void)m_session.UpdateTimers(5);
        EXPECT_EQ(session_fakes::CallsStartingWith("Countdown"),
                  (std::vector<std::string>{"Countdown 6", "Countdown 5"}));
    }
    m_session.offlineMode = 0;
}

}  // namespace
