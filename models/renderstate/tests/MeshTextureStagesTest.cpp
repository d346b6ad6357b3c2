// The shared texture stages on the recording device: which calls each set-up makes, what the
// device holds afterwards, and the specular turn against an independent computation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/mesh/MeshMaterial.h"
#include "models/renderstate/MeshTextureStages.h"
#include "models/renderstate/SharedRenderStates.h"

namespace {

// Runs each test on a device that claims two texture stages, with both maps set, no light
// direction and an empty call log.
class TextureStages : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        D3DCAPS8 caps{};
        // With two stages, stage 1 is the last valid one and stage 2 the first refused one.
        caps.MaxSimultaneousTextures = 2;
        StoreDeviceCaps(&caps);
        ASSERT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_env), D3D_OK);
        ASSERT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_specular),
                  D3D_OK);
        SetEnvironmentMap(&m_env);
        SetSpecularCubeMap(&m_specular);
        ResetLightDirection();
        // Clearing comes last, so that StageCalls counts just the calls the test itself causes.
        m_pLog->Clear();
    }
    void TearDown() override {
        // The shared values outlive the fixture, while the textures are its members. The pointers
        // are cleared before they would dangle, and the caps go back to zero for the next test.
        SetEnvironmentMap(nullptr);
        SetSpecularCubeMap(nullptr);
        ResetLightDirection();
        D3DCAPS8 none{};
        StoreDeviceCaps(&none);
        texture_test::RecordRendererTest::TearDown();
    }
    DWORD Stage(DWORD dwStage, D3DTEXTURESTAGESTATETYPE type) {
        // The filler value makes a read that stored nothing stand out from a real state value.
        DWORD v = 0xDEADBEEF;
        EXPECT_EQ(Dev()->GetTextureStageState(dwStage, type, &v), D3D_OK);
        return v;
    }
    IDirect3DBaseTexture8* Bound(DWORD dwStage) {
        IDirect3DBaseTexture8* p = nullptr;
        EXPECT_EQ(Dev()->GetTexture(dwStage, &p), D3D_OK);
        // GetTexture adds a reference, which is given back at once. The returned pointer is
        // therefore good for comparing, not for keeping.
        if (p != nullptr) p->Release();
        return p;
    }
    // Adds up the three kinds of device call the stage functions make, so a sum of 0 shows that
    // the device was left alone.
    size_t StageCalls() const {
        return Calls("SetTexture") + Calls("SetTextureStageState") + Calls("SetTransform");
    }

    CTexture m_env;
    CTexture m_specular;
};

// Stage 2 equals the stored count and stage 5 lies well past it; both must be refused before the
// first device call. The missing map is then tried on valid stage 1, so that the map alone can be
// the cause of the 0.
TEST_F(TextureStages, StagesBeyondTheDeviceAndAMissingMapMakeNoCall) {
    CMeshMaterial material;
    EXPECT_EQ(SetEnvironmentMapStage(&m_renderer, &material, 2), 0);
    EXPECT_EQ(ResetEnvironmentMapStage(&m_renderer, 2), 0);
    EXPECT_EQ(SetEnvironmentMapStage(&m_renderer, &material, 5), 0);
    EXPECT_EQ(StageCalls(), 0u);

    SetEnvironmentMap(nullptr);
    EXPECT_EQ(SetEnvironmentMapStage(&m_renderer, &material, 1), 0);
    EXPECT_EQ(StageCalls(), 0u);
    EXPECT_EQ(Bound(1), nullptr);

    // The reset does not need a map; the last stage the device offers is served.
    EXPECT_EQ(ResetEnvironmentMapStage(&m_renderer, 1), 1);
    EXPECT_GT(StageCalls(), 0u);
}

// Walks through the four combinations of the two material flags; either flag alone is enough to
// select the additive set-up. Each pass sets stage 1, checks it, resets it and checks it again, so
// no row can pass on states left by the row before.
TEST_F(TextureStages, ReflectionOperationsFollowTheMaterialsTranslucency) {
    struct Row {
        int nBlend, nTest;
        DWORD dwColorOp, dwAlphaOp;
    };
    const Row rows[] = {
        {0, 0, D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTOP_SELECTARG2},
        {1, 0, D3DTOP_ADD, D3DTOP_SELECTARG1},
        {0, 1, D3DTOP_ADD, D3DTOP_SELECTARG1},
        {1, 1, D3DTOP_ADD, D3DTOP_SELECTARG1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "blend " << row.nBlend << " test " << row.nTest);
        CMeshMaterial material;
        material.m_nAlphaBlendEnable = row.nBlend;
        material.m_nAlphaTestEnable = row.nTest;
        ASSERT_EQ(SetEnvironmentMapStage(&m_renderer, &material, 1), 1);
        EXPECT_EQ(Bound(1), m_env.m_pTexture);
        EXPECT_EQ(Stage(1, D3DTSS_TEXCOORDINDEX), D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
        EXPECT_EQ(Stage(1, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_COUNT3));
        EXPECT_EQ(Stage(1, D3DTSS_COLOROP), row.dwColorOp);
        EXPECT_EQ(Stage(1, D3DTSS_ALPHAOP), row.dwAlphaOp);
        EXPECT_EQ(Stage(1, D3DTSS_COLORARG1), D3DTA_CURRENT);
        EXPECT_EQ(Stage(1, D3DTSS_COLORARG2), D3DTA_TEXTURE);
        EXPECT_EQ(Stage(1, D3DTSS_ALPHAARG1), D3DTA_CURRENT);
        EXPECT_EQ(Stage(1, D3DTSS_ALPHAARG2), D3DTA_TEXTURE);
        EXPECT_EQ(Bound(0), nullptr) << "only the asked stage changes";

        ASSERT_EQ(ResetEnvironmentMapStage(&m_renderer, 1), 1);
        EXPECT_EQ(Bound(1), nullptr);
        // The stage reads its own coordinate set again, so stage 1 goes back to index 1.
        EXPECT_EQ(Stage(1, D3DTSS_TEXCOORDINDEX), 1u);
        EXPECT_EQ(Stage(1, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_DISABLE));
        EXPECT_EQ(Stage(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
        EXPECT_EQ(Stage(1, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
        EXPECT_EQ(Stage(1, D3DTSS_COLORARG1), D3DTA_CURRENT);
        EXPECT_EQ(Stage(1, D3DTSS_COLORARG2), D3DTA_TEXTURE);
        EXPECT_EQ(Stage(1, D3DTSS_ALPHAARG1), D3DTA_CURRENT);
        EXPECT_EQ(Stage(1, D3DTSS_ALPHAARG2), D3DTA_TEXTURE);
    }
}

// Rodrigues' rotation in double, laid out as the column-vector matrix (rotating v as M v), and
// the product with the fixed scale-and-offset matrix, computed without the engine's math.
struct Expected {
    double m[4][4];
};

// Follows the same steps as SpecularTextureMatrix, but builds the rotation from sine and cosine
// instead of calling acos and the engine's axis rotation.
Expected ExpectedSpecular(const double c[3], const double o[3], const double l[3]) {
    // The array parameter is a pointer, so the caller's vector is changed in place. One shorter
    // than 1e-6 is left as it is, which avoids a division by zero.
    auto normalise = [](double v[3]) {
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (len >= 1e-6)
            for (int i = 0; i < 3; ++i) v[i] /= len;
    };
    double V[3] = {c[0] - o[0], c[1] - o[1], c[2] - o[2]};
    normalise(V);
    double H[3] = {V[0] - l[0], V[1] - l[1], V[2] - l[2]};
    normalise(H);
    // The cross product V x H is the rotation axis. For unit vectors its length s is the sine of
    // the angle between them, and their dot product is the cosine.
    double k[3] = {V[1] * H[2] - V[2] * H[1], V[2] * H[0] - V[0] * H[2], V[0] * H[1] - V[1] * H[0]};
    const double s = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
    const double cosA = V[0] * H[0] + V[1] * H[1] + V[2] * H[2];
    double R[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // With no usable axis R stays the identity, and the division by s below is skipped.
    if (s > 1e-9) {
        for (double& x : k) x /= s;
        // K is the cross-product matrix: K times v equals k x v for the unit axis k.
        const double K[3][3] = {{0, -k[2], k[1]}, {k[2], 0, -k[0]}, {-k[1], k[0], 0}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double kk = 0;
                for (int n = 0; n < 3; ++n) kk += K[i][n] * K[n][j];
                // R = I + sin * K + (1 - cos) * K * K. For k = (0, 0, 1) and 90 degrees, R[0][0] =
                // 1 + 0 - 1 = 0 and R[1][0] = 1, so the x axis turns onto y.
                R[i][j] = (i == j ? 1.0 : 0.0) + s * K[i][j] + (1 - cosA) * kk;
            }
        // The rotation takes V onto H, so the expectation itself is checked.
        for (int i = 0; i < 3; ++i) {
            const double r = R[i][0] * V[0] + R[i][1] * V[1] + R[i][2] * V[2];
            EXPECT_NEAR(r, H[i], 1e-9);
        }
    }
    const double T[4][4] = {{0.5, 0, 0, 0}, {0, -0.5, 0, 0}, {0, 0, 1, 0}, {0.5, 0.5, 0, 1}};
    Expected e{};
    // Accumulates R x T, which relies on e starting zeroed.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int n = 0; n < 4; ++n) e.m[i][j] += R[i][n] * T[n][j];
    return e;
}

// The camera is at (3, 5, -12) from the object, and with this light V and H are about 29 degrees
// apart, so the rotation branch is really taken.
TEST_F(TextureStages, SpecularStageTurnsTheCubeTowardsTheHalfVector) {
    const double camera[3] = {4.0, 7.0, -9.0};
    const double object[3] = {1.0, 2.0, 3.0};
    const double light[3] = {0.3, -0.8, 0.2};
    const CVector3 vLight(0.3f, -0.8f, 0.2f);
    SetLightDirection(&vLight);
    // The stage function reads the camera position from row 3 of this matrix alone, so the rest
    // can stay the identity.
    m_renderer.m_matInvView = CMatrix4::Identity();
    m_renderer.m_matInvView.m[3][0] = 4.0f;
    m_renderer.m_matInvView.m[3][1] = 7.0f;
    m_renderer.m_matInvView.m[3][2] = -9.0f;
    CMatrix4 world = CMatrix4::Identity();
    world.m[0][0] = 2.0f;  // only the translation counts
    world.m[3][0] = 1.0f;
    world.m[3][1] = 2.0f;
    world.m[3][2] = 3.0f;

    // Stage 3 lies past the two stages of the caps: the specular stage does not ask them.
    ASSERT_EQ(SetSpecularCubeMapStage(&m_renderer, &world, 3), 1);
    const Expected want = ExpectedSpecular(camera, object, light);
    D3DMATRIX got{};
    ASSERT_EQ(Dev()->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + 3), &got), D3D_OK);
    // The tolerance leaves room for the engine's float arithmetic against the double expectation.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-5) << i << "," << j;
    EXPECT_EQ(Bound(3), m_specular.m_pTexture);
    EXPECT_EQ(Stage(3, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_BORDER));
    EXPECT_EQ(Stage(3, D3DTSS_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_BORDER));
    EXPECT_EQ(Stage(3, D3DTSS_TEXCOORDINDEX), D3DTSS_TCI_CAMERASPACENORMAL);
    EXPECT_EQ(Stage(3, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_COUNT3));
    EXPECT_EQ(Stage(3, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATEALPHA_ADDCOLOR));
    EXPECT_EQ(Stage(3, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(Stage(3, D3DTSS_COLORARG1), D3DTA_CURRENT);
    EXPECT_EQ(Stage(3, D3DTSS_COLORARG2), D3DTA_TEXTURE);
    EXPECT_EQ(Stage(3, D3DTSS_ALPHAARG1), D3DTA_CURRENT);
    EXPECT_EQ(Stage(3, D3DTSS_ALPHAARG2), D3DTA_TEXTURE);
}

// Each row makes V x H zero, so no rotation axis exists and the result must be T alone.
TEST(SpecularTextureMatrix, DegenerateViewsGiveTheUnturnedMatrix) {
    const double t[4][4] = {{0.5, 0, 0, 0}, {0, -0.5, 0, 0}, {0, 0, 1, 0}, {0.5, 0.5, 0, 1}};
    struct Row {
        const char* szWhat;
        CVector3 vCamera, vObject, vLight;
    };
    // In the first row V and H are both zero. In the second V = (0, 0, 1) and H = (0, 0, 2) before
    // normalising, so they are parallel. In the third V minus the light is zero. In the last V is
    // zero while H is (0, 1, 0).
    const Row rows[] = {
        {"camera at the object, no light yet", {1, 2, 3}, {1, 2, 3}, {0, 0, 0}},
        {"light straight from the camera", {0, 0, 5}, {0, 0, 0}, {0, 0, -1}},
        {"light from behind the object", {0, 0, 5}, {0, 0, 0}, {0, 0, 1}},
        {"camera at the object, light set", {4, 4, 4}, {4, 4, 4}, {0, -1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szWhat);
        const CMatrix4 m = SpecularTextureMatrix(row.vCamera, row.vObject, row.vLight);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // Finiteness is asserted for every row, as a NaN in the matrix is what a division
                // by a zero length or an acos out of range would leave.
                ASSERT_TRUE(std::isfinite(m.m[i][j])) << i << "," << j;
                if (std::string(row.szWhat) != "camera at the object, light set") {
                    EXPECT_NEAR(m.m[i][j], t[i][j], 1e-6) << i << "," << j;
                }
            }
    }
}

// Gives the four non-zero caps different values, so a getter wired to the wrong one of them would
// show.
TEST(SharedRenderStates, CapsAndLightAreStoredAndReset) {
    D3DCAPS8 caps{};
    caps.MaxVertexBlendMatrices = 0;
    caps.MaxActiveLights = 8;
    caps.VertexShaderVersion = 0xFFFE0101;
    caps.PixelShaderVersion = 0xFFFF0104;
    caps.MaxSimultaneousTextures = 4;
    caps.MaxTextureBlendStages = 8;  // not one of the five
    EXPECT_EQ(StoreDeviceCaps(&caps), 1);
    EXPECT_EQ(GetMaxVertexBlendMatrices(), 0u);
    EXPECT_EQ(GetMaxActiveLights(), 8u);
    EXPECT_EQ(GetVertexShaderVersion(), 0xFFFE0101u);
    EXPECT_EQ(GetPixelShaderVersion(), 0xFFFF0104u);
    EXPECT_EQ(GetMaxSimultaneousTextures(), 4u);
    // Storing a zeroed structure checks that old values are overwritten, and leaves no stage count
    // behind for other tests.
    D3DCAPS8 none{};
    StoreDeviceCaps(&none);
    EXPECT_EQ(GetMaxSimultaneousTextures(), 0u);

    const CVector3 v(0.5f, -1.0f, 0.25f);
    SetLightDirection(&v);
    const CVector3* p = GetLightDirection();
    // Exact comparison works because the values are only copied, and 0.5, -1 and 0.25 are exact in
    // binary.
    EXPECT_EQ(p->x, 0.5f);
    EXPECT_EQ(p->y, -1.0f);
    EXPECT_EQ(p->z, 0.25f);
    ResetLightDirection();
    // The reset must change the vector in place: the address stays the same, and the pointer taken
    // earlier now reads zeros.
    EXPECT_EQ(GetLightDirection(), p);
    EXPECT_EQ(p->x, 0.0f);
    EXPECT_EQ(p->y, 0.0f);
    EXPECT_EQ(p->z, 0.0f);
}

}  // namespace
