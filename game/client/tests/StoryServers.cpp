/*
 * Steps a story's local servers on their own thread and runs other threads' jobs there.
 * StartServers finishes its set-up before that thread exists; afterwards Serve alternates server
 * steps with the jobs Run has queued. The mutex guards the queue, the counters and the stop flag,
 * and is released while a step or a job runs.
 */
#include "game/client/tests/StoryServers.h"

#include <kv/testing/WaitFactor.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace client_test {

CStoryServerThread::~CStoryServerThread() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    if (m_thread.joinable()) m_thread.join();
    // The traffic record is declared after the server and so destroyed before it; the server lets
    // go of it first.
    m_server.RecordInto(nullptr);
    unsetenv("KV_AUTH_PORT");
    unsetenv("KV_LOBBY_PORT");
    unsetenv("KV_PEER_PORT");
}

bool CStoryServerThread::StartServers(const std::function<bool(kvserver::CLocalServer&)>& prepare) {
    int nError = 0;
    if (!m_server.Start("127.0.0.1", {}, &nError)) return false;
    if (!prepare(m_server)) return false;
    m_server.RecordInto(&m_traffic);
    setenv("KV_AUTH_PORT", std::to_string(m_server.Ports().nAuth).c_str(), 1);
    setenv("KV_LOBBY_PORT", std::to_string(m_server.Ports().nLobby).c_str(), 1);
    setenv("KV_PEER_PORT", std::to_string(m_server.Ports().nPeer).c_str(), 1);
    m_thread = std::thread([this] { Serve(); });
    return true;
}

bool CStoryServerThread::Run(const Job& job) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Jobs run in queue order on one thread, so the third job holds ticket 3 and is done once
    // m_nDone reaches 3.
    const std::uint64_t nTicket = ++m_nQueued;
    m_jobs.push_back(job);
    return m_cv.wait_for(lock, platform::testing::Scaled(std::chrono::seconds(10)),
                         [&] { return m_nDone >= nTicket; });
}

void CStoryServerThread::Serve() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bStop) {
        lock.unlock();
        if (m_bHeld.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        else
            m_server.Step(2);
        lock.lock();
        while (!m_jobs.empty()) {
            const Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job(m_server, m_traffic);
            lock.lock();
            ++m_nDone;
            m_cv.notify_all();
        }
    }
}

}  // namespace client_test
