// Uniform values of the generated fixed-function programs, computed from the device state.
#include "ff/FfUniforms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace platform::d3d {
namespace {

struct CTable {
    std::array<CFfUniformInfo, kFfUniformCount> a;
    int nFloats;
};

constexpr CTable MakeTable() {
    using S = EFfUniformShape;
    CTable t{};
    auto set = [&](int u, const char* n, S s, int c) { t.a[u] = CFfUniformInfo{n, s, c, 0}; };
    set(kUWvp, "u_wvp", S::Mat4, 1);
    set(kUWorld, "u_world", S::Mat4, 1);
    set(kUWorldView, "u_worldView", S::Mat4, 1);
    set(kUNormalMat, "u_normalMat", S::Mat3, 1);
    set(kUViewport, "u_viewport", S::Vec4, 1);
    set(kUTFactor, "u_tfactor", S::Vec4, 1);
    set(kUAlphaRef, "u_alphaRef", S::Float, 1);
    set(kUFogColor, "u_fogColor", S::Vec4, 1);
    set(kUFog, "u_fog", S::Vec4, 1);
    set(kUMatDiffuse, "u_matDiffuse", S::Vec4, 1);
    set(kUMatAmbient, "u_matAmbient", S::Vec4, 1);
    set(kUMatSpecular, "u_matSpecular", S::Vec4, 1);
    set(kUMatEmissive, "u_matEmissive", S::Vec4, 1);
    set(kUMatPower, "u_matPower", S::Float, 1);
    set(kUGlobalAmbient, "u_globalAmbient", S::Vec4, 1);
    set(kULightDiffuse, "u_lightDiffuse", S::Vec4, kFfLights);
    set(kULightSpecular, "u_lightSpecular", S::Vec4, kFfLights);
    set(kULightAmbient, "u_lightAmbient", S::Vec4, kFfLights);
    set(kULightPos, "u_lightPos", S::Vec3, kFfLights);
    set(kULightDir, "u_lightDir", S::Vec3, kFfLights);
    set(kULightAtt, "u_lightAtt", S::Vec4, kFfLights);
    set(kULightSpot, "u_lightSpot", S::Vec3, kFfLights);
    set(kUClipPlane, "u_clipPlane", S::Vec4, kFfClipPlanes);
    constexpr const char* kTexNames[8] = {"u_texMat0", "u_texMat1", "u_texMat2", "u_texMat3",
                                          "u_texMat4", "u_texMat5", "u_texMat6", "u_texMat7"};
    for (int i = 0; i < 8; ++i) set(kUTexMat0 + i, kTexNames[i], S::Mat4, 1);
    set(kUBumpEnvMat, "u_bumpEnvMat", S::Vec4, kFfStages);
    int off = 0;
    for (CFfUniformInfo& u : t.a) {
        u.nOffset = off;
        off += FfShapeFloats(u.shape) * u.nCount;
    }
    t.nFloats = off;
    return t;
}

constexpr CTable kTable = MakeTable();
static_assert(kTable.nFloats <= kFfUniformBlockFloats, "the uniform block outgrew its buffer");

D3DMATRIX Mul(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

void PutColor(float* p, D3DCOLOR c) {
    p[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    p[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    p[2] = static_cast<float>(c & 0xFF) / 255.0f;
    p[3] = static_cast<float>(c >> 24) / 255.0f;
}

void PutValue(float* p, const D3DCOLORVALUE& c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// The inverse of a 4 × 4 by Gauss-Jordan elimination with partial pivoting, in doubles; false for a
// singular matrix (a pivot that vanishes against the matrix's largest entry).
bool Invert4(const D3DMATRIX& m, double inv[4][4]) {
    double a[4][8];
    double fLargest = 0.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m.m[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
            fLargest = std::max(fLargest, std::fabs(a[r][c]));
        }
    if (!(fLargest > 0.0) || !std::isfinite(fLargest)) return false;
    for (int c = 0; c < 4; ++c) {
        int nPivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[nPivot][c])) nPivot = r;
        if (std::fabs(a[nPivot][c]) <= 1e-12 * fLargest) return false;
        if (nPivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[nPivot][k]);
        const double fScale = 1.0 / a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] *= fScale;
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0.0) continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) inv[r][c] = a[r][c + 4];
    return true;
}

float AsFloat(DWORD d) {
    float f;
    std::memcpy(&f, &d, sizeof f);
    return f;
}

// The normal matrix as Direct3D documents it: the inverse of the whole 4 × 4 WORLD × VIEW,
// transposed, of which the 3 × 3 turns normals into camera space. For an affine matrix (last column
// (0, 0, 0, 1)) that is the inverse transpose of the 3 × 3 alone; for one that is not, the last
// column and the translation change it, and a normal can end up turned away from a light that the
// 3 × 3 alone would show it. Written row by row as a D3D matrix, so that the untransposed upload
// gives GLSL the matrix that maps a normal (row vector) into camera space. A singular matrix has no
// inverse and Direct3D documents nothing for it: its own 3 × 3 is used unchanged (a flattened
// object's normals lose the flattened direction).
void PutNormalMatrix(float* p, const D3DMATRIX& m) {
    double inv[4][4];
    if (!Invert4(m, inv)) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) p[3 * r + c] = m.m[r][c];
        return;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p[3 * r + c] = static_cast<float>(inv[c][r]);
}

void TransformPoint(const D3DVECTOR& v, const D3DMATRIX& m, float* out) {
    for (int j = 0; j < 3; ++j) out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + m.m[3][j];
}

void TransformDirection(const D3DVECTOR& v, const D3DMATRIX& m, float* out) {
    for (int j = 0; j < 3; ++j) out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j];
    const float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (len > 0.0f)
        for (int j = 0; j < 3; ++j) out[j] /= len;
}

}  // namespace

const CFfUniformInfo& FfUniform(int u) {
    return kTable.a[static_cast<size_t>(u)];
}

int FfUniformFloats() {
    return kTable.nFloats;
}

void ComputeFfUniforms(const CDeviceState& s, const CStateKey& key, const bool abNeeded[kFfUniformCount],
                       float* block) {
    auto at = [&](int u) { return block + kTable.a[static_cast<size_t>(u)].nOffset; };
    auto putMat = [&](int u, const D3DMATRIX& m) { std::memcpy(at(u), &m.m[0][0], 16 * sizeof(float)); };
    const DWORD* rs = s.rs;
    const bool bWv =
        abNeeded[kUWorldView] || abNeeded[kUNormalMat] || abNeeded[kULightPos] || abNeeded[kULightDir];
    const D3DMATRIX wv = bWv || abNeeded[kUWvp] ? Mul(s.world, s.view) : D3DMATRIX{};
    if (abNeeded[kUWvp]) putMat(kUWvp, Mul(wv, s.projection));
    if (abNeeded[kUWorld]) putMat(kUWorld, s.world);
    if (abNeeded[kUWorldView]) putMat(kUWorldView, wv);
    if (abNeeded[kUNormalMat]) PutNormalMatrix(at(kUNormalMat), wv);
    if (abNeeded[kUViewport]) {
        const D3DVIEWPORT8& vp = s.viewport;
        float* p = at(kUViewport);
        p[0] = static_cast<float>(vp.X);
        p[1] = static_cast<float>(vp.Y);
        p[2] = static_cast<float>(vp.Width);
        p[3] = static_cast<float>(vp.Height);
    }
    if (abNeeded[kUTFactor]) PutColor(at(kUTFactor), rs[D3DRS_TEXTUREFACTOR]);
    if (abNeeded[kUAlphaRef]) *at(kUAlphaRef) = static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF);
    if (abNeeded[kUFogColor]) PutColor(at(kUFogColor), rs[D3DRS_FOGCOLOR]);
    if (abNeeded[kUFog]) {
        const float fStart = AsFloat(rs[D3DRS_FOGSTART]), fEnd = AsFloat(rs[D3DRS_FOGEND]);
        float* p = at(kUFog);
        p[0] = fEnd;
        // Equal start and end are no ramp, and nothing divides by the empty range: vertex fog fogs
        // every vertex fully (a scale of 0), and table fog steps from clear to fog at the start
        // value (w set: the pixel compares its depth with x instead of scaling), as Direct3D does.
        const bool bEmptyRange = fEnd == fStart;
        p[1] = bEmptyRange ? 0.0f : 1.0f / (fEnd - fStart);
        p[2] = AsFloat(rs[D3DRS_FOGDENSITY]);
        p[3] = bEmptyRange && key.fog == kFogTable ? 1.0f : 0.0f;
    }
    if (abNeeded[kUMatDiffuse]) PutValue(at(kUMatDiffuse), s.material.Diffuse);
    if (abNeeded[kUMatAmbient]) PutValue(at(kUMatAmbient), s.material.Ambient);
    if (abNeeded[kUMatSpecular]) PutValue(at(kUMatSpecular), s.material.Specular);
    if (abNeeded[kUMatEmissive]) PutValue(at(kUMatEmissive), s.material.Emissive);
    if (abNeeded[kUMatPower]) *at(kUMatPower) = s.material.Power;
    if (abNeeded[kUGlobalAmbient]) PutColor(at(kUGlobalAmbient), rs[D3DRS_AMBIENT]);
    bool bLights = false;
    for (int u = kULightDiffuse; u <= kULightSpot; ++u) bLights = bLights || abNeeded[u];
    if (key.lightCount > 0 && bLights) {
        int n = 0;
        for (DWORD i = 0; i < kD3DLightSlots && n < key.lightCount; ++i) {
            if (!(s.lightEnabled & (1u << i))) continue;
            const D3DLIGHT8& l = s.lights[i];
            PutValue(at(kULightDiffuse) + 4 * n, l.Diffuse);
            PutValue(at(kULightSpecular) + 4 * n, l.Specular);
            PutValue(at(kULightAmbient) + 4 * n, l.Ambient);
            TransformPoint(l.Position, s.view, at(kULightPos) + 3 * n);
            TransformDirection(l.Direction, s.view, at(kULightDir) + 3 * n);
            float* att = at(kULightAtt) + 4 * n;
            att[0] = l.Attenuation0;
            att[1] = l.Attenuation1;
            att[2] = l.Attenuation2;
            att[3] = l.Range;
            float* spot = at(kULightSpot) + 3 * n;
            spot[0] = std::cos(l.Theta * 0.5f);
            spot[1] = std::cos(l.Phi * 0.5f);
            spot[2] = l.Falloff;
            ++n;
        }
    }
    if (abNeeded[kUClipPlane]) std::memcpy(at(kUClipPlane), s.clipPlanes, sizeof s.clipPlanes);
    for (int i = 0; i < kFfStages; ++i)
        if (abNeeded[kUTexMat0 + i]) putMat(kUTexMat0 + i, s.texture[i]);
    if (abNeeded[kUBumpEnvMat]) {
        float* p = at(kUBumpEnvMat);
        for (int i = 0; i < kFfStages; ++i, p += 4) {
            p[0] = AsFloat(s.tss[i][D3DTSS_BUMPENVMAT00]);
            p[1] = AsFloat(s.tss[i][D3DTSS_BUMPENVMAT01]);
            p[2] = AsFloat(s.tss[i][D3DTSS_BUMPENVMAT10]);
            p[3] = AsFloat(s.tss[i][D3DTSS_BUMPENVMAT11]);
        }
    }
}

}  // namespace platform::d3d
