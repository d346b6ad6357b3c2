#pragma once
// The demo installation for tests. Every test case runs in a process of its own, so a suite that
// writes the whole tree in its set-up writes it once per case; the test run instead writes one
// copy before its cases start (the ctest fixture "test_content" runs kvcontent into the folder
// KV_TEST_DEMO_TREE names, a link to a tree named after the generator) and each case copies it into
// its own throw-away tree. The copy is the case's own: what a case writes into its installation
// reaches no other case.
#include <string>

namespace kvcontent {

// Puts below strWinRoot (a Windows path) the files WriteContentTree writes there: a copy of the
// folder KV_TEST_DEMO_TREE names when that folder exists, otherwise (a test program run by hand)
// written afresh by WriteContentTree. Files already below strWinRoot that the tree also holds are
// replaced, others are left. Returns true only when the whole tree is in place; otherwise false
// with strError naming the paths and the system's reason.
[[nodiscard]] bool PlaceContentTree(const std::string& strWinRoot, std::string& strError);

}  // namespace kvcontent
