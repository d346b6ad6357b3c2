// The drive script of "kvdump drive" is a file a user writes: any bytes must parse into rows
// within the documented bounds, or be refused, without reading past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "physics/testscene/DriveScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string text(reinterpret_cast<const char*>(pData), nSize);
    std::vector<testscene::DriveScriptRow> rows;
    std::string strError;
    const bool bParsed = testscene::ParseDriveScript(text, rows, strError);
    if (!bParsed && strError.empty()) std::abort();
    if (rows.size() > static_cast<std::size_t>(testscene::kMaxScriptRows)) std::abort();
    for (const testscene::DriveScriptRow& row : rows)
        if (row.nSteps < 1 || row.nSteps > testscene::kMaxScriptSteps || row.input.mouseX < -100000 ||
            row.input.mouseX > 100000 || row.input.mouseY < -100000 || row.input.mouseY > 100000)
            std::abort();
    return 0;
}
