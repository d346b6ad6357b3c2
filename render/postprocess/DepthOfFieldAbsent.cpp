// Depth of field is not built yet: its chain steps have nothing to do. Delete this file when the
// depth-of-field passes define them.
#include "render/postprocess/DepthOfFieldSteps.h"

std::int16_t PostProcess::UpdateDofFocus() {
    return 0;
}
std::int16_t PostProcess::RenderDepthOfField() {
    return 0;
}
std::int16_t PostProcess::ComposeDepthOfField() {
    return 0;
}
std::int16_t PostProcess::DrawDofFocusBar() {
    return 0;
}
