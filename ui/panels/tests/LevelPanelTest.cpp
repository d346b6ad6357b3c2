// The level bar of the lobby screens on the recording renderer: its frame, the rating banner by
// age, and with a session the bonus icon, plate, level icon and the level, percentage, nickname
// and server texts (seen in the skin font's text cache).
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/services/GUISkin.h"
#include "net/session/ClientSession.h"
#include "ui/font/GUIFont.h"
#include "ui/font/GUITextCache.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/panels/LevelPanel.h"
#include "ui/panels/Levels.h"
#include "ui/panels/tests/PanelTestSupport.h"
#include "ui/toolkit/WindowManager.h"

namespace {

// The skin's three fonts on the device from files with the printable ASCII characters, 7 x 13
// each; or, with bMake false, from a tree without font files, which leaves every slot null.
void MakeLevelBarFonts(CRenderer* pDevice, bool bMake) {
    platform::testing::TempInstallTree tree;
    if (bMake) {
        std::vector<font_test::TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 7, 13, 3});
        const std::string font = font_test::FontFileBytes(glyphs);
        for (const char* szName : {"Data/Dodum13.fnt", "Data/Dodum13_b.fnt", "Data/HYHeadLineM13.fnt"})
            ASSERT_TRUE(tree.WriteFile(szName, font));
    }
    (void)g_DataManager.finalize();
    ASSERT_EQ(SetupDataFolders(), 1);
    const HKL previous = ActivateKeyboardLayout(LoadKeyboardLayoutA("00000409", 0), 0);
    ASSERT_EQ(g_GUISkin.CreateFonts(pDevice, nullptr), 1);
    ActivateKeyboardLayout(previous, 0);
    (void)g_DataManager.finalize();
    ASSERT_EQ(g_GUISkin.GetNormalFont() != nullptr, bMake);
}

class LevelPanelTest : public panels_test::PanelRendererFixture<::testing::Test> {
protected:
    void SetUp() override {
        PanelRendererFixture::SetUp();
        GUI::g_GUIWindowList.clear();
        GUI::g_pGUITextureManager.reset(CreateTextureManager());
        m_pFrame = AddUiTexture("UI\\Temp\\Frame2.dds");
        m_pLevels = AddUiTexture("UI/Temp/Level.dds");
        m_pBanner = AddUiTexture("UI/Temp/15.dds");
        m_pInterface = AddUiTexture("UI\\Temp\\Interface.dds");
        ASSERT_TRUE(InitScript());
        ASSERT_STREQ(RunScriptString("tex2 = 'UI\\\\Temp\\\\Frame2.dds' tex1 = 'UI\\\\Temp\\\\Interface.dds' "
                                     "m346 = ' server'"),
                     "::PROCESS SUCCESS");
        ASSERT_NO_FATAL_FAILURE(MakeLevelBarFonts(&m_renderer, true));
        m_renderer.m_d3dsdBackBuffer.Width = 1024;
        m_renderer.m_d3dsdBackBuffer.Height = 768;
        g_nAgeValue = 33;
        std::strcpy(m_session.ownSlot.profile.nickname, "Walker");
        std::strcpy(m_session.serverName, "Alpha");
    }
    void TearDown() override {
        g_pClientSession = nullptr;
        g_nAgeValue = 33;
        MakeLevelBarFonts(nullptr, false);
        GUI::g_GUIWindowList.clear();
        (void)m_renderer.SetTexture(0, nullptr);
        GUI::g_pGUITextureManager.reset();
        PanelRendererFixture::TearDown();
    }
    // The panel created and placed as the UI manager places it.
    void MakePanel(CLevelPanel& panel) {
        ASSERT_EQ(panel.Create(&m_renderer), 1);
        ASSERT_EQ(panel.MoveWindow(0, 723, 1024, 768), 1);
    }

    // A picture of a frame: the texture bound, its atlas rectangle's top-left texel (for an atlas
    // of the side) and its screen rectangle.
    struct CBarSprite {
        const IDirect3DBaseTexture8* pTexture;
        float u, v;  // texture coordinates
        float x, y, w, h;
    };
    std::vector<CBarSprite> Frame(CLevelPanel& panel) {
        g_GUISkin.GetNormalFont()->GetTextCache()->Clear();
        const std::size_t k = m_pLog->DrawCount();
        EXPECT_EQ(panel.Render(&m_renderer), 0);
        std::vector<CBarSprite> out;
        for (std::size_t i = k; i < m_pLog->DrawCount(); ++i) {
            if (m_pLog->Draw(i).type != D3DPT_TRIANGLESTRIP) continue;  // text quads are fans
            const panels_test::CCorner c = panels_test::TopLeftOf(*m_pLog, i);
            const panels_test::CCorner r = panels_test::CornerOf(*m_pLog, i, 3);  // a sprite's right-bottom
            out.push_back({BoundAt(i), c.u, c.v, c.x + 0.5f, c.y + 0.5f, r.x - c.x, r.y - c.y});
        }
        return out;
    }
    // The sprite of the texture whose atlas rectangle starts at (u, v) texels of the side; null.
    static const CBarSprite* Find(const std::vector<CBarSprite>& sprites, const IDirect3DBaseTexture8* pTexture,
                                  int u, int v, int nSide) {
        for (const CBarSprite& s : sprites)
            if (s.pTexture == pTexture && static_cast<int>(s.u * nSide + 0.5f) == u &&
                static_cast<int>(s.v * nSide + 0.5f) == v)
                return &s;
        return nullptr;
    }
    static std::size_t CountOf(const std::vector<CBarSprite>& sprites, const IDirect3DBaseTexture8* pTexture) {
        std::size_t n = 0;
        for (const CBarSprite& s : sprites) n += s.pTexture == pTexture ? 1 : 0;
        return n;
    }
    // True when the last frame laid the text out: the normal font's cache holds it already.
    static bool WasDrawn(const char* szText) {
        CGUITextCache* pCache = g_GUISkin.GetNormalFont()->GetTextCache();
        const int nBefore = pCache->GetEntryCount();
        (void)pCache->FindOrAdd(szText, g_GUISkin.GetNormalFont()->GetFontData());
        return pCache->GetEntryCount() == nBefore;
    }

    CClientSession m_session;
    const IDirect3DBaseTexture8* m_pFrame = nullptr;
    const IDirect3DBaseTexture8* m_pLevels = nullptr;
    const IDirect3DBaseTexture8* m_pBanner = nullptr;
    const IDirect3DBaseTexture8* m_pInterface = nullptr;
};

TEST_F(LevelPanelTest, CreateMakesTheFrameSkinnedFromTex2AndLoadsItsPictures) {
    CLevelPanel panel;
    EXPECT_FALSE(panel.IsCreated());
    ASSERT_EQ(panel.Create(&m_renderer), 1);
    EXPECT_TRUE(panel.IsCreated());
    EXPECT_EQ(panel.GetID(), 40000);
    EXPECT_EQ(panel.GetBorderWidth(), 23);
    EXPECT_EQ(panel.GetBorderHeight(), 22);
    EXPECT_EQ(panel.GetStyle(), 0x4u) << "style 0; the frame draws no background of its own";
    CRectangle rc;
    (void)panel.GetRect(&rc);
    EXPECT_EQ(rc.right - rc.left, 1024);
    EXPECT_EQ(rc.bottom - rc.top, 768);
    // The corner piece cuts the top-left 23 x 22 of the 47 x 45 picture at (319, 347) of "tex2".
    CGUIWindow* pCorner = panel.GetPiece(CGUIFrameWindow::kPieceTopLeft);
    ASSERT_NE(pCorner, nullptr);
    EXPECT_EQ(pCorner->GetTextureIndex(), GUI::FindTexture("UI\\Temp\\Frame2.dds"));
    EXPECT_FLOAT_EQ(pCorner->GetUV().m_fTopLeftU, 319.0f / 512.0f);
    EXPECT_FLOAT_EQ(pCorner->GetUV().m_fTopLeftV, 347.0f / 512.0f);
    EXPECT_EQ(panel.LoadTextures(&m_renderer), 1) << "all four pictures are loaded";
    EXPECT_EQ(GUI::g_GUIWindowList.size(), 1u);
}

// The bar on a session, as one table: the level icon's cell and the level text, the percentage,
// the banner by age, the bonus icon by the login's flag and the server line by the server's name.
TEST_F(LevelPanelTest, TheBarShowsTheSessionsLevelNicknameAndServer) {
    CLevelPanel panel;
    ASSERT_NO_FATAL_FAILURE(MakePanel(panel));
    g_pClientSession = &m_session;
    struct Row {
        int nExp;
        int nAge;
        bool bBonus;
        const char* szServer;
        int iconU, iconV;  // the level icon's cell in the 256-texel atlas
        const char* szLevel;
        const char* szPercent;
    };
    const Row rows[] = {
        {0, 33, false, "Alpha", 0, 0, "Lv : 1", "0%"},
        {1125, 17, true, "", 0, 0, "Lv : 1", "50%"},
        {UI::GetLevelThreshold(23), 18, false, "Alpha", 22, 44, "Lv : 24", "0%"},
        {INT_MAX, 0, true, "Beta", 0, 198, "Lv : 100", "0%"},
        {-7, -1, false, "Alpha", 0, 0, "Lv : 1", "0%"},
    };
    for (const Row& row : rows) {
        m_session.ownSlot.exp = row.nExp;
        g_nAgeValue = row.nAge;
        m_session.premiumFlag = row.bBonus ? 1 : 0;
        std::strcpy(m_session.serverName, row.szServer);
        const std::vector<CBarSprite> sprites = Frame(panel);

        const CBarSprite* pIcon = Find(sprites, m_pLevels, row.iconU, row.iconV, 256);
        ASSERT_NE(pIcon, nullptr) << row.nExp;
        EXPECT_FLOAT_EQ(pIcon->x, 12.0f);
        EXPECT_FLOAT_EQ(pIcon->y, 723.0f + 6.0f);
        EXPECT_FLOAT_EQ(pIcon->w, 33.0f) << "the 22-pixel icon drawn 33 wide";
        EXPECT_FLOAT_EQ(pIcon->h, 33.0f);
        EXPECT_EQ(CountOf(sprites, m_pLevels), 1u);
        const CBarSprite* pPlate = Find(sprites, m_pFrame, 102, 453, 512);
        ASSERT_NE(pPlate, nullptr);
        EXPECT_FLOAT_EQ(pPlate->x, 10.0f);
        EXPECT_FLOAT_EQ(pPlate->y, 728.0f);
        const CBarSprite* pOrnament = Find(sprites, m_pFrame, 102, 491, 512);
        ASSERT_NE(pOrnament, nullptr);
        EXPECT_FLOAT_EQ(pOrnament->x, 141.0f);
        EXPECT_FLOAT_EQ(pOrnament->y, 754.0f);

        const CBarSprite* pBanner = Find(sprites, m_pBanner, 0, 0, 512);
        EXPECT_EQ(pBanner != nullptr, row.nAge < 18) << "age " << row.nAge;
        if (pBanner != nullptr) {
            EXPECT_FLOAT_EQ(pBanner->x, 208.0f);
            EXPECT_FLOAT_EQ(pBanner->y, 19.0f);
            EXPECT_FLOAT_EQ(pBanner->w, 512.0f);
            EXPECT_FLOAT_EQ(pBanner->h, 32.0f);
        }
        const CBarSprite* pBonus = Find(sprites, m_pInterface, 121, 488, 512);
        EXPECT_EQ(pBonus != nullptr, row.bBonus);
        if (pBonus != nullptr) {
            EXPECT_FLOAT_EQ(pBonus->x, 848.0f);
            EXPECT_FLOAT_EQ(pBonus->y, 737.0f);
        }

        EXPECT_TRUE(WasDrawn(row.szLevel)) << row.szLevel;
        EXPECT_TRUE(WasDrawn(row.szPercent)) << row.szPercent;
        EXPECT_TRUE(WasDrawn("Walker"));
        const std::string strServerLine = std::string(row.szServer) + " server";
        // An empty name draws no line at all, not the ending alone.
        EXPECT_EQ(WasDrawn(strServerLine.c_str()), row.szServer[0] != '\0') << row.szServer;
    }
}

// Without a session only the frame and, below 18, the banner are drawn; a hidden panel draws
// nothing and passes every message on.
TEST_F(LevelPanelTest, WithoutASessionOnlyTheFrameAndTheBanner) {
    CLevelPanel panel;
    ASSERT_NO_FATAL_FAILURE(MakePanel(panel));
    for (const int nAge : {17, 33}) {
        g_nAgeValue = nAge;
        const std::vector<CBarSprite> sprites = Frame(panel);
        EXPECT_EQ(CountOf(sprites, m_pBanner), nAge < 18 ? 1u : 0u);
        EXPECT_EQ(CountOf(sprites, m_pLevels), 0u);
        EXPECT_EQ(CountOf(sprites, m_pInterface), 0u);
        EXPECT_EQ(Find(sprites, m_pFrame, 102, 453, 512), nullptr);
        std::size_t nPieces = 0;
        for (const CBarSprite& s : sprites) nPieces += s.pTexture == m_pFrame ? 1 : 0;
        EXPECT_EQ(nPieces, 9u) << "the frame's nine pieces";
        EXPECT_FALSE(WasDrawn("Walker"));
        EXPECT_FALSE(WasDrawn("Lv : 1"));
    }
    EXPECT_EQ(panel.MsgProc(WM_MOUSEMOVE, 0, static_cast<LPARAM>((730 << 16) | 10)), 1) << "over the bar";
    EXPECT_EQ(panel.MsgProc(WM_MOUSEMOVE, 0, static_cast<LPARAM>((10 << 16) | 10)), 0) << "above it";
    (void)panel.SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(panel.Render(&m_renderer), 3);
    EXPECT_EQ(panel.MsgProc(WM_MOUSEMOVE, 0, static_cast<LPARAM>((730 << 16) | 10)), 1) << "hidden";
    EXPECT_EQ(panel.OnCommand(CGUIWindow::kCommandClicked, 1, 0, 0), 0);
}

}  // namespace
