#pragma once
// The soldiers' thread rule: after construction, the soldiers and their list belong to the thread
// that runs the frame. The level loading thread builds the soldiers of the occupied slots
// (CharData::AllocHandle) while the frame leaves them alone; every other entry checks the rule
// with KV_ASSERT_THREAD(soldier::MainThread()).
#include <kv/base/ThreadRole.h>

namespace soldier {

// The thread that ran the program's start (the role is a file-level object made before main).
[[nodiscard]] const platform::ThreadRole& MainThread();

}  // namespace soldier
