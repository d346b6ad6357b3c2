#pragma once
// The effects view: the test ground "Maps\kv_ground" with the demo crate under a fixed camera, and
// the effect manager built as the client builds it (InitEffects), updated and drawn every frame
// (UpdateEffects, RenderEffects). At the start it prints the pool table (name, size, active count)
// on standard output; "--start NAME" starts an effect at the ground point under the screen centre
// ("light" a projected light there, as the key L does). A grey box hovers beside the crate and casts
// its blob shadow every frame.
// Time runs in steps of 1/60 s per frame, so a run of N frames always shows the same picture. Main
// thread only; one view at a time. The guns' effects (muzzle flashes, cannon shots, casings) start
// by name or by key: F switches the row of flashes on the crate on and off, C fires the cannon, E
// throws a burst of casings. The decals: H shoots a bullet hole, N a scorch mark and M a blood spray at
// the screen centre; "--start decals" puts a bullet hole on the crate and a scorch and blood on the
// ground under the screen centre. The explosions start at the ground point under the screen centre
// by name or by key: X a ground explosion, V a small one, G a grenade's flash, O a fire ball, B a
// big explosion; K lights a vehicle's fire on the crate and J stops it. The hits' effects: I a
// dust impact and T a metal impact under the screen centre, U and Y blood of kind 0 and 1 on the
// crate, W a water splash on the basin.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "tools/kvdemo/DemoDecalShow.h"
#include "tools/kvdemo/DemoExplosionShow.h"
#include "tools/kvdemo/DemoGround.h"
#include "tools/kvdemo/DemoGunEffects.h"
#include "tools/kvdemo/DemoLightShadowShow.h"
#include "tools/kvdemo/DemoTrailShow.h"

namespace testscene {
class CRegressionScene;
}

// The names "--start" takes, one per startable effect ("smoke": the manager's single smoke
// instance, lit by the view itself since nothing in the game starts it; "trail", "rocket" and
// "sparks": the scenes of CDemoTrailShow). In the window the keys 0 to 3 throw one more trail of
// that colour kind over the crate.
std::vector<std::string> DemoEffectNames();

class CEffectsViewApp : public CRenderer {
public:
    explicit CEffectsViewApp(FILE* pLog);
    ~CEffectsViewApp() override;

    // Opens the scene (the test ground and the crate). Before Create: the scene's clock becomes the
    // program's clock. False, logged, when it does not read.
    [[nodiscard]] bool OpenScene();
    // Moves the scene's clock one frame (1/60 s) on.
    void AdvanceClock();
    HRESULT OnCreateDeviceObjects() override;
    HRESULT OnResetDevice() override;
    HRESULT OnLostDevice() override;
    HRESULT OnRenderFrame() override;
    HRESULT OnDestroyDeviceObjects() override;
    // F, C and E start the guns' effects; everything else goes to the renderer.
    LRESULT HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Starts the named effect at the ground point under the screen centre; false for a name
    // DemoEffectNames does not list or before the effects are built.
    bool Start(const std::string& strName);
    [[nodiscard]] int FramesDrawn() const { return m_nFramesDrawn; }

    CCamera m_camera;

private:
    // Where the line of sight through the screen centre meets the ground (the orbit centre when it
    // does not within 4000 units).
    [[nodiscard]] CVector3 GroundUnderScreenCentre() const;
    // The middle of the crate's top face.
    [[nodiscard]] static CVector3 CrateTop();
    // Starts one of the guns' effects by its --start name; false for another name.
    bool StartGunEffect(const std::string& strName);
    // Shoots the named decal (or, for "decals", all three) through the scene tree; false for another name.
    bool StartDecal(const std::string& strName);
    // Starts a bullet hit's effect by its --start name (a dust or metal impact under the screen
    // centre, blood of kind 0 or 1 on the crate, a splash of scale 5 on the basin's water); false
    // for another name or when its pool has no idle instance.
    bool StartHitEffect(const std::string& strName);
    // Starts a kind of the screen damage feedback by its demo name; false for another name.
    bool StartDamage(const std::string& strName);
    // Starts one of the explosion scenes by its name (the fire on the crate, the rest at the ground
    // point under the screen centre); false for another name. A busy pool is logged, not refused.
    bool StartExplosion(const std::string& strName);
    // Shows the hit arrow for a hit from the camera's front turned by nQuarter quarter turns
    // (0 front, 1 right, 2 behind, 3 left), with the blood of a hit.
    void ShowDemoHit(int nQuarter);
    // Draws the damage feedback over the frame as the interface pass does.
    void RenderDamageFeedback();
    // The stage set-up the effect passes find in the game, over what the box and shadow left.
    void ResetEffectStages();

    FILE* m_pLog;
    std::unique_ptr<testscene::CRegressionScene> m_pScene;
    CDemoGround m_ground;
    CDemoGunEffects m_guns;
    bool m_bEffectsBuilt = false;
    int m_nFramesDrawn = 0;
    CDemoTrailShow m_trails;
    CDemoExplosionShow m_explosions;
    CDemoLightShadowShow m_lightShadow;
    CDemoDecalShow m_decals;
    int m_nThrows = 0;
    int m_nHitQuarter = 0;
    bool m_bBandsIn = false;
};

// Writes every pool of the effect manager as "name size active", one a line, after a heading.
void PrintEffectPoolTable(FILE* pOut);

// kvdemo --effects [--frames N] [--screenshot FILE.png] [--start NAME]: the exit status.
int RunEffectsViewProgram(const std::vector<std::string>& args, FILE* pLog);
