#pragma once
// The effect manager and the blob shadows, as far as the client's shut-down uses them. The render
// passes define these; until they land the client links the absent definitions (game/absent).
// Main thread only.

void ReleaseBlobShadows();
void ReleaseEffects();
