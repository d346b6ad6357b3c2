#pragma once
// The rigid bodies, shapes and joints of a physics world rebuilt in a world of the rigid-body
// library's own, with nothing of ours on top: every body with its mass, pose, speeds, enabled
// state and sleep settings; every shape as a plain geom at the same offset; every joint of the
// same type, anchors, axes and limits. Stepping it collides each enabled unit's shapes with the
// level's static spaces whose boxes meet theirs and each pair of units whose boxes meet (one of
// them awake, neither a parked one of the pools), makes contact joints with the world's contact
// surface and quick-steps with the world's settings: the library's share of one physics step.
#include <ode/ode.h>

#include <array>
#include <cstddef>
#include <map>
#include <vector>

#include "physics/unit/PhysicUnit.h"
#include "physics/unit/PhysicUnitPart.h"
#include "physics/world/PhysicWorld.h"

namespace bench_demo {

class CBareOdeMirror {
public:
    // statics: the level's collision spaces (terrain cells, placed objects), shared, not owned.
    CBareOdeMirror(const CPhysicWorld& world, const std::vector<dSpaceID>& statics) : m_statics(statics) {
        ReadStaticBoxes();
        m_world = dWorldCreate();
        m_contacts = dJointGroupCreate(0);
        dVector3 g;
        dWorldGetGravity(g_odeWorld, g);
        dWorldSetGravity(m_world, g[0], g[1], g[2]);
        dWorldSetERP(m_world, dWorldGetERP(g_odeWorld));
        dWorldSetCFM(m_world, dWorldGetCFM(g_odeWorld));
        dWorldSetQuickStepNumIterations(m_world, dWorldGetQuickStepNumIterations(g_odeWorld));
        dWorldSetContactMaxCorrectingVel(m_world, dWorldGetContactMaxCorrectingVel(g_odeWorld));
        dWorldSetContactSurfaceLayer(m_world, dWorldGetContactSurfaceLayer(g_odeWorld));
        for (const CPhysicUnit* pUnit : world.m_units) CopyUnit(*pUnit);
        for (const CPhysicUnit* pUnit : world.m_units)
            for (const auto& pPart : pUnit->Parts)
                if (pPart->Body != nullptr) CopyJointsOf(pPart->Body);
        for (Unit& unit : m_units) unit.bPairs = !unit.bTransient;
    }
    ~CBareOdeMirror() {
        for (Unit& unit : m_units) dSpaceDestroy(unit.space);  // with its geoms
        dJointGroupDestroy(m_contacts);
        dWorldDestroy(m_world);  // with its bodies and joints
    }
    CBareOdeMirror(const CBareOdeMirror&) = delete;
    CBareOdeMirror& operator=(const CBareOdeMirror&) = delete;

    void Step(dReal fStep) {
        for (Unit& unit : m_units) {
            unit.bAwake = false;
            for (dBodyID body : unit.bodies) unit.bAwake = unit.bAwake || dBodyIsEnabled(body) != 0;
            dGeomGetAABB(reinterpret_cast<dGeomID>(unit.space), unit.box);
        }
        for (std::size_t u = 0; u < m_units.size(); ++u) {
            Unit& unit = m_units[u];
            if (unit.bAwake) {
                for (dGeomID geom : unit.geoms) {
                    dReal box[6];
                    dGeomGetAABB(geom, box);
                    for (std::size_t s = 0; s < m_statics.size(); ++s)
                        if (Overlap(box, m_staticBoxes[s].data()))
                            dSpaceCollide2(geom, reinterpret_cast<dGeomID>(m_statics[s]), this, &Callback);
                }
            }
            if (!unit.bPairs) continue;
            for (std::size_t v = u + 1; v < m_units.size(); ++v) {
                const Unit& other = m_units[v];
                if (!other.bPairs || !(unit.bAwake || other.bAwake) || !Overlap(unit.box, other.box))
                    continue;
                dSpaceCollide2(reinterpret_cast<dGeomID>(other.space), reinterpret_cast<dGeomID>(unit.space),
                               this, &Callback);
            }
        }
        dWorldQuickStep(m_world, fStep);
        dJointGroupEmpty(m_contacts);
    }

    // Where the copy of the body `original` is; null for a body that was not copied.
    [[nodiscard]] const dReal* PositionOf(dBodyID original) const {
        const dBodyID body = Mirror(original);
        return body != nullptr ? dBodyGetPosition(body) : nullptr;
    }

    [[nodiscard]] int BodyCount() const { return static_cast<int>(m_bodies.size()); }
    [[nodiscard]] int JointCount() const { return m_nJoints; }
    [[nodiscard]] int GeomCount() const {
        int n = 0;
        for (const Unit& unit : m_units) n += static_cast<int>(unit.geoms.size());
        return n;
    }

private:
    struct Unit {
        dSpaceID space = nullptr;
        std::vector<dBodyID> bodies;
        std::vector<dGeomID> geoms;
        dReal box[6] = {};
        bool bTransient = false;
        bool bPairs = true;
        bool bAwake = false;
    };

    // The boxes of the static spaces, read once: the level does not move.
    void ReadStaticBoxes() {
        m_staticBoxes.resize(m_statics.size());
        for (std::size_t s = 0; s < m_statics.size(); ++s) {
            // A space's box is only as current as its geoms' boxes, which the library computes when
            // they first take part in a collision: bring them up to date first.
            dSpaceClean(m_statics[s]);
            dGeomGetAABB(reinterpret_cast<dGeomID>(m_statics[s]), m_staticBoxes[s].data());
        }
    }

    static bool Overlap(const dReal* a, const dReal* b) {
        return a[0] <= b[1] && b[0] <= a[1] && a[2] <= b[3] && b[2] <= a[3] && a[4] <= b[5] && b[4] <= a[5];
    }

    static void Callback(void* pData, dGeomID o1, dGeomID o2) {
        auto* pMirror = static_cast<CBareOdeMirror*>(pData);
        dContact contacts[20];
        const int n = dCollide(o1, o2, 20, &contacts[0].geom, sizeof(dContact));
        for (int i = 0; i < n; ++i) {
            contacts[i].surface = g_ContactSurface;
            dJointID j = dJointCreateContact(pMirror->m_world, pMirror->m_contacts, &contacts[i]);
            dJointAttach(j, dGeomGetBody(o1), dGeomGetBody(o2));
        }
    }

    // A plain geom of the same shape; null for a class the units never use.
    static dGeomID CopyShape(dGeomID source) {
        switch (dGeomGetClass(source)) {
            case dBoxClass: {
                dVector3 side;
                dGeomBoxGetLengths(source, side);
                return dCreateBox(nullptr, side[0], side[1], side[2]);
            }
            case dSphereClass:
                return dCreateSphere(nullptr, dGeomSphereGetRadius(source));
            case dCapsuleClass: {
                dReal r = 0, l = 0;
                dGeomCapsuleGetParams(source, &r, &l);
                return dCreateCapsule(nullptr, r, l);
            }
            case dCylinderClass: {
                dReal r = 0, l = 0;
                dGeomCylinderGetParams(source, &r, &l);
                return dCreateCylinder(nullptr, r, l);
            }
            default:
                return nullptr;
        }
    }

    void CopyUnit(const CPhysicUnit& source) {
        Unit unit;
        unit.space = dSimpleSpaceCreate(nullptr);
        dSpaceSetCleanup(unit.space, 1);
        unit.bTransient = source.IsTransient();
        for (const auto& pPart : source.Parts) {
            dBodyID from = pPart->Body;
            dBodyID body = nullptr;
            if (from != nullptr) {
                body = dBodyCreate(m_world);
                dMass mass;
                dBodyGetMass(from, &mass);
                dBodySetMass(body, &mass);
                const dReal* p = dBodyGetPosition(from);
                dBodySetPosition(body, p[0], p[1], p[2]);
                dBodySetQuaternion(body, dBodyGetQuaternion(from));
                const dReal* v = dBodyGetLinearVel(from);
                dBodySetLinearVel(body, v[0], v[1], v[2]);
                const dReal* w = dBodyGetAngularVel(from);
                dBodySetAngularVel(body, w[0], w[1], w[2]);
                dBodySetGravityMode(body, dBodyGetGravityMode(from));
                dBodySetFiniteRotationMode(body, dBodyGetFiniteRotationMode(from));
                dBodySetAutoDisableLinearThreshold(body, dBodyGetAutoDisableLinearThreshold(from));
                dBodySetAutoDisableAngularThreshold(body, dBodyGetAutoDisableAngularThreshold(from));
                dBodySetAutoDisableSteps(body, dBodyGetAutoDisableSteps(from));
                dBodySetAutoDisableTime(body, dBodyGetAutoDisableTime(from));
                dBodySetAutoDisableFlag(body, dBodyGetAutoDisableFlag(from));
                dBodySetLinearDamping(body, dBodyGetLinearDamping(from));
                dBodySetAngularDamping(body, dBodyGetAngularDamping(from));
                if (dBodyIsEnabled(from))
                    dBodyEnable(body);
                else
                    dBodyDisable(body);
                m_bodies[from] = body;
                unit.bodies.push_back(body);
            }
            for (dGeomID transform : pPart->Transforms) {
                // A geom transform holds the shape at its offset from the part's body (the
                // library marks the transform's calls deprecated; the units are built with them).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
                dGeomID shape = dGeomGetClass(transform) == dGeomTransformClass
                                    ? dGeomTransformGetGeom(transform)
                                    : transform;
#pragma GCC diagnostic pop
                dGeomID geom = CopyShape(shape);
                if (geom == nullptr) continue;
                dSpaceAdd(unit.space, geom);
                if (body != nullptr) {
                    dGeomSetBody(geom, body);
                    if (shape != transform) {
                        // The shape's pose inside the transform is its offset from the body.
                        const dReal* p = dGeomGetPosition(shape);
                        dGeomSetOffsetPosition(geom, p[0], p[1], p[2]);
                        dGeomSetOffsetRotation(geom, dGeomGetRotation(shape));
                    }
                } else {
                    dGeomSetPosition(geom, dGeomGetPosition(shape)[0], dGeomGetPosition(shape)[1],
                                     dGeomGetPosition(shape)[2]);
                    dGeomSetRotation(geom, dGeomGetRotation(shape));
                }
                unit.geoms.push_back(geom);
            }
        }
        m_units.push_back(unit);
    }

    dBodyID Mirror(dBodyID from) const {
        if (from == nullptr) return nullptr;
        const auto it = m_bodies.find(from);
        return it == m_bodies.end() ? nullptr : it->second;
    }

    // Every limit and motor figure of one axis group of a joint, through get and set.
    template <typename Get, typename Set>
    static void CopyParams(dJointID from, dJointID to, int nAxes, Get get, Set set) {
        static const int kParams[] = {dParamLoStop,        dParamHiStop,        dParamVel,
                                      dParamFMax,          dParamFudgeFactor,   dParamBounce,
                                      dParamCFM,           dParamStopERP,       dParamStopCFM,
                                      dParamSuspensionERP, dParamSuspensionCFM, dParamERP};
        for (int nAxis = 0; nAxis < nAxes; ++nAxis)
            for (int nParam : kParams)
                set(to, nParam + dParamGroup * nAxis, get(from, nParam + dParamGroup * nAxis));
    }

    void CopyJointsOf(dBodyID body) {
        const int n = dBodyGetNumJoints(body);
        for (int i = 0; i < n; ++i) {
            dJointID from = dBodyGetJoint(body, i);
            if (m_joints.count(from) != 0) continue;
            m_joints[from] = true;
            dBodyID b1 = Mirror(dJointGetBody(from, 0));
            dBodyID b2 = Mirror(dJointGetBody(from, 1));
            dJointID to = nullptr;
            dVector3 a, x1, x2;
            switch (dJointGetType(from)) {
                case dJointTypeBall:
                    to = dJointCreateBall(m_world, nullptr);
                    dJointAttach(to, b1, b2);
                    dJointGetBallAnchor(from, a);
                    dJointSetBallAnchor(to, a[0], a[1], a[2]);
                    CopyParams(from, to, 1, &dJointGetBallParam, &dJointSetBallParam);
                    break;
                case dJointTypeHinge:
                    to = dJointCreateHinge(m_world, nullptr);
                    dJointAttach(to, b1, b2);
                    dJointGetHingeAnchor(from, a);
                    dJointSetHingeAnchor(to, a[0], a[1], a[2]);
                    dJointGetHingeAxis(from, x1);
                    dJointSetHingeAxis(to, x1[0], x1[1], x1[2]);
                    CopyParams(from, to, 1, &dJointGetHingeParam, &dJointSetHingeParam);
                    break;
                case dJointTypeHinge2:
                    to = dJointCreateHinge2(m_world, nullptr);
                    dJointAttach(to, b1, b2);
                    dJointGetHinge2Anchor(from, a);
                    dJointSetHinge2Anchor(to, a[0], a[1], a[2]);
                    dJointGetHinge2Axis1(from, x1);
                    dJointGetHinge2Axis2(from, x2);
                    dJointSetHinge2Axes(to, x1, x2);
                    CopyParams(from, to, 2, &dJointGetHinge2Param, &dJointSetHinge2Param);
                    break;
                case dJointTypeUniversal:
                    to = dJointCreateUniversal(m_world, nullptr);
                    dJointAttach(to, b1, b2);
                    dJointGetUniversalAnchor(from, a);
                    dJointSetUniversalAnchor(to, a[0], a[1], a[2]);
                    dJointGetUniversalAxis1(from, x1);
                    dJointSetUniversalAxis1(to, x1[0], x1[1], x1[2]);
                    dJointGetUniversalAxis2(from, x2);
                    dJointSetUniversalAxis2(to, x2[0], x2[1], x2[2]);
                    CopyParams(from, to, 2, &dJointGetUniversalParam, &dJointSetUniversalParam);
                    break;
                case dJointTypeAMotor: {
                    to = dJointCreateAMotor(m_world, nullptr);
                    dJointAttach(to, b1, b2);
                    dJointSetAMotorMode(to, dJointGetAMotorMode(from));
                    const int nAxes = dJointGetAMotorNumAxes(from);
                    dJointSetAMotorNumAxes(to, nAxes);
                    for (int k = 0; k < nAxes; ++k) {
                        dJointGetAMotorAxis(from, k, x1);
                        dJointSetAMotorAxis(to, k, dJointGetAMotorAxisRel(from, k), x1[0], x1[1], x1[2]);
                        if (dJointGetAMotorMode(from) == dAMotorUser)  // Euler angles follow the bodies
                            dJointSetAMotorAngle(to, k, dJointGetAMotorAngle(from, k));
                    }
                    CopyParams(from, to, 3, &dJointGetAMotorParam, &dJointSetAMotorParam);
                    break;
                }
                case dJointTypeFixed:
                    to = dJointCreateFixed(m_world, nullptr);
                    dJointAttach(to, b1, b2);
                    dJointSetFixed(to);
                    break;
                default:
                    break;  // contact joints are made anew each step
            }
            if (to == nullptr) continue;
            if (!dJointIsEnabled(from)) dJointDisable(to);
            ++m_nJoints;
        }
    }

    const std::vector<dSpaceID>& m_statics;
    std::vector<std::array<dReal, 6>> m_staticBoxes;
    dWorldID m_world = nullptr;
    dJointGroupID m_contacts = nullptr;
    std::vector<Unit> m_units;
    std::map<dBodyID, dBodyID> m_bodies;
    std::map<dJointID, bool> m_joints;
    int m_nJoints = 0;
};

}  // namespace bench_demo
