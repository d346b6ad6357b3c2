#pragma once
// The rows of the airfoil table: text, four numbers a row (angle of attack in degrees, lift
// coefficient, drag coefficient, one unused value), blanks and line ends between them. Numbers
// are read the same whatever the process locale.
#include <cstdio>
#include <vector>

#include "engine/math/Vector3.h"

// Appends (angle, lift, drag) for each row of pFile until its end. A row that does not give four
// finite numbers (a word, "nan", "inf", a row cut short by the end of the file) ends the reading:
// the rows before it are kept and one line on stderr names szName and the row. Returns the
// number of rows appended; 0 for a null stream. pComplete, when given, becomes true only when
// the reading reached the end of the file without refusing a row.
int ReadAirfoilRows(FILE* pFile, const char* szName, std::vector<CVector3>& rows, bool* pComplete = nullptr);

// The row for fAngle interpolated between the first two consecutive rows whose angles enclose
// it. Two rows with the same angle answer with the first of them. False, with out untouched,
// for an angle outside the rows or fewer than two rows.
[[nodiscard]] bool LookupAirfoilRow(const std::vector<CVector3>& rows, float fAngle, CVector3& out);
