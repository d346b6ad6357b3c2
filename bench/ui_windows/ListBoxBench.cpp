// One frame of a list box of 100 lines scrolled to its newest lines on the GL device (llvmpipe
// under SDL's offscreen video driver): CGUIListBox::Render (the frame, the scroll bar and the lines
// that show, placed one by one) against GUI::DrawText of the same visible lines in their prepared
// rectangles between one BeginText and EndText, each frame from BeginScene to Present. The counter
// "ratio" is the list box's time over the bare text drawing's.
#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/GlBenchWindow.h"
#include "engine/renderer/Renderer.h"
#include "game/services/GUI.h"
#include "ui/font/GUIFont.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/toolkit/GUIListBox.h"
#include "ui/toolkit/WindowManager.h"

namespace {

constexpr int kListBenchLines = 100;

// A line as the bare loop draws it: the rectangle and format the list would give it.
struct CBenchLine {
    CRectangle rect;
    DWORD dwFormat;
    std::string text;
};

void BM_ListBoxRender(benchmark::State& state) {
    bench_support::CGlBenchWindow window("KvListBoxBench");
    CRenderer renderer;
    if (!window.CreateDevice(renderer, 640, 480)) {
        state.SkipWithError("no GL device");
        return;
    }
    {
        platform::testing::TempInstallTree tree;
        std::vector<font_test::TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 7, 13, 2});
        CGUIFont font(&renderer, nullptr);
        if (!tree.WriteFile("Data/bench.fnt", font_test::FontFileBytes(glyphs)) ||
            font.Load(tree.NativePath("Data/bench.fnt").c_str(), "Dodum", 13, 1) != 1) {
            state.SkipWithError("no font file");
            return;
        }
        CGUIListBox list;
        (void)list.SetFont(&font);
        CRectangle rc(20, 20, 420, 420);
        if (list.Create("", 0, &rc, nullptr, 1, nullptr) != 1) {
            state.SkipWithError("no list box");
            return;
        }
        for (int i = 0; i < kListBenchLines; ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "[%02d:%02d] Player %03d joined the room", i / 60, i % 60, i);
            (void)list.AddString(text);
        }
        (void)list.ScrollTo(CGUIListBox::kScrollToLast);
        (void)renderer.BeginScene();
        (void)list.Render(&renderer);  // fills the text cache and places the window
        (void)renderer.EndScene();
        std::vector<CBenchLine> lines;
        CRectangle rcScreen;
        (void)list.GetWindowRect(&rcScreen);
        for (int i = 0; i < list.GetCount(); ++i) {
            const CListLinePlace place =
                CGUIListBox::PlaceLine(i, list.GetItemHeight(), rcScreen, list.GetScrollBar().GetPos(), true);
            if (place.bBelow) break;
            if (place.bShown) lines.push_back({place.rect, place.dwFormat, list.GetLineText(i)});
        }
        double fList = 0.0, fPlain = 0.0;
        IDirect3DDevice8* pDevice = renderer.m_pd3dDevice.get();
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            (void)renderer.BeginScene();
            benchmark::DoNotOptimize(list.Render(&renderer));
            (void)renderer.EndScene();
            (void)pDevice->Present(nullptr, nullptr, nullptr, nullptr);
            const auto t1 = std::chrono::steady_clock::now();
            (void)renderer.BeginScene();
            (void)GUI::BeginText(&renderer);
            for (CBenchLine& line : lines)
                GUI::DrawText(&line.rect, line.text.c_str(), &font, 255, 255, 255, line.dwFormat, -1, -1, -1);
            GUI::EndText(&renderer);
            (void)renderer.EndScene();
            (void)pDevice->Present(nullptr, nullptr, nullptr, nullptr);
            const auto t2 = std::chrono::steady_clock::now();
            fList += std::chrono::duration<double>(t1 - t0).count();
            fPlain += std::chrono::duration<double>(t2 - t1).count();
        }
        state.counters["ratio"] = fPlain > 0.0 ? fList / fPlain : 0.0;
        state.counters["ours_us"] = fList * 1e6 / static_cast<double>(state.iterations());
        state.counters["raw_us"] = fPlain * 1e6 / static_cast<double>(state.iterations());
        state.counters["lines"] = static_cast<double>(lines.size());
        GUI::g_GUIWindowList.clear();
    }
    (void)renderer.ReleaseDevice();
}
BENCHMARK(BM_ListBoxRender);

}  // namespace
