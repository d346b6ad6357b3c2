#pragma once
// The player's idle time, kept by the window procedure (game/client, which defines these) and read
// by the lobby screens below it. Main thread only.

// Seconds without keyboard or mouse input; the client update adds the frame time.
extern float g_fIdleTime;
// True once g_fIdleTime reaches 180 seconds.
[[nodiscard]] bool IsIdleTimeout();
