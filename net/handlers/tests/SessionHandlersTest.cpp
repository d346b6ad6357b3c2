// The hello, channel, ping, notice and information answers of the lobby session.
#include "engine/renderer/Renderer.h"
#include "game/leveldata/LevelData.h"
#include "net/handlers/tests/HandlerFixture.h"
#include "net/keys/SessionKeys.h"
#include "net/services/LobbyScreens.h"
#include "net/session/LoginRecord.h"
#include "physics/world/PhysicWorld.h"

#include <kv/text/Ansi.h>

#include <string>
#include <vector>

using platform::Ansi;

namespace {

using SessionHandlersTest = HandlerFixture;

// Delivers the answers of the lobby session as text lines and checks the line sent back, the
// recorded screen calls, the renderer's debug text and the console. The handlers also work on
// globals such as g_LoginRecord, g_ChannelType, g_pPhysicWorld and g_bLevelLoaded, so a test sets
// these before it delivers. The tables mostly run against one session, so rows clear the recorded
// calls first, and in the ping test each step builds on the count left by the one before.
TEST_F(SessionHandlersTest, HelloAnswerOfOneSendsTheLoginOnce) {
    // The numbers are all different, so two fields swapped in the login line would show.
    CLoginRecord& r = g_LoginRecord;
    r.accountNumber = 7;
    r.detail = 3;
    std::snprintf(r.accountId, sizeof r.accountId, "acc");
    std::snprintf(r.nickname, sizeof r.nickname, "Nick");
    r.profileValue = 11;
    r.age = 22;
    m_session.accountGrade = 4;
    r.accountFlags = 5;
    r.reconnectServerId = 6;
    r.grade = 2;
    g_nLoginMode = 1;
    std::snprintf(r.loginText, sizeof r.loginText, "TX");
    // Wider than 32 bits, so the key must travel as a 64-bit number.
    r.reconnectKey = 123456789012LL;
    Deliver(0x6100, "1 ");
    // 25088 is opcode 0x6200 in decimal. The account grade 4 comes from the session, not from the
    // login record, and sits between the age and the account flags.
    EXPECT_EQ(Sent(),
              std::string("25088 7 3 acc Nick 11 22 4 5 6 2 1 TX 123456789012 ") + kLoginToken + " \n");
    EXPECT_TRUE(Calls().empty());
}

TEST_F(SessionHandlersTest, HelloRefusals) {
    struct Case {
        const char* result;
        const char* id;  // null: nothing at all
    };
    // The first three results show their text twice, as a warning and as a system message. 0 and
    // 90040 show nothing.
    const Case cases[] = {
        {"90010", "m753"}, {"90030", "m754"}, {"90020", "m5"}, {"0", nullptr}, {"90040", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        session_fakes::Calls().clear();
        Deliver(0x6100, std::string(c.result) + " ");
        if (c.id != nullptr) {
            EXPECT_EQ(Calls(), (std::vector<std::string>{"Warning " + T(c.id), "SystemMessage " + T(c.id)}));
        } else {
            EXPECT_TRUE(Calls().empty());
        }
        // None of these results may send the login that a result of 1 sends.
        EXPECT_EQ(Sent(5), "");
    }
}

TEST_F(SessionHandlersTest, ChannelTypeOrTheDebugLine) {
    const std::string error = "Changing the channel failed.";
    struct Case {
        const char* line;
        int type;  // g_ChannelType afterwards
        bool debugLine;
    };
    // Here the accepted result is 0, unlike the 1 of the hello answer. The other rows end with
    // both channel types at -1 and leave the debug line.
    const Case cases[] = {{"2 3 ", -1, true}, {"1 ", -1, true}, {"1 -1 ", -1, true}, {"0 2 ", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The last row expects an empty debug line after three rows that filled it, so the fake
        // renderer must start fresh for each.
        lobby_fakes::Reset();
        m_session.channelType = -1;
        Deliver(0x7001, c.line);
        EXPECT_EQ(g_ChannelType, c.type);
        EXPECT_EQ(m_session.channelType, c.type);
        EXPECT_EQ(std::string(lobby_fakes::Renderer().m_strDebugText[10]), c.debugLine ? error : "");
    }
}

TEST_F(SessionHandlersTest, SlowPingsInALoadedRoomSlowTheStateSends) {
    CPhysicWorld world;
    g_pPhysicWorld = &world;
    g_bLevelLoaded = true;
    m_session.SetRoom(3, 0, 0);
    m_clock.SetMs(100000);
    // The first field is the clock value the ping started from: an age of 2001 sends 97999, and
    // the clock at 100000 turns that back into a ping of 2001 ms.
    auto ping = [&](unsigned nAge, int nPlay = 65) {
        Deliver(0x6400, std::to_string(100000u - nAge) + " " + std::to_string(nPlay) + " ");
    };
    struct Step {
        unsigned age;
        int slowCount;
    };
    // Before the first slow answer more than 2000 ms counts; afterwards more than 800 ms.
    const Step steps[] = {{2000, 0}, {2001, 1}, {800, 1}, {801, 2}, {900, 3}, {900, 4}, {900, 5}};
    // Both limits are exclusive: 2000 does not count and 2001 does, then 800 does not and 801
    // does. Three more at 900 bring the count to 5.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.age);
        ping(s.age);
        EXPECT_EQ(m_session.pingMs, static_cast<int>(s.age));
        EXPECT_EQ(m_session.slowPingCount, s.slowCount);
    }
    // Five slow answers are not enough to change the interval; the sixth one does it.
    EXPECT_TRUE(session_fakes::CallsStartingWith("SendInterval").empty());
    ping(900);  // the sixth slow answer
    EXPECT_EQ(session_fakes::CallsStartingWith("SendInterval"),
              (std::vector<std::string>{"SendInterval 0.30"}));
    // The recorded timer holds the total seconds, the minutes and the hours: 65 is 1 minute and 0
    // hours, and 7322 further down is 2 and 2 with 2 seconds over.
    EXPECT_EQ(session_fakes::CallsStartingWith("GameTimer").back(), "GameTimer 65 1 0");

    // Outside a room, or without the level, nothing counts.
    const int nCount = m_session.slowPingCount;
    // One condition is broken at a time: first the level is missing in a room, then the room is
    // missing with the level loaded. At 5000 ms either ping would count if its condition were not
    // checked.
    g_bLevelLoaded = false;
    ping(5000);
    g_bLevelLoaded = true;
    m_session.LeaveRoom();
    ping(5000);
    EXPECT_EQ(m_session.slowPingCount, nCount);
    // A play time of -1 clears the timer instead of setting it.
    ping(10, -1);
    EXPECT_EQ(Calls().back(), "ClearGameTimer");
    ping(10, 7322);
    EXPECT_EQ(Calls().back(), "GameTimer 7322 2 2");
}

TEST_F(SessionHandlersTest, ServerNotices) {
    struct Case {
        const char* line;
        std::vector<std::string> calls;
    };
    // The prize and the announcement in the interface's language (English here).
    const std::string prize = "a digital camera";
    // The nickname travels with byte 0x1D in place of its space, because spaces separate the
    // fields, and is shown with the space restored.
    const std::string announced = "SystemMessage On server one, my nick has won a digital camera!";
    // For 765 the text number is the second field minus 4669: 5433 gives m764 and 5441 gives m772.
    // 5432 and 5442 lie just outside that range and show nothing, as do the prize numbers 3 and
    // -1.
    const Case cases[] = {
        {"765 5432 ", {}},
        {"765 5433 ", {"SystemMessage " + T("m764")}},
        {"765 5441 ", {"SystemMessage " + T("m772")}},
        {"765 5442 ", {}},
        {"810 0 ", {"SystemMessage " + T("m744")}},
        {"820 0 ", {"SystemMessage " + T("m745")}},
        {"830 1 one my\x1Dnick ", {announced, "PrizeNotice one|my nick|" + prize + "|1"}},
        {"830 3 one my\x1Dnick ", {}},
        {"830 -1 one nick ", {}},
        {"999 1 ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        session_fakes::Calls().clear();
        Deliver(0x6300, c.line);
        EXPECT_EQ(Calls(), c.calls);
    }
}

// In a battle (a room, its level loaded, the physics world) a plain notice slides in over the
// world as well as going to the system message lines; the prize announcement keeps its own
// window, and a notice of no known text shows nothing. In a room whose level is not loaded, the
// lines alone.
TEST_F(SessionHandlersTest, ServerNoticesInABattleSlideInOverIt) {
    CPhysicWorld world;
    g_pPhysicWorld = &world;
    g_bLevelLoaded = true;
    m_session.SetRoom(3, 0, 0);
    struct Case {
        const char* line;
        std::vector<std::string> calls;
    };
    // The system message comes first and the sliding notice second, both with the same text. A
    // notice without a text adds neither.
    const Case cases[] = {
        {"765 5434 ", {"SystemMessage " + T("m765"), "BattleNotice " + T("m765")}},
        {"810 0 ", {"SystemMessage " + T("m744"), "BattleNotice " + T("m744")}},
        {"820 0 ", {"SystemMessage " + T("m745"), "BattleNotice " + T("m745")}},
        {"765 5442 ", {}},
        {"999 1 ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        session_fakes::Calls().clear();
        Deliver(0x6300, c.line);
        EXPECT_EQ(Calls(), c.calls);
    }
    session_fakes::Calls().clear();
    Deliver(0x6300, "830 0 one nick ");
    EXPECT_TRUE(session_fakes::CallsStartingWith("BattleNotice").empty());
    EXPECT_EQ(session_fakes::CallsStartingWith("PrizeNotice").size(), 1u);

    // The room and the world stay in place, so the missing level alone is what holds the sliding
    // notice back.
    g_bLevelLoaded = false;
    session_fakes::Calls().clear();
    Deliver(0x6300, "810 0 ");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SystemMessage " + T("m744")}));
}

TEST_F(SessionHandlersTest, PlayerInfoLines) {
    struct Case {
        const char* line;
        std::string shown;
    };
    // The field after 42 says whether the text is shown. With 0 the x still has to be read, or it
    // would be taken for the session number 9.
    const Case cases[] = {
        {"1 42 1 some\x1Dtext 9 ",
         T("m748") + " : " + T("m749") + "[42], " + T("m750") + "[some text], Session[9]"},
        {"1 42 0 x 9 ", T("m748") + " : " + T("m749") + "[42], Session[9]"},
        {"-1 ", T("m751")},
        {"0 ", T("m752")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Deliver(0x6011, c.line);
        // back() on an empty list is undefined, so this has to stop the test first.
        ASSERT_FALSE(ConsoleLines().empty());
        EXPECT_EQ(ConsoleLines().back(), c.shown);
    }
    EXPECT_EQ(std::string(lobby_fakes::Renderer().m_strDebugText[6]), "Player info received, unpacking.");
}

TEST_F(SessionHandlersTest, ServerCheckIsReadAndIgnored) {
    // The largest unsigned 32-bit value, which a signed int could not hold, must pass without a
    // call or a reply.
    Deliver(0x9900, "4294967295 ");
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Sent(5), "");
}

}  // namespace
