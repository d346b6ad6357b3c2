// The fixed-function state key holds exactly what changes generated code: values that are
// uniforms leave it alone (one program serves them all), while each code-changing state splits it.
#include "ff/StateKey.h"

#include "core/DeviceFront.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace platform::d3d;

namespace {

// Builds the state that the cases change one field at a time. Lighting, vertex fog and two working
// texture stages are set up on purpose: a light type, fog mode or stage argument can split the key
// only if the feature it belongs to is in use.
CDeviceState Base() {
    CDeviceState s;
    SetDefaultState(s, true);
    s.fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    s.tss[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    s.tss[1][D3DTSS_COLOROP] = D3DTOP_ADD;
    s.tss[1][D3DTSS_COLORARG1] = D3DTA_CURRENT;
    s.tss[1][D3DTSS_COLORARG2] = D3DTA_TFACTOR;
    s.lights[0].Type = D3DLIGHT_POINT;
    // One bit per light: 1 switches on light 0, and the later case that ors in 1u << 9 adds light
    // 9. The type of light 5 stays irrelevant because its bit is clear.
    s.lightEnabled = 1;
    s.rs[D3DRS_FOGENABLE] = TRUE;
    s.rs[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
    return s;
}

// One edit to a fresh base state. The name is printed when the comparison fails, since the lambda
// itself says nothing in the test output.
struct CCase {
    const char* szName;
    std::function<void(CDeviceState&)> change;
};

// Whether a texture is bound is not part of CDeviceState, so it is passed to BuildStateKey
// separately. Stages 1 to 7 are reported as unbound, and the case about coordinates of an
// untextured stage relies on that for stage 1.
CStateKey KeyOf(const CDeviceState& s, bool bTexture0 = true) {
    const bool ab[kD3DMaxStages] = {bTexture0, false, false, false, false, false, false, false};
    return BuildStateKey(s, ab);
}

}  // namespace

TEST(FfStateKey, ValuesStayOutOfTheKey) {
    const CCase cases[] = {
        {"world", [](CDeviceState& s) { s.world.m[3][0] = 5; }},
        {"view", [](CDeviceState& s) { s.view.m[1][1] = 2; }},
        {"projection", [](CDeviceState& s) { s.projection.m[2][3] = 1; }},
        {"texture matrix", [](CDeviceState& s) { s.texture[0].m[2][0] = 0.5f; }},
        {"texture factor", [](CDeviceState& s) { s.rs[D3DRS_TEXTUREFACTOR] = 0x12345678; }},
        {"alpha reference", [](CDeviceState& s) { s.rs[D3DRS_ALPHAREF] = 0x3F; }},
        {"fog colour and range", [](CDeviceState& s) {
             s.rs[D3DRS_FOGCOLOR] = 0xFF808080;
             // Direct3D passes fog distances as the bits of a float in a DWORD; 0x40000000 is
             // 2.0f.
             s.rs[D3DRS_FOGSTART] = 0x40000000;
         }},
        {"material", [](CDeviceState& s) { s.material.Diffuse.r = 0.5f; }},
        {"light colour and place", [](CDeviceState& s) {
             s.lights[0].Diffuse.g = 1;
             s.lights[0].Position.x = 3;
             s.lights[0].Range = 7;
         }},
        {"a disabled light's type", [](CDeviceState& s) { s.lights[5].Type = D3DLIGHT_SPOT; }},
        {"clip plane value", [](CDeviceState& s) { s.clipPlanes[0][3] = 2; }},
        {"ambient", [](CDeviceState& s) { s.rs[D3DRS_AMBIENT] = 0xFF202020; }},
        {"sampler state", [](CDeviceState& s) { s.tss[0][D3DTSS_ADDRESSU] = D3DTADDRESS_CLAMP; }},
        {"blend factors", [](CDeviceState& s) { s.rs[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA; }},
        {"a stage after the first DISABLE", [](CDeviceState& s) { s.tss[3][D3DTSS_COLORARG1] = D3DTA_SPECULAR; }},
        {"alpha function while the test is off", [](CDeviceState& s) { s.rs[D3DRS_ALPHAFUNC] = D3DCMP_LESS; }},
        {"coordinates of an untextured stage", [](CDeviceState& s) { s.tss[1][D3DTSS_TEXCOORDINDEX] = 3; }},
    };
    const CStateKey base = KeyOf(Base());
    for (const CCase& c : cases) {
        // A new copy for each case keeps edits from piling up, so a differing key points at
        // exactly the named change.
        CDeviceState s = Base();
        c.change(s);
        EXPECT_TRUE(KeyOf(s) == base) << c.szName;
    }
}

TEST(FfStateKey, EveryCodeChangingStateSplitsTheKey) {
    const CCase cases[] = {
        {"colour op", [](CDeviceState& s) { s.tss[0][D3DTSS_COLOROP] = D3DTOP_ADD; }},
        {"alpha argument", [](CDeviceState& s) { s.tss[0][D3DTSS_ALPHAARG1] = D3DTA_DIFFUSE | D3DTA_COMPLEMENT; }},
        {"result to temp", [](CDeviceState& s) { s.tss[0][D3DTSS_RESULTARG] = D3DTA_TEMP; }},
        {"stage 1 disabled", [](CDeviceState& s) { s.tss[1][D3DTSS_COLOROP] = D3DTOP_DISABLE; }},
        {"coordinate set", [](CDeviceState& s) { s.tss[0][D3DTSS_TEXCOORDINDEX] = 1; }},
        {"camera-space normal",
         [](CDeviceState& s) { s.tss[0][D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACENORMAL; }},
        {"transform count", [](CDeviceState& s) { s.tss[0][D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_COUNT2; }},
        {"projected", [](CDeviceState& s) {
             s.tss[0][D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_COUNT3 | D3DTTFF_PROJECTED;
         }},
        {"lighting off", [](CDeviceState& s) { s.rs[D3DRS_LIGHTING] = FALSE; }},
        {"light type", [](CDeviceState& s) { s.lights[0].Type = D3DLIGHT_SPOT; }},
        {"second light", [](CDeviceState& s) { s.lightEnabled |= 1u << 9; }},
        {"colour vertex off", [](CDeviceState& s) { s.rs[D3DRS_COLORVERTEX] = FALSE; }},
        {"normalize normals", [](CDeviceState& s) { s.rs[D3DRS_NORMALIZENORMALS] = TRUE; }},
        {"specular", [](CDeviceState& s) { s.rs[D3DRS_SPECULARENABLE] = TRUE; }},
        {"fog off", [](CDeviceState& s) { s.rs[D3DRS_FOGENABLE] = FALSE; }},
        {"table fog", [](CDeviceState& s) { s.rs[D3DRS_FOGTABLEMODE] = D3DFOG_EXP; }},
        {"alpha test", [](CDeviceState& s) {
             // Both states are set together because the function counts only while the test is on;
             // the previous test shows that changing D3DRS_ALPHAFUNC alone leaves the key as it
             // was.
             s.rs[D3DRS_ALPHATESTENABLE] = TRUE;
             s.rs[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
         }},
        {"clip plane enabled", [](CDeviceState& s) { s.rs[D3DRS_CLIPPLANEENABLE] = 4; }},
        {"vertex colour dropped", [](CDeviceState& s) { s.fvf &= ~D3DFVF_DIFFUSE; }},
        {"three-component set", [](CDeviceState& s) { s.fvf |= D3DFVF_TEXCOORDSIZE3(0); }},
        {"screen vertices", [](CDeviceState& s) { s.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1; }},
    };
    const CStateKey base = KeyOf(Base());
    for (const CCase& c : cases) {
        CDeviceState s = Base();
        // The comparison is the reverse of the test above: here an equal key would mean that two
        // states needing different code share one program.
        c.change(s);
        EXPECT_FALSE(KeyOf(s) == base) << c.szName;
    }
    // The binding flag is an argument of KeyOf and no field of the state, so this case cannot be
    // written as a CCase and stands after the loop.
    EXPECT_FALSE(KeyOf(Base(), false) == base) << "texture unbound";
}

// XYZRHW positions are already in screen space and skip transform and lighting. States that feed
// those steps must therefore not create further programs.
TEST(FfStateKey, ScreenVerticesIgnoreLightingAndClipPlanes) {
    CDeviceState a = Base();
    a.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    // Copied after the vertex format is set, so the three states below are the only differences
    // between a and b.
    CDeviceState b = a;
    b.rs[D3DRS_LIGHTING] = FALSE;
    b.rs[D3DRS_CLIPPLANEENABLE] = 0x3F;
    b.tss[0][D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACEPOSITION;
    EXPECT_TRUE(KeyOf(a) == KeyOf(b));
    // Equality alone would also hold if both keys said that lighting is on. This pins the shared
    // value: off, although a never switched lighting off itself.
    EXPECT_EQ(KeyOf(a).lighting, 0);
}
