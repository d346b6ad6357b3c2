#pragma once
// The three most recent whisper partners, most recent first, which the chat input boxes cycle
// through; an entry with an empty string is free. UI::CreateAllUI empties all three. Main thread
// only.

inline constexpr int kWhisperNameCount = 3;
inline constexpr int kWhisperNameBytes = 64;  // 63 characters and the terminator

extern char g_WhisperNames[kWhisperNameCount][kWhisperNameBytes];
