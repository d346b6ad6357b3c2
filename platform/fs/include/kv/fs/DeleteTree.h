#pragma once
// Deleting a file or a whole folder tree without leaving a given folder: the delete that clean-up
// code uses on names it did not choose at run time (installation clean-up, old content).
namespace platform::fs {

// Deletes szPath (a Windows path, relative to the calling thread's directory, matched ignoring
// case) with everything below it, when it lies strictly inside szFolder both by name and on disk
// (no folder on the way is a link that leads out). Symbolic links are removed as links; their
// targets are never touched. True when nothing of that name is left (also when there was none);
// false when the name is not inside szFolder or something could not be removed.
[[nodiscard]] bool DeleteTreeInside(const char* szFolder, const char* szPath);

}  // namespace platform::fs
