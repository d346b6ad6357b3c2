#pragma once
// CPhysicUnit: the base of every object the rigid-body simulation moves as a set of jointed parts
// (cars, tanks, aircraft, boats, motorcycles, fixed guns, explosions, fragments, ragdolls). It
// holds the part set and info block of the unit's ".phy" file, one body with its collision geoms
// per part, the joints, the part models, the ride seats, the recorded states that rendering
// blends, the state received from the network and the spawn pose. The kinds derive from it.
//
// Threads: the loading thread loads and builds units before the loading-done flag; afterwards
// only the main thread touches them.
#include <ode/ode.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Matrix4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "models/part/PartModelBatch.h"
#include "physics/records/PhysicInfo.h"
#include "physics/records/PhysicPartSet.h"
#include "physics/records/UnitControlInput.h"
#include "physics/unit/PhysicUnitJoint.h"
#include "physics/unit/PhysicUnitPart.h"
#include "physics/unit/PhysicUnitSeat.h"
#include "physics/world/PhysicContact.h"

class CMeshNode;
class CPartModel;
class CPhysicBodyInfo;
class CPhysicWorld;
class CRenderer;
class CRideSeatInfo;
class CVehicleSound;

// Unit kinds.
enum : std::int32_t {
    kUnitVoid = 0,
    kUnitCar = 1,
    kUnitTank = 2,
    kUnitAirplane = 3,
    kUnitHelicopter = 4,
    kUnitBoat = 5,
    kUnitMotorcycle = 6,
    kUnitExplosion = 7,
    kUnitFixed = 8,
    kUnitFragment = 9,
    kUnitRagdoll = 10,
};

// The argument of PlaceAt: where, how turned (x, y, z, w), and whether it becomes the spawn pose.
struct PhysicPose {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool remember = false;
};

class CPhysicUnit {
public:
    static constexpr int kMaxSeats = 10;
    static constexpr int kMaxWheels = 18;

    // Empty lists, kind 0, the unit's own space, no part set or info, empty seats.
    explicit CPhysicUnit(CPhysicWorld* pWorld);
    // Bodies, geoms and joints, the space, parts, joints, part set, info and batch.
    virtual ~CPhysicUnit();
    CPhysicUnit(const CPhysicUnit&) = delete;
    CPhysicUnit& operator=(const CPhysicUnit&) = delete;

    // The virtual operations, in slot order after the destructor.
    virtual bool Create() = 0;   // each kind builds itself, normally through CreateParts
    virtual bool SetupJoints();  // the base: the hinge-2 suspension from the info block
    virtual bool ApplyControl(UnitControlInput input) = 0;
    virtual bool Update() = 0;
    virtual bool StepDynamics() = 0;
    virtual void AnimateModels(float fElapsed);
    virtual void UpdateModel();
    virtual int Render(CRenderer* pRenderer, int nPass) = 0;
    virtual bool Fire(int nWeapon) = 0;
    virtual bool AnimateWheels() = 0;
    virtual bool UpdateSuspension() = 0;
    virtual bool Respawn() = 0;

    // Reads the part set and the info block from an open stream (left just after them). False,
    // with the reason, for a null stream, a block the readers refuse, or content the rigid-body
    // library cannot take: a shape size that is not finite, a radius or box side not above 0, a
    // length below 0, a rest matrix, shape matrix, anchor or axis that is not finite, or joints
    // whose parent links form a cycle. Extra seat records past ten are logged and never used.
    [[nodiscard]] bool Load(FILE* pFile, std::string& strReason);
    [[nodiscard]] bool Load(FILE* pFile);
    // Builds parts, roles, bodies, geoms, joints, the models (only with a device) and the wheel
    // ratios. Load must have succeeded. Loading thread.
    bool CreateParts();
    // Destroys every body with its geoms and every joint and motor.
    void DestroyBodies();

    // Kind and parts.
    void GetKindName(char* szOut) const;  // szOut holds at least 16 bytes
    [[nodiscard]] int GetBodyPartIndex() const;
    [[nodiscard]] CPhysicUnitPart* GetBodyPart() const;
    void GetPartsByRole(int nRole, std::vector<int>& out) const;
    [[nodiscard]] bool IsTransient() const {
        return Kind == kUnitExplosion || Kind == kUnitFragment || Kind == kUnitRagdoll;
    }
    [[nodiscard]] bool IsActive() const { return EnabledBodyCount != 0; }

    // Bodies.
    void EnableBodies(bool bEnable);
    void SetAutoDisable();
    void CountEnabledBodies();

    // Bounds, in game units grown by 1: minimum corner then maximum corner.
    void GetAABB(float* pBox) const;
    bool GetBodyBounds(float* pBox) const;

    // Pose and motion.
    void PlaceAt(const PhysicPose& pose);
    void ReturnToSpawn();
    void SetPose(const CMatrix4& matrix);
    void SetBodyPose(float x, float y, float z, float qx, float qy, float qz, float qw);
    void RecordPartStates();
    void InterpolatePartMatrices(float t);
    void ClearContacts();
    void ClearNearItems();
    bool GetBodyPose(CVector3* pPosition, CQuaternion* pRotation) const;
    bool GetBodyWorldPose(CVector3* pPosition, CQuaternion* pRotation) const;
    void GetBodyMatrix(CMatrix4& out) const;
    void RefillAmmo();

    // Seats and view.
    [[nodiscard]] int GetNumRide() const;
    [[nodiscard]] CRideSeatInfo* GetRideSeat(int nSeat) const;
    [[nodiscard]] int FindSeat(const char* szName) const;
    [[nodiscard]] CPhysicBodyInfo* GetSeatBody(int nSeat) const;
    [[nodiscard]] int GetRiderCount() const;
    [[nodiscard]] int GetDriverSeat() const;
    [[nodiscard]] int GetFirstRiderSeat() const;
    [[nodiscard]] int GetFirstRiderSlot() const;
    [[nodiscard]] int GetControllerSlot() const;
    bool SetLocalSeat(int nSeat);
    int SetViewMode(int nMode, int nSeat);
    int ShowSeatView(int nSeat, bool bRefresh);
    void SetLodLevel(int nLevel);
    int RenderModels(CRenderer* pRenderer, int nPass);
    // The first node named szNode in a part's third-person model (see the body rule); null when
    // no part has it.
    const CMeshNode* FindSeatNode(const char* szNode, int* pnPart, const CPhysicBodyInfo* pBody) const;
    bool CollectNodeMatrices(const char* szText, std::vector<CMatrix4>& out, int nPart) const;

    std::vector<CPhysicContact> StepContacts;  // the frame list: emptied once per frame
    std::vector<CPhysicContact> Contacts;      // this step's contacts
    std::int32_t Kind = kUnitVoid;
    CPhysicWorld* World = nullptr;  // not owned
    dSpaceID Space = nullptr;
    std::unique_ptr<CPhysicPartSet> PartSet;
    std::unique_ptr<CPhysicInfo> Info;
    std::vector<std::unique_ptr<CPhysicUnitPart>> Parts;  // part-set order; geoms point at them
    std::vector<std::unique_ptr<CPhysicUnitJoint>> Joints;
    char UnitName[256] = {};
    std::int32_t UnitNumber = -1;  // geoms' category bits are this + 1000
    std::int32_t EnabledBodyCount = 0;
    std::int32_t LocalSeat = -1;
    std::int32_t ViewMode = 1;
    std::unique_ptr<CPartModel> InfoModel;  // mount positions; not in the batch
    std::unique_ptr<CPartModelBatch> ModelBatch;
    float CollisionDamage = 0.0f;
    float WheelCompression[kMaxWheels] = {};
    bool HasRemoteState = false;
    std::uint32_t RemoteArrivalTime = 0;
    std::int32_t RemoteNetworkValue = -1;
    std::uint32_t RemoteStateTime = 0;
    std::uint32_t LastSmoothTime = 0;
    float RemoteLinearVelocity[3] = {};
    CQuaternion RemoteRotation;
    float RemotePosition[3] = {};
    float RemoteThrottle = 0.0f;
    float RemoteSteer = 0.0f;
    float RemoteWheelCompression[kMaxWheels] = {};
    float RemoteWheelSpeed = 0.0f;
    float WheelSpeed = 0.0f;
    float Throttle = 0.0f;
    float Steer = 0.0f;  // radians
    std::int32_t LodLevel = -1;
    bool LodChanged = true;
    CVector3 SpawnPosition;
    CQuaternion SpawnRotation;
    float SpawnTimer = 0.0f;
    CPhysicUnit* Wreck = nullptr;
    bool Destroyed = false;
    std::int32_t SeatCount = 0;  // 1 to 10, set from the vehicle's item data
    CPhysicUnitSeat Seats[kMaxSeats];
    float MaxHitPoints = 0.0f;
    float HitPoints = 0.0f;
    float Health = 1.0f;
    bool StatePending = false;
    CVehicleSound* VehicleSound = nullptr;
    void* FlameEffect = nullptr;
    void* DustEffect = nullptr;
    void* EffectSlots[4] = {};
    float SlopeLimit = 60.0f;  // degrees; a wheel on a steeper face slips
    float LifeValue = 0.0f;

protected:
    void CreateBodies();
    void CreateJoints();
    void CreateModels();
};

// Creates or finds the part mesh of szMeshName (pkf first, then ase) in the world's cache.
class CPartMesh;
CPartMesh* FindOrLoadPartMesh(CPhysicWorld* pWorld, const char* szKey, const char* szPath);
