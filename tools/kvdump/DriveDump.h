#pragma once
// "kvdump drive ROOT UNIT SCRIPT": drives one demo unit on the test ground of an installation.
#include <cstdio>

namespace kvdump {

// Sets the data folders up on the installation root ROOT (a native or Windows path, the folder
// that holds System, Data, Maps...), opens the regression scene, adds unit UNIT (its "Data\UNIT.phy")
// on the flat ground (a boat on the basin's water) and runs the script file's rows. Prints a line per 50
// frames and after the last one: frame, position, heading, speed and the kind's own state. Returns 0, or 1
// (with a line on stderr) when the root, the script, the ground or the unit cannot be read.
int DriveUnit(const char* szRoot, const char* szUnit, const char* szScript, FILE* pOut);

}  // namespace kvdump
