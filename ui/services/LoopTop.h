#pragma once
// Work that must wait for the top of the main loop. A modal box runs the main loop inside the
// handler that opened it (a network handler, a timer, another box's button), so whatever a click
// or a received record does during the box's wait runs with that handler, and the connection
// that delivered its record, still on the stack: the handler goes on with what it held once the
// box is answered. The teardown of a session, of the authentication connection, or a whole logout
// is therefore asked for here and runs between two passes of the outermost loop, where nothing
// is on the stack that could stand on what it deletes. Main thread only.
#include <functional>

// Runs task at once when no pass of the main loop is running (start-up, shut-down, a test that
// calls a handler directly); otherwise keeps it for RunLoopTopTasks. Tasks run in the order they
// were asked for.
void RunAtLoopTop(std::function<void()> task);

// Runs the kept tasks, and those they ask for, in order. The program's loop calls it between two
// passes; called inside a pass it does nothing (the pass's callers may still stand on the work).
void RunLoopTopTasks();

// True while a pass of the main loop is running (on the stack, at any depth).
[[nodiscard]] bool IsLoopPassRunning();

// Marks one pass of the main loop as running while it lives; the loop makes one at each pass.
class CLoopPass {
public:
    CLoopPass();
    ~CLoopPass();
    CLoopPass(const CLoopPass&) = delete;
    CLoopPass& operator=(const CLoopPass&) = delete;
};
