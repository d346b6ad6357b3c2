#pragma once
// CPhysicWorld: the one physics world of a loaded map. It owns the rigid-body world, the contact
// group, every unit of the map (vehicles, wrecks, fragments, ragdolls), the shared part-mesh
// cache, the soldier probe and the airfoil table that every wing looks its lift and drag up in.
//
// The class is declared here, below the units, which read its fields. Construction, Init, the
// destructor and the airfoil table are defined here; the operations that walk the units
// (AddUnit, the step, the near callbacks, the soldier probe) are defined with the units in
// physics/unit. Link kv_physunit to use them.
//
// Threads: the loading thread constructs the world, calls Init and adds the units; the main
// thread steps it only after the loading-done flag has handed it over. The rigid-body library is
// used by one thread at a time (its build keeps no per-thread collision data).
#include <ode/ode.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <kv/base/Win32Types.h>

#include "engine/math/Plane.h"
#include "engine/math/Vector3.h"

#include "physics/world/PhysicContact.h"

class CPartMesh;
class CPhysicUnit;
class CRenderer;
class CTerrain;
class CTextureManager;

class CPhysicWorld {
public:
    // The table file, loose in the Data folder.
    static constexpr const char* kAirfoilFileName = "NACA 0012 (symmetrical).afl";
    // The game's tables are sized for this many units; AddUnit refuses more.
    static constexpr int kMaxUnits = 200;
    // Contacts one pair of geoms may make in one step.
    static constexpr int kMaxPairContacts = 20;

    // The space, default fields and the contact template; the rigid-body world comes with Init.
    CPhysicWorld();
    // Deletes every unit, the probe, the spaces, the contact group and the world, closes the
    // rigid-body library and frees the mesh cache.
    ~CPhysicWorld();
    CPhysicWorld(const CPhysicWorld&) = delete;
    CPhysicWorld& operator=(const CPhysicWorld&) = delete;

    // Starts the rigid-body library (again, after an earlier map's world closed it), creates the
    // world and the contact group with the world's tuning, the soldier probe, and reads the
    // airfoil table; its result is the answer. m_fScale must be set before. Loading thread.
    [[nodiscard]] bool Init(CRenderer* pApp, CTextureManager* pTextures);
    // Appends the unit; the world owns it from then on. False, and the caller keeps the unit,
    // when the list already holds kMaxUnits units or the unit is null.
    [[nodiscard]] bool AddUnit(CPhysicUnit* pUnit);
    // The unit at nIndex; null outside the list.
    [[nodiscard]] CPhysicUnit* GetUnit(int nIndex) const;
    [[nodiscard]] int GetUnitCount() const { return static_cast<int>(m_units.size()); }
    // One fixed step of 0.01 s: contacts, collision, quick step, bookkeeping. Returns 1.
    int Step();
    // Empties every unit's frame contact list (once per frame, before the steps).
    void ClearFrameContacts();
    // Every unit's render pose blended by fAlpha between its last two recorded states.
    void InterpolateAllPartMatrices(float fAlpha);
    // Every unit records its part states (end of the step).
    void UpdateAllPartMatrices();
    // Loads g_ContactSurface from unit nIndex's info block; false for a bad index or no info.
    bool SetSurfaceFromUnit(int nIndex);
    // Spring and damper constants to the solver's softness with h = m_fStepSize.
    void SpringToSoftness(float fSpring, float fDamper, double& dCfm, double& dErp) const;
    // Every part's step contacts (impacts replaced by the part's mean) onto the unit's frame and
    // step lists.
    void GatherUnitContacts(CPhysicUnit* pUnit);
    // Sweeps the soldier probe from vPosition (feet, game units) along vMove and returns the
    // position pushed out of the units it met; *pbOnUnit is set when it stands on one.
    CVector3 CollideCharacter(const CVector3& vPosition, const CVector3& vMove, bool* pbOnUnit);
    // Whether a soldier standing at vFeet (game units) is clear of every unit's body: the soldier
    // probe placed there touches none.
    [[nodiscard]] bool IsCharacterClearOfUnits(const CVector3& vFeet);
    // The ragdoll pool: the map adds its ragdolls in a row, ragdoll n for room slot n.
    // ActivateRagDoll wakes ragdoll n (bodies enabled, automatic disabling set, its 14 s
    // restarted) and returns it; null when the world has no ragdoll, n is negative or the unit n
    // places after the first ragdoll is missing or not a ragdoll. Defined with the unit kinds
    // (link kv_physkinds). Main thread.
    CPhysicUnit* ActivateRagDoll(int n);
    // The ragdolls with at least one enabled body.
    [[nodiscard]] int CountActiveRagDolls() const;

    // Rigid-body near callbacks; pData is the world.
    static void NearCallback(void* pData, dGeomID o1, dGeomID o2);
    static void CharacterNearCallback(void* pData, dGeomID o1, dGeomID o2);

    // Makes the Data folder the calling thread's folder and reads the table into m_airfoil
    // (replacing what it held). A missing file shows one box "Can't read <name> file", caption
    // "Error!", and returns false; a file with no row returns false too. Any thread.
    [[nodiscard]] bool ReadAirfoilTable();
    // The (angle, lift, drag) row for fAngle in degrees; false, with out untouched, outside the
    // table or with fewer than two rows.
    [[nodiscard]] bool LookupAirfoil(float fAngle, CVector3& out) const;

    dSpaceID m_space = nullptr;
    // The device the units build their models with; null in a world without one (the dump
    // program, the fuzz target, tests), whose units get no models.
    CRenderer* m_pApp = nullptr;
    CTextureManager* m_pTextures = nullptr;
    const CTerrain* m_pTerrain = nullptr;  // asked for the surface under a wheel contact
    CPlane m_waterPlane;
    std::uint8_t m_bHasWater = 0;
    float m_fPartScale = 1.0f;   // position factor: the map sets 0.1
    float m_fPartScale2 = 1.0f;  // model scale: the map sets 2.0
    float m_fScale = 1.0f;       // game units times this are rigid-body units (the map: 0.05)
    float m_fStepSize = 0.01f;
    int m_nQuickStepIterations = 40;
    float m_fFrameTime = 0.0f;
    std::vector<CPhysicUnit*> m_units;  // owned, in AddUnit order
    // Part meshes loaded for this map, each under the key it was looked up by. Filled only on
    // the loading thread.
    struct CachedMesh {
        char szKey[128] = {};
        std::unique_ptr<CPartMesh> pMesh;
    };
    std::vector<CachedMesh> m_modelCache;
    dGeomID m_probeGeom = nullptr;
    dSpaceID m_probeSpace = nullptr;
    std::vector<CPhysicContact> m_probeContacts;
    std::vector<CVector3> m_airfoil;  // (angle, lift coefficient, drag coefficient), file order
    HWND m_hWnd = nullptr;
    std::uint8_t m_bNoAmmoUse = 0;  // a shot uses no ammunition and adds no heat
    // Where the near callback's contact joints go: null makes them in g_odeContactGroup; tests
    // point it at a recorder to read the surfaces.
    void (*m_pfnMakeContactJoint)(void* pContext, const dContact& contact, dBodyID b1, dBodyID b2) = nullptr;
    void* m_pContactJointContext = nullptr;
    // How the destructor deletes a unit; AddUnit sets it (units are complete only there).
    void (*m_pfnDeleteUnit)(CPhysicUnit*) = nullptr;
    bool m_bInitialised = false;  // Init has created the world and the probe
};

// The world of the loaded map; null while none is built.
extern CPhysicWorld* g_pPhysicWorld;

// The rigid-body objects of the one world (one map at a time per process).
extern dWorldID g_odeWorld;
extern dJointGroupID g_odeContactGroup;
// The surface template of contacts; loaded from each unit before its collisions.
extern dSurfaceParameters g_ContactSurface;
// While 0 the near callback records contacts but makes no contact joints.
extern std::uint8_t g_bMakeContactJoints;
// 1 only while a unit part is collided against a terrain cell.
extern std::uint8_t g_bTerrainContactPass;
