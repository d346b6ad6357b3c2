/*
 * Fills a temporary installation from the demo content, joins the English texts into one script,
 * and draws the interface on a gl device so that its frames can be compared pixel by pixel.
 * CScreenDevice keeps the renderer, the square size and whether there is a depth buffer from Open
 * until Close; Draw and the read-back rely on all three. Problems are reported as test failures,
 * and a fatal one ends only the function it happens in, so a caller has to check for it before
 * going on.
 */
#include "ui/toolkit/tests/ScreenPixels.h"

#include <kv/testing/BackBufferPng.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/services/GUISkin.h"
#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvcontent/ContentTree.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace screen_pixels {

// Walks the content once and looks each row's path up among the wanted names, so files are written
// in the content's order, not the list's. Names that no row matched are reported together at the
// end.
void WriteContentFiles(platform::testing::TempInstallTree& tree, std::initializer_list<const char*> files) {
    std::vector<bool> written(files.size(), false);
    for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
        std::size_t i = 0;
        for (const char* szFile : files) {
            // A name already written no longer matches, so a second row with the same path runs to
            // the end of the list and is skipped.
            if (row.Path() == szFile && !written[i]) break;
            ++i;
        }
        if (i == files.size()) continue;
        std::string bytes;
        ASSERT_TRUE(row.make(bytes)) << row.Path();
        std::string relative = row.Path();
        // Content paths separate folders with backslashes, the tree's paths with forward slashes.
        for (char& c : relative) c = c == '\\' ? '/' : c;
        ASSERT_TRUE(tree.WriteFile(relative, bytes)) << relative;
        written[i] = true;
    }
    std::size_t i = 0;
    for (const char* szFile : files) EXPECT_TRUE(written[i++]) << szFile << " is not in the demo content";
}

void WriteDemoMinimap(platform::testing::TempInstallTree& tree, const char* szRelative) {
    for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
        // The first matching row is written and ends the search; later ones are not looked at.
        if (row.strFolder != "Maps" || row.strName.find("Textures\\Minimap.dds") == std::string::npos) continue;
        std::string bytes;
        ASSERT_TRUE(row.make(bytes));
        ASSERT_TRUE(tree.WriteFile(szRelative, bytes)) << szRelative;
        return;
    }
    ADD_FAILURE() << "the demo map has no overview picture";
}

std::string TextRowsScript() {
    std::string script;
    for (const kvcontent::CTextRow& row : kvcontent::TextRows())
        script += std::string(row.szId) + " = [[" + reinterpret_cast<const char*>(row.szEnglish) + "]] ";
    return script;
}

void CScreenDevice::Open(CRenderer& renderer, const char* szClass, UINT nSize, D3DFORMAT depth) {
    // Set before anything can fail, so that Close, which returns at once on a null renderer, still
    // cleans up after an Open that stopped half-way.
    m_pRenderer = &renderer;
    m_nSize = nSize;
    m_bDepth = depth != D3DFMT_UNKNOWN;
    (void)renderer.ReleaseDevice();
    ASSERT_NO_FATAL_FAILURE(m_gl.Open(renderer, szClass, nSize, depth));
    ASSERT_EQ(GUI::Initialize(&renderer, nullptr), 1);
    ASSERT_EQ(g_GUISkin.CreateFonts(&renderer, nullptr), 1);
    g_fFrameTime = 0.0f;
}

void CScreenDevice::Close(bool bRecordAgain) {
    if (m_pRenderer == nullptr) return;
    CRenderer& r = *m_pRenderer;
    (void)r.SetTexture(0, nullptr);
    (void)GUI::Shutdown();
    (void)g_GUISkin.CreateFonts(nullptr, nullptr);
    // Collected after the interface has shut down, so that invalid calls made while it lets go of
    // its resources fail the test too.
    for (const std::string& s : texture_test::CInvalidCalls::Take())
        ADD_FAILURE() << "unexpected invalid device call: " << s;
    m_gl.Close(r);
    if (bRecordAgain) {
        EXPECT_TRUE(texture_test::CreateRecordDevice(r));
    }
    platform::d3d::SetBackendForTests(nullptr);
    m_pRenderer = nullptr;
}

void CScreenDevice::Draw(std::uint32_t nClear, const std::function<void(CRenderer&)>& after) {
    ASSERT_NE(m_pRenderer, nullptr);
    CRenderer& r = *m_pRenderer;
    // Direct3D 9 refuses to clear a depth buffer that is not there, so the flag depends on what
    // Open was given.
    EXPECT_EQ(r.Clear(0, nullptr, D3DCLEAR_TARGET | (m_bDepth ? D3DCLEAR_ZBUFFER : 0), nClear, 1.0f, 0), D3D_OK);
    EXPECT_EQ(r.BeginScene(), D3D_OK);
    toolkit_test::SetInterfacePassStates(r);
    EXPECT_EQ(GUI::RenderAll(&r), 0);
    if (after) after(r);
    EXPECT_EQ(r.EndScene(), D3D_OK);
    (void)r.SetTexture(0, nullptr);
}

std::vector<std::uint32_t> CScreenDevice::DrawAndRead(std::uint32_t nClear,
                                                      const std::function<void(CRenderer&)>& after) {
    Draw(nClear, after);
    std::vector<std::uint32_t> px;
    UINT w = 0, h = 0;
    // The fatal check in Draw returns only from Draw, so a missing renderer has to be tested again
    // here.
    if (m_pRenderer != nullptr) {
        EXPECT_TRUE(platform::testing::ReadBackBuffer(m_pRenderer->m_pd3dDevice.get(), px, w, h));
    }
    EXPECT_EQ(px.size(), std::size_t{m_nSize} * m_nSize);
    px.resize(std::size_t{m_nSize} * m_nSize);  // the checks read in bounds even after a failure
    return px;
}

void CScreenDevice::Save(const std::vector<std::uint32_t>& px, const char* szFolder, const char* szFile) const {
    const std::string path = platform::testing::TestOutputPath(szFolder, szFile);
    EXPECT_TRUE(platform::testing::WritePixelsPng(path, m_nSize, m_nSize, px)) << path;
    std::printf("%s frame: %s\n", szFolder, path.c_str());
}

std::uint32_t CScreenDevice::PixelAt(const std::vector<std::uint32_t>& px, int x, int y) const {
    // Rows follow one another without padding: with a size of 256, pixel (3, 2) is element 2 x 256
    // + 3 = 515. Keep x below the size, since a larger one lands in the next row instead of
    // failing.
    return px.at(static_cast<std::size_t>(y) * m_nSize + static_cast<std::size_t>(x)) | 0xFF000000u;
}

int CScreenDevice::ChangedIn(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int x0,
                             int y0, int x1, int y1) const {
    // The right and bottom edges are excluded, so (0, 0, 10, 10) looks at 100 pixels and an empty
    // or reversed rectangle gives 0.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += PixelAt(a, x, y) != PixelAt(b, x, y) ? 1 : 0;
    return n;
}

int CScreenDevice::PaintedIn(const std::vector<std::uint32_t>& px, std::uint32_t nClear, int x0, int y0, int x1,
                             int y1) const {
    int n = 0;
    // PixelAt forces the alpha to 0xFF, so the clear colour needs the same before the two can be
    // equal.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += PixelAt(px, x, y) != (nClear | 0xFF000000u) ? 1 : 0;
    return n;
}

}  // namespace screen_pixels
