// The in-game command's wire form both ways, its sending rules and its dispatch by command id.
#include "net/commands/DispatchGameCommand.h"
#include "net/commands/GameCommand.h"
#include "net/commands/tests/LobbyLineFixture.h"
#include "net/session/ServerPackets.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives each field a recognisable value: the reserves run -5, 5, 15 up to 65 and the extras 1000
// to 1003, so swapped or shifted fields show up in the line. The text is cut to what szText can
// hold with its closing zero.
GameCommand Filled(BYTE bExtended, const char* szText) {
    GameCommand c;
    c.iSenderId = 77;
    c.iSlot = 3;
    c.iRoom = 12;
    c.iType = 2;
    c.iCommand = 103;
    c.bFlag = 1;
    c.bExtended = bExtended;
    for (int i = 0; i < 8; ++i) c.iReserve[i] = i * 10 - 5;
    for (int i = 0; i < 4; ++i) c.iExtra[i] = 1000 + i;
    // Picked for the wire's four decimals: 0.0001 is the smallest step that survives, and zero and
    // minus zero are both written as a bare 0.
    const float f[8] = {1.5f, -2.25f, 0.0f, 3.0f, 0.0001f, -0.0f, 100.0f, 7.125f};
    std::memcpy(c.fExtra, f, sizeof f);
    std::snprintf(c.szText, sizeof c.szText, "%s", szText);
    return c;
}

// Counts the places where a field starts: a character that is neither space nor newline, at the
// front or right after a space. "1 22 \n" gives 2, because the newline after the last space is
// left out.
int FieldCount(const std::string& line) {
    int n = 0;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] != ' ' && line[i] != '\n' && (i == 0 || line[i - 1] == ' ')) ++n;
    return n;
}

using GameCommandTest = LobbyLineFixture;

TEST_F(GameCommandTest, SentFieldsAndTheRelayedCopyReadBackEqual) {
    struct Case {
        const char* name;
        GameCommand command;
        int fields;  // after the opcode
        std::string line;
    };
    // Slot, room, type, command and two flags make 6 fields, and the eight reserves make 14. The
    // extended form adds 4 integers, 8 floats and the text, which makes 27; an empty text adds no
    // field, so 26. The plain record has a text too, but without bExtended it is not sent.
    const Case cases[] = {
        {"plain", Filled(0, "DA02"), 14, "30000 3 12 2 103 1 0 -5 5 15 25 35 45 55 65 \n"},
        {"extended with a text", Filled(1, "DA02"), 27,
         "30000 3 12 2 103 1 1 -5 5 15 25 35 45 55 65 1000 1001 1002 1003 1.5000 -2.2500 0 3.0000 0.0001 0 "
         "100.0000 7.1250 DA02 \n"},
        {"extended without a text", Filled(1, ""), 26,
         "30000 3 12 2 103 1 1 -5 5 15 25 35 45 55 65 1000 1001 1002 1003 1.5000 -2.2500 0 3.0000 0.0001 0 "
         "100.0000 7.1250 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_session.requests.SendGameCommand(&c.command));
        const std::string sent = Sent();
        EXPECT_EQ(sent, c.line);
        // One less, because the opcode 30000 is counted as a field as well.
        EXPECT_EQ(FieldCount(sent) - 1, c.fields);

        // The relayed copy: the result code in front of the same fields.
        const std::string relayed = "1" + sent.substr(sent.find(' '));
        CTextPacket reader(1);
        int nResult = 0;
        // Takes the result code off first; ReadGameCommand expects to start at the slot.
        const char* pos = reader.ReadInt(relayed.c_str(), nResult);
        GameCommand back;
        ASSERT_TRUE(ReadGameCommand(reader, pos, back));
        // The sender id is not part of the line, so the 77 from Filled does not come back.
        EXPECT_EQ(back.iSenderId, 0);
        EXPECT_EQ(back.iSlot, c.command.iSlot);
        EXPECT_EQ(back.iRoom, c.command.iRoom);
        EXPECT_EQ(back.iType, c.command.iType);
        EXPECT_EQ(back.iCommand, c.command.iCommand);
        EXPECT_EQ(back.bFlag, c.command.bFlag);
        EXPECT_EQ(back.bExtended, c.command.bExtended);
        EXPECT_EQ(std::memcmp(back.iReserve, c.command.iReserve, sizeof back.iReserve), 0);
        if (c.command.bExtended != 0) {
            EXPECT_EQ(std::memcmp(back.iExtra, c.command.iExtra, sizeof back.iExtra), 0);
            // Compared by value, not by memory as the integers are: minus zero travels as 0 and
            // returns as plus zero, which has different bits.
            for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(back.fExtra[i], c.command.fExtra[i]) << i;
            EXPECT_STREQ(back.szText, c.command.szText);
        } else {
            for (int i = 0; i < 4; ++i) EXPECT_EQ(back.iExtra[i], 0);
            EXPECT_STREQ(back.szText, "");
        }
    }
}

TEST_F(GameCommandTest, IncompleteRecordsAndLongTextsAreRefused) {
    const std::string s31(31, 'x');
    const std::string s32(32, 'x');
    GameCommand text31 = Filled(1, s31.c_str());
    // Filled would cut a longer text down to 31 characters, so the array is filled by hand on the
    // next line.
    GameCommand text32 = Filled(1, "");
    std::memset(text32.szText, 'x', sizeof text32.szText);  // 32 characters, no room for the zero
    // From here on each record has a single bad field: -1 is outside the valid range for room and
    // slot, 0 for type and command.
    GameCommand noRoom = Filled(0, "");
    noRoom.iRoom = -1;
    GameCommand noSlot = Filled(0, "");
    noSlot.iSlot = -1;
    GameCommand noType = Filled(0, "");
    noType.iType = 0;
    GameCommand noCommand = Filled(0, "");
    noCommand.iCommand = 0;
    struct Case {
        const char* name;
        const GameCommand* command;
        bool sent;
    };
    const Case cases[] = {
        {"31 characters", &text31, true}, {"32 characters", &text32, false}, {"no record", nullptr, false},
        {"room -1", &noRoom, false},      {"slot -1", &noSlot, false},       {"type 0", &noType, false},
        {"command 0", &noCommand, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_session.requests.SendGameCommand(c.command), c.sent);
        const std::string sent = Sent(c.sent ? 200 : 10);
        if (c.sent) {
            EXPECT_NE(sent.find(" " + s31 + " \n"), std::string::npos) << sent;
        } else {
            EXPECT_EQ(sent, "");
        }
    }
    // A refusal must not leave the sender in the middle of building a packet.
    EXPECT_FALSE(m_session.requests.building);
}

TEST_F(GameCommandTest, RelayedTextThatDoesNotFitIsRefused) {
    // Result 1, slot 3, room 12, type 2, command 155, flag 0, extended 1, then eight reserves,
    // four integers and eight floats; the text comes next.
    const std::string head = "1 3 12 2 155 0 1 0 0 0 0 0 0 0 0 1 2 3 4 0 0 0 0 0 0 0 0 ";
    struct Case {
        std::string text;
        bool read;
    };
    // 31 characters and the closing zero just fill the text field; one more is refused rather than
    // cut. A missing text is fine.
    const Case cases[] = {{std::string(31, 'a'), true}, {std::string(32, 'a'), false}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const std::string line = head + c.text + " \n";
        CTextPacket reader(1);
        int nResult = 0;
        const char* pos = reader.ReadInt(line.c_str(), nResult);
        GameCommand back;
        EXPECT_EQ(ReadGameCommand(reader, pos, back), c.read);
        if (c.read) {
            EXPECT_EQ(back.szText, c.text);
        }
    }
}

TEST_F(GameCommandTest, FlagsReadAsOneOnlyForOne) {
    for (int v : {0, 1, 2, -1}) {
        SCOPED_TRACE(v);
        const std::string line =
            "0 1 2 2 50 " + std::to_string(v) + " " + std::to_string(v) + " 0 0 0 0 0 0 0 0 \n";
        CTextPacket reader(1);
        int nResult = 0;
        GameCommand back;
        // For the value 1 the line claims to be extended but ends after the reserves; the reader
        // still accepts it.
        ASSERT_TRUE(ReadGameCommand(reader, reader.ReadInt(line.c_str(), nResult), back));
        // 2 and -1 read as 0: the flag is compared with 1, not tested for being non-zero.
        EXPECT_EQ(back.bFlag, v == 1 ? 1 : 0);
        EXPECT_EQ(back.bExtended, v == 1 ? 1 : 0);
    }
}

struct Spied {
    CClientSession* session = nullptr;
    int room = 0, senderId = 0, senderSlot = 0, line = 0, calls = 0;
    GameCommand* command = nullptr;
};
Spied g_spied;

int Spy(CClientSession* pSession, int nRoom, int16_t nSenderId, int16_t nSenderSlot, GameCommand* pCommand,
        int nLine) {
    // The right side is built before the assignment, so it still sees the old count and calls
    // keeps adding up while the other fields show the latest call.
    g_spied = Spied{pSession, nRoom, nSenderId, nSenderSlot, nLine, g_spied.calls + 1, pCommand};
    // Differs from the 0 of a reserved command and the -1 of a missing row, so a 5 proves that the
    // handler's own result was passed on.
    return 5;
}

TEST_F(GameCommandTest, DispatchFindsTheRowOrDropsTheId) {
    static const CGameCommandBinding kBindings[] = {{150, &Spy}, {999, &Spy}};
    const CPacketHandlerSet set{nullptr, 0, kBindings, 2};
    g_spied = Spied{};
    CGameCommandTable table(&set);
    // The reserved ids always; 150 from the set; 999 is no known command and is not registered.
    std::vector<int> ids;
    for (int i = 0; i < table.count; ++i) ids.push_back(table.entries[i].opcode);
    // 150 lands between 57 and 400, at its place in the table's fixed order, not behind the
    // reserved ids.
    EXPECT_EQ(ids, (std::vector<int>{57, 150, 400, 401, 203, 300}));
    EXPECT_EQ(table.entries[table.Find(57)].handler, &DoNothingCommand);

    // Find gives the row's index, or a negative number when the id has no row.
    ASSERT_LT(m_session.gameCommands.Find(150), 0);  // no handler set installed in this fixture
    ASSERT_TRUE(m_session.gameCommands.Add(150, 1, &Spy));
    GameCommand c;
    c.iCommand = 150;
    // The cast keeps the low 16 bits, so 0x12345 arrives as 0x2345. Distinct values for room,
    // sender id, slot and line would expose arguments passed in the wrong order.
    EXPECT_EQ(DispatchGameCommand(&m_session, 12, static_cast<int16_t>(0x12345), 7, &c, 42), 5);
    EXPECT_EQ(g_spied.calls, 1);
    EXPECT_EQ(g_spied.session, &m_session);
    EXPECT_EQ(g_spied.room, 12);
    EXPECT_EQ(g_spied.senderId, 0x2345);
    EXPECT_EQ(g_spied.senderSlot, 7);
    EXPECT_EQ(g_spied.command, &c);
    EXPECT_EQ(g_spied.line, 42);
    // 103 is a known command, but this session has no row for it, so it is dropped just like the
    // unknown ids.
    for (int id : {999, 402, 0, 103}) {
        c.iCommand = id;
        EXPECT_EQ(DispatchGameCommand(&m_session, 12, 1, 1, &c, 0), -1) << id;
    }
    c.iCommand = 57;
    EXPECT_EQ(DispatchGameCommand(&m_session, 12, 1, 1, &c, 0), 0);
    // Neither the dropped ids nor the reserved 57 reached the spy.
    EXPECT_EQ(g_spied.calls, 1);
}

}  // namespace
