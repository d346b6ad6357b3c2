#pragma once
// The map's game points: "ControlPointTemplate.dat" (the flags teams capture, each with a flag
// pole), "PlayerSpawnTemplate.dat" (where soldiers appear, tied to control points by name) and
// "ObjectSpawnTemplate.dat" (where vehicles and other physics units stand). Loading thread, with
// the Maps folder current; each returns with the Maps folder current again.
#include "game/world/MapFileSyntax.h"

#include <cstdint>
#include <vector>

struct ControlPoint;
struct ObjectSpawn;
struct PlayerSpawn;

// Reads the control points into LevelData::ControlPoints, plants a flag pole (the model stored
// as "flag_pole", loaded from "StandardMesh\flag_pole.smf" when no model of that name is loaded;
// none when the file is missing) at each, resizes and resets g_ControlPointStates and appends a
// default copy of each to g_ControlPointDefaults. 1; -1 when the file is missing or fails its
// file-code check (group 5).
[[nodiscard]] int16_t ReadControlPointTemplate();
// Reads the player spawns into g_PlayerSpawns; "PlayerSpawnTemplate_d.dat" in channel type 1,
// game mode 1 with a session. 1; -1 when the file is missing or fails its check.
[[nodiscard]] int16_t ReadPlayerSpawnTemplate();
// Reads the object spawns into g_ObjectSpawns. 1; 0 when the file is missing; -1 when it fails
// its check.
[[nodiscard]] int16_t ReadObjectSpawnTemplate();
// Appends every player spawn whose control point name is not empty and equals a control point's
// name (case-sensitive) to that control point's spawn list.
void LinkControlPointPlayerSpawn();

// The number of the last "-"-separated part of a control point's name: -1 when the name has no
// "-", 0 when the last part is not a number.
[[nodiscard]] int ControlPointIndexOf(const char* szName);

// The key lines alone, appending records to the lists (tests and fuzzing).
void ReadControlPointLines(IMapLineSource& source, std::vector<ControlPoint*>& points);
void ReadPlayerSpawnLines(IMapLineSource& source, std::vector<PlayerSpawn*>& spawns);
void ReadObjectSpawnLines(IMapLineSource& source, std::vector<ObjectSpawn*>& spawns);
