#pragma once
// The client update's own state: the held movement keys, the double-tap counting of the game
// keys, the camera kick, the cursor's display count and the dead zone's countdown. Main thread.

class CChar;

// The movement keys the client update samples and the game keys count, in this order.
enum EMovementKey { kKeyW, kKeyS, kKeyA, kKeyD, kKeyE, kKeyC, kMovementKeyCount };

struct MovementKeyState {
    bool held = false;      // down this frame (rebuilt every frame)
    int pressCount = 0;     // key-downs of the current press, auto-repeat included
    int tapCount = 0;       // taps inside the double-tap window
    float tapTimer = 0.0f;  // seconds since the last tap
};
extern MovementKeyState g_MovementKeys[kMovementKeyCount];

// A tap more than this many seconds after the last one starts counting again.
inline constexpr float kDoubleTapSeconds = 0.35f;

// The last value the system's show-cursor call returned; -1 means hidden. Starts at 0.
extern int g_nCursorDisplayCount;

// The dead zone's countdown: whole seconds counted, the second timer, the looping warning sound
// (-1 none), and the time since command 157 last went out for a soldier below the terrain (it goes
// out when the soldier first sinks, then at most once a second while it stays below).
struct DeadZoneState {
    int seconds = 0;
    float timer = 0.0f;
    int loopSound = -1;
    bool below = false;
    float sinceBelowCommand = 0.0f;
};
extern DeadZoneState g_DeadZone;

// 1 when a window is shown whose identifier is none of 109, 5000, 5100, 5200, 5300, 5400 and
// 40999; -1 otherwise (no window shown, or only those).
int IsBlockingWindowOpen();
// Advances the three supply timers of the soldier in view: the first (g_SupplyState) and the
// ammunition and healing timers of the soldier's supply values, each with its cooldown.
void UpdateSupplyTimers(CChar* pChar);
