#pragma once
// The system information and the automatic graphics set-up, as far as the client's start-up uses
// them. The system code defines these; until it lands the client links the absent definitions
// (game/absent). Main thread only.

// Gathers the machine's description and writes its report into the calling thread's folder.
void GatherSystemInfo();
// Chooses the display mode and graphics preset from the hardware score; switches AutoSetUp off.
void ApplyDefaultGraphicOptions();
