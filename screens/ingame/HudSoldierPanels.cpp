// The heads-up display's soldier and vehicle panels: weapon, ammunition, health and stamina; the
// seat's weapons; the vehicle with its crew.
#include <cmath>

#include "engine/math/Rectangle.h"
#include "engine/renderer/Renderer.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "screens/ingame/HudCells.h"
#include "screens/ingame/HudPanelState.h"
#include "screens/ingame/HudWnd.h"
#include "ui/font/GUIText.h"
#include "ui/panels/Levels.h"

namespace {

using ingame::CCell;

// Draws the soldier's weapon panel, the weapons of a vehicle seat, and the vehicle with its crew
// from read-only views. The panels start from the main atlas, but item names, level emblems and
// vehicle pictures bind textures of their own, so main-atlas cells drawn after one of those need a
// new binding. Health, stamina and readiness pass through Segments to become whole gauge steps.
// Without a session the weapon panel falls back to full health and branch 0, while the vehicle
// panel is not drawn.
constexpr CCell kWeaponPanel = {1, 317, 219, 103};
constexpr CCell kSeparator = {476, 151, 23, 30};
constexpr int kStanceU = 245, kStanceV = 250, kStancePitch = 64, kStanceWidth = 62, kStanceHeight = 69;
constexpr int kGaugeSegments = 9;
constexpr int kNamesPerPage = 120, kNamesPerRow = 4, kNameWidth = 105, kNameHeight = 17;
constexpr int kBranchU = 263, kBranchV = 321, kBranchPitchX = 82, kBranchPitchY = 19, kBranchWidth = 80;
constexpr int kBranchesPerRow = 3;

constexpr CCell kSeatPanel = {1, 422, 219, 72};
constexpr int kSeatPictureSide = 22;
// Capacities from this value up hide the count.
constexpr int kNoCountCapacity = 30000;
constexpr int kReadinessSegments = 6;

constexpr CCell kVehiclePanel = {1, 151, 219, 165};
constexpr int kSeatMarkerU = 226, kSeatMarkerV = 250, kSeatMarkerPitch = 19, kSeatMarkerSide = 17;
constexpr int kSeatRowPitch = 18;
constexpr int kVehicleSegments = 8;
constexpr int kPicturesPerPage = 18, kPicturesPerRow = 6, kPictureWidth = 83, kPictureHeight = 162;
constexpr float kSeatNameScale = 0.75f;
constexpr DWORD kSeatNameFormat = 608;

// Segments of a fraction of the total, rounded half away from zero.
int Segments(double fShare, int nTotal) {
    // Health 500 of 1000 is 4.5 of 9 and shows 5, while health 50 is 0.45 and shows none. The
    // result is not clamped: a share of 1.2 would give 11 of 9.
    return static_cast<int>(std::lround(fShare * nTotal));
}

// The name cell of an item number on its page of 120 names, from the page's texture; nothing for a
// negative number or a page without a texture.
void DrawItemName(CRenderer* pDevice, CBaseTexture* const* pPages, int nNumber, float x, float y, float sx,
                  float sy) {
    // The sign is tested first because a negative number would otherwise divide to page 0 or index
    // before the array.
    if (nNumber < 0 || nNumber / kNamesPerPage >= ingame::kNamePages) return;
    CBaseTexture* pPage = pPages[nNumber / kNamesPerPage];
    if (pPage == nullptr) return;
    // Number 257 is entry 17 of page 2, so column 1, row 4, with its cell at (105, 68).
    const int m = nNumber % kNamesPerPage;
    // This replaces the caller's atlas and does not restore it.
    ingame::BindAtlas(pDevice, pPage);
    (void)ingame::DrawCell(
        {kNameWidth * (m % kNamesPerRow), kNameHeight * (m / kNamesPerRow), kNameWidth, kNameHeight}, x, y,
        sx, sy);
}

// The picture of a seat weapon by its type letter.
CCell SeatWeaponPicture(char cLetter) {
    if (cLetter >= 'B' && cLetter <= 'E') return {464, 251, kSeatPictureSide, kSeatPictureSide};
    if (cLetter >= 'F' && cLetter <= 'L') return {464, 273, kSeatPictureSide, kSeatPictureSide};
    // Letters outside both ranges get the top left corner of the seat panel's own art.
    return {1, 422, kSeatPictureSide, kSeatPictureSide};
}

}  // namespace

void CHudWnd::DrawWeaponPanel(CRenderer* pDevice, float x, float y, float sx, float sy,
                              const CHudAtlases& atlases, const CHudSoldierView& soldier) {
    if (pDevice == nullptr || atlases.pMain == nullptr) return;
    ingame::BindAtlas(pDevice, atlases.pMain);
    (void)ingame::DrawCell(kWeaponPanel, x, y, sx, sy);
    // A stance other than 1 or 2 falls back to the first picture, which keeps the cell within the
    // three that are 64 apart.
    const int s = soldier.nStance == 1 || soldier.nStance == 2 ? soldier.nStance : 0;
    (void)ingame::DrawCell({kStanceU + kStancePitch * s, kStanceV, kStanceWidth, kStanceHeight}, x + 5.0f,
                           y + 27.0f, sx, sy);
    // A negative reserve marks a weapon without ammunition figures, so both numbers and the
    // separator are left out.
    if (soldier.bHasWeapon && soldier.nReserve >= 0) {
        DrawDigits(soldier.nLoaded, (x + 78.0f) * sx, (y + 37.0f) * sy, sx, sy, 3, 2, ingame::kOpaqueWhite);
        (void)ingame::DrawCell(kSeparator, x + 147.0f, y + 37.0f, sx, sy);
        DrawDigits(soldier.nReserve, (x + 152.0f) * sx, (y + 44.0f) * sy, sx, sy, 2, 2, ingame::kOpaqueWhite);
    }
    // Health counts in thousandths and stamina in hundredths, hence the different factors.
    const int nHealth = soldier.bSession ? Segments(soldier.nHealth * 0.001, kGaugeSegments) : kGaugeSegments;
    DrawSegmentGauge(x + 77.0f, y + 67.0f, sx, sy, nHealth, kGaugeSegments);
    DrawSegmentGauge(x + 77.0f, y + 82.0f, sx, sy, Segments(soldier.fStamina * 0.01, kGaugeSegments),
                     kGaugeSegments);
    if (soldier.bHasWeapon)
        DrawItemName(pDevice, atlases.pWeaponNames, soldier.nWeaponNumber, x + 77.0f, y + 20.0f, sx, sy);
    // Branch 4 is column 1, row 1, at (345, 340). A negative branch has no label, and returning is
    // harmless because the label is the last thing drawn.
    const int b = soldier.bSession ? soldier.nBranch : 0;
    if (b < 0) return;
    // The weapon name may have bound its own page.
    ingame::BindAtlas(pDevice, atlases.pMain);
    (void)ingame::DrawCell({kBranchU + kBranchPitchX * (b % kBranchesPerRow),
                            kBranchV + kBranchPitchY * (b / kBranchesPerRow), kBranchWidth, kNameHeight},
                           x + 70.0f, y + 1.0f, sx, sy);
}

void CHudWnd::DrawSeatWeapons(CRenderer* pDevice, float x, float y, float sx, float sy,
                              const CHudAtlases& atlases, const CHudVehicleView& vehicle) {
    if (pDevice == nullptr || atlases.pMain == nullptr || !vehicle.bHasUnit || !vehicle.bHasSeat) return;
    ingame::BindAtlas(pDevice, atlases.pMain);
    (void)ingame::DrawCell(kSeatPanel, x, y, sx, sy);
    constexpr float kColumn[2] = {0.0f, 106.0f};
    for (int w = 0; w < 2; ++w) {
        const CHudSeatWeapon& weapon = vehicle.seatWeapons[w];
        // A seat with one weapon (the car's driver, its gunner) has no second: no picture, no count
        // and no gauge stand for a weapon it does not have, where a count of 000 read as a speed.
        if (!weapon.bArmed) continue;
        const float fLeft = x + kColumn[w];
        // Type A has no picture. In the first slot it ends the slot's drawing altogether; in the
        // second the count and gauge are still drawn.
        if (weapon.cTypeLetter != 'A')
            (void)ingame::DrawCell(SeatWeaponPicture(weapon.cTypeLetter), fLeft + 14.0f, y + 25.0f, sx, sy);
        else if (w == 0)
            continue;
        if (weapon.nCapacity < kNoCountCapacity)
            DrawDigits(weapon.nCount, (fLeft + 51.0f) * sx, (y + 20.0f) * sy, sx, sy, 2, 1,
                       ingame::kOpaqueWhite);
        // Drawn even when the count is hidden; a readiness of 0.5 lights 3 of 6.
        DrawSegmentGauge(fLeft + 5.0f, y + 54.0f, sx, sy, Segments(weapon.fReadiness, kReadinessSegments),
                         kReadinessSegments);
    }
}

void CHudWnd::DrawVehiclePanel(CRenderer* pDevice, float x, float y, float sx, float sy,
                               const CHudAtlases& atlases, const CHudVehicleView& vehicle) {
    if (pDevice == nullptr || atlases.pMain == nullptr || !vehicle.bSession) return;
    ingame::BindAtlas(pDevice, atlases.pMain);
    (void)ingame::DrawCell(kVehiclePanel, x, y, sx, sy);
    // Every seat gets its marker, occupied or not. The atlas steps by 19 and the rows by 18, so
    // seat 2 is read at v = 288 and drawn at y + 57.
    for (int i = 0; i < ingame::kVehicleSeats; ++i)
        (void)ingame::DrawCell(
            {kSeatMarkerU, kSeatMarkerV + kSeatMarkerPitch * i, kSeatMarkerSide, kSeatMarkerSide}, x + 87.0f,
            y + 21.0f + kSeatRowPitch * i, sx, sy);
    // Without a unit the gauge shows full.
    const int nSegments = vehicle.bHasUnit ? Segments(vehicle.fHealth, kVehicleSegments) : kVehicleSegments;
    DrawSegmentGauge(x + 87.0f, y + 128.0f, sx, sy, nSegments, kVehicleSegments);

    if (vehicle.bHasUnit) {
        // The text scale is a global shared with other text, so it is saved here and put back
        // after the loop. A return added in between would leave later text at this size.
        const float fSavedScale = g_fTextScale;
        g_fTextScale = kSeatNameScale * sy;
        for (int i = 0; i < ingame::kVehicleSeats; ++i) {
            if (!vehicle.bSeatOccupied[i]) continue;
            const float fRowY = y + 18.0f + kSeatRowPitch * i;
            // A missing level atlas costs only the emblem; the name is still drawn.
            if (atlases.pLevels != nullptr) {
                const int L = UI::GetLevelFromExp(vehicle.nSeatExp[i]);
                ingame::BindAtlas(pDevice, atlases.pLevels);
                (void)ingame::DrawCell(
                    {UI::kLevelCell * (L % UI::kLevelCellsPerRow),
                     UI::kLevelCell * (L / UI::kLevelCellsPerRow), UI::kLevelCell, UI::kLevelCell},
                    x + 106.0f, fRowY, sx, sy, ingame::kOpaqueWhite, UI::kLevelAtlasSide);
            }
            // The box ends at x + 213, inside the panel's width of 219.
            CRectangle rc(static_cast<int>((x + 128.0f) * sx), static_cast<int>(fRowY * sy),
                          static_cast<int>((x + 128.0f + 85.0f) * sx),
                          static_cast<int>(fRowY * sy + 22.0f * sy));
            GUI::DrawText(&rc, vehicle.szSeatName[i], g_GUISkin.GetHeadlineFont(), 255, 255, 255,
                          kSeatNameFormat, -1, -1, -1);
        }
        g_fTextScale = fSavedScale;
    }

    const int v = vehicle.nVehicleNumber;
    if (v < 0) return;
    // Pictures have 18 to a page where names have 120, so the page is worked out separately for
    // each. Vehicle 25 is entry 7 of picture page 1, at (83, 162), but entry 25 of name page 0. A
    // missing picture page does not stop the name.
    if (v / kPicturesPerPage < ingame::kIconPages &&
        atlases.pEquipPictures[v / kPicturesPerPage] != nullptr) {
        const int m = v % kPicturesPerPage;
        ingame::BindAtlas(pDevice, atlases.pEquipPictures[v / kPicturesPerPage]);
        (void)ingame::DrawCell({kPictureWidth * (m % kPicturesPerRow), kPictureHeight * (m / kPicturesPerRow),
                                kPictureWidth, kPictureHeight},
                               x + 3.0f, y + 3.0f, sx, sy);
    }
    // The name overlaps the lower part of the picture and so has to be drawn after it.
    DrawItemName(pDevice, atlases.pEquipNames, v, x + 57.0f, y + 146.0f, sx, sy);
}
