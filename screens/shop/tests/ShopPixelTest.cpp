// Real pixels (gl backend on llvmpipe, offscreen SDL): the shop's frame, tabs, category buttons and
// item cells after a row click, drawn from the generated atlases and left as
// test-output/screens/shop-list.png for a reader. The cells' contents are drawn elsewhere.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/TempInstallTree.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Resources.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/services/GUISkin.h"
#include "game/services/UIManager.h"
#include "game/tables/tests/ItemTableText.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/shop/ShopDlg.h"
#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvcontent/ContentTree.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kShopFrameSize = 1024;
constexpr std::uint32_t kShopClear = 0xFF102030u;
constexpr int kShopX = 472, kShopY = 59;
constexpr const char* kShopFiles[] = {"Texture\\UI\\Temp\\Interface.dds",
                                      "Texture\\UI\\Temp\\RoomHold.dds",
                                      "Texture\\UI\\Temp\\SkinScroll.dds",
                                      "Data\\Dodum13.fnt",
                                      "Data\\Dodum13_b.fnt",
                                      "Data\\HYHeadLineM13.fnt",
                                      "Data\\MS PGothic13.fnt"};

class ShopPixelTest : public toolkit_test::ManagerResetTest {
protected:
    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        int nWritten = 0;
        for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
            bool bWanted = false;
            for (const char* szFile : kShopFiles) bWanted = bWanted || row.Path() == szFile;
            if (!bWanted) continue;
            std::string bytes;
            ASSERT_TRUE(row.make(bytes)) << row.Path();
            std::string relative = row.Path();
            for (char& c : relative) c = c == '\\' ? '/' : c;
            ASSERT_TRUE(m_tree.WriteFile(relative, bytes)) << relative;
            ++nWritten;
        }
        ASSERT_EQ(nWritten, static_cast<int>(std::size(kShopFiles)));
        // The list frame, buy button, bullets and close button come from atlases of the grid's
        // screens; here a stand-in: clear, with the buy button and the bullets opaque.
        const std::string frames =
            formats::WriteSpriteDds(512, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
                if (x >= 176 && x < 303 && y >= 406 && y < 492) return 0xFFB0A060u;
                if (x >= 351 && x < 384 && y >= 36 && y < 46) return x < 362 ? 0xFF808080u : 0xFFF0F0F0u;
                return 0;
            });
        ASSERT_TRUE(m_tree.WriteFile("Texture/UI/Temp/ShopTestFrames.dds", frames));
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        std::string script =
            "tex1 = 'UI\\\\Temp\\\\Interface.dds' tex10 = 'UI\\\\Temp\\\\RoomHold.dds' "
            "tex36 = 'UI\\\\Temp\\\\SkinScroll.dds' tex14 = 'UI\\\\Temp\\\\ShopTestFrames.dds' "
            "tex11 = 'UI\\\\Temp\\\\ShopTestFrames.dds' ";
        for (const kvcontent::CTextRow& row : kvcontent::TextRows())
            script += std::string(row.szId) + " = [[" + reinterpret_cast<const char*>(row.szEnglish) + "]] ";
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        ASSERT_EQ(tables_test::LoadItemTableText(formats::DemoItemTable()), 1);
        CRenderer& r = room_fakes::Renderer();
        (void)r.ReleaseDevice();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(r, "KvShopPixel", kShopFrameSize, D3DFMT_UNKNOWN));
        ASSERT_EQ(GUI::Initialize(&r, nullptr), 1);
        ASSERT_EQ(g_GUISkin.CreateFonts(&r, nullptr), 1);
        g_fFrameTime = 0.0f;
    }
    void TearDown() override {
        CRenderer& r = room_fakes::Renderer();
        g_pShopDlg = nullptr;
        g_ItemTable.Clear();
        (void)r.SetTexture(0, nullptr);
        (void)GUI::Shutdown();
        (void)g_GUISkin.CreateFonts(nullptr, nullptr);
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(r);
        EXPECT_TRUE(texture_test::CreateRecordDevice(r));
        platform::d3d::SetBackendForTests(nullptr);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        toolkit_test::ManagerResetTest::TearDown();
    }
    std::vector<std::uint32_t> DrawFrame() {
        CRenderer& r = room_fakes::Renderer();
        EXPECT_EQ(r.Clear(0, nullptr, D3DCLEAR_TARGET, kShopClear, 1.0f, 0), D3D_OK);
        EXPECT_EQ(r.BeginScene(), D3D_OK);
        toolkit_test::SetInterfacePassStates(r);
        EXPECT_EQ(GUI::RenderAll(&r), 0);
        EXPECT_EQ(r.EndScene(), D3D_OK);
        (void)r.SetTexture(0, nullptr);
        std::vector<std::uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(r.m_pd3dDevice.get(), px, w, h));
        return px;
    }
    static std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, int x, int y) {
        return px.at(static_cast<std::size_t>(y) * kShopFrameSize + static_cast<std::size_t>(x)) |
               0xFF000000u;
    }

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    texture_test::CGlRendererWindow m_gl;
};

TEST_F(ShopPixelTest, FrameTabsCategoriesAndCellsAfterARowClick) {
    CRenderer& r = room_fakes::Renderer();
    CShopDlg shop;
    ASSERT_EQ(shop.Create(&r), 1);
    ASSERT_EQ(UI::MoveWindowTo(&shop, kShopX, kShopY), 1);
    g_pShopDlg = &shop;
    ASSERT_EQ(shop.SetState(CGUIWindow::kStateShown), 1);
    shop.UpdateListView();
    (void)shop.OnCommand(CGUIWindow::kCommandClicked, CShopDlg::kFirstCellId + 3, 0, 0);
    shop.MarkSelectedPeriod();
    const std::vector<std::uint32_t> px = DrawFrame();
    ASSERT_EQ(px.size(), std::size_t{kShopFrameSize} * kShopFrameSize);
    const std::string path = platform::testing::TestOutputPath("screens", "shop-list.png");
    EXPECT_TRUE(platform::testing::WritePixelsPng(path, kShopFrameSize, kShopFrameSize, px)) << path;
    std::printf("shop frame: %s\n", path.c_str());

    // The screen covers its rectangle and nothing left of it.
    EXPECT_NE(PixelAt(px, kShopX + 270, kShopY + 300), kShopClear);
    EXPECT_EQ(PixelAt(px, kShopX - 20, kShopY + 300), kShopClear);
    // The selected cell (row 3: second column, second row) is drawn apart from a normal one.
    const int nCellY = kShopY + 117 + 84 + 41;
    EXPECT_NE(PixelAt(px, kShopX + 28 + 236 + 118, nCellY), PixelAt(px, kShopX + 28 + 118, nCellY));
    // The chosen category differs from the others.
    EXPECT_NE(PixelAt(px, kShopX + 27 + 40, kShopY + 98), PixelAt(px, kShopX + 115 + 40, kShopY + 98));
}

}  // namespace
