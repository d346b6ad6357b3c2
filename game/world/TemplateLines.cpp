// The key tables of the three template files and the lines they read into records.
#include "game/leveldata/LevelData.h"
#include "game/world/TemplateReaders.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The state one read carries from line to line: the list being filled and the record that the
// following keys change.
template <typename Record>
struct RecordList {
    std::vector<Record*>* pList;
    // Null until the first accepted Name line, which is why each handler tests it before writing.
    Record* pCurrent = nullptr;
};

// Appends a new record with its defaults and makes it current.
template <typename Record>
void NewRecord(RecordList<Record>& state) {
    // The list stores pointers to heap records, so pCurrent stays valid when the vector grows. The
    // records pass to the list's owner; nothing in this reader deletes them.
    state.pList->push_back(new Record());
    state.pCurrent = state.pList->back();
}

// The handlers of the keys every record kind shares: Name starts a record and keeps its word,
// the transform keys place it. The other keys change the current record, none before a Name.
template <typename Record>
void OnName(RecordList<Record>& state, const MapLine& line) {
    // The word goes into a local buffer of the field's own size first, so a name that is too long
    // leaves no half-made record behind. The keys after such a line still go to the record before
    // it.
    char szName[sizeof(Record::name)] = {};
    if (!line.Word(szName) && line.HasWord()) return;  // too long for the field: the line is ignored
    NewRecord(state);
    // Both sides have the size of Record::name, and the buffer began as zeros, so a Name key
    // without a word gives a record with an empty name.
    std::memcpy(state.pCurrent->name, szName, sizeof szName);
}
template <typename Record>
void OnPosition(RecordList<Record>& state, const MapLine& line) {
    // The name and transform handlers are templates, so a record kind must have the members name
    // and transform to use them.
    if (state.pCurrent) line.Position(state.pCurrent->transform);
}
template <typename Record>
void OnEuler(RecordList<Record>& state, const MapLine& line) {
    if (state.pCurrent) line.Rotation(state.pCurrent->transform);
}
template <typename Record>
void OnScale(RecordList<Record>& state, const MapLine& line) {
    if (state.pCurrent) line.Scale(state.pCurrent->transform);
}

using PointState = RecordList<ControlPoint>;
using PlayerState = RecordList<PlayerSpawn>;
using ObjectState = RecordList<ObjectSpawn>;

// Ties each key to its handler. Order within the file matters more than order in this table: a
// record's Name line has to come before its other keys, and the next Name ends it.
constexpr MapKey<PointState> kControlPointKeys[] = {
    {"ControlPoint.Name", &OnName<ControlPoint>},
    {"ControlPoint.Position", &OnPosition<ControlPoint>},
    {"ControlPoint.Euler", &OnEuler<ControlPoint>},
    {"ControlPoint.Scale", &OnScale<ControlPoint>},
    {"ControlPoint.Radius",
     [](PointState& s, const MapLine& line) {
         // A value that does not parse is not reported here; the result is dropped and reading
         // goes on.
         if (s.pCurrent) (void)line.Float(s.pCurrent->radius);
     }},
    {"ControlPoint.Team",
     [](PointState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Int(s.pCurrent->team);
     }},
    {"ControlPoint.Time",
     [](PointState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->time);
     }},
    {"ControlPoint.Geometry",
     [](PointState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Word(s.pCurrent->geometry);
     }},
    {"ControlPoint.GameMode",
     [](PointState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Int(s.pCurrent->gameMode);
     }},
};

constexpr MapKey<PlayerState> kPlayerSpawnKeys[] = {
    {"PlayerSpawn.Name", &OnName<PlayerSpawn>},
    {"PlayerSpawn.Position", &OnPosition<PlayerSpawn>},
    {"PlayerSpawn.Euler", &OnEuler<PlayerSpawn>},
    {"PlayerSpawn.Scale", &OnScale<PlayerSpawn>},
    {"PlayerSpawn.ControlPointName",
     [](PlayerState& s, const MapLine& line) {
         // Kept as text only, since the control points may not be read yet;
         // LinkControlPointPlayerSpawn compares it with their names later.
         if (s.pCurrent) (void)line.Word(s.pCurrent->controlPointName);
     }},
    {"PlayerSpawn.Id",
     [](PlayerState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Int(s.pCurrent->id);
     }},
    {"PlayerSpawn.GameMode",
     [](PlayerState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Int(s.pCurrent->gameMode);
     }},
};

constexpr MapKey<ObjectState> kObjectSpawnKeys[] = {
    {"ObjectSpawn.Name", &OnName<ObjectSpawn>},
    {"ObjectSpawn.Position", &OnPosition<ObjectSpawn>},
    {"ObjectSpawn.Euler", &OnEuler<ObjectSpawn>},
    {"ObjectSpawn.Scale", &OnScale<ObjectSpawn>},
    {"ObjectSpawn.Target",
     [](ObjectState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Word(s.pCurrent->target);
     }},
    {"ObjectSpawn.DelayMin",
     [](ObjectState& s, const MapLine& line) {
         // DelayMin and DelayMax are stored as they come, with no check that the first is the
         // smaller.
         if (s.pCurrent) (void)line.Float(s.pCurrent->delayMin);
     }},
    {"ObjectSpawn.DelayMax",
     [](ObjectState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->delayMax);
     }},
    {"ObjectSpawn.Radius",
     [](ObjectState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Float(s.pCurrent->radius);
     }},
    {"ObjectSpawn.GameMode",
     [](ObjectState& s, const MapLine& line) {
         if (s.pCurrent) (void)line.Int(s.pCurrent->gameMode);
     }},
};

}  // namespace

void ReadControlPointLines(IMapLineSource& source, std::vector<ControlPoint*>& points) {
    // The state lives for one call, so each read starts without a current record, even when the
    // list already holds some.
    PointState state{&points};
    ReadMapLines<PointState>(source, "ControlPointTemplate.dat", kControlPointKeys, state);
}

void ReadPlayerSpawnLines(IMapLineSource& source, std::vector<PlayerSpawn*>& spawns) {
    PlayerState state{&spawns};
    ReadMapLines<PlayerState>(source, "PlayerSpawnTemplate.dat", kPlayerSpawnKeys, state);
}

void ReadObjectSpawnLines(IMapLineSource& source, std::vector<ObjectSpawn*>& spawns) {
    ObjectState state{&spawns};
    ReadMapLines<ObjectState>(source, "ObjectSpawnTemplate.dat", kObjectSpawnKeys, state);
}

int ControlPointIndexOf(const char* szName) {
    // Only the text after the last dash counts: "base-2-14" gives 14, "base-" gives 0 and "base"
    // gives -1. A double dash does not make a negative number, so "base--3" gives 3.
    const char* szLast = std::strrchr(szName, '-');
    if (szLast == nullptr) return -1;
    // A last part that is not a number reads as 0; one beyond 32 bits is cut to its limit.
    const long long n = std::strtoll(szLast + 1, nullptr, 10);
    // strtoll itself stops at the 64-bit limit, so even a 30-digit number arrives here as a large
    // value and ends as 2147483647.
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int>(n);
}
