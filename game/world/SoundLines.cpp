// The key table of "Sound.dat" and the map numbers' themes.
#include "game/world/SoundReader.h"

#include <array>

namespace {

struct AmbientReadState {
    // The list belongs to the caller; the handlers append to it or change its last entry, so
    // entries already there stay.
    std::vector<AmbientSoundDesc>* pList;
    bool bCurrent = false;  // the last entry of the list is the current one
    // Looked up through back() on each call, because push_back may move the entries and a kept
    // pointer would dangle.
    AmbientSoundDesc* Current() { return bCurrent ? &pList->back() : nullptr; }
};

// The setter is a template argument, so each transform key gets a plain function that fits the
// table. Lines before the first accepted Sound.Path change nothing.
template <void (MapLine::*Set)(CTransform&) const>
void OnSoundTransform(AmbientReadState& s, const MapLine& line) {
    if (AmbientSoundDesc* p = s.Current()) (line.*Set)(p->transform);
}

constexpr MapKey<AmbientReadState> kSoundKeys[] = {
    {"Sound.Path",
     [](AmbientReadState& s, const MapLine& line) {
         AmbientSoundDesc entry;
         // A key with no word after it still adds an entry, with an empty path.
         if (!line.Word(entry.path) && line.HasWord()) return;  // too long: the line is ignored
         s.pList->push_back(entry);
         s.bCurrent = true;
     }},
    {"Sound.Radius",
     [](AmbientReadState& s, const MapLine& line) {
         if (AmbientSoundDesc* p = s.Current()) (void)line.Float(p->radius);
     }},
    {"Sound.Position", &OnSoundTransform<&MapLine::Position>},
    {"Sound.Euler", &OnSoundTransform<&MapLine::Rotation>},
    {"Sound.Scale", &OnSoundTransform<&MapLine::Scale>},
};

}  // namespace

MapTheme MapThemeOf(int nMapNumber) {
    switch (nMapNumber) {
        case 0:
        case 3:
        case 5:
        case 6:
        case 12:
        case 13:
        case 14:
            return {4, 2};
        case 1:
        case 10:
            return {6, 4};
        case 2:
            return {2, 3};
        case 4:
        case 7:
        case 8:
        case 9:
        case 11:
            return {2, 1};
        default:
            // Reached by numbers outside 0 to 14; ReadSound starts no 2D loop for the -1.
            return {2, -1};
    }
}

void ReadSoundLines(IMapLineSource& source, std::vector<AmbientSoundDesc>& entries) {
    AmbientReadState state{&entries};
    ReadMapLines<AmbientReadState>(source, "Sound.dat", kSoundKeys, state);
}
