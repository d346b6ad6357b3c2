#pragma once
// Recording stand-ins for what the client's window procedure, main loop and system message lines
// call in the toolkit, the loading code, the physics glue and the game keys. Test code only; the
// other subsystems are the ones the program links. Main thread only.
#include <kv/base/Win32Types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CIMEInput;

namespace client_fakes {

struct CFire {
    int nSeat, nRow, nMuzzle, nShooter;
};

struct CState {
    std::vector<std::string> calls;  // "GUI::MsgProc 0x100", "OnKeyDown 65", "camera 0x100", ...
    int nGuiAnswer = 0;              // what GUI::MsgProc returns
    // Runs in GUI::MsgProc with each message, as a window's handler would (a box's wait included).
    std::function<void(UINT)> onGuiMessage;
    CIMEInput* pIme = nullptr;  // what GUI::GetIME returns
    bool bFont = false;         // the headline font exists
    // Physics: the local player's seat, whether the seat's weapon entry exists, its muzzle bytes
    // and shot counter, and every firing.
    int nLocalSeat = -1;
    bool bWeaponEntry = true;
    int nMuzzleBytes = 0;
    uint16_t nShotCounter = 0;
    std::vector<CFire> fires;
};

CState& State();
void Reset();

// The fake font's widths: 10 pixels for a single-byte character, 20 for a double-byte one and
// 1000 for '#'.
int GlyphWidth(const char* p);

}  // namespace client_fakes
