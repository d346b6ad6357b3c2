#pragma once
// Recording stand-ins for the lobby screens the handlers call. Every call goes into
// session_fakes::Calls() as a short text: "ChatLine <r> <g> <b> <text>", "Whisper <name>",
// "RoomListChat <text>", "Announce <title>|<text>", "PrizeNotice <server>|<nick>|<prize>|<value>",
// "GameTimer <s> <m> <h>", "ClearGameTimer", "SendInterval <seconds>", "Highlight <slot> <value>",
// "RoomLobbyAfterGame", "ShowLobbyLists", "ShowRoom <kind> <map> <rules> team <t>[ keep]",
// "MasterMode <0|1>", "HidePasswordBox", "ShowRoomAndUserLists", "RoomListBlink", "ResetRoomLobbyState",
// "ShowHud <flag>", "LeaveRoomAsObserver", "LeaveRoomAsPlayer", "RoomLobbyChat <r> <g> <b> <text>",
// "Invitation <title> <kind> <room>|<text>", "ClearMines", "RemoveMines <slot>",
// "DeleteSoldier <slot>", "FireWeapon <slot> <shot> <a> <b>", "HideReadyBanner",
// "ReadyBanner <win|loss>", "HideTeamRoster", "RoundResult <team> <time>[ shown]", "ResetGameRound",
// "StopLoopingSounds", "LocalSoldier <win|loss>", "KillSoldier <slot>", "ShowScoreBoard",
// "GameResult <time> <winner|loser>", "TimedMessage <title>|<text>",
// "ClearItemListSelection"; the game-state services record "UnitSnapshot <unit>",
// "SeatSoldier <slot> <unit> <seat>", "SlotWeapon <slot> <weapon> <branch>",
// "UnitHealth <unit> <value>", "SoldierSound <slot> <sound>", "StopLocalLoop", "LocalLoop <sound>",
// "GroundExplosion <x> <y> <z> <size> <nx> <ny> <nz>", "Shake <x> <y> <z> <strength>",
// "BigExplosion <x> <y> <z>", "AddMine <kind> <owner> <serial> <x> <y> <z> <dx> <dy> <dz> <item>
// <a> <b>", "RemoveMine <serial>", "HudValue <v>", "HudSecondValue <v>", "HudBomb <s>",
// "HudMessage <r> <g> <b> <text>", "HideLobbyDialog", "ShopResultControls", "ShopItemView",
// "ShopTab <n>", "ShowMessageBox" and "ChangeNickAnswered <text>" (or "-" for the kept text).
// Renderer() is the application object of GetGameRenderer(), whose debug lines the tests read.
#include "engine/services/CharData.h"
#include "net/services/GameStateServices.h"

#include <utility>
#include <vector>

class CRenderer;

namespace lobby_fakes {

struct AppliedState {
    int slot;
    NetCharState state;
    float smoothTime;
};

struct State {
    int shownPlayers = 0;
    bool soldiers[32] = {};             // the slots CharData::HasChar reports
    std::vector<AppliedState> applied;  // CharData::ApplyNetState calls
    bool invitationAllowed = true;
    int itemListSelection = -1;  // the item list screen's selected row
    // The game-state services (GameStateServicesFake.cpp): the physics world's unit count, the
    // local soldier (-1 none, 0 dead, 1 living), whether an idle explosion effect is left, and
    // every snapshot applied to a unit of the world.
    int unitCount = 0;
    int localLife = -1;
    bool idleEffects = true;
    std::vector<std::pair<int, UnitSnapshot>> snapshots;
};

CRenderer& Renderer();
State& Get();
// The debug lines emptied, the state back to its start and g_ChannelType back to -1.
void Reset();

}  // namespace lobby_fakes
