// The light manager's stand-in, apart from the other seams so that a program linking the real
// light manager keeps the rest of the stand-ins.
#include "physics/glue/tests/fakes/GlueFakes.h"

bool EffectGlue::AddAttenuationLight(float fLife, const CVector3& vPosition, float fRadius) {
    glue_fake::State& state = glue_fake::Get();
    if (!state.bLightManager) return false;
    state.lights.push_back({fLife, vPosition, fRadius});
    state.calls.push_back("AddLight");
    return true;
}
