// The soldier drawing the passes call, recorded with the slot it was given.
#include <string>

#include "render/passes/tests/fakes/PassFakes.h"
#include "soldier/chars/Char.h"

// A null slot pointer is logged as -1, giving "Char.Render -1". No member of the soldier is read
// in these fakes, so the log depends on the arguments alone.
int CChar::Render(CRenderer* pRenderer, const int* pnSlot) {
    pass_fakes::Record("Char.Render " + std::to_string(pnSlot != nullptr ? *pnSlot : -1), pRenderer);
    return 1;
}
std::int16_t CChar::RenderNameTag(CRenderer* pRenderer, int nSlot) {
    pass_fakes::Record("Char.RenderNameTag " + std::to_string(nSlot), pRenderer);
    return 1;
}
// Returns 0, unlike the other fakes here, which return 1.
int CChar::SetLights(CRenderer* pRenderer) {
    pass_fakes::Record("Char.SetLights", pRenderer);
    return 0;
}
int CChar::DisableLights(CRenderer* pRenderer) {
    pass_fakes::Record("Char.DisableLights", pRenderer);
    return 1;
}
