// Real pixels (gl backend on llvmpipe, offscreen SDL): the generated soldier, framed by its bounds, drawn
// by CChar::Render in third person under the sun light of the map. The model covers the middle of
// the frame where it stands, and the sun brightens it: the same frame without sun and ambient is
// darker there. The frames are left in test-output/char/ for review.
#include <kv/d3d8/D3D8.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/LevelFlags.h"
#include "models/char/CharModelBase.h"
#include "models/char/tests/CharTestSupport.h"
#include "models/renderstate/SharedRenderStates.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/tests/PixelFrameSupport.h"
#include "soldier/chars/tests/SoldierTestSupport.h"
#include "soldier/services/fakes/NameTagFake.h"
#include "soldier/services/fakes/SoldierServicesFake.h"
#include "tools/kvcontent/ContentWriter.h"
#include "tools/kvcontent/formats/SoldierBodyWriter.h"

namespace {

using texture_test::CInvalidCalls;

constexpr UINT kPixelSide = 128;
constexpr D3DCOLOR kPixelBackground = 0xFF203040u;

class GlSoldier : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvSoldierPixelTest", kPixelSide, D3DFMT_D16));
        ASSERT_EQ(soldier_test::LoadItems(formats::DemoItemTable()), 1);
        soldier_fake::Reset();
        nametag_fake::Reset();
        ASSERT_NO_FATAL_FAILURE(soldier_test::SetApplicationStates(m_renderer));
        m_pBody = char_test::MeshOf(formats::MakeThirdPersonSoldier());
        m_char = std::make_unique<CChar>();
        ASSERT_EQ(m_char->CreateModel(&m_renderer, nullptr, m_pBody.get()), 1);
        m_char->SetBranch(0);
        m_char->m_nView = CChar::kViewThirdPerson;
        m_char->m_bVisible = 1;
        m_char->m_fSpawnProtect = 0.0f;
        // Standing at the origin, placed, posed and skinned as the update pass leaves it.
        (void)m_char->SetPosition(0.0f, 0.0f, 0.0f);
        m_char->SetModelRotation(0.0f, 0.0f, 0.0f);
        (void)m_char->m_pModel->SetMotion(0, 0.0f, -1);
        m_char->UpdateModel();
        (void)m_char->UpdateSkinning(0);
        // The sun high in front of the soldier, on the camera's side.
        nametag_fake::Get().light.vLightDirection = CVector3(0.3f, 0.8f, -0.5f).Normalize();
        // Seen from the front, the bounding sphere of the posed model filling most of the frame.
        const CCharModel& model = *m_char->m_pModel;
        const CVector4 c = model.m_WorldMatrix.Transform(model.m_pMesh->m_vSphereCentre);
        m_vCentre = CVector3(c.x, c.y, c.z);
        m_fRadius = model.m_pMesh->m_fSphereRadius * model.m_vScale.x;
        m_renderer.m_matView.SetLookAt(m_vCentre.Add(CVector3(0.0f, 0.0f, -3.0f * m_fRadius)), m_vCentre,
                                       CVector3(0.0f, 1.0f, 0.0f));
        m_renderer.m_matProj.SetPerspectiveFov(0.8f, 1.0f, 0.01f * m_fRadius, 100.0f * m_fRadius);
    }
    void TearDown() override {
        for (const std::string& s : CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_char.reset();
        g_ItemTable.Clear();
        nametag_fake::Reset();
        soldier_fake::Reset();
        m_gl.Close(m_renderer);
    }

    // One frame of the soldier under the sun and ambient given; saved as name.png.
    std::vector<std::uint32_t> DrawSoldier(const CVector3& vSun, const CVector3& vAmbient,
                                           const char* szName) {
        m_char->m_vSunLight = vSun;
        m_char->m_vAmbient = vAmbient;
        ++m_renderer.m_nFrameNumber;
        soldier_test::BeginPixelScene(m_renderer, kPixelBackground);
        const int nSlot = 0;
        EXPECT_EQ(m_char->Render(&m_renderer, &nSlot), 1);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return soldier_test::ReadAndSaveFrame(m_renderer, "char", szName);
    }
    // Where a point of the world lands in the frame.
    std::size_t PixelOf(const CVector3& v) const {
        const CVector4 clip = m_renderer.m_matView.Multiply(m_renderer.m_matProj).Transform(v);
        const auto x = static_cast<std::size_t>((clip.x / clip.w + 1.0f) * 0.5f * kPixelSide);
        const auto y = static_cast<std::size_t>((1.0f - clip.y / clip.w) * 0.5f * kPixelSide);
        return y * kPixelSide + x;
    }
    static int Brightness(std::uint32_t c) {
        return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    std::unique_ptr<CCharMesh> m_pBody;
    std::unique_ptr<CChar> m_char;
    CVector3 m_vCentre;
    float m_fRadius = 0.0f;
};

TEST_F(GlSoldier, TheSunLitSoldierCoversWhereItStands) {
    const std::vector<std::uint32_t> lit =
        DrawSoldier(CVector3(1.0f, 1.0f, 1.0f), CVector3(0.3f, 0.3f, 0.3f), "soldier-sun");
    const std::vector<std::uint32_t> dark = DrawSoldier(CVector3(), CVector3(), "soldier-no-sun");
    ASSERT_EQ(lit.size(), static_cast<std::size_t>(kPixelSide) * kPixelSide);
    ASSERT_EQ(dark.size(), lit.size());
    // The body's middle, well inside the 40-unit figure, is the model's, not the clear colour.
    ASSERT_GT(m_fRadius, 0.0f);
    const std::size_t nChest = PixelOf(m_vCentre);
    EXPECT_NE(lit[nChest] | 0xFF000000u, kPixelBackground) << std::hex << lit[nChest];
    // Beside it, far out to the side, the clear colour stays.
    EXPECT_EQ(lit[PixelOf(m_vCentre.Add(CVector3(1.2f * m_fRadius, 0.0f, 0.0f)))] | 0xFF000000u,
              kPixelBackground);
    // The model covers a good part of its column, and the sun makes it brighter.
    int nCovered = 0;
    long nLit = 0, nDark = 0;
    for (std::size_t i = 0; i < lit.size(); ++i) {
        if ((lit[i] | 0xFF000000u) == kPixelBackground) continue;
        ++nCovered;
        nLit += Brightness(lit[i]);
        nDark += Brightness(dark[i]);
    }
    EXPECT_GT(nCovered, static_cast<int>(kPixelSide * kPixelSide / 100)) << "pixels of the soldier";
    EXPECT_GT(nLit, nDark + nCovered * 30) << "the sun lights the soldier";
}

// Each kind of weapon in the soldier's hands has a shape of its own: seen from the front, the
// launcher over his shoulder covers more of the frame than the rifle, the rifle more than the
// grenade in his hand and the knife least; held as the rifle, each would cover as much as it.
TEST_F(GlSoldier, EachKindOfWeaponIsHeldInItsOwnShape) {
    // The rifle's stock lies under the body; seen from the side its length shows.
    m_renderer.m_matView.SetLookAt(m_vCentre.Add(CVector3(-3.0f * m_fRadius, 0.0f, 0.0f)), m_vCentre,
                                   CVector3(0.0f, 1.0f, 0.0f));
    const CVector3 vSun(1.0f, 1.0f, 1.0f), vAmbient(0.3f, 0.3f, 0.3f);
    auto covered = [&](const char* szCode) {
        const int nWeapon = soldier_test::WeaponNumberOf(szCode);
        EXPECT_GE(nWeapon, 0) << szCode;
        for (int n = 0; n < CChar::kWeaponRows; ++n) (void)m_char->ShowWeapon(n, 0);
        (void)m_char->ShowWeapon(nWeapon, 1);
        m_char->UpdateModel();
        (void)m_char->UpdateSkinning(0);
        const std::vector<std::uint32_t> frame =
            DrawSoldier(vSun, vAmbient, (std::string("soldier-holds-") + szCode).c_str());
        int n = 0;
        for (std::uint32_t c : frame) n += (c | 0xFF000000u) != kPixelBackground ? 1 : 0;
        return n;
    };
    const int nKnife = covered("DA02"), nGrenade = covered("DN01"), nRifle = covered("DF01"),
              nLauncher = covered("DJ01");
    EXPECT_GT(nLauncher, nRifle + 20) << "the launcher drawn as the rifle";
    EXPECT_GT(nRifle, nGrenade + 20) << "the grenade drawn as the rifle";
    EXPECT_GT(nRifle, nKnife + 20) << "the knife drawn as the rifle";
}

// What a demo branch's soldier fights with is seen in his hands from outside. Seen from his right,
// close to his right hand, each weapon of the branches' sets (knife, carbine, rifles, launcher,
// mine, grenade, healing kit, repair tool) changes a good number of pixels against the same
// soldier with nothing shown, many of them around the hand. A weapon whose number the models have
// no parts for (the carbine, the kit and the tool once stood at such numbers) leaves the frame as
// it was.
TEST_F(GlSoldier, EveryWeaponTheBranchesCarryIsSeenInHisHands) {
    // The drawn right hand, skinned with its bone as the figure stands.
    const CCharModel& model = *m_char->m_pModel;
    const int nHand = model.m_pMesh->FindBone("Bip01_R_Hand");
    ASSERT_GE(nHand, 0);
    const auto uHand = static_cast<std::size_t>(nHand);
    const CMatrix4 skin = model.m_pMesh->m_Bones[uHand]->m_InverseBindMatrix.Multiply(model.m_BoneMatrices[uHand]);
    const CVector4 h4 = skin.Multiply(CharAxisSwapMatrix())
                            .Multiply(model.m_WorldMatrix)
                            .Transform(CVector3(formats::kDemoSoldierRightHand[0], formats::kDemoSoldierRightHand[1],
                                                formats::kDemoSoldierRightHand[2])
                                           .Scale(formats::kDemoSoldierSize));
    const CVector3 vHand(h4.x, h4.y, h4.z);
    m_renderer.m_matView.SetLookAt(vHand.Add(CVector3(-1.2f * m_fRadius, 0.0f, 0.0f)), vHand,
                                   CVector3(0.0f, 1.0f, 0.0f));
    const CVector3 vSun(1.0f, 1.0f, 1.0f), vAmbient(0.3f, 0.3f, 0.3f);
    auto draw = [&](int nWeapon, const std::string& strName) {
        for (int n = 0; n < CChar::kWeaponRows; ++n) (void)m_char->ShowWeapon(n, 0);
        if (nWeapon >= 0) (void)m_char->ShowWeapon(nWeapon, 1);
        m_char->UpdateModel();
        (void)m_char->UpdateSkinning(0);
        return DrawSoldier(vSun, vAmbient, strName.c_str());
    };
    const std::vector<std::uint32_t> bare = draw(-1, "soldier-empty-hands");
    ASSERT_EQ(bare.size(), static_cast<std::size_t>(kPixelSide) * kPixelSide);
    // The hand itself is drawn there.
    const std::size_t nHandPixel = PixelOf(vHand);
    const int nHandX = static_cast<int>(nHandPixel % kPixelSide), nHandY = static_cast<int>(nHandPixel / kPixelSide);
    EXPECT_NE(bare[nHandPixel] | 0xFF000000u, kPixelBackground) << "no hand at " << nHandX << ", " << nHandY;
    constexpr int kNearHand = static_cast<int>(kPixelSide) / 4;
    auto differs = [](std::uint32_t a, std::uint32_t b) {
        int n = 0;
        for (int k = 0; k < 24; k += 8) {
            const int d = static_cast<int>((a >> k) & 0xFF) - static_cast<int>((b >> k) & 0xFF);
            n += d < 0 ? -d : d;
        }
        return n > 24;
    };
    for (const char* szCode : {"DA02", "DB01", "DC02", "DF01", "DG05", "DJ01", "DL01", "DN01", "DQ01", "DR01"}) {
        SCOPED_TRACE(szCode);
        const int nWeapon = soldier_test::WeaponNumberOf(szCode);
        const std::vector<std::uint32_t> held = draw(nWeapon, std::string("soldier-carries-") + szCode);
        ASSERT_EQ(held.size(), bare.size());
        int nChanged = 0, nAtHand = 0;
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (!differs(held[i], bare[i])) continue;
            ++nChanged;
            const int dx = static_cast<int>(i % kPixelSide) - nHandX, dy = static_cast<int>(i / kPixelSide) - nHandY;
            if (dx * dx + dy * dy <= kNearHand * kNearHand) ++nAtHand;
        }
        EXPECT_GT(nChanged, 40) << "weapon " << nWeapon << " draws little or nothing in his hands";
        EXPECT_GT(nAtHand, 20) << "weapon " << nWeapon << " is not at his hand";
    }
}

}  // namespace
