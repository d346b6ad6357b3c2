/*
 * Tests a state value or a light against the Direct3D 8 constants and answers with null or a
 * string literal, which the caller must not free. The functions keep no state and change nothing,
 * so they can run in any order and on any thread. Two switches pick the test by state number;
 * numbers outside the known sets are refused. Raw DWORDs that carry floats are reinterpreted bit
 * for bit and must be finite.
 */
#include "core/StateValues.h"

#include <cmath>
#include <cstring>

namespace platform::d3d {
namespace {

// Both ends are accepted. Many D3D enums start at 1, so the lower bound is what refuses a zero.
bool InRange(DWORD v, DWORD lo, DWORD hi) {
    return v >= lo && v <= hi;
}

// A texture argument: one of DIFFUSE..TEMP with the COMPLEMENT and ALPHAREPLICATE modifiers.
bool IsStageArgument(DWORD v) {
    // The first test refuses bits outside the selector and the two modifiers, the second a
    // selector past TEMP: 0x12 (TEXTURE complemented) passes, 0x40 fails the first, 0x06 the
    // second.
    return (v & ~(D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) == 0 &&
           (v & D3DTA_SELECTMASK) <= D3DTA_TEMP;
}

// Refuses infinities as well as NaN, although the messages say "not a number".
bool Finite(float f) {
    return std::isfinite(f);
}

}  // namespace

// States with a limited set of values return from the switch; the others go on to the list of
// known states below it.
const char* CheckRenderStateValue(DWORD state, DWORD value) {
    switch (state) {
        case D3DRS_ZENABLE:
            return InRange(value, D3DZB_FALSE, D3DZB_USEW) ? nullptr : "SetRenderState: unknown ZENABLE value";
        case D3DRS_FILLMODE:
            return InRange(value, D3DFILL_POINT, D3DFILL_SOLID) ? nullptr : "SetRenderState: unknown fill mode";
        case D3DRS_SHADEMODE:
            return InRange(value, D3DSHADE_FLAT, D3DSHADE_PHONG) ? nullptr : "SetRenderState: unknown shade mode";
        case D3DRS_SRCBLEND:
        case D3DRS_DESTBLEND:
            return InRange(value, D3DBLEND_ZERO, D3DBLEND_BOTHINVSRCALPHA) ? nullptr
                                                                            : "SetRenderState: unknown blend factor";
        case D3DRS_CULLMODE:
            return InRange(value, D3DCULL_NONE, D3DCULL_CCW) ? nullptr : "SetRenderState: unknown cull mode";
        case D3DRS_ZFUNC:
        case D3DRS_ALPHAFUNC:
            // Zero must not pass: BuildStateKey uses alphaFunc 0 for "no alpha test", so it would
            // silently turn the test off.
            return InRange(value, D3DCMP_NEVER, D3DCMP_ALWAYS) ? nullptr
                                                                : "SetRenderState: unknown comparison function";
        case D3DRS_FOGTABLEMODE:
        case D3DRS_FOGVERTEXMODE:
            // NONE is 0, so an upper bound is enough for the unsigned value.
            return value <= D3DFOG_LINEAR ? nullptr : "SetRenderState: unknown fog mode";
        case D3DRS_DIFFUSEMATERIALSOURCE:
        case D3DRS_SPECULARMATERIALSOURCE:
        case D3DRS_AMBIENTMATERIALSOURCE:
        case D3DRS_EMISSIVEMATERIALSOURCE:
            return value <= D3DMCS_COLOR2 ? nullptr : "SetRenderState: unknown material colour source";
        case D3DRS_BLENDOP:
            return InRange(value, D3DBLENDOP_ADD, D3DBLENDOP_MAX) ? nullptr : "SetRenderState: unknown blend operation";
        case D3DRS_CLIPPLANEENABLE:
            // One bit per plane, planes 0 to 5: 0x3F enables all six and passes, 0x40 is refused.
            return value < (1u << 6) ? nullptr : "SetRenderState: clip plane 6 or more enabled";
        case D3DRS_COLORWRITEENABLE:
            return value <= 0xF ? nullptr : "SetRenderState: unknown colour write bits";
        case D3DRS_VERTEXBLEND:
            // Writing the disabled value still succeeds, so content that merely resets the state
            // is not refused.
            return value == D3DVBF_DISABLE ? nullptr : "SetRenderState: vertex blending is not offered";
        case D3DRS_STENCILENABLE:
        case D3DRS_POINTSPRITEENABLE:
            return value == FALSE ? nullptr : "SetRenderState: stencil and point sprites are not offered";
        case D3DRS_FOGSTART:
        case D3DRS_FOGEND:
        case D3DRS_FOGDENSITY: {
            float f;
            // The DWORD holds the float's bit pattern, so a numeric cast would give the wrong
            // value: 0x3F800000 means 1.0. Negative values pass, and so does a start equal to the
            // end, which ComputeFfUniforms handles.
            std::memcpy(&f, &value, sizeof f);
            return Finite(f) ? nullptr : "SetRenderState: fog distance or density is not a number";
        }
        default:
            break;
    }
    // The remaining states D3D8 defines take any value (switches, colours, counts, floats).
    const bool bKnown = state == D3DRS_LINEPATTERN || state == D3DRS_ZWRITEENABLE || state == D3DRS_ALPHATESTENABLE ||
                        state == D3DRS_LASTPIXEL || state == D3DRS_ALPHAREF || state == D3DRS_DITHERENABLE ||
                        state == D3DRS_ALPHABLENDENABLE || state == D3DRS_FOGENABLE ||
                        state == D3DRS_SPECULARENABLE || state == D3DRS_ZVISIBLE || state == D3DRS_FOGCOLOR ||
                        state == D3DRS_EDGEANTIALIAS || state == D3DRS_ZBIAS || state == D3DRS_RANGEFOGENABLE ||
                        InRange(state, D3DRS_STENCILFAIL, D3DRS_TEXTUREFACTOR) ||
                        InRange(state, D3DRS_WRAP0, D3DRS_LIGHTING) || InRange(state, D3DRS_AMBIENT, D3DRS_NORMALIZENORMALS) ||
                        InRange(state, D3DRS_SOFTWAREVERTEXPROCESSING, D3DRS_COLORWRITEENABLE) ||
                        InRange(state, D3DRS_TWEENFACTOR, D3DRS_NORMALORDER);
    // Some of the ranges cover states the switch has already answered, such as COLORWRITEENABLE;
    // being in the list does not loosen their checks.
    return bKnown ? nullptr : "SetRenderState: unknown state";
}

const char* CheckStageStateValue(DWORD type, DWORD value) {
    switch (type) {
        case D3DTSS_COLOROP:
        case D3DTSS_ALPHAOP:
            // The two bump operations lie inside the DISABLE..LERP range and have to be excluded
            // by name. The generator's Op has no case for them and would just yield the current
            // value.
            return InRange(value, D3DTOP_DISABLE, D3DTOP_LERP) && value != D3DTOP_BUMPENVMAP &&
                           value != D3DTOP_BUMPENVMAPLUMINANCE
                       ? nullptr
                       : "SetTextureStageState: unknown or bump-mapping operation";
        case D3DTSS_COLORARG0:
        case D3DTSS_COLORARG1:
        case D3DTSS_COLORARG2:
        case D3DTSS_ALPHAARG0:
        case D3DTSS_ALPHAARG1:
        case D3DTSS_ALPHAARG2:
            return IsStageArgument(value) ? nullptr : "SetTextureStageState: unknown argument";
        case D3DTSS_RESULTARG:
            // Compared whole, so CURRENT or TEMP with a modifier bit is refused too.
            return value == D3DTA_CURRENT || value == D3DTA_TEMP ? nullptr
                                                                 : "SetTextureStageState: result is neither CURRENT nor TEMP";
        case D3DTSS_TEXCOORDINDEX:
            // The low half is the coordinate set, the high half the generation mode: 0x20001 is
            // set 1 with mode 2 and passes; 8 and 0x40000 fail. BuildStateKey masks the set with
            // 7, so an 8 let through would read set 0.
            return (value & 0xFFFF) < 8 && (value >> 16) <= (D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR >> 16)
                       ? nullptr
                       : "SetTextureStageState: texture coordinate set 8 or more, or unknown generation";
        case D3DTSS_ADDRESSU:
        case D3DTSS_ADDRESSV:
        case D3DTSS_ADDRESSW:
            return InRange(value, D3DTADDRESS_WRAP, D3DTADDRESS_MIRRORONCE) ? nullptr
                                                                              : "SetTextureStageState: unknown address mode";
        case D3DTSS_MAGFILTER:
        case D3DTSS_MINFILTER:
        case D3DTSS_MIPFILTER:
            return value <= D3DTEXF_ANISOTROPIC ? nullptr : "SetTextureStageState: unknown filter";
        case D3DTSS_TEXTURETRANSFORMFLAGS:
            // The PROJECTED flag is removed before the count is compared: 0x103 leaves 3 and
            // passes, 0x105 leaves 5 and fails. Other high bits stay in and exceed COUNT4.
            return (value & ~static_cast<DWORD>(D3DTTFF_PROJECTED)) <= D3DTTFF_COUNT4
                       ? nullptr
                       : "SetTextureStageState: unknown texture transform flags";
        case D3DTSS_MIPMAPLODBIAS:
        case D3DTSS_BUMPENVMAT00:
        case D3DTSS_BUMPENVMAT01:
        case D3DTSS_BUMPENVMAT10:
        case D3DTSS_BUMPENVMAT11:
        case D3DTSS_BUMPENVLSCALE:
        case D3DTSS_BUMPENVLOFFSET: {
            float f;
            std::memcpy(&f, &value, sizeof f);
            return Finite(f) ? nullptr : "SetTextureStageState: a float state that is not a number";
        }
        case D3DTSS_BORDERCOLOR:
        case D3DTSS_MAXMIPLEVEL:
        case D3DTSS_MAXANISOTROPY:
            return nullptr;
        default:
            // New stage states need a case of their own above, since there is no second list here
            // as there is for render states.
            return "SetTextureStageState: unknown state";
    }
}

const char* CheckLight(const D3DLIGHT8& l) {
    // A zeroed structure fails here, because the light types start at 1.
    if (l.Type < D3DLIGHT_POINT || l.Type > D3DLIGHT_DIRECTIONAL) return "SetLight: unknown light type";
    const float af[] = {l.Range,        l.Falloff,      l.Attenuation0, l.Attenuation1, l.Attenuation2,
                        l.Theta,        l.Phi,          l.Position.x,   l.Position.y,   l.Position.z,
                        l.Direction.x,  l.Direction.y,  l.Direction.z,  l.Diffuse.r,    l.Diffuse.g,
                        l.Diffuse.b,    l.Diffuse.a,    l.Specular.r,   l.Specular.g,   l.Specular.b,
                        l.Specular.a,   l.Ambient.r,    l.Ambient.g,    l.Ambient.b,    l.Ambient.a};
    // Runs before the range tests because comparisons with NaN are false, which would let a NaN
    // range or angle through them. Fields the light's type does not use must be finite too.
    for (float f : af)
        if (!Finite(f)) return "SetLight: a value that is not a number";
    // Directional lights are exempt: the generated lighting gives them an attenuation of 1.0 and
    // reads neither range nor factors. Three zero factors pass; the shader keeps the divisor at
    // 1e-6 or more.
    if (l.Type != D3DLIGHT_DIRECTIONAL &&
        (l.Range < 0.0f || l.Attenuation0 < 0.0f || l.Attenuation1 < 0.0f || l.Attenuation2 < 0.0f))
        return "SetLight: negative range or attenuation";
    // The limit lies just above pi, so pi rounded to a float (about 3.1415927) still passes. Equal
    // angles are allowed, as the shader guards the division by the difference of their cosines.
    if (l.Type == D3DLIGHT_SPOT && (l.Theta < 0.0f || l.Phi < l.Theta || l.Phi > 3.1416f))
        return "SetLight: spot angles outside 0 <= theta <= phi <= pi";
    return nullptr;
}

D3DLIGHT8 DefaultLight() {
    // Zeroing leaves specular, ambient, range and attenuation at 0, which is harmless for a
    // directional light and passes CheckLight.
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    l.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    return l;
}

}  // namespace platform::d3d
