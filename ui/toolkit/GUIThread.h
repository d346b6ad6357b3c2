#pragma once
// The interface's thread rule: the thread that started the window manager (GUI::Initialize; the
// thread that loaded the program before it) is the only one that may touch windows, the window
// list and the interface's textures. Toolkit code checks it with KV_ASSERT_THREAD.
#include <kv/base/ThreadRole.h>

namespace GUI {

platform::ThreadRole& GetThreadRole();

}  // namespace GUI
