// The shadow map's bookkeeping on the recording device: missing targets refuse every operation
// without a device call, the ramp holds the depth codes, a pass always hands drawing back to the
// back buffer with the saved matrices, the held surfaces never block a reset, and the receiver
// stage carries the projection.
#include <kv/base/HResult.h>
#include <kv/d3dx8/D3DX8Math.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/shadow/ShadowMap.h"
#include "models/shadow/ShadowProjection.h"

namespace {

using texture_test::CInvalidCalls;

const CBoundBox kUnitBox(CVector3(-0.5f, -0.5f, -0.5f), CVector3(0.5f, 0.5f, 0.5f));
// Placed to the side as well as above, so the view towards the unit box is not vertical and the
// fitted matrices are not a special case.
const CVector3 kLight(3.0f, 10.0f, -4.0f);

CMatrix4 TranslationBy(float x, float y, float z) {
    CMatrix4 m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Both hold sixteen floats in the same order, so the bytes can be compared. This is stricter than
// comparing values, since 0 and -0 differ.
bool SameMatrix(const D3DMATRIX& a, const CMatrix4& b) {
    return std::memcmp(&a, b.m, sizeof(b.m)) == 0;
}

// Every test starts inside an open scene and is expected to leave one open. Present closes and
// reopens it, and a test that ends the scene itself, as the reset test does, begins a new one.
// BackBuffer and Level0 return pointers meant for identity checks and pixel reads, which the
// caller does not release.
class ShadowMapRecord : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    }
    void TearDown() override {
        (void)m_renderer.EndScene();
        // The kept surfaces are let go before the base fixture takes its turn, so none of them is
        // still held while it tears down.
        m_levels.clear();
        texture_test::RecordRendererTest::TearDown();
    }
    // Presenting happens between scenes, so the open one is closed first and a new one begun for
    // whatever the test draws next.
    void Present() {
        ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
        ASSERT_EQ(Dev()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    }
    IDirect3DSurface8* BackBuffer() {
        IDirect3DSurface8* p = nullptr;
        EXPECT_EQ(Dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &p), D3D_OK);
        if (p) p->Release();  // the device keeps it alive; only its identity is compared
        return p;
    }
    // Level 0 of the texture, kept alive by the fixture so that its identity stays comparable.
    IDirect3DSurface8* Level0(CTexture* pTexture) {
        // Each CSurface sits in its own heap object, so growing the vector neither moves nor
        // copies one that is already in use.
        m_levels.push_back(std::make_unique<CSurface>());
        EXPECT_EQ(pTexture->GetSurfaceLevel(0, m_levels.back().get()), D3D_OK);
        return m_levels.back()->m_pSurface;
    }
    // The shape does not matter here. The call puts a draw into the log, so that the state, target
    // and textures of that moment can be inspected; the point pass test uses it for both the
    // caster and the receiver.
    void DrawCaster() {
        const float tri[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        (void)m_renderer.SetVertexShader(D3DFVF_XYZ);
        ASSERT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(tri[0])), D3D_OK);
    }

    std::vector<std::unique_ptr<CSurface>> m_levels;
};

TEST_F(ShadowMapRecord, QualityTakesOnlyTheThreeTargets) {
    CShadowMap map;
    // The rows run in order on one map, and nKept is what the previous accepted value left behind:
    // after 2 is taken, 3 and -1 are refused and 2 stays, and after 1 is taken, 1000 leaves 1.
    const struct {
        int nAsked, nResult, nKept;
    } cases[] = {{2, 1, 2}, {3, -1, 2}, {-1, -1, 2}, {0, 1, 0}, {1, 1, 1}, {1000, -1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nAsked);
        EXPECT_EQ(map.SetQuality(c.nAsked), c.nResult);
        EXPECT_EQ(map.GetQuality(), c.nKept);
    }
}

TEST_F(ShadowMapRecord, WithoutTargetsEveryOperationRefusesWithoutADeviceCall) {
    CShadowMap map;
    // RestoreTargets has no size parameter. It depends on the size an earlier Create stored, so on
    // a new map it must refuse.
    EXPECT_EQ(map.RestoreTargets(&m_renderer), -1) << "no size stored yet";
    // Kept as a list of closures so that the same five operations can be tried in both states
    // without targets: before Create and after ReleaseTargets.
    const std::vector<std::pair<const char*, std::function<int()>>> ops = {
        {"BeginFromPoint", [&] { return map.BeginFromPoint(&m_renderer, kLight, CMatrix4(), kUnitBox); }},
        {"EndFromPoint", [&] { return map.EndFromPoint(&m_renderer); }},
        {"EndFromDirection", [&] { return map.EndFromDirection(&m_renderer); }},
        {"BeginFromDirection",
         [&] { return map.BeginFromDirection(&m_renderer, CVector3(0, -1, 0), kUnitBox); }},
        {"SetReceiverStage", [&] { return map.SetReceiverStage(&m_renderer); }},
    };
    auto expectRefused = [&](const char* szWhen) {
        for (const auto& [szName, op] : ops) {
            SCOPED_TRACE(std::string(szName) + " " + szWhen);
            // Counted anew for each operation, so a stray device call is blamed on the one that
            // made it.
            const size_t nCalls = m_pLog->Calls().size();
            EXPECT_EQ(op(), -1);
            EXPECT_EQ(m_pLog->Calls().size(), nCalls);
        }
    };
    expectRefused("before Create");

    // Width and height differ on purpose: if the stored size came back swapped or squared, the
    // checks after RestoreTargets would catch it.
    ASSERT_EQ(map.Create(&m_renderer, 64, 32), 1);
    ASSERT_EQ(map.ReleaseTargets(), 1);
    EXPECT_EQ(platform::d3d::AuditResources(Dev()).nLive, 0);
    expectRefused("after ReleaseTargets");

    ASSERT_EQ(map.RestoreTargets(&m_renderer), 1);
    D3DSURFACE_DESC desc{};
    ASSERT_NE(map.GetMainTarget(), nullptr);
    ASSERT_EQ(map.GetMainTarget()->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 32u);
    // A render target has to live in the default pool, and that pool must be emptied before a
    // device reset. This is why the release and restore pair exists.
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    // All quality targets are restored, not just the selected one, so SetQuality can switch
    // between them without creating anything.
    for (int q = 0; q < CShadowMap::kQualityCount; ++q) {
        ASSERT_EQ(map.GetQualityTarget(q)->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, static_cast<UINT>(CShadowMap::kQualitySize[q]));
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    }
    // A complete pass after the restore shows that the refusals above came from the missing
    // targets and left no lasting mark on the map.
    EXPECT_EQ(map.BeginFromPoint(&m_renderer, kLight, CMatrix4(), kUnitBox), 1);
    EXPECT_EQ(map.EndFromPoint(&m_renderer), 1);
    EXPECT_EQ(map.SetReceiverStage(&m_renderer), 1);
}

// Here the targets exist, so the refusal has another ground: no Begin has saved a target or
// matrices, and there is nothing to hand back.
TEST_F(ShadowMapRecord, AnEndWithoutItsBeginChangesNothing) {
    CShadowMap map;
    (void)map.Create(&m_renderer, 32, 32);
    const size_t nCalls = m_pLog->Calls().size();
    EXPECT_EQ(map.EndFromPoint(&m_renderer), -1);
    EXPECT_EQ(m_pLog->Calls().size(), nCalls);
}

TEST_F(ShadowMapRecord, RampHoldsTheElevenBitDepthCodes) {
    CShadowMap map;
    (void)map.Create(&m_renderer, 32, 32);
    CTexture* pRamp = map.GetRampTexture();
    ASSERT_NE(pRamp, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(pRamp->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2048u);
    EXPECT_EQ(desc.Height, 1u);
    // A managed texture survives a device reset and can be locked, which the read-only lock below
    // depends on.
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(pRamp->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The texture is one row high, so texels can be indexed directly and the pitch plays no part.
    const auto* pTexels = static_cast<const uint32_t*>(locked.pBits);
    // The low eight bits of the texel index go into red and the upper three into the top bits of
    // green. Texel 257 is 1 * 256 + 1, which gives red 0x01 and green 0x20, and 1024 has upper
    // bits 4, so green is 4 * 0x20 = 0x80. The last texel, 2047, fills both and gives 0x00FFE000.
    const struct {
        unsigned nTexel;
        uint32_t nColour;
    } cases[] = {{0, 0x00000000u},   {1, 0x00010000u},    {255, 0x00FF0000u}, {256, 0x00002000u},
                 {257, 0x00012000u}, {1024, 0x00008000u}, {2047, 0x00FFE000u}};
    for (const auto& c : cases) EXPECT_EQ(pTexels[c.nTexel], c.nColour) << "texel " << c.nTexel;
    (void)pRamp->UnlockRect(0);
    // The lock above must be paired with its unlock, or the audit would count it as outstanding.
    EXPECT_EQ(platform::d3d::AuditResources(Dev()).nOutstandingLocks, 0);
}

// Runs one whole frame in the order the map needs: Begin, the caster, End, SetReceiverStage, the
// receivers, ResetShadowStage. Everything is then checked from the log, draw by draw, because the
// device's current state no longer shows what held during an earlier draw.
TEST_F(ShadowMapRecord, PointPassDrawsIntoTheTargetsAndHandsBackTheBackBuffer) {
    CShadowMap map;
    (void)map.Create(&m_renderer, 256, 256);
    // Quality 2 is chosen explicitly, so the receiver's texture can be compared with that one
    // target further down.
    ASSERT_EQ(map.SetQuality(2), 1);
    CMatrix4 camera;
    camera.SetLookAt(CVector3(0, 5, -10), CVector3(0, 0, 0), CVector3(0, 1, 0));
    CMatrix4 projection;
    projection.SetPerspectiveFov(1.0f, 0.75f, 1.0f, 500.0f);
    // Set before Begin so that the pass has camera matrices to save. They differ from the light's,
    // so a pass that failed to put them back would show up at the receiver's draw.
    ASSERT_EQ(m_renderer.SetTransform(D3DTS_VIEW, &camera), D3D_OK);
    ASSERT_EQ(m_renderer.SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);

    ASSERT_EQ(map.BeginFromPoint(&m_renderer, kLight, TranslationBy(1, 0, 2), kUnitBox), 1);
    DrawCaster();
    ASSERT_EQ(map.EndFromPoint(&m_renderer), 1);
    EXPECT_FALSE(map.IsHoldingTargets());
    ASSERT_EQ(map.SetReceiverStage(&m_renderer), 1);
    DrawCaster();  // a receiver
    ASSERT_EQ(map.ResetShadowStage(&m_renderer), 1);
    Present();

    // Receives the number of the offending present for the failure message.
    size_t nPresent = 0;
    EXPECT_TRUE(m_pLog->TargetsRestoredBeforeEachPresent(&nPresent)) << "Present #" << nPresent;
    // caster, nine softening quads, the border lines, the receiver
    ASSERT_EQ(m_pLog->DrawCount(), 12u);

    const platform::d3d::CDeviceState& caster = m_pLog->StateAtDraw(0).state;
    // Surfaces of texture levels are made per request, so targets are told apart by identity
    // within the pass: the caster, the softening and the receiver each draw somewhere else.
    const IDirect3DSurface8* pMain = m_pLog->RenderTargetAtDraw(0);
    const IDirect3DSurface8* pQuality = m_pLog->RenderTargetAtDraw(1);
    EXPECT_NE(pMain, BackBuffer());
    EXPECT_NE(pQuality, BackBuffer());
    EXPECT_NE(pMain, pQuality);
    EXPECT_TRUE(SameMatrix(caster.view, map.m_frustum.view));
    EXPECT_TRUE(SameMatrix(caster.projection, map.m_frustum.projection));
    // A white texture factor, selected as the sole colour source below, makes the silhouette white
    // whatever colour the caster's vertices or textures have.
    EXPECT_EQ(caster.rs[D3DRS_TEXTUREFACTOR], 0xFFFFFFFFu);
    EXPECT_EQ(caster.tss[0][D3DTSS_COLORARG1], D3DTA_TFACTOR);
    EXPECT_EQ(caster.tss[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_SELECTARG1));
    EXPECT_EQ(caster.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE));
    // One and inverse source alpha: a caster pixel with alpha 1 replaces what was there. Since a
    // silhouette needs no depth order, the depth test is off.
    EXPECT_EQ(caster.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(caster.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(caster.rs[D3DRS_ZENABLE], static_cast<DWORD>(FALSE));

    // The softening reads the main target as its texture and writes the quality target. No draw
    // may have the same surface as both source and destination.
    for (size_t k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(k).state;
        EXPECT_EQ(m_pLog->Draw(k).type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(m_pLog->Draw(k).nPrimitives, 2u);
        EXPECT_EQ(m_pLog->RenderTargetAtDraw(k), pQuality);
        EXPECT_EQ(m_pLog->TexturesAtDraw(k)[0], map.GetMainTarget()->m_pTexture);
        EXPECT_EQ(s.fvf, 0x144u);
        // With clamping, a sample beyond the edge repeats the edge texel and does not pick up the
        // opposite side of the silhouette.
        EXPECT_EQ(s.tss[0][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_CLAMP));
        EXPECT_EQ(s.tss[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE));
        EXPECT_EQ(s.tss[0][D3DTSS_ALPHAOP], static_cast<DWORD>(D3DTOP_MODULATE));
        EXPECT_EQ(s.rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
        // Blending stays on, so the quads pile up over each other and none overwrites the one
        // before.
        EXPECT_EQ(s.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    }
    const platform::d3d::CDeviceState& border = m_pLog->StateAtDraw(10).state;
    EXPECT_EQ(m_pLog->Draw(10).type, D3DPT_LINESTRIP);
    // Four segments in one strip form a closed rectangle, enough for all four sides in a single
    // draw.
    EXPECT_EQ(m_pLog->Draw(10).nPrimitives, 4u);
    EXPECT_EQ(m_pLog->RenderTargetAtDraw(10), pQuality);
    EXPECT_EQ(m_pLog->TexturesAtDraw(10)[0], nullptr);
    // One and zero overwrite the pixels without blending. The receiver stage clamps its
    // coordinates, so whatever lies outside the light's view repeats this border; a border that
    // kept some silhouette would smear it across the scene.
    EXPECT_EQ(border.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(border.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ZERO));

    // The receiver: back on the back buffer with the camera's matrices and the projected stage.
    const platform::d3d::CDeviceState& receiver = m_pLog->StateAtDraw(11).state;
    EXPECT_EQ(m_pLog->RenderTargetAtDraw(11), BackBuffer());
    EXPECT_TRUE(SameMatrix(receiver.view, camera));
    EXPECT_TRUE(SameMatrix(receiver.projection, projection));
    EXPECT_TRUE(SameMatrix(receiver.world, CMatrix4()));
    // The expected matrix uses the camera's view, not the light's. SetReceiverStage therefore has
    // to come after EndFromPoint, once the saved view is back on the renderer.
    EXPECT_TRUE(SameMatrix(receiver.texture[0], ReceiverTextureMatrix(camera, map.m_frustum)));
    EXPECT_EQ(m_pLog->TexturesAtDraw(11)[0], map.GetQualityTarget(2)->m_pTexture);
    EXPECT_EQ(receiver.tss[0][D3DTSS_TEXCOORDINDEX], D3DTSS_TCI_CAMERASPACEPOSITION);
    EXPECT_EQ(receiver.tss[0][D3DTSS_TEXTURETRANSFORMFLAGS],
              static_cast<DWORD>(D3DTTFF_COUNT3 | D3DTTFF_PROJECTED));
    EXPECT_EQ(receiver.tss[0][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(receiver.tss[0][D3DTSS_ADDRESSV], static_cast<DWORD>(D3DTADDRESS_CLAMP));
    // Less-or-equal lets a receiver that is drawn a second time at the same depth pass the depth
    // test.
    EXPECT_EQ(receiver.rs[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_LESSEQUAL));
    EXPECT_EQ(receiver.rs[D3DRS_ZENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(receiver.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));

    // Read from the device after ResetShadowStage. Generated coordinates, projection or clamping
    // left on stage 0 would distort the next ordinary textured draw.
    DWORD v = 0;
    ASSERT_EQ(Dev()->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &v), D3D_OK);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTTFF_DISABLE));
    ASSERT_EQ(Dev()->GetTextureStageState(0, D3DTSS_ADDRESSV, &v), D3D_OK);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTADDRESS_WRAP));
    ASSERT_EQ(Dev()->GetTextureStageState(0, D3DTSS_TEXCOORDINDEX, &v), D3D_OK);
    EXPECT_EQ(v, 0u);
}

TEST_F(ShadowMapRecord, HeldSurfacesNeverBlockAReset) {
    // Each value is a moment at which the map may be interrupted. All four go through one Begin
    // first; three of them then release with a pass still open.
    enum class EStop { AfterEnd, BetweenBeginAndEnd, AfterTwoBegins, AfterDirectionBegin };
    for (EStop eStop :
         {EStop::AfterEnd, EStop::BetweenBeginAndEnd, EStop::AfterTwoBegins, EStop::AfterDirectionBegin}) {
        SCOPED_TRACE(static_cast<int>(eStop));
        {
            // The inner braces end the map's life before the audit at the foot of the loop, so the
            // audit sees what the destructor left.
            CShadowMap map;
            (void)map.Create(&m_renderer, 64, 64);
            ASSERT_EQ(map.BeginFromPoint(&m_renderer, kLight, CMatrix4(), kUnitBox), 1);
            if (eStop == EStop::AfterEnd) {
                ASSERT_EQ(map.EndFromPoint(&m_renderer), 1);
            } else if (eStop == EStop::AfterTwoBegins) {
                ASSERT_EQ(map.BeginFromPoint(&m_renderer, kLight, CMatrix4(), kUnitBox), 1);
            } else if (eStop == EStop::AfterDirectionBegin) {
                // The two kinds of pass are mixed here: a direction pass starts while the point
                // pass is still open.
                ASSERT_EQ(map.BeginFromDirection(&m_renderer, CVector3(0, -1, 0), kUnitBox), 1);
            }

            // While a target lives the device refuses to reset.
            ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
            D3DPRESENT_PARAMETERS pp = texture_test::RecordDeviceParameters();
            EXPECT_NE(Dev()->Reset(&pp), D3D_OK);
            (void)CInvalidCalls::Take();

            ASSERT_EQ(map.ReleaseTargets(), 1);
            // ReleaseTargets must drop the surfaces saved by an open pass as well as the textures;
            // one leftover reference would be enough for the reset to fail again.
            EXPECT_FALSE(map.IsHoldingTargets());
            EXPECT_EQ(platform::d3d::AuditResources(Dev()).nDefaultPoolAlive, 0);
            // Reset may write into its parameters, so they are filled in afresh after the refused
            // attempt.
            pp = texture_test::RecordDeviceParameters();
            EXPECT_EQ(Dev()->Reset(&pp), D3D_OK);
            ASSERT_EQ(map.RestoreTargets(&m_renderer), 1);
            // Reopens the scene that was ended before the reset, so the pass below, the next round
            // and TearDown find one open.
            ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
            EXPECT_EQ(map.BeginFromPoint(&m_renderer, kLight, CMatrix4(), kUnitBox), 1);
            EXPECT_EQ(map.EndFromPoint(&m_renderer), 1);
        }
        EXPECT_EQ(platform::d3d::AuditResources(Dev()).nLive, 0) << "the destructor releases everything";
    }
}

// The second Begin finds a shadow target already set. If it saved that one as the target to return
// to, the final End would leave drawing pointed at the shadow map and not at the back buffer.
TEST_F(ShadowMapRecord, TwoBeginsStillEndOnTheBackBuffer) {
    CShadowMap map;
    (void)map.Create(&m_renderer, 64, 64);
    ASSERT_EQ(map.BeginFromPoint(&m_renderer, kLight, CMatrix4(), kUnitBox), 1);
    ASSERT_EQ(map.BeginFromDirection(&m_renderer, CVector3(1, -1, 0), kUnitBox), 1);
    ASSERT_EQ(map.BeginFromPoint(&m_renderer, kLight, CMatrix4(), kUnitBox), 1);
    ASSERT_EQ(map.EndFromPoint(&m_renderer), 1);
    Present();
    EXPECT_TRUE(m_pLog->TargetsRestoredBeforeEachPresent());
    CSurface target;
    // Asks for the target that is current now, as a check on the end state that does not depend on
    // the log.
    ASSERT_EQ(m_renderer.GetRenderTarget(&target), D3D_OK);
    EXPECT_EQ(target.m_pSurface, BackBuffer());
}

TEST_F(ShadowMapRecord, DirectionPassClearsToTheFarthestCodeAndFitsAnOrthographicBox) {
    CShadowMap map;
    (void)map.Create(&m_renderer, 64, 64);
    const CBoundBox box(CVector3(-2, 0, -1), CVector3(4, 3, 5));
    // Already of unit length: 0.36 + 0.64 = 1.
    const CVector3 vDirection(0.6f, -0.8f, 0.0f);
    ASSERT_EQ(map.BeginFromDirection(&m_renderer, vDirection, box), 1);

    // The clear: colour and depth together, to the farthest code.
    const std::vector<platform::d3d::CCallRecord>& calls = m_pLog->Calls();
    const platform::d3d::CCallRecord* pClear = nullptr;
    // Runs through the whole log and keeps the last match, so an earlier clear cannot be mistaken
    // for the one Begin issued.
    for (const auto& c : calls)
        if (std::strcmp(c.szMethod, "Clear") == 0) pClear = &c;
    ASSERT_NE(pClear, nullptr);
    EXPECT_EQ(pClear->a, static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    // The same value as the ramp's last texel, 2047, so a pixel no caster touches reads as the
    // greatest depth.
    EXPECT_EQ(pClear->b, 0x00FFE000u);
    std::vector<uint32_t> px;
    UINT w = 0, h = 0;
    ASSERT_TRUE(platform::d3d::ReadSurfacePixels(const_cast<IDirect3DSurface8*>(Level0(map.GetMainTarget())),
                                                 px, w, h));
    ASSERT_EQ(px.size(), 64u * 64u);
    for (uint32_t p : px) ASSERT_EQ(p, 0x00FFE000u);
    // The pass needs a depth buffer of its own that fits the main target, and here it is as wide
    // as the target's 64 pixels.
    CSurface depth;
    ASSERT_EQ(m_renderer.GetDepthStencilSurface(&depth), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(depth.m_pSurface->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_D16);
    EXPECT_EQ(desc.Width, 64u);

    // Every corner lands inside the target, the widest at 1 / 1.05 of it on its axis.
    float fMx = 0, fMy = 0, fMz = 0;
    const CMatrix4 toClip = map.m_frustum.view.Multiply(map.m_frustum.projection);
    for (int i = 0; i < 8; ++i) {
        const CVector3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                              (i & 4) ? box.max.z : box.min.z);
        const CVector4 p = toClip.Transform(corner);
        // An orthographic projection leaves w at 1, so the clip values can be compared without a
        // division.
        EXPECT_FLOAT_EQ(p.w, 1.0f);
        fMx = std::fmax(fMx, std::fabs(p.x));
        fMy = std::fmax(fMy, std::fabs(p.y));
        fMz = std::fmax(fMz, std::fabs(p.z));
        EXPECT_GE(p.z, 0.0f) << "the eye stands behind the whole box";
    }
    // The fit widens the extents by 5 percent, so the outermost corner lands at 1 / 1.05, about
    // 0.952. On z the range starts at zero, and the farthest corner lands at that value.
    EXPECT_NEAR(fMx, 1.0f / 1.05f, 1e-4f);
    EXPECT_NEAR(fMy, 1.0f / 1.05f, 1e-4f);
    EXPECT_NEAR(fMz, 1.0f / 1.05f, 1e-4f);
    // The projection is the library's own orthographic matrix for the fitted extents.
    float fVx = 0, fVy = 0, fVz = 0;
    // Measures the box again in the light's view, before the projection, to get the extents from
    // which the expected matrix is built.
    for (int i = 0; i < 8; ++i) {
        const CVector4 p = map.m_frustum.view.Transform(CVector3((i & 1) ? box.max.x : box.min.x,
                                                                 (i & 2) ? box.max.y : box.min.y,
                                                                 (i & 4) ? box.max.z : box.min.z));
        fVx = std::fmax(fVx, std::fabs(p.x));
        fVy = std::fmax(fVy, std::fabs(p.y));
        fVz = std::fmax(fVz, std::fabs(p.z));
    }
    D3DXMATRIX ortho;
    // The width is twice the half extent times 1.05, hence 2.1; depth runs from 0 at the eye to
    // 1.05 times the farthest corner. The comparison below is byte for byte, so even the order of
    // these multiplications matters.
    D3DXMatrixOrthoLH(&ortho, 2.1f * fVx, 2.1f * fVy, 0.0f, 1.05f * fVz);
    EXPECT_TRUE(SameMatrix(ortho, map.m_frustum.projection));

    ASSERT_EQ(map.EndFromDirection(&m_renderer), 1);
    Present();
    EXPECT_TRUE(m_pLog->TargetsRestoredBeforeEachPresent());
}

// A box without extent along an axis would make an orthographic scale divide by zero, and a zero
// direction gives the view nothing to look along. Begin must still succeed in each case, not
// refuse.
TEST_F(ShadowMapRecord, FlatAndEmptyBoxesAlongADirectionStayFinite) {
    CShadowMap map;
    (void)map.Create(&m_renderer, 64, 64);
    const struct {
        const char* szName;
        CBoundBox box;
        CVector3 vDirection;
    } cases[] = {
        {"zero box", CBoundBox(CVector3(1, 2, 3), CVector3(1, 2, 3)), CVector3(0, -1, 0)},
        {"flat box seen edge-on", CBoundBox(CVector3(-1, 0, -1), CVector3(1, 0, 1)), CVector3(1, 0, 0)},
        {"straight down", CBoundBox(CVector3(-1, -1, -1), CVector3(1, 1, 1)), CVector3(0, -1, 0)},
        {"no direction", CBoundBox(CVector3(-1, -1, -1), CVector3(1, 1, 1)), CVector3(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        ASSERT_EQ(map.BeginFromDirection(&m_renderer, c.vDirection, c.box), 1);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                EXPECT_TRUE(std::isfinite(map.m_frustum.view.m[r][k]));
                EXPECT_TRUE(std::isfinite(map.m_frustum.projection.m[r][k]));
            }
        // Ends each pass before the next row starts, because all rows share one map.
        ASSERT_EQ(map.EndFromDirection(&m_renderer), 1);
    }
}

}  // namespace
