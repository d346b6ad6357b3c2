#pragma once
// What the chat functions share: the words of a typed line as the C library's "%s" reads them,
// names compared without regard to case, and where a chat line goes (a game, the room lobby).
// Lines are code-page bytes: white space is ASCII and never the second byte of a double-byte
// character, so words split safely, and case folding touches single-byte letters only.
#include <cstddef>
#include <string_view>

namespace ChatSupport {

// The most bytes a whisper partner's name keeps (g_WhisperNames holds 64 with the terminator).
inline constexpr std::size_t kWhisperNameMax = 63;

// The first word of szText: white space (blank, tab, line feed, vertical tab, form feed, carriage
// return) skipped, then every byte up to the next white space or the end. The view points into
// szText, at its end when there is no word.
[[nodiscard]] std::string_view FirstWord(const char* szText);
// The text after a word that FirstWord found and one further character (the separator); the
// terminator when the word ends the text.
[[nodiscard]] const char* AfterWord(std::string_view word);
// Equal byte for byte, except that single-byte ASCII letters match in either case.
[[nodiscard]] bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// A decimal number as "%d" reads it (white space, a sign, digits); 0 when there is none, and a
// value past the int range is held at its end.
[[nodiscard]] int ReadNumber(const char* szText);

// A level is loaded (g_bLevelLoaded).
[[nodiscard]] bool IsInGame();
// The room lobby screen exists and is shown.
[[nodiscard]] bool IsRoomLobbyVisible();

}  // namespace ChatSupport
