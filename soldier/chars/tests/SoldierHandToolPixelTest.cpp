// Real pixels (gl backend on llvmpipe, offscreen SDL), textured from the generated installation:
// the own soldier's arms drawn by CChar::Render in first person, seen from his eye with the game's
// field of view, holding the healing kit and the repair tool of the demo branches. The kit is a
// white case with a red cross and the tool a steel wrench, both in the right hand: their colours
// fill part of the lower right of the frame and are not there with the carbine or with nothing
// in his hands. His sleeves are in his team's colour, his hands bare, and every weapon he holds
// shows in its own colours and shape. The frames are left in test-output/char/ for review.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/Path.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/char/CharModelBase.h"
#include "models/char/tests/CharTestSupport.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"
#include "soldier/chars/tests/PixelFrameSupport.h"
#include "soldier/chars/tests/ShotTestSupport.h"
#include "soldier/chars/tests/SoldierTestSupport.h"
#include "soldier/services/fakes/NameTagFake.h"
#include "soldier/services/fakes/SoldierServicesFake.h"
#include "tools/kvcontent/formats/SoldierBodyWriter.h"

namespace hand_tool_pixels {

using texture_test::CInvalidCalls;

constexpr UINT kToolFrameSide = 160;
constexpr D3DCOLOR kToolFrameBackground = 0xFF203040u;
constexpr float kFieldOfView = 1.0472f;    // the game's 60 degrees
constexpr int kHandToolTextureFolder = 2;  // "Texture"

// What a person would call the kit's white, the cross's red and the wrench's steel under the sun.
bool IsWhite(std::uint32_t c) {
    const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
              b = static_cast<int>(c & 0xFF);
    const auto near = [](int a, int b) { return a - b < 30 && b - a < 30; };
    return r > 170 && g > 170 && b > 170 && near(r, g) && near(r, b);
}
bool IsRed(std::uint32_t c) {
    const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
              b = static_cast<int>(c & 0xFF);
    return r > 90 && r > 2 * g && r > 2 * b;
}
bool IsSteel(std::uint32_t c) {
    const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
              b = static_cast<int>(c & 0xFF);
    return b > 70 && b >= g && g >= r && b - r > 8 && b - r < 60;
}

class GlHandTools : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string strError;
        ASSERT_TRUE(shot_test::OpenGeneratedTree(strError)) << strError;
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvHandToolPixelTest", kToolFrameSide, D3DFMT_D16));
        ASSERT_EQ(soldier_test::LoadItems(formats::DemoItemTable()), 1);
        soldier_fake::Reset();
        nametag_fake::Reset();
        ASSERT_NO_FATAL_FAILURE(soldier_test::SetApplicationStates(m_renderer));
        m_pBody = char_test::MeshOf(formats::MakeThirdPersonSoldier());
        m_pArms = char_test::MeshOf(formats::MakeFirstPersonSoldier());
        // The textures come from the installation's Texture folder, as the engine data load them.
        SetCurrentDataFolder(kHandToolTextureFolder);
        m_pArmsModel = std::make_unique<CFirstPersonCharModel>(m_pArms.get(), &m_renderer, &m_textures);
        m_char = std::make_unique<CChar>();
        ASSERT_EQ(m_char->CreateModel(&m_renderer, &m_textures, m_pBody.get()), 1);
        (void)m_char->SetFirstPersonModel(m_pArmsModel.get());
        m_char->SetBranch(0);
        m_char->m_nView = CChar::kViewFirstPerson;
        m_char->m_bVisible = 1;
        m_char->m_fSpawnProtect = 0.0f;
        // Standing at the origin looking along +z, the eye 32 units up.
        (void)m_char->SetPosition(0.0f, 0.0f, 0.0f);
        const CVector3 vEye(0.0f, 32.0f, 0.0f);
        m_char->m_vAimEnd = vEye;
        m_char->m_vAimStart = vEye.Add(CVector3(0.0f, 0.0f, 100.0f));
        (void)m_pArmsModel->SetMotion(0, 0.0f, -1);
        nametag_fake::Get().light.vLightDirection = CVector3(0.3f, 0.8f, -0.5f).Normalize();
        m_renderer.m_matView.SetLookAt(vEye, m_char->m_vAimStart, CVector3(0.0f, 1.0f, 0.0f));
        m_renderer.m_matProj.SetPerspectiveFov(kFieldOfView, 1.0f, 5.0f, 10000.0f);
    }
    void TearDown() override {
        for (const std::string& s : CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_char.reset();
        m_pArmsModel.reset();
        m_textures.Clear();
        g_ItemTable.Clear();
        nametag_fake::Reset();
        soldier_fake::Reset();
        m_gl.Close(m_renderer);
        (void)platform::fs::SetThreadDirectory(m_strSavedDir.c_str());
    }

    // The frame with the weapon of the code in his hands (none for a null code), as name.png.
    std::vector<std::uint32_t> DrawHolding(const char* szCode, const std::string& strName) {
        for (int n = 0; n < CChar::kWeaponRows; ++n) (void)m_char->ShowWeapon(n, 0);
        if (szCode != nullptr) {
            const int nWeapon = soldier_test::WeaponNumberOf(szCode);
            EXPECT_GE(nWeapon, 0) << szCode;
            EXPECT_EQ(m_char->ShowWeapon(nWeapon, 1), 1) << szCode << " has no parts on the models";
            m_char->m_nWeapon = m_char->m_nWeaponInHand = static_cast<std::int16_t>(nWeapon);
        }
        m_char->UpdateModel();
        (void)m_char->UpdateSkinning(0);
        m_char->m_vSunLight = CVector3(1.0f, 1.0f, 1.0f);
        m_char->m_vAmbient = CVector3(0.4f, 0.4f, 0.4f);
        ++m_renderer.m_nFrameNumber;
        soldier_test::BeginPixelScene(m_renderer, kToolFrameBackground);
        const int nSlot = 0;
        EXPECT_EQ(m_char->Render(&m_renderer, &nSlot), 1);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return soldier_test::ReadAndSaveFrame(m_renderer, "char", strName.c_str());
    }

    // Pixels in the lower right quarter of the frame that the test calls of the colour.
    template <typename Is>
    static int LowerRight(const std::vector<std::uint32_t>& frame, Is is) {
        int n = 0;
        for (UINT y = kToolFrameSide / 2; y < kToolFrameSide; ++y)
            for (UINT x = kToolFrameSide / 2; x < kToolFrameSide; ++x)
                n += is(frame[static_cast<std::size_t>(y) * kToolFrameSide + x]) ? 1 : 0;
        return n;
    }
    // And in the rest of the frame.
    template <typename Is>
    static int Elsewhere(const std::vector<std::uint32_t>& frame, Is is) {
        int n = 0;
        for (std::size_t i = 0; i < frame.size(); ++i) n += is(frame[i]) ? 1 : 0;
        return n - LowerRight(frame, is);
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CTextureManager m_textures;
    std::unique_ptr<CCharMesh> m_pBody;
    std::unique_ptr<CCharMesh> m_pArms;
    std::unique_ptr<CFirstPersonCharModel> m_pArmsModel;
    std::unique_ptr<CChar> m_char;
    std::string m_strSavedDir;
};

TEST_F(GlHandTools, TheHealingKitAndTheRepairToolAreSeenInTheRightHand) {
    const std::vector<std::uint32_t> bare = DrawHolding(nullptr, "first-person-empty-hands");
    const std::vector<std::uint32_t> carbine = DrawHolding("DB01", "first-person-holds-DB01");
    const std::vector<std::uint32_t> kit = DrawHolding("DQ01", "first-person-holds-DQ01");
    const std::vector<std::uint32_t> tool = DrawHolding("DR01", "first-person-holds-DR01");
    const std::size_t nSide = static_cast<std::size_t>(kToolFrameSide) * kToolFrameSide;
    ASSERT_EQ(bare.size(), nSide);
    ASSERT_EQ(carbine.size(), nSide);
    ASSERT_EQ(kit.size(), nSide);
    ASSERT_EQ(tool.size(), nSide);
    const int nQuarter = static_cast<int>(nSide / 4);
    // The arms come up from the lower corners whatever he holds: something covers the lower right.
    int nCovered = 0;
    for (UINT y = kToolFrameSide / 2; y < kToolFrameSide; ++y)
        for (UINT x = kToolFrameSide / 2; x < kToolFrameSide; ++x)
            nCovered += (bare[static_cast<std::size_t>(y) * kToolFrameSide + x] | 0xFF000000u) !=
                        kToolFrameBackground;
    EXPECT_GT(nCovered, nQuarter / 20) << "the right forearm";
    // The kit: its white case and the red of its cross, in the lower right and hardly elsewhere;
    // neither colour in the hands that hold nothing or the carbine.
    EXPECT_GT(LowerRight(kit, IsWhite), nQuarter / 25) << "the kit's white case";
    EXPECT_GT(LowerRight(kit, IsRed), nQuarter / 150) << "the cross on the kit";
    EXPECT_LT(Elsewhere(kit, IsWhite), LowerRight(kit, IsWhite) / 2) << "the kit is held in the right hand";
    for (const auto* frame : {&bare, &carbine}) {
        EXPECT_LT(LowerRight(*frame, IsWhite), nQuarter / 200);
        EXPECT_LT(LowerRight(*frame, IsRed), nQuarter / 400);
    }
    // The wrench: steel in the lower right, not in the other frames, and no kit colours with it.
    EXPECT_GT(LowerRight(tool, IsSteel), nQuarter / 60) << "the wrench";
    // It rises from the right fist, right of the middle and clear of the frame's right edge,
    // where a tool held beside the hand would stand.
    const auto steelBetween = [&tool](UINT x0, UINT x1) {
        int n = 0;
        for (UINT y = kToolFrameSide / 4; y < kToolFrameSide; ++y)
            for (UINT x = x0; x < x1; ++x)
                n += IsSteel(tool[static_cast<std::size_t>(y) * kToolFrameSide + x]) ? 1 : 0;
        return n;
    };
    EXPECT_GT(steelBetween(kToolFrameSide / 2, kToolFrameSide * 72 / 100), nQuarter / 60)
        << "the wrench in the fist";
    EXPECT_LT(steelBetween(kToolFrameSide * 8 / 10, kToolFrameSide), nQuarter / 400)
        << "the wrench beside the hand";
    EXPECT_LT(LowerRight(bare, IsSteel), nQuarter / 400);
    EXPECT_LT(LowerRight(tool, IsWhite), nQuarter / 200);
    EXPECT_LT(LowerRight(tool, IsRed), nQuarter / 400);
}

// What a person would call team A's blue sleeve, the hands' skin, the weapons' black metal, their
// dark green grips and stocks, and the olive of a grenade or a launcher, under the sun.
bool IsTeamBlue(std::uint32_t c) {
    const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
              b = static_cast<int>(c & 0xFF);
    return b > 90 && b > r + 60 && b > g + 30;
}
bool IsSkin(std::uint32_t c) {
    const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
              b = static_cast<int>(c & 0xFF);
    return r > 150 && r > g + 20 && g > b + 20;
}
bool IsBlackMetal(std::uint32_t c) {
    const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
              b = static_cast<int>(c & 0xFF);
    const auto near = [](int a, int b) { return a - b < 14 && b - a < 14; };
    return r < 100 && g < 100 && b < 100 && r + g + b > 20 && near(r, g) && near(g, b);
}
bool IsFurniture(std::uint32_t c) {
    const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
              b = static_cast<int>(c & 0xFF);
    return g > 40 && g < 140 && g > r + 6 && g > b + 6 && r - b < 16 && b - r < 16;
}
bool IsOlive(std::uint32_t c) {
    const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
              b = static_cast<int>(c & 0xFF);
    return g > 60 && g > r + 6 && r > b + 20;
}
bool IsBrightSteel(std::uint32_t c) {
    return IsSteel(c) && (c & 0xFF) > 140;
}

// The own soldier sees his sleeves in his team's colour, his bare hands, and the weapon he holds in
// its own colours, each weapon its own: the carbine's black metal and green stock and grip, the
// scoped rifle's too, the knife's bright blade, the olive of the grenade and the launcher's tube.
TEST_F(GlHandTools, TheSleevesTheHandsAndTheWeaponInHandShowTheirOwnColours) {
    const std::vector<std::uint32_t> bare = DrawHolding(nullptr, "first-person-empty-hands");
    const std::size_t nSide = static_cast<std::size_t>(kToolFrameSide) * kToolFrameSide;
    ASSERT_EQ(bare.size(), nSide);
    const int nLowerHalf = static_cast<int>(nSide / 2);
    const auto count = [](const std::vector<std::uint32_t>& frame, bool (*is)(std::uint32_t)) {
        int n = 0;
        for (std::uint32_t c : frame) n += is(c) ? 1 : 0;
        return n;
    };
    // Both forearms in the team's blue, and the hands' skin at their ends: the right one from the
    // lower right corner, the left one from the foot of the view in its middle third.
    const auto side = [](const std::vector<std::uint32_t>& frame, bool bRight) {
        int n = 0;
        for (UINT y = kToolFrameSide / 2; y < kToolFrameSide; ++y)
            for (UINT x = bRight ? kToolFrameSide * 2 / 3 : kToolFrameSide / 3;
                 x < (bRight ? kToolFrameSide : kToolFrameSide * 2 / 3); ++x)
                n += IsTeamBlue(frame[static_cast<std::size_t>(y) * kToolFrameSide + x]) ? 1 : 0;
        return n;
    };
    EXPECT_GT(side(bare, false), nLowerHalf / 40) << "the left sleeve in the team's colour";
    EXPECT_GT(side(bare, true), nLowerHalf / 40) << "the right sleeve in the team's colour";
    EXPECT_GT(count(bare, IsSkin), nLowerHalf / 200) << "the hands";
    EXPECT_LT(count(bare, IsBlackMetal) + count(bare, IsFurniture) + count(bare, IsOlive), nLowerHalf / 400)
        << "no weapon's colours in empty hands";

    const struct {
        const char* szCode;
        const char* szWhat;
        bool (*own)(std::uint32_t);
        bool (*second)(std::uint32_t);
    } held[] = {{"DB01", "the carbine", IsBlackMetal, IsFurniture},
                {"DC01", "the scoped rifle", IsBlackMetal, IsFurniture},
                {"DA01", "the knife", IsBrightSteel, IsBlackMetal},
                {"DM01", "the grenade", IsOlive, IsSteel},
                {"DJ01", "the launcher", IsOlive, IsBlackMetal}};
    std::vector<std::vector<std::uint32_t>> frames;
    for (const auto& weapon : held) {
        frames.push_back(DrawHolding(weapon.szCode, std::string("first-person-holds-") + weapon.szCode));
        const std::vector<std::uint32_t>& frame = frames.back();
        ASSERT_EQ(frame.size(), nSide);
        EXPECT_GT(count(frame, weapon.own), count(bare, weapon.own) + nLowerHalf / 150) << weapon.szWhat;
        EXPECT_GT(count(frame, weapon.second), count(bare, weapon.second) + nLowerHalf / 600)
            << weapon.szWhat;
        EXPECT_GT(side(frame, false) + side(frame, true), nLowerHalf / 40)
            << "the sleeves with " << weapon.szWhat;
    }
    // Told apart: the knife's frame has none of the guns' green furniture, the carbine's none of the
    // launcher's olive, and the rifle's scope and longer barrel change its picture from the carbine's.
    EXPECT_LT(count(frames[2], IsFurniture), nLowerHalf / 600) << "the knife";
    EXPECT_LT(count(frames[0], IsOlive), nLowerHalf / 600) << "the carbine";
    int nDiffer = 0;
    for (std::size_t i = 0; i < nSide; ++i) nDiffer += frames[0][i] != frames[1][i] ? 1 : 0;
    EXPECT_GT(nDiffer, nLowerHalf / 100) << "the scoped rifle looks like the carbine";
}

bool IsTeamGreen(std::uint32_t c) {
    const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
              b = static_cast<int>(c & 0xFF);
    return g > 90 && g > r + 50 && g > b + 35;
}

// The left forearm rises from the foot of the view to the weapon's fore-end, as a forearm of the
// soldier's size held so: whatever either team's soldier holds, his sleeve covers little of the
// lower left of his view (a forearm from the corner across to the fore-end covered a third of
// it), and it shows in the lower middle.
TEST_F(GlHandTools, TheLeftSleeveRisesFromTheFootOfTheViewWithEveryWeaponOfBothTeams) {
    std::unique_ptr<CCharMesh> pTeamB = char_test::MeshOf(formats::MakeFirstPersonSoldier("kv_arms_G.dds"));
    SetCurrentDataFolder(kHandToolTextureFolder);
    auto pTeamBModel = std::make_unique<CFirstPersonCharModel>(pTeamB.get(), &m_renderer, &m_textures);
    (void)pTeamBModel->SetMotion(0, 0.0f, -1);
    const struct {
        CFirstPersonCharModel* pModel;
        const char* szTeam;
        bool (*sleeve)(std::uint32_t);
    } teams[] = {{m_pArmsModel.get(), "A", IsTeamBlue}, {pTeamBModel.get(), "B", IsTeamGreen}};
    const char* const codes[] = {nullptr, "DA01", "DB01", "DC01", "DM01", "DJ01", "DP04", "DQ01", "DR01"};
    // The lower left: left of 0.45 of the width, below the middle; the lower middle: the middle
    // third's lower half.
    const auto count = [](const std::vector<std::uint32_t>& frame, bool (*is)(std::uint32_t), UINT x0,
                          UINT x1) {
        int n = 0;
        for (UINT y = kToolFrameSide / 2; y < kToolFrameSide; ++y)
            for (UINT x = x0; x < x1; ++x)
                n += is(frame[static_cast<std::size_t>(y) * kToolFrameSide + x]) ? 1 : 0;
        return n;
    };
    constexpr UINT kLeftEnd = kToolFrameSide * 45 / 100;
    const int nLowerLeft = static_cast<int>(kLeftEnd * (kToolFrameSide / 2));
    for (const auto& team : teams) {
        (void)m_char->SetFirstPersonModel(team.pModel);
        for (const char* szCode : codes) {
            const std::string strName =
                std::string("first-person-team-") + team.szTeam + "-" + (szCode ? szCode : "bare");
            const std::vector<std::uint32_t> frame = DrawHolding(szCode, strName);
            ASSERT_EQ(frame.size(), static_cast<std::size_t>(kToolFrameSide) * kToolFrameSide);
            const int nLeft = count(frame, team.sleeve, 0, kLeftEnd);
            EXPECT_LT(nLeft * 100, nLowerLeft * 3)
                << "team " << team.szTeam << "'s sleeve across the lower left with "
                << (szCode ? szCode : "empty hands");
            EXPECT_GT(count(frame, team.sleeve, kToolFrameSide / 3, kToolFrameSide * 2 / 3) * 40, nLowerLeft)
                << "team " << team.szTeam << "'s left sleeve in the lower middle with "
                << (szCode ? szCode : "empty hands");
        }
    }
    (void)m_char->SetFirstPersonModel(m_pArmsModel.get());
}

// The kit's texture draws the face of a first-aid case, not a check of two shades: at a size that
// holds a picture, the case's quarter (where its broad faces sample it) is white but for a red
// cross in its middle (its bars red, the corners between them white) and a few lines and latches,
// so that nearly every texel is like its neighbour.
TEST(HandToolTexture, TheKitsFaceIsAFirstAidCaseNotACheck) {
    const std::uint32_t nSide = formats::kDemoHandToolTextureSide;
    ASSERT_GE(nSide, 32u);
    const std::uint32_t nQuarter = nSide / 2;
    const auto at = [nQuarter](float u, float v) {
        return formats::DemoHandToolTexel(static_cast<std::uint32_t>(u * static_cast<float>(nQuarter)),
                                          static_cast<std::uint32_t>(v * static_cast<float>(nQuarter)));
    };
    int nPairs = 0, nUnlike = 0;
    for (std::uint32_t y = nQuarter / 8; y < nQuarter * 7 / 8; ++y)
        for (std::uint32_t x = nQuarter / 8; x + 1 < nQuarter * 7 / 8; ++x) {
            const std::uint32_t a = formats::DemoHandToolTexel(x, y),
                                b = formats::DemoHandToolTexel(x + 1, y);
            int nMost = 0;
            for (int k = 0; k < 24; k += 8)
                nMost = std::max(
                    nMost, std::abs(static_cast<int>((a >> k) & 0xFF) - static_cast<int>((b >> k) & 0xFF)));
            ++nPairs;
            nUnlike += nMost > 24 ? 1 : 0;
        }
    EXPECT_LT(nUnlike * 5, nPairs) << "neighbouring texels of the case's face alternate as a check's do";
    // The cross: its middle and the ends of its bars red, the corners between the bars white.
    for (const auto& [u, v] :
         {std::pair{0.5f, 0.58f}, {0.5f, 0.42f}, {0.5f, 0.74f}, {0.34f, 0.58f}, {0.66f, 0.58f}})
        EXPECT_TRUE(IsRed(at(u, v))) << "the cross at " << u << ", " << v;
    for (const auto& [u, v] : {std::pair{0.38f, 0.46f},
                               {0.62f, 0.46f},
                               {0.38f, 0.7f},
                               {0.62f, 0.7f},
                               {0.22f, 0.5f},
                               {0.78f, 0.5f}})
        EXPECT_TRUE(IsWhite(at(u, v))) << "the case's white at " << u << ", " << v;
}

// Seen from outside, from the front at about 2 m, the soldier holding the kit shows its white and
// the red of its cross by his right hand, which the same soldier with empty hands does not; with
// the wrench, its steel.
TEST_F(GlHandTools, OthersSeeTheKitAndTheToolInHisHand) {
    m_char->m_nView = CChar::kViewThirdPerson;
    m_char->SetModelRotation(0.0f, 0.0f, 0.0f);
    (void)m_char->m_pModel->SetMotion(0, 0.0f, -1);
    m_renderer.m_matView.SetLookAt(CVector3(-12.0f, 30.0f, 40.0f), CVector3(0.0f, 26.0f, 0.0f),
                                   CVector3(0.0f, 1.0f, 0.0f));
    m_renderer.m_matProj.SetPerspectiveFov(kFieldOfView, 1.0f, 5.0f, 10000.0f);
    const std::vector<std::uint32_t> bare = DrawHolding(nullptr, "third-person-empty-hands");
    const std::vector<std::uint32_t> kit = DrawHolding("DQ01", "third-person-holds-DQ01");
    const std::vector<std::uint32_t> tool = DrawHolding("DR01", "third-person-holds-DR01");
    ASSERT_EQ(bare.size(), kit.size());
    ASSERT_EQ(bare.size(), tool.size());
    const auto count = [](const std::vector<std::uint32_t>& frame, bool (*is)(std::uint32_t)) {
        int n = 0;
        for (std::uint32_t c : frame) n += is(c) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count(kit, IsRed), count(bare, IsRed) + 15) << "the cross on the kit";
    EXPECT_GT(count(kit, IsWhite), count(bare, IsWhite) + 40) << "the kit's white case";
    EXPECT_GT(count(tool, IsSteel), count(bare, IsSteel) + 10) << "the wrench";
}

}  // namespace hand_tool_pixels
