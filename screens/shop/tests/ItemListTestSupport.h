#pragma once
// What the item list's tests share: the lobby's fixture against the local test servers with the
// demo item table (its weapons and vehicles carry the list flag and its weapon columns name the
// sub-categories), the item list screen and its three boxes made without a device and set as the
// client's globals, and entries written into the table as the 0x7700 answers write them.
#include <kv/base/Win32Types.h>

#include <string>

#include "net/handlers/ItemList.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "screens/shop/AnnounceDlg.h"
#include "screens/shop/ItemListCreateDlg.h"
#include "screens/shop/ItemListDlg.h"
#include "screens/shop/ItemListJoinDlg.h"

namespace item_list_test {

class CItemListFixture : public lobby_test::CLobbyServerFixture {
protected:
    static constexpr int kLeft = 674;
    static constexpr int kTop = 59;

    void SetUp() override;
    void TearDown() override;

    // Table row nRow used by an entry: number 1000 + row, index nRow, title "title<row>", the code
    // and item index, cost 10 x row, password when bLocked.
    static void PutEntry(int nRow, const char* szCode, int nItemIndex, bool bLocked = false);
    // A frame of the screen, then a left press at its point (relative to its corner).
    int PressAt(int x, int y);
    // The combo box's choice as a click on its line would make it: the selection and the screen's
    // notification.
    void Choose(int nCombo, int nLine);
    // The lines of a combo box's list, joined with "|".
    std::string Lines(int nCombo);

    CItemListDlg m_screen;
    CItemListJoinDlg m_join;
    CAnnounceDlg m_announce;
    CItemListCreateDlg m_create;
};

}  // namespace item_list_test
