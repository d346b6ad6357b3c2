// Experience levels and the level icons, badges and guild marks on the recording renderer.
#include <climits>
#include <cstdint>
#include <random>

#include "engine/texture/TextureManager.h"
#include "game/services/GameRenderer.h"
#include "ui/panels/Levels.h"
#include "ui/panels/tests/PanelTestSupport.h"

// Checks the experience-to-level arithmetic on plain numbers, and the level icon, badge and guild
// mark drawing through the draws recorded by a renderer. The function-local static here is the one
// slot that holds the renderer: the panel fixture fills it before a case and sets it back to null
// afterwards, and GetGameRenderer reads it on each call. The drawing cases note the draw count,
// call the draw function, then read back the texture and corners of the draws added from that
// index on.
CRenderer*& panels_test::GameRenderer() {
    static CRenderer* s_pRenderer = nullptr;
    return s_pRenderer;
}

CRenderer* GetGameRenderer() {
    return panels_test::GameRenderer();
}

namespace {

// The percent is the share of the way from one threshold to the next, cut and not rounded: 5000
// lies 2750 into the 4500 between 2250 and 6750, which is 61.1 and gives 61, and 2249 of 2250
// gives 99. Level 99 has no next threshold, so its percent stays 0 up to INT_MAX; negative
// experience counts as none.
TEST(PanelLevels, LevelsAndPercentsOfTheThresholdTable) {
    struct Row {
        int nExp, nLevel, nPercent;
    };
    const Row rows[] = {
        {0, 0, 0},           {1125, 0, 50},        {2249, 0, 99},        {2250, 1, 0},
        {6749, 1, 99},       {6750, 2, 0},         {37757474, 98, 99},   {37757475, 99, 0},
        {INT_MAX, 99, 0},    {-5, 0, 0},           {INT_MIN, 0, 0},      {5000, 1, 61},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(UI::GetLevelFromExp(row.nExp), row.nLevel) << row.nExp;
        EXPECT_EQ(UI::GetLevelPercent(row.nExp), row.nPercent) << row.nExp;
    }
    EXPECT_EQ(UI::GetLevelThreshold(1), 2250);
    EXPECT_EQ(UI::GetLevelThreshold(99), 37757475);
    // Levels outside 1 to 99 answer 0. The next test relies on this when it compares level 1 with
    // level 0.
    EXPECT_EQ(UI::GetLevelThreshold(0), 0);
    EXPECT_EQ(UI::GetLevelThreshold(100), 0);
}

// Every threshold starts its level at 0 percent, the table rises, and any int32 (as a packet may
// carry) gives a level and a percent within 0 to 99.
TEST(PanelLevels, AnyExperienceGivesALevelAndAPercentInRange) {
    for (int nLevel = 1; nLevel <= UI::kMaxLevel; ++nLevel) {
        const int nAt = UI::GetLevelThreshold(nLevel);
        EXPECT_GT(nAt, UI::GetLevelThreshold(nLevel - 1)) << nLevel;
        EXPECT_EQ(UI::GetLevelFromExp(nAt), nLevel);
        EXPECT_EQ(UI::GetLevelFromExp(nAt - 1), nLevel - 1);
        EXPECT_EQ(UI::GetLevelPercent(nAt), 0) << nLevel;
    }
    // A fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 engine(92);
    std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
    for (int i = 0; i < 2000; ++i) {
        // Over the whole int range few values fall between 0 and the last threshold, so the second
        // thousand is reduced to within 40000000 either side of zero, where the middle levels are
        // reached.
        const int nExp = i < 1000 ? any(engine) : any(engine) % 40000000;
        const int nLevel = UI::GetLevelFromExp(nExp), nPercent = UI::GetLevelPercent(nExp);
        ASSERT_GE(nLevel, 0) << nExp;
        ASSERT_LE(nLevel, 99) << nExp;
        ASSERT_GE(nPercent, 0) << nExp;
        ASSERT_LE(nPercent, 99) << nExp;
    }
}

using PanelIconsTest = panels_test::PanelRendererFixture<::testing::Test>;

// Level icons from the caller's atlas: level 10 at (220, 0), 11 at (0, 22), 99 at (0, 198); a
// level out of range is clamped. The badge for 5, 13, 15 and 75 only, from the badge atlas, 4
// pixels left; the badge atlas left bound on stage 0.
TEST_F(PanelIconsTest, LevelIconsAndBadgesComeFromTheirCells) {
    CTexture* pLevels = MakeTexture();
    panels_fakes::State().pClanMarkAtlas = MakeTexture();
    const IDirect3DBaseTexture8* pAtlas = panels_fakes::State().pClanMarkAtlas->m_pTexture;
    struct Row {
        int nLevel, nBadge;
        float u, v;                // the level cell
        bool bBadge;
        float badgeU, badgeV;
    };
    // The cells are 22 texels square, 11 to a row: level 99 is row 9, column 0, hence v = 9 * 22 =
    // 198.
    const Row rows[] = {
        {10, 0, 220, 0, false, 0, 0},  {11, -1, 0, 22, false, 0, 0},  {99, 6, 0, 198, false, 0, 0},
        {0, 5, 0, 0, true, 105, 53},   {1, 13, 22, 0, true, 105, 77}, {2, 15, 44, 0, true, 129, 53},
        {3, 75, 66, 0, true, 129, 77}, {-7, 0, 0, 0, false, 0, 0},    {150, 0, 0, 198, false, 0, 0},
    };
    // Each pass binds the level atlas again, because the previous call left the badge atlas on
    // stage 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nLevel);
        (void)m_renderer.SetTexture(0, pLevels);
        CPlayerInfo player;
        player.guildNumberA = row.nBadge;
        // The count before the call is the index of the icon's draw; a badge follows at k + 1.
        const std::size_t k = m_pLog->DrawCount();
        UI::DrawLevelIcon(row.nLevel, player, 40.0f, 30.0f, 1.0f, 2.0f);
        ASSERT_EQ(m_pLog->DrawCount(), k + (row.bBadge ? 2u : 1u));
        EXPECT_EQ(BoundAt(k), pLevels->m_pTexture) << "the caller's atlas";
        const panels_test::CCorner icon = panels_test::TopLeftOf(*m_pLog, k);
        EXPECT_FLOAT_EQ(icon.u * 256.0f, row.u);
        EXPECT_FLOAT_EQ(icon.v * 256.0f, row.v);
        // Screen positions are shifted by half a pixel, so 40 becomes 39.5.
        EXPECT_FLOAT_EQ(icon.x, 39.5f);
        EXPECT_FLOAT_EQ(panels_test::CornerOf(*m_pLog, k, 3).y - icon.y, 44.0f) << "22 pixels times the scale";
        if (row.bBadge) {
            const panels_test::CCorner badge = panels_test::TopLeftOf(*m_pLog, k + 1);
            EXPECT_EQ(BoundAt(k + 1), pAtlas);
            EXPECT_FLOAT_EQ(badge.u * 256.0f, row.badgeU);
            EXPECT_FLOAT_EQ(badge.v * 256.0f, row.badgeV);
            EXPECT_FLOAT_EQ(badge.x, 35.5f) << "4 pixels left of the icon";
        }
        IDirect3DBaseTexture8* pBound = nullptr;
        ASSERT_EQ(Dev()->GetTexture(0, &pBound), D3D_OK);
        EXPECT_EQ(pBound, pAtlas) << "the badge atlas stays bound";
        // GetTexture adds a reference, which has to be given back.
        if (pBound != nullptr) pBound->Release();
    }
}

// A guild mark and its frame for guild numbers of 1 and more; none for 0 and -1; a mark index that
// names no texture binds none.
TEST_F(PanelIconsTest, GuildMarksAndFramesOnlyForPlayersWithAGuild) {
    panels_fakes::State().pClanMarkAtlas = MakeTexture();
    std::unique_ptr<CTextureManager> pMarks(CreateTextureManager());
    auto* pMark = new CTexture;
    ASSERT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pMark), D3D_OK);
    // The mark must get index 0, the one markTexture names below.
    ASSERT_EQ(pMarks->AddEntry(pMark, D3DPOOL_MANAGED, "mark.jpg", ""), 0);
    panels_fakes::State().pMarkManager = pMarks.get();

    CPlayerInfo player;
    // A valid mark index leaves the guild number as the only reason to draw nothing.
    player.markTexture = 0;
    for (int nGuild : {0, -1, INT_MIN}) {
        player.guildMarkId = nGuild;
        UI::DrawGuildMark(player, 10.0f, 10.0f, 1.0f, 1.0f);
    }
    EXPECT_EQ(m_pLog->DrawCount(), 0u);

    struct Row {
        int nGuild, nMarkTexture;
        bool bMarkBound;
    };
    for (const Row& row : {Row{1, 0, true}, Row{77, 5, false}, Row{3, -1, false}}) {
        player.guildMarkId = row.nGuild;
        player.markTexture = row.nMarkTexture;
        const std::size_t k = m_pLog->DrawCount();
        UI::DrawGuildMark(player, 10.0f, 12.0f, 2.0f, 1.0f);
        ASSERT_EQ(m_pLog->DrawCount(), k + 2);
        // The previous row left the frame's atlas bound, so null here shows that stage 0 was
        // cleared for a missing mark; its quad is still drawn.
        EXPECT_EQ(BoundAt(k), row.bMarkBound ? pMark->m_pTexture : nullptr);
        const panels_test::CCorner mark = panels_test::TopLeftOf(*m_pLog, k);
        EXPECT_FLOAT_EQ(mark.u, 0.0f);
        EXPECT_FLOAT_EQ(panels_test::CornerOf(*m_pLog, k, 3).u, 1.0f) << "the whole 51 x 51 picture";
        EXPECT_FLOAT_EQ(panels_test::CornerOf(*m_pLog, k, 3).x - mark.x, 42.0f);
        EXPECT_EQ(BoundAt(k + 1), panels_fakes::State().pClanMarkAtlas->m_pTexture);
        const panels_test::CCorner frame = panels_test::TopLeftOf(*m_pLog, k + 1);
        EXPECT_FLOAT_EQ(frame.u * 256.0f, 157.0f);
        EXPECT_FLOAT_EQ(frame.v * 256.0f, 64.0f);
    }
}

}  // namespace
