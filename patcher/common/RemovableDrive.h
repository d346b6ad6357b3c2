#pragma once
// Whether the drive of a path is a removable drive (a floppy or a memory stick). On Linux the
// layer maps drives to folders and knows no removable ones: always false, so a split archive is
// always read as numbered files beside the last volume.
[[nodiscard]] bool IsRemovableDrive(const char* lpszPath) noexcept;
