// ExtractFile of one 64 MiB stored entry against a CFile read-and-write copy of the same bytes,
// both in pieces of 65535 bytes; the counter extract_per_copy is the ratio of the two. The
// extraction posts its messages to a window (SDL's offscreen driver), drained after each run.
#include "patcher/common/ZipReader.h"
#include "patcher/testing/ZipWriter.h"

#include <kv/mfc/File.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kEntrySize = 64u << 20;
constexpr uint32_t kPiece = 65535;

LRESULT BenchExtractProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// The archive and the loose copy of its entry, made once, and the window for the messages.
class CBenchZipInstall {
public:
    CBenchZipInstall() {
        std::string bytes(kEntrySize, '\0');
        unsigned nState = 12345;
        for (char& c : bytes) {
            nState = nState * 1103515245u + 12345u;
            c = static_cast<char>(nState >> 24);
        }
        if (!m_tree.WriteFile("Staging/big.bin", bytes) || !m_tree.WriteFile("Out/placeholder.txt", "") ||
            !m_tree.WriteFile("patch.zip", patcher::testing::WriteZip({patcher::testing::StoredZipEntry("big.bin", bytes)})))
            Fail("files");
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASSA wc{};
        wc.lpfnWndProc = &BenchExtractProc;
        wc.lpszClassName = "KvBenchZipExtract";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvBenchZipExtract", "bench", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr,
                                 nullptr);
        if (!m_hWnd) Fail("window");
    }
    std::string Win(const char* szRelative) const { return m_tree.WindowsRoot() + "\\" + szRelative; }
    HWND Window() const { return m_hWnd; }

private:
    [[noreturn]] static void Fail(const char* szWhat) {
        std::fprintf(stderr, "bench_zip_extract: cannot set up the %s\n", szWhat);
        std::abort();
    }
    platform::testing::TempInstallTree m_tree;
    HWND m_hWnd = nullptr;
};

const CBenchZipInstall& Install() {
    static const CBenchZipInstall install;
    return install;
}

void ExtractOnce(benchmark::State& state, const CBenchZipInstall& install) {
    CZipReader reader;
    const std::string out = install.Win("Out");
    if (!reader.Open(install.Win("patch.zip").c_str(), 0, 0) ||
        !reader.ExtractFile(0, out.c_str(), install.Window(), true, nullptr, kPiece))
        state.SkipWithError("extraction failed");
    reader.Close();
    MSG msg;
    while (PeekMessageA(&msg, install.Window(), 0, 0, PM_REMOVE)) {
    }
}

void CopyOnce(benchmark::State& state, const CBenchZipInstall& install, std::vector<char>& buffer) {
    CFile in(install.Win("Staging\\big.bin").c_str(), CFile::modeRead);
    CFile out(install.Win("copy.bin").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite);
    UINT n = 0;
    std::size_t nTotal = 0;
    while ((n = in.Read(buffer.data(), kPiece)) > 0) {
        out.Write(buffer.data(), n);
        nTotal += n;
    }
    if (nTotal != kEntrySize) state.SkipWithError("copy failed");
}

void BM_ExtractStoredEntry(benchmark::State& state) {
    const CBenchZipInstall& install = Install();
    for (auto _ : state) ExtractOnce(state, install);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntrySize));
}
BENCHMARK(BM_ExtractStoredEntry)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state) {
    const CBenchZipInstall& install = Install();
    std::vector<char> buffer(kPiece);
    for (auto _ : state) CopyOnce(state, install, buffer);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntrySize));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// Both in turn inside one loop, so the ratio compares runs under the same conditions.
void BM_ExtractPerCopy(benchmark::State& state) {
    const CBenchZipInstall& install = Install();
    std::vector<char> buffer(kPiece);
    using Clock = std::chrono::steady_clock;
    Clock::duration copy{}, extract{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CopyOnce(state, install, buffer);
        const auto t1 = Clock::now();
        ExtractOnce(state, install);
        const auto t2 = Clock::now();
        copy += t1 - t0;
        extract += t2 - t1;
    }
    if (copy.count() > 0)
        state.counters["extract_per_copy"] = static_cast<double>(extract.count()) / static_cast<double>(copy.count());
}
BENCHMARK(BM_ExtractPerCopy)->Unit(benchmark::kMillisecond);

}  // namespace
