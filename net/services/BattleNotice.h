#pragma once
// What the lobby handlers ask of the in-game notice: a server notice that reaches a player in the
// middle of a battle also slides in over the battle (CSlideNoticeWnd), where the system message
// lines go by quickly. The in-game screens define it; the network tests link recording fakes.
//
// Main thread only. The text is code-page bytes.

namespace LobbyScreens {

// CSlideNoticeWnd::ShowNotice: the text placed right of the screen, sliding in, shown.
void ShowBattleNotice(const char* szText);

}  // namespace LobbyScreens
