#pragma once
// The in-game command handlers, one family per file, each with the command table's signature
// (session, room, sender's user id, sender's slot, record, line number). Every member, the sender
// included, runs them when the server's relayed copy arrives; the training room runs them at once
// through ApplyCommandLocally. Every value of a record comes from another client through the
// server: each is range-checked before it indexes a slot, soldier, unit, seat, spawn, site or
// point, and a value out of range changes nothing. Each returns 0. Main thread only.
#include <cstdint>

class CClientSession;
struct GameCommand;
struct CPacketHandlerSet;
struct CGameCommandBinding;

// The handler's function type: the same as GameCommandHandler points to.
using GameCommandFn = int(CClientSession* pSession, int nRoom, int16_t nSenderId, int16_t nSenderSlot,
                          GameCommand* pCommand, int nLineNumber);

// Room settings (50 to 58).
GameCommandFn HandleCmdReady;
GameCommandFn HandleCmdMapSelect;
GameCommandFn HandleCmdGameMode;
GameCommandFn HandleCmdRoomOption;
GameCommandFn HandleCmdTimeLimit;
GameCommandFn HandleCmdKillLimit;
GameCommandFn HandleCmdChangeSlot;
GameCommandFn HandleCmdHold;
// Hits, health, repair and supply (100 to 105).
GameCommandFn HandleCmdSelectBranch;
GameCommandFn HandleCmdPlayerHealth;
GameCommandFn HandleCmdUnitRepair;
GameCommandFn HandleCmdAmmoSupply;
GameCommandFn HandleCmdHit;
// Respawn, death, weapon and objectives (150 to 158).
GameCommandFn HandleCmdPlayerRegen;
GameCommandFn HandleCmdUnitRegen;
GameCommandFn HandleCmdPlayerDeath;
GameCommandFn HandleCmdPlayerDown;
GameCommandFn HandleCmdChangeWeapon;
GameCommandFn HandleCmdBombState;
GameCommandFn HandleCmdPlayerDie;
GameCommandFn HandleCmdUnitDestroyed;
// Vehicle seats (200 to 202).
GameCommandFn HandleCmdRide;
GameCommandFn HandleCmdChangeSeat;
GameCommandFn HandleCmdAlight;
// Round start and damage (403, 500).
GameCommandFn HandleCmdGameGo;
GameCommandFn HandleCmdDamage;

// Every handler above by command id (103 and 104 share one, as do 152 and 153), for the session's
// CGameCommandTable; the reserved ids are not listed (the table gives them DoNothingCommand).
[[nodiscard]] const CGameCommandBinding* GameCommandBindings();
[[nodiscard]] int GameCommandBindingCount();

// The training room's dispatch: runs the handlers of the commands that matter offline with
// (session, room 999, own user id, slot 0, record, line 0). 103 and records of another type are
// ignored (true). 200 fills the seat values itself and is false for a missing or unrideable unit;
// 402 starts the offline round and is false when a unit of the world is missing or pooled.
[[nodiscard]] bool ApplyCommandLocally(CClientSession* pSession, GameCommand* pCommand);

// Command 500 for the own soldier: amount (thousandths of full health, at least 1), the damage
// kind, and for kind 4 the impact direction and speed. False for an amount below 1 or when the
// session refused the record.
[[nodiscard]] bool SendDamage(CClientSession* pSession, int nAmount, int nKind, float x, float y, float z,
                              float fValue);
