#pragma once
// The full-screen feedback of the local player's view: the flash of a flash grenade, blood, the
// dark bands, the fades to and from black, the round intro banner and the arrow towards a hit.
// There is one object, g_DamageEffect, alive for the whole program; the effect states persist
// between rounds until stopped. What it asks of the soldiers, the session and the screens goes
// through render/services/DamageEffectServices.h. Main thread only.
#include <cstdint>

#include "engine/math/Vector3.h"

class CRenderer;
class CTextureManager;

// Effect kinds.
constexpr int DAMAGEEFFECT_FLASH = 0;
constexpr int DAMAGEEFFECT_BLOOD = 1;
constexpr int DAMAGEEFFECT_BANDS = 2;
constexpr int DAMAGEEFFECT_DEATHTIMER = 3;
constexpr int DAMAGEEFFECT_FADE = 4;
constexpr int DAMAGEEFFECT_INTRO = 5;
constexpr int DAMAGEEFFECT_HITDIRECTION = 6;
constexpr int DAMAGEEFFECT_KINDS = 7;

class CDamageEffect {
public:
    // Everything 0. The textures belong to the renderer's device, so the object never frees them
    // by itself: ReleaseTextures does, before the device goes.
    CDamageEffect() = default;
    CDamageEffect(const CDamageEffect&) = delete;
    CDamageEffect& operator=(const CDamageEffect&) = delete;

    // Makes a texture manager of its own, makes the texture folder current (it stays so) and
    // loads the blood splash and the hit arrow. A missing picture leaves its quads untextured.
    // Returns 1.
    int LoadTextures(CRenderer* pRenderer);
    // Frees the texture manager and its textures.
    void ReleaseTextures();

    // Starts effect nKind (0..5); any other kind does nothing. A non-zero nStrong starts the
    // bands going out (kind 2) and the fade back from black (kind 4); the other kinds ignore it.
    void Trigger(int nKind, int nStrong);
    // Ends effect nKind (0..6) at once; any other kind does nothing.
    void Stop(int nKind);
    // Shows the arrow towards a hit: (x, y, z) is the world direction from the local soldier to
    // the shot's origin. A direction without a horizontal part is drawn as a hit from the front.
    void ShowHitDirection(float x, float y, float z);
    // Zeroes the first nCount of the fourteen state and value words, in the order of the slots
    // (blood, flash, bands, death timer, fade, intro, hit direction): four at a respawn (blood and
    // flash end), two when a round is entered without a soldier (blood ends). A count outside
    // 0..14 is clamped.
    void ClearValues(int nCount);
    // Marks the feedback to reset itself with the next round: the round intro is pending
    // (g_bRoundIntroPending). The game-data clearing calls it.
    void MarkReset();
    // Advances the running effects by the frame time and draws them over the screen, then leaves
    // alpha blending off and depth testing on. Returns 1.
    int Render(CRenderer* pRenderer, float fFrameTime);

    // What a kind is doing: its state (0 off) and value; 0 for a kind outside 0..6.
    [[nodiscard]] int GetState(int nKind) const;
    [[nodiscard]] float GetValue(int nKind) const;
    // Centre n (0..3) of the blood splashes in screen pixels.
    [[nodiscard]] int GetSplashX(int n) const { return m_splashCentres[n & 3][0]; }
    [[nodiscard]] int GetSplashY(int n) const { return m_splashCentres[n & 3][1]; }
    // Restarts the splash generator's sequence (1 at construction).
    void SeedSplashes(std::uint32_t nSeed) { m_nSplashRandom = nSeed; }

    // The geometry the drawers use, in pixels before the -0.5 shift. The bands of a screen nHeight
    // high at value fValue: the top band's lower edge and the bottom band's upper edge.
    static void GetBandEdges(int nHeight, float fValue, int* pTopEnd, int* pBottomStart);
    // The round intro's banner (x, y, width, height) on a W x H screen.
    static void GetBannerRect(float W, float H, float (&rect)[4]);
    // The hit arrow's turn in radians for the view and hit directions (world space): pi for a hit
    // from the front, 0 from behind. Never not-a-number: a direction without a horizontal part
    // counts as the front.
    [[nodiscard]] static float GetHitArrowAngle(const CVector3& vView, const CVector3& vHit);
    // The hit arrow's colour (0xAARRGGBB) at opacity fValue: red with gore, else white.
    [[nodiscard]] static std::uint32_t GetHitArrowColour(float fValue, bool bGore);

private:
    struct Slot {
        std::int32_t nState = 0;
        float fValue = 0.0f;
    };
    Slot& SlotOf(int nKind);
    [[nodiscard]] const Slot& SlotOf(int nKind) const;
    // The splash generator: kv_rand's 15-bit sequence on a state of the effect's own.
    int NextSplashRandom();

    void RenderFlash(CRenderer& r, float fFrameTime);
    void RenderBlood(CRenderer& r, float fFrameTime);
    void RenderIntro(CRenderer& r, float fFrameTime);
    void RenderBands(CRenderer& r, float fFrameTime);
    void RunDeathTimer(float fFrameTime);
    void RenderFade(CRenderer& r, float fFrameTime);
    void RenderHitDirection(CRenderer& r, float fFrameTime);
    void EndIntro();
    void OpenRespawnScreens();

    CTextureManager* m_pTextures = nullptr;  // owned; made by LoadTextures
    Slot m_slots[DAMAGEEFFECT_KINDS];  // in the order blood, flash, bands, death timer, fade, intro, hit
    int m_nBloodTexture = -1;
    int m_nHitTexture = -1;
    CVector3 m_vHitDirection;
    std::int32_t m_splashCentres[4][2] = {};
    std::uint32_t m_nSplashRandom = 1;
};

extern CDamageEffect g_DamageEffect;
