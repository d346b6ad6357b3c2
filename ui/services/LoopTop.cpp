/*
 * Runs work at once outside a loop pass, and queues it while a CLoopPass lives. The pass depth
 * decides which, so nested passes hold the queue until the outermost has ended.
 */
#include "ui/services/LoopTop.h"

#include <deque>
#include <utility>

namespace {

int s_nPassDepth = 0;

std::deque<std::function<void()>>& Tasks() {
    static std::deque<std::function<void()>> s_tasks;
    return s_tasks;
}

}  // namespace

void RunAtLoopTop(std::function<void()> task) {
    // An empty function is dropped here, since calling one would throw.
    if (!task) return;
    if (s_nPassDepth == 0) {
        task();
        return;
    }
    Tasks().push_back(std::move(task));
}

void RunLoopTopTasks() {
    if (s_nPassDepth != 0) return;
    std::deque<std::function<void()>>& tasks = Tasks();
    while (!tasks.empty()) {
        // Taken out first: the task may ask for more, which then run at once.
        const std::function<void()> task = std::move(tasks.front());
        tasks.pop_front();
        task();
    }
}

bool IsLoopPassRunning() {
    return s_nPassDepth != 0;
}

CLoopPass::CLoopPass() {
    ++s_nPassDepth;
}

CLoopPass::~CLoopPass() {
    --s_nPassDepth;
}
