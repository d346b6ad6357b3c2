// The cable and mine passes, which the game world defines beside its managers.
#include "render/passes/tests/fakes/PassFakes.h"
#include "render/services/PassServices.h"

void Render::RenderCable() {
    pass_fakes::Record("Cable");
}
void Render::RenderMine() {
    pass_fakes::Record("Mine");
}
