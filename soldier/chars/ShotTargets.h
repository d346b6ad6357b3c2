#pragma once
// What a shot's flight step is tested against before the level: every room slot's soldier (never
// the shooter's own) and every physics unit that bullets can meet, in slot and unit order, each hit
// shortening the segment so the nearest one wins. The soldiers' hit spheres and the units' boxes are
// gathered once and kept until Invalidate: a step whose segment stays clear of a gathered bound is
// turned away without asking the soldier or the unit, which would answer "no hit" for it; every
// other soldier and unit is tested in full on its current state, so the hits are the ones testing
// every soldier and unit in full would give. Whoever may move, add, remove or change a soldier or a
// unit between two tests calls Invalidate first. Main thread.
#include <array>
#include <vector>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"

class CPartModel;
class CPhysicUnit;
struct ItemData;
struct ShotEvent;

// What one step met: its end (shortened by every hit), and the soldier and the unit hit last.
struct ShotStepHits {
    CVector3 vEnd;
    int nSoldier = -1;
    CVector3 vSoldierNormal;
    int nZone = 1;
    float fClass = 1.0f;
    bool bHeadHit = false;
    int nUnit = -1;
    CVector3 vUnitNormal;
};

// The world normal of a part's collision triangle (node * stride + face, as its tree was built),
// turned by the part's matrix and normalised; zero when the id names no face.
[[nodiscard]] CVector3 PartFaceNormal(const CPartModel& model, int nTriangle);

// x, y and z in the first three lanes of a register; the fourth stays 0 in every box.
using ShotTargetLanes = float __attribute__((vector_size(16)));

// A box in world axes that the shot targets turn steps away with; bBounded false where it stands
// for no bound (nothing is turned away by it).
struct ShotTargetBox {
    bool bBounded = false;
    ShotTargetLanes lo = {0.0f, 0.0f, 0.0f, 0.0f};
    ShotTargetLanes hi = {0.0f, 0.0f, 0.0f, 0.0f};
};

class CShotTargets {
public:
    static constexpr int kRoomSlots = 32;

    // The soldiers' and units' bounds are gathered anew at the next test.
    void Invalidate() { m_bGathered = false; }

    // The step from shot.prevPos to hits.vEnd against every soldier but the shooter's (the nearest
    // hit's point, slot, normal from the body centre, zone and damage class), then, when the
    // shooter's slot holds a soldier, against every unit that is not transient and not the
    // shooter's ride (each part's tree where the segment meets the unit's box).
    void Test(const ShotEvent& shot, const ItemData* pWeapon, ShotStepHits& hits);

private:
    struct SoldierBound {
        int nSlot = 0;
        ShotTargetBox box;  // the hit sphere's box, widened by the allowance for the test's rounding
    };
    struct UnitBound {
        int nIndex = 0;
        const CPhysicUnit* pUnit = nullptr;
        CBoundBox box;
    };
    // Runs of up to kGroup consecutive entries with the box around all of theirs, so that a step
    // far from a run passes it with one test.
    static constexpr int kGroup = 8;
    struct Group {
        int nBegin = 0;
        int nEnd = 0;
        ShotTargetBox box;
    };

    // The box of the step's ends; bBounded false when an end is not finite or lies out of range.
    struct Segment {
        ShotTargetBox box;
        float fLargest = 0.0f;  // the largest coordinate
    };
    static Segment SegmentOf(const ShotEvent& shot, const ShotStepHits& hits);

    void Gather();
    void TestSoldiers(const ShotEvent& shot, const ItemData* pWeapon, ShotStepHits& hits,
                      const Segment& whole);
    void TestUnits(const ShotEvent& shot, ShotStepHits& hits, const Segment& whole);

    bool m_bGathered = false;
    std::array<SoldierBound, kRoomSlots> m_Soldiers{};
    int m_nSoldiers = 0;
    std::array<Group, kRoomSlots / kGroup> m_SoldierGroups{};
    int m_nSoldierGroups = 0;
    ShotTargetBox m_AllSoldiers;  // around every group's box
    ShotTargetBox m_AllUnits;
    // Their capacities are kept from one gathering to the next.
    std::vector<UnitBound> m_Units;
    std::vector<Group> m_UnitGroups;
};
