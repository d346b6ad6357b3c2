// The physics glue's wing-trail calls over the trail class. A null trail (an aeroplane loaded past
// the end of g_TraceEffects2, or before the pools are built) does nothing.
#include "physics/services/GlueEffects.h"
#include "render/effects/TraceEffect.h"

void EffectGlue::StartTrace(CTraceEffect* pTrace, const CVector3& vPosition, int nColour) {
    if (pTrace != nullptr) pTrace->Start(vPosition.x, vPosition.y, vPosition.z, nColour);
}

void EffectGlue::SetTracePosition(CTraceEffect* pTrace, const CVector3& vPosition) {
    if (pTrace != nullptr) pTrace->SetPosition(vPosition.x, vPosition.y, vPosition.z);
}

void EffectGlue::FadeOutTrace(CTraceEffect* pTrace) {
    if (pTrace != nullptr) pTrace->FadeOut();
}
