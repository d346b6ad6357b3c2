// Fixed function as GLSL 1.20: vertex input, Direct3D lighting, texture-coordinate generation and
// texture transforms, vertex and table fog, user clip planes, the texture stage cascade, the alpha
// test and the one step from Direct3D clip coordinates to GL's.
#include "ff/FfUniforms.h"
#include "ff/StateKey.h"

#include <string>

namespace platform::d3d {
namespace {

bool ReadsTexture(DWORD arg) {
    return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
}

// Whether an operation reads the stage's texture through one of the arguments it uses, or on its
// own (the texture-alpha blends).
bool OpReadsTexture(uint8_t op, uint8_t a0, uint8_t a1, uint8_t a2) {
    switch (op) {
        case D3DTOP_DISABLE:
            return false;
        case D3DTOP_SELECTARG1:
            return ReadsTexture(a1);
        case D3DTOP_SELECTARG2:
            return ReadsTexture(a2);
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDTEXTUREALPHAPM:
            return true;
        case D3DTOP_MULTIPLYADD:
        case D3DTOP_LERP:
            return ReadsTexture(a0) || ReadsTexture(a1) || ReadsTexture(a2);
        default:
            return ReadsTexture(a1) || ReadsTexture(a2);
    }
}

uint8_t B(DWORD v) {
    return static_cast<uint8_t>(v);
}

// Direct3D takes a material colour from a vertex colour only when COLORVERTEX is on and the
// vertex carries that colour.
uint8_t ColorSource(const CDeviceState& s, D3DRENDERSTATETYPE state, bool bDiffuse, bool bSpecular) {
    if (!s.rs[D3DRS_COLORVERTEX]) return kFromMaterial;
    const DWORD v = s.rs[state];
    if (v == D3DMCS_COLOR1 && bDiffuse) return kFromDiffuse;
    if (v == D3DMCS_COLOR2 && bSpecular) return kFromSpecular;
    return kFromMaterial;
}

std::string N(int i) {
    return std::to_string(i);
}

}  // namespace

CStateKey BuildStateKey(const CDeviceState& s, const bool abTexture[kD3DMaxStages]) {
    CStateKey k;
    std::memset(&k, 0, sizeof k);
    const DWORD fvf = s.fvf;
    const DWORD* rs = s.rs;
    k.rhw = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    k.hasNormal = !k.rhw && (fvf & D3DFVF_NORMAL) != 0;
    k.hasDiffuse = (fvf & D3DFVF_DIFFUSE) != 0;
    k.hasSpecular = (fvf & D3DFVF_SPECULAR) != 0;
    const DWORD nTex = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    k.texCount = B(nTex > 8 ? 8 : nTex);
    for (int i = 0; i < k.texCount; ++i) {
        // TEXCOORDSIZE: 0 two, 1 three, 2 four, 3 one component.
        static const uint8_t kSize[4] = {2, 3, 4, 1};
        k.texSize[i] = kSize[(fvf >> (16 + 2 * i)) & 3];
    }
    k.lighting = !k.rhw && rs[D3DRS_LIGHTING] != 0;
    if (k.lighting) {
        for (DWORD i = 0; i < kD3DLightSlots && k.lightCount < kFfLights; ++i)
            if (s.lightEnabled & (1u << i)) k.lightTypes[k.lightCount++] = B(s.lights[i].Type);
        k.diffuseSrc = ColorSource(s, D3DRS_DIFFUSEMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
        k.ambientSrc = ColorSource(s, D3DRS_AMBIENTMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
        k.specularSrc = ColorSource(s, D3DRS_SPECULARMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
        k.emissiveSrc = ColorSource(s, D3DRS_EMISSIVEMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
    }
    k.specularEnable = rs[D3DRS_SPECULARENABLE] != 0;
    if (rs[D3DRS_FOGENABLE]) {
        if (rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE) {
            k.fog = kFogTable;
            k.fogMode = B(rs[D3DRS_FOGTABLEMODE]);
            // A W-friendly projection (a perspective one) gives eye depth in w; otherwise the
            // device depth z stands for the distance, as Direct3D does.
            k.fogUsesZ = s.projection.m[2][3] == 0.0f;
        } else if (!k.rhw && rs[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE) {
            k.fog = kFogVertex;
            k.fogMode = B(rs[D3DRS_FOGVERTEXMODE]);
            k.fogRange = rs[D3DRS_RANGEFOGENABLE] != 0;
        } else if (k.hasSpecular && !k.lighting) {
            k.fog = kFogSpecular;
        }
    }
    k.flatShade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    k.clipMask = k.rhw ? 0 : B(rs[D3DRS_CLIPPLANEENABLE] & 0x3F);
    k.alphaFunc =
        rs[D3DRS_ALPHATESTENABLE] && rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS ? B(rs[D3DRS_ALPHAFUNC]) : 0;
    for (int i = 0; i < kFfStages; ++i) {
        const DWORD* t = s.tss[i];
        if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        const bool bTex = abTexture[i];
        // A stage without a texture whose first colour argument is the texture ends the cascade
        // there (the rule Direct3D documents), so an untextured quad shows its colour. In any other
        // stage, colour and alpha apart, an operation that reads the missing texture passes the
        // current value through (what drivers do), so a light-map stage left without its map keeps
        // the lit colour instead of turning it black.
        if (!bTex && ReadsTexture(t[D3DTSS_COLORARG1])) break;
        CStageKey& st = k.stages[i];
        k.stageCount = B(i + 1);
        st.colorOp = B(t[D3DTSS_COLOROP]);
        st.colorArg0 = B(t[D3DTSS_COLORARG0]);
        st.colorArg1 = B(t[D3DTSS_COLORARG1]);
        st.colorArg2 = B(t[D3DTSS_COLORARG2]);
        st.alphaOp = B(t[D3DTSS_ALPHAOP]);
        st.alphaArg0 = B(t[D3DTSS_ALPHAARG0]);
        st.alphaArg1 = B(t[D3DTSS_ALPHAARG1]);
        st.alphaArg2 = B(t[D3DTSS_ALPHAARG2]);
        st.resultTemp = t[D3DTSS_RESULTARG] == D3DTA_TEMP;
        st.hasTexture = bTex;
        if (bTex) {
            const DWORD tci = t[D3DTSS_TEXCOORDINDEX];
            st.texGen = B(tci >> 16);
            st.texCoordSet = st.texGen == 0 ? B(tci & 7) : 0;
            const DWORD ttff = t[D3DTSS_TEXTURETRANSFORMFLAGS];
            st.transformCount = B((ttff & 0xFF) > 4 ? 4 : (ttff & 0xFF));
            st.matrix = !k.rhw && st.transformCount > 0;  // screen vertices skip the matrix
            st.projected = (ttff & D3DTTFF_PROJECTED) != 0;
            if (k.rhw) st.texGen = 0;  // no camera space to generate from
        }
    }
    // The viewer's position matters to lit specular and to the reflection vector only; the
    // normal's length to lighting and the normal-based coordinates.
    bool bViewer = k.lighting && k.specularEnable, bNormal = k.lighting;
    for (int i = 0; i < k.stageCount; ++i) {
        bViewer = bViewer || k.stages[i].texGen == 3;
        bNormal = bNormal || k.stages[i].texGen == 1 || k.stages[i].texGen == 3;
    }
    k.localViewer = bViewer && rs[D3DRS_LOCALVIEWER] != 0;
    k.normalizeNormals = bNormal && k.hasNormal && rs[D3DRS_NORMALIZENORMALS] != 0;
    return k;
}

namespace {

const char* Shape(EFfUniformShape s) {
    switch (s) {
        case EFfUniformShape::Float:
            return "float";
        case EFfUniformShape::Vec3:
            return "vec3";
        case EFfUniformShape::Vec4:
            return "vec4";
        case EFfUniformShape::Mat3:
            return "mat3";
        default:
            return "mat4";
    }
}

std::string Uniform(int u) {
    const CFfUniformInfo& i = FfUniform(u);
    std::string s = std::string("uniform ") + Shape(i.shape) + " " + i.szName;
    if (i.nCount > 1) s += "[" + N(i.nCount) + "]";
    return s + ";\n";
}

// Flat shading carries the colours in GL's own colour varyings, the ones its flat shade model
// takes from the first vertex; smooth shading in our own.
std::string Varyings(const CStateKey& k) {
    std::string s = k.flatShade ? "varying float v_fog;\n"
                                : "varying vec4 v_diffuse;\nvarying vec4 v_specular;\nvarying float v_fog;\n";
    for (int i = 0; i < k.stageCount; ++i)
        if (k.stages[i].hasTexture) s += "varying vec4 v_tex" + N(i) + ";\n";
    for (int i = 0; i < kFfClipPlanes; ++i)
        if (k.clipMask & (1 << i)) s += "varying float v_clip" + N(i) + ";\n";
    return s;
}

// An n-component vertex set extended Direct3D's way: 1.0 at position n, 0 after it, so (u, v)
// becomes (u, v, 1, 0) and a 2D matrix keeps its offset in the third row.
std::string PaddedSet(const CStateKey& k, int set) {
    if (set >= k.texCount) return "vec4(0.0, 0.0, 1.0, 0.0)";  // a set the vertex lacks: (0, 0) padded
    const std::string a = "a_tex" + N(set);
    switch (k.texSize[set]) {
        case 1:
            return "vec4(" + a + ".x, 1.0, 0.0, 0.0)";
        case 2:
            return "vec4(" + a + ".xy, 1.0, 0.0)";
        case 3:
            return "vec4(" + a + ".xyz, 1.0)";
        default:
            return a;
    }
}

std::string ColorOf(uint8_t src, const std::string& material) {
    if (src == kFromDiffuse) return "diffuseIn";
    if (src == kFromSpecular) return "specularIn";
    return material;
}

// Direct3D's lighting in camera space: emissive + ambient × (global ambient + Σ lights' ambient)
// + diffuse × Σ diffuse·(N·L) + specular × Σ specular·(N·H)^power, each light scaled by its
// attenuation and spot factor; colours clamped to 0..1. Positions and normals reach camera space
// through the whole 4 × 4 WORLD × VIEW, also when its last column is not (0, 0, 0, 1): the position
// divided by its w, the normal by the 3 × 3 of the full inverse transpose (u_normalMat). A singular
// WORLD × VIEW has no inverse and no documented result; its normals go through its own 3 × 3.
std::string Lighting(const CStateKey& k) {
    std::string s =
        "    vec3 ambSum = u_globalAmbient.rgb;\n    vec3 difSum = vec3(0.0);\n"
        "    vec3 speSum = vec3(0.0);\n";
    // The vertex-to-eye vector; without a local viewer, straight back along camera z.
    const std::string view = k.localViewer ? "-normalize(ev)" : "vec3(0.0, 0.0, -1.0)";
    for (int i = 0; i < k.lightCount; ++i) {
        const std::string n = N(i);
        s += "    {\n";
        if (k.lightTypes[i] == D3DLIGHT_DIRECTIONAL) {
            s += "        vec3 L = -u_lightDir[" + n + "];\n        float att = 1.0;\n";
        } else {
            s +=
                "        vec3 d = u_lightPos[" + n +
                "] - ev;\n        float dist = length(d);\n"
                "        vec3 L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);\n"
                "        vec4 ka = u_lightAtt[" +
                n +
                "];\n"
                "        float att = dist <= ka.w ? 1.0 / max(ka.x + ka.y * dist + ka.z * dist * dist, 1e-6) "
                ": 0.0;\n";
            if (k.lightTypes[i] == D3DLIGHT_SPOT)
                s += "        vec3 sp = u_lightSpot[" + n +
                     "];\n"
                     "        float rho = dot(-L, u_lightDir[" +
                     n +
                     "]);\n"
                     "        att *= rho > sp.x ? 1.0 : (rho <= sp.y ? 0.0 : pow(clamp((rho - sp.y) / "
                     "max(sp.x - "
                     "sp.y, 1e-6), 0.0, 1.0), sp.z));\n";
        }
        s += "        float nl = max(dot(N, L), 0.0);\n"
             "        ambSum += att * u_lightAmbient[" +
             n +
             "].rgb;\n"
             "        difSum += att * nl * u_lightDiffuse[" +
             n + "].rgb;\n";
        if (k.specularEnable)
            s += "        if (nl > 0.0) {\n            vec3 H = normalize(" + view +
                 " + L);\n"
                 "            speSum += att * pow(max(dot(N, H), 0.0), u_matPower) * u_lightSpecular[" +
                 n + "].rgb;\n        }\n";
        s += "    }\n";
    }
    const std::string cd = ColorOf(k.diffuseSrc, "u_matDiffuse"), ca = ColorOf(k.ambientSrc, "u_matAmbient"),
                      cs = ColorOf(k.specularSrc, "u_matSpecular"),
                      ce = ColorOf(k.emissiveSrc, "u_matEmissive");
    s += "    v_diffuse = vec4(clamp(" + ce + ".rgb + " + ca + ".rgb * ambSum + " + cd +
         ".rgb * difSum, 0.0, 1.0), clamp(" + cd + ".a, 0.0, 1.0));\n";
    s += "    v_specular = vec4(clamp(" + cs + ".rgb * speSum, 0.0, 1.0), clamp(" + cs + ".a, 0.0, 1.0));\n";
    return s;
}

// The fog factor f (1 clear, 0 all fog) for distance expression d. Linear fog with start equal to
// end has a scale of 0 (every vertex fully fogged); per pixel (bTable) it is a step instead, clear
// before the start value and fogged from it on, which u_fog.w selects.
std::string FogFactor(uint8_t mode, const std::string& d, bool bTable) {
    switch (mode) {
        case D3DFOG_EXP:
            return "exp(-(" + d + ") * u_fog.z)";
        case D3DFOG_EXP2:
            return "exp(-((" + d + ") * u_fog.z) * ((" + d + ") * u_fog.z))";
        default: {
            const std::string ramp = "(u_fog.x - (" + d + ")) * u_fog.y";
            if (!bTable) return ramp;
            return "(u_fog.w != 0.0 ? ((" + d + ") < u_fog.x ? 1.0 : 0.0) : " + ramp + ")";
        }
    }
}

}  // namespace

std::string GenerateVertexShader(const CStateKey& k) {
    std::string s = "#version 120\nattribute vec4 a_pos;\n";
    if (k.hasNormal) s += "attribute vec3 a_normal;\n";
    if (k.hasDiffuse) s += "attribute vec4 a_diffuse;\n";
    if (k.hasSpecular) s += "attribute vec4 a_specular;\n";
    for (int i = 0; i < k.texCount; ++i) s += "attribute vec4 a_tex" + N(i) + ";\n";
    bool bNormal = k.lighting, bEye = k.lighting || k.fog == kFogVertex;
    for (int i = 0; i < k.stageCount; ++i) {
        const CStageKey& st = k.stages[i];
        if (!st.hasTexture) continue;
        bNormal = bNormal || st.texGen == 1 || st.texGen == 3;
        bEye = bEye || st.texGen == 2 || st.texGen == 3;
        if (st.matrix) s += Uniform(kUTexMat0 + i);
    }
    s += Uniform(kUWvp) + Uniform(kUViewport);
    if (bEye) s += Uniform(kUWorldView);
    if (bNormal && k.hasNormal) s += Uniform(kUNormalMat);
    if (k.clipMask) s += Uniform(kUWorld) + Uniform(kUClipPlane);
    if (k.fog == kFogVertex) s += Uniform(kUFog);
    if (k.lighting) {
        for (int u = kUMatDiffuse; u <= kUGlobalAmbient; ++u) s += Uniform(u);
        if (k.lightCount)
            for (int u = kULightDiffuse; u <= kULightSpot; ++u) s += Uniform(u);
    }
    s += Varyings(k);
    s += "void main() {\n    vec4 c;\n";
    if (k.flatShade) s += "    vec4 v_diffuse;\n    vec4 v_specular;\n";
    s += std::string("    vec4 diffuseIn = ") + (k.hasDiffuse ? "a_diffuse.bgra" : "vec4(1.0)") + ";\n";
    s += std::string("    vec4 specularIn = ") + (k.hasSpecular ? "a_specular.bgra" : "vec4(0.0)") + ";\n";
    if (k.rhw) {
        // Screen x, y, z and 1/w back to Direct3D clip coordinates, relative to the viewport.
        s += "    float w = a_pos.w != 0.0 ? 1.0 / a_pos.w : 1.0;\n"
             "    c = vec4(((a_pos.x - u_viewport.x) * 2.0 / u_viewport.z - 1.0) * w,\n"
             "             (1.0 - (a_pos.y - u_viewport.y) * 2.0 / u_viewport.w) * w, a_pos.z * w, w);\n";
    } else {
        s += "    vec4 p = vec4(a_pos.xyz, 1.0);\n    c = u_wvp * p;\n";
        // The camera-space position: the whole 4 × 4 WORLD × VIEW applied, as Direct3D's lighting
        // does, and the point it stands for, so a matrix whose last column is not (0, 0, 0, 1)
        // moves the lit position as it moves the drawn one.
        if (bEye)
            s += "    vec4 eh = u_worldView * p;\n"
                 "    vec3 ev = eh.w != 0.0 ? eh.xyz / eh.w : eh.xyz;\n";
        if (bNormal) {
            if (k.hasNormal)
                s += std::string("    vec3 N = ") +
                     (k.normalizeNormals ? "normalize(u_normalMat * a_normal)" : "u_normalMat * a_normal") +
                     ";\n";
            else
                s += "    vec3 N = vec3(0.0);\n";  // lit without normals: ambient and emissive only
        }
        if (k.clipMask) {
            s += "    vec4 wp = u_world * p;\n";
            for (int i = 0; i < kFfClipPlanes; ++i)
                if (k.clipMask & (1 << i))
                    s += "    v_clip" + N(i) + " = dot(u_clipPlane[" + N(i) + "], wp);\n";
        }
    }
    // Flip y (memory row 0 is the top), move Direct3D's integer pixel centres onto GL's
    // half-integer ones, and map depth 0..1 to -1..1. The one place the conventions meet.
    s += "    gl_Position = vec4(c.x + c.w / u_viewport.z, -c.y + c.w / u_viewport.w, 2.0 * c.z - c.w, "
         "c.w);\n";
    if (k.lighting)
        s += Lighting(k);
    else
        s += "    v_diffuse = diffuseIn;\n    v_specular = specularIn;\n";
    switch (k.fog) {
        case kFogVertex:
            // Direct3D measures the absolute eye depth (or, with range fog, the distance).
            s += "    v_fog = clamp(" + FogFactor(k.fogMode, k.fogRange ? "length(ev)" : "abs(ev.z)", false) +
                 ", 0.0, 1.0);\n";
            break;
        case kFogTable:
            s += k.fogUsesZ ? "    v_fog = c.z / c.w;\n" : "    v_fog = c.w;\n";
            break;
        case kFogSpecular:
            s += "    v_fog = specularIn.a;\n";
            break;
        default:
            s += "    v_fog = 1.0;\n";
            break;
    }
    for (int i = 0; i < k.stageCount; ++i) {
        const CStageKey& st = k.stages[i];
        if (!st.hasTexture) continue;
        const std::string n = N(i);
        std::string t;
        switch (st.texGen) {
            case 1:
                t = "vec4(N, 1.0)";
                break;
            case 2:
                t = "vec4(ev, 1.0)";
                break;
            case 3:
                // The eye-to-vertex vector reflected about the normal, in left-handed camera space.
                t = k.localViewer ? "vec4(reflect(normalize(ev), N), 1.0)"
                                  : "vec4(reflect(vec3(0.0, 0.0, 1.0), N), 1.0)";
                break;
            default:
                t = PaddedSet(k, st.texCoordSet);
                break;
        }
        if (st.matrix) {
            // COUNTn keeps the first n results of the row-vector product.
            static const char* const kKeep[5] = {"", "vec4(1.0, 0.0, 0.0, 0.0)", "vec4(1.0, 1.0, 0.0, 0.0)",
                                                 "vec4(1.0, 1.0, 1.0, 0.0)", "vec4(1.0)"};
            s += "    v_tex" + n + " = (u_texMat" + n + " * " + t + ") * " + kKeep[st.transformCount] + ";\n";
        } else {
            s += "    v_tex" + n + " = " + t + ";\n";
        }
    }
    if (k.flatShade) s += "    gl_FrontColor = v_diffuse;\n    gl_FrontSecondaryColor = v_specular;\n";
    s += "}\n";
    return s;
}

namespace {

std::string Arg(uint8_t arg, int stage) {
    std::string v;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
            v = "v_diffuse";
            break;
        case D3DTA_CURRENT:
            v = "cur";
            break;
        case D3DTA_TEXTURE:
            v = "tex" + N(stage);
            break;
        case D3DTA_TFACTOR:
            v = "u_tfactor";
            break;
        case D3DTA_SPECULAR:
            v = "v_specular";
            break;
        default:
            v = "temp";
            break;
    }
    if (arg & D3DTA_ALPHAREPLICATE) v = "vec4(" + v + ".a)";
    if (arg & D3DTA_COMPLEMENT) v = "(vec4(1.0) - " + v + ")";
    return v;
}

// The operation on vec4 arguments; the colour op keeps .rgb of it, the alpha op .a.
std::string Op(uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2, int stage) {
    const std::string tex = "tex" + N(stage);
    switch (op) {
        case D3DTOP_SELECTARG1:
            return a1;
        case D3DTOP_SELECTARG2:
            return a2;
        case D3DTOP_MODULATE:
        case D3DTOP_PREMODULATE:  // needs the next stage's texture first: taken as MODULATE
            return a1 + " * " + a2;
        case D3DTOP_MODULATE2X:
            return "2.0 * " + a1 + " * " + a2;
        case D3DTOP_MODULATE4X:
            return "4.0 * " + a1 + " * " + a2;
        case D3DTOP_ADD:
            return a1 + " + " + a2;
        case D3DTOP_ADDSIGNED:
            return a1 + " + " + a2 + " - vec4(0.5)";
        case D3DTOP_ADDSIGNED2X:
            return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
        case D3DTOP_SUBTRACT:
            return a1 + " - " + a2;
        case D3DTOP_ADDSMOOTH:
            return a1 + " + " + a2 + " * (vec4(1.0) - " + a1 + ")";
        case D3DTOP_BLENDDIFFUSEALPHA:
            return "mix(" + a2 + ", " + a1 + ", v_diffuse.a)";
        case D3DTOP_BLENDTEXTUREALPHA:
            return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
        case D3DTOP_BLENDFACTORALPHA:
            return "mix(" + a2 + ", " + a1 + ", u_tfactor.a)";
        case D3DTOP_BLENDTEXTUREALPHAPM:
            return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
        case D3DTOP_BLENDCURRENTALPHA:
            return "mix(" + a2 + ", " + a1 + ", cur.a)";
        case D3DTOP_MODULATEALPHA_ADDCOLOR:
            return a1 + " + vec4(" + a1 + ".a) * " + a2;
        case D3DTOP_MODULATECOLOR_ADDALPHA:
            return a1 + " * " + a2 + " + vec4(" + a1 + ".a)";
        case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
            return a1 + " + vec4(1.0 - " + a1 + ".a) * " + a2;
        case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
            return "(vec4(1.0) - " + a1 + ") * " + a2 + " + vec4(" + a1 + ".a)";
        case D3DTOP_DOTPRODUCT3:
            return "vec4(4.0 * dot((" + a1 + ").rgb - vec3(0.5), (" + a2 + ").rgb - vec3(0.5)))";
        case D3DTOP_MULTIPLYADD:
            return a0 + " + " + a1 + " * " + a2;
        case D3DTOP_LERP:
            return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
        default:
            return "cur";  // DISABLE of the alpha: the current alpha passes
    }
}

// Where stage i's texture is read; the projected form divides by the last kept component.
std::string Sample(const CStageKey& st, int i) {
    const std::string n = N(i);
    if (st.cube) return "textureCube(u_tex" + n + ", v_tex" + n + ".xyz)";  // a direction: never projected
    std::string coord = "v_tex" + n + ".xy";
    if (st.projected && st.transformCount >= 2) {
        static const char* const kLast[5] = {"", "x", "y", "z", "w"};
        coord = "(v_tex" + n + ".xy / v_tex" + n + "." + kLast[st.transformCount] + ")";
    }
    return "texture2D(u_tex" + n + ", " + coord + ")";
}

}  // namespace

std::string GenerateFragmentShader(const CStateKey& k) {
    std::string s = "#version 120\n" + Uniform(kUTFactor);
    if (k.alphaFunc) s += Uniform(kUAlphaRef);
    if (k.fog != kFogNone) s += Uniform(kUFogColor);
    if (k.fog == kFogTable) s += Uniform(kUFog);
    s += Varyings(k);
    for (int i = 0; i < k.stageCount; ++i)
        if (k.stages[i].hasTexture)
            s += std::string(k.stages[i].cube ? "uniform samplerCube" : "uniform sampler2D") + " u_tex" +
                 N(i) + ";\n";
    s += "void main() {\n";
    s += FfClipDiscards(k);
    if (k.flatShade) s += "    vec4 v_diffuse = gl_Color;\n    vec4 v_specular = gl_SecondaryColor;\n";
    s += "    vec4 cur = v_diffuse;\n    vec4 temp = vec4(0.0);\n";
    for (int i = 0; i < k.stageCount; ++i) {
        const CStageKey& st = k.stages[i];
        const std::string n = N(i);
        s += "    {\n";
        s += "        vec4 tex" + n + " = " + (st.hasTexture ? Sample(st, i) : "vec4(0.0, 0.0, 0.0, 1.0)") +
             ";\n";
        const bool bColorPasses =
            !st.hasTexture && OpReadsTexture(st.colorOp, st.colorArg0, st.colorArg1, st.colorArg2);
        const bool bAlphaPasses =
            !st.hasTexture && OpReadsTexture(st.alphaOp, st.alphaArg0, st.alphaArg1, st.alphaArg2);
        s += "        vec4 r;\n";
        if (bColorPasses)
            s += "        r.rgb = cur.rgb;\n";
        else
            s += "        r.rgb = (" +
                 Op(st.colorOp, Arg(st.colorArg0, i), Arg(st.colorArg1, i), Arg(st.colorArg2, i), i) +
                 ").rgb;\n";
        if (st.colorOp == D3DTOP_DOTPRODUCT3 && !bColorPasses)  // the dot product goes to every channel
            s += "        r.a = r.r;\n";
        else if (st.alphaOp == D3DTOP_DISABLE || bAlphaPasses)
            s += "        r.a = cur.a;\n";
        else
            s += "        r.a = (" +
                 Op(st.alphaOp, Arg(st.alphaArg0, i), Arg(st.alphaArg1, i), Arg(st.alphaArg2, i), i) +
                 ").a;\n";
        s += std::string("        ") + (st.resultTemp ? "temp" : "cur") + " = clamp(r, 0.0, 1.0);\n    }\n";
    }
    if (k.specularEnable) s += "    cur.rgb = clamp(cur.rgb + v_specular.rgb, 0.0, 1.0);\n";
    s += FfFragmentEpilogue(k);
    return s;
}

std::string FfUniformDeclaration(int u) {
    return Uniform(u);
}

std::string FfClipDiscards(const CStateKey& k) {
    std::string s;
    for (int i = 0; i < kFfClipPlanes; ++i)
        if (k.clipMask & (1 << i)) s += "    if (v_clip" + N(i) + " < 0.0) discard;\n";
    return s;
}

std::string FfFragmentEpilogue(const CStateKey& k) {
    std::string s;
    if (k.fog == kFogTable)
        s += "    float f = clamp(" + FogFactor(k.fogMode, "v_fog", true) + ", 0.0, 1.0);\n";
    else if (k.fog != kFogNone)
        s += "    float f = clamp(v_fog, 0.0, 1.0);\n";
    if (k.fog != kFogNone) s += "    cur.rgb = mix(u_fogColor.rgb, cur.rgb, f);\n";
    if (k.alphaFunc) {
        static const char* const kCmp[] = {"", "false", "<", "==", "<=", ">", "!=", ">="};
        s += "    float a8 = floor(cur.a * 255.0 + 0.5);\n";
        if (k.alphaFunc == D3DCMP_NEVER)
            s += "    discard;\n";
        else if (k.alphaFunc < 8)
            s += std::string("    if (!(a8 ") + kCmp[k.alphaFunc] + " u_alphaRef)) discard;\n";
    }
    s += "    gl_FragColor = cur;\n}\n";
    return s;
}

std::string FfFragmentUniforms(const CStateKey& k) {
    std::string s;
    if (k.alphaFunc) s += Uniform(kUAlphaRef);
    if (k.fog != kFogNone) s += Uniform(kUFogColor);
    if (k.fog == kFogTable) s += Uniform(kUFog);
    return s;
}

CStateKey BuildPixelShaderVertexKey(const CDeviceState& s, unsigned nCoordMask) {
    bool abAll[kD3DMaxStages];
    for (bool& b : abAll) b = true;
    CDeviceState copy = s;
    // Each stage whose coordinates the pixel shader reads keeps its coordinate index, generation
    // and transform; what the stages would compute is the pixel shader's business.
    for (DWORD i = 0; i < kD3DMaxStages; ++i) {
        copy.tss[i][D3DTSS_COLOROP] = (nCoordMask >> i) ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        copy.tss[i][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        copy.tss[i][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
        copy.tss[i][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        copy.tss[i][D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    CStateKey k = BuildStateKey(copy, abAll);
    for (int i = 0; i < k.stageCount; ++i) {
        CStageKey& st = k.stages[i];
        const bool bRead = (nCoordMask >> i) & 1u;
        st.colorOp = st.colorArg0 = st.colorArg1 = st.colorArg2 = 0;
        st.alphaOp = st.alphaArg0 = st.alphaArg1 = st.alphaArg2 = 0;
        st.resultTemp = 0;
        st.cube = 0;
        if (!bRead) {
            const CStageKey none{};
            st = none;
        }
    }
    k.specularEnable = 0;
    return k;
}

}  // namespace platform::d3d
