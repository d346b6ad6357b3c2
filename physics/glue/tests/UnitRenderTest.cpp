// Unit drawing on the recording device: the level of detail by distance and zoom, which pass draws
// the ridden unit, the name tags' colours, the low-health marker's blink, the riders' flash lights,
// and the states the fade and the respawn blink set and put back.
#include <kv/d3d8/CallLog.h>

#include "engine/texture/tests/RecordRenderer.h"
#include "models/renderstate/SharedRenderStates.h"
#include "physics/glue/UnitRender.h"
#include "physics/glue/VehicleCamera.h"
#include "physics/glue/tests/FrameTestSupport.h"

namespace {

using frame_test::CNotingUnit;

// Half the diagonal of a box unit of side 10 (its bounds grow by 1 on every side).
const float kHalfDiagonal = 6.0f * std::sqrt(3.0f);

// The fixture joins a small physics world to a renderer whose device logs calls, so a test can
// call Physic::Render and then ask which states were set and how many draws were made. States that
// exist only while a unit is being drawn are read from the unit's onRender callback.
class UnitRender : public texture_test::RecordRendererFixture<frame_test::FrameWorld> {
protected:
    void SetUp() override {
        RecordRendererFixture::SetUp();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        m_renderer.m_matView = CMatrix4::Identity();
        m_renderer.m_matProj = CMatrix4::Identity();
        m_renderer.m_fElapsedTime = 0.0f;
        // The camera mode, like the blink clocks below, is a global that the tests change, so each
        // test has to start from a known value or its result would depend on the one run before
        // it.
        g_nVehicleCameraMode = 1;
        for (float& f : g_UnitLowHealthBlink) f = 0.0f;
    }
    void TearDown() override {
        (void)m_renderer.EndScene();
        RecordRendererFixture::TearDown();
    }
    // A visible box unit whose nearest point lies fDistance in front of the view's near plane
    // (the identity view: the near plane is z = -1).
    CNotingUnit* AddAt(int nKind, float fDistance, float x = 0.0f) {
        // The box is pushed back by its half diagonal so that its bounding sphere, not its centre,
        // starts at the wanted distance. For 350 the centre lies at z = 359.39, the sphere's
        // nearest point at 349, and that is 350 from the near plane at -1.
        CNotingUnit* pUnit = AddBox(nKind, x, 0.0f, fDistance - 1.0f + kHalfDiagonal);
        // The new unit is the last in the world's list, so its visibility flag sits at the count
        // minus one. This holds only while the flag is set straight after the unit is added.
        g_UnitVisible[m_pWorld->GetUnitCount() - 1] = 1;
        return pUnit;
    }
    DWORD StageState(D3DTEXTURESTAGESTATETYPE type) {
        DWORD v = 0;
        EXPECT_EQ(Dev()->GetTextureStageState(0, type, &v), D3D_OK);
        return v;
    }
    // The count runs over the whole log, so a caller takes it before and after a pass and compares
    // the difference. DrawProbe also uses DrawPrimitiveUP and would be counted as a marker.
    std::size_t MarkerDraws() const { return m_pLog->CountCalls("DrawPrimitiveUP"); }
    // The device's state as one triangle drawn now sees it.
    const platform::d3d::CDeviceState& DrawProbe() {
        const float tri[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        EXPECT_EQ(m_renderer.SetVertexShader(D3DFVF_XYZ), D3D_OK);
        EXPECT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(tri[0])), D3D_OK);
        // The log keeps the state belonging to each draw, and the probe's own triangle is the
        // latest one. A call from inside onRender therefore shows the lights in force while that
        // unit is drawn.
        return m_pLog->StateAtDraw(m_pLog->DrawCount() - 1).state;
    }
};

// The rows fit a distance divided by the zoom scale: 100 / 0.25 = 400 gives level 0 while 399 at
// scale 1 still gives -1, and 500 / 2 = 250 drops back to -1. The second half checks that Render
// stores the same levels in the units.
TEST_F(UnitRender, LevelOfDetailByDistanceAndZoom) {
    const struct {
        float fDistance, fLodScale;
        int nLevel;
    } rows[] = {{350, 1, -1}, {399, 1, -1}, {500, 1, 0},  {1000, 1, 1},   {5999, 1, 5},
                {6000, 1, 6}, {500, 2, -1}, {6000, 2, 4}, {100, 0.25f, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fDistance);
        EXPECT_EQ(Physic::SelectLodLevel(row.fDistance, row.fLodScale), row.nLevel);
    }
    CNotingUnit* pNear = AddAt(kUnitCar, 350.0f);
    CNotingUnit* pMiddle = AddAt(kUnitCar, 500.0f);
    CNotingUnit* pFar = AddAt(kUnitCar, 6000.0f);
    ASSERT_EQ(Physic::Render(&m_renderer), 1);
    EXPECT_EQ(pNear->LodLevel, -1);
    EXPECT_EQ(pMiddle->LodLevel, 0);
    EXPECT_EQ(pFar->LodLevel, 6);
    g_fLodScale = 2.0f;  // zoomed in
    ASSERT_EQ(Physic::Render(&m_renderer), 1);
    EXPECT_EQ(pMiddle->LodLevel, -1);
    EXPECT_EQ(pFar->LodLevel, 4);
}

TEST_F(UnitRender, TheRiddenUnitIsDrawnByTheViewThatShowsIt) {
    CNotingUnit* pCar = AddAt(kUnitCar, 50.0f);
    CNotingUnit* pPlane = AddAt(kUnitAirplane, 50.0f, 100.0f);
    CChar* pSoldier = AddSoldier(0, CVector3());
    g_pLocalChar = pSoldier;
    // Each row names the ridden unit, the camera mode and the pass expected to draw it. The car
    // belongs to the first-person pass in mode 0 but the airplane in mode 1, so the choice depends
    // on the unit's kind as well as on the mode.
    struct Row {
        CNotingUnit* pUnit;
        int nMode;
        int nByRender;
        int nByFirstPerson;
    };
    for (const Row& row :
         {Row{pCar, 1, 1, 0}, Row{pCar, 0, 0, 1}, Row{pPlane, 1, 0, 1}, Row{pPlane, 2, 1, 0}}) {
        SCOPED_TRACE(row.nMode);
        g_pLocalRideUnit = row.pUnit;
        g_nVehicleCameraMode = row.nMode;
        // The units keep their render counts from row to row, so only the increase since this
        // point is compared.
        const int nBefore = row.pUnit->nRenders;
        ASSERT_EQ(Physic::Render(&m_renderer), 1);
        EXPECT_EQ(row.pUnit->nRenders - nBefore, row.nByRender);
        EXPECT_EQ(Physic::RenderFirstPersonUnit(&m_renderer), row.nByFirstPerson);
        // The sum is 1 in every row: the two passes together draw the ridden unit exactly once,
        // neither leaving it out nor drawing it twice.
        EXPECT_EQ(row.pUnit->nRenders - nBefore, row.nByRender + row.nByFirstPerson);
    }
    // Culled, destroyed and ragdoll units are not drawn; a spent explosion neither.
    g_pLocalRideUnit = nullptr;
    // With no ridden unit set, the first-person rule can no longer explain a missing draw. The car
    // is left out only because its flag is cleared, and the airplane, still flagged visible, only
    // because it is destroyed.
    g_UnitVisible[0] = 0;
    pPlane->Destroyed = true;
    CNotingUnit* pRagdoll = AddAt(kUnitRagdoll, 50.0f);
    CNotingUnit* pSpent = AddAt(kUnitExplosion, 50.0f);
    pSpent->LifeValue = 0.0f;
    const int nCar = pCar->nRenders;
    const int nPlane = pPlane->nRenders;
    ASSERT_EQ(Physic::Render(&m_renderer), 1);
    EXPECT_EQ(pCar->nRenders, nCar);
    EXPECT_EQ(pPlane->nRenders, nPlane);
    EXPECT_EQ(pRagdoll->nRenders + pSpent->nRenders, 0);
}

TEST_F(UnitRender, NameTagsShowTeamColours) {
    glue_fake::Get().bSession = true;
    // The own slot is on team 1, so slot 5 is a team-mate and slot 6 an enemy. The seats' Rider
    // fields below hold these same slot numbers.
    glue_fake::Get().nOwnSlot = 0;
    frame_fake::Get().teams[0] = 1;
    frame_fake::Get().teams[5] = 1;
    frame_fake::Get().teams[6] = 2;
    frame_fake::Get().nicknames[5] = "mate";
    frame_fake::Get().nicknames[6] = "foe";
    // Near the eye, so the tags are drawn at full scale.
    CNotingUnit* pMixed = AddBox(kUnitCar, 0.0f, 0.0f, 0.0f);
    g_UnitVisible[0] = 1;
    pMixed->Seats[0].Rider = 6;  // an enemy drives the vehicle, a team-mate rides along
    pMixed->Seats[1].Rider = 5;
    CNotingUnit* pGun = AddBox(kUnitFixed, 30.0f, 0.0f, 0.0f);
    g_UnitVisible[1] = 1;
    pGun->Seats[0].Rider = 6;
    ASSERT_EQ(Physic::Render(&m_renderer), 1);
    const auto& names = frame_fake::Get().names;
    ASSERT_EQ(names.size(), 2u);  // nothing over a fixed gun
    EXPECT_EQ(names[0].text, "foe");
    // Both colours have the alpha 0xBF; the enemy's name is red and the team-mate's white. The
    // colour follows each rider, not the vehicle or its driver, since both names come from the
    // same car.
    EXPECT_EQ(names[0].nColour, 0xBFFF0000u);
    EXPECT_EQ(names[1].text, "mate");
    EXPECT_EQ(names[1].nColour, 0xBFFFFFFFu);
    EXPECT_EQ(names[0].nFlags, 0x208u);
    EXPECT_EQ(names[0].fScale, 1.0f);
    EXPECT_FLOAT_EQ(names[0].y - names[1].y, 16.0f);  // each line one font height higher
    EXPECT_EQ(frame_fake::Get().nFlushes, 1);

    // Hidden with the HUD, and never over the own vehicle.
    frame_fake::Get().names.clear();
    g_bShowHud = 0;
    ASSERT_EQ(Physic::Render(&m_renderer), 1);
    // The HUD is switched on again so that only the own-vehicle rule can suppress the tags in the
    // second pass. One check after both passes is enough, because the list would keep a name from
    // either of them.
    g_bShowHud = 1;
    g_pLocalRideUnit = pMixed;
    g_nVehicleCameraMode = 2;
    ASSERT_EQ(Physic::Render(&m_renderer), 1);
    EXPECT_TRUE(frame_fake::Get().names.empty());
}

TEST_F(UnitRender, LowHealthMarkerBlinksBelowThreeTenths) {
    glue_fake::Get().bSession = true;
    // The first 150 boxes are there to give the tested unit the index 150, which shows that the
    // blink clock is kept under the unit's own number even that far up the list.
    for (int i = 0; i < 151; ++i) AddBox(kUnitCar, static_cast<float>(i) * 20.0f, 0.0f, 0.0f);
    CPhysicUnit* pUnit = m_pWorld->GetUnit(150);
    g_UnitVisible[150] = 1;
    g_fFrameTime = 0.1f;
    // The order of the rows matters, because the clock carries over between them. It grows by the
    // frame time of 0.1 to 0.2, returns to 0 at a health of exactly 0.3 and stays there at 0, then
    // starts again at 0.1 rather than going on from 0.2.
    const struct {
        float fHealth;
        std::size_t nMarkers;
        float fClock;
    } rows[] = {{0.29f, 1, 0.1f}, {0.29f, 1, 0.2f}, {0.3f, 0, 0.0f}, {0.0f, 0, 0.0f}, {0.1f, 1, 0.1f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fHealth);
        pUnit->Health = row.fHealth;
        const std::size_t nBefore = MarkerDraws();
        ASSERT_EQ(Physic::Render(&m_renderer), 1);
        EXPECT_EQ(MarkerDraws() - nBefore, row.nMarkers);
        EXPECT_NEAR(g_UnitLowHealthBlink[150], row.fClock, 1e-6f);
    }
}

TEST_F(UnitRender, FadeAndSpawnBlinkPutTheirStatesBack) {
    frame_fake::Get().light.vGlobalAmbient = CVector3(1.0f, 0.5f, 0.0f);
    CNotingUnit* pFading = AddAt(kUnitExplosion, 50.0f);
    pFading->LifeValue = 0.5f;
    pFading->onRender = [this](CRenderer*) {
        EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
        EXPECT_EQ(DeviceRenderState(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(FALSE));
        EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
        EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
        EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
        EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
        EXPECT_EQ(StageState(D3DTSS_ALPHAARG1), D3DTA_TFACTOR);
        // The colour is the global ambient light scaled to bytes and the alpha is the remaining
        // life: 0.5 x 255 = 127.5, cut to 127, for both the alpha and the green.
        EXPECT_EQ(DeviceRenderState(D3DRS_TEXTUREFACTOR), D3DCOLOR_ARGB(127, 255, 127, 0));
    };
    ASSERT_EQ(Physic::Render(&m_renderer), 1);
    // The checks inside the callback run only if the unit is drawn. Without this count, a pass
    // that skipped the unit would let the test go through with nothing verified.
    ASSERT_EQ(pFading->nRenders, 1);
    EXPECT_EQ(StageState(D3DTSS_ALPHAARG1), D3DTA_CURRENT);
    EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));

    CNotingUnit* pRespawned = AddAt(kUnitCar, 50.0f, 100.0f);
    pFading->LifeValue = 0.0f;      // spent: no longer drawn
    pRespawned->SpawnTimer = 0.3f;  // 2 x 0.3 = 0.6 into the pulse
    pRespawned->onRender = [this](CRenderer*) {
        EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
        EXPECT_EQ(DeviceRenderState(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(FALSE));
        EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
        EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
        EXPECT_EQ(StageState(D3DTSS_COLORARG1), D3DTA_TEXTURE);
        EXPECT_EQ(StageState(D3DTSS_COLORARG2), D3DTA_TFACTOR);
        // Unlike the fade, the respawn pulse leaves blending off and adds the grey texture factor
        // to the texture colour, which brightens the unit instead of making it transparent.
        EXPECT_EQ(StageState(D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_ADD));
        EXPECT_EQ(StageState(D3DTSS_ALPHAARG1), D3DTA_TFACTOR);
        EXPECT_EQ(StageState(D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_SELECTARG1));
        // The grey 204 is 0.8 x 255, and the alpha 76 is 0.3 x 255 = 76.5 with the fraction cut
        // off.
        EXPECT_EQ(DeviceRenderState(D3DRS_TEXTUREFACTOR), D3DCOLOR_ARGB(76, 204, 204, 204));
    };
    ASSERT_EQ(Physic::Render(&m_renderer), 1);
    ASSERT_EQ(pRespawned->nRenders, 1);
    // From here on the states are those left behind after the pass. A value still set for the
    // pulse, such as the added colour, would otherwise carry over into whatever is drawn next.
    EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(StageState(D3DTSS_COLORARG1), D3DTA_CURRENT);
    EXPECT_EQ(StageState(D3DTSS_COLORARG2), D3DTA_TEXTURE);
    EXPECT_EQ(StageState(D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(StageState(D3DTSS_ALPHAARG1), D3DTA_CURRENT);
    EXPECT_EQ(StageState(D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ZBIAS), 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
}

TEST_F(UnitRender, ARidersMuzzleFlashLightsTheVehicle) {
    D3DCAPS8 caps{};
    ASSERT_EQ(Dev()->GetDeviceCaps(&caps), D3D_OK);
    // The sun and the flash are lit together in slots 0 and 1, so the device has to offer at least
    // two active lights for the test to mean anything.
    ASSERT_GE(caps.MaxActiveLights, 2u);
    StoreDeviceCaps(&caps);  // as the application does when its device is made
    CNotingUnit* pCar = AddAt(kUnitCar, 50.0f);
    CChar* pGunner = AddSoldier(3, CVector3());
    // Only the second flash entry is active, so the search has to go past the first, idle one. The
    // rider number 3 in the car's seat leads from the vehicle to this soldier.
    pGunner->flashes[1].bActive = true;
    pGunner->flashes[1].fSize = 4.0f;
    pGunner->flashes[1].vPosition = CVector3(1.0f, 2.0f, 3.0f);
    pCar->Seats[0].Rider = 3;
    pCar->onRender = [this](CRenderer*) {
        const platform::d3d::CDeviceState& state = DrawProbe();
        EXPECT_EQ(state.lightEnabled & 3u, 3u);  // the sun and the flash
        const D3DLIGHT8& light = state.lights[1];
        EXPECT_EQ(light.Type, D3DLIGHT_POINT);
        // A flash of size 4 is expected to reach 20 units, and the linear attenuation of 0.05
        // equals 1 / 20.
        EXPECT_EQ(light.Range, 20.0f);
        EXPECT_EQ(light.Attenuation1, 0.05f);
        EXPECT_EQ(light.Diffuse.b, 0.85f);
        EXPECT_EQ(light.Position.z, 3.0f);
    };
    ASSERT_EQ(Physic::Render(&m_renderer), 1);
    ASSERT_EQ(pCar->nRenders, 1);
    // After the pass neither the sun nor the flash may remain enabled, or later draws would be lit
    // by a vehicle's lights.
    EXPECT_EQ(DrawProbe().lightEnabled, 0u);
}

}  // namespace
