#pragma once
// The unit view: the seven demo units (car, tank, gun, motorcycle, aeroplane, helicopter, boat) on
// the test ground "Maps\kv_ground" beside the demo crate, run and drawn by the physics glue as the
// client runs it: Physic::Framemove, Physic::Update, the vehicle camera and Physic::Render. Keys 1
// to 7 pick the unit the user rides (seat 0), W, S, A, D, Space and the mouse drive it, V changes
// the camera. The units' own effects (the helicopter's dust and rings on the basin's water, the
// boat's wake and bow spray, the aeroplane's afterburners) come from the effect manager, built and
// drawn as the client does. Time runs in steps of 1/60 s per frame (the scene's clock), so a run of
// N frames always shows the same picture. Main thread only; one view at a time.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/math/Frustum.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"
#include "tools/kvdemo/DemoCrate.h"
#include "tools/kvdemo/DemoGround.h"
#include "tools/kvdemo/DemoRider.h"

class CPhysicUnit;
class CVehicleSound;
namespace testscene {
class CRegressionScene;
}

// The demo units in the order of the keys 1 to 7.
inline constexpr const char* kDemoUnitNames[7] = {
    "CAR_Demo",           "TANK_DemoTank", "FIXED_DemoGun", "MOTORCYCLE_DemoBike",
    "AIRPLANE_DemoPlane", "HEL_DemoHeli",  "BOAT_DemoBoat"};

class CUnitViewApp : public CRenderer {
public:
    explicit CUnitViewApp(FILE* pLog);
    ~CUnitViewApp() override;

    // Opens the scene (the test ground and the crate). Before Create: the scene's clock becomes
    // the program's clock. False, logged, when the ground or the crate does not read.
    [[nodiscard]] bool OpenScene();
    // Moves the scene's clock one frame (1/60 s) on.
    void AdvanceClock();

    HRESULT OnCreateDeviceObjects() override;
    HRESULT OnResetDevice() override;
    HRESULT OnLostDevice() override;
    HRESULT OnRenderFrame() override;
    HRESULT OnDestroyDeviceObjects() override;
    LRESULT HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Seats the rider in seat 0 of unit nUnit (0 to 6), out of the one it sat in. False when there
    // is no such unit.
    bool Ride(int nUnit);
    // Switches the vehicle camera to view nMode (0 first person, 1 orbit chase, 2 lagging chase,
    // 3 free orbit), as V steps through them.
    void SetCameraMode(int nMode);
    [[nodiscard]] int UnitCount() const { return static_cast<int>(m_units.size()); }
    [[nodiscard]] int FramesDrawn() const { return m_nFramesDrawn; }
    // The unit the rider sits in, null before the units are made.
    [[nodiscard]] CPhysicUnit* RiddenUnit() const {
        return m_nRidden >= 0 && m_nRidden < UnitCount() ? m_units[static_cast<std::size_t>(m_nRidden)] : nullptr;
    }

    CCamera m_camera;

private:
    void SetViewModes();

    FILE* m_pLog;
    std::unique_ptr<testscene::CRegressionScene> m_pScene;
    CTextureManager m_textures;
    std::vector<CPhysicUnit*> m_units;
    // One sound record per unit, as the map loader gives them: the glue runs a unit's effects
    // only for a unit that has one. No emitters without a sound manager.
    std::vector<std::unique_ptr<CVehicleSound>> m_vehicleSounds;
    CDemoGround m_ground;
    CDemoCrate m_crate;
    CFrustum m_frustum;
    CChar m_rider;
    int m_nRidden = -1;
    int m_nFramesDrawn = 0;
    bool m_bEffectsBuilt = false;
};

// kvdemo --units [--frames N] [--screenshot FILE.png]: the exit status.
int RunUnitViewProgram(const std::vector<std::string>& args, FILE* pLog);
