#pragma once
// Recording stand-ins for the lobby screens the handlers call. Every call goes into
// session_fakes::Calls() as a short text: "ChatLine <r> <g> <b> <text>", "Whisper <name>",
// "RoomListChat <text>", "Announce <title>|<text>", "PrizeNotice <server>|<nick>|<prize>|<value>",
// "GameTimer <s> <m> <h>", "ClearGameTimer", "SendInterval <seconds>", "Highlight <slot> <value>",
// "RoomLobbyAfterGame", "ShowLobbyLists". GetGameRenderer() gives a renderer without a device whose debug
// lines the tests read.
class CRenderer;

namespace lobby_fakes {

CRenderer& Renderer();
// The debug lines emptied and g_ChannelType back to -1.
void Reset();

}  // namespace lobby_fakes
