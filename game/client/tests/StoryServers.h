#pragma once
// The local test servers of a play story: on loopback, stepped on a thread of their own, with the
// ports in the environment where the client's settings find them as a player's settings name
// them. What a story asks of them (the accounts, the rooms, what they received) runs on that
// thread between two steps, so the story reads the servers' state and nothing of the client.
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/ReceivedTraffic.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace client_test {

class CStoryServerThread {
public:
    using Job = std::function<void(kvserver::CLocalServer&, const kvserver::ReceivedTraffic&)>;

    CStoryServerThread() = default;
    CStoryServerThread(const CStoryServerThread&) = delete;
    CStoryServerThread& operator=(const CStoryServerThread&) = delete;
    // Stops the thread and takes the ports out of the environment.
    ~CStoryServerThread();

    // Starts the servers, lets prepare add what the story needs (accounts, rooms) before the
    // thread runs, records what they receive and sets the ports. False when the servers cannot
    // start or prepare fails.
    [[nodiscard]] bool StartServers(const std::function<bool(kvserver::CLocalServer&)>& prepare);
    // Runs the job on the servers' thread; false when it was not done within ten seconds
    // (grown by the tree's wait factor).
    bool Run(const Job& job);
    // Held, the servers answer nothing (as a slow server would): what arrives waits in the sockets
    // until they are let go. Jobs still run.
    void Hold(bool bHeld) { m_bHeld.store(bHeld); }
    // The servers' ports, for a client started in another process.
    [[nodiscard]] kvserver::ServerPorts Ports() const { return m_server.Ports(); }

private:
    void Serve();

    kvserver::CLocalServer m_server;
    kvserver::ReceivedTraffic m_traffic;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_jobs;
    std::uint64_t m_nQueued = 0;
    std::uint64_t m_nDone = 0;
    bool m_bStop = false;
    std::atomic<bool> m_bHeld{false};
    std::thread m_thread;
};

}  // namespace client_test
