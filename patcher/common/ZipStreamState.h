#pragma once
// The open entry's reading state: zlib's stream record, the bytes still to deliver and to read,
// the running CRC-32 and the 16384-byte read buffer (held only while an entry is open).
#include "patcher/common/ZipBuffer.h"

#include <cstdint>
#include <memory>

struct z_stream_s;

class CZipStreamState {
public:
    static constexpr uint32_t kReadBufferSize = 16384;

    CZipStreamState();
    virtual ~CZipStreamState();
    CZipStreamState(const CZipStreamState&) = delete;
    CZipStreamState& operator=(const CZipStreamState&) = delete;

    // zlib's record, zeroed at construction.
    [[nodiscard]] z_stream_s& Stream() noexcept { return *m_pStream; }

    uint32_t m_uUncomprLeft = 0;  // uncompressed bytes still to deliver
    uint32_t m_uComprLeft = 0;    // compressed bytes still to read from the archive
    uint32_t m_uCrc32 = 0;        // of the bytes delivered so far
    CZipBuffer m_pBuffer;
    bool m_bInflating = false;    // inflateInit2 succeeded and inflateEnd has not run
    bool m_bStreamEnded = false;  // inflate reached the end of the deflate stream

private:
    std::unique_ptr<z_stream_s> m_pStream;
};
