#pragma once
// Recording stand-ins for the owners AppOwners.h names. Every call is recorded as a short text in
// call order (the function's own name, with its arguments where they matter); the answers the
// owners give are settings of this file, back to "nothing exists" after Reset. Main thread.
#include <string>
#include <vector>

namespace app_fake {

std::vector<std::string> Calls();
void Reset();

}  // namespace app_fake
