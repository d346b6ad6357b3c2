#pragma once
// Dialog templates: DIALOG resources of the program's manifest, small text tables of our own.
//   # a comment
//   dialog 500 367 popup visible        width, height, then styles (popup, visible)
//   static 1000 0 0 500 367              kind, control id, x, y, width, height
//   button 1001 478 7 15 15 default      "default": the button Enter presses
// The first line that is not blank or a comment is the dialog line. A control id given twice, a
// control reaching outside the dialog, an unknown word or a number out of range makes the template
// bad, with a message that names the line.
#include <kv/base/Win32Types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform::mfc {

enum class DialogControlKind { Static, Button };

struct DialogControl {
    DialogControlKind kind = DialogControlKind::Static;
    int nID = 0;
    RECT rect{};  // in the dialog's client area
    bool bDefault = false;
};

struct DialogTemplate {
    int nWidth = 0;
    int nHeight = 0;
    DWORD dwStyle = 0;  // WS_POPUP, WS_VISIBLE
    std::vector<DialogControl> controls;
};

constexpr std::size_t kMaxDialogTemplateBytes = 64 * 1024;
constexpr std::size_t kMaxDialogControls = 256;

// False with error set ("line 4: control 1001 is given twice") for a bad template.
[[nodiscard]] bool ParseDialogTemplate(const char* pData, std::size_t nSize, DialogTemplate& out,
                                       std::string& error);

}  // namespace platform::mfc
