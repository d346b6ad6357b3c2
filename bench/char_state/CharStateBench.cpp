// One pass of the room's soldier states: 32 frames of 0x3100, one from each member slot, drained
// by CGamePeerSession::ReceiveAll (frame checks, unscrambling, the sender check), dispatched and
// handled by HandleCharState against recording soldiers; against a plain winsock::recvfrom loop
// over the same datagrams that copies each 72-byte record out. The frames are queued outside the
// timed part. "ratio" is the handled pass's time over the plain one's.
#include "game/leveldata/LevelData.h"
#include "net/handlers/HandlerSet.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/keys/SessionKeys.h"
#include "net/session/ClientSession.h"
#include "net/session/NetProgramState.h"
#include "net/session/PeerFrame.h"
#include "net/session/PeerRecords.h"

#include <kv/testing/FakeClock.h>
#include <kv/testing/LoopbackPeers.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMembers = 32;
constexpr int kPasses = 20;
constexpr int16_t kRoom = 5;

void Put16(std::string& s, int at, int v) {
    s[at] = static_cast<char>((v >> 8) & 0xFF);
    s[at + 1] = static_cast<char>(v & 0xFF);
}

// The data frame of member nSlot (player id 100 + nSlot) carrying its state as one block, the
// payload scrambled with the members' key.
std::string StateFrame(int nSlot) {
    CharStateRecord r;
    r.slotIndex = static_cast<int16_t>(nSlot);
    r.position[0] = 10.0f * static_cast<float>(nSlot);
    r.position[2] = 3.0f;
    BYTE bytes[kCharStateBytes];
    WriteCharState(r, bytes);
    std::string payload = {static_cast<char>(kCharStateBytes), 0};
    payload.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    for (char& c : payload) c = static_cast<char>(c ^ kClientKey);
    std::string s(kPeerHeaderBytes, '\0');
    Put16(s, 0, kFrameData);
    Put16(s, 4, 100 + nSlot);
    Put16(s, 6, kRoom);
    Put16(s, 8, nSlot);
    Put16(s, 14, 0x3100);
    Put16(s, 16, kPeerHeaderBytes + static_cast<int>(payload.size()));
    return s + payload;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_CharStatePassOverCopyRatio(benchmark::State& state) {
    platform::testing::CTestUdpSocket host;
    g_NetProgramState.handlers = &NetPacketHandlers();
    auto session = std::make_unique<CClientSession>();
    g_NetProgramState.handlers = nullptr;
    CGamePeerSession& peers = session->peers;
    peers.m_nOwnId = 1;
    {
        // Opens the socket toward the silent host; the fake clock lets the join's wait pass at once.
        platform::testing::FakeClock clock;
        if (peers.JoinHost("127.0.0.1", static_cast<short>(host.Port()), 1, 9, true, 40) != 10060) {
            state.SkipWithError("the peer socket could not be opened");
            return;
        }
    }
    session->SetRoom(kRoom, 40, 0);  // the own place is none of the members'
    for (int i = 0; i < kMembers; ++i) {
        g_RoomSlots[i].profile.playerId = 100 + i;
        lobby_fakes::Get().soldiers[i] = true;
    }
    g_bLevelLoaded = true;
    std::string join;
    uint16_t nPort = 0;
    if (!host.ReceiveDatagram(join, nPort, 2000)) {
        state.SkipWithError("no join frame came");
        return;
    }
    while (host.ReceiveDatagram(join, 1)) {
    }
    std::vector<std::string> frames;
    for (int i = 0; i < kMembers; ++i) frames.push_back(StateFrame(i));
    auto queue = [&] {
        for (const std::string& f : frames) (void)host.SendDatagram(f, nPort);
    };

    char buffer[kReceiveFromBytes];
    BYTE records[kMembers][kCharStateBytes];
    double fHandled = 0.0;
    double fPlain = 0.0;
    long long nCopied = 0;
    for (auto _ : state) {
        double fIteration = 0.0;
        for (int p = 0; p < kPasses; ++p) {
            lobby_fakes::Get().applied.clear();
            queue();
            auto t0 = std::chrono::steady_clock::now();
            peers.ReceiveAll();
            auto t1 = std::chrono::steady_clock::now();
            fHandled += Seconds(t0, t1);
            fIteration += Seconds(t0, t1);

            queue();
            t0 = std::chrono::steady_clock::now();
            for (int n = 0;;) {
                winsock::sockaddr_in from{};
                int nFrom = sizeof from;
                const int nBytes = winsock::recvfrom(peers.m_socket, buffer, sizeof buffer, 0,
                                                     reinterpret_cast<winsock::sockaddr*>(&from), &nFrom);
                if (nBytes < kPeerHeaderBytes + 2 + kCharStateBytes) break;
                std::memcpy(records[n % kMembers], buffer + kPeerHeaderBytes + 2, kCharStateBytes);
                ++n;
                ++nCopied;
            }
            t1 = std::chrono::steady_clock::now();
            fPlain += Seconds(t0, t1);
        }
        state.SetIterationTime(fIteration);
    }
    benchmark::DoNotOptimize(records);
    if (fPlain > 0.0) state.counters["ratio"] = fHandled / fPlain;
    state.counters["handled"] = static_cast<double>(lobby_fakes::Get().applied.size());
    state.counters["copied"] = static_cast<double>(nCopied);
    g_bLevelLoaded = false;
    session->Reset();
}

}  // namespace

BENCHMARK(BM_CharStatePassOverCopyRatio)->UseManualTime()->Iterations(10);
