#pragma once
// What the socket server received from its clients, kept when a test asks for it: every line as
// it reached the core (unscrambled, without its end) and every datagram with its source. The
// fuzz targets' seed corpora are made from the walk-through's record.
#include "tools/kvserver/ServerCore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvserver {

struct ReceivedLine {
    ConnectionKind kind = ConnectionKind::kAuth;
    int nConnection = 0;
    std::string text;
};

struct ReceivedDatagram {
    Endpoint from;
    std::vector<uint8_t> bytes;
};

struct ReceivedTraffic {
    std::vector<ReceivedLine> lines;
    std::vector<ReceivedDatagram> datagrams;
};

}  // namespace kvserver
