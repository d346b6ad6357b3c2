// Reading a 64 MiB body from the loopback HTTPS server through InternetReadFile in 1024-byte pieces
// (the patch downloader's loop), against a bare libcurl easy transfer of the same URL into a write
// callback that discards the bytes. "ratio" is the pieces' time over the bare transfer's: the cost
// of the handle layer, its 64 KiB buffer with pausing, and the small reads. Both sides pay the same
// server and TLS.
#include <kv/testing/LoopbackHttpServer.h>
#include <kv/wininet/WinInet.h>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <string>

namespace {

constexpr size_t kBodyBytes = 64u * 1024u * 1024u;

size_t DiscardHttpBody(char*, size_t nSize, size_t nCount, void* pUser) {
    *static_cast<size_t*>(pUser) += nSize * nCount;
    return nSize * nCount;
}

double SecondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_InternetReadFileOverBareCurlRatio(benchmark::State& state) {
    platform::testing::LoopbackHttpServer server{platform::testing::LoopbackHttpServer::Transport::Https};
    if (server.CaFile().empty()) {
        state.SkipWithError("TLS set-up failed");
        return;
    }
    server.Serve("/archive.zip", {200, "", std::string(kBodyBytes, 'z')});
    const std::string url = server.Url("/archive.zip");
    platform::SetHttpCaFileForTests(server.CaFile().c_str());
    HINTERNET hSession = InternetOpenA("KV_UPDATER", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    CURL* pEasy = curl_easy_init();
    if (!hSession || !pEasy) {
        state.SkipWithError("no session");
        return;
    }
    double fPieces = 0.0;
    double fBare = 0.0;
    size_t nPieceBytes = 0;
    size_t nBareBytes = 0;
    char buffer[1024];
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        HINTERNET h = InternetOpenUrlA(hSession, url.c_str(), nullptr, 0, INTERNET_FLAG_DONT_CACHE, 0);
        DWORD dwRead = 0;
        while (h && InternetReadFile(h, buffer, sizeof buffer, &dwRead) && dwRead > 0) nPieceBytes += dwRead;
        if (h) (void)InternetCloseHandle(h);
        auto t1 = std::chrono::steady_clock::now();
        fPieces += SecondsBetween(t0, t1);
        state.SetIterationTime(SecondsBetween(t0, t1));

        t0 = std::chrono::steady_clock::now();
        curl_easy_reset(pEasy);
        curl_easy_setopt(pEasy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(pEasy, CURLOPT_CAINFO, server.CaFile().c_str());
        curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, &DiscardHttpBody);
        curl_easy_setopt(pEasy, CURLOPT_WRITEDATA, &nBareBytes);
        (void)curl_easy_perform(pEasy);
        t1 = std::chrono::steady_clock::now();
        fBare += SecondsBetween(t0, t1);
    }
    if (nPieceBytes != nBareBytes || nPieceBytes != kBodyBytes * state.iterations())
        state.SkipWithError("a transfer did not bring the whole body");
    if (fBare > 0.0) state.counters["ratio"] = fPieces / fBare;
    curl_easy_cleanup(pEasy);
    (void)InternetCloseHandle(hSession);
    platform::SetHttpCaFileForTests(nullptr);
}

}  // namespace

BENCHMARK(BM_InternetReadFileOverBareCurlRatio)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
