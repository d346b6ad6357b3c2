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
    // Where destroyed units wait, in game units below the world's origin.
    static constexpr float kParkingDepth = -60000.0f;

    // Empty lists, kind 0, the unit's own space, no part set or info, empty seats.
    explicit CPhysicUnit(CPhysicWorld* pWorld);
    // Bodies, geoms and joints, the space, parts, joints, part set, info and batch.
    virtual ~CPhysicUnit();
    CPhysicUnit(const CPhysicUnit&) = delete;
    CPhysicUnit& operator=(const CPhysicUnit&) = delete;

    // The virtual operations, in slot order after the destructor.
    virtual bool Create() = 0;   // each kind builds itself, normally through CreateParts
    virtual bool SetupJoints();  // the base: the hinge-2 suspension from the info block
    // The local rider's input of one frame: nothing while LocalSeat is -1; otherwise the seat's
    // turret and weapons, the seat's node animators (fire bits only while that weapon's trigger
    // is held) and, from a driving seat, the actuators and then the engines. Main thread.
    virtual bool ApplyControl(UnitControlInput input);
    // Once per frame: weapon timers, model animation by the world's frame time, then the
    // engines, the seat mounts (a rider-bound one only while its seat is occupied) and the
    // actuators by the frame time.
    virtual bool Update();
    // Once per fixed step, before the world step: actuators and engines, the floaters only when
    // the world has water; air or water drag on the body part; every hinge motor speed back to 0.
    virtual bool StepDynamics();
    virtual void AnimateModels(float fElapsed);
    virtual void UpdateModel();
    virtual int Render(CRenderer* pRenderer, int nPass) = 0;
    // Fires weapon 0 or 1 of the local seat's weapon body: ammunition or heat, warm-up and fire
    // interval by timeGetTime, then WM_UNIT_WEAPON_FIRE sent (not posted) to the world's window,
    // so the shot exists when this returns; recoil and the gun animation. False when nothing was
    // sent (any other weapon index, no local seat body, no shots, overheated, warming up, too soon).
    virtual bool Fire(int nWeapon);
    // Poses every wheel body from the body part: spin by WheelSpeed and WheelRatio, steering by
    // Steer for a wheel whose joint's steering word is 0, compression along the steering axis.
    // False without a body part. Wheels past the 18th spin and steer with compression 0.
    virtual bool AnimateWheels();
    // Measures each wheel's compression (WheelCompression, wheel order) from the wheel bodies'
    // poses relative to the body part. False without a body part.
    virtual bool UpdateSuspension();
    // Back to the spawn pose, third-person view, empty seats, full health, SpawnTimer 5.
    virtual bool Respawn();
    // Sets the unit off as the wreck of a destroyed unit, at its body matrix (rigid-body units)
    // with its linear and angular velocity. Only the explosion kind flies apart; every other kind
    // is left alone.
    virtual void Detonate(const CMatrix4& matrix, const CVector3& vLinear, const CVector3& vAngular) {
        (void)matrix, (void)vLinear, (void)vAngular;
    }
    // The records the world gathered for this unit in the step just collided (its step list);
    // a kind that reacts to its own contacts overrides it. The base does nothing.
    virtual void HandleContacts(const std::vector<CPhysicContact>& contacts);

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
    // One 10 ms pull of the body part toward the state the network code left in the remote
    // fields (position, rotation, velocity, wheels, throttle, steering), trailing it by 280 to
    // 290 ms, then AnimateWheels; without a remote state only UpdateSuspension. 300 ms after the
    // last state arrived the remote state lapses. Other riders' turret angles move a tenth of the
    // way to their targets. Called by the world step for units neither transient nor destroyed.
    void SmoothToRemoteState();
    // Forgets the remote state: the flags, times, throttle, steering and wheel values; the remote
    // position, rotation and velocity are kept.
    void ClearRemoteState();
    // Parks the unit far below the world (0, -60000, 0) with its bodies disabled, no local seat,
    // empty seats, full health and no remote state, and marks it destroyed. Nothing for a unit
    // already destroyed, a transient unit or one without a body part. bNoWreck keeps the wreck
    // unit from starting where the unit was.
    void Destroy(bool bNoWreck);
    // Pushes the body part with force (fx, fy, fz) at the point (x, y, z) in game units. Returns
    // the body part's index (-1 without one, nothing pushed).
    int ApplyHitForce(float x, float y, float z, float fx, float fy, float fz);
    // Quadratic drag against motion and spin on every enabled part body, with the in-water pair
    // of factors below the water plane; speed and spin first cut to their maxima. The spin drag
    // acts about the body's own spin axis, so a turned body only ever slows down.
    void ApplyDamping(float fLinear, float fAngular, float fLinearWater, float fAngularWater, float fMaxSpeed,
                      float fMaxSpin);
    // The body's speed as the player sees it (rigid-body speed x 3.0612245); -1 without a body part.
    [[nodiscard]] float GetSpeed() const;
    // The unit direction of the body's velocity ((0, 1, 0) when nearly still) and the speed as
    // GetSpeed gives it; -1, with the direction untouched, without a body part.
    float GetVelocityDirection(CVector3* pDirection) const;
    // 1 moving forward (within 40 degrees of the nose), 2 backward (beyond 140), else 0; 0
    // without a body part.
    [[nodiscard]] int GetMoveDirection() const;
    // The remaining-life value of an explosion, fragment or ragdoll when set (true); otherwise
    // writes 0 and returns false.
    bool GetLifeValue(float* pValue) const;

    // Seat weapons and turrets. Seat -1 means LocalSeat throughout.
    // The seat's weapon body turns toward its aim point (third-person view) or by the mouse, and
    // its weapons fire while their buttons (bits 0-7 primary, 8-15 secondary) are held.
    void SeatWeaponControl(const CRideSeatInfo* pSeat, std::int32_t nTurnX, std::int32_t nTurnY,
                           std::uint32_t nButtons);
    // Reloads magazine weapons and cools heat weapons of every seat body (once per frame).
    void UpdateWeapons();
    // Poses every turret and gun part from its axis angle, parents before children.
    void ApplyTurretAngles(bool bUpdateRender);
    // Turns part nPart about its joint anchor by fAngle (radians) about the joint's first axis,
    // relative to its parent's body; with bUpdateRender the render pose follows at once. False
    // for a part index outside the parts or a part without a parent.
    bool SetJointAngle(int nPart, float fAngle, bool bUpdateRender);
    // Axis 0 / axis 1 angle of the seat's weapon body, and its change in the last turn; 0
    // without a weapon body.
    [[nodiscard]] float GetSeatTurretYaw(int nSeat) const;
    [[nodiscard]] float GetSeatTurretPitch(int nSeat) const;
    [[nodiscard]] float GetSeatYawDelta(int nSeat) const;
    [[nodiscard]] float GetSeatPitchDelta(int nSeat) const;
    // The stops of the axis's first joint (-pi..pi when it has no limit); false, with both 0,
    // without a weapon body or a joint on that axis.
    bool GetSeatYawRange(float* pLow, float* pHigh, int nSeat) const;
    bool GetSeatPitchRange(float* pLow, float* pHigh, int nSeat) const;
    // Where the seat's rider sits: its seat node's matrix on the part that holds it, in render
    // space. False when the seat, its node name or the node is missing.
    bool GetSeatMatrix(CMatrix4& out, int nSeat) const;
    // The node matrix A with its translation times the world's position factor, times B.
    [[nodiscard]] CMatrix4 ToWorldMatrix(const CMatrix4& A, const CMatrix4& B) const;
    // Adds the world force (x, y, z) at the centre of every part's body.
    void AddForceToAllParts(float x, float y, float z);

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
    // The batch that draws the unit's part models; null for a unit built without a device.
    [[nodiscard]] CPartModelBatch* GetPartModelBatch() const { return ModelBatch.get(); }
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
    // The state other players send for the unit. The network handlers write the remote values,
    // stamp RemoteArrivalTime with timeGetTime and set HasRemoteState (the unit is then driven by
    // the network); SmoothToRemoteState reads them every step until 300 ms pass without a new
    // state; ClearRemoteState forgets them.
    bool HasRemoteState = false;          // network-driven: a state arrived within the last 300 ms
    bool RemoteTurretUpdated = false;     // a seat state wrote the target angles of a seat's axes
    std::uint32_t RemoteArrivalTime = 0;  // local timeGetTime of the last state (last update time)
    std::int32_t RemoteSeat = -1;         // the seat of the last seat state; -1 when cleared
    std::uint32_t RemoteStateTime = 0;    // the sender's time stamp of the last state, ms
    std::uint32_t LastSmoothTime = 0;     // how far the smoothing has followed, sender's ms
    float RemoteLinearVelocity[3] = {};   // rigid-body units per second
    CQuaternion RemoteRotation;           // x, y, z, w
    float RemotePosition[3] = {};         // rigid-body units (the last position received)
    float RemoteThrottle = 0.0f;
    float RemoteSteer = 0.0f;                       // radians
    float RemoteWheelCompression[kMaxWheels] = {};  // the 18 wheel values of the state
    float RemoteWheelSpeed = 0.0f;
    // Aeroplanes and boats: the drive rate of the last state, for every wheel entry.
    float RemoteWheelRates[kMaxWheels] = {};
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
    // Every seat empty (Rider -100, Stamp 0).
    void EmptySeats();
    // The mount lists' share of the slots: the local seat's seat mounts get the control with the
    // filtered buttons; from a driving seat the actuators and then the engines get it unchanged;
    // the per-frame updates; the per-step forces.
    void ApplySeatMountInput(const UnitControlInput& input);
    void ApplyVehicleInput(const UnitControlInput& input);
    void UpdateMounts(float fElapsed);
    void StepMounts();
    // The matrix that places part pPart's mesh for a body pose (rigid-body units), as rendering
    // uses it: the centre of mass undone, scaled by the model scale, moved by the position factor.
    CMatrix4 RenderMatrixOf(const CPhysicUnitPart& part, const CVector3& position,
                            const CQuaternion& rotation) const;
    // The current matrix of node pNode in part nPart's third-person model (its bone's matrix);
    // identity when the model has no such bone.
    CMatrix4 NodeMatrix(int nPart, const CMeshNode* pNode) const;
    // The stops of the first joint of axis nAxis of the seat's weapon body (see GetSeatYawRange).
    bool GetSeatAxisRange(float* pLow, float* pHigh, int nSeat, int nAxis) const;

private:
    std::vector<CPhysicUnitPart*> m_turretParts;  // ApplyTurretAngles' list, kept to avoid allocating
};

// Creates or finds the part mesh of szMeshName (pkf first, then ase) in the world's cache.
class CPartMesh;
CPartMesh* FindOrLoadPartMesh(CPhysicWorld* pWorld, const char* szKey, const char* szPath);
