// The nickname and code input boxes on the recording renderer, without a server: the nickname
// rule's refusals and what stays of the box, the item mode without an entry to send for, the reload
// back to mode 0, and the code box's empty input and missing session. What goes out on the wire is
// checked against the local servers (NickCodeOnServerTest.cpp).
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <string>

#include "engine/script/Script.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/ChangeNickDlg.h"
#include "screens/lobby/CodeInputDlg.h"
#include "screens/lobby/tests/InventorySelectionFake.h"
#include "screens/lobby/tests/LobbyTestSupport.h"

namespace {

using lobby_test::Going;
using lobby_test::Staying;
using lobby_test::TextOf;

class NickCodeBoxesTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        ASSERT_STREQ(RunScriptString("m347 = 'Choose a name' m348 = 'Not a name' m948 = 'Type the code'"),
                     "::PROCESS SUCCESS");
        lobby_test::SetSelectedItemIndex(-1);
        g_pClientSession = nullptr;
        g_pAuthConnection = nullptr;
        ASSERT_EQ(m_nick.Create(nullptr), 1);
        m_nick.SetStateImmediate(CGUIWindow::kStateHidden);
        ASSERT_EQ(m_code.Create(nullptr), 1);
        m_code.SetStateImmediate(CGUIWindow::kStateHidden);
    }
    void TearDown() override {
        delete g_pClientSession;
        g_pClientSession = nullptr;
        lobby_test::SetSelectedItemIndex(-1);
        LobbyBoxFixture::TearDown();
    }

    // The name typed into the shown box and OK pressed.
    void TypeAndOk(const std::string& name) {
        m_nick.SetStateImmediate(CGUIWindow::kStateShown);
        (void)m_nick.GetNameInput().SetEditText(name.c_str());
        (void)m_nick.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    }

    CChangeNickDlg m_nick;
    CCodeInputDlg m_code;
};

TEST_F(NickCodeBoxesTest, TheNicknameRuleDecidesWhetherTheBoxGoes) {
    struct Case {
        const char* szWhat;
        std::string name;
        bool bAccepted;
    };
    const Case cases[] = {
        {"3 bytes", "abc", false},
        {"4 letters", "abcd", true},
        {"16 letters", "abcdefghijklmnop", true},
        {"17 bytes", "abcdefghijklmnopq", false},
        {"a space", "ab cd", false},
        {"punctuation", "abc!", false},
        {"letters and digits", "Walk3r", true},
        {"two Hangul syllables", "\xB0\xA1\xC8\xFE", true},
        {"a pair outside the syllables",
         "\xA1\xA1"
         "abcd",
         false},
        {"a lone lead byte at the end", "abcd\xB0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        (void)m_nick.GetTextControl().SetText("Choose a name");
        TypeAndOk(c.name);
        if (c.bAccepted) {
            // Mode 0 without an authentication connection: nothing to send it on, and the box goes.
            EXPECT_TRUE(Going(m_nick));
            EXPECT_EQ(TextOf(m_nick.GetTextControl()), "Choose a name");
        } else {
            EXPECT_TRUE(Staying(m_nick)) << "the box stays for another try";
            EXPECT_EQ(TextOf(m_nick.GetTextControl()), "Not a name");
            EXPECT_EQ(TextOf(m_nick.GetNameInput()), "") << "the refused name is emptied";
        }
    }
}

// Enter in the focused box does what OK does, with the same rule, and is used up there; without
// the box's focus (the login box behind it has it) Enter leaves the box as it is.
TEST_F(NickCodeBoxesTest, EnterInTheFocusedBoxIsOk) {
    const struct {
        const char* szWhat;
        const char* szName;
        bool bFocused;
        int nResult;
        bool bGoes;
        const char* szText;
    } cases[] = {
        {"a name the rule takes", "Walk3r", true, 2, true, "Choose a name"},
        {"a name the rule refuses", "ab!", true, 2, false, "Not a name"},
        {"without the focus", "Walk3r", false, 1, false, "Choose a name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        (void)m_nick.GetTextControl().SetText("Choose a name");
        m_nick.SetStateImmediate(CGUIWindow::kStateShown);
        (void)m_nick.SetFocus(c.bFocused);
        (void)m_nick.GetNameInput().SetEditText(c.szName);
        EXPECT_EQ(m_nick.MsgProc(WM_KEYDOWN, VK_RETURN, 0) == 2 ? 2 : 1, c.nResult);
        EXPECT_EQ(Going(m_nick), c.bGoes);
        EXPECT_EQ(TextOf(m_nick.GetTextControl()), c.szText);
    }
}

TEST_F(NickCodeBoxesTest, ItemModeWithoutAnEntrySendsNothingAndKeepsTheBox) {
    m_nick.OpenForItem("Use the name change");
    EXPECT_EQ(m_nick.GetMode(), CChangeNickDlg::kModeItem);
    EXPECT_TRUE(Staying(m_nick));
    EXPECT_EQ(TextOf(m_nick.GetTextControl()), "Use the name change");

    struct Case {
        const char* szWhat;
        bool bSession;
        int nIndex;
    };
    // The session's list of other items is empty.
    const Case cases[] = {{"no session", false, 0},
                          {"nothing selected", true, -1},
                          {"an index past the list", true, 0},
                          {"an index past the table", true, kListedItems}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        if (c.bSession && g_pClientSession == nullptr) g_pClientSession = new CClientSession();
        lobby_test::SetSelectedItemIndex(c.nIndex);
        (void)m_nick.GetTextControl().SetText("Use the name change");
        TypeAndOk("Renamed1");
        EXPECT_TRUE(Staying(m_nick));
        EXPECT_EQ(TextOf(m_nick.GetTextControl()), "Not a name");
        EXPECT_EQ(m_nick.GetMode(), CChangeNickDlg::kModeItem);
    }
}

TEST_F(NickCodeBoxesTest, CancelCloseAndAReloadEndTheItemMode) {
    for (int nId : {CBaseDlg::kCancelId, CBaseDlg::kCloseButtonId}) {
        m_nick.OpenForItem(nullptr);
        (void)m_nick.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0);
        EXPECT_TRUE(Going(m_nick)) << nId;
    }
    EXPECT_EQ(m_nick.GetMode(), CChangeNickDlg::kModeItem) << "hiding keeps the mode";
    (void)m_nick.GetTextControl().SetText("Nickname taken");
    m_nick.LoadTextures(nullptr);
    EXPECT_EQ(m_nick.GetMode(), CChangeNickDlg::kModeAuthentication);
    EXPECT_EQ(TextOf(m_nick.GetTextControl()), "Choose a name");
    // The login answer's opening leaves the mode as it is.
    m_nick.Open("Please choose");
    EXPECT_EQ(m_nick.GetMode(), CChangeNickDlg::kModeAuthentication);
    EXPECT_EQ(TextOf(m_nick.GetTextControl()), "Please choose");
}

TEST_F(NickCodeBoxesTest, TheCodeBoxStaysWithoutACodeOrASession) {
    m_code.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_code.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    EXPECT_TRUE(Staying(m_code)) << "an empty input";

    (void)m_code.GetCodeInput().SetEditText("abc1");
    (void)m_code.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    EXPECT_TRUE(Staying(m_code)) << "no session: the code is kept for another try";
    EXPECT_EQ(TextOf(m_code.GetCodeInput()), "abc1") << "the input keeps what was typed";
    EXPECT_EQ(TextOf(m_code.GetTextControl()), "Type the code");

    (void)m_code.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kCloseButtonId, 0, 0);
    EXPECT_TRUE(Going(m_code));
}

}  // namespace
