#pragma once
// Whether a path inside a folder by name also stays inside it on disk, where symbolic links may
// lead elsewhere: for code that writes at names it did not choose (extraction of patch archives).
namespace platform::fs {

// True when the deepest part of szPath that exists (szPath itself, or the folder that will hold
// what is made for it) lies strictly inside szFolder's real location, or is that location with
// szPath not yet existing, once every symbolic link on the way, szPath's own included, is followed.
// Both are Windows paths relative to the calling thread's directory, matched ignoring case. False
// when szFolder is missing, a path is refused, or a link on the way leads nowhere. Judge the name
// first with IsInside (kv/fs/Path.h): this call looks only at the disk.
[[nodiscard]] bool IsReachedInside(const char* szFolder, const char* szPath);

}  // namespace platform::fs
