// The patch downloader fetching a 64 MiB file from the loopback HTTPS server into a local file
// (1024-byte pieces, a posted message per piece to a null window, the error-page test), against a
// bare libcurl easy transfer of the same URL written to the same kind of file. "ratio" is the
// downloader's time over the bare transfer's. Both sides pay the same server, TLS and disk.
#include "patcher/common/HttpDownloader.h"

#include <kv/crt/Stdio.h>
#include <kv/testing/LoopbackHttpServer.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/wininet/HttpTestHooks.h>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr size_t kPatchBodyBytes = 64u * 1024u * 1024u;

size_t WritePatchBody(char* pData, size_t nSize, size_t nCount, void* pUser) {
    return std::fwrite(pData, nSize, nCount, static_cast<FILE*>(pUser)) * nSize;
}

double PatchSecondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_PatchDownloadOverBareCurlRatio(benchmark::State& state) {
    platform::testing::TempInstallTree tree;
    platform::testing::LoopbackHttpServer server{platform::testing::LoopbackHttpServer::Transport::Https};
    if (server.CaFile().empty()) {
        state.SkipWithError("TLS set-up failed");
        return;
    }
    server.Serve("/client.zip", {200, "", std::string(kPatchBodyBytes, 'z')});
    const std::string url = server.Url("/client.zip");
    const std::string ours = tree.WindowsRoot() + "\\ours.zip";
    const std::string bare = tree.WindowsRoot() + "\\bare.zip";
    platform::SetHttpCaFileForTests(server.CaFile().c_str());
    CURL* pEasy = curl_easy_init();
    if (!pEasy) {
        state.SkipWithError("no curl handle");
        return;
    }
    double fOurs = 0.0;
    double fBare = 0.0;
    bool bWhole = true;
    for (auto _ : state) {
        CHttpDownloader downloader(EPatchProgram::Updater);
        auto t0 = std::chrono::steady_clock::now();
        bWhole = downloader.Download(url.c_str(), ours.c_str(), nullptr) && bWhole;
        auto t1 = std::chrono::steady_clock::now();
        fOurs += PatchSecondsBetween(t0, t1);
        state.SetIterationTime(PatchSecondsBetween(t0, t1));
        bWhole = bWhole && downloader.m_nDoneSize == static_cast<int64_t>(kPatchBodyBytes);

        t0 = std::chrono::steady_clock::now();
        FILE* pFile = kv_fopen(bare.c_str(), "wb+");
        curl_easy_reset(pEasy);
        curl_easy_setopt(pEasy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(pEasy, CURLOPT_CAINFO, server.CaFile().c_str());
        curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, &WritePatchBody);
        curl_easy_setopt(pEasy, CURLOPT_WRITEDATA, pFile);
        const CURLcode eResult = pFile ? curl_easy_perform(pEasy) : CURLE_WRITE_ERROR;
        if (pFile) std::fclose(pFile);
        t1 = std::chrono::steady_clock::now();
        fBare += PatchSecondsBetween(t0, t1);
        bWhole = bWhole && eResult == CURLE_OK;
    }
    if (!bWhole) state.SkipWithError("a transfer did not bring the whole body");
    if (fBare > 0.0) state.counters["ratio"] = fOurs / fBare;
    curl_easy_cleanup(pEasy);
    platform::SetHttpCaFileForTests(nullptr);
}

}  // namespace

BENCHMARK(BM_PatchDownloadOverBareCurlRatio)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
