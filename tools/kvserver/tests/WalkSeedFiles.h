#pragma once
// The seed files made from the walk-through's record: every one is named "walk_*", beside the
// hand-made seeds of the same folder.
#include <string>
#include <vector>

namespace kvserver::testing {

// Removes the "walk_*" seeds a previous recording left in the native folder, so a walk that
// stops sending something leaves no stale seed standing in for it.
void RemoveWalkSeeds(const char* szFolder);

// The bytes of every "walk_*" seed in the native folder (none when the folder is missing). False,
// saying which, when one cannot be read.
[[nodiscard]] bool ReadWalkSeeds(const char* szFolder, std::vector<std::string>& seeds);

}  // namespace kvserver::testing
