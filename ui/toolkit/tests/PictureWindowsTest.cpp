// The image list, the image popup and the help pages on the recording renderer, with pictures
// loaded from a generated installation.
#include <kv/testing/ImageWriter.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/file/DataFolders.h"
#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/math/Rectangle.h"
#include "engine/script/Script.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/services/GameRenderer.h"
#include "ui/toolkit/HelpPages.h"
#include "ui/toolkit/ImageList.h"
#include "ui/toolkit/ImagePopup.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

// Drives the picture windows with direct calls and with mouse and key messages, then checks their
// rectangles, texture indices and return codes and the draws the renderer logged. Each test
// installs small generated bitmaps and the script variables that name two of them before it
// creates a window or loads an image. The pointer defined here is what GetGameRenderer hands out,
// so code that asks for the game's renderer gets the fixture's one. A fixture sets it in SetUp and
// clears it in TearDown, so it is null between tests.
CRenderer* toolkit_test::g_pTestGameRenderer = nullptr;

// Reads the pointer at each call, so a new renderer set by a fixture counts at once. The popup
// menu tests set the same pointer.
CRenderer* GetGameRenderer() {
    return toolkit_test::g_pTestGameRenderer;
}

namespace {

using toolkit_test::MouseAt;

// Stacks the recording renderer on the manager reset and the generated installation. The overrides
// add only the renderer hook and the image list's lifetime, and call the renderer fixture's SetUp
// first and its TearDown last.
class PictureWindowsTest : public texture_test::RecordRendererFixture<
                               toolkit_test::ManagerResetFixture<datafs_test::InstallFixture>> {
protected:
    void SetUp() override {
        RecordRendererFixture::SetUp();
        toolkit_test::g_pTestGameRenderer = &m_renderer;
        // The list is a single shared instance. Images left by an earlier test would change the
        // counts and indices checked here.
        CImageList::DestroyInstance();
    }
    void TearDown() override {
        // The instance goes while the renderer it was initialised with still stands; the base
        // TearDown has to come last.
        CImageList::DestroyInstance();
        Reset();
        toolkit_test::g_pTestGameRenderer = nullptr;
        RecordRendererFixture::TearDown();
    }
    // Two-texel pictures below the Texture folder, and the ids of the popup's pictures.
    void InstallPictures() {
        // The same 2 x 2 bitmap is written under every name, the .dds ones included. Its real size
        // does not matter, because the tests work with the sizes they declare and with texture
        // indices.
        const std::string bmp = kvcontent::WriteBmp24(2, 2, std::vector<uint32_t>(4, 0xFF204060u));
        for (const char* szName : {"Texture/Clock.bmp", "Texture/Other.bmp", "Texture/UI/Temp/Start0.dds",
                                   "Texture/UI/Temp/HelpPic.bmp", "Texture/UI/Temp/Help01.dds",
                                   "Texture/UI/Temp/Help02.dds", "Texture/UI/Temp/Help03.dds",
                                   "Texture/UI/Temp/Help04.dds"})
            ASSERT_TRUE(m_tree.WriteFile(szName, bmp));
        Install();
        ASSERT_TRUE(InitScript());
        // The backslashes are escaped twice, once for C++ and once for the script, so the script
        // holds UI\Temp\Start. tex30 is only the stem of a name, which the popup completes to
        // Start0.dds, while tex9 is a whole file name.
        ASSERT_STREQ(RunScriptString("tex30 = 'UI\\\\Temp\\\\Start' tex9 = 'UI\\\\Temp\\\\HelpPic.bmp'"),
                     "::PROCESS SUCCESS");
        SetCurrentDataFolder(2);
    }
    // The four vertices of draw k, read back from its vertex buffer (x, y, colour, u, v).
    struct CQuadVertex {
        // Holds just the fields the tests compare. It is smaller than the 28-byte vertex in the
        // buffer, so it cannot be laid over the data and is filled field by field.
        float x, y;
        uint32_t colour;
        float u, v;
    };
    // Works only for draws made from a vertex buffer. The result is empty when the draw has no
    // buffer or the lock is refused.
    std::vector<CQuadVertex> BufferQuad(std::size_t k) {
        const platform::d3d::CDrawRecord& d = m_pLog->Draw(k);
        std::vector<CQuadVertex> out;
        EXPECT_EQ(d.nStreamStride, 28u);
        // The log keeps a const pointer, but Lock and Unlock are not const methods.
        auto* pBuffer = const_cast<IDirect3DVertexBuffer8*>(d.pVertexBuffer);
        if (pBuffer == nullptr) return out;
        BYTE* p = nullptr;
        // Offset 0 and size 0 lock the whole buffer, and the loop reads from its start, so the
        // quad has to be the first four vertices.
        if (pBuffer->Lock(0, 0, &p, D3DLOCK_READONLY) != D3D_OK) return out;
        for (int i = 0; i < 4; ++i) {
            CQuadVertex v{};
            // Bytes 8 to 15 of each vertex are passed over; the colour starts at 16 and the
            // texture coordinates at 20. Copying bytes avoids reading floats through a byte
            // pointer.
            std::memcpy(&v.x, p + i * 28, 4);
            std::memcpy(&v.y, p + i * 28 + 4, 4);
            std::memcpy(&v.colour, p + i * 28 + 16, 4);
            std::memcpy(&v.u, p + i * 28 + 20, 4);
            std::memcpy(&v.v, p + i * 28 + 24, 4);
            out.push_back(v);
        }
        (void)pBuffer->Unlock();
        return out;
    }
    // Sends any mouse message, moves and releases included, straight to the window with wParam 0.
    // The result is written only when the caller passes a place for it.
    static void Press(CGUIWindow& w, UINT msg, int x, int y, int* pnResult = nullptr) {
        const int r = w.MsgProc(msg, 0, MouseAt(x, y));
        if (pnResult != nullptr) *pnResult = r;
    }
    static CRectangle RectOf(CGUIWindow& w) {
        CRectangle rc;
        (void)w.GetRect(&rc);
        return rc;
    }
};

// (0, 131, 185, 66) of an image declared 512 x 512: a 185 x 66 quad, u 0 to 185/512 and v
// 131/512 to 197/512, in strip order; scaled half as wide and twice as high; tinted; afterwards
// no texture on stage 0 and depth testing off.
TEST_F(PictureWindowsTest, ImageListDrawsTheSourcePartInTheDeclaredSize) {
    // An ASSERT inside a helper leaves only the helper, so this wrapper is needed to stop the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(InstallPictures());
    CImageList* pList = CImageList::GetInstance();
    ASSERT_EQ(pList, g_pImageList);
    EXPECT_EQ(CImageList::GetInstance(), pList) << "one instance";
    pList->Initialize(&m_renderer, nullptr);
    pList->LoadImage("Clock.bmp", 512, 512);
    ASSERT_EQ(pList->GetImageCount(), 1);
    (void)m_renderer.SetRenderState(D3DRS_ZENABLE, TRUE);
    // Depth testing was switched on just before, so that the check in the loop can see a draw
    // switching it off.
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);

    struct Row {
        float fScaleX, fScaleY;
        DWORD dwColour;
        // An edge is the position plus the scaled extent, cut to a whole pixel, less the half
        // pixel that lines texels up with pixels. At half width 10.7 + 92.5 = 103.2 gives 103 -
        // 0.5, and at double height 20.2 + 132 = 152.2 gives 152 - 0.5.
        float fRight, fBottom;  // the screen edges for the part at (10.7, 20.2)
    };
    const Row rows[] = {{1.0f, 1.0f, 0xFFFFFFFFu, 195.0f - 0.5f, 86.0f - 0.5f},
                        {0.5f, 2.0f, 0xFFFFFFFFu, 103.0f - 0.5f, 152.0f - 0.5f},
                        {1.0f, 1.0f, 0x80FF0000u, 195.0f - 0.5f, 86.0f - 0.5f}};
    // The last two numbers act as width and height here, not as right and bottom edges: the lower
    // v is (131 + 66) / 512.
    const CRectangle source(0, 131, 185, 66);
    for (const Row& row : rows) {
        // Taken before the call, so that k is the index of the one draw it adds.
        const std::size_t k = m_pLog->DrawCount();
        // Each row goes through the simplest method that can express it. The tinted row also
        // spells the name in another case, which must still find the picture.
        if (row.dwColour != 0xFFFFFFFFu)
            pList->DrawTinted("clock.BMP", 10.7f, 20.2f, source, row.fScaleX, row.fScaleY, row.dwColour);
        else if (row.fScaleX != 1.0f)
            pList->DrawScaled("Clock.bmp", 10.7f, 20.2f, source, row.fScaleX, row.fScaleY);
        else
            pList->Draw("Clock.bmp", 10.7f, 20.2f, source);
        ASSERT_EQ(m_pLog->DrawCount(), k + 1);
        const platform::d3d::CDrawRecord& d = m_pLog->Draw(k);
        EXPECT_EQ(d.type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(d.nPrimitives, 2u);
        EXPECT_EQ(m_pLog->ShadersAtDraw(k)[0], 0x144u);
        EXPECT_NE(m_pLog->TexturesAtDraw(k)[0], nullptr);
        const std::vector<CQuadVertex> q = BufferQuad(k);
        ASSERT_EQ(q.size(), 4u);
        // left-bottom, left-top, right-bottom, right-top
        EXPECT_FLOAT_EQ(q[0].x, 9.5f);
        // The origin is cut in the same way: 20.2 becomes 20 - 0.5, and 10.7 gives the 9.5 above.
        // It is the same in each row, because scaling grows the quad from its top left corner.
        EXPECT_FLOAT_EQ(q[1].y, 19.5f);
        EXPECT_FLOAT_EQ(q[2].x, row.fRight);
        EXPECT_FLOAT_EQ(q[0].y, row.fBottom);
        EXPECT_FLOAT_EQ(q[0].u, 0.0f);
        EXPECT_FLOAT_EQ(q[0].v, 197.0f / 512.0f);
        EXPECT_FLOAT_EQ(q[1].v, 131.0f / 512.0f);
        EXPECT_FLOAT_EQ(q[3].u, 185.0f / 512.0f);
        for (const CQuadVertex& v : q) EXPECT_EQ(v.colour, row.dwColour);
        IDirect3DBaseTexture8* pBound = nullptr;
        ASSERT_EQ(Dev()->GetTexture(0, &pBound), D3D_OK);
        EXPECT_EQ(pBound, nullptr) << "stage 0 left empty";
        EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), 0u) << "depth testing left off";
    }
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    // The index of the picture drawn last; Clock.bmp is the only one loaded.
    EXPECT_EQ(pList->GetCurrentImage(), 0);
}

TEST_F(PictureWindowsTest, ImageListKeepsTheFirstSizeAndDrawsNothingUnknownOrUninitialised) {
    ASSERT_NO_FATAL_FAILURE(InstallPictures());
    const CRectangle source(0, 0, 256, 256);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    CImageList* pList = CImageList::GetInstance();
    // Without a renderer the load adds nothing, so the count stays 0 and the same picture can be
    // loaded again after Initialize.
    pList->LoadImage("Clock.bmp", 512, 512);
    pList->Draw("Clock.bmp", 0.0f, 0.0f, source);
    EXPECT_EQ(m_pLog->DrawCount(), 0u) << "before Initialize nothing is drawn";
    EXPECT_EQ(pList->GetImageCount(), 0);

    pList->Initialize(&m_renderer, nullptr);
    pList->LoadImage("Clock.bmp", 512, 512);
    // Names match without regard to case, so this is a repeat and its 256 x 256 is dropped.
    // Missing.bmp has no file and adds no entry either, which leaves Clock.bmp at index 0 and
    // Other.bmp at index 1.
    pList->LoadImage("CLOCK.bmp", 256, 256);
    pList->LoadImage("Missing.bmp", 64, 64);
    pList->LoadImage("Other.bmp", 128, 64);
    EXPECT_EQ(pList->GetImageCount(), 2) << "one size per loaded image";
    pList->Draw("Clock.bmp", 0.0f, 0.0f, source);
    ASSERT_EQ(m_pLog->DrawCount(), 1u);
    // 256 / 512 is 0.5; had the second size replaced the first, u would be 1.
    EXPECT_FLOAT_EQ(BufferQuad(0)[3].u, 0.5f) << "the size given first";
    pList->Draw("Other.bmp", 0.0f, 0.0f, CRectangle(0, 0, 128, 32));
    ASSERT_EQ(m_pLog->DrawCount(), 2u);
    // Vertex 0 is the bottom left one, so its v is 32 / 64 from the declared height.
    EXPECT_FLOAT_EQ(BufferQuad(1)[0].v, 0.5f);
    EXPECT_EQ(pList->GetCurrentImage(), 1);
    pList->Draw("Missing.bmp", 0.0f, 0.0f, source);
    pList->Draw(nullptr, 0.0f, 0.0f, source);
    EXPECT_EQ(m_pLog->DrawCount(), 2u);
    // A name that is not loaded, or a null one, draws nothing and also clears the current image.
    EXPECT_EQ(pList->GetCurrentImage(), -1);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
}

// Show(5, 1) switches to the help picture and keeps the popup where it was; Show(5, 0) goes back
// to the start-up picture; another value keeps the picture.
TEST_F(PictureWindowsTest, ShowSwitchesThePictureAtTheLastPosition) {
    ASSERT_NO_FATAL_FAILURE(InstallPictures());
    CImagePopup popup;
    ASSERT_EQ(popup.Create(&m_renderer), 1);
    EXPECT_EQ(popup.GetStyle(), 0x2u);
    const int nStartUp = popup.GetTextureIndex();
    ASSERT_NE(nStartUp, -1);
    // Create picks the start-up picture, built from the stem in tex30.
    EXPECT_EQ(GUI::FindTexture("UI\\Temp\\Start0.dds"), nStartUp);
    EXPECT_FLOAT_EQ(popup.GetUV().m_fBottomRightU, 1.0f);
    // Moved away from the origin, so that a Show which reset the position would be noticed.
    ASSERT_EQ(popup.MoveWindow(256, 128, 512, 512), 1);
    popup.Show(CGUIWindow::kStateHidden, CImagePopup::kPictureStartUp);
    EXPECT_EQ(popup.IsVisible(), 0);

    popup.Show(CGUIWindow::kStateShown, CImagePopup::kPictureHelp);
    EXPECT_EQ(popup.IsVisible(), 1);
    EXPECT_EQ(popup.GetTextureIndex(), GUI::FindTexture("UI\\Temp\\HelpPic.bmp"));
    EXPECT_NE(popup.GetTextureIndex(), nStartUp);
    EXPECT_EQ(RectOf(popup).left, 256);
    EXPECT_EQ(RectOf(popup).top, 128);
    // 7 is neither of the two picture values: the state is applied and the help picture stays.
    popup.Show(CGUIWindow::kStateShown, 7);
    EXPECT_EQ(popup.GetTextureIndex(), GUI::FindTexture("UI\\Temp\\HelpPic.bmp"));
    popup.Show(CGUIWindow::kStateShown, CImagePopup::kPictureStartUp);
    EXPECT_EQ(popup.GetTextureIndex(), nStartUp);
}

// Escape hides only a shown, enabled popup; a press outside hides it too.
TEST_F(PictureWindowsTest, EscapeAndAPressOutsideHideOnlyAShownEnabledPopup) {
    ASSERT_NO_FATAL_FAILURE(InstallPictures());
    CImagePopup popup;
    ASSERT_EQ(popup.Create(&m_renderer), 1);
    (void)popup.Render(nullptr);
    (void)popup.Enable(0);
    // The results tell the cases apart: 1 for a disabled or hidden popup, 0 for a message it does
    // not consume, 2 for one it does. The popup is visible from Create on, without a call to Show.
    EXPECT_EQ(popup.MsgProc(WM_KEYDOWN, VK_ESCAPE, 0), 1);
    EXPECT_EQ(popup.IsVisible(), 1) << "disabled: Escape does nothing";
    (void)popup.Enable(1);
    EXPECT_EQ(popup.MsgProc(WM_KEYDOWN, 'A', 0), 0);
    EXPECT_EQ(popup.IsVisible(), 1);
    EXPECT_EQ(popup.MsgProc(WM_KEYDOWN, VK_ESCAPE, 0), 2) << "the key that closes it goes no further";
    EXPECT_EQ(popup.IsVisible(), 0);
    EXPECT_EQ(popup.MsgProc(WM_KEYDOWN, VK_ESCAPE, 0), 1) << "hidden: untouched";

    popup.Show(CGUIWindow::kStateShown, CImagePopup::kPictureStartUp);
    int r = -1;
    // The popup was not moved, so both points rely on the rectangle Create gives it: (100, 100)
    // lies inside and (600, 600) outside.
    Press(popup, WM_MOUSEMOVE, 100, 100, &r);
    EXPECT_EQ(r, 2) << "a shown popup consumes the mouse inside it";
    Press(popup, WM_LBUTTONDOWN, 600, 600, &r);
    EXPECT_EQ(popup.IsVisible(), 0);
    // Unlike Escape, the press that hides the popup is not consumed.
    EXPECT_EQ(r, 0);
}

// The first press on an unfocused popup only focuses it; the next starts a drag that follows the
// pointer also outside the popup, until the button is released.
TEST_F(PictureWindowsTest, TheFirstPressFocusesAndTheNextDrags) {
    ASSERT_NO_FATAL_FAILURE(InstallPictures());
    CImagePopup popup;
    ASSERT_EQ(popup.Create(&m_renderer), 1);
    ASSERT_EQ(popup.MoveWindow(256, 128, 512, 512), 1);
    (void)popup.Render(nullptr);
    int r = -1;
    Press(popup, WM_LBUTTONDOWN, 300, 200, &r);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(popup.IsFocused(), 1);
    EXPECT_FALSE(popup.IsDragging()) << "the first press only focuses";
    Press(popup, WM_LBUTTONUP, 300, 200);
    // This press fixes the point the drag is measured from, (300, 200).
    Press(popup, WM_LBUTTONDOWN, 300, 200, &r);
    EXPECT_EQ(r, 2);
    EXPECT_TRUE(popup.IsDragging());
    Press(popup, WM_MOUSEMOVE, 310, 195, &r);
    EXPECT_EQ(r, 2);
    Press(popup, WM_MOUSEMOVE, 900, 700, &r);  // past the popup's old rectangle
    EXPECT_EQ(r, 2);
    // The offset is counted from the press: 900 - 300 = 600 and 700 - 200 = 500. The move to (310,
    // 195) in between must not be added on top.
    EXPECT_EQ(RectOf(popup).left, 256 + 600);
    EXPECT_EQ(RectOf(popup).top, 128 + 500);
    EXPECT_EQ(RectOf(popup).right - RectOf(popup).left, 512);
    Press(popup, WM_LBUTTONUP, 900, 700);
    EXPECT_FALSE(popup.IsDragging());
    Press(popup, WM_MOUSEMOVE, 950, 750);
    // A drag still running would have put the left edge at 256 + 650 = 906.
    EXPECT_EQ(RectOf(popup).left, 856) << "no drag after the release";
}

// The help window and its four pages as the table lays them out; on a 1280 x 1024 back buffer it
// sits at (326, 256) after a frame; hidden it stays where it is.
TEST_F(PictureWindowsTest, HelpPagesKeepThemselvesCentred) {
    ASSERT_NO_FATAL_FAILURE(InstallPictures());
    CHelpPages help;
    ASSERT_EQ(help.Create(&m_renderer), 1);
    EXPECT_EQ(help.GetStyle(), 0x82u);
    // The window's own picture covers a small corner of its texture, 6/512 by 4/512.
    EXPECT_FLOAT_EQ(help.GetUV().m_fBottomRightU, 0.01171875f);
    EXPECT_FLOAT_EQ(help.GetUV().m_fBottomRightV, 0.0078125f);
    EXPECT_EQ(help.GetChildren().size(), 4u);
    const char* const files[] = {"UI/Temp/Help01.dds", "UI/Temp/Help02.dds", "UI/Temp/Help03.dds",
                                 "UI/Temp/Help04.dds"};
    // Pages are numbered from 1 while the file table starts at 0, hence i - 1 below. Numbers 0 and
    // 5 give null.
    for (int i = 1; i <= CHelpPages::kPageCount; ++i) {
        CGUIWindow* pPage = help.GetPage(i);
        ASSERT_NE(pPage, nullptr);
        EXPECT_EQ(pPage->GetParent(), &help);
        EXPECT_EQ(pPage->GetStyle(), 0x8u);
        EXPECT_EQ(pPage->GetTextureIndex(), GUI::FindTexture(files[i - 1])) << i;
        // The fourth page fills the strip from 512 to 628. It is 116 wide and shows just 116/512
        // of its texture, so the picture is not squeezed.
        EXPECT_EQ(RectOf(*pPage).left, i == 4 ? 512 : 0);
        EXPECT_EQ(RectOf(*pPage).right, i == 4 ? 628 : 512);
        EXPECT_FLOAT_EQ(pPage->GetUV().m_fBottomRightU, i == 4 ? 116.0f / 512.0f : 1.0f);
    }
    EXPECT_EQ(help.GetPage(0), nullptr);
    EXPECT_EQ(help.GetPage(5), nullptr);

    // The size changes after Create, so the position checked at the end can only come from Render
    // reading the current back buffer.
    m_renderer.m_d3dsdBackBuffer.Width = 1280;
    m_renderer.m_d3dsdBackBuffer.Height = 1024;
    (void)help.SetState(CGUIWindow::kStateHidden);
    // A hidden window answers 3 and is not centred, while a drawn one answers 0.
    EXPECT_EQ(help.Render(&m_renderer), 3);
    EXPECT_EQ(RectOf(help).left, 0) << "hidden: not moved";
    EXPECT_EQ(help.MsgProc(WM_LBUTTONDOWN, 0, MouseAt(5, 5)), 1);
    (void)help.SetState(CGUIWindow::kStateShown);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(help.Render(&m_renderer), 0);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    // (1280 - 628) / 2 = 326, and (1024 - 512) / 2 = 256 for the top.
    EXPECT_EQ(RectOf(help).left, 326);
    EXPECT_EQ(RectOf(help).top, 256);
    EXPECT_EQ(RectOf(help).right, 326 + 628);
    (void)m_renderer.SetTexture(0, nullptr);
}

}  // namespace
