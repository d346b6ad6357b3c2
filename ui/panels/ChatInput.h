#pragma once
// Typed chat lines: every line the player enters in the room list, the room lobby or a game ends
// in UI::SendChat, which turns it into a whisper, a chat command or a filtered chat message with
// the player's nickname for the lobby server. The input boxes cycle the line's whisper partner
// through the three most recent ones (g_WhisperNames). UI::AddChatLine and UI::AddWhisperName,
// which the incoming chat uses too, are declared in net/services/LobbyScreens.h.
//
// Main thread only. Lines are code-page bytes of any length and content; none is ever used as a
// format, and none is traced or logged.
#include <cstddef>

namespace UI {

// The chat kinds the callers pass: the room list passes kChatKindChannel while its channel mode
// is 2, the room lobby kChatKindAll, the heads-up display its chat mode (all or team).
inline constexpr int kChatKindAll = 0;
inline constexpr int kChatKindTeam = 1;
inline constexpr int kChatKindChannel = 2;

// A line of this many bytes or more is never a chat command.
inline constexpr int kChatCommandLimit = 64;

// Sends or handles one typed line: a line starting with '"' is a whisper to the word after it,
// one starting with '!' is dropped, a chat command runs, anything else goes out as chat (a line
// of more than 1023 bytes is cut first). 0 without a session (g_pClientSession) or for a whisper
// that is refused (no message, or a name shorter than 3 or longer than 63 bytes; nothing is sent
// or shown then); otherwise 1, also when the request itself refuses the message (100 characters
// or more with the nickname in front).
int SendChat(const char* szLine, int nKind);

// 1 when the line is a chat command (run, or swallowed where the command does not act), 0 when
// it is chat. The command word is the line's first word; aliases are the current language's texts.
int ProcessChatCommand(const char* szLine);

// For a whisper line ('"', a name, a blank, the message): the name becomes the next (or previous)
// recent partner, or the most recent one when the name is no partner. 1 when the line was
// rewritten; 0 when it is no whisper line, no other partner is recorded (Next only) or the
// rewritten line would not fit its nLineBytes.
int NextWhisperName(char* szLine, std::size_t nLineBytes);
int PrevWhisperName(char* szLine, std::size_t nLineBytes);

}  // namespace UI
