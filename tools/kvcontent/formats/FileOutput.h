#pragma once
// Writing generated files through the platform's file calls. Every path is a Windows path
// (relative to the calling thread's folder or absolute), so the generator never opens a native
// path itself and tests can point it anywhere a TempInstallTree lies.
#include <string>
#include <string_view>

namespace formats {

// Creates szFolder and every missing folder above it. A folder that exists already is fine.
// Returns false, with strError naming the folder and the system's reason, when a part of the
// path is a file or a folder cannot be made.
[[nodiscard]] bool CreateFolderTree(const std::string& strFolder, std::string& strError);

// Writes bytes to strPath, replacing the file; its folder must exist. Returns false, with
// strError naming the path and the system's reason (for example "No space left on device"), when
// the file cannot be created or any byte cannot be written or flushed. A file that failed half
// way is deleted again (a plain file only, never a device), so no half-written file is left that
// looks complete.
[[nodiscard]] bool WriteFileBytes(const std::string& strPath, std::string_view bytes, std::string& strError);

}  // namespace formats
