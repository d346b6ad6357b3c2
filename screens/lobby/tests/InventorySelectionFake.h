#pragma once
// What the nickname and code boxes' tests share: the inventory screen's selection as they set it,
// and the boxes' state and texts as they read them.
#include <string>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIEditBox.h"

namespace lobby_test {

// The index LobbyInventory::GetSelectedItemIndex answers (-1 none).
void SetSelectedItemIndex(int nIndex);

// Hidden, or fading out toward hidden; staying is shown and not fading out.
[[nodiscard]] inline bool Going(CBaseDlg& box) {
    return box.IsVisible() == 0 || box.GetFadeMode() == CBaseDlg::kFadeOut;
}
[[nodiscard]] inline bool Staying(CBaseDlg& box) {
    return !Going(box);
}
// The window's text.
[[nodiscard]] inline std::string TextOf(CGUIWindow& w) {
    char sz[CGUIEditBox::kMaxTextLength + 1] = {};
    (void)w.GetText(sz);
    return sz;
}

}  // namespace lobby_test
