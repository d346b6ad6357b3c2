// Fixed-function texture stages, alpha test and the D3D-to-GL coordinate step as GLSL 1.20.
#include "ff/StateKey.h"

#include <string>

namespace platform::d3d {

CStateKey BuildStateKey(const CDeviceState& s, const bool abTexture[kD3DMaxStages]) {
    CStateKey k;
    std::memset(&k, 0, sizeof k);
    const DWORD fvf = s.fvf;
    k.rhw = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    k.hasDiffuse = (fvf & D3DFVF_DIFFUSE) != 0;
    k.texCount = static_cast<uint8_t>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    k.lit = !k.rhw && s.rs[D3DRS_LIGHTING] && !(fvf & D3DFVF_NORMAL);
    k.alphaFunc = s.rs[D3DRS_ALPHATESTENABLE] ? static_cast<uint8_t>(s.rs[D3DRS_ALPHAFUNC]) : 0;
    for (int i = 0; i < kFfStages; ++i) {
        const DWORD* t = s.tss[i];
        if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        CStageKey& st = k.stages[i];
        st.colorOp = static_cast<uint8_t>(t[D3DTSS_COLOROP]);
        st.colorArg1 = static_cast<uint8_t>(t[D3DTSS_COLORARG1]);
        st.colorArg2 = static_cast<uint8_t>(t[D3DTSS_COLORARG2]);
        st.alphaOp = static_cast<uint8_t>(t[D3DTSS_ALPHAOP]);
        st.alphaArg1 = static_cast<uint8_t>(t[D3DTSS_ALPHAARG1]);
        st.alphaArg2 = static_cast<uint8_t>(t[D3DTSS_ALPHAARG2]);
        st.texCoordIndex = static_cast<uint8_t>(t[D3DTSS_TEXCOORDINDEX] & 7);
        st.hasTexture = abTexture[i];
        k.stageCount = static_cast<uint8_t>(i + 1);
    }
    return k;
}

std::string GenerateVertexShader(const CStateKey& k) {
    std::string s = "#version 120\nattribute vec4 a_pos;\nattribute vec4 a_diffuse;\n";
    for (int i = 0; i < k.texCount; ++i) s += "attribute vec4 a_tex" + std::to_string(i) + ";\n";
    s += "uniform mat4 u_wvp;\nuniform vec4 u_viewport;\nuniform vec3 u_litColor;\nvarying vec4 v_diffuse;\n";
    for (int i = 0; i < k.stageCount; ++i)
        s += std::string(k.stages[i].cube ? "varying vec3" : "varying vec2") + " v_tex" + std::to_string(i) +
             ";\n";
    s += "void main() {\n    vec4 c;\n";
    if (k.rhw) {
        // Screen x, y, z and 1/w back to D3D clip coordinates, relative to the viewport.
        s += "    float w = a_pos.w != 0.0 ? 1.0 / a_pos.w : 1.0;\n"
             "    c = vec4(((a_pos.x - u_viewport.x) * 2.0 / u_viewport.z - 1.0) * w,\n"
             "             (1.0 - (a_pos.y - u_viewport.y) * 2.0 / u_viewport.w) * w, a_pos.z * w, w);\n";
    } else {
        s += "    c = u_wvp * vec4(a_pos.xyz, 1.0);\n";
    }
    // Flip y (memory row 0 is the top), move D3D's integer pixel centres onto GL's half-integer
    // ones, and map depth 0..1 to -1..1.
    s += "    gl_Position = vec4(c.x + c.w / u_viewport.z, -c.y + c.w / u_viewport.w, 2.0 * c.z - c.w, "
         "c.w);\n";
    const std::string diffuse = k.hasDiffuse ? "a_diffuse.bgra" : "vec4(1.0)";
    if (k.lit)  // no normal: only emissive and ambient light, alpha from the diffuse source
        s += "    v_diffuse = vec4(clamp(u_litColor, 0.0, 1.0), " + diffuse + ".a);\n";
    else
        s += "    v_diffuse = " + diffuse + ";\n";
    for (int i = 0; i < k.stageCount; ++i) {
        const int set = k.stages[i].texCoordIndex;
        const char* szSwizzle = k.stages[i].cube ? ".xyz" : ".xy";
        s += "    v_tex" + std::to_string(i) + " = " +
             (set < k.texCount ? "a_tex" + std::to_string(set) + szSwizzle
                               : std::string(k.stages[i].cube ? "vec3(0.0)" : "vec2(0.0)")) +
             ";\n";
    }
    s += "}\n";
    return s;
}

namespace {

std::string Arg(uint8_t arg, int stage, bool bAlpha) {
    std::string v;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
            v = "v_diffuse";
            break;
        case D3DTA_CURRENT:
            v = "cur";
            break;
        case D3DTA_TEXTURE:
            v = "tex" + std::to_string(stage);
            break;
        case D3DTA_TFACTOR:
            v = "u_tfactor";
            break;
        default:
            v = "vec4(0.0)";
            break;  // SPECULAR and TEMP are not produced here
    }
    if (arg & D3DTA_ALPHAREPLICATE) v = "vec4(" + v + ".a)";
    if (arg & D3DTA_COMPLEMENT) v = "(vec4(1.0) - " + v + ")";
    (void)bAlpha;
    return v;
}

std::string Op(uint8_t op, const std::string& a1, const std::string& a2, int stage) {
    const std::string tex = "tex" + std::to_string(stage);
    switch (op) {
        case D3DTOP_SELECTARG1:
            return a1;
        case D3DTOP_SELECTARG2:
            return a2;
        case D3DTOP_MODULATE:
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
        case D3DTOP_BLENDCURRENTALPHA:
            return "mix(" + a2 + ", " + a1 + ", cur.a)";
        case D3DTOP_MODULATEALPHA_ADDCOLOR:
            return a1 + " + vec4(" + a1 + ".a) * " + a2;
        case D3DTOP_MODULATECOLOR_ADDALPHA:
            return a1 + " * " + a2 + " + vec4(" + a1 + ".a)";
        case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
            return a1 + " + vec4(1.0 - " + a1 + ".a) * " + a2;
        case D3DTOP_DOTPRODUCT3:
            return "vec4(clamp(4.0 * dot((" + a1 + ").rgb - vec3(0.5), (" + a2 +
                   ").rgb - vec3(0.5)), 0.0, 1.0))";
        default:
            return a1 + " * " + a2;  // the front refuses the bump-mapping ops; others act as MODULATE
    }
}

bool ReadsTexture(uint8_t arg) {
    return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
}

}  // namespace

std::string GenerateFragmentShader(const CStateKey& k) {
    std::string s =
        "#version 120\nuniform vec4 u_tfactor;\nuniform float u_alphaRef;\nvarying vec4 v_diffuse;\n";
    for (int i = 0; i < k.stageCount; ++i) {
        const bool bCube = k.stages[i].cube != 0;
        s += std::string(bCube ? "varying vec3" : "varying vec2") + " v_tex" + std::to_string(i) + ";\n";
        if (k.stages[i].hasTexture)
            s += std::string(bCube ? "uniform samplerCube" : "uniform sampler2D") + " u_tex" +
                 std::to_string(i) + ";\n";
    }
    s += "void main() {\n    vec4 cur = v_diffuse;\n";
    for (int i = 0; i < k.stageCount; ++i) {
        const CStageKey& st = k.stages[i];
        const std::string n = std::to_string(i);
        // Without a texture, a stage whose first colour argument is the texture ends the cascade;
        // one that reads the texture elsewhere passes the current colour through.
        if (!st.hasTexture && ReadsTexture(st.colorArg1)) break;
        if (!st.hasTexture &&
            (ReadsTexture(st.colorArg2) || ReadsTexture(st.alphaArg1) || ReadsTexture(st.alphaArg2)))
            continue;
        s += "    {\n";
        if (st.hasTexture)
            s += "        vec4 tex" + n + (st.cube ? " = textureCube(u_tex" : " = texture2D(u_tex") + n +
                 ", v_tex" + n + ");\n";
        s += "        vec3 rgb = (" +
             Op(st.colorOp, Arg(st.colorArg1, i, false), Arg(st.colorArg2, i, false), i) + ").rgb;\n";
        if (st.alphaOp == D3DTOP_DISABLE)
            s += "        float a = cur.a;\n";
        else
            s += "        float a = (" +
                 Op(st.alphaOp, Arg(st.alphaArg1, i, true), Arg(st.alphaArg2, i, true), i) + ").a;\n";
        s += "        cur = clamp(vec4(rgb, a), 0.0, 1.0);\n    }\n";
    }
    if (k.alphaFunc && k.alphaFunc != D3DCMP_ALWAYS) {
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

}  // namespace platform::d3d
