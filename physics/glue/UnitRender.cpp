/*
 * Draws the world's units in the main pass and the locally ridden unit in a first-person pass.
 * Render polls the seat keys, then for each visible unit picks a detail level, draws the shadow,
 * sets the lights and fade or blink states, draws the model and adds name tags.
 * RenderFirstPersonUnit repeats just the lighting and the model for a unit seen from inside. Both
 * rely on the colour tables at the unit's index in the world. Device states persist between units,
 * so each step that changes one has to be matched by a later reset or a fresh set.
 */
#include "physics/glue/UnitRender.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/math/BoundBox.h"
#include "engine/math/Frustum.h"
#include "engine/math/Vector4.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/WorldToScreen.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "models/part/PartModelBatch.h"
#include "models/renderstate/SharedRenderStates.h"
#include "models/shadow/ShadowMap.h"
#include "physics/glue/Riding.h"
#include "physics/glue/Tables.h"
#include "physics/glue/VehicleCamera.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

// Seconds since the last seat key poll, carried over between frames.
float g_fSeatKeyPollTime = 0.0f;
// A blink clock for each unit index. Render zeroes it while health is outside the range between 0
// and 0.3, so a new blink starts from the beginning.
float g_UnitLowHealthBlink[200] = {};

namespace {

constexpr float kSeatKeyPollPeriod = 0.1f;
// Both name colours have alpha 0xBF, 191 of 255, so names are about three quarters opaque.
constexpr DWORD kWhiteName = 0xBFFFFFFFu;
constexpr DWORD kRedName = 0xBFFF0000u;
constexpr DWORD kNameFlags = 0x208;  // centred on the point

// The field order must match kMarkerFvf: a position already in screen space, then the colour, then
// one texture coordinate pair. Its size is passed as the vertex stride.
struct MarkerVertex {
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};
constexpr DWORD kMarkerFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

CBoundBox UnitBox(const CPhysicUnit& unit) {
    float box[6];
    unit.GetAABB(box);
    return {CVector3(box[0], box[1], box[2]), CVector3(box[3], box[4], box[5])};
}

DWORD ToByte(float f) {
    // Clamping comes first so a value above 1 cannot spill into the next colour channel; the cast
    // rounds down, so 0.5 gives 127.
    return static_cast<DWORD>(std::clamp(f, 0.0f, 1.0f) * 255.0f);
}

D3DCOLORVALUE Colour(const CVector3& v) {
    return {v.x, v.y, v.z, 1.0f};
}

float Fraction(float f) {
    // Because of floor the result is not negative even for negative input: -0.25 gives 0.75.
    return f - std::floor(f);
}

bool IsFading(const CPhysicUnit& unit) {
    // Such units stay opaque until the last stretch of their life, when LifeValue falls below 1
    // and serves directly as the opacity.
    return (unit.Kind == kUnitExplosion || unit.Kind == kUnitFragment) && unit.LifeValue < 1.0f;
}

// True when the vehicle camera shows the ridden unit from inside, where the first-person pass
// draws it.
bool IsSeenFromInside(const CPhysicUnit& unit) {
    return g_nVehicleCameraMode == 0 || (g_nVehicleCameraMode == 1 && IsAircraftUnit(&unit));
}

void SetSunLight(CRenderer& device, const GameGlue::MapLightSettings& light, int i) {
    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    // Direct3D wants the direction in which light travels, while vLightDirection points towards
    // the sun, hence the negation.
    sun.Direction = {-light.vLightDirection.x, -light.vLightDirection.y, -light.vLightDirection.z};
    sun.Ambient = Colour(g_UnitAmbientColour[i]);
    sun.Diffuse = Colour(g_UnitDiffuseColour[i]);
    device.SetLight(0, &sun);
    device.LightEnable(0, TRUE);
}

// A flash of the rider's gun lights the vehicle; returns the next free light index.
int AddFlashLights(CRenderer& device, CChar* pChar, int nNext, int nMax) {
    // A rider has two flash slots, and a null rider adds no light.
    for (int f = 0; f < 2 && pChar != nullptr; ++f) {
        CVector3 vPosition;
        float fSize = 0.0f;
        if (!EffectGlue::GetActiveFlash(CharGlue::GetMuzzleFlash(pChar, f), &vPosition, &fSize)) continue;
        // Past the device's limit no more lights are set, so later flashes are dropped rather than
        // replacing earlier ones.
        if (nNext >= nMax) break;
        D3DLIGHT8 point{};
        point.Type = D3DLIGHT_POINT;
        point.Diffuse = {1.0f, 1.0f, 0.85f, 1.0f};
        point.Position = {vPosition.x, vPosition.y, vPosition.z};
        point.Range = fSize * 5.0f;
        // The other attenuation terms are 0, so brightness follows 1 / (0.05 * distance): full at
        // 20 units, half at 40. The range cuts it off at five times the flash size.
        point.Attenuation1 = 0.05f;
        device.SetLight(static_cast<DWORD>(nNext), &point);
        device.LightEnable(static_cast<DWORD>(nNext), TRUE);
        ++nNext;
    }
    return nNext;
}

void DisableLights(CRenderer& device, int nCount) {
    // Lights are handed out without gaps from index 0, so the next free index is also the number
    // to switch off.
    for (int k = 0; k < nCount; ++k) device.LightEnable(static_cast<DWORD>(k), FALSE);
}

// Works in two steps: the unit is rendered from the light's position into the shadow map, then
// that map is laid over the surroundings through DrawBlobShadow. It leaves lighting off and
// changes textures and the world transform, so the caller sets up the unit's own drawing
// afterwards.
void DrawShadow(CRenderer& device, CPhysicUnit& unit, const CBoundBox& box, const CVector3& vCentre,
                const GameGlue::MapLightSettings& light) {
    CShadowMap* pShadow = GameGlue::GetShadowMap();
    if (pShadow == nullptr) return;
    // Aircraft get a longer shadow reach, as they may be high above the ground that receives it.
    const float fRange = IsAircraftUnit(&unit) ? 500.0f : 150.0f;
    device.SetTexture(0, nullptr);
    device.SetTexture(1, nullptr);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    // The light is placed 1000 units from the unit's centre towards the sun.
    const CVector3 vLight = vCentre.Add(light.vLightDirection.Scale(1000.0f));
    const CMatrix4 identity = CMatrix4::Identity();
    pShadow->BeginFromPoint(&device, vLight, identity, box);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (CPartModelBatch* pBatch = unit.GetPartModelBatch()) pBatch->RenderShadowPoint(&device);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    pShadow->EndFromPoint(&device);
    // With post-processing the scene viewport is set again after the shadow map pass and before
    // the receiver is drawn.
    if (GameGlue::HasPostProcess()) GameGlue::SetPostProcessTargetViewport();
    device.SetTexture(0, nullptr);
    device.SetTexture(1, nullptr);
    device.SetTransform(D3DTS_WORLD, &identity);
    pShadow->SetReceiverStage(&device);
    const CVector3 vHalf = box.max.Subtract(box.min).Scale(0.5f);
    GameGlue::DrawBlobShadow(&device, identity, vCentre, vHalf, fRange);
    pShadow->ResetShadowStage(&device);
}

// Makes the texture factor's alpha the opacity: LifeValue 0.5 gives 127. Its colour stays the
// global ambient that Render had put there. Render resets the alpha argument after the draw.
void SetFade(CRenderer& device, const CPhysicUnit& unit, const CVector3& vGlobalAmbient) {
    const float a = std::clamp(unit.LifeValue, 0.0f, 1.0f);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    device.SetRenderState(D3DRS_TEXTUREFACTOR,
                          D3DCOLOR_ARGB(ToByte(a), ToByte(vGlobalAmbient.x), ToByte(vGlobalAmbient.y),
                                        ToByte(vGlobalAmbient.z)));
}

// The unit pulses brighter twice a second while its respawn protection lasts.
void SetSpawnBlink(CRenderer& device, float fSpawnTimer) {
    // The timer counts down, so f falls from near 1 to 0 and jumps back. A timer of 1.25 gives f =
    // 0.5, a grey of 191 and an alpha of 63.
    const float f = std::clamp(Fraction(2.0f * fSpawnTimer), 0.0f, 1.0f);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    // Adding the grey to the texture, instead of multiplying, is what brightens the unit; the grey
    // never falls below half.
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    const DWORD grey = ToByte(0.5f * f + 0.5f);
    device.SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(ToByte(0.5f * f), grey, grey, grey));
}

// Puts the first texture stage back to modulating, or the units drawn next would also be
// brightened.
void EndSpawnBlink(CRenderer& device) {
    device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

void DrawLowHealthMarker(CRenderer& device, float x, float y, float fScale, float fClock) {
    // The alpha climbs from 0 to full twice a second and then drops: a clock of 0.25 gives 127.
    const DWORD alpha = static_cast<DWORD>(Fraction(2.0f * fClock) * 255.0f) & 0xFF;
    const DWORD colour = (alpha << 24) | 0xFFFFFFu;
    const float h = 11.0f * fScale;
    // These coordinates cut one small rectangle out of the HUD icon texture.
    const float u0 = 0.955078125f, u1 = 0.998046875f, v0 = 0.404296875f, v1 = 0.447265625f;
    // The corners run top left, top right, bottom left, bottom right, as a two-triangle strip
    // needs; screen y grows downwards.
    const MarkerVertex quad[4] = {
        {x - h, y - h, 0.0f, 1.0f, colour, u0, v0},
        {x + h, y - h, 0.0f, 1.0f, colour, u1, v0},
        {x - h, y + h, 0.0f, 1.0f, colour, u0, v1},
        {x + h, y + h, 0.0f, 1.0f, colour, u1, v1},
    };
    device.SetTexture(0, GameGlue::GetHudIconTexture());
    device.SetVertexShader(kMarkerFvf);
    device.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(MarkerVertex));
}

// The riders' names over the unit and, for a badly damaged unit, the blinking marker above them.
void DrawNameTags(CRenderer& device, const CPhysicUnit& unit, int i, const CBoundBox& box) {
    const bool bObserver = SessionGlue::IsObserver();
    if (g_bShowHud == 0 || !SessionGlue::HasSession() || (bObserver && g_pLocalChar == nullptr)) return;
    if (&unit == g_pLocalRideUnit || unit.Kind == kUnitFixed) return;
    // An observer takes the team of the local character index instead of its own slot, and that
    // team decides which names are white.
    const int nLocalTeam =
        SessionGlue::GetSlotTeam(bObserver ? CharData::GetLocalCharIndex() : SessionGlue::GetOwnSlot());
    // The tags hang 10 units above the top centre of the box.
    const CVector3 vAnchor((box.min.x + box.max.x) * 0.5f, box.max.y + 10.0f, (box.min.z + box.max.z) * 0.5f);
    CVector4 screen;
    WorldToScreen(&screen, &device, vAnchor);
    // Screen depth nears 1 with distance, so s shrinks towards 0 for far units.
    const float s = (1.0f - screen.z) * g_fLodScale;
    // Written as a negated test so that NaN is rejected too, along with units too far away or
    // beyond the depth range.
    if (!(s >= 0.0001f)) return;
    device.SetRenderState(D3DRS_ZBIAS, 5);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device.SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    device.SetRenderState(D3DRS_FOGENABLE, FALSE);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The text shrinks with distance within limits: s = 0.01 gives 0.5, s of 0.02 or more gives 1,
    // and s of 0.005 or less gives 0.25.
    const float fScale = std::clamp(s * 50.0f, 0.25f, 1.0f);
    float y = screen.y;
    int nLines = 0;
    for (int k = 0; k < CPhysicUnit::kMaxSeats; ++k) {
        const int nRider = unit.Seats[k].Rider;
        if (nRider < 0) continue;
        const DWORD colour = SessionGlue::GetSlotTeam(nRider) == nLocalTeam ? kWhiteName : kRedName;
        GameGlue::DrawHeadlineText(screen.x, y, SessionGlue::GetSlotNickname(nRider), kNameFlags, fScale,
                                   colour);
        // Each further name goes one line higher, so after the loop y is above the last name,
        // where the marker belongs.
        y -= GameGlue::GetHeadlineFontHeight() * fScale;
        ++nLines;
    }
    // Finishes the text before the marker changes the texture and vertex format.
    if (nLines > 0) GameGlue::FlushHeadlineFont();
    if (unit.Health > 0.0f && unit.Health < 0.3f) {
        g_UnitLowHealthBlink[i] += g_fFrameTime;
        DrawLowHealthMarker(device, screen.x, y - 11.0f * fScale, fScale, g_UnitLowHealthBlink[i]);
    }
}

}  // namespace

// Counts how many leading table entries, doubled and scaled, do not exceed the distance, and
// returns that count less one. With a scale of 1 and a distance of 100, an entry of 50 still
// counts but 51 does not. The result is -1 when even the first threshold is larger, and 6 at most.
int Physic::SelectLodLevel(float fDistance, float fLodScale) {
    int k = 0;
    while (k < 7 && !(2.0f * fLodScale * kLodDistances[k] > fDistance)) ++k;
    return k - 1;
}

std::int16_t Physic::Render(CRenderer* pDevice) {
    CProfilerScope profile("Physic::Render");
    CPhysicWorld* pWorld = g_pPhysicWorld;
    if (pWorld == nullptr || pDevice == nullptr) return 0;
    CRenderer& device = *pDevice;
    const float fElapsed = device.m_fElapsedTime;
    // One NaN or infinite frame time would stay in the sum for good, so such frames are not added.
    if (std::isfinite(fElapsed) && fElapsed > 0.0f) g_fSeatKeyPollTime += fElapsed;
    if (g_fSeatKeyPollTime >= kSeatKeyPollPeriod) {  // the number keys at most ten times a second
        // Keeps just the remainder: after a 0.25 second frame there is one poll, not two, and
        // about 0.05 is carried on.
        g_fSeatKeyPollTime = std::fmod(g_fSeatKeyPollTime, kSeatKeyPollPeriod);
        ChangeSeatByKey();
    }

    CFrustum frustum;
    frustum.Build(device.m_matView, device.m_matProj);
    const CVector3 vEye = g_pCamera != nullptr ? g_pCamera->m_vEye : CVector3();
    const GameGlue::MapLightSettings light = GameGlue::GetMapLightSettings();
    const int nMaxLights = static_cast<int>(GetMaxActiveLights());
    // The index also addresses the colour and visibility tables, so the count is held to their
    // size.
    const int n = std::min(pWorld->GetUnitCount(), kUnitTableSize);
    for (int i = 0; i < n; ++i) {
        CPhysicUnit& unit = *pWorld->GetUnit(i);
        // Both timers are handled before the skip below, so protection runs out for hidden units
        // as well.
        unit.SpawnTimer -= fElapsed;
        if (unit.Health <= 0.0f || unit.Health >= 0.3f) g_UnitLowHealthBlink[i] = 0.0f;
        if (unit.Destroyed || (&unit == g_pLocalRideUnit && IsSeenFromInside(unit)) ||
            g_UnitVisible[i] == 0 || unit.Kind == kUnitRagdoll)
            continue;
        const bool bTransient = unit.Kind == kUnitExplosion || unit.Kind == kUnitFragment;
        // An explosion or fragment at the end of its life would be fully transparent, so it is not
        // drawn.
        if (bTransient && unit.LifeValue < 0.00001f) continue;

        const CBoundBox box = UnitBox(unit);
        const CVector3 vCentre = box.min.Add(box.max).Scale(0.5f);
        if (!bTransient) {
            // Measures from the near plane to the unit's bounding sphere, not its centre: 120 to
            // the centre with a diagonal of 40 gives 100. The value is negative when the sphere
            // reaches the plane.
            const float d =
                frustum.planes[CFrustum::kNear].DistanceToPoint(vCentre) - box.GetDiagonalLength() * 0.5f;
            unit.SetLodLevel(SelectLodLevel(d, g_fLodScale));
        }
        const float fEyeDistance = std::sqrt(vEye.Subtract(vCentre).LengthSq());
        // The shadow comes first because it overwrites states that the unit's own drawing sets
        // next.
        if (g_bMainScenePass != 0 && IsShadowInRange(fEyeDistance) > 0)
            DrawShadow(device, unit, box, vCentre, light);

        const CVector3& ga = light.vGlobalAmbient;
        device.SetRenderState(D3DRS_TEXTUREFACTOR,
                              D3DCOLOR_ARGB(255, ToByte(ga.x), ToByte(ga.y), ToByte(ga.z)));
        SetSunLight(device, light, i);
        // Index 0 is the sun, so flashes start at 1. The count carries over from seat to seat,
        // keeping all riders within one light limit.
        int nLights = 1;
        for (int k = 0; k < CPhysicUnit::kMaxSeats; ++k) {
            const int nRider = unit.Seats[k].Rider;
            if (nRider >= 0) nLights = AddFlashLights(device, CharData::GetChar(nRider), nLights, nMaxLights);
        }
        device.SetRenderState(D3DRS_LIGHTING, TRUE);
        device.SetRenderState(D3DRS_FOGENABLE, TRUE);
        const bool bFade = IsFading(unit);
        const bool bBlink = unit.SpawnTimer > 0.0f;
        if (bFade) SetFade(device, unit, ga);
        // Applied after the fade, so when both hold the blink wins: it turns blending off and
        // replaces the texture factor.
        if (bBlink) SetSpawnBlink(device, unit.SpawnTimer);
        unit.Render(&device, -1);
        if (bBlink) EndSpawnBlink(device);
        if (bFade) device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        device.SetRenderState(D3DRS_LIGHTING, FALSE);
        // A flash light left on would also shine on the next unit.
        DisableLights(device, nLights);

        DrawNameTags(device, unit, i, box);
        // DrawNameTags can turn fog off and raise the depth bias, so both are reset whether or not
        // it drew anything.
        device.SetRenderState(D3DRS_FOGENABLE, TRUE);
        device.SetRenderState(D3DRS_ZBIAS, 0);
    }
    return 1;
}

std::int16_t Physic::RenderFirstPersonUnit(CRenderer* pDevice) {
    CProfilerScope profile("Physic::RenderFirstPersonUnit");
    CPhysicWorld* pWorld = g_pPhysicWorld;
    CPhysicUnit* pUnit = g_pLocalRideUnit;
    // Drawn here exactly when Physic::Render leaves it out: mode 0, and mode 1 in an aircraft
    // (whose mode 1 is the first-person view).
    if (pWorld == nullptr || pDevice == nullptr || pUnit == nullptr || !IsSeenFromInside(*pUnit) ||
        g_pLocalChar == nullptr)
        return 0;
    // The index is needed for the light colour tables; a unit that is not in the world's list is
    // not drawn.
    int i = -1;
    for (int k = 0; k < std::min(pWorld->GetUnitCount(), kUnitTableSize); ++k)
        if (pWorld->GetUnit(k) == pUnit) i = k;
    if (i < 0) return 0;
    CRenderer& device = *pDevice;
    SetSunLight(device, GameGlue::GetMapLightSettings(), i);
    // Here just the local soldier's flashes are added, not those of the other riders.
    const int nLights = AddFlashLights(device, g_pLocalChar, 1, static_cast<int>(GetMaxActiveLights()));
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device.SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device.SetRenderState(D3DRS_LIGHTING, TRUE);
    // No shadow, detail choice, spawn blink or name tag belongs to this pass, so the model keeps
    // the detail level it already has.
    pUnit->Render(&device, -1);
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    DisableLights(device, nLights);
    return 1;
}
