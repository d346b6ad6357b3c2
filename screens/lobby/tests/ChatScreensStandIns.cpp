// The chat input's screens that these tests do not have: no room list is visible (its line goes
// nowhere), invitations are accepted and the heads-up display's chat shows nothing. Weak: a screen
// of this library that defines one takes its place.
#include "ui/panels/services/ChatScreens.h"

[[gnu::weak]] bool ChatScreens::IsRoomListVisible() {
    return false;
}
[[gnu::weak]] void ChatScreens::AddRoomListChat(const char*, int, int, int) {}
[[gnu::weak]] int ChatScreens::GetInvitationAccept() {
    return 1;
}
[[gnu::weak]] void ChatScreens::SetInvitationAccept(int) {}
[[gnu::weak]] void ChatScreens::AddHudChat(const char*, int, int, int, int) {}
