#pragma once
// What a kvdump command prints, caught in memory for the kvdump tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvdump_test {

// Runs run(FILE*) on an in-memory stream: nResult gets what it returned, the text what it printed.
template <class F>
std::string CaptureDump(F&& run, int& nResult) {
    char* pBuffer = nullptr;
    std::size_t nSize = 0;
    FILE* pOut = open_memstream(&pBuffer, &nSize);
    nResult = run(pOut);
    std::fclose(pOut);
    std::string text(pBuffer, nSize);
    std::free(pBuffer);
    return text;
}

// The text a dump command of one file prints (pDump: kvdump::DumpAse, DumpChf, ...).
inline std::string DumpFileText(int (*pDump)(const char*, FILE*), const std::string& path, int& nResult) {
    return CaptureDump([&](FILE* pOut) { return pDump(path.c_str(), pOut); }, nResult);
}

// Expects every line, with its line end, somewhere in the text.
inline void ExpectDumpLines(const std::string& text, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << "\n" << text;
}

}  // namespace kvdump_test
