/*
 * Turns an experience total into a level and a percentage through one ascending table, and draws
 * the icon, badge and guild mark shown for a player. GetLevelPercent builds on GetLevelFromExp to
 * find the two thresholds around a value. DrawLevelIcon expects the level icon atlas to be bound
 * but leaves the badge atlas on stage 0, so a caller drawing several players must bind the icon
 * atlas again before each one.
 */
#include "ui/panels/Levels.h"

#include <algorithm>
#include <array>

#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"
#include "game/services/ClanMarkTextures.h"
#include "game/services/GameRenderer.h"
#include "ui/panels/services/PanelServices.h"
#include "ui/sprite/Sprite.h"

namespace {

// Entry i is the experience needed for level i + 1; level 0 needs none. The values must rise
// strictly: GetLevelFromExp stops at the first one not reached, and GetLevelPercent divides by the
// difference of two neighbours.
constexpr std::array<int, UI::kMaxLevel> kLevelThresholds = {
    2250,     6750,     11250,    16650,    24750,    32850,    41625,    50400,    59175,    67950,
    76725,    94725,    112725,   130725,   148725,   166725,   189225,   211725,   234225,   256725,
    279225,   306225,   333225,   360225,   387225,   414225,   441225,   497475,   553725,   609975,
    666225,   722475,   778725,   857475,   936225,   1014975,  1093725,  1172475,  1251225,  1363725,
    1476225,  1588725,  1701225,  1813725,  1926225,  2038725,  2207475,  2376225,  2544975,  2713725,
    2882475,  3051225,  3219975,  3444975,  3669975,  3894975,  4119975,  4344975,  4569975,  4794975,
    5132475,  5469975,  5807475,  6144975,  6482475,  6819975,  7157475,  7494975,  7944975,  8394975,
    8844975,  9294975,  9744975,  10194975, 10644975, 11094975, 11657475, 12219975, 12782475, 13344975,
    13907475, 14469975, 15032475, 15932475, 17282475, 18632475, 19982475, 21332475, 22682475, 24032475,
    25382475, 26732475, 28307475, 29882475, 31457475, 33032475, 34607475, 36182475, 37757475,
};

// The badge cells of the badge atlas (22 x 22) by badge code.
struct CBadgeCell {
    int nCode, x, y;
};
constexpr CBadgeCell kBadgeCells[] = {{5, 105, 53}, {13, 105, 77}, {15, 129, 53}, {75, 129, 77}};
constexpr int kBadgeSide = 22;
constexpr float kBadgeOffset = 4.0f;
constexpr int kClanAtlasSide = 256;
// The guild mark: a 51 x 51 picture drawn 21 x 21; its frame the 20 x 20 cell at (157, 64).
constexpr int kMarkPicture = 51;
constexpr float kMarkDrawn = 21.0f;
constexpr int kFrameX = 157, kFrameY = 64, kFrameSide = 20;
constexpr int kOpaqueWhite = -1;

// Does nothing while there is no game renderer. A null texture is passed on, which clears the
// stage.
void BindStage0(CBaseTexture* pTexture) {
    if (CRenderer* pRenderer = GetGameRenderer(); pRenderer != nullptr) (void)pRenderer->SetTexture(0, pTexture);
}

}  // namespace

int UI::GetLevelThreshold(int nLevel) {
    if (nLevel < 1 || nLevel > kMaxLevel) return 0;
    return kLevelThresholds[static_cast<std::size_t>(nLevel - 1)];
}

// Counts the entries reached: 2249 gives 0, 2250 gives 1 and 6750 gives 2. The bound is tested
// before the entry is read, so the top level does not read past the table.
int UI::GetLevelFromExp(int nExp) {
    int nLevel = 0;
    while (nLevel < kMaxLevel && nExp >= kLevelThresholds[static_cast<std::size_t>(nLevel)]) ++nLevel;
    return nLevel;
}

int UI::GetLevelPercent(int nExp) {
    // A negative experience would give a negative share of the first level: it counts as none.
    if (nExp < 0) return 0;
    const int nLevel = GetLevelFromExp(nExp);
    // Level 99 has no next threshold; without this exit the next line would index past the end.
    if (nLevel >= kMaxLevel) return 0;
    const double fNext = kLevelThresholds[static_cast<std::size_t>(nLevel)];
    const double fPrev = nLevel == 0 ? 0.0 : kLevelThresholds[static_cast<std::size_t>(nLevel - 1)];
    // For 10125 the level is 2, so (10125 - 6750) / (11250 - 6750) = 0.75 gives 75. The cast
    // truncates, so 100 is not reached before the level itself changes.
    return static_cast<int>((nExp - fPrev) / (fNext - fPrev) * 100.0);
}

void UI::DrawLevelIcon(int nLevel, const CPlayerInfo& player, float x, float y, float fScaleX, float fScaleY) {
    // A level from elsewhere than GetLevelFromExp still names a cell of the atlas.
    const int nCell = std::clamp(nLevel, 0, kMaxLevel);
    const float fWidth = kLevelCell * fScaleX, fHeight = kLevelCell * fScaleY;
    DrawSprite(x, y, fWidth, fHeight, static_cast<float>(kLevelCell * (nCell % kLevelCellsPerRow)),
               static_cast<float>(kLevelCell * (nCell / kLevelCellsPerRow)), kLevelCell, kLevelCell, kLevelAtlasSide,
               kLevelAtlasSide, kOpaqueWhite);
    // Must follow the icon's drawing, which needs the caller's atlas. It happens even when the
    // player's code has no badge.
    BindStage0(Panels::GetClanMarkAtlas());
    const int nBadge = BadgeCodeOf(player);
    for (const CBadgeCell& cell : kBadgeCells) {
        if (cell.nCode != nBadge) continue;
        // The 4-pixel offset is not scaled: at scale 2 the badge is 44 pixels wide and still
        // starts 4 pixels left of the icon.
        DrawSprite(x - kBadgeOffset, y, fWidth, fHeight, static_cast<float>(cell.x), static_cast<float>(cell.y),
                   kBadgeSide, kBadgeSide, kClanAtlasSide, kClanAtlasSide, kOpaqueWhite);
        return;
    }
}

void UI::DrawGuildMark(const CPlayerInfo& player, float x, float y, float fScaleX, float fScaleY) {
    if (GuildNumberOf(player) < 1) return;
    CTextureManager* pMarks = GetClanMarkTextureManager();
    // Each mark is a whole texture of its own, not an atlas cell, so the badge atlas has to be
    // bound afterwards for the frame.
    BindStage0(pMarks != nullptr ? pMarks->GetTexture(MarkTextureOf(player)) : nullptr);
    const float fWidth = kMarkDrawn * fScaleX, fHeight = kMarkDrawn * fScaleY;
    DrawSprite(x, y, fWidth, fHeight, 0.0f, 0.0f, kMarkPicture, kMarkPicture, kMarkPicture, kMarkPicture,
               kOpaqueWhite);
    BindStage0(Panels::GetClanMarkAtlas());
    // The 20-pixel frame cell is stretched to the mark's drawn size, so both cover the same
    // rectangle, the frame on top.
    DrawSprite(x, y, fWidth, fHeight, kFrameX, kFrameY, kFrameSide, kFrameSide, kClanAtlasSide, kClanAtlasSide,
               kOpaqueWhite);
}
