#pragma once
// What the client's tests against the local test servers share: a clock whose pauses let the server
// serve, so the client's blocking steps meet their answers on one thread, and the main loop's
// network part run beside the server.
#include <kv/testing/FakeClock.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

#include "net/session/ClientSession.h"
#include "tools/kvserver/LocalServer.h"

namespace kvserver_test {

// While it lives it is the clock source: the fake clock's time, and each Sleep moves that time on
// and lets the server serve.
class CServingClock final : public platform::IClockSource {
public:
    CServingClock(platform::testing::FakeClock& clock, kvserver::CLocalServer& server)
        : m_clock(clock), m_server(server) {
        platform::SetClockSourceForTests(this);
    }
    ~CServingClock() override { platform::SetClockSourceForTests(&m_clock); }
    CServingClock(const CServingClock&) = delete;
    CServingClock& operator=(const CServingClock&) = delete;
    uint64_t MonotonicNanoseconds() override { return m_clock.MonotonicNanoseconds(); }
    void LocalTime(SYSTEMTIME& st) override { m_clock.LocalTime(st); }
    void SystemTime(SYSTEMTIME& st) override { m_clock.SystemTime(st); }
    void Sleep(DWORD dwMilliseconds) override {
        m_clock.Sleep(dwMilliseconds);
        m_server.Step(0);
    }

private:
    platform::testing::FakeClock& m_clock;
    kvserver::CLocalServer& m_server;
};

// The server's step, the thread's window messages and the session's connections, round after
// round until done() holds; false after 2000 rounds.
template <class F>
bool PumpBesideServer(kvserver::CLocalServer& server, F done) {
    MSG msg{};
    for (int i = 0; i < 2000; ++i) {
        if (done()) return true;
        server.Step(1);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        if (g_pClientSession != nullptr) {
            g_pClientSession->lobby.Poll();
            g_pClientSession->peers.ReceiveAll();
        }
    }
    return done();
}

}  // namespace kvserver_test
