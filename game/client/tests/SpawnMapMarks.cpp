#include "game/client/tests/SpawnMapMarks.h"

#include <cstddef>
#include <cstdint>

namespace client_test {
namespace {

using CArea = CScreenArea;

constexpr CArea kGrid{495, 140, 995, 635};            // the map's green overview
constexpr CArea kEquipmentSlots{262, 138, 455, 640};  // the equipment's slots beside it
// The compass letters in white half way to the edges of the 512 pixels square at (488, 131): N at
// the top, E at the right, S at the bottom, W at the left.
constexpr CArea kCompass[4] = {
    {724, 231, 764, 287}, {852, 359, 892, 415}, {724, 487, 764, 543}, {596, 359, 636, 415}};
constexpr CArea kGridColumn{616, 140, 618, 630};  // the second grid line from the left, clear of the letters
constexpr CArea kPanelEdge{481, 140, 486, 630};   // the panel's steel edge left of the map
constexpr CArea kSpawnButton{861, 664, 988, 692};

bool Grass(std::uint32_t c) {
    return Green(c) > 80 && Green(c) > Red(c) + 25 && Green(c) > Blue(c) + 25;
}
bool White(std::uint32_t c) {
    return Red(c) > 235 && Green(c) > 235 && Blue(c) > 235;
}
// The overview's grid lines: darker than its grass, still green.
bool GridLine(std::uint32_t c) {
    return Green(c) > 60 && Green(c) < 110 && Green(c) > Red(c) + 20 && Green(c) > Blue(c) + 20;
}
// The in-game windows' steel grey-blue panel.
bool PanelSteel(std::uint32_t c) {
    return Red(c) >= 45 && Blue(c) < 150 && Blue(c) > Red(c) + 15 && Green(c) > Red(c);
}
// The spawn button: a green face with the white letters of "SPAWN" on it (the button's picture
// carries its word, drawn in no font of the interface).
bool SpawnButtonFace(std::uint32_t c) {
    return Green(c) >= 90 && Green(c) < 190 && Green(c) > Red(c) + 40 && Green(c) > Blue(c) + 40;
}
bool SpawnButtonLetter(std::uint32_t c) {
    return Red(c) > 220 && Green(c) > 220 && Blue(c) > 200;
}

}  // namespace

bool SpawnMapGrass(const CFramePixels& f) {
    return PercentWhere(f, kGrid, Grass) > 70 && PercentWhere(f, kEquipmentSlots, Grass) < 10;
}

bool SpawnMapShown(const CFramePixels& f) {
    if (!SpawnMapGrass(f)) return false;
    for (const CArea& letter : kCompass)
        if (PercentWhere(f, letter, White) < 25) return false;
    return PercentWhere(f, kGridColumn, GridLine) > 60 && PercentWhere(f, kPanelEdge, PanelSteel) > 80 &&
           PercentWhere(f, kSpawnButton, SpawnButtonFace) >= 50 &&
           PercentWhere(f, kSpawnButton, SpawnButtonLetter) >= 5;
}

}  // namespace client_test
