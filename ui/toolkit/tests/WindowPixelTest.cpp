// Real pixels (gl backend on llvmpipe, offscreen SDL): windows drawn through GUI::RenderAll under
// the interface pass's states cover exactly their rectangles (the half-pixel shift puts the right
// and bottom edges just outside), the front window lies on top, a click brings a window behind
// forward for the next frame, and a child's texture lands texel by texel; a skinned frame window
// keeps its corners at their pixel size and stretches its edges and centre.
#include <kv/d3d8/D3D8.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/win32/Message.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/tests/GlRenderer.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

using toolkit_test::CProbeWindow;
using toolkit_test::MakeWindow;
using toolkit_test::MouseAt;

constexpr UINT kWindowFrameSize = 128;
constexpr std::uint32_t kClear = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;
constexpr std::uint32_t kTexels[4] = {0xFFFFFFFFu, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};  // TL TR BL BR

class WindowPixelTest : public toolkit_test::ManagerResetTest {
protected:
    void SetUp() override {
        ManagerResetTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvWindowPixelTest", kWindowFrameSize, D3DFMT_UNKNOWN));
        GUI::g_pGUITextureManager.reset(CreateTextureManager());
        auto* pTexture = new CTexture;
        ASSERT_EQ(m_renderer.CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(pTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 2; ++y) {
            auto* pRow = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < 2; ++x) pRow[x] = kTexels[y * 2 + x];
        }
        ASSERT_EQ(pTexture->UnlockRect(0), D3D_OK);
        ASSERT_EQ(GUI::g_pGUITextureManager->AddEntry(pTexture, D3DPOOL_MANAGED, "checker.dds", ""), 0);
    }
    void TearDown() override {
        (void)m_renderer.SetTexture(0, nullptr);
        Reset();
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
        ManagerResetTest::TearDown();
    }

    // One frame with the interface pass's states, the windows drawn; the back buffer's pixels.
    std::vector<std::uint32_t> DrawFrame() {
        CRenderer& r = m_renderer;
        EXPECT_EQ(r.Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
        EXPECT_EQ(r.BeginScene(), D3D_OK);
        toolkit_test::SetInterfacePassStates(r);
        (void)r.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        (void)r.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        EXPECT_EQ(GUI::RenderAll(&r), 0);
        EXPECT_EQ(r.EndScene(), D3D_OK);
        (void)r.SetTexture(0, nullptr);
        std::vector<std::uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(r.m_pd3dDevice.get(), px, w, h));
        EXPECT_EQ(w, kWindowFrameSize);
        EXPECT_EQ(h, kWindowFrameSize);
        return px;
    }
    static std::uint32_t Pixel(const std::vector<std::uint32_t>& px, int x, int y) {
        return px.at(static_cast<std::size_t>(y) * kWindowFrameSize + static_cast<std::size_t>(x)) | 0xFF000000u;
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
};

TEST_F(WindowPixelTest, WindowsCoverTheirRectanglesFrontOnTop) {
    CProbeWindow green, red, child;
    MakeWindow(green, 60, 40, 120, 100);  // created first: in front
    MakeWindow(red, 10, 20, 110, 70);
    MakeWindow(child, 10, 5, 18, 13, 0, &red);  // at (20, 25) on the screen
    (void)green.SetColor(kGreen);
    (void)red.SetColor(kRed);
    (void)child.SetColor(0xFFFFFFFFu);
    ASSERT_EQ(child.LoadTexture(nullptr, "CHECKER.dds", CGUIUVRect(0.0f, 0.0f, 1.0f, 1.0f)), 1);

    std::vector<std::uint32_t> px = DrawFrame();
    ASSERT_EQ(px.size(), kWindowFrameSize * kWindowFrameSize);
    struct Probe {
        int x, y;
        std::uint32_t expected;
    };
    const Probe edges[] = {
        {10, 20, kRed},   {9, 20, kClear},  {10, 19, kClear}, {59, 39, kRed},  {10, 69, kRed},
        {10, 70, kClear}, {59, 69, kRed},   {60, 40, kGreen}, {80, 50, kGreen}, {119, 99, kGreen},
        {120, 99, kClear}, {119, 100, kClear},
        // The child's 8 x 8 pixels show the 2 x 2 texture, 4 x 4 pixels a texel.
        {20, 25, kTexels[0]}, {23, 28, kTexels[0]}, {24, 25, kTexels[1]}, {27, 28, kTexels[1]},
        {20, 29, kTexels[2]}, {23, 32, kTexels[2]}, {24, 29, kTexels[3]}, {27, 32, kTexels[3]},
        {28, 32, kRed},   {27, 33, kRed},
    };
    for (const Probe& p : edges) EXPECT_EQ(Pixel(px, p.x, p.y), p.expected) << "(" << p.x << ", " << p.y << ")";

    // A click on the red window where the green one does not cover it brings it forward.
    EXPECT_EQ(GUI::MsgProc(nullptr, WM_LBUTTONDOWN, 0, MouseAt(30, 60)), 2);
    px = DrawFrame();
    EXPECT_EQ(Pixel(px, 80, 50), kRed);
    EXPECT_EQ(Pixel(px, 115, 50), kGreen);
}

// A 120 x 80 frame skinned from a 3 x 3 checker of 10-pixel cells (borders 10): each corner shows
// its cell exactly in the frame's corner 10 x 10 pixels, the edges and the centre their cells.
TEST_F(WindowPixelTest, AFrameKeepsItsTenPixelCornersAtTheFramesCorners) {
    constexpr std::uint32_t kCells[9] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu,
                                         0xFF00FFFFu, 0xFFFFFFFFu, 0xFF808080u, 0xFFFF8000u};
    auto* pTexture = new CTexture;
    ASSERT_EQ(m_renderer.CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(pTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 32; ++y) {
        auto* pRow = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 32; ++x) pRow[x] = x < 30 && y < 30 ? kCells[(y / 10) * 3 + x / 10] : 0xFF000000u;
    }
    ASSERT_EQ(pTexture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(GUI::g_pGUITextureManager->AddEntry(pTexture, D3DPOOL_MANAGED, "nine.dds", ""), 1);

    CGUIFrameWindow frame;
    CRectangle rc(4, 4, 124, 84);
    ASSERT_EQ(frame.CreateFrame(10, 10, "frame", 0, &rc, nullptr, 1), 1);
    (void)frame.SetSkin(nullptr, "nine.dds", 0, 0, 30, 30, 32, 32);
    const std::vector<std::uint32_t> px = DrawFrame();
    ASSERT_EQ(px.size(), kWindowFrameSize * kWindowFrameSize);
    // Column and row bands of the frame: left border 4..13, middle 14..113, right border 114..123;
    // top 4..13, middle 14..73, bottom 74..83.
    const int columns[3][2] = {{4, 13}, {14, 113}, {114, 123}};
    const int rows[3][2] = {{4, 13}, {14, 73}, {74, 83}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (const int x : {columns[c][0], columns[c][1]})
                for (const int y : {rows[r][0], rows[r][1]})
                    EXPECT_EQ(Pixel(px, x, y), kCells[r * 3 + c]) << "cell " << r * 3 + c << " at (" << x << ", " << y << ")";
    for (const auto& [x, y] : {std::pair{3, 4}, std::pair{4, 3}, std::pair{124, 83}, std::pair{123, 84}})
        EXPECT_EQ(Pixel(px, x, y), kClear) << "(" << x << ", " << y << ")";
}

}  // namespace
