// The post-processing chain, the effects the command handlers start, the scope and lock-on
// overlays, the shots and decals are not built yet: none is made or released, nothing starts and
// nothing is drawn. Delete this file when those passes land.
#include "game/loading/EngineDataServices.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/Effects.h"
#include "render/postprocess/PostProcess.h"
#include "render/services/PassServices.h"

void PostProcess::CreateTargets() {}
void PostProcess::ReleaseShaders() {}
void PostProcess::ReleaseTargets() {}

void Effects::AddDecal(const CVector3&, const CVector3&, int, float) {}
void Effects::SprayBloodDecals(const CVector3&, const CVector3&, float, int, int, int) {}
void Effects::StartBigExplosion(const CVector3&, float) {}
void Effects::StartSmallExplosion(const CVector3&) {}
bool Effects::StartFireBall(const CVector3&, const CVector3&, float) {
    return false;
}
void Effects::StopUnitEffects(int) {}

void DrawScopeOverlay(CBaseTexture*) {}
void DrawLockOnOverlay() {}
int PassServices::RenderShots(CShotManager*, CRenderer*) {
    return 0;
}
int PassServices::RenderDecals(CDecalManager*, CRenderer*) {
    return 0;
}
