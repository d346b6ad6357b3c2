#pragma once
// The post-processing chain, as far as the client's shut-down uses it. The render passes define
// these; until they land the client links the absent definitions (game/absent). Main thread only.

namespace PostProcess {
void ReleaseShaders();
void ReleaseTargets();
}  // namespace PostProcess
