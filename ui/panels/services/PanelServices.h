#pragma once
// What the interface panels ask of the application above them. The client defines these; the
// panels' tests and the demo link recording answers. Main thread only.
class CBaseTexture;

namespace Panels {

// The badge and guild-mark frame atlas ("UI\Temp\Clan_1.dds", 256 x 256), the application's
// second default clan mark; null before the application's device objects exist.
CBaseTexture* GetClanMarkAtlas();
// The heads-up display's chat line is active (its chat-active flag): the quick select then leaves
// the keys to it.
bool IsHudChatActive();
// The local player's nickname while the client holds a session with the server, null without one:
// the prize notice draws only then, and tells by it whether the local player is the winner.
const char* GetSessionNickname();

}  // namespace Panels
