#pragma once
// What the command handlers share: the checks that come before any index is used, the viewer,
// the item lookups and the random helpers. Internal to this library. Main thread only.
#include "engine/math/Vector3.h"

class CClientSession;
struct CRoomPlayerSlot;
struct GameCommand;
struct ItemData;

namespace CommandSupport {

// A level is loaded, the physics world exists and the soldiers' models are allocated.
[[nodiscard]] bool IsWorldReady();
// 0..31: a player slot of the room.
[[nodiscard]] bool IsPlayerSlot(int nSlot);
// The player slot, or null outside 0..31.
[[nodiscard]] CRoomPlayerSlot* PlayerSlot(int nSlot);
// The own slot index.
[[nodiscard]] int OwnSlot(const CClientSession& session);
// A command of the command table (type 2) from the own player, its sender, slot and room filled.
[[nodiscard]] GameCommand OwnCommand(const CClientSession& session, int nCommand);
// The soldier the client shows: the local soldier's slot for an observer, else the own slot.
[[nodiscard]] int Viewer(const CClientSession& session);
// kv_rand() / 32767: 0..1.
[[nodiscard]] float Rand01();
// +1 or -1 at random.
[[nodiscard]] float RandSign();
[[nodiscard]] bool IsFinite(const CVector3& v);
// The record's fExtra[n], fExtra[n + 1], fExtra[n + 2].
[[nodiscard]] CVector3 ExtraVector(const GameCommand& command, int n);
// The unit's vehicle data by its name (kind 4), or null.
[[nodiscard]] const ItemData* VehicleOf(int nUnit);
// The vehicle's maximum health (its Params[1]); 0 without a weapon part.
[[nodiscard]] int VehicleMaxHealth(const ItemData* pVehicle);
// Entry nEntry of group nGroup of the weapon's ammunition table (its vehicle seat weapons): the
// item, when the group is 0 or 1, the entry below the entry count, the entry in use and its item
// exists; null otherwise.
[[nodiscard]] const ItemData* AmmoEntryItem(const ItemData* pWeapon, int nEntry, int nGroup);
// The text of a text id (the script's string), kept until the next call with the same buffer.
[[nodiscard]] const char* Text(const char* szId, char (&szOut)[256]);
// The two random view kicks of a hit (kinds 2 and 1, strength 0.3 to 0.45, amplitude 40 times the
// strength with a random sign, time 0.1).
void AddHitShakes();
// CDamageEffect::ShowHitDirection with the direction from the soldier to where the hit came from.
void ShowHitDirection(const CVector3& vSoldier, const CVector3& vFrom);
// One console line for a command dropped because it names another member than its sender.
void ReportDropped(int nCommand, int nSenderSlot);
// Whether the scene tree's last segment query hit a surface that takes blood and scorch marks: a
// placed standard mesh or a cell of the level's own terrain (not a tree, nor a drawn-only copy).
[[nodiscard]] bool HitTakesMarks();

}  // namespace CommandSupport

namespace CommandSupport {

// When no spawn area is chosen yet, chooses the first control point whose team is nTeam (with
// bAnyPoint, the first point of all).
void ChooseSpawnArea(int nTeam, bool bAnyPoint);
// A spawn point number taken at random from the chosen area's points; -1 when no area is chosen
// or it has none or more than 32.
[[nodiscard]] int RandomSpawnOfChosenArea();

}  // namespace CommandSupport
