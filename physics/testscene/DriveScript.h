#pragma once
// The script of a scripted drive: text rows of "STEPS KEYS [MOUSEX MOUSEY]". STEPS is how many
// frames the row holds (1 to 100000), KEYS is "-" for none or the held keys as letters W, S, A, D
// and "_" for Space (any case, e.g. "WA"), MOUSEX and MOUSEY the mouse movement of every frame
// (whole numbers within +-100000, 0 when left out). Blank rows and rows starting with "#" are
// skipped. At most 1000 rows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "physics/records/UnitControlInput.h"

namespace testscene {

class CRegressionScene;

struct DriveScriptRow {
    int nSteps = 0;
    UnitControlInput input;
};

inline constexpr int kMaxScriptSteps = 100000;
inline constexpr int kMaxScriptRows = 1000;

// Parses the whole text; false, with the row number and the problem in strError, for anything
// that is not a row of the form above (rows parsed before it are kept in rows).
[[nodiscard]] bool ParseDriveScript(const std::string& text, std::vector<DriveScriptRow>& rows,
                                    std::string& strError);
// Reads the script file at szPath (a Windows path, opened through the platform's file calls) and
// parses it; false, with the problem in strError, when it cannot be opened, is longer than
// kMaxScriptBytes or does not parse.
inline constexpr long kMaxScriptBytes = 1 << 20;
[[nodiscard]] bool ReadDriveScriptFile(const char* szPath, std::vector<DriveScriptRow>& rows, std::string& strError);
// Runs the rows frame by frame in the scene; after every nEvery-th frame, and after the last one,
// report is called with the frame count.
void RunDriveScript(CRegressionScene& scene, const std::vector<DriveScriptRow>& rows, int nEvery,
                    const std::function<void(int)>& report);

}  // namespace testscene
