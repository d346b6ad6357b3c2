// The loading thread runs tables while the main thread looks up texts: the calls must not
// overlap on the one state, and each thread's texts must stay its own.
#include "engine/script/tests/ScriptTestSupport.h"

#include <atomic>
#include <string>
#include <thread>

namespace {

using script_test::kMissingCp949;
using ScriptThreads = script_test::ScriptFixture;

TEST_F(ScriptThreads, LookupsRunWhileAnotherThreadRunsATableFile) {
    // A table big enough that its runs overlap the main thread's lookups many times over.
    std::string table;
    for (int i = 0; i < 2000; ++i) table += "m" + std::to_string(i) + " = 'text " + std::to_string(i) + "'\n";
    ASSERT_TRUE(m_tree.WriteFile("Data/textdata_eng.lua", table));
    ASSERT_STREQ(RunScriptString("fixed = 'stays'"), "::PROCESS SUCCESS");

    // The worker starts outside the installation, so it names the table by its absolute path.
    const std::string path = m_tree.WindowsRoot() + "\\Data\\textdata_eng.lua";
    std::atomic<bool> bDone{false};
    std::atomic<int> nWorkerBad{0};
    std::thread loader([&] {
        for (int round = 0; round < 20; ++round) {
            RunScriptFile(path.c_str());
            // The worker's own kept text is never the main thread's.
            if (GetScriptString("m1999") != "text 1999") nWorkerBad.fetch_add(1);
        }
        bDone.store(true);
    });
    int nLookups = 0;
    while (!bDone.load() || nLookups < 1000) {
        const std::string text = GetScriptString("m1999");
        EXPECT_TRUE(text == "text 1999" || text == kMissingCp949) << text;
        EXPECT_EQ(GetScriptString("fixed"), "stays");
        ++nLookups;
    }
    loader.join();
    EXPECT_EQ(nWorkerBad.load(), 0);
    EXPECT_EQ(GetScriptStatus(), "::LOAD SUCCESS: \"" + path + "\"");
}

TEST_F(ScriptThreads, RunStatusBelongsToTheThreadThatRan) {
    const char* szMine = RunScriptString("a = 1");
    std::thread other([] { (void)RunScriptString("b = = 2"); });
    other.join();
    // The shared status moved on; the text handed to this thread did not.
    EXPECT_STREQ(szMine, "::PROCESS SUCCESS");
    EXPECT_EQ(GetScriptStatus(), "ERROR 'LUA_ERRSYNTAX': \"b = = 2\" has one more bad syntax");
}

}  // namespace
