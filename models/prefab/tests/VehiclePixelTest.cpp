// Real pixels (gl backend on llvmpipe, offscreen SDL): the demo car's body with its four wheels
// attached through a part model batch, seen from below and from the side, before and after the
// front wheels' bones are turned by SetBoneMatrix: the tyres are round, and the turned one's hub
// plate goes round with it. And the flag prefab at 0 s and 0.5 s: its cloth swings away from the far end of its rest
// place. The frames are left in test-output/vehicle/ for review.
#include <kv/d3d8/D3D8.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/Path.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/anim/tests/RecordStream.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "models/part/PartModelBatch.h"
#include "models/prefab/PrefabMesh.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace {

using texture_test::CInvalidCalls;

constexpr UINT kSize = 96;

class GlVehicle : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvVehiclePixelTest", kSize, D3DFMT_D16));
    }
    void TearDown() override {
        for (const std::string& s : CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
    }

    // An orthographic view from eye towards at, 8 units across and 40 deep times fScale.
    void BeginFrame(CVector3 eye, CVector3 at, CVector3 up, float fScale = 1.0f) {
        CMatrix4 view;
        view.SetLookAt(eye, at, up);
        CMatrix4 projection;
        projection.SetOrthoOffCenter(-4.0f * fScale, -4.0f * fScale, 4.0f * fScale, 4.0f * fScale, 1.0f,
                                     40.0f * fScale);
        m_toClip = view.Multiply(projection);
        EXPECT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0),
                  D3D_OK);
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        (void)m_renderer.SetTransform(D3DTS_VIEW, &view);
        (void)m_renderer.SetTransform(D3DTS_PROJECTION, &projection);
        (void)m_renderer.SetRenderState(D3DRS_LIGHTING, FALSE);
    }

    // Ends the scene, saves the frame as name.bmp and returns its pixels.
    std::vector<std::uint32_t> EndFrame(const char* szName) {
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        std::vector<std::uint32_t> px;
        IDirect3DSurface8* pBack = nullptr;
        EXPECT_EQ(m_renderer.m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::d3d::ReadSurfacePixels(pBack, px, w, h));
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "vehicle";
        std::filesystem::create_directories(dir, ec);
        EXPECT_EQ(D3DXSaveSurfaceToFileA(
                      platform::fs::NativeToWindows((dir / (std::string(szName) + ".bmp")).string()).c_str(),
                      D3DXIFF_BMP, pBack, nullptr, nullptr),
                  D3D_OK);
        if (pBack) pBack->Release();
        return px;
    }

    bool Covered(const std::vector<std::uint32_t>& frame, CVector3 p) const {
        const CVector4 clip = m_toClip.Transform(p);
        const int px = static_cast<int>((clip.x + 1.0f) * 0.5f * kSize);
        const int py = static_cast<int>((1.0f - clip.y) * 0.5f * kSize);
        if (px < 0 || py < 0 || px >= static_cast<int>(kSize) || py >= static_cast<int>(kSize)) return false;
        return (frame.at(static_cast<std::size_t>(py) * kSize + static_cast<std::size_t>(px)) & 0xFFFFFFu) !=
               0;
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CMatrix4 m_toClip;
};

std::unique_ptr<CPartMesh> LoadPart(const formats::PartMeshDesc& desc) {
    auto mesh = std::make_unique<CPartMesh>();
    anim_test::CRecordStream stream(formats::PartMeshBytes(desc));
    EXPECT_EQ(mesh->Load(stream.File(), nullptr, nullptr), 1);
    return mesh;
}

TEST_F(GlVehicle, TurnedWheelBoneShowsTheWheelTurned) {
    constexpr float k = formats::kDemoCarScale;  // every length of the demo car's meshes
    auto bodyMesh = LoadPart(formats::MakeDemoCarBody());
    auto wheelMesh = LoadPart(formats::MakeDemoCarWheel());
    CPartModel body(bodyMesh.get());
    // The body stored in its own frame (x up) stands upright through its rest matrix, as its unit
    // draws it; the wheels take only their mounts' places.
    const formats::Matrix16 rest = formats::DemoCarBodyRest();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) body.m_WorldMatrix.m[r][c] = rest[static_cast<std::size_t>(r * 4 + c)];
    std::vector<std::unique_ptr<CPartModel>> wheels;
    CPartModelBatch batch(&m_renderer, 10000, 20000);
    (void)batch.SetModelVisible(static_cast<std::int16_t>(batch.AddModel(&body)), 1);
    for (const char* szMount : formats::kDemoCarWheelBones) {
        wheels.push_back(std::make_unique<CPartModel>(wheelMesh.get()));
        (void)batch.SetModelVisible(static_cast<std::int16_t>(batch.AddModel(wheels.back().get())), 1);
        ASSERT_EQ(batch.AddAttachment(wheels.back().get(), "Wheel", &body, szMount, 1), 1);
    }
    int nVertices = 0;
    int nIndices = 0;
    batch.CountGeometry(&nVertices, &nIndices);
    batch.m_nVertexCapacity = nVertices + 1000;
    batch.m_nIndexCapacity = nIndices + 1000;
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    // From below, looking up, so the hull hides no wheel, the whole car or close to the front right
    // wheel; and from the right, level with that wheel's axle and close, so its side shows whole
    // (the car and the views times its scale).
    const CVector3 frontRight(0.9f * k, 0.4f * k, 1.3f * k);
    enum class EView { Below, BelowWheel, Side };
    auto frame = [&](const char* szName, EView view) {
        batch.UpdateModels();
        EXPECT_EQ(batch.UpdateVertices(0), 1);
        if (view == EView::Side)
            BeginFrame(frontRight.Add(CVector3(10 * k, 0, 0)), frontRight, CVector3(0, 1, 0), 0.25f * k);
        else if (view == EView::BelowWheel)
            BeginFrame(frontRight.Add(CVector3(0, -10 * k, 0)), frontRight, CVector3(0, 0, 1), 0.25f * k);
        else
            BeginFrame(CVector3(0, -10 * k, 0), CVector3(0, 0, 0), CVector3(0, 0, 1), k);
        EXPECT_GT(batch.Render(&m_renderer, -1), 0);
        return EndFrame(szName);
    };
    // From the side the wheel is round, turned or not: covered 0.3 from its axle all round, and
    // not 0.47 away below the hull on the diagonals, where a square tyre's corners (0.57) reach.
    auto expectRound = [&](const std::vector<std::uint32_t>& side) {
        for (int nQuarter = 0; nQuarter < 4; ++nQuarter) {
            const float fy = nQuarter < 2 ? -1.0f : 1.0f, fz = nQuarter % 2 == 0 ? -1.0f : 1.0f;
            EXPECT_TRUE(Covered(side, frontRight.Add(CVector3(0, 0.21f * fy * k, 0.21f * fz * k))))
                << "quarter " << nQuarter;
            if (fy < 0.0f) {
                EXPECT_FALSE(Covered(side, frontRight.Add(CVector3(0, -0.33f * k, 0.33f * fz * k))))
                    << "quarter " << nQuarter << ": a corner of the tyre";
            }
        }
    };
    // The hub plate stands out beside the tyre, above its axle: seen from below it hides behind
    // the tread's outline, and turned it reaches out beside the tread.
    auto coveredCount = [](const std::vector<std::uint32_t>& frame) {
        return std::count_if(frame.begin(), frame.end(), [](std::uint32_t c) { return (c & 0xFFFFFFu) != 0; });
    };
    expectRound(frame("car_wheel_side", EView::Side));
    const auto nBelowStraight = coveredCount(frame("car_wheel_below", EView::BelowWheel));
    const std::vector<std::uint32_t> straight = frame("car_wheels_straight", EView::Below);
    // The front wheels turned by 45 degrees about their axles, as the physics turns them.
    CMatrix4 turn = CMatrix4::Identity();
    const float c = std::cos(0.785398f), s = std::sin(0.785398f);
    turn.m[1][1] = c;
    turn.m[1][2] = s;
    turn.m[2][1] = -s;
    turn.m[2][2] = c;
    ASSERT_EQ(wheels[0]->SetBoneMatrix(0, turn), 1);
    ASSERT_EQ(wheels[1]->SetBoneMatrix(0, turn), 1);
    expectRound(frame("car_wheel_side_turned", EView::Side));
    EXPECT_GT(coveredCount(frame("car_wheel_below_turned", EView::BelowWheel)), nBelowStraight + 5)
        << "the turned wheel's hub plate";
    const std::vector<std::uint32_t> turned = frame("car_wheel_turned", EView::Below);
    ASSERT_EQ(straight.size(), static_cast<std::size_t>(kSize * kSize));
    // Both show the hull and every wheel's centre from below.
    for (const CVector3& p : {CVector3(0, 0, 0), CVector3(-0.95f * k, 0, 1.3f * k),
                              CVector3(0.95f * k, 0, 1.3f * k), CVector3(-0.95f * k, 0, -1.3f * k)}) {
        EXPECT_TRUE(Covered(straight, p)) << p.x << " " << p.z;
        EXPECT_TRUE(Covered(turned, p)) << p.x << " " << p.z;
    }
}

// The hull is a closed box wound to show its outside: seen from within (the view's near plane
// inside it), its walls face away and are not drawn, so beside the seat, the dash and the glass
// the view ahead shows nothing of it; an inside-out hull would show its front wall there, as it
// shows its far walls through the missing near one from behind.
TEST_F(GlVehicle, TheHullShowsItsOutsideOnly) {
    constexpr float k = formats::kDemoCarScale;
    auto bodyMesh = LoadPart(formats::MakeDemoCarBody());
    CPartModel body(bodyMesh.get());
    const formats::Matrix16 rest = formats::DemoCarBodyRest();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) body.m_WorldMatrix.m[r][c] = rest[static_cast<std::size_t>(r * 4 + c)];
    CPartModelBatch batch(&m_renderer, 10000, 20000);
    (void)batch.SetModelVisible(static_cast<std::int16_t>(batch.AddModel(&body)), 1);
    int nVertices = 0;
    int nIndices = 0;
    batch.CountGeometry(&nVertices, &nIndices);
    batch.m_nVertexCapacity = nVertices + 1000;
    batch.m_nIndexCapacity = nIndices + 1000;
    ASSERT_EQ(batch.CreateBuffers(&m_renderer), 1);
    batch.UpdateModels();
    EXPECT_EQ(batch.UpdateVertices(0), 1);
    auto frame = [&](const char* szName, CVector3 eye, CVector3 at) {
        BeginFrame(eye, at, CVector3(0, 1, 0), 0.25f * k);
        EXPECT_GT(batch.Render(&m_renderer, -1), 0);
        return EndFrame(szName);
    };
    // From behind, outside: the rear wall covers the hull's outline.
    const std::vector<std::uint32_t> behind =
        frame("car_hull_behind", CVector3(0, 0.8f * k, -10 * k), CVector3(0, 0.8f * k, 0));
    const CVector3 lowLeft(-0.5f * k, 0.55f * k, 1.9f * k);
    EXPECT_TRUE(Covered(behind, CVector3(-0.5f * k, 0.55f * k, -2.0f * k))) << "the rear wall";
    // From within, by the seat, looking ahead: low on the left there is only the front wall.
    const std::vector<std::uint32_t> within =
        frame("car_hull_within", CVector3(0, 0.8f * k, -1.5f * k), CVector3(0, 0.8f * k, 0));
    EXPECT_FALSE(Covered(within, lowLeft)) << "the front wall seen from within: the hull is inside out";
}

TEST_F(GlVehicle, FlagClothWavesBetweenFrames) {
    CPrefabMesh flag;
    anim_test::CRecordStream stream(formats::PrefabBytes(formats::MakeDemoFlag(1)));
    ASSERT_EQ(flag.Load(stream.File(), &m_renderer, nullptr), 1);
    auto frame = [&](const char* szName) {
        EXPECT_EQ(flag.Animate(), 1);
        EXPECT_EQ(flag.UpdateVertices(0), 1);
        // From the front: the cloth stands in the drawn x-y plane, its pole at x = 0.
        BeginFrame(CVector3(0.75f, 2.0f, -10.0f), CVector3(0.75f, 2.0f, 0.0f), CVector3(0, 1, 0));
        EXPECT_GT(flag.Render(&m_renderer), 0);
        return EndFrame(szName);
    };
    const std::vector<std::uint32_t> rest = frame("flag_0s");
    ASSERT_EQ(flag.AdvanceTime(0.5f), 1);
    const std::vector<std::uint32_t> waved = frame("flag_0_5s");
    // The pole and the cloth near it in both; the far end of the cloth swings in towards the pole.
    EXPECT_TRUE(Covered(rest, CVector3(0.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(Covered(waved, CVector3(0.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(Covered(rest, CVector3(0.25f, 2.6f, 0.0f)));
    EXPECT_TRUE(Covered(waved, CVector3(0.25f, 2.6f, 0.0f)));
    EXPECT_TRUE(Covered(rest, CVector3(1.4f, 2.6f, 0.0f)));
    EXPECT_FALSE(Covered(waved, CVector3(1.4f, 2.6f, 0.0f)));
}

}  // namespace
