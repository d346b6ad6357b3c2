// The load timers: one entry per measured step, and a report that logs them with their total and
// then forgets them.
#include "game/loading/LoadTimer.h"
#include "game/loading/tests/LoadingTestSupport.h"

#include <kv/testing/FakeClock.h>

#include <gtest/gtest.h>

namespace {

using loading_test::LogWindow;

// Time moves only through AdvanceMs, so the texts can be compared exactly: 1500 ms is logged as
// 1.500000 and 250 ms as 0.250000. The step with an empty name and no time still makes an entry.
TEST(LoadTimer, StepsBecomeEntriesAndTheReportLogsThemWithTheirTotalThenForgetsThem) {
    // Must exist before Report runs, since it installs itself as the main window that receives the
    // log lines.
    LogWindow window;
    platform::testing::FakeClock clock(1000u * 1000000u);
    LoadTimer timer;
    struct Step {
        const char* szName;
        unsigned nMs;
    };
    for (const Step& step : {Step{"ReadTerrain", 1500}, Step{"ReadObject", 250}, Step{"", 0}}) {
        timer.Start(step.szName);
        clock.AdvanceMs(step.nMs);
        timer.Stop();
    }
    ASSERT_EQ(timer.Entries().size(), 3u);
    EXPECT_STREQ(timer.Entries()[0]->text, "[DataLoading ReadTerrain] : 1.500000 Sec");
    EXPECT_FLOAT_EQ(timer.Entries()[0]->fElapsedMs, 1500.0f);
    EXPECT_STREQ(timer.Entries()[1]->text, "[DataLoading ReadObject] : 0.250000 Sec");
    EXPECT_STREQ(timer.Entries()[2]->text, "[DataLoading ] : 0.000000 Sec");

    timer.Report("ReadLevelData");
    // The total is 1500 + 250 + 0 = 1750 ms, logged as 1.750000 between the steps and the end
    // line.
    const std::vector<std::string> expected = {
        "LoadTimer Report Start(ReadLevelData)",   "[DataLoading ReadTerrain] : 1.500000 Sec",
        "[DataLoading ReadObject] : 0.250000 Sec", "[DataLoading ] : 0.000000 Sec",
        "[Total Loading Time : 1.750000 ]",        "LoadTimer Report End(ReadLevelData)"};
    EXPECT_EQ(LogWindow::Texts(), expected);
    for (const auto& line : LogWindow::Seen()) EXPECT_EQ(line.channel, 0x8C8) << line.text;
    EXPECT_TRUE(timer.Entries().empty());

    // A report with nothing measured logs a total of 0 between its two lines.
    timer.Report("LoadEngineData");
    const std::vector<std::string> all = LogWindow::Texts();
    ASSERT_EQ(all.size(), expected.size() + 3);
    // The window keeps the six lines of the first report, so the comparison starts after them and
    // covers the three new ones.
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(expected.size()), all.end()),
              (std::vector<std::string>{"LoadTimer Report Start(LoadEngineData)",
                                        "[Total Loading Time : 0.000000 ]",
                                        "LoadTimer Report End(LoadEngineData)"}));
}

// The 13 characters of "[DataLoading " leave room for 242 of the 600 letters; the closing bracket
// and the time are cut away.
TEST(LoadTimer, AVeryLongStepNameIsCutNotOverrun) {
    LogWindow window;
    platform::testing::FakeClock clock;
    LoadTimer timer;
    const std::string strLong(600, 'x');
    timer.Start(strLong.c_str());
    timer.Stop();
    ASSERT_EQ(timer.Entries().size(), 1u);
    const std::string text = timer.Entries()[0]->text;
    EXPECT_EQ(text.size(), 255u);  // the entry's text field holds 255 characters
    EXPECT_EQ(text.rfind("[DataLoading xxx", 0), 0u);
}

}  // namespace
