// Over loopback: the login answer joins the room host, the join and member answers seat the
// room, and soldier states the host relays move exactly the soldier of the member who sent them.
#include "game/leveldata/LevelData.h"
#include "net/handlers/tests/HandlerFixture.h"
#include "net/keys/SessionKeys.h"
#include "net/session/PeerFrame.h"
#include "net/session/PeerRecords.h"
#include "net/session/SessionEndpoints.h"
#include "net/session/tests/PeerTestSupport.h"

#include <kv/win32/Time.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

using platform::testing::CTestUdpSocket;
using platform::testing::FakeClock;

namespace {

class RoomTurnClock final : public platform::IClockSource {
public:
    RoomTurnClock(FakeClock& clock, std::function<void()> turn) : m_clock(clock), m_turn(std::move(turn)) {
        platform::SetClockSourceForTests(this);
    }
    ~RoomTurnClock() override { platform::SetClockSourceForTests(&m_clock); }
    uint64_t MonotonicNanoseconds() override { return m_clock.MonotonicNanoseconds(); }
    void LocalTime(SYSTEMTIME& st) override { m_clock.LocalTime(st); }
    void SystemTime(SYSTEMTIME& st) override { m_clock.SystemTime(st); }
    void Sleep(DWORD dwMilliseconds) override {
        m_clock.Sleep(dwMilliseconds);
        m_turn();
    }

private:
    FakeClock& m_clock;
    std::function<void()> m_turn;
};

std::string StatePayload(int nSlot, float fX) {
    CharStateRecord r;
    r.slotIndex = static_cast<int16_t>(nSlot);
    r.position[0] = fX;
    BYTE bytes[kCharStateBytes];
    WriteCharState(r, bytes);
    std::string payload = {static_cast<char>(kCharStateBytes), 0};
    payload.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    for (char& c : payload) c = static_cast<char>(c ^ kClientKey);  // as the member scrambled it
    return payload;
}

using LoopbackRoomTest = HandlerFixture;

TEST_F(LoopbackRoomTest, RelayedStatesMoveOnlyTheSendersSoldier) {
    CTestUdpSocket host;
    ASSERT_TRUE(host.IsOpen());
    std::snprintf(m_session.serverHost, sizeof m_session.serverHost, "127.0.0.1");
    g_SessionEndpoints.peerPort = static_cast<short>(host.Port());
    uint16_t nClientPort = 0;
    {
        RoomTurnClock clock(m_clock, [&] {
            std::string datagram;
            uint16_t nPort = 0;
            while (host.ReceiveDatagram(datagram, nPort, 0))
                if (datagram.size() == kPeerControlBytes) {
                    nClientPort = nPort;
                    (void)host.SendDatagram(peer_test::ControlFrame(kFrameJoin, 0, 0, 0, 0, 1234), nPort);
                }
        });
        Deliver(0x6200,
                "1 acc 5 1234 77 Nick 0 guild 1 2 0 0 4 1 500 0 0 10 8 9 2 1 3 4 5 T NULL NULL NULL NULL "
                "NULL NULL ");
    }
    ASSERT_EQ(m_session.peers.joined, 1);
    ASSERT_NE(nClientPort, 0);
    Deliver(0x7310, "1 0 12 7 2 0 Title 0 16 0 2 1 2 0 0 4 1 0 0 0 -1 ");
    Deliver(0x7500,
            "1 100 205 5 1 1 5 1 2 1000 alice 0 -1 -1 0 0 3 0 0 0 0 900 -1 -1 2130706433 6001 "
            "2130706433 6001 ");
    ASSERT_TRUE(m_session.peers.IsPeer(205, 5));
    g_bLevelLoaded = true;
    lobby_fakes::Get().soldiers[5] = true;
    lobby_fakes::Get().soldiers[6] = true;

    std::string drained;
    uint16_t nIgnored = 0;
    while (host.ReceiveDatagram(drained, nIgnored, 20)) {
    }
    // The host relays: the member in slot 5 (id 205) reports its own soldier, then one that
    // names slot 6, then one that claims slot 5 with another member's id.
    (void)host.SendDatagram(peer_test::DataFrame(0x3100, 205, 12, 5, StatePayload(5, 42.0f)), nClientPort);
    (void)host.SendDatagram(peer_test::DataFrame(0x3100, 205, 12, 5, StatePayload(6, 43.0f)), nClientPort);
    (void)host.SendDatagram(peer_test::DataFrame(0x3100, 206, 12, 5, StatePayload(5, 44.0f)), nClientPort);
    // A last good state behind them: once it has arrived, the two before it were handled too.
    (void)host.SendDatagram(peer_test::DataFrame(0x3100, 205, 12, 5, StatePayload(5, 45.0f)), nClientPort);
    auto& applied = lobby_fakes::Get().applied;
    for (int i = 0; i < 500 && applied.size() < 2; ++i) {
        m_session.peers.ReceiveAll();
        if (applied.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].slot, 5);
    EXPECT_FLOAT_EQ(applied[0].state.position[0], 42.0f);
    EXPECT_EQ(applied[1].slot, 5);
    EXPECT_FLOAT_EQ(applied[1].state.position[0], 45.0f);
    g_SessionEndpoints = CSessionEndpoints{};
}

}  // namespace
