#pragma once
// A server core without sockets, for fuzz targets and tests that feed it bytes directly: its
// output is recorded, and Prepare brings it to a fixed state of two logged-in users ("alice" on
// lobby connection 2, "bob" on 4, both in channel 1) sitting in room 0 (alice its master in
// slot 0, bob in slot 1), with both joined to the room host from their own UDP endpoints.
#include "tools/kvserver/ServerCore.h"

#include <string>
#include <utility>
#include <vector>

namespace kvserver {

class CScriptedCore final : public IServerOutput {
public:
    CScriptedCore();

    // The passwords of the prepared accounts, alice's and bob's.
    static constexpr const char* kPasswords[2] = {"pw-alice", "pw-bob"};

    // False when the fixed state could not be reached (a fault of the core itself).
    [[nodiscard]] bool Prepare();
    [[nodiscard]] CServerCore& Core() { return m_core; }
    // The endpoint each prepared user's datagrams come from.
    [[nodiscard]] static Endpoint MemberEndpoint(int nIndex);
    // Feeds client bytes (scrambled with the client's key) to a connection through a line
    // splitter, as the socket server does: in reads of kReceiveBytes, each followed by the lines
    // it completed; a line that never ends closes the connection.
    void Feed(int nConnection, const std::string& bytes);
    // Checks that users and rooms agree: every seated user's room holds it in its slot, every
    // occupied slot points back, every open room has a seated master. The first fault, or "".
    [[nodiscard]] std::string CheckConsistency() const;

    std::vector<std::pair<int, std::string>> lines;
    std::vector<int> closed;
    std::vector<std::pair<Endpoint, std::vector<uint8_t>>> datagrams;

private:
    void SendLine(int nConnection, const std::string& line) override {
        lines.emplace_back(nConnection, line);
    }
    void CloseConnection(int nConnection) override { closed.push_back(nConnection); }
    void SendDatagram(const Endpoint& to, const std::vector<uint8_t>& bytes) override {
        datagrams.emplace_back(to, bytes);
    }

    CServerCore m_core;
};

}  // namespace kvserver
