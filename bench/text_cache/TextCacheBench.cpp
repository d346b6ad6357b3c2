// The rendered-text cache on the recording device. "ratio" of BM_TextCacheHits is FindOrAdd of 200
// cached strings over a plain walk of the same 200 strings with strcmp; "ratio" of
// BM_TextCacheUpload is a batch end that uploads one band of 100 rows over locking, converting
// (coverage to 16-bit texels through the same table) and unlocking those rows directly. "ratio" of
// BM_GuiDrawText is GUI::DrawText of a cached 20-character string (layout, queue and flush) over the
// bare DrawPrimitiveUP of its one quad (vertex format set, the text's page still bound).
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/services/GUI.h"
#include "ui/font/GUIFont.h"
#include "ui/font/GUIFontData.h"
#include "ui/font/GUITextCache.h"
#include "ui/font/tests/FontFileFixture.h"

namespace {

constexpr int kBenchStrings = 200;
constexpr int kBenchBandRows = 100;

// A font file of the glyphs in a temporary file, loaded (glyph data or a whole font); false when it
// cannot be written.
template <class Font>
bool LoadBenchFont(Font& font, const std::vector<font_test::TestGlyph>& glyphs) {
    char name[] = "/tmp/kv-bench-font-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return false;
    const std::string bytes = font_test::FontFileBytes(glyphs);
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    const bool loaded = written && font.Load(name, "Dodum", 13, 1) == 1;
    std::remove(name);
    return loaded;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_TextCacheHits(benchmark::State& state) {
    CRenderer renderer;
    if (!texture_test::CreateRecordDevice(renderer)) {
        state.SkipWithError("no recording device");
        return;
    }
    {
        std::vector<font_test::TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 6, 12, 2});
        CGUIFontData font(nullptr);
        if (!LoadBenchFont(font, glyphs)) {
            state.SkipWithError("no font file");
            return;
        }
        CGUITextCache cache(&renderer, 3);
        std::vector<std::string> texts;
        for (int i = 0; i < kBenchStrings; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "Player %03d joined", i);
            texts.emplace_back(text);
            (void)cache.FindOrAdd(text, &font);
        }
        double fCache = 0.0, fPlain = 0.0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            for (const std::string& text : texts) benchmark::DoNotOptimize(cache.FindOrAdd(text.c_str(), &font));
            const auto t1 = std::chrono::steady_clock::now();
            for (const std::string& text : texts) {
                const std::string* found = nullptr;
                for (auto it = texts.rbegin(); it != texts.rend() && !found; ++it)  // newest first, as the cache
                    if (std::strcmp(it->c_str(), text.c_str()) == 0) found = &*it;
                benchmark::DoNotOptimize(found);
            }
            const auto t2 = std::chrono::steady_clock::now();
            fCache += Seconds(t0, t1);
            fPlain += Seconds(t1, t2);
        }
        state.counters["ratio"] = fPlain > 0.0 ? fCache / fPlain : 0.0;
        state.counters["ours_us"] = fCache * 1e6 / static_cast<double>(state.iterations());
        state.counters["raw_us"] = fPlain * 1e6 / static_cast<double>(state.iterations());
    }
    texture_test::ReleaseRecordDevice(renderer);
}
BENCHMARK(BM_TextCacheHits);

void BM_TextCacheUpload(benchmark::State& state) {
    CRenderer renderer;
    if (!texture_test::CreateRecordDevice(renderer)) {
        state.SkipWithError("no recording device");
        return;
    }
    {
        // Capitals 100 wide in bands of 100 rows: five of them fill a band, and each batch's new
        // string takes a band of its own.
        std::vector<font_test::TestGlyph> glyphs;
        for (char c = 'A'; c <= 'Z'; ++c) glyphs.push_back({static_cast<uint16_t>(c), 100, kBenchBandRows - 1, 2});
        CGUIFontData font(nullptr);
        if (!LoadBenchFont(font, glyphs)) {
            state.SkipWithError("no font file");
            return;
        }
        CGUITextCache cache(&renderer, 3);
        CTexture plain;
        if (FAILED(renderer.CreateTexture(512, 512, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &plain))) {
            state.SkipWithError("no texture");
            return;
        }
        std::vector<BYTE> coverage(512 * kBenchBandRows, 2);
        constexpr BYTE kAlpha[4] = {0x00, 0x40, 0xC4, 0xFF};
        double fCache = 0.0, fPlain = 0.0;
        int n = 0;
        for (auto _ : state) {
            char text[6];
            for (int i = 0, v = n++; i < 5; ++i, v /= 26) text[i] = static_cast<char>('A' + v % 26);
            text[5] = 0;
            (void)cache.FindOrAdd(text, &font);
            const auto t0 = std::chrono::steady_clock::now();
            cache.EndFrame();
            const auto t1 = std::chrono::steady_clock::now();
            const RECT rows{0, 0, 512, kBenchBandRows};
            D3DLOCKED_RECT locked{};
            if (SUCCEEDED(plain.LockRect(0, &locked, &rows, 0))) {
                for (int y = 0; y < kBenchBandRows; ++y) {
                    auto* row = reinterpret_cast<uint16_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
                    const BYTE* src = coverage.data() + y * 512;
                    for (int x = 0; x < 512; ++x) row[x] = static_cast<uint16_t>(0x0FFF | ((kAlpha[src[x] & 3] >> 4) << 12));
                }
                (void)plain.UnlockRect(0);
            }
            const auto t2 = std::chrono::steady_clock::now();
            fCache += Seconds(t0, t1);
            fPlain += Seconds(t1, t2);
        }
        state.counters["ratio"] = fPlain > 0.0 ? fCache / fPlain : 0.0;
        state.counters["ours_us"] = fCache * 1e6 / static_cast<double>(state.iterations());
        state.counters["raw_us"] = fPlain * 1e6 / static_cast<double>(state.iterations());
        plain.Attach(nullptr);
    }
    texture_test::ReleaseRecordDevice(renderer);
}
BENCHMARK(BM_TextCacheUpload);

void BM_GuiDrawText(benchmark::State& state) {
    CRenderer renderer;
    if (!texture_test::CreateRecordDevice(renderer)) {
        state.SkipWithError("no recording device");
        return;
    }
    {
        std::vector<font_test::TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 7, 13, 2});
        CGUIFont font(&renderer, nullptr);
        if (!LoadBenchFont(font, glyphs)) {
            state.SkipWithError("no font file");
            return;
        }
        struct BenchVertex {
            float x, y, z, rhw;
            DWORD color;
            float u, v;
        };
        const BenchVertex quad[4] = {{10, 23, 1, 1, 0xFFFFFFFF, 0, 0.05f},
                                     {10, 10, 1, 1, 0xFFFFFFFF, 0, 0},
                                     {150, 23, 1, 1, 0xFFFFFFFF, 0.55f, 0.05f},
                                     {150, 10, 1, 1, 0xFFFFFFFF, 0.55f, 0}};
        const char* szText = "Twenty characters!!!";
        CRectangle rect(10, 10, 400, 40);
        (void)renderer.BeginScene();
        (void)GUI::BeginText(&renderer);
        GUI::DrawText(&rect, szText, &font, 255, 255, 255, 0, -1, -1, -1);  // cached from here on
        platform::d3d::CCallLog* pLog = platform::d3d::GetMutableCallLog(renderer.m_pd3dDevice.get());
        double fText = 0.0, fPlain = 0.0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            GUI::DrawText(&rect, szText, &font, 255, 255, 255, 0, -1, -1, -1);
            const auto t1 = std::chrono::steady_clock::now();
            // The text's page stays bound from the draw before: the quad alone.
            (void)renderer.SetVertexShader(0x144);
            (void)renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(BenchVertex));
            const auto t2 = std::chrono::steady_clock::now();
            fText += Seconds(t0, t1);
            fPlain += Seconds(t1, t2);
            if (pLog != nullptr) pLog->Clear();  // a growing record would weigh on the later draws
        }
        GUI::EndText(&renderer);
        (void)renderer.EndScene();
        (void)renderer.SetTexture(0, nullptr);
        state.counters["ratio"] = fPlain > 0.0 ? fText / fPlain : 0.0;
        state.counters["ours_us"] = fText * 1e6 / static_cast<double>(state.iterations());
        state.counters["raw_us"] = fPlain * 1e6 / static_cast<double>(state.iterations());
    }
    texture_test::ReleaseRecordDevice(renderer);
}
BENCHMARK(BM_GuiDrawText);

}  // namespace
