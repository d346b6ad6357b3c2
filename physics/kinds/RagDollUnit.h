#pragma once
// CRagDollUnit: the body of a killed soldier. The map loads 32 of them from "RAG_KV_TWIST.phy",
// one per room slot; the world's pool wakes the one of a dying soldier's slot, the soldier code
// copies the soldier's pose into its limbs, and it tumbles for fourteen seconds with joint limits,
// limb buoyancy in water and drag, then falls asleep where it lies.
//
// The first two tuning values of its file are the joint softness (constraint force mixing of
// the joints and their stops) and the stops' error reduction. Elbows and knees are hinges (kind
// 3), hips and shoulders universal joints (kind 5, word 2 = 2), neck and spine ball joints held
// by an angular motor (kind 5, any other word 2).
//
// Main thread (loaded on the loading thread).
#include <kv/base/Win32Types.h>

#include "physics/unit/PhysicUnit.h"

class CRagDollUnit : public CPhysicUnit {
public:
    static constexpr DWORD kLifetime = 14000;  // milliseconds
    // The debug view's box colour, opaque yellow.
    static constexpr DWORD kDebugColour = 0xFFFFFF00u;

    explicit CRagDollUnit(CPhysicWorld* pWorld);

    bool Create() override;
    // Softens the joints and their stops with the file's values and gives every limb of exactly
    // one sphere or capsule its buoyancy spheres. Create must have run. False without an info
    // block.
    bool SetupJoints() override;
    bool ApplyControl(UnitControlInput input) override;  // no controls
    // Keeps the remaining time and puts the ragdoll to sleep in place once its fourteen seconds
    // are over; while awake, the limb spheres in water and the drag.
    bool StepDynamics() override;
    // The debug view: a yellow box and an axis cross on every limb, drawn without lighting and
    // depth test, which are switched on again afterwards; the world transform ends as identity.
    // The unit render pass never calls it.
    int Render(CRenderer* pRenderer, int nPass) override;

    DWORD m_dwStartTime = 0;  // clock of activation
    DWORD m_dwEndTime = 0;    // clock when put to sleep; 0 while awake

private:
    // Buoyancy spheres on every limb whose mesh has exactly one geom: one at the centre of a
    // sphere, two at the ends of a capsule's axis (the body's z).
    void AddLimbSpheres();
    void UpdateLimbSpheres();
};
