#pragma once
// What the frame glue (frame move, update, unit synchronisation, traces, the vehicle camera and
// unit drawing) needs beyond the other glue seams: more of the soldiers, the session's teams and
// requests, the map's lights, the camera vibration, the shadow receivers, the post-processing
// viewport, the name-tag font and HUD icon, and the switches the passes keep. Their owners define
// them, and the glue's tests link recording fakes. Main thread only.
#include <cstdint>

#include "engine/math/Vector3.h"

class CBaseTexture;
class CChar;
class CCharModelBase;
class CMatrix4;
class CMuzzleFlash;
class CRenderer;
class CShadowMap;

// Period of the soldiers' state updates in seconds (0.2; 0.3 after slow pings); the units'
// movement updates use it as well.
extern float g_fSendStateInterval;
// The level-of-detail distance factor: 1 at the normal field of view, larger when zoomed.
extern float g_fLodScale;
// The HUD and the name tags are shown (Page Down toggles it).
extern std::int16_t g_bShowHud;

namespace CharData {
// The local player's own soldier; null while observing or before one exists.
[[nodiscard]] CChar* GetLocalChar();
// The room slot of the soldier the client shows; -1 none.
[[nodiscard]] int GetLocalCharIndex();
}  // namespace CharData

namespace CharGlue {

constexpr int kSoldierSlots = 32;
constexpr int kStanceRiding = 3;
constexpr int kMoveDead = 3;
constexpr int kMoveKnockedDown = 4;

// What the frame glue reads of one soldier.
struct CharView {
    bool bActive = false;  // the soldier's first field is not zero
    CVector3 vPosition;
    int nStance = 0;                         // 3 riding
    int nMoveState = 0;                      // 3 dead, 4 knocked down
    int nSeat = -1;                          // the seat it holds on its ridden unit, -1 none
    const CCharModelBase* pModel = nullptr;  // the third-person model; null before it is built
};
// False, with *pView untouched, for a null soldier.
bool GetCharView(const CChar* pChar, CharView* pView);
void SetStance(CChar* pChar, int nStance);
void SetMoveState(CChar* pChar, int nMoveState);
void SetVelocity(CChar* pChar, const CVector3& vVelocity);
// CChar::PlayAnimation: id, blend time in seconds, channel, forced.
void PlayAnimation(CChar* pChar, int nAnimation, float fBlend, int nChannel, bool bForce);

}  // namespace CharGlue

namespace EffectGlue {
// A muzzle flash's position and size while it is active; false when it is idle or null.
bool GetActiveFlash(const CMuzzleFlash* pFlash, CVector3* pPosition, float* pfSize);
}  // namespace EffectGlue

// Bytes of the unit state record.
inline constexpr int kUnitStateRecordBytes = 68;

namespace SessionGlue {
// The room's team-play setting and game mode, taken from the room data when joining.
[[nodiscard]] bool IsTeamPlay();
[[nodiscard]] int GetGameMode();
// The team of room slot nSlot (equal values are team-mates); -1 outside the slots.
[[nodiscard]] int GetSlotTeam(int nSlot);
// The nickname of room slot nSlot; "" outside the slots.
[[nodiscard]] const char* GetSlotNickname(int nSlot);
// g_ChannelType: the channel type chosen on the server list, -1 before one is chosen.
[[nodiscard]] int GetChannelType();
// Whether the session plays the offline training room.
[[nodiscard]] bool IsTrainingRoom();
// CRequestSender::SendUnitUpdate: the update record, unchanged, to the room's peers (0x3201).
void SendUnitUpdate(const std::uint8_t* pRecord, int nLength);
// CRequestSender::SendUnitState: the unit index and its state record (0x7511).
void SendUnitState(int nUnit, const std::uint8_t (&record)[kUnitStateRecordBytes]);
// CRequestSender::SendDamage: a damage report of the kind (4 a vehicle hit on the soldier, with
// the push direction and the depth).
void SendDamage(int nAmount, int nKind, const CVector3& vDirection, float fDepth);
}  // namespace SessionGlue

namespace GameGlue {

// The map's light settings "Light.Ambient", "Light.Diffuse", "Light.GlobalAmbient" and
// "Light.LightDirection" (pointing towards the light).
struct MapLightSettings {
    CVector3 vAmbient;
    CVector3 vDiffuse;
    CVector3 vGlobalAmbient;
    CVector3 vLightDirection;
};
[[nodiscard]] MapLightSettings GetMapLightSettings();
// SetCameraVibration; kind -1 switches the vibration off.
void SetCameraVibration(int nKind, float fAmplitude, float fRate, float fPhaseStep);

// The soldiers' and units' shadow map; null before it is made.
[[nodiscard]] CShadowMap* GetShadowMap();
// DrawBlobShadow: draws the receivers of a caster's shadow around the box centre (half extents,
// shadow range); 0 when no receiver triangle was found.
int DrawBlobShadow(CRenderer* pRenderer, const CMatrix4& world, const CVector3& vCentre,
                   const CVector3& vHalfExtents, float fRange);
// Whether the post-processing chain exists, and its PostProcess::SetTargetViewport.
[[nodiscard]] bool HasPostProcess();
void SetPostProcessTargetViewport();

// The HUD icon texture of the name tags; null before it is loaded.
[[nodiscard]] CBaseTexture* GetHudIconTexture();
// The UI skin's headline font: CGUIFont::DrawTextAt at (x, y) with the flags, scale and colour
// (0xAARRGGBB); its line height in pixels; and the flush that draws what was queued.
void DrawHeadlineText(float x, float y, const char* szText, std::uint32_t nFlags, float fScale,
                      std::uint32_t nColour);
[[nodiscard]] float GetHeadlineFontHeight();
void FlushHeadlineFont();

}  // namespace GameGlue
