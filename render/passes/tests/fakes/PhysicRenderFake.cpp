// The physics glue's unit drawing, recorded.
#include "physics/glue/UnitRender.h"
#include "render/passes/tests/fakes/PassFakes.h"

std::int16_t Physic::Render(CRenderer* pDevice) {
    pass_fakes::Record("Physic.Render", pDevice);
    return 1;
}
std::int16_t Physic::RenderFirstPersonUnit(CRenderer* pDevice) {
    pass_fakes::Record("Physic.RenderFirstPersonUnit", pDevice);
    return 1;
}
