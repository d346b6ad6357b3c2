// The rendered-text cache on the GL device (llvmpipe under SDL's offscreen video driver). "ratio" of
// BM_TextCacheHits is FindOrAdd of 200
// cached strings over a plain walk of the same 200 strings with strcmp; "ratio" of
// BM_TextCacheUpload is a batch end that uploads one band of 100 rows over locking, converting
// (coverage to 16-bit texels through the same table) and unlocking those rows directly. "ratio" of
// BM_GuiDrawText is a frame of 30 lines of a cached 20-character string drawn with GUI::DrawText
// (layout, queue and flush) over a frame of the bare DrawPrimitiveUP of their 30 quads (vertex
// format set, the text's page still bound), each frame from BeginScene to Present.
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/GlBenchWindow.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/services/GUI.h"
#include "ui/font/GUIFont.h"
#include "ui/font/GUIFontData.h"
#include "ui/font/GUITextCache.h"
#include "ui/font/tests/FontFileFixture.h"

namespace {

constexpr int kBenchStrings = 200;
constexpr int kBenchBandRows = 100;
constexpr int kBenchTextLines = 30;
constexpr UINT kBenchWidth = 640, kBenchHeight = 480;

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
    bench_support::CGlBenchWindow window("KvTextHitsBench");
    CRenderer renderer;
    if (!window.CreateDevice(renderer, kBenchWidth, kBenchHeight)) {
        state.SkipWithError("no GL device");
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
            for (const std::string& text : texts)
                benchmark::DoNotOptimize(cache.FindOrAdd(text.c_str(), &font));
            const auto t1 = std::chrono::steady_clock::now();
            for (const std::string& text : texts) {
                const std::string* found = nullptr;
                for (auto it = texts.rbegin(); it != texts.rend() && !found;
                     ++it)  // newest first, as the cache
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
    (void)renderer.ReleaseDevice();
}
BENCHMARK(BM_TextCacheHits);

void BM_TextCacheUpload(benchmark::State& state) {
    bench_support::CGlBenchWindow window("KvTextUploadBench");
    CRenderer renderer;
    if (!window.CreateDevice(renderer, kBenchWidth, kBenchHeight)) {
        state.SkipWithError("no GL device");
        return;
    }
    {
        // Capitals 100 wide in bands of 100 rows: five of them fill a band, and each batch's new
        // string takes a band of its own.
        std::vector<font_test::TestGlyph> glyphs;
        for (char c = 'A'; c <= 'Z'; ++c)
            glyphs.push_back({static_cast<uint16_t>(c), 100, kBenchBandRows - 1, 2});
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
                    auto* row =
                        reinterpret_cast<uint16_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
                    const BYTE* src = coverage.data() + y * 512;
                    for (int x = 0; x < 512; ++x)
                        row[x] = static_cast<uint16_t>(0x0FFF | ((kAlpha[src[x] & 3] >> 4) << 12));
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
    (void)renderer.ReleaseDevice();
}
BENCHMARK(BM_TextCacheUpload);

void BM_GuiDrawText(benchmark::State& state) {
    bench_support::CGlBenchWindow window("KvTextDrawBench");
    CRenderer renderer;
    if (!window.CreateDevice(renderer, kBenchWidth, kBenchHeight)) {
        state.SkipWithError("no GL device");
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
        // Line n lies 14 rows below line n - 1; its quad covers the 20 characters' cells.
        std::vector<BenchVertex> quads;
        for (int n = 0; n < kBenchTextLines; ++n) {
            const float y0 = 10.0f + 14.0f * static_cast<float>(n), y1 = y0 + 13.0f;
            quads.push_back({10, y1, 1, 1, 0xFFFFFFFF, 0, 0.05f});
            quads.push_back({10, y0, 1, 1, 0xFFFFFFFF, 0, 0});
            quads.push_back({150, y1, 1, 1, 0xFFFFFFFF, 0.55f, 0.05f});
            quads.push_back({150, y0, 1, 1, 0xFFFFFFFF, 0.55f, 0});
        }
        const char* szText = "Twenty characters!!!";
        std::vector<CRectangle> rects;
        for (int n = 0; n < kBenchTextLines; ++n) rects.emplace_back(10, 10 + 14 * n, 400, 40 + 14 * n);
        IDirect3DDevice8* pDevice = renderer.m_pd3dDevice.get();
        (void)renderer.BeginScene();
        (void)GUI::BeginText(&renderer);
        GUI::DrawText(&rects[0], szText, &font, 255, 255, 255, 0, -1, -1, -1);  // cached from here on
        GUI::EndText(&renderer);
        (void)renderer.EndScene();
        double fText = 0.0, fPlain = 0.0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            (void)renderer.BeginScene();
            (void)GUI::BeginText(&renderer);
            for (CRectangle& rect : rects) GUI::DrawText(&rect, szText, &font, 255, 255, 255, 0, -1, -1, -1);
            GUI::EndText(&renderer);
            (void)renderer.EndScene();
            (void)pDevice->Present(nullptr, nullptr, nullptr, nullptr);
            const auto t1 = std::chrono::steady_clock::now();
            // The text's page stays bound from the frame before: the quads alone.
            (void)renderer.BeginScene();
            (void)renderer.SetVertexShader(0x144);
            for (int n = 0; n < kBenchTextLines; ++n)
                (void)renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2,
                                               &quads[static_cast<std::size_t>(n) * 4], sizeof(BenchVertex));
            (void)renderer.EndScene();
            (void)pDevice->Present(nullptr, nullptr, nullptr, nullptr);
            const auto t2 = std::chrono::steady_clock::now();
            fText += Seconds(t0, t1);
            fPlain += Seconds(t1, t2);
        }
        (void)renderer.SetTexture(0, nullptr);
        state.counters["ratio"] = fPlain > 0.0 ? fText / fPlain : 0.0;
        state.counters["ours_us"] = fText * 1e6 / static_cast<double>(state.iterations());
        state.counters["raw_us"] = fPlain * 1e6 / static_cast<double>(state.iterations());
    }
    (void)renderer.ReleaseDevice();
}
BENCHMARK(BM_GuiDrawText);

}  // namespace
