#pragma once
// The motion ids of the animation choice: per weapon number (0..64) and stance (standing,
// crouching, prone) the upper-body motions of each action, the sprint row, the gesture rows and the
// fixed lower-body ids. An id holds the third-person motion + 1 in its low half and the
// first-person motion + 1 in its high half; 0 plays nothing. Constant data, any thread.
#include <cstdint>

namespace WeaponMotion {

constexpr int kWeapons = 65;
constexpr int kStances = 3;
constexpr int kGestures = 10;

constexpr std::int32_t MotionId(int nThirdPerson, int nFirstPerson) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nThirdPerson) |
                                     (static_cast<std::uint32_t>(nFirstPerson) << 16));
}

// The upper-body rows of one stance.
enum class Row { Still, Forward, Backward, Left, Right, IdleFidget, Fire0, Fire1, Fire2, WeaponChange, Reload };
constexpr int kRows = 11;

// 0 for a weapon outside 0..64 or a stance outside 0..2.
std::int32_t Get(Row row, int nStance, int nWeapon);
// Moving forward while sprinting, any stance; 0 for a weapon outside 0..64.
std::int32_t GetSprint(int nWeapon);
// The gesture rows; 0 for an index outside 0..9.
std::int32_t GestureUpper(int nIndex);
std::int32_t GestureLower(int nIndex);

// The fixed lower-body ids of standing, crouching and prone (third-person part only).
enum class Lower { Still, TurnRight, TurnLeft, Forward, Backward, Left, Right };
// 0 for a stance outside 0..2.
std::int32_t GetLower(Lower situation, int nStance);
constexpr std::int32_t kLowerSprintForward = 138;

}  // namespace WeaponMotion
