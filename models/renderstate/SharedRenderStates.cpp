/*
 * Keeps one set of render values for the whole process behind plain setter and getter functions.
 * Setters copy capabilities and the light direction but store just the pointers of the two maps.
 * Getters return whatever was stored last, or zero and null before that.
 */
#include "models/renderstate/SharedRenderStates.h"

namespace {

// The one home of the shared values; everything else reaches them through the functions below.
struct SharedRenderStates {
    DWORD dwMaxVertexBlendMatrices = 0;
    DWORD dwMaxActiveLights = 0;
    DWORD dwVertexShaderVersion = 0;
    DWORD dwPixelShaderVersion = 0;
    DWORD dwMaxSimultaneousTextures = 0;
    CBaseTexture* pEnvironmentMap = nullptr;
    CBaseTexture* pSpecularCubeMap = nullptr;
    CVector3 vLightDirection;
};

// The static is built on the first call, so the values can be used whatever order other globals
// start in.
SharedRenderStates& States() {
    static SharedRenderStates s_states;
    return s_states;
}

}  // namespace

int StoreDeviceCaps(const D3DCAPS8* pCaps) {
    // Null also returns 1, so the result does not tell whether anything was copied.
    if (pCaps == nullptr) return 1;
    SharedRenderStates& s = States();
    s.dwMaxVertexBlendMatrices = pCaps->MaxVertexBlendMatrices;
    s.dwMaxActiveLights = pCaps->MaxActiveLights;
    s.dwVertexShaderVersion = pCaps->VertexShaderVersion;
    s.dwPixelShaderVersion = pCaps->PixelShaderVersion;
    s.dwMaxSimultaneousTextures = pCaps->MaxSimultaneousTextures;
    return 1;
}

DWORD GetMaxVertexBlendMatrices() {
    return States().dwMaxVertexBlendMatrices;
}
DWORD GetMaxActiveLights() {
    return States().dwMaxActiveLights;
}
DWORD GetVertexShaderVersion() {
    return States().dwVertexShaderVersion;
}
DWORD GetPixelShaderVersion() {
    return States().dwPixelShaderVersion;
}
DWORD GetMaxSimultaneousTextures() {
    return States().dwMaxSimultaneousTextures;
}

void SetEnvironmentMap(CBaseTexture* pTexture) {
    States().pEnvironmentMap = pTexture;
}
CBaseTexture* GetEnvironmentMap() {
    return States().pEnvironmentMap;
}
void SetSpecularCubeMap(CBaseTexture* pTexture) {
    States().pSpecularCubeMap = pTexture;
}
CBaseTexture* GetSpecularCubeMap() {
    return States().pSpecularCubeMap;
}

void SetLightDirection(const CVector3* pDirection) {
    if (pDirection != nullptr) States().vLightDirection = *pDirection;
}
const CVector3* GetLightDirection() {
    // Points into the shared object, so a pointer kept by a caller shows later sets and resets.
    return &States().vLightDirection;
}
void ResetLightDirection() {
    States().vLightDirection = CVector3();
}
