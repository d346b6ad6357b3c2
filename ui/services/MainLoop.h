#pragma once
// One pass of the client's main loop, as the windows that wait for an answer (the modal boxes,
// the popup menu) call it: they run it again and again from inside their handler, so frames are
// drawn, the network is pumped and other windows keep taking messages while they wait. The client
// defines it (game/client); tests link the scripted loop of ui/services/fake. Main thread only.
#include <cstdint>

// 1 when the program is ending (the quit flag was set; the pass did nothing), 0 after a pass that
// dispatched one window message or ran one frame.
int16_t MainLoop();
