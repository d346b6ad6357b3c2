/*
 * Pairs command ids with handler functions and hands the list out as a pointer and a count. The
 * array is a constant with static storage, so the pointer stays valid for the whole run.
 */
#include "net/commands/GameCommandHandlers.h"
#include "net/session/PacketHandlerTable.h"

#include <iterator>

namespace {

// The session's table registers the rows in its own fixed order; this list only names functions.
constexpr CGameCommandBinding kBindings[] = {
    {50, &HandleCmdReady},         {51, &HandleCmdMapSelect},      {52, &HandleCmdGameMode},
    {53, &HandleCmdRoomOption},    {54, &HandleCmdTimeLimit},      {55, &HandleCmdKillLimit},
    {56, &HandleCmdChangeSlot},    {58, &HandleCmdHold},           {100, &HandleCmdSelectBranch},
    {101, &HandleCmdPlayerHealth}, {102, &HandleCmdUnitRepair},    {105, &HandleCmdAmmoSupply},
    {103, &HandleCmdHit},          {104, &HandleCmdHit},           {150, &HandleCmdPlayerRegen},
    {151, &HandleCmdUnitRegen},    {152, &HandleCmdPlayerDeath},   {153, &HandleCmdPlayerDeath},
    {154, &HandleCmdPlayerDown},   {155, &HandleCmdChangeWeapon},  {156, &HandleCmdBombState},
    {157, &HandleCmdPlayerDie},    {158, &HandleCmdUnitDestroyed}, {200, &HandleCmdRide},
    {201, &HandleCmdChangeSeat},   {202, &HandleCmdAlight},        {403, &HandleCmdGameGo},
    {500, &HandleCmdDamage},
};

}  // namespace

// The list has no end marker: read only rows 0 to GameCommandBindingCount() - 1.
const CGameCommandBinding* GameCommandBindings() {
    return kBindings;
}

// Taken from the array itself, so an added row is counted without a change here.
int GameCommandBindingCount() {
    return static_cast<int>(std::size(kBindings));
}
