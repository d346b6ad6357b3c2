#pragma once
// Whole files as bytes for tests, fuzz seeds and benchmarks, through the platform's file calls:
// every path is a Windows path (relative to the calling thread's folder or absolute).
#include <string>
#include <string_view>

namespace platform::testing {

// Writes bytes to winPath, replacing the file; its folder must exist. False when the file cannot
// be created, or a byte cannot be written or flushed.
[[nodiscard]] bool WriteBytes(const std::string& winPath, std::string_view bytes);

// As WriteBytes, but the bytes go to a file beside winPath under a name of the calling thread's
// own, which is then renamed over winPath: a reader, or another test run of the same build tree
// writing the same file (the pictures left under test-output/ for review), finds the old file or
// one of the new ones whole, never a mix. False, with nothing left beside winPath, on failure.
[[nodiscard]] bool WriteBytesWhole(const std::string& winPath, std::string_view bytes);

// Reads the whole file into bytes. False, with bytes untouched, when the file cannot be opened
// or read.
[[nodiscard]] bool ReadBytes(const std::string& winPath, std::string& bytes);

}  // namespace platform::testing
