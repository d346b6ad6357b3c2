// The physics glue's unit drawing, recorded; a drawing outside the main scene pass (a water
// target's scene) is recorded as such.
#include "game/leveldata/LevelFlags.h"
#include "physics/glue/UnitRender.h"
#include "render/passes/tests/fakes/PassFakes.h"

std::int16_t Physic::Render(CRenderer* pDevice) {
    pass_fakes::Record(g_bMainScenePass != 0 ? "Physic.Render" : "Physic.Render outside the main scene", pDevice);
    if (pass_fakes::Get().onPhysicRender) pass_fakes::Get().onPhysicRender(pDevice);
    return 1;
}
std::int16_t Physic::RenderFirstPersonUnit(CRenderer* pDevice) {
    pass_fakes::Record("Physic.RenderFirstPersonUnit", pDevice);
    return 1;
}
