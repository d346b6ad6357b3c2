// CGamePeerSession::ReceiveAll draining 1000 queued 100-byte frames from a loopback socket,
// against a plain winsock::recvfrom loop over the same datagrams on the same socket. The frames
// are queued in batches of 100 (a loopback receive buffer holds only so many), outside the timed
// part. "ratio" is the drain's time over the plain loop's: the cost of the frame checks, the
// unscrambling and the dispatch per datagram.
#include "net/session/ClientSession.h"

#include <kv/testing/FakeClock.h>
#include <kv/testing/LoopbackPeers.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr int kBatch = 100;
constexpr int kBatches = 10;

std::string Frame() {
    std::string s(100, 'p');
    const int16_t header[] = {0x1010, 0, 7, 5, 3};
    for (int i = 0; i < 5; ++i) {
        s[2 * i] = static_cast<char>((header[i] >> 8) & 0xFF);
        s[2 * i + 1] = static_cast<char>(header[i] & 0xFF);
    }
    s[2] = 0;
    s[3] = 0;
    s[14] = 0x31;
    s[15] = 0x00;
    s[16] = 0;
    s[17] = 100;
    for (int i = 18; i < 28; ++i) s[i] = 0;
    return s;
}

int g_nHandled = 0;
int CountFrame(CClientSession*, const char*, int, int, int, int, int) {
    ++g_nHandled;
    return 0;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_ReceiveAllOverRecvfromRatio(benchmark::State& state) {
    platform::testing::CTestUdpSocket host;
    auto session = std::make_unique<CClientSession>();
    CGamePeerSession& peers = session->peers;
    peers.m_nOwnId = 1;
    g_RoomSlots[3].profile.playerId = 7;
    (void)session->serverPackets.Add(0x3100, 1, &CountFrame);
    {
        // Opens and binds the socket toward the silent host; the fake clock lets the join's
        // second pass at once.
        platform::testing::FakeClock clock;
        if (peers.JoinHost("127.0.0.1", static_cast<short>(host.Port()), 1, 9, true, 40) != 10060) {
            state.SkipWithError("the peer socket could not be opened");
            return;
        }
    }
    std::string join;
    uint16_t nPort = 0;
    if (!host.ReceiveDatagram(join, nPort, 2000)) {
        state.SkipWithError("no join frame came");
        return;
    }
    while (host.ReceiveDatagram(join, 1)) {
    }
    const std::string frame = Frame();
    auto queue = [&] {
        for (int i = 0; i < kBatch; ++i) (void)host.SendDatagram(frame, nPort);
    };
    char buffer[kReceiveFromBytes];
    double fDrain = 0.0;
    double fPlain = 0.0;
    long long nPlain = 0;
    for (auto _ : state) {
        double fIteration = 0.0;
        for (int b = 0; b < kBatches; ++b) {
            queue();
            auto t0 = std::chrono::steady_clock::now();
            peers.ReceiveAll();
            auto t1 = std::chrono::steady_clock::now();
            fDrain += Seconds(t0, t1);
            fIteration += Seconds(t0, t1);

            queue();
            t0 = std::chrono::steady_clock::now();
            for (;;) {
                winsock::sockaddr_in from{};
                int nFrom = sizeof from;
                const int n = winsock::recvfrom(peers.m_socket, buffer, sizeof buffer, 0,
                                                reinterpret_cast<winsock::sockaddr*>(&from), &nFrom);
                if (n < 0) break;
                ++nPlain;
            }
            t1 = std::chrono::steady_clock::now();
            fPlain += Seconds(t0, t1);
        }
        state.SetIterationTime(fIteration);
    }
    if (fPlain > 0.0) state.counters["ratio"] = fDrain / fPlain;
    state.counters["handled"] = static_cast<double>(g_nHandled);
    state.counters["plain"] = static_cast<double>(nPlain);
    session->Reset();
}

}  // namespace

BENCHMARK(BM_ReceiveAllOverRecvfromRatio)->UseManualTime()->Iterations(20);
