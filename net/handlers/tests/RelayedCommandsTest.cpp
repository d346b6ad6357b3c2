// Two clients of one room behind a scripted relay: what one member sends as 0x7530 comes back, as
// the server relays it, to both; each applies it to its own room tables. The relay plays the
// server: it sets the health of a hit and keeps the sender's slot.
#include "game/leveldata/LevelData.h"
#include "game/tables/ItemTable.h"
#include "net/commands/GameCommand.h"
#include "net/commands/tests/fakes/CommandWorldFake.h"
#include "net/handlers/tests/HandlerFixture.h"
#include "net/keys/SessionKeys.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/Char.h"

#include <kv/crt/Rand.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace {

constexpr int kSlotA = 3;
constexpr int kSlotB = 9;
constexpr int kRoom = 12;

// One client: its session and the room tables as that client keeps them.
struct RelayClient {
    CClientSession* session = nullptr;
    std::array<CRoomPlayerSlot, kRoomSlots> slots;
    std::array<CRoomPlayerSlot, kObserverSlots> observers;
};

class RelayedCommandsTest : public HandlerFixture {
protected:
    void SetUp() override {
        HandlerFixture::SetUp();
        command_fakes::Reset();
        kv_srand(1);
        ASSERT_TRUE(m_sessionB.lobby.Open("127.0.0.1", static_cast<short>(m_serverB.Port())));
        m_lobbyB = m_serverB.Accept();
        ASSERT_TRUE(m_lobbyB.IsOpen());
        for (int i = 0; i < kRoomSlots; ++i) {
            CRoomPlayerSlot& slot = g_RoomSlots[i];
            slot.slotIndex = i;
            slot.team = i < 8 ? 0 : 1;
            std::snprintf(slot.profile.nickname, sizeof slot.profile.nickname, "P%d", i);
        }
        for (auto [pSession, nSlot] : {std::pair{&m_session, kSlotA}, std::pair{&m_sessionB, kSlotB}}) {
            pSession->SetRoom(kRoom, nSlot, 0);
            pSession->room.playerLimit = 16;
            pSession->room.roomKind = 0;
        }
        m_a.session = &m_session;
        m_b.session = &m_sessionB;
        for (RelayClient* p : {&m_a, &m_b}) {
            std::copy(std::begin(g_RoomSlots), std::end(g_RoomSlots), p->slots.begin());
            std::copy(std::begin(g_ObserverSlots), std::end(g_ObserverSlots), p->observers.begin());
        }
        command_fakes::AddChar(kSlotA, {0.0f, 0.0f, 0.0f});
        command_fakes::AddChar(kSlotB, {300.0f, 0.0f, 0.0f});
        g_bLevelLoaded = true;
        g_pPhysicWorld = &m_world;
        session_fakes::Calls().clear();
    }
    void TearDown() override {
        m_sessionB.Reset();
        command_fakes::Reset();
        HandlerFixture::TearDown();
    }

    // Takes what A sent, lets the "server" change field nField of each line to nValue (-1: none),
    // and relays every line to both clients with the server's line number.
    void Relay(int nField = -1, int nValue = 0) {
        std::istringstream lines(Sent());
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            std::vector<std::string> fields;
            for (std::string f; in >> f;) fields.push_back(f);
            ASSERT_GE(fields.size(), 15u);
            ASSERT_EQ(fields[0], "30000");
            fields.erase(fields.begin());
            if (nField >= 0 && nField < static_cast<int>(fields.size()))
                fields[nField] = std::to_string(nValue);
            std::string relayed = "1 ";
            for (const std::string& f : fields) relayed += f + " ";
            m_line += 1000;
            for (RelayClient* p : {&m_a, &m_b}) DeliverTo(*p, relayed);
        }
    }

    void DeliverTo(RelayClient& client, const std::string& text) {
        std::copy(client.slots.begin(), client.slots.end(), std::begin(g_RoomSlots));
        std::copy(client.observers.begin(), client.observers.end(), std::begin(g_ObserverSlots));
        g_pClientSession = client.session;
        (void)client.session->requests.DispatchPacket(text.data(), static_cast<int>(text.size()), 0x7530, 0,
                                                      0, 0, m_line, kDeliveryLine);
        g_pClientSession = &m_session;
        std::copy(std::begin(g_RoomSlots), std::end(g_RoomSlots), client.slots.begin());
        std::copy(std::begin(g_ObserverSlots), std::end(g_ObserverSlots), client.observers.begin());
    }

    GameCommand FromA(int nCommand) {
        GameCommand c;
        c.iSenderId = 77;
        c.iSlot = kSlotA;
        c.iRoom = kRoom;
        c.iType = 2;
        c.iCommand = nCommand;
        return c;
    }

    platform::testing::CTestTcpServer m_serverB;
    platform::testing::CTestStream m_lobbyB;
    CClientSession m_sessionB;
    RelayClient m_a;
    RelayClient m_b;
    CPhysicWorld m_world;
    int m_line = 5000;
};

TEST_F(RelayedCommandsTest, ReadyAndSlotChangesReachBothMembers) {
    GameCommand ready = FromA(50);
    ready.bFlag = 1;
    ready.iReserve[0] = 1;
    ASSERT_TRUE(m_session.requests.SendGameCommand(&ready));
    EXPECT_EQ(m_a.slots[kSlotA].ready, 0);  // nothing before the relayed copy
    Relay();
    EXPECT_EQ(m_a.slots[kSlotA].ready, 1);
    EXPECT_EQ(m_b.slots[kSlotA].ready, 1);
    EXPECT_EQ(session_fakes::CallsStartingWith("Highlight"),
              (std::vector<std::string>{"Highlight 3 1", "Highlight 3 1"}));

    GameCommand move = FromA(56);
    move.bFlag = 1;
    move.iReserve[1] = 5;
    move.iReserve[2] = kSlotB;
    ASSERT_TRUE(m_session.requests.SendGameCommand(&move));
    Relay();
    for (RelayClient* p : {&m_a, &m_b}) {
        EXPECT_STREQ(p->slots[5].profile.nickname, "P3");
        EXPECT_EQ(p->slots[kSlotA].slotIndex, -1);
        EXPECT_EQ(p->session->room.masterSlot, kSlotB);
    }
    EXPECT_EQ(m_session.ownSlot.slotIndex, 5);
    EXPECT_EQ(m_sessionB.ownSlot.slotIndex, kSlotB);
}

TEST_F(RelayedCommandsTest, HitsTakeTheServersHealthOnlyInTheAttackersName) {
    GameCommand hit = FromA(103);
    hit.bExtended = 1;
    hit.iReserve[0] = 1;
    hit.iReserve[1] = kSlotB;
    hit.iReserve[2] = kSlotA;
    hit.iReserve[5] = g_ItemTable.FindItem("DB01")->Index;
    hit.iExtra[2] = 999;  // the shooter's guess; the server sets the health
    std::snprintf(hit.szText, sizeof hit.szText, "DB01");
    ASSERT_TRUE(m_session.requests.SendGameCommand(&hit));
    Relay(16, 430);  // field 16: iExtra2
    EXPECT_EQ(m_a.slots[kSlotB].roundStats.health, 430);
    EXPECT_EQ(m_b.slots[kSlotB].roundStats.health, 430);

    // A hit that names the other member as the attacker changes nothing on either client.
    hit.iReserve[1] = 10;
    hit.iReserve[2] = kSlotB;
    ASSERT_TRUE(m_session.requests.SendGameCommand(&hit));
    Relay(16, 100);
    EXPECT_EQ(m_a.slots[10].roundStats.health, 1000);
    EXPECT_EQ(m_b.slots[10].roundStats.health, 1000);
}

}  // namespace
