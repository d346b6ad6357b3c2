#pragma once
// Experience levels and the players' level icons, badges and guild marks, drawn as sprites.
// Main thread only (the drawing calls); the level arithmetic is pure.
#include "ui/panels/PlayerInfo.h"

namespace UI {

inline constexpr int kMaxLevel = 99;
inline constexpr int kLevelCell = 22;          // the level icon atlas's cells, 11 a row
inline constexpr int kLevelCellsPerRow = 11;
inline constexpr int kLevelAtlasSide = 256;

// The experience at which a player reaches level k is the threshold k (1 to 99).
[[nodiscard]] int GetLevelThreshold(int nLevel);
// The level of an experience value: the number of thresholds it reaches, 0 to 99 (negative
// values give 0).
[[nodiscard]] int GetLevelFromExp(int nExp);
// The progress within the level in whole percent, 0 to 99: 0 at level 99 and for negative values.
[[nodiscard]] int GetLevelPercent(int nExp);

// Draws the level icon of nLevel (clamped to 0..99) from the level icon atlas the caller bound,
// at (x, y) 22 x 22 pixels times the scales; then binds the badge atlas on stage 0 and draws the
// player's badge 4 pixels to the left when the badge code has one. The badge atlas stays bound.
void DrawLevelIcon(int nLevel, const CPlayerInfo& player, float x, float y, float fScaleX, float fScaleY);
// For a player with a guild (number 1 or more): the guild's 51 x 51 mark shrunk to 21 x 21 pixels
// times the scales at (x, y), then the frame from the badge atlas over it (left bound). A mark
// index that names no texture binds none. Nothing for a player without a guild.
void DrawGuildMark(const CPlayerInfo& player, float x, float y, float fScaleX, float fScaleY);

}  // namespace UI
