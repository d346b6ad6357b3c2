/*
 * Turns the text of a scripted drive into rows of held input and plays them into a regression
 * scene. The file reader gathers the bytes under a size limit and passes them to the parser, which
 * splits each line into words and checks them before it appends a row. The runner then feeds a
 * row's input to the scene once per step. The parser does not clear the caller's vector, so rows
 * already in it count towards the row limit.
 */
#include "physics/testscene/DriveScript.h"

#include <kv/crt/Stdio.h>

#include <cctype>
#include <charconv>
#include <cstdio>

#include "physics/testscene/RegressionScene.h"

namespace testscene {

namespace {

// The next blank-separated word of the row from nPos; empty at the row's end.
std::string NextWord(const std::string& row, std::size_t& nPos) {
    while (nPos < row.size() && (row[nPos] == ' ' || row[nPos] == '\t' || row[nPos] == '\r')) ++nPos;
    const std::size_t nStart = nPos;
    while (nPos < row.size() && row[nPos] != ' ' && row[nPos] != '\t' && row[nPos] != '\r') ++nPos;
    // nPos stays just behind the word, so repeated calls walk the row: "10 WA" gives "10", "WA",
    // then empty words. Counting '\r' as a blank lets files with CRLF line ends parse.
    return row.substr(nStart, nPos - nStart);
}

bool ReadWhole(const std::string& word, long nLow, long nHigh, long& nOut) {
    if (word.empty()) return false;
    const char* pEnd = word.data() + word.size();
    const auto [pStop, ec] = std::from_chars(word.data(), pEnd, nOut);
    // The pStop test refuses trailing characters such as "12x". nOut may already be written when
    // the range test fails, so callers use it only after true.
    return ec == std::errc() && pStop == pEnd && nOut >= nLow && nOut <= nHigh;
}

// Letters only set flags, so "WW" equals "W". An unknown letter can leave input partly filled; the
// caller then drops the row.
bool ReadKeys(const std::string& word, UnitControlInput& input) {
    if (word == "-") return true;
    if (word.empty()) return false;
    for (const char c : word) {
        switch (std::toupper(static_cast<unsigned char>(c))) {
            case 'W':
                input.forward = 1;
                break;
            case 'S':
                input.back = 1;
                break;
            case 'A':
                input.left = 1;
                break;
            case 'D':
                input.right = 1;
                break;
            case '_':
                input.jump = 1;
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

bool ParseDriveScript(const std::string& text, std::vector<DriveScriptRow>& rows, std::string& strError) {
    std::size_t nLineStart = 0;
    int nLine = 0;
    // A last row without '\n' ends at text.size(), which puts nLineStart one past it and stops the
    // loop.
    while (nLineStart <= text.size()) {
        std::size_t nLineEnd = text.find('\n', nLineStart);
        if (nLineEnd == std::string::npos) nLineEnd = text.size();
        const std::string row = text.substr(nLineStart, nLineEnd - nLineStart);
        nLineStart = nLineEnd + 1;
        // Skipped rows are counted too, so the number in an error matches the line in the file.
        ++nLine;
        std::size_t nPos = 0;
        const std::string first = NextWord(row, nPos);
        if (first.empty() || first[0] == '#') continue;
        auto fail = [&](const char* szWhat) {
            char szText[120];
            std::snprintf(szText, sizeof szText, "row %d: %s", nLine, szWhat);
            strError = szText;
            return false;
        };
        if (static_cast<int>(rows.size()) >= kMaxScriptRows) return fail("more rows than a script may hold");
        DriveScriptRow parsed;
        long nValue = 0;
        if (!ReadWhole(first, 1, kMaxScriptSteps, nValue)) return fail("the step count is not 1 to 100000");
        parsed.nSteps = static_cast<int>(nValue);
        if (!ReadKeys(NextWord(row, nPos), parsed.input))
            return fail("the keys are not \"-\" or of W, S, A, D, _");
        const std::string mouseX = NextWord(row, nPos);
        if (!mouseX.empty()) {
            if (!ReadWhole(mouseX, -100000, 100000, nValue)) return fail("the mouse x is not a whole number");
            parsed.input.mouseX = static_cast<std::int32_t>(nValue);
            // A mouse x needs its y: a missing word comes back empty, which ReadWhole refuses.
            if (!ReadWhole(NextWord(row, nPos), -100000, 100000, nValue))
                return fail("the mouse y is missing or not a whole number");
            parsed.input.mouseY = static_cast<std::int32_t>(nValue);
        }
        if (!NextWord(row, nPos).empty()) return fail("more than four values");
        rows.push_back(parsed);
    }
    return true;
}

bool ReadDriveScriptFile(const char* szPath, std::vector<DriveScriptRow>& rows, std::string& strError) {
    FILE* pFile = kv_fopen(szPath, "rb");
    if (pFile == nullptr) {
        strError = "the file cannot be opened";
        return false;
    }
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    bool bFits = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) {
        text.append(buffer, n);
        if (static_cast<long>(text.size()) > kMaxScriptBytes) {
            bFits = false;
            break;
        }
    }
    // fread returns 0 both at the end and on an error, so the error flag is read here, before
    // fclose ends the stream.
    const bool bRead = std::ferror(pFile) == 0;
    std::fclose(pFile);
    if (!bFits || !bRead) {
        strError = bFits ? "the file cannot be read" : "the file is too long for a script";
        return false;
    }
    return ParseDriveScript(text, rows, strError);
}

void RunDriveScript(CRegressionScene& scene, const std::vector<DriveScriptRow>& rows, int nEvery,
                    const std::function<void(int)>& report) {
    for (const DriveScriptRow& row : rows)
        for (int i = 0; i < row.nSteps; ++i) {
            scene.Frame(row.input);
            if (report && nEvery > 0 && scene.FrameCount() % nEvery == 0) report(scene.FrameCount());
        }
    // Reports the last frame unless the loop just did: with nEvery 100 from a fresh scene, 250
    // frames report at 100, 200 and 250, and 200 frames at 100 and 200.
    if (report && (nEvery <= 0 || scene.FrameCount() % nEvery != 0)) report(scene.FrameCount());
}

}  // namespace testscene
