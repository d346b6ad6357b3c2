#include "core/Caps.h"

#include <kv/base/Config.h>

#include <cstring>

namespace platform::d3d {

void FillCaps(D3DCAPS8& caps) {
    std::memset(&caps, 0, sizeof caps);
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;  // no pure device: the front always shadows state
    // No D3DPMISCCAPS_CLIPTLVERTS: pre-transformed vertices are not clipped at near and far, their
    // depth is clamped instead.
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                             D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_TSSARGTEMP |
                             D3DPMISCCAPS_BLENDOP;
    // Vertex fog by depth or by range, table fog per pixel from z or from eye depth in w.
    caps.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                      D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_ZBIAS | D3DPRASTERCAPS_MIPMAPLODBIAS |
                      D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG;
    caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                     D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
    caps.FVFCaps = 8 | D3DFVFCAPS_PSIZE;     // eight texture-coordinate sets, a size per vertex
    caps.StencilCaps = D3DSTENCILCAPS_KEEP;  // stencil is cleared, never tested
    caps.ZCmpCaps = caps.AlphaCmpCaps = 0xFF;
    caps.SrcBlendCaps = caps.DestBlendCaps = 0x1FFF;
    caps.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                             D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_CLAMP;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 8192;
    caps.MaxTextureRepeat = 8192;
    caps.MaxAnisotropy = 1;
    caps.MaxVertexW = 1e10f;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    caps.MaxVertexBlendMatrices = 4;
    caps.MaxPointSize = kMaxPointSize;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 1;
    caps.MaxStreamStride = 256;
    // Vertex shader 1.1 and pixel shader 1.4, translated to GLSL. KV_REPORT_SHADERS=0 reports the
    // 0.0 tokens instead (and the device then creates no shader): a plain 0 would not do, as the
    // tokens are negative as signed numbers and 0 would pass a signed "at least 1.1" test.
    const bool bShaders = std::strcmp(GetSetting("KV_REPORT_SHADERS", "1"), "0") != 0;
    caps.VertexShaderVersion = bShaders ? 0xFFFE0101u : 0xFFFE0000u;
    caps.PixelShaderVersion = bShaders ? 0xFFFF0104u : 0xFFFF0000u;
    caps.MaxVertexShaderConst = bShaders ? 96 : 0;
    caps.MaxPixelShaderValue = bShaders ? 8.0f : 0.0f;
}

std::vector<D3DDISPLAYMODE> BuildModeList(const D3DDISPLAYMODE& desktop) {
    static constexpr UINT kSizes[][2] = {{640, 480},  {800, 600},   {1024, 768}, {1152, 864},
                                         {1280, 720}, {1280, 1024}, {1600, 900}, {1920, 1080}};
    std::vector<D3DDISPLAYMODE> modes{desktop};
    for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
        for (const auto& s : kSizes) {
            if (s[0] == desktop.Width && s[1] == desktop.Height && f == desktop.Format) continue;
            modes.push_back(D3DDISPLAYMODE{s[0], s[1], 60, f});
        }
    return modes;
}

bool IsDisplayFormat(D3DFORMAT f) {
    return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5;
}

bool IsOfferedDepthFormat(D3DFORMAT f) {
    return f == D3DFMT_D16 || f == D3DFMT_D24X8 || f == D3DFMT_D32 || HasStencil(f);
}

bool HasStencil(D3DFORMAT f) {
    return f == D3DFMT_D24S8 || f == D3DFMT_D15S1 || f == D3DFMT_D24X4S4;
}

bool IsOfferedTargetFormat(D3DFORMAT f) {
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5;
}

}  // namespace platform::d3d
