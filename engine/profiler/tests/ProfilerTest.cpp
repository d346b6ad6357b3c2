/*
 * Drives the profiler through its public calls and checks the tree, times, iterator, stray Ends
 * and thread rule. The tests share one process-wide tree whose nodes stay after a section closes,
 * so they name their sections by pointers of their own and leave the root current. A FakeClock
 * moves time by fixed steps, which makes the expected microseconds exact, and Dump turns a subtree
 * into one string to compare. Handlers that a test installs count into the two counters below and
 * are taken off again before it ends.
 */
#include "engine/profiler/Profiler.h"
#include "engine/profiler/ProfilerIterator.h"
#include "engine/profiler/ProfilerNode.h"
#include "engine/profiler/ProfilerScope.h"

#include <kv/base/ThreadRole.h>
#include <kv/testing/FakeClock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

// The children of pNode, newest first, as "name(calls,microseconds)[children]".
std::string Dump(CProfilerNode* pNode) {
    std::string out;
    for (CProfilerIterator it(pNode); !it.IsEnd(); it.GoNext()) {
        CProfilerNode* p = it.GetCurrent();
        // Rounding hides the float error of the seconds: 3 ms is stored as about 0.003f and prints
        // as 3000.
        out += std::string(p->GetName()) + "(" + std::to_string(p->GetCalls()) + "," +
               std::to_string(std::lround(p->GetTotalTime() * 1e6f)) + ")";
        if (p->GetChild() != nullptr) out += "[" + Dump(p) + "]";
    }
    return out;
}

// Matches by pointer like FindOrAddChild, so the caller must pass the very array it gave to Begin;
// an equal text elsewhere gives null.
CProfilerNode* FindChild(CProfilerNode* pParent, const char* szName) {
    for (CProfilerNode* p = pParent->GetChild(); p != nullptr; p = p->GetSibling())
        if (p->GetName() == szName) return p;
    return nullptr;
}

// A step of a profiling script: Begin of name n, End, or the clock moved on by n milliseconds.
struct Step {
    char op;  // 'B', 'E' or 'T'
    // An index into Case::szNames for 'B', milliseconds for 'T', not used for 'E'.
    int n;
};

struct Case {
    const char* szWhat;
    std::vector<Step> steps;
    const char* szExpect;  // the tree below the case's own top section
    // Storage of the section names: each case's arrays are objects of their own, so no two cases
    // (and no two equal texts of one case) share a pointer.
    char szNames[3][4];
};

// Atomic because a handler may count on a worker thread while the test itself runs on the main
// one.
std::atomic<int> s_nStrayEnds{0};
std::atomic<int> s_nThreadFailures{0};

}  // namespace

TEST(Profiler, TreeFollowsTheNestingOfNamePointers) {
    platform::testing::FakeClock clock;
    // The third case traced: the outer pair spans 1 + 2 + 4 = 7 ms, and the inner pair adds a call
    // but no time of its own, hence A(2,7000). In the second, S hangs below both P and Q and keeps
    // 1 ms and 3 ms apart.
    Case cases[] = {
        {"equal texts in two objects are two sections",
         {{'B', 0}, {'T', 1}, {'E', 0}, {'B', 1}, {'T', 2}, {'E', 0}},
         "x(1,2000)x(1,1000)",
         {"x", "x", ""}},
        {"one section under two parents has two nodes",
         {{'B', 0}, {'B', 2}, {'T', 1}, {'E', 0}, {'E', 0}, {'B', 1}, {'B', 2}, {'T', 3}, {'E', 0}, {'E', 0}},
         "Q(1,3000)[S(1,3000)]P(1,1000)[S(1,1000)]",
         {"P", "Q", "S"}},
        {"a Begin of the current section counts a call and times only the outer pair",
         {{'B', 0}, {'T', 1}, {'B', 0}, {'T', 2}, {'E', 0}, {'T', 4}, {'E', 0}},
         "A(2,7000)",
         {"A", "", ""}},
        {"the same name below another section is a new node",
         {{'B', 0}, {'B', 1}, {'B', 0}, {'T', 1}, {'E', 0}, {'E', 0}, {'E', 0}},
         "A(1,1000)[B(1,1000)[A(1,1000)]]",
         {"A", "B", ""}},
        {"calls of one section in a row add up",
         {{'B', 0}, {'T', 1}, {'E', 0}, {'B', 0}, {'T', 2}, {'E', 0}},
         "A(2,3000)",
         {"A", "", ""}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        const char* szTop = c.szWhat;  // a pointer no other case uses
        CProfiler::Begin(szTop);
        // The node stays in the tree after its End, so it can still be dumped once the section is
        // closed.
        CProfilerNode* pTop = CProfiler::GetCurrent();
        for (const Step& s : c.steps) {
            if (s.op == 'B') CProfiler::Begin(c.szNames[s.n]);
            if (s.op == 'E') CProfiler::End();
            if (s.op == 'T') clock.AdvanceMs(static_cast<uint64_t>(s.n));
        }
        // The steps of a case must balance; a missing 'E' would show here, before the top section
        // is closed.
        EXPECT_EQ(CProfiler::GetCurrent(), pTop);
        CProfiler::End();
        EXPECT_EQ(CProfiler::GetCurrent(), CProfiler::GetRoot());
        EXPECT_EQ(Dump(pTop), c.szExpect);
    }
}

TEST(Profiler, ResetZeroesCountsAndKeepsTheTree) {
    platform::testing::FakeClock clock;
    static const char kFrame[] = "Frame", kA[] = "A", kB[] = "B", kC[] = "C";
    // Earlier tests leave nodes and counts behind; the reset makes the frame count and the time
    // start from 0 here.
    CProfiler::Reset();
    {
        CProfilerScope frame(kFrame);
        // The inner scope closes at the end of each pass, so A, B and C become siblings under
        // Frame instead of nesting.
        for (const char* szName : {kA, kB, kC}) {
            CProfilerScope section(szName);
            clock.AdvanceMs(5);
        }
    }
    CProfiler::CountFrame();
    CProfiler::CountFrame();
    CProfilerNode* pFrame = FindChild(CProfiler::GetRoot(), kFrame);
    ASSERT_NE(pFrame, nullptr);
    // The first section seen under a parent comes last.
    EXPECT_EQ(Dump(pFrame), "C(1,5000)B(1,5000)A(1,5000)");
    EXPECT_EQ(CProfiler::GetFrameCount(), 2);
    // Three sections of 5 ms each: 15 ms since the reset.
    EXPECT_FLOAT_EQ(CProfiler::GetTimeSinceReset(), 0.015f);

    CProfiler::Reset();
    EXPECT_EQ(Dump(pFrame), "C(0,0)B(0,0)A(0,0)");
    // Dump prints only what lies below its node, so Frame's own count needs a check of its own.
    EXPECT_EQ(pFrame->GetCalls(), 0);
    EXPECT_EQ(CProfiler::GetFrameCount(), 0);
    EXPECT_EQ(CProfiler::GetTimeSinceReset(), 0.0f);
    clock.AdvanceMs(250);
    EXPECT_FLOAT_EQ(CProfiler::GetTimeSinceReset(), 0.25f);

    // A section open across a reset counts nothing for the interval it was open in.
    CProfiler::Begin(kFrame);
    clock.AdvanceMs(3);
    CProfiler::Reset();
    clock.AdvanceMs(3);
    // 3 ms passed before the reset and 3 ms after it. The reset zeroed the call count, which makes
    // Leave skip the sum, but kept the depth, so this End still closes the section.
    CProfiler::End();
    EXPECT_EQ(pFrame->GetTotalTime(), 0.0f);
    EXPECT_EQ(CProfiler::GetCurrent(), CProfiler::GetRoot());
}

// Builds Top with A, which holds Inner, and then B. The newest child comes first, so B is child 0
// and A is child 1.
TEST(Profiler, IteratorStepsDownAndUp) {
    static const char kTop[] = "Top", kA[] = "A", kB[] = "B", kInner[] = "Inner";
    CProfiler::Begin(kTop);
    CProfiler::Begin(kA);
    CProfiler::Begin(kInner);
    CProfiler::End();
    CProfiler::End();
    CProfiler::Begin(kB);
    CProfiler::End();
    CProfiler::End();
    CProfilerNode* pTop = FindChild(CProfiler::GetRoot(), kTop);
    ASSERT_NE(pTop, nullptr);

    CProfilerIterator it(pTop);
    ASSERT_FALSE(it.IsEnd());
    EXPECT_EQ(it.GetCurrent()->GetName(), kB);
    it.GoNext();
    EXPECT_EQ(it.GetCurrent()->GetName(), kA);
    it.GoNext();
    EXPECT_TRUE(it.IsEnd());
    it.GoNext();  // stays at the end
    EXPECT_TRUE(it.IsEnd());

    // Past the last child: the iterator is at the end and the parent does not move.
    it.EnterChild(2);
    EXPECT_TRUE(it.IsEnd());
    EXPECT_EQ(it.GetParent(), pTop);

    // The index counts from the parent's first child, not from the iterator's position: it stands
    // at the end here and still finds A.
    it.EnterChild(1);  // A, the older child
    EXPECT_EQ(it.GetParent()->GetName(), kA);
    ASSERT_FALSE(it.IsEnd());
    EXPECT_EQ(it.GetCurrent()->GetName(), kInner);

    // Coming back up lands on B, the first child, not on A, which it came out of.
    it.EnterParent();
    EXPECT_EQ(it.GetParent(), pTop);
    EXPECT_EQ(it.GetCurrent()->GetName(), kB);

    CProfilerIterator atRoot(CProfiler::GetRoot());
    atRoot.EnterParent();  // the root has no parent: it stays
    EXPECT_EQ(atRoot.GetParent(), CProfiler::GetRoot());
    // Top from above hangs under the root, so there is a first child to stand on.
    EXPECT_FALSE(atRoot.IsEnd());
}

TEST(Profiler, StrayEndAtTheRootKeepsTheRootCurrent) {
    CProfiler::SetStrayEndHandlerForTests([] { s_nStrayEnds.fetch_add(1); });
    static const char kA[] = "A";
    CProfiler::Begin(kA);
    CProfiler::End();
    EXPECT_EQ(s_nStrayEnds.load(), 0);
    // Only the root is open now, so both of these Ends are stray and the counter goes from 0 to 2.
    CProfiler::End();
    CProfiler::End();
    EXPECT_EQ(CProfiler::GetCurrent(), CProfiler::GetRoot());
    EXPECT_EQ(s_nStrayEnds.load(), 2);
    // The profiler still works after the stray End.
    CProfiler::Begin(kA);
    EXPECT_EQ(CProfiler::GetCurrent()->GetName(), kA);
    CProfiler::End();
    EXPECT_EQ(CProfiler::GetCurrent(), CProfiler::GetRoot());
    CProfiler::SetStrayEndHandlerForTests(nullptr);
}

TEST(Profiler, SectionFromAnotherThreadIsReported) {
    platform::SetThreadRoleFailureHandler(
        [](const char*, const char*, int) { s_nThreadFailures.fetch_add(1); });
    static const char kWorker[] = "Worker";
    std::thread worker([] {
        CProfiler::Begin(kWorker);
        CProfiler::End();
    });
    // The join makes sure that both calls of the worker have reported before the counter is read.
    worker.join();
    platform::SetThreadRoleFailureHandler(nullptr);
    // One report for the Begin and one for the End.
    EXPECT_EQ(s_nThreadFailures.load(), 2);

    s_nThreadFailures = 0;
    platform::SetThreadRoleFailureHandler(
        [](const char*, const char*, int) { s_nThreadFailures.fetch_add(1); });
    CProfiler::Begin(kWorker);  // the main thread is fine
    CProfiler::End();
    platform::SetThreadRoleFailureHandler(nullptr);
    EXPECT_EQ(s_nThreadFailures.load(), 0);
}

TEST(Profiler, AScopeOnAnotherThreadRunsUnprofiledAndLeavesTheTreeAlone) {
    platform::SetThreadRoleFailureHandler(
        [](const char*, const char*, int) { s_nThreadFailures.fetch_add(1); });
    // The counter is shared with the test above, so it starts again from 0.
    s_nThreadFailures = 0;
    static const char kLoader[] = "LoaderQuery";
    CProfilerNode* const pBefore = CProfiler::GetCurrent();
    bool bRan = false;
    // The lambda holds references to locals of this test; the join below ends the thread before
    // they go and makes bRan readable here.
    std::thread worker([&] {
        EXPECT_FALSE(CProfiler::IsProfilerThread());
        CProfilerScope sample(kLoader);
        bRan = true;
    });
    worker.join();
    platform::SetThreadRoleFailureHandler(nullptr);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(s_nThreadFailures.load(), 0);
    EXPECT_EQ(CProfiler::GetCurrent(), pBefore);
    // A section opened by the worker would carry this very pointer as its name, so comparing
    // pointers is enough.
    for (CProfilerNode* p = CProfiler::GetRoot()->GetChild(); p; p = p->GetSibling())
        EXPECT_NE(p->GetName(), kLoader) << "no section was added for the other thread";

    // On the main thread the same scope opens and closes its section.
    EXPECT_TRUE(CProfiler::IsProfilerThread());
    {
        CProfilerScope sample(kLoader);
        EXPECT_EQ(CProfiler::GetCurrent()->GetName(), kLoader);
    }
    EXPECT_EQ(CProfiler::GetCurrent(), pBefore);
}
