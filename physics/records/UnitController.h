#pragma once
// CUnitController: a value of three axes (angles or positions) that key or mouse input drives,
// with rates, limits and a self-centring return. The base of the wing (whose value turns its
// flap) and of the node animator (whose value turns model nodes).
#include <cstdint>

#include "physics/records/UnitControlInput.h"

class CRecordStream;

// Which part of the control record drives a controller or a thruster.
enum : std::int32_t {
    kInputNone = 0,
    kInputForwardBack = 1,  // +1 with W, else -1 with S
    kInputRightLeft = 2,    // +1 with D, else -1 with A
    kInputMouseX = 3,       // the mouse movement itself, not limited to +-1
    kInputMouseY = 4,
    kInputPrimary = 5,    // +1 with the left button
    kInputSecondary = 6,  // +1 with the right button
};

// The input of a kind from one control record; 0 for kind 0 and unknown kinds.
[[nodiscard]] std::int32_t ControlInputOfKind(const UnitControlInput& control, std::int32_t nKind);

class CUnitController {
public:
    // Bytes of the controller block in a record: five vectors, the kind and four flag bytes.
    static constexpr int kBlockBytes = 5 * 12 + 4 + 4;

    CUnitController() = default;
    virtual ~CUnitController() = default;
    CUnitController(const CUnitController&) = delete;
    CUnitController& operator=(const CUnitController&) = delete;

    // The input of this frame from the control record by m_kind (reset to 0 first).
    virtual void SetInput(const UnitControlInput& control);
    // Advances the value by fElapsed seconds and consumes the input (a free-running controller
    // keeps it).
    virtual void Update(float fElapsed);

    // The block: min, max, rate, rate2, maximum velocity, kind, then the flags velocity mode,
    // use-rate2, free and the fourth. False, with the reason in the stream, for a short read or
    // a value that is not finite.
    [[nodiscard]] bool ReadBlock(CRecordStream& in);
    // True when both limit vectors are zero: the value is never clamped.
    [[nodiscard]] bool IsUnlimited() const;

    float m_value[3] = {0.0f, 0.0f, 0.0f};
    float m_velocity[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t m_input = 0;
    float m_min[3] = {0.0f, 0.0f, 0.0f};
    float m_max[3] = {0.0f, 0.0f, 0.0f};
    float m_rate[3] = {0.0f, 0.0f, 0.0f};
    float m_rate2[3] = {0.0f, 0.0f, 0.0f};  // reversing and returning, with m_bUseRate2
    float m_maxVelocity[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t m_kind = kInputNone;
    std::uint8_t m_bVelocityMode = 0;
    std::uint8_t m_bFree = 0;  // runs on its own at its rate; also: needs a rider in its seat
    std::uint8_t m_bUseRate2 = 0;
    std::uint8_t m_bFlag4 = 0;  // kept from the file, not used
};
