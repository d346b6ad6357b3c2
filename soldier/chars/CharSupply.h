#pragma once
// The local soldier's resupply: next to an ammunition box ("armobox") or a medical box ("medibox")
// of the level, or in a rear seat (2 and above) of the supply vehicle, a supply time builds up
// while the soldier needs ammunition or health; once it passes its duration the server is asked
// for the refill (in-game command 105) or the heal (101) and a cooldown starts. Both ways share the
// values below, which the heads-up display shows as progress. Main thread only.
#include <cstdint>
#include <vector>

class CChar;
struct CSceneItem;

// The soldier's supply values. They keep the names the rest of the game knows them by, in a
// namespace of their own: the physics glue's supply points have a vehicle refill time of the same
// name (physics/glue/Supply.h), a different timer that must not run into this one.
namespace SoldierSupply {

extern float g_fAmmoSupplyTime;      // seconds of ammunition supply built up
extern float g_fHealTime;            // seconds of healing built up
extern float g_fAmmoSupplyCooldown;  // seconds before ammunition may build up again (20 after a refill)
extern float g_fHealCooldown;        // seconds before healing may build up again (2 after a heal)
extern std::uint8_t g_bAmmoSupplying;  // ammunition built up in this frame
extern std::uint8_t g_bHealing;        // healing built up in this frame
extern float g_fAmmoSupplyDuration;  // 5; set to 5 again when the local soldier is chosen or boards
extern float g_fHealDuration;        // 5; the same

// The local player's needs: some ammunition record (with a spare count not below 0) short of its
// weapon's magazine size or spare magazines; hit points below 1000 (always, without a session).
[[nodiscard]] bool IsAmmunitionMissing();
[[nodiscard]] bool IsHealthMissing();

}  // namespace SoldierSupply

// One frame on foot, with the scene objects the movement's range query found near the soldier:
// each box of a kind the soldier needs (names compared without case) adds the frame time once,
// whatever the number of boxes; a frame without adds nothing and the time drops to 0. With a
// session, events 600 and 700 report a changed supplying or healing flag. Always 1.
std::int16_t PickupSupplyBox(const std::vector<CSceneItem*>& rangeResults);
// One frame of the local soldier pLocal (the caller's own soldier, null without one) while it
// rides: in a rear seat of the supply vehicle (unit name "TANK_K200", without case) the times grow
// by three quarters of the frame time. 1 when it rides the supply vehicle, else 0 (the flags are
// cleared then, and the cooldowns run while it rides any unit).
std::int16_t UpdateVehicleSupply(CChar* pLocal);
