/*
 * Builds and tears down a map's physics world and answers wing lift and drag lookups. The
 * constructor opens the library and fills the shared contact template; Init then creates the
 * world, contact group and soldier probe and loads the airfoil table. World and group live in
 * globals, so only one initialised world may exist at a time.
 */
#include "physics/world/PhysicWorld.h"

#include <kv/crt/Stdio.h>
#include <kv/win32/MessageBox.h>

#include <cstdio>
#include <numbers>

#include "engine/file/DataFolders.h"
#include "models/part/PartMesh.h"
#include "physics/records/AirfoilRows.h"
#include "physics/world/PhysicLog.h"

namespace {

constexpr int kDataFolderIndex = 7;  // g_szDataDir in the folder table

}  // namespace

CPhysicWorld* g_pPhysicWorld = nullptr;
dWorldID g_odeWorld = nullptr;
dJointGroupID g_odeContactGroup = nullptr;
dSurfaceParameters g_ContactSurface{};
std::uint8_t g_bMakeContactJoints = 1;
std::uint8_t g_bTerrainContactPass = 0;

CPhysicWorld::CPhysicWorld() {
    // Every world starts the library itself and its destructor closes it again, so a map loaded
    // after another finds it initialised before the first space or world is made.
    dInitODE2(0);
    m_space = dSimpleSpaceCreate(nullptr);
    m_waterPlane = CPlane(0.0f, 1.0f, 0.0f, 0.0f);
    m_waterPlane.Normalize();
    g_ContactSurface = dSurfaceParameters{};
    // The solver ignores a field whose flag is missing here: without dContactMu2, mu2 is unused
    // and mu applies in both friction directions.
    g_ContactSurface.mode =
        dContactSoftERP | dContactSoftCFM | dContactSlip1 | dContactSlip2 | dContactApprox1;
    g_ContactSurface.mu = static_cast<double>(1.8f);
    g_ContactSurface.mu2 = 0.0;
    g_ContactSurface.soft_erp = static_cast<double>(0.8f);
    g_ContactSurface.soft_cfm = static_cast<double>(1.8f);
    g_ContactSurface.slip1 = static_cast<double>(0.1f);
    g_ContactSurface.slip2 = static_cast<double>(0.1f);
}

CPhysicWorld::~CPhysicWorld() {
    // Units own bodies, joints and spaces of the world: they go first.
    for (CPhysicUnit*& pUnit : m_units) {
        if (m_pfnDeleteUnit != nullptr) m_pfnDeleteUnit(pUnit);
        pUnit = nullptr;
    }
    m_units.clear();
    m_probeContacts.clear();
    // The geom goes before its space, because destroying a space also destroys the geoms left in
    // it.
    if (m_probeGeom != nullptr) dGeomDestroy(m_probeGeom);
    if (m_probeSpace != nullptr) dSpaceDestroy(m_probeSpace);
    if (m_space != nullptr) dSpaceDestroy(m_space);
    m_probeGeom = nullptr;
    m_probeSpace = nullptr;
    m_space = nullptr;
    if (m_bInitialised) {
        dJointGroupDestroy(g_odeContactGroup);
        dWorldDestroy(g_odeWorld);
        g_odeContactGroup = nullptr;
        g_odeWorld = nullptr;
    }
    m_modelCache.clear();
    dCloseODE();
}

bool CPhysicWorld::Init(CRenderer* pApp, CTextureManager* pTextures) {
    m_pApp = pApp;
    m_pTextures = pTextures;
    if (!m_bInitialised) {
        InstallOdeLogHandlers();
        g_odeWorld = dWorldCreate();
        g_odeContactGroup = dJointGroupCreate(0);
        dWorldSetGravity(g_odeWorld, 0.0, -15.0, 0.0);
        dWorldSetERP(g_odeWorld, 0.5);
        dWorldSetCFM(g_odeWorld, 0.0001);
        // The auto-enable depth of older library versions (20) no longer exists: every body touched
        // by an enabled one is enabled.
        dWorldSetQuickStepNumIterations(g_odeWorld, m_nQuickStepIterations);
        dWorldSetContactMaxCorrectingVel(g_odeWorld, 10.0);
        m_probeSpace = dSimpleSpaceCreate(nullptr);
        // At the map's scale of 0.05 the radius is 0.4 and the cylinder 1.0 long, 1.8 with both
        // caps, which is 36 game units.
        m_probeGeom = dCreateCapsule(m_probeSpace, 8.0 * m_fScale, 20.0 * m_fScale);
        dGeomSetPosition(m_probeGeom, 0.0, 0.0, 0.0);
        dMatrix3 R;
        // A capsule lies along its local z axis; this quarter turn about x stands it upright along
        // y.
        dRFromEulerAngles(R, -std::numbers::pi / 2.0, 0.0, 0.0);
        dGeomSetRotation(m_probeGeom, R);
        m_bInitialised = true;
    }
    // A failed read leaves the created world in place, so another Init call creates nothing new
    // and only retries the table.
    return ReadAirfoilTable();
}

// A spring of 1000 and a damper of 10 at h = 0.01 give hk = 10, dErp = 10 / 20 = 0.5 and dCfm = 1
// / 20 = 0.05. The sum hk + fDamper must not be zero.
void CPhysicWorld::SpringToSoftness(float fSpring, float fDamper, double& dCfm, double& dErp) const {
    const double h = m_fStepSize;
    const double hk = h * fSpring;
    dErp = hk / (hk + fDamper);
    dCfm = 1.0 / (hk + fDamper);
}

bool CPhysicWorld::ReadAirfoilTable() {
    SetCurrentDataFolder(kDataFolderIndex);
    m_airfoil.clear();
    FILE* pFile = kv_fopen(kAirfoilFileName, "r");
    if (pFile == nullptr) {
        char szText[128];
        std::snprintf(szText, sizeof szText, "Can't read %s file", kAirfoilFileName);
        MessageBoxA(nullptr, szText, "Error!", MB_OK);
        return false;
    }
    ReadAirfoilRows(pFile, kAirfoilFileName, m_airfoil);
    std::fclose(pFile);
    return !m_airfoil.empty();
}

// Values between two rows are blended linearly: halfway from lift 0 at 0 degrees to lift 1 at 10
// degrees, 5 degrees gives 0.5.
bool CPhysicWorld::LookupAirfoil(float fAngle, CVector3& out) const {
    return LookupAirfoilRow(m_airfoil, fAngle, out);
}
