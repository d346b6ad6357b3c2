#pragma once
// The supply logic's three flags, timers, durations and countdowns (ammunition, repair, healing)
// of the soldier in view, kept by the update passes until the supply code owns them. Main thread.

struct SupplyState {
    bool flag[3] = {};
    float timer[3] = {};
    float duration[3] = {5.0f, 5.0f, 5.0f};
    float countdown[3] = {};
};

// The soldier in view's supply values (ClientUpdate.cpp).
extern SupplyState g_SupplyState;
