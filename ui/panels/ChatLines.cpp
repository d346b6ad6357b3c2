/*
 * Sends one coloured line to the first screen that is up, trying the game, the room lobby and the
 * room list in that order; otherwise the line is dropped.
 */
#include <kv/base/ThreadRole.h>

#include "net/services/LobbyScreens.h"
#include "ui/panels/ChatSupport.h"
#include "ui/panels/services/ChatScreens.h"
#include "ui/toolkit/GUIThread.h"

void UI::AddChatLine(const char* szText, int r, int g, int b, int nFlag) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    const char* szShown = szText != nullptr ? szText : "";
    if (ChatSupport::IsInGame()) {
        // Only the in-game display receives nFlag.
        ChatScreens::AddHudChat(szShown, r, g, b, nFlag);
    } else if (ChatSupport::IsRoomLobbyVisible()) {
        LobbyScreens::AddRoomLobbyChat(szShown, r, g, b);
    } else if (ChatScreens::IsRoomListVisible()) {
        ChatScreens::AddRoomListChat(szShown, r, g, b);
    }
}
