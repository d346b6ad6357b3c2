#pragma once
// The name tags' per-slot clocks: seconds a slot's blinking marker has been shown (0 while no
// marker is due), the renderer frame of the clock's last step and of the last tag drawn. The
// soldiers' name tags own them (CChar::RenderNameTag); they step at most once per frame, however
// many targets of the frame draw the soldier. Main thread only.
#include <cstdint>

struct NameTagTimers {
    static constexpr int kSlots = 32;
    static constexpr std::uint32_t kNoFrame = 0xFFFFFFFFu;

    float fSeconds[kSlots] = {};
    std::uint32_t nStepFrame[kSlots];
    std::uint32_t nTagFrame[kSlots];

    NameTagTimers() { Reset(); }
    // Every clock to 0 and no frame seen.
    void Reset() {
        for (int i = 0; i < kSlots; ++i) {
            fSeconds[i] = 0.0f;
            nStepFrame[i] = kNoFrame;
            nTagFrame[i] = kNoFrame;
        }
    }
};

extern NameTagTimers g_NameTagTimers;
