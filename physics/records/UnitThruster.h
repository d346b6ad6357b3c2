#pragma once
// CUnitThruster: a force on a body that follows the input (a jet, a rotor's lift, a propeller),
// rising and falling at its rates between two limits.
#include <ode/ode.h>

#include <cstdint>

#include "physics/records/UnitControlInput.h"

class CRecordStream;
struct MountWorld;

class CUnitThruster {
public:
    static constexpr int kRecordBytes = 256 + 256 + 4 * 4 + 1 + 4;

    CUnitThruster();
    CUnitThruster(const CUnitThruster&) = delete;
    CUnitThruster& operator=(const CUnitThruster&) = delete;

    // The two names, min, max, rise, fall, the underwater byte and the kind. False, with the reason
    // in the stream, for a short read or a value that is not finite.
    [[nodiscard]] bool Read(CRecordStream& in);
    // Binds the thruster to its body with its frame on it (the force pushes along minus row 0, at
    // row 3, body frame); a null body unbinds it.
    void Bind(dBodyID body, const float* pMatrix16);
    void SetInput(const UnitControlInput& control);
    // Moves the value towards the input by fElapsed seconds and consumes the input. A mouse-driven
    // thruster jumps by input times rise, whatever the frame time.
    void UpdateValue(float fElapsed);
    // One step's force (nothing without a body, on a disabled body, or, underwater-only, above the
    // water).
    void ApplyForce(const MountWorld& world);

    float m_value = 0.0f;
    dBodyID m_body = nullptr;
    float m_frame[16];
    std::int32_t m_input = 0;
    char m_szBodyName[256] = {};
    char m_szNodeName[256] = {};
    float m_min = 0.0f;
    float m_max = 0.0f;
    float m_rise = 0.0f;
    float m_fall = 0.0f;
    std::uint8_t m_bUnderwaterOnly = 0;
    std::int32_t m_kind = 0;
};
