#pragma once
// The input format of fuzz_peer_frame, shared with its seed writer: a sequence of datagrams, each
// a source byte (0 the host, 1 the confirmed member, 2 the member's reported address on another
// port, anything else a stranger), a big-endian 16-bit length and that many bytes (cut at the
// input's end).
#include <cstdint>
#include <string>

namespace fuzz_peer_frame {

constexpr uint16_t kHostPort = 5350;
constexpr uint16_t kMemberPort = 6001;
constexpr uint16_t kOtherPort = 6002;

inline std::string Datagram(uint8_t bySource, const std::string& bytes) {
    std::string s(1, static_cast<char>(bySource));
    s.push_back(static_cast<char>((bytes.size() >> 8) & 0xFF));
    s.push_back(static_cast<char>(bytes.size() & 0xFF));
    return s + bytes;
}

}  // namespace fuzz_peer_frame
