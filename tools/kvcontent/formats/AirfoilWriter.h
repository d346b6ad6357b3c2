#pragma once
// Writes the airfoil table: text rows "angle lift drag 0", each number as "%f" prints it in the C
// locale (whatever the process locale is), one row a line.
#include <array>
#include <string>
#include <vector>

namespace formats {

using AirfoilRow = std::array<float, 4>;  // angle (degrees), lift, drag, unused

std::string AirfoilTableText(const std::vector<AirfoilRow>& rows);
// The demo table: -180 to 180 degrees in steps of 1 of the angle between a surface's normal and
// the relative wind, as the wings look it up; a smooth synthetic lift and drag curve of a
// symmetrical section by its angle of attack (90 less that angle): no lift and least drag at 90,
// the lift odd and the drag even about 90; 0 in the fourth column.
std::vector<AirfoilRow> DemoAirfoilRows();
// "Data\NACA 0012 (symmetrical).afl".
bool WriteDemoAirfoilTable(std::string& bytes);

}  // namespace formats
