// Writes the seeds of fuzz_peer_frame: the golden frames of the peer session's tests, from each
// kind of sender.
#include "fuzz/fuzz_peer_frame/FuzzPeerFrame.h"
#include "net/session/PeerFrame.h"

#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

namespace {

using namespace fuzz_peer_frame;

// Lays out a 14-byte header: type at 0, flag at 2, id at 4, room at 6, index at 8 and a fixed
// 32-bit value at 10. Byte 3 stays zero.
std::string Control(int16_t nType, uint8_t byFlag, int16_t nId, int16_t nRoom, int16_t nIndex) {
    std::string s(14, '\0');
    PutBE16(s.data(), nType);
    s[2] = static_cast<char>(byFlag);
    PutBE16(s.data() + 4, nId);
    PutBE16(s.data() + 6, nRoom);
    PutBE16(s.data() + 8, nIndex);
    PutBE32(s.data() + 10, 0x11223344u);
    return s;
}

// Extends a Control header to 28 bytes and appends the payload. A negative nClaimedLength means
// the true length is written; zero or more is written as given, so a seed can lie about its size.
std::string Data(int nCommand, int16_t nId, int16_t nIndex, const std::string& payload,
                 int nClaimedLength = -1) {
    std::string s = Control(kFrameData, 0, nId, 5, nIndex);
    s.resize(28, '\0');
    PutBE16(s.data() + 14, static_cast<int16_t>(nCommand));
    // The length counts the header too: a 72-byte payload gives 28 + 72 = 100.
    PutBE16(s.data() + 16, static_cast<int16_t>(nClaimedLength >= 0 ? nClaimedLength : 28 + payload.size()));
    return s + payload;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_peer_frame_seeds", [](auto& seeds) {
        seeds.push_back({"join_probe", Datagram(3, Control(kFrameJoin, 1, 44, 0, 0))});
        seeds.push_back({"confirm_request", Datagram(1, Control(kFrameConfirm, 1, 7, 5, 3))});
        seeds.push_back({"confirm_stranger", Datagram(3, Control(kFrameConfirm, 1, 7, 5, 3))});
        seeds.push_back({"confirm_unknown", Datagram(2, Control(kFrameConfirm, 0, 9, 5, 6))});
        seeds.push_back({"data_from_member", Datagram(1, Data(0x3100, 7, 3, std::string(72, 'x')))});
        seeds.push_back({"data_from_host", Datagram(0, Data(0x2100, 7, 3, std::string(16, 'a')))});
        seeds.push_back({"data_stranger", Datagram(3, Data(0x3100, 7, 3, "abcd"))});
        // The datagram really holds 28 + 36 = 64 bytes while its length field claims 9999.
        seeds.push_back({"length_disagrees", Datagram(0, Data(0x3400, 7, 3, std::string(36, 'z'), 9999))});
        seeds.push_back({"negative_sender", Datagram(0, Data(0x3100, -2, -1, "ab"))});
        // The four bytes are added after Data has filled in the length, so the field says 28 and
        // the datagram holds 32. The explicit count 4 keeps the string from ending at the embedded
        // zero.
        seeds.push_back(
            {"relay_bytes", Datagram(0, Data(0x3000, 7, 3, "") + std::string("\x01\x01\x00\x07", 4))});
        // One input with three datagrams: 20 bytes falls between the two header sizes, 13 is one
        // short of the smaller, and the last is a bare 14-byte header of type 0x0FFF.
        seeds.push_back({"odd_sizes", Datagram(0, std::string(20, '\x10')) +
                                          Datagram(0, std::string(13, '\x10')) +
                                          Datagram(0, Control(0x0FFF, 0, 0, 0, 0))});
        return true;
    });
}
