// ExtractFile of one 64 MiB stored entry against a CFile read-and-write copy of the same bytes,
// both in pieces of 65535 bytes; the counter extract_per_copy is the ratio of the two. And
// ExtractFile of one 64 MiB deflated entry against plain zlib inflating the same raw stream, read
// from the archive with CFile in 16 KiB pieces and written with CFile in 65535-byte pieces; the
// counter speed_per_zlib is zlib's time over the extraction's (the extraction's speed as a share of
// plain zlib's). The extraction posts its messages to a window (SDL's offscreen driver), drained
// after each run.
#include "patcher/common/ZipReader.h"
#include "patcher/testing/ZipCraftedArchives.h"
#include "patcher/testing/ZipWriter.h"

#include <kv/mfc/File.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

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
        // Text with noise, as deflate meets it in patch archives.
        const std::string text = patcher::testing::ZipTestContent(kEntrySize);
        patcher::testing::ZipLayout layout;
        const std::string deflated =
            patcher::testing::WriteZip({patcher::testing::DeflatedZipEntry("text.bin", text)}, {}, &layout);
        if (!m_tree.WriteFile("deflated.zip", deflated)) Fail("deflated archive");
        m_nDataOffset = layout.dataOffsets[0];
        m_nPackedSize = layout.uDirOffset - layout.dataOffsets[0];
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
    // Where the deflated entry's raw stream lies in "deflated.zip".
    uint32_t DataOffset() const { return m_nDataOffset; }
    uint32_t PackedSize() const { return m_nPackedSize; }

private:
    [[noreturn]] static void Fail(const char* szWhat) {
        std::fprintf(stderr, "bench_zip_extract: cannot set up the %s\n", szWhat);
        std::abort();
    }
    platform::testing::TempInstallTree m_tree;
    HWND m_hWnd = nullptr;
    uint32_t m_nDataOffset = 0;
    uint32_t m_nPackedSize = 0;
};

const CBenchZipInstall& Install() {
    static const CBenchZipInstall install;
    return install;
}

void ExtractOnce(benchmark::State& state, const CBenchZipInstall& install,
                 const char* szArchive = "patch.zip") {
    CZipReader reader;
    const std::string out = install.Win("Out");
    if (!reader.Open(install.Win(szArchive).c_str(), 0, 0) ||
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
    bool bCopyFirst = true;  // the order alternates: the second writer meets the first's dirty pages
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (bCopyFirst) CopyOnce(state, install, buffer);
        const auto t1 = Clock::now();
        ExtractOnce(state, install);
        const auto t2 = Clock::now();
        if (!bCopyFirst) CopyOnce(state, install, buffer);
        const auto t3 = Clock::now();
        copy += (t1 - t0) + (t3 - t2);
        extract += t2 - t1;
        bCopyFirst = !bCopyFirst;
    }
    if (copy.count() > 0)
        state.counters["extract_per_copy"] = static_cast<double>(extract.count()) / static_cast<double>(copy.count());
}
BENCHMARK(BM_ExtractPerCopy)->Unit(benchmark::kMillisecond);

// Plain zlib on the deflated entry: its raw stream read from the archive in 16 KiB pieces,
// inflated into 65535-byte pieces that are written to a file, without checks or messages.
void InflateOnce(benchmark::State& state, const CBenchZipInstall& install, std::vector<char>& in,
                 std::vector<char>& out) {
    CFile archive(install.Win("deflated.zip").c_str(), CFile::modeRead);
    CFile target(install.Win("Out\\zlib.bin").c_str(),
                 CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite);
    archive.Seek(install.DataOffset(), CFile::begin);
    z_stream s{};
    inflateInit2(&s, -MAX_WBITS);
    uint32_t nLeft = install.PackedSize();
    std::size_t nTotal = 0;
    int iRet = Z_OK;
    while (iRet == Z_OK) {
        if (s.avail_in == 0 && nLeft > 0) {
            const UINT n =
                archive.Read(in.data(), std::min<uint32_t>(nLeft, static_cast<uint32_t>(in.size())));
            nLeft -= n;
            s.next_in = reinterpret_cast<Bytef*>(in.data());
            s.avail_in = n;
        }
        s.next_out = reinterpret_cast<Bytef*>(out.data());
        s.avail_out = kPiece;
        iRet = inflate(&s, Z_SYNC_FLUSH);
        const UINT nProduced = kPiece - s.avail_out;
        if (nProduced > 0) target.Write(out.data(), nProduced);
        nTotal += nProduced;
        if (iRet == Z_BUF_ERROR && s.avail_in == 0 && nLeft > 0) iRet = Z_OK;
    }
    inflateEnd(&s);
    if (iRet != Z_STREAM_END || nTotal != kEntrySize) state.SkipWithError("inflate failed");
}

// The deflated entry both ways in turn inside one loop, so the ratio compares runs under the same
// conditions.
void BM_ExtractDeflatedPerZlib(benchmark::State& state) {
    const CBenchZipInstall& install = Install();
    std::vector<char> in(16384);
    std::vector<char> out(kPiece);
    using Clock = std::chrono::steady_clock;
    Clock::duration zlib{}, extract{};
    bool bZlibFirst = true;  // the order alternates: the second writer meets the first's dirty pages
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (bZlibFirst) InflateOnce(state, install, in, out);
        const auto t1 = Clock::now();
        ExtractOnce(state, install, "deflated.zip");
        const auto t2 = Clock::now();
        if (!bZlibFirst) InflateOnce(state, install, in, out);
        const auto t3 = Clock::now();
        zlib += (t1 - t0) + (t3 - t2);
        extract += t2 - t1;
        bZlibFirst = !bZlibFirst;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntrySize));
    if (extract.count() > 0)
        state.counters["speed_per_zlib"] =
            static_cast<double>(zlib.count()) / static_cast<double>(extract.count());
}
BENCHMARK(BM_ExtractDeflatedPerZlib)->Unit(benchmark::kMillisecond);

}  // namespace
