#pragma once
// Calls the application object, its update passes and the game keys make into owners that are not
// in this tree yet: the render passes and post-processing, the effects, water and rain, the
// soldiers and their cameras, the heads-up display and the screens, terrain and decorations, the
// physics glue, the request sender's game commands and the sound manager. Each keeps the name its
// owner gives it. The owners define them when they land; until then the client links the
// absent-subsystem definitions (game/absent) and the tests link recording stand-ins. Main thread.

namespace Render {
// One complete frame drawn for a screenshot, before the render target is read.
void RenderScreenShotFrame();
}  // namespace Render
