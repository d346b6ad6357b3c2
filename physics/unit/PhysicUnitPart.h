#pragma once
// One rigid part of a unit: its body with the collision shapes, its place in the joint tree, the
// recorded states that rendering blends, its two models and its contacts and near items.
#include <ode/ode.h>

#include <memory>
#include <vector>

#include "engine/math/Matrix4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "models/part/PartModel.h"
#include "physics/unit/NearSceneItem.h"
#include "physics/world/PhysicContact.h"

class CBodyAxisInfo;
struct CPhysicPartInfo;
struct CPhysicUnitJoint;

// Part roles, from the part's name.
enum : int {
    kRoleNone = 0,
    kRoleWheel = 1,
    kRoleRightWheel = 2,
    kRoleCannon = 3,
    kRoleTurret = 4,
    kRoleBody = 5,
};

class CPhysicUnitPart {
public:
    CPhysicUnitPart() = default;
    CPhysicUnitPart(const CPhysicUnitPart&) = delete;
    CPhysicUnitPart& operator=(const CPhysicUnitPart&) = delete;

    // Number of collision shapes (geom transforms) of the part.
    [[nodiscard]] int GetShapeCount() const { return static_cast<int>(Transforms.size()); }
    // The box of shape nShape divided by fScale and grown by 1 on every side; false outside the
    // shapes.
    bool GetShapeBounds(int nShape, float fScale, float* pBox) const;
    // The union of all shapes' boxes, divided and grown the same way; false without shapes.
    bool GetBounds(float fScale, float* pBox) const;
    void ClearNearItems(int nShape);
    void AddNearItem(int nShape, int nKind, int nIndex);
    // Appends a state as the newest history entry, the oldest dropped.
    void PushState(const CVector3& vPosition, const CQuaternion& qRotation);
    [[nodiscard]] bool IsWheel() const { return Role == kRoleWheel || Role == kRoleRightWheel; }

    std::int32_t Role = kRoleNone;
    std::int32_t Depth = -1;  // joint links up to a part without a parent
    std::int32_t Index = -1;
    CBodyAxisInfo* AxisInfo = nullptr;
    dBodyID Body = nullptr;           // data pointer: the unit
    std::vector<dGeomID> Transforms;  // one geom transform per shape; data pointer: this part
    CMatrix4 RenderMatrix;
    CQuaternion RenderRotation;
    CVector3 RenderPosition;
    CQuaternion RotationHistory[6];  // oldest first
    CVector3 PositionHistory[6];
    std::unique_ptr<CPartModel> ThirdPersonModel;
    std::unique_ptr<CPartModel> FirstPersonModel;
    CPhysicUnitJoint* ChildJoint = nullptr;  // the joint whose first part this is
    CPhysicUnitPart* Parent = nullptr;       // that joint's second part
    CPhysicPartInfo* PartInfo = nullptr;     // not owned
    float SpinAngle = 0.0f;
    float WheelRatio = 1.0f;
    std::vector<CPhysicContact> PartContacts;
    std::vector<std::vector<NearSceneItem>> NearItems;  // one list per shape
    CVector3 SpareVectors[10];
    CQuaternion SpareRotations[10];
};
