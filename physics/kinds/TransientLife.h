#pragma once
// The life of the units that exist only for a while after they are set off (wrecks, fragments,
// ragdolls): their lifetimes on the millisecond clock, the drag that slows their pieces down, and
// the random values of their pushes.
#include <kv/base/Win32Types.h>

class CPhysicUnit;

namespace transient {

// Air and water drag of a transient kind's pieces, with the speed and spin they never exceed.
struct DebrisDrag {
    float fLinear;
    float fAngular;
    float fLinearInWater;
    float fAngularInWater;
    float fMaxSpeed;
    float fMaxSpin;
};

// Wrecks and fragments. Air: 0.06 and 0.03; water: 0.8 and 0.4; at most 24 units a second and
// 8 pi radians a second.
constexpr DebrisDrag kDebrisDrag = {0.06f, 0.03f, 0.8f, 0.4f, 24.0f, 25.132742f};

// The park position of spent wrecks and fragments, far below every map (game units).
constexpr float kParkHeight = -60000.0f;

// One step of a unit that is parked far below the map when its lifetime is over. t is the time
// since dwStart in unsigned milliseconds, so the clock's wrap does no harm. While t is within
// dwLifetime the remaining seconds go to LifeValue; the first step past it disables the bodies,
// moves the unit to the park position, stamps dwPark and stops; later steps keep LifeValue at 0.
// While the unit is active its pieces get the drag. Returns false on the parking step.
bool StepParkedUnit(CPhysicUnit& unit, DWORD dwStart, DWORD& dwPark, DWORD dwLifetime,
                    const DebrisDrag& drag);

// a + r / 32767 x (b - a), with r drawn from the calling thread's random sequence.
float RandomIn(float a, float b);

}  // namespace transient
