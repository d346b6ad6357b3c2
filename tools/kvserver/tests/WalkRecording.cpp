#include "tools/kvserver/tests/WalkRecording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kvserver::testing {
namespace {
// Set only while RecordWalkThrough runs the cases; the test program itself never sets it.
ReceivedTraffic* g_pRecording = nullptr;
}  // namespace

ReceivedTraffic* WalkRecording() {
    return g_pRecording;
}

bool RecordWalkThrough(const char* szProgram, ReceivedTraffic& out) {
    std::string strProgram = szProgram;
    char* args[] = {strProgram.data(), nullptr};
    int nArgs = 1;
    ::testing::InitGoogleTest(&nArgs, args);
    GTEST_FLAG_SET(brief, true);
    g_pRecording = &out;
    const int nFailed = RUN_ALL_TESTS();
    g_pRecording = nullptr;
    if (nFailed != 0) {
        std::fprintf(stderr, "%s: the walk-through failed, so its record is not written\n", szProgram);
        return false;
    }
    return true;
}

}  // namespace kvserver::testing
