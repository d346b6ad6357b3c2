/*
 * Turns the terrain's heights, the crate and the water level into triangle lists, then draws those
 * lists whenever asked. Build samples the terrain and stores world positions with normals; Draw
 * only reads them, so Build has to run first. The two share one layout rule: the crate's vertices
 * are the last in m_ground, and Draw finds the end of the grass by counting back from there. Draw
 * leaves a fixed set of render states behind, not the values it found.
 */
#include "tools/kvdemo/DemoGround.h"

#include <algorithm>
#include <string>

#include "models/terrain/Terrain.h"
#include "physics/services/GlueFrame.h"
#include "physics/testscene/RegressionScene.h"

namespace {

constexpr float kGroundStep = 32.0f;  // the drawn ground's grid, two terrain quads a side
constexpr float kCrateHalf = 8.0f;    // the demo crate: 16 a side, standing on its base
constexpr float kCrateHeight = 16.0f;

}  // namespace

std::unique_ptr<testscene::CRegressionScene> OpenDemoGroundScene(FILE* pLog) {
    auto pScene = std::make_unique<testscene::CRegressionScene>();
    std::string strReason;
    if (!pScene->Open(strReason)) {
        std::fprintf(pLog, "kvdemo: the test ground does not open: %s\n", strReason.c_str());
        return nullptr;
    }
    std::fprintf(pLog, "kvdemo: test ground \"Maps\\kv_ground\" with the demo crate\n");
    return pScene;
}

// The empty braces zero the specular, emissive and power fields, so the material neither shines
// nor glows by itself.
D3DMATERIAL8 DemoMaterial(float r, float g, float b) {
    D3DMATERIAL8 m{};
    m.Diffuse = {r, g, b, 1.0f};
    m.Ambient = {r, g, b, 1.0f};
    return m;
}

void CDemoGround::Build(const CTerrain& ground) {
    m_ground.clear();
    // Where the terrain gives no height the ground counts as 0, so a vertex and its normal can
    // still be made.
    auto height = [&](float x, float z) {
        float h = 0.0f;
        return ground.GetHeight(&h, x, z) ? h : 0.0f;
    };
    // The normal comes from the height differences 16 units to each side. On a slope that rises 8
    // units over those 32 along x it is (-8, 32, 0), normalized to about (-0.24, 0.97, 0): it
    // leans away from the rise.
    auto vertex = [&](float x, float z) {
        const float d = kGroundStep * 0.5f;
        const CVector3 n =
            CVector3(height(x - d, z) - height(x + d, z), 2.0f * d, height(x, z - d) - height(x, z + d))
                .Normalize();
        return Vertex{x, height(x, z), z, n.x, n.y, n.z};
    };
    const float fSide =
        static_cast<float>(testscene::kGroundPatches * testscene::kGroundQuads) * testscene::kGroundQuadSize;
    // Only whole cells are made; each adds two triangles, a c b and b c d, that share the edge
    // from b to c.
    for (float z = 0.0f; z + kGroundStep <= fSide; z += kGroundStep)
        for (float x = 0.0f; x + kGroundStep <= fSide; x += kGroundStep) {
            const Vertex a = vertex(x, z), b = vertex(x + kGroundStep, z);
            const Vertex c = vertex(x, z + kGroundStep), d = vertex(x + kGroundStep, z + kGroundStep);
            m_ground.insert(m_ground.end(), {a, c, b, b, c, d});
        }
    // The crate: five sides of a box on the ground.
    const float* p = testscene::kCratePosition;
    const float x0 = p[0] - kCrateHalf, x1 = p[0] + kCrateHalf, z0 = p[2] - kCrateHalf,
                z1 = p[2] + kCrateHalf;
    const float y0 = p[1], y1 = p[1] + kCrateHeight;
    // Corners come in strip order, with b and c as the shared edge. Each call adds 6 vertices, and
    // the five calls make the 30 that Draw expects at the end of m_ground.
    auto quad = [&](CVector3 a, CVector3 b, CVector3 c, CVector3 d, CVector3 n) {
        auto v = [&](const CVector3& q) { return Vertex{q.x, q.y, q.z, n.x, n.y, n.z}; };
        m_ground.insert(m_ground.end(), {v(a), v(b), v(c), v(c), v(b), v(d)});
    };
    quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z0}, {x1, y1, z1}, {0, 1, 0});
    quad({x0, y0, z0}, {x0, y1, z0}, {x1, y0, z0}, {x1, y1, z0}, {0, 0, -1});
    quad({x1, y0, z1}, {x1, y1, z1}, {x0, y0, z1}, {x0, y1, z1}, {0, 0, 1});
    quad({x0, y0, z1}, {x0, y1, z1}, {x0, y0, z0}, {x0, y1, z0}, {-1, 0, 0});
    quad({x1, y0, z0}, {x1, y1, z0}, {x1, y0, z1}, {x1, y1, z1}, {1, 0, 0});
    // The water: the ground hides it wherever it stands higher.
    const float w = testscene::kWaterHeight;
    const Vertex wa{0, w, 0, 0, 1, 0}, wb{fSide, w, 0, 0, 1, 0}, wc{0, w, fSide, 0, 1, 0},
        wd{fSide, w, fSide, 0, 1, 0};
    m_water = {wa, wc, wb, wb, wc, wd};
}

void CDemoGround::Draw(CRenderer& app) const {
    const GameGlue::MapLightSettings light = GameGlue::GetMapLightSettings();
    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    // Direct3D wants the direction the light travels, while the setting points towards the sun, so
    // it is reversed.
    sun.Direction = {-light.vLightDirection.x, -light.vLightDirection.y, -light.vLightDirection.z};
    sun.Diffuse = {light.vDiffuse.x, light.vDiffuse.y, light.vDiffuse.z, 1.0f};
    (void)app.SetLight(0, &sun);
    (void)app.LightEnable(0, TRUE);
    (void)app.SetRenderState(D3DRS_LIGHTING, TRUE);
    (void)app.SetRenderState(D3DRS_AMBIENT, 0xFF606060u);
    (void)app.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)app.SetTexture(0, nullptr);
    (void)app.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    (void)app.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    const CMatrix4 identity = CMatrix4::Identity();
    (void)app.SetTransform(D3DTS_WORLD, &identity);
    (void)app.SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    constexpr std::size_t kCrateVertices = 30;
    // A face added to or dropped from the crate must change kCrateVertices too, or grass and wood
    // split at the wrong vertex.
    const std::size_t nGround = m_ground.size() - kCrateVertices;
    const D3DMATERIAL8 grass = DemoMaterial(0.35f, 0.55f, 0.25f);
    (void)app.SetMaterial(&grass);
    // DrawPrimitiveUP takes at most 65535 primitives a call.
    for (std::size_t i = 0; i < nGround; i += 3 * 60000) {
        // A batch is a multiple of 3 vertices, so no triangle is cut: 210000 vertices go as 180000
        // (60000 triangles) and then 30000 (10000 triangles).
        const std::size_t n = std::min<std::size_t>(3 * 60000, nGround - i);
        (void)app.DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(n / 3), &m_ground[i], sizeof(Vertex));
    }
    const D3DMATERIAL8 wood = DemoMaterial(0.6f, 0.42f, 0.22f);
    (void)app.SetMaterial(&wood);
    (void)app.DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(kCrateVertices / 3), &m_ground[nGround],
                              sizeof(Vertex));
    if (!m_water.empty()) {
        // It writes no depth: the units drawn after it show whole, their hulls over it.
        const D3DMATERIAL8 water = DemoMaterial(0.16f, 0.34f, 0.52f);
        (void)app.SetMaterial(&water);
        (void)app.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        (void)app.DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(m_water.size() / 3), m_water.data(),
                                  sizeof(Vertex));
        (void)app.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    }
    // White keeps the water's colour from tinting whatever is drawn lit next.
    const D3DMATERIAL8 white = DemoMaterial(1.0f, 1.0f, 1.0f);
    (void)app.SetMaterial(&white);
    (void)app.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)app.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)app.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    (void)app.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    (void)app.LightEnable(0, FALSE);
    (void)app.SetRenderState(D3DRS_LIGHTING, FALSE);
}
