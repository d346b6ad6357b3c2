// Input: byte 0 picks the chunk size (1..64), the rest is the unscrambled stream. The chunks go
// through a scripted receive into ReceiveLines; every delivered line is then read to its end
// with the handlers' text packet.
#include "net/socket/TcpClient.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Replays the fuzz bytes as if they came from a socket. ReceiveLines pulls chunks through
// ReceiveRaw, DecodeIncoming leaves them unchanged because the stream is already unscrambled, and
// OnPacket then parses each delivered line. The bytes are borrowed, so the buffer must outlive the
// client.
class CFuzzClient : public CTcpClient {
public:
    CFuzzClient(const uint8_t* pData, size_t nSize, size_t nChunk)
        : m_pData(pData), m_nSize(nSize), m_nChunk(nChunk) {}

    bool HasMore() const { return m_nOffset < m_nSize; }

    int DecodeIncoming(char*, int n, int) override { return n; }

    void OnPacket(const char* pData, int nLength, int, int16_t, int16_t, int16_t, int32_t) override {
        CLineRecord& record = *m_lineRecords[0];
        // A line of kTextLineBytes or more is cut to kTextLineBytes - 1, which leaves room for the
        // terminator.
        const size_t n = nLength < kTextLineBytes ? static_cast<size_t>(nLength) : kTextLineBytes - 1;
        std::memcpy(record.m_szText, pData, n);
        record.m_szText[n] = '\0';
        CTextPacket& packet = record.m_packet;
        const char* p = packet.SkipHeader(record.m_szText);
        char szSmall[8];
        // The reads rotate through the five field types, so the sixth field is an int again. A
        // null pointer, the end of the text or 64 reads stop the loop.
        for (int i = 0; i < 64 && p && *p; ++i) {
            int nValue = 0;
            unsigned nUnsigned = 0;
            float fValue = 0;
            int64_t n64 = 0;
            switch (i % 5) {
                case 0:
                    p = packet.ReadInt(p, nValue);
                    break;
                case 1:
                    p = packet.ReadString(p, szSmall);
                    break;
                case 2:
                    p = packet.ReadUnsigned(p, nUnsigned);
                    break;
                case 3:
                    p = packet.ReadFloat(p, fValue);
                    break;
                default:
                    p = packet.ReadInt64(p, n64);
                    break;
            }
            (void)packet.IsEnd(p);
        }
    }

protected:
    int ReceiveRaw(char* pBuffer, int nSize) override {
        // Once drained, it answers like a non-blocking socket with nothing to read, not like a
        // closed one.
        if (m_nOffset >= m_nSize) {
            winsock::WSASetLastError(winsock::WSAEWOULDBLOCK);
            return -1;
        }
        // The smallest of remainder, chunk and buffer wins: 10 bytes in chunks of 4 arrive as 4, 4
        // and 2.
        size_t n = m_nSize - m_nOffset;
        if (n > m_nChunk) n = m_nChunk;
        if (n > static_cast<size_t>(nSize)) n = static_cast<size_t>(nSize);
        std::memcpy(pBuffer, m_pData + m_nOffset, n);
        m_nOffset += n;
        return static_cast<int>(n);
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nChunk;
    size_t m_nOffset = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    auto client = std::make_unique<CFuzzClient>(data + 1, size - 1, 1 + data[0] % 64);
    // The bound of size + 1 calls ends the run even if a call takes no bytes.
    for (size_t i = 0; i <= size && client->HasMore(); ++i)
        if (client->ReceiveLines() < 0) break;
    return 0;
}
