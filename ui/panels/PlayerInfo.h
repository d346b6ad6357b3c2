#pragma once
// The player record the level icons and guild marks read: the session's player profile. Each
// field they use is read through one accessor, so a different mapping of the record is one change.
#include "net/session/RoomRecords.h"

using CPlayerInfo = CPlayerProfile;

namespace UI {

// The player's guild number: 1 or more for a player with a guild.
[[nodiscard]] inline int GuildNumberOf(const CPlayerInfo& player) {
    return player.guildMarkId;
}
// The badge code drawn beside the level icon (5, 13, 15 and 75 have badges).
[[nodiscard]] inline int BadgeCodeOf(const CPlayerInfo& player) {
    return player.guildNumberA;
}
// The index of the guild's mark picture in the application's guild-mark texture manager.
[[nodiscard]] inline int MarkTextureOf(const CPlayerInfo& player) {
    return player.markTexture;
}

}  // namespace UI
