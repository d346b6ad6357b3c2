// The screen damage feedback: seven effects, each a small state machine advanced by the frame
// time and drawn as screen quads over the interface.
#include "render/effects/DamageEffect.h"

#include <kv/d3d8/D3D8.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "physics/services/GlueFrame.h"
#include "render/effects/ScreenVertex.h"
#include "render/effects/TrailViewDirection.h"
#include "render/services/DamageEffectServices.h"
#include "ui/sprite/Sprite.h"

// Starts with every slot off and no texture manager, so Render draws no effect until one is
// triggered.
CDamageEffect g_DamageEffect;

namespace {

namespace Services = DamageEffectServices;

constexpr int kDamageTextureFolder = 2;
constexpr const char* kBloodSplatName = "Sprite\\BloodSplat1.dds";
constexpr const char* kHitArrowName = "UI\\Temp\\Damaged1.dds";
// Where each kind's slot lies among the fourteen state and value words.
constexpr int kDamageSlotOfKind[DAMAGEEFFECT_KINDS] = {1, 0, 2, 3, 4, 5, 6};
constexpr float kDamagePi = 3.14159265358979f;
constexpr int kSplashSize = 256;
// The arrow quad is 512 pixels on a side whatever the screen size.
constexpr int kHitArrowHalf = 256;
constexpr int kMoveDead = 3;
constexpr int kStanceRiding = 3;

// Clamps before the conversion, so an alpha outside 0..1 cannot spill past the byte; 0.5 gives
// 127, because the fraction is cut off.
DWORD DamageAlphaByte(float fAlpha) {
    return static_cast<DWORD>(std::clamp(fAlpha, 0.0f, 1.0f) * 255.0f);
}
// Packs the alpha above the RGB bits: 0.5 with 0xE50000 gives 0x7FE50000.
DWORD DamageColour(float fAlpha, DWORD dwRgb) {
    return (DamageAlphaByte(fAlpha) << 24) | (dwRgb & 0xFFFFFFu);
}

// Alpha blending and alpha test on, depth test off, source alpha over the image (or added to it).
void BeginDamageDraw(CRenderer& r, bool bAdditive, CBaseTexture* pTexture) {
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ZENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, bAdditive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    (void)r.SetTexture(1, nullptr);
    (void)r.SetTexture(0, pTexture);
    (void)r.SetVertexShader(kScreenVertexFvf);
}

// A screen rectangle as a two-triangle strip, corners shifted by -0.5 pixel.
void DrawDamageRect(CRenderer& r, float x0, float y0, float x1, float y1, DWORD dwTop, DWORD dwBottom) {
    // The order is top left, top right, bottom left, bottom right, as a strip needs. The half
    // pixel shift lines texels up with pixel centres in Direct3D 8. Different top and bottom
    // colours give a vertical gradient.
    ScreenVertex v[4];
    v[0].Set(x0 - 0.5f, y0 - 0.5f, 0.0f, 1.0f, dwTop, 0.0f, 0.0f);
    v[1].Set(x1 - 0.5f, y0 - 0.5f, 0.0f, 1.0f, dwTop, 1.0f, 0.0f);
    v[2].Set(x0 - 0.5f, y1 - 0.5f, 0.0f, 1.0f, dwBottom, 0.0f, 1.0f);
    v[3].Set(x1 - 0.5f, y1 - 0.5f, 0.0f, 1.0f, dwBottom, 1.0f, 1.0f);
    (void)r.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
}

float ScreenWidth(const CRenderer& r) {
    return static_cast<float>(r.m_d3dsdBackBuffer.Width);
}
float ScreenHeight(const CRenderer& r) {
    return static_cast<float>(r.m_d3dsdBackBuffer.Height);
}

// The direction's horizontal part made unit length; false when it has none (or is not finite).
bool HorizontalUnit(const CVector3& v, float* pX, float* pZ) {
    // On false the outputs stay untouched, so the caller has to supply its own fallback.
    const float fLength = std::sqrt(v.x * v.x + v.z * v.z);
    if (!std::isfinite(fLength) || fLength < 1e-6f) return false;
    *pX = v.x / fLength;
    *pZ = v.z / fLength;
    return true;
}

}  // namespace

// There is no range check here: nKind must be 0..6, which callers taking a kind from outside test
// first. Kind and slot numbers differ for the first two: flash is kind 0 in slot 1, blood is kind
// 1 in slot 0.
CDamageEffect::Slot& CDamageEffect::SlotOf(int nKind) {
    return m_slots[kDamageSlotOfKind[nKind]];
}
const CDamageEffect::Slot& CDamageEffect::SlotOf(int nKind) const {
    return m_slots[kDamageSlotOfKind[nKind]];
}

int CDamageEffect::GetState(int nKind) const {
    return nKind >= 0 && nKind < DAMAGEEFFECT_KINDS ? SlotOf(nKind).nState : 0;
}
float CDamageEffect::GetValue(int nKind) const {
    return nKind >= 0 && nKind < DAMAGEEFFECT_KINDS ? SlotOf(nKind).fValue : 0.0f;
}

int CDamageEffect::NextSplashRandom() {
    // The unsigned product wraps modulo 2^32, which the sequence relies on. Bits 16 to 30 are the
    // result, 0..32767; from state 1 the first number is 41.
    m_nSplashRandom = m_nSplashRandom * 214013u + 2531011u;
    return static_cast<int>((m_nSplashRandom >> 16) & 0x7FFFu);
}

int CDamageEffect::LoadTextures(CRenderer* pRenderer) {
    // Frees an earlier manager first, so a repeated call does not leak it.
    ReleaseTextures();
    m_pTextures = CreateTextureManager();
    if (m_pTextures == nullptr) return 1;
    SetCurrentDataFolder(kDamageTextureFolder);
    m_nBloodTexture = m_pTextures->LoadTexture(pRenderer, kBloodSplatName);
    m_nHitTexture = m_pTextures->LoadTexture(pRenderer, kHitArrowName);
    return 1;
}

void CDamageEffect::ReleaseTextures() {
    delete m_pTextures;
    m_pTextures = nullptr;
    // With the manager null the drawers pass a null texture, and -1 keeps an old index from being
    // used with a later manager.
    m_nBloodTexture = m_nHitTexture = -1;
}

void CDamageEffect::Trigger(int nKind, int nStrong) {
    // The hit arrow is refused because it also needs a direction; ShowHitDirection starts it.
    if (nKind < 0 || nKind > DAMAGEEFFECT_INTRO) return;
    Slot& s = SlotOf(nKind);
    // A kind that is already running starts over from the beginning.
    s.nState = 1;
    s.fValue = 0.0f;
    if (nKind == DAMAGEEFFECT_FLASH) {
        // The flash counts down from 0.25, unlike the other plain starts, which count up from 0.
        s.fValue = 0.25f;
    } else if (nStrong != 0 && nKind == DAMAGEEFFECT_BANDS) {
        // State 4 runs backwards: the bands start at their full 0.6 and shrink to 0, just as the
        // fade below starts black at 1.
        s.nState = 4;
        s.fValue = 0.6f;
    } else if (nStrong != 0 && nKind == DAMAGEEFFECT_FADE) {
        s.nState = 4;
        s.fValue = 1.0f;
    }
}

void CDamageEffect::Stop(int nKind) {
    if (nKind < 0 || nKind >= DAMAGEEFFECT_KINDS) return;
    SlotOf(nKind) = Slot{};
}

void CDamageEffect::ShowHitDirection(float x, float y, float z) {
    Slot& s = SlotOf(DAMAGEEFFECT_HITDIRECTION);
    s.nState = 1;
    // The value is both the seconds left and the arrow's opacity. A new hit replaces the direction
    // of the one before and restarts the second.
    s.fValue = 1.0f;
    m_vHitDirection = CVector3(x, y, z);
}

void CDamageEffect::ClearValues(int nCount) {
    const int n = std::clamp(nCount, 0, DAMAGEEFFECT_KINDS * 2);
    // Even words are states and odd words are values. A count of 3 ends blood completely but
    // clears only the flash's state, not its value.
    for (int i = 0; i < n; ++i) {
        if (i % 2 == 0)
            m_slots[i / 2].nState = 0;
        else
            m_slots[i / 2].fValue = 0.0f;
    }
}

void CDamageEffect::MarkReset() {
    // RenderBands reads the flag to start the intro, and EndIntro lowers it once the reset is
    // done.
    g_bRoundIntroPending = true;
}

int CDamageEffect::Render(CRenderer* pRenderer, float fFrameTime) {
    if (pRenderer == nullptr) return 1;
    // A frame time that is not a time at all advances nothing.
    if (!std::isfinite(fFrameTime) || fFrameTime < 0.0f) fFrameTime = 0.0f;
    CRenderer& r = *pRenderer;
    // Later calls draw over earlier ones. The order also decides when a chained effect first
    // shows: bands started by the intro's end run in this same pass, while an intro started by the
    // bands, or bands started by the fade, wait for the next frame.
    if (SlotOf(DAMAGEEFFECT_FLASH).nState != 0) RenderFlash(r, fFrameTime);
    if (SlotOf(DAMAGEEFFECT_BLOOD).nState != 0) RenderBlood(r, fFrameTime);
    if (SlotOf(DAMAGEEFFECT_INTRO).nState != 0) RenderIntro(r, fFrameTime);
    if (SlotOf(DAMAGEEFFECT_BANDS).nState != 0) RenderBands(r, fFrameTime);
    if (SlotOf(DAMAGEEFFECT_DEATHTIMER).nState != 0) RunDeathTimer(fFrameTime);
    if (SlotOf(DAMAGEEFFECT_FADE).nState != 0) RenderFade(r, fFrameTime);
    if (SlotOf(DAMAGEEFFECT_HITDIRECTION).nState != 0) RenderHitDirection(r, fFrameTime);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_ZENABLE, TRUE);
    return 1;
}

void CDamageEffect::RenderFlash(CRenderer& r, float fFrameTime) {
    Slot& s = SlotOf(DAMAGEEFFECT_FLASH);
    if (s.nState == 1) {
        // Two rates make a hold and then a fade: 0.25 to 0.245 takes about 1.75 s at nearly full
        // white, and the rest about 2.45 s. The rate is picked from the value at the start of the
        // frame.
        s.fValue -= fFrameTime * (s.fValue > 0.245f ? 0.0028571428f : 0.1f);
        if (s.fValue < 0.0f) {
            s.fValue = 0.0f;
            s.nState = 2;
        }
    }
    // State 2 goes on drawing a quad of zero alpha, which adds nothing to the image, until the
    // slot is cleared or triggered again.
    if (s.nState != 1 && s.nState != 2) return;
    BeginDamageDraw(r, true, nullptr);
    const DWORD dwColour = DamageColour(std::min(1.0f, s.fValue * 4.0f), 0xFFFFFFu);
    DrawDamageRect(r, 0.0f, 0.0f, ScreenWidth(r), ScreenHeight(r), dwColour, dwColour);
}

// Runs through states 1, 3 and 4: 0.2 s with splashes and a red rim, 0.2 s with the splashes
// alone, then 0.7 s in which they fade and sink. Time left over at a change of state is dropped.
void CDamageEffect::RenderBlood(CRenderer& r, float fFrameTime) {
    Slot& s = SlotOf(DAMAGEEFFECT_BLOOD);
    const float W = ScreenWidth(r), H = ScreenHeight(r);
    float fSplashAlpha = 1.0f, fSink = 0.0f;
    if (s.nState == 1) {
        // Trigger leaves the value at 0, so this holds on the first frame and places the four
        // splashes. If that frame's time is 0 they are placed again on the next one.
        if (s.fValue < 1e-9f) {
            for (auto& centre : m_splashCentres) {
                const float u = static_cast<float>(NextSplashRandom()) / 32767.0f;
                const float v = static_cast<float>(NextSplashRandom()) / 32767.0f;
                // Keeps the whole 256 pixel splash on the screen: at a width of 1024 the centres
                // lie in 128..896.
                centre[0] = static_cast<std::int32_t>(u * (W - kSplashSize) + kSplashSize / 2);
                centre[1] = static_cast<std::int32_t>(v * (H - kSplashSize) + kSplashSize / 2);
            }
        }
        s.fValue += fFrameTime;
        if (s.fValue > 0.2f) {
            s.nState = 3;
            s.fValue = 0.0f;
        }
    } else if (s.nState == 3) {
        s.fValue += fFrameTime;
        if (s.fValue > 0.2f) {
            s.nState = 4;
            s.fValue = 0.0f;
        }
    } else if (s.nState == 4) {
        s.fValue += fFrameTime;
        if (s.fValue > 0.7f) {
            // Turns the effect off and skips the drawing, since its time is used up.
            s = Slot{};
            return;
        }
        // Halfway, at 0.35, the splashes have alpha 0.5 and have sunk 64 pixels.
        fSplashAlpha = (0.7f - s.fValue) / 0.7f;
        fSink = s.fValue / 0.7f * 128.0f;
    } else {
        return;
    }

    if (s.nState == 1) {
        BeginDamageDraw(r, false, nullptr);
        // The rim's alpha falls from 1 to 0 over the 0.2 s of state 1; at 0.1 it is 0.5.
        const DWORD dwEdge = DamageColour((0.2f - s.fValue) * 5.0f, 0xFF0000u);
        ScreenVertex fan[6];
        // The centre has zero alpha, so the red thins out from the corners inwards. The sixth
        // vertex repeats the first corner to close the fan's four triangles.
        fan[0].Set(W / 2 - 0.5f, H / 2 - 0.5f, 0.0f, 1.0f, 0x00FF0000u, 0.0f, 0.0f);
        fan[1].Set(-0.5f, -0.5f, 0.0f, 1.0f, dwEdge, 0.0f, 0.0f);
        fan[2].Set(W - 0.5f, -0.5f, 0.0f, 1.0f, dwEdge, 0.0f, 0.0f);
        fan[3].Set(W - 0.5f, H - 0.5f, 0.0f, 1.0f, dwEdge, 0.0f, 0.0f);
        fan[4].Set(-0.5f, H - 0.5f, 0.0f, 1.0f, dwEdge, 0.0f, 0.0f);
        fan[5].Copy(fan[1]);
        (void)r.DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 4, fan, sizeof(ScreenVertex));
    }
    CBaseTexture* pTexture = m_pTextures != nullptr ? m_pTextures->GetTexture(m_nBloodTexture) : nullptr;
    BeginDamageDraw(r, false, pTexture);
    const DWORD dwSplash = DamageColour(fSplashAlpha, 0xE50000u);
    for (const auto& centre : m_splashCentres) {
        // Turns the centre into the top left corner; the sink moves only y.
        const float x = static_cast<float>(centre[0]) - kSplashSize / 2;
        const float y = static_cast<float>(centre[1]) - kSplashSize / 2 + fSink;
        DrawDamageRect(r, x, y, x + kSplashSize, y + kSplashSize, dwSplash, dwSplash);
    }
}

void CDamageEffect::RenderIntro(CRenderer& r, float fFrameTime) {
    Slot& s = SlotOf(DAMAGEEFFECT_INTRO);
    if (s.nState != 1) return;
    if (s.fValue < 0.5f) {
        // Written on each frame of the intro; this method does not turn the crosshair back on.
        g_bShowCrosshair = false;
        // A long frame turns the camera only by what is left of the five seconds.
        const float fStep = std::min(fFrameTime, (0.5f - s.fValue) * 10.0f);
        // The value grows by 0.1 a second, so 0.5 stands for five seconds. At 0.49 only 0.1 s is
        // left, and a frame of 1 s then turns the yaw by 1 and not by 10; the whole intro adds 50.
        s.fValue += fFrameTime * 0.1f;
        if (g_pCamera != nullptr) {
            g_pCamera->m_fYaw += 10.0f * fStep;
            g_pCamera->m_fPitch = 10.0f;
        }
    }
    // Tested apart from the block above, so the frame that reaches 0.5 also ends the intro. The
    // state is cleared before EndIntro, which may start or stop other effects.
    if (s.fValue >= 0.5f) {
        s.fValue = 1.0f;
        s.nState = 0;
        EndIntro();
        return;
    }
    const float W = ScreenWidth(r), H = ScreenHeight(r);
    // Without the map's name picture (the level went, or the U key hides it) there is nothing to
    // show: an untextured sprite would fill the banner's place with a white block.
    CBaseTexture* pPicture = GetAsyncKeyState('U') < 0 ? nullptr : Services::GetMapNameTexture();
    // The time has already advanced, so a hidden picture does not delay the end of the intro.
    if (pPicture == nullptr) return;
    BeginDamageDraw(r, false, pPicture);
    float rect[4];
    GetBannerRect(W, H, rect);
    UI::DrawSprite(rect[0], rect[1], rect[2], rect[3], 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, -1);
}

// With a local soldier and a session it only reports to the room, and not even that when he is
// dead or riding. Otherwise it resets the feedback, provided a round intro is pending.
void CDamageEffect::EndIntro() {
    const auto tellRoom = [] {
        Services::HideDebugConsole();
        Services::SetRoundState(2);
        Services::SendRoundIntroDone();
    };
    if (Services::HasLocalChar() && Services::HasClientSession()) {
        if (Services::GetLocalCharMove() != kMoveDead && Services::GetLocalCharStance() != kStanceRiding) tellRoom();
        return;
    }
    // The flag makes the reset run once for each MarkReset; a later intro that ends without it
    // changes nothing.
    if (!g_bRoundIntroPending) return;
    if (Services::HasClientSession()) tellRoom();
    // The bands start fully out and shrink away to open the view. A running fade or hit arrow is
    // left alone.
    Trigger(DAMAGEEFFECT_BANDS, 1);
    Stop(DAMAGEEFFECT_BLOOD);
    Stop(DAMAGEEFFECT_FLASH);
    Stop(DAMAGEEFFECT_DEATHTIMER);
    Stop(DAMAGEEFFECT_INTRO);
    g_bRoundIntroPending = false;
}

// State 1 grows the bands over 0.6 s, state 4 shrinks them, and state 2 holds them at whichever
// end was reached. Held at 0, the top band has no height and the bottom one lies below the screen.
void CDamageEffect::RenderBands(CRenderer& r, float fFrameTime) {
    Slot& s = SlotOf(DAMAGEEFFECT_BANDS);
    if (s.nState == 1) {
        s.fValue += fFrameTime;
        if (s.fValue > 0.6f) {
            s.fValue = 0.6f;
            s.nState = 2;
            // Only bands that have finished growing lead into the intro, and only with a session,
            // a pending intro and no dead local soldier.
            if (Services::HasClientSession() && g_bRoundIntroPending &&
                (!Services::HasLocalChar() || Services::GetLocalCharMove() != kMoveDead))
                Trigger(DAMAGEEFFECT_INTRO, 0);
        }
    } else if (s.nState == 4) {
        s.fValue = std::max(0.0f, s.fValue - fFrameTime);
        if (s.fValue <= 0.0f) s.nState = 2;
    }
    const float B = static_cast<float>(static_cast<int>(r.m_d3dsdBackBuffer.Height) / 10);
    // The cap gives full bands an alpha of 0.59 at the inner edge and 0.99 at the screen's edge.
    const float v = s.fValue >= 0.6f ? 0.59f : s.fValue;
    const DWORD dwEdge = DamageColour(v + 0.4f, 0u);
    const DWORD dwInner = DamageColour(v, 0u);
    int nTopEnd = 0, nBottomStart = 0;
    // Takes the uncapped value, because GetBandEdges caps the bottom band itself.
    GetBandEdges(static_cast<int>(r.m_d3dsdBackBuffer.Height), s.fValue, &nTopEnd, &nBottomStart);
    const float W = ScreenWidth(r);
    BeginDamageDraw(r, false, nullptr);
    DrawDamageRect(r, 0.0f, 0.0f, W, static_cast<float>(nTopEnd), dwEdge, dwInner);
    const float y0 = static_cast<float>(nBottomStart);
    // The bottom band keeps its full height and slides up from below the screen, while the top
    // band stretches down. The colours are swapped so that the darker side is again at the
    // screen's edge.
    DrawDamageRect(r, 0.0f, y0, W, y0 + B, dwInner, dwEdge);
}

void CDamageEffect::GetBandEdges(int nHeight, float fValue, int* pTopEnd, int* pBottomStart) {
    // Integer division: a height of 768 gives 76. At value 0.6 the top band then ends at 45 and
    // the bottom one starts at 724.
    const int nBand = nHeight / 10;
    const float v = fValue >= 0.6f ? 0.59f : fValue;
    *pTopEnd = static_cast<int>(static_cast<float>(nBand) * fValue);
    *pBottomStart = nHeight - static_cast<int>(static_cast<float>(nBand) * v);
}

void CDamageEffect::GetBannerRect(float W, float H, float (&rect)[4]) {
    // A 400 x 100 banner centred on a 1024 x 768 layout, each axis scaled by itself; 2048 x 1536
    // gives 624, 668, 800, 200.
    rect[0] = 312.0f * W / 1024.0f;
    rect[1] = 334.0f * H / 768.0f;
    rect[2] = 400.0f * W / 1024.0f;
    rect[3] = 100.0f * H / 768.0f;
}

std::uint32_t CDamageEffect::GetHitArrowColour(float fValue, bool bGore) {
    float a = std::min(fValue, 1.0f);
    // Below 0.1 the arrow disappears at once, so its last tenth of a second is not seen.
    if (a < 0.1f) a = 0.0f;
    return DamageColour(a, bGore ? 0xFF0000u : 0xFFFFFFu);
}

float CDamageEffect::GetHitArrowAngle(const CVector3& vView, const CVector3& vHit) {
    float dx = 0.0f, dz = 1.0f, ax = 0.0f, az = 0.0f;
    // A view without a horizontal part counts as +z, and such a hit takes the view's direction,
    // which makes it a hit from the front.
    if (!HorizontalUnit(vView, &dx, &dz)) dx = 0.0f, dz = 1.0f;
    if (!HorizontalUnit(vHit, &ax, &az)) ax = dx, az = dz;
    // Rounding can push the product of two unit vectors just past 1, where acos would return
    // not-a-number.
    const float fDot = std::clamp(dx * ax + dz * az, -1.0f, 1.0f);
    const float fCrossY = dz * ax - dx * az;
    // The sign tells the sides apart. With the view along +z, a hit from +x gives 3 pi / 2 and one
    // from -x gives -3 pi / 2; from behind it is a full turn, which looks like 0.
    return (std::acos(fDot) + kDamagePi) * (fCrossY < 0.0f ? -1.0f : 1.0f);
}

void CDamageEffect::RunDeathTimer(float fFrameTime) {
    Slot& s = SlotOf(DAMAGEEFFECT_DEATHTIMER);
    if (s.nState != 1) return;
    // Reaches 0.6 after six seconds; this effect draws nothing.
    s.fValue += fFrameTime * 0.1f;
    if (s.fValue <= 0.6f) return;
    s.fValue = 0.6f;
    // Set before the checks, so each trigger makes a single attempt: if a check fails, the screens
    // are not tried again later.
    s.nState = 2;
    if (!Services::HasLocalChar() || g_bLevelLoaded.load(std::memory_order_acquire) == 0 ||
        Services::IsEquipGridVisible() || Services::GetLocalCharMove() != kMoveDead ||
        Services::GetSpawnRespawnValue() < 0)
        return;
    OpenRespawnScreens();
}

void CDamageEffect::OpenRespawnScreens() {
    // Any channel type but 1 goes straight to the respawn screens. In type 1, which needs a
    // session, mode 1 only stops the intro, mode 0 goes on below and other modes do nothing.
    if (SessionGlue::GetChannelType() != 1) {
        Stop(DAMAGEEFFECT_INTRO);
        Services::RebuildEquipPreview();
        Services::ShowRespawnScreens(16, 55);
        return;
    }
    if (!Services::HasClientSession()) return;
    const int nMode = SessionGlue::GetGameMode();
    if (nMode == 1) {
        Stop(DAMAGEEFFECT_INTRO);
        return;
    }
    if (nMode != 0) return;
    Services::StopLocalCharLoopSound();
    Services::StopLoopingSamples();
    Services::HideScoreBoard();
    // By now the sounds have been stopped and the score board hidden, even if watching is blocked.
    if (Services::IsWatchBlocked()) return;
    Services::SetWatchFlag();
    // SendMessageA returns only after the key press has been handled, so writing the saved value
    // back afterwards undoes any change the handler made to the round state.
    const std::int16_t nSaved = Services::GetRoundStateValue();
    (void)SendMessageA(g_hMainWnd, WM_KEYDOWN, Services::GetLocalTeam() == 0 ? VK_F1 : VK_F2, 0);
    Services::SetRoundStateValue(nSaved);
}

// State 1 darkens to black in a second, state 4 clears it again in a second, and state 2 is the
// end, with nothing visible left.
void CDamageEffect::RenderFade(CRenderer& r, float fFrameTime) {
    Slot& s = SlotOf(DAMAGEEFFECT_FADE);
    if (s.nState == 4) {
        if (s.fValue > 0.0001f) s.fValue = std::max(0.0f, s.fValue - fFrameTime);
        if (s.fValue <= 0.0001f) {
            s.nState = 2;
            s.fValue = 0.0f;
            // The plain start makes the bands grow in once the picture is clear.
            Trigger(DAMAGEEFFECT_BANDS, 0);
        }
    } else if (s.nState == 1) {
        s.fValue = std::min(1.0f, s.fValue + fFrameTime);
        if (s.fValue >= 1.0f) {
            s.nState = 2;
            // This restarts the same slot that s refers to, replacing the state 2 just set with
            // state 4 at value 1, so the quad below is drawn fully black in this frame.
            Trigger(DAMAGEEFFECT_FADE, 1);
            // The level flag stays the loader's: a fade is no sign that a level is there.
            (void)r.SetRenderState(D3DRS_FOGDENSITY, 0);
            (void)r.SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
            (void)r.SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
            (void)r.SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
            (void)r.SetRenderState(D3DRS_FOGENABLE, TRUE);
        }
    }
    // Opacities under 0.1 are drawn as none, both when the fade starts and when it ends.
    float a = std::min(s.fValue, 1.0f);
    if (a < 0.1f) a = 0.0f;
    BeginDamageDraw(r, false, nullptr);
    const DWORD dwColour = DamageColour(a, 0u);
    DrawDamageRect(r, 0.0f, 0.0f, ScreenWidth(r), ScreenHeight(r), dwColour, dwColour);
}

void CDamageEffect::RenderHitDirection(CRenderer& r, float fFrameTime) {
    Slot& s = SlotOf(DAMAGEEFFECT_HITDIRECTION);
    if (s.nState != 1) return;
    s.fValue = std::max(0.0f, s.fValue - fFrameTime);
    if (s.fValue <= 0.0f) {
        s.nState = 0;
        return;
    }
    const DWORD dwColour = GetHitArrowColour(s.fValue, g_Option.m_nEnableGore != 0);

    // Worked out anew on each frame, so the arrow follows the turning view while the hit's world
    // direction stays fixed.
    const float fAngle = GetHitArrowAngle(GetTrailViewDirection(r), m_vHitDirection);
    const float c = std::cos(fAngle), sn = std::sin(fAngle);
    const float cx = ScreenWidth(r) / 2.0f, cy = ScreenHeight(r) / 2.0f;
    const float fHalf = static_cast<float>(kHitArrowHalf);
    // Offsets from the screen's centre in the order bottom left, top left, bottom right, top
    // right, since y grows downwards. The half pixel is turned along with the corners.
    const float corners[4][4] = {{-fHalf - 0.5f, fHalf - 0.5f, 0.0f, 1.0f},
                                 {-fHalf - 0.5f, -fHalf - 0.5f, 0.0f, 0.0f},
                                 {fHalf - 0.5f, fHalf - 0.5f, 1.0f, 1.0f},
                                 {fHalf - 0.5f, -fHalf - 0.5f, 1.0f, 0.0f}};
    ScreenVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        // Rotates the corner about the screen's centre. The picture's bottom edge ends up towards
        // the hit: an angle of pi turns it to the top for a hit from the front, and 3 pi / 2 turns
        // it to the right.
        v[i].Set(cx + x * c - y * sn, cy + x * sn + y * c, 0.0f, 1.0f, dwColour, corners[i][2], corners[i][3]);
    }
    CBaseTexture* pTexture = m_pTextures != nullptr ? m_pTextures->GetTexture(m_nHitTexture) : nullptr;
    BeginDamageDraw(r, false, pTexture);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
}
