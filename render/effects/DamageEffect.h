#pragma once
// The full-screen feedback of the local player's view: the flash of a flash grenade, blood, the
// dark bands, the fades to and from black, the round intro banner and the arrow towards a hit.
// There is one object, g_DamageEffect, alive for the whole program; the effect states persist
// between rounds until stopped. The effect passes define it; until they land the client links
// the absent definition (game/absent). Main thread only.

class CRenderer;

// Effect kinds.
constexpr int DAMAGEEFFECT_FLASH = 0;
constexpr int DAMAGEEFFECT_BLOOD = 1;
constexpr int DAMAGEEFFECT_BANDS = 2;
constexpr int DAMAGEEFFECT_DEATHTIMER = 3;
constexpr int DAMAGEEFFECT_FADE = 4;
constexpr int DAMAGEEFFECT_INTRO = 5;
constexpr int DAMAGEEFFECT_HITDIRECTION = 6;

class CDamageEffect {
public:
    // Starts effect nKind (0..5); any other kind does nothing. A non-zero nStrong starts the
    // bands going out (kind 2) and the fade back from black (kind 4); the other kinds ignore it.
    void Trigger(int nKind, int nStrong);
    // Ends effect nKind (0..6) at once; any other kind does nothing.
    void Stop(int nKind);
    // Shows the arrow towards a hit: (x, y, z) is the world direction from the local soldier to
    // the shot's origin.
    void ShowHitDirection(float x, float y, float z);
    // Zeroes nCount of the values the respawn and round paths reset (four at a respawn, two when a
    // round is entered without a soldier); what they are is the effect object's own layout.
    // A count outside 0..14 is clamped.
    void ClearValues(int nCount);
    // Advances the running effects by the frame time and draws them over the screen, then leaves
    // alpha blending off and depth testing on. Returns 1.
    int Render(CRenderer* pRenderer, float fFrameTime);
};

extern CDamageEffect g_DamageEffect;
