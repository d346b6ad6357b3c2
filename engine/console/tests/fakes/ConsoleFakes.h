#pragma once
// Recording stand-ins for what the console calls in the UI toolkit, the game and the soldier
// code. Test code only: the real subsystems define the same functions.
#include "engine/math/Rectangle.h"

#include <deque>
#include <string>
#include <vector>

class CRenderer;

namespace console_fakes {

struct Recorder {
    // The "/map" steps in call order: "ClearGameData", "CharData::Clear",
    // "PrepareLoadingScreen <g_szMapName at that moment>", "StartLoadingThread", and
    // "hide LevelPanel", "hide RoomLobby", "hide RoomSetting" for SetState(0) on those windows.
    std::vector<std::string> steps;
    // "Create <kind> '<text>' style=<hex> <l>,<t>,<r>,<b> parent=<console|none> id=<n>".
    std::vector<std::string> creations;
    int nAddString = 0;
    int nScrollToLast = 0;
    int nMaxLength = -1;              // the edit box's last SetMaxLength
    bool bDialogCreateFails = false;  // CGUIDialog::Create returns 0
    int nDialogMsgResult = 0;         // what CGUIDialog::MsgProc returns
    int nDialogMessages = 0;          // messages that reached CGUIDialog::MsgProc
    bool bHasBackBuffer = true;
    int nBackBufferWidth = 1024;
    int nBackBufferHeight = 768;
};

// The one recorder; Reset empties it and g_szMapName.
Recorder& Record();
void Reset();

// The lines a list box holds (the toolkit's rule: the last 100), oldest first.
std::deque<std::string> ListLines();
// The edit box's text.
std::string EditText();
void SetEditText(const std::string& text);

}  // namespace console_fakes
