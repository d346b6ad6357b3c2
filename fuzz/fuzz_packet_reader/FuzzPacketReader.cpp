// Input: byte 0 chooses the reads (two bits each) and a small capacity, the rest is the payload.
// Each read writes into a buffer exactly as large as the capacity it is given, so the sanitizer
// sees any byte written past it.
#include "net/packet/PacketReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 70000) return 0;
    const uint8_t choice = data[0];
    const std::vector<uint8_t> payload(data + 1, data + size);  // exactly sized, so overreads show
    auto reader = std::make_unique<CPacketReader>();
    reader->Begin(payload.data(), static_cast<int>(payload.size()));
    const int nCapacity = 1 + (choice >> 4);
    for (int i = 0; i < 4096; ++i) {
        std::vector<char> out(static_cast<size_t>(nCapacity));
        bool bOk = false;
        switch ((choice >> ((i % 4) * 2)) & 3) {
            case 0: {
                int n = 0;
                bOk = reader->ReadInt32(n);
                break;
            }
            case 1:
                bOk = reader->ReadString(out.data(), nCapacity);
                break;
            case 2:
                bOk = reader->ReadBytes(out.data(), nCapacity);
                break;
            default: {
                int nRead = 0;
                bOk = reader->ReadBytes(out.data(), nCapacity, &nRead) && nRead <= nCapacity;
                break;
            }
        }
        if (!bOk) break;
    }
    reader->Finish();
    return 0;
}
