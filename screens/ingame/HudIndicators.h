#pragma once
// The values the round and game-state handlers feed the heads-up display with, for its panels to
// draw: the supply and capture indicators and the game values of the state lines. Plain globals of
// the display. Main thread only.

// One indicator: on while the soldier stands at the box or point; its progress runs while on, its
// cool-down (seconds) after it went off.
struct CHudIndicator {
    bool bOn = false;
    float fElapsed = 0.0f;  // seconds the soldier has stood there
    float fNeeded = 0.0f;   // seconds it takes; the progress is elapsed / needed
    float fCoolDown = 0.0f;
};

namespace ingame {

// The indicators the handlers switch, in their numbering.
inline constexpr int kIndicatorAmmoBox = 0;
inline constexpr int kIndicatorMedicBox = 1;
inline constexpr int kIndicatorCapture = 2;
inline constexpr int kIndicatorCount = 3;
// The cool-down an indicator starts when it goes off: the ammunition box 20 s, the medic box 2 s.
inline constexpr float kAmmoBoxCoolDown = 20.0f;
inline constexpr float kMedicBoxCoolDown = 2.0f;

}  // namespace ingame

extern CHudIndicator g_HudIndicators[ingame::kIndicatorCount];
// The state lines' game value, second game value (-1 none) and bomb seconds.
extern int g_nHudGameValue;
extern int g_nHudSecondGameValue;
extern int g_nHudBombSeconds;
