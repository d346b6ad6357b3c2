#pragma once
// Recording stand-ins for what the console's dialog calls in the UI toolkit. Test code only: the
// toolkit defines the same functions. The console's seams record through kv_services_fake.
#include "engine/math/Rectangle.h"

#include <deque>
#include <string>
#include <vector>

class CRenderer;

namespace console_fakes {

struct Recorder {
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

// The one recorder; Reset empties it, the list and the edit line.
Recorder& Record();
void Reset();

// Every line a list box was given, oldest first (the console keeps the last 100 itself).
std::deque<std::string> ListLines();
// The edit box's text.
std::string EditText();
void SetEditText(const std::string& text);

}  // namespace console_fakes
