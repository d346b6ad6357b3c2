// ReceiveLines over a stream of 100-byte lines arriving in 4 KiB receives, against a plain memchr
// scan for the line ends of the same bytes. The ratio of the two times is the cost of splitting,
// token decoding and the OnPacket call per line.
#include "net/socket/TcpClient.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::string MakeStream(int nLines) {
    std::string stream;
    for (int i = 0; i < nLines; ++i) {
        std::string line = std::to_string(i) + " 29184 0 ";
        line.append(99 - line.size(), 'f');
        stream += line + "\n";
    }
    return stream;
}

const std::string& Stream() {
    static const std::string s = MakeStream(4000);
    return s;
}

class CBenchClient : public CTcpClient {
public:
    int DecodeIncoming(char*, int n, int) override { return n; }
    void OnPacket(const char*, int nLength, int nOpcode, int16_t, int16_t, int16_t, int32_t) override {
        m_nSum += nLength + nOpcode;
    }
    void Rewind() { m_nOffset = 0; }
    bool HasMore() const { return m_nOffset < Stream().size(); }
    long long m_nSum = 0;

protected:
    int ReceiveRaw(char* pBuffer, int nSize) override {
        const std::string& s = Stream();
        if (m_nOffset >= s.size()) {
            winsock::WSASetLastError(winsock::WSAEWOULDBLOCK);
            return -1;
        }
        size_t n = std::min<size_t>({s.size() - m_nOffset, 4096, static_cast<size_t>(nSize)});
        std::memcpy(pBuffer, s.data() + m_nOffset, n);
        m_nOffset += n;
        return static_cast<int>(n);
    }

private:
    size_t m_nOffset = 0;
};

long long ScanWithMemchr(std::string& copy) {
    const std::string& s = Stream();
    long long nLines = 0;
    for (size_t off = 0; off < s.size(); off += 4096) {
        const size_t n = std::min<size_t>(4096, s.size() - off);
        std::memcpy(copy.data(), s.data() + off, n);  // the same copy a receive makes
        const char* p = copy.data();
        const char* end = p + n;
        while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) !=
               nullptr) {
            ++nLines;
            ++p;
        }
    }
    return nLines;
}

// Both in each iteration; the time reported is ReceiveLines', and "ratio" is its total over the
// memchr scan's.
void BM_ReceiveLinesOverMemchrRatio(benchmark::State& state) {
    auto client = std::make_unique<CBenchClient>();
    std::string copy(4096, '\0');
    double fScan = 0.0;
    double fLines = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ScanWithMemchr(copy));
        const auto t1 = std::chrono::steady_clock::now();
        client->Rewind();
        while (client->HasMore()) client->ReceiveLines();
        benchmark::DoNotOptimize(client->m_nSum);
        const auto t2 = std::chrono::steady_clock::now();
        fScan += std::chrono::duration<double>(t1 - t0).count();
        fLines += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    if (fScan > 0.0) state.counters["ratio"] = fLines / fScan;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Stream().size()));
}

}  // namespace

BENCHMARK(BM_ReceiveLinesOverMemchrRatio)->UseManualTime();
