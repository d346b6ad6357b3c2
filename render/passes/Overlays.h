#pragma once
// The screen furniture around the scene, drawn with pre-transformed vertices (screen pixels,
// reciprocal w 1) through the game renderer, on the main thread, inside the scene the frame
// function opened: the soldier crosshair, the aircraft sight, the scope picture, the lock-on frame
// and the engage gauges over the bomb targets; the number glyphs, the control-point markers and the
// objective beam; the backgrounds behind the lobby, the start-up splash and the loading screen; and
// the frame drawn again for a screenshot. Each skips what needs a missing picture, font or object.
#include <cstdint>

class CBaseTexture;
class CMatrix4;
class CQuaternion;
class CVector3;

// How far the lock-on frame's blink has run: starts at 0 and grows by 3 a second while a target is
// locked, never reset; only the low eight bits of its alpha are used, so it saws on for ever.
// Owned by the lock-on overlay; main thread.
extern float g_fLockOnBlink;
// The texture offsets of the menu background's two scrolling strips, owned by the background: the
// right one grows by the frame time and wraps below 1, the left one falls and wraps above -1.
// Both start at 0; main thread.
extern float g_fMenuRightStripOffset;
extern float g_fMenuLeftStripOffset;

namespace Render {

// The soldier crosshair and the aircraft sight, with a level loaded; nothing while the local soldier
// climbs a ladder or lies dead.
void RenderCrossHair();
// The control-point markers with their distance and label, farthest first; with the interface
// shown, a level loaded, a local soldier and a session.
void RenderControlPoints();
// The marker, distance and planting progress of every bomb target while the interface is shown; a
// planted bomb's beep is made audible.
void RenderEngageGauges();
// Behind the lobby screens: the start-up splash before the engine data, the loading screen while a
// level loads, the menu background otherwise; nothing while a level is loaded.
void RenderBackground();
// One whole frame again for the screenshot: background, scene, crosshair, interface and the corner
// mark, without markers or gauges. Nothing after a failing BeginScene.
void RenderScreenShotFrame();

}  // namespace Render

// The soldier crosshair: four 10-pixel segments round the gap and a red centre point.
void DrawCrossHair();
// The sight of the aeroplane or helicopter the local player flies in a seat that has one.
void DrawAircraftCrossHair();
// The rectangle (x .. x + fWidth, y .. y + fHeight) relative to the pivot, cut from the atlas at
// (u, v) with the same size, turned by the rotation and moved to the pivot; white, one strip.
void DrawRotatedSprite(float x, float y, float fWidth, float fHeight, float u, float v, float fAtlasWidth,
                       float fAtlasHeight, float fPivotX, float fPivotY, const CMatrix4& rotation);
// The scope picture over the whole screen while the scope zoom is on; pTexture may be null (the
// quad is drawn untextured). Blending stays on afterwards.
void DrawScopeOverlay(CBaseTexture* pTexture);
// The lock-on frame over the target with its progress bar and text, while the lock-on runs.
void DrawLockOnOverlay();
// Up to three digits of the value (thousands dropped, a negative value drawn as 0) from x, each 7
// x 10 pixels times the scale, with the unit sign after them when asked; the hundreds and tens
// show when they are above 0, when the value is above 100 (10), or with leading zeros.
void DrawDigits(float x, float y, int nValue, bool bLeadingZeros, std::uint32_t dwArgb, float fScale,
                bool bUnitGlyph);
// The objective beam over the beam point, in game mode 4 with a session.
void RenderBeamMarker();
// The screenshot's corner mark, 256 x 128 pixels in the bottom right corner.
void DrawScreenShotMark();

namespace Overlay {

// The attitude of a flying body in degrees: the bank (0 in level flight) and the pitch (0 in level
// flight, positive nose up), each within -180 to 180, from the body's orientation.
struct Attitude {
    float fBank = 0.0f;
    float fPitch = 0.0f;
};
[[nodiscard]] Attitude AttitudeOf(const CQuaternion& rotation);
// The compass heading of the body's flattened nose, 0 to 360 (truncated).
[[nodiscard]] int HeadingOf(const CQuaternion& rotation);
// The altitude the sight shows: above the water level when the level has water and a surface,
// else above the terrain's base; truncated and held to 0 to 999.
[[nodiscard]] int SightAltitude(float fHeight, bool bWater, float fWaterLevel, float fTerrainBase);
// A value truncated and held to 0 to 999 (speeds and altitudes on the sight).
[[nodiscard]] int SightGauge(float fValue);

// What the aircraft sight shows; DrawAircraftCrossHair gathers it from the ridden unit.
struct SightValues {
    Attitude attitude;
    int nSpeed = 0;     // 0 to 999
    int nAltitude = 0;  // 0 to 999
    int nHeading = 0;   // 0 to 360
};
// The sight's panel, ladder, gauges and heading tape for the values, centred on the back buffer.
void DrawAircraftSight(const SightValues& values);

// The ladder's turn in degrees for a bank: folded past 90 degrees and held to +-50.
[[nodiscard]] float LadderTurn(float fBank);
// The ladder's offset in pixels for a pitch: folded past 90 degrees, held to +-70, 125 at 90.
[[nodiscard]] float LadderOffset(float fPitch);

}  // namespace Overlay
