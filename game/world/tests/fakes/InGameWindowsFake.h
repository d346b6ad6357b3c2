#pragma once
// Recording stand-ins of the two in-game windows the level clear and the game keys call by name
// (the heads-up display, HudWndFake.cpp, and the score board, ScoreBoardWndFake.cpp), for test
// programs about update passes, level loading and unit glue that link the window base's stand-in
// in place of the toolkit. Each call is recorded in call order as "<Window>::<operation>" with
// its arguments: "HudWnd::AddMessageLine <text> <r> <g> <b>", "HudWnd::SetAnnouncement <index>",
// "HudWnd::ClearLists", "HudWnd::ResetRoundValues", "ScoreBoardWnd::SetState <state>". The state
// changes reach the window base, so IsVisible answers as the real windows' would. A program that
// links the real in-game screens takes neither. Main thread only.
#include <string>
#include <vector>

namespace window_fakes {

// The calls so far; Reset forgets them.
std::vector<std::string> Calls();
void Record(std::string call);
void Reset();

}  // namespace window_fakes
