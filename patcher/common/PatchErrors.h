#pragma once
// The codes a patch procedure leaves for its dialog, and their wording; both programs share them.

constexpr int kPatchComplete = 1;
constexpr int kPatchConnectFailed = 5000;
constexpr int kPatchDownloadFailed = 5100;
constexpr int kPatchArchiveFailed = 5200;
constexpr int kPatchOpenFailed = 5300;
constexpr int kPatchReadFailed = 5400;
constexpr int kPatchWriteFailed = 5500;

// The sentence a dialog shows for a code; "Unknown!" for a code not listed above. Never null.
[[nodiscard]] const char* GetErrorText(int nCode);
