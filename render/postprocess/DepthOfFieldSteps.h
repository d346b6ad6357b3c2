#pragma once
// The depth-of-field steps of the post-processing chain (RenderChain calls them in its steps 1, 5
// and 8), defined by DofFocus.cpp and DofBlur.cpp. A step with nothing to do answers 0: the chain
// then skips the depth-of-field compose and, without the lookup, draws no focus strip. Same status
// values as PostProcess.h. Main thread, inside the chain.
#include <cstdint>

namespace PostProcess {

// Step 1: the focus keys and the lookup texture, before the scene is drawn.
std::int16_t UpdateDofFocus();
// Step 5: the depth target and the two blurs; the chain composes only when this returns non-zero.
std::int16_t RenderDepthOfField();
// Step 5: the sharp scene and the two blurs mixed by depth into the open compose target.
std::int16_t ComposeDepthOfField();
// Step 8: the focus strip over the final image in the back buffer.
std::int16_t DrawDofFocusBar();

}  // namespace PostProcess
