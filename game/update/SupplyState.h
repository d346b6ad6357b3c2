#pragma once
// The first of the supply timers the update passes advance for the soldier in view: its flag, its
// timer and its duration. The ammunition and healing timers are the soldier's supply values
// (soldier/chars/CharSupply.h). Main thread.

struct SupplyState {
    bool flag = false;
    float timer = 0.0f;
    float duration = 5.0f;
};

// The first supply timer of the soldier in view (ClientUpdate.cpp).
extern SupplyState g_SupplyState;
