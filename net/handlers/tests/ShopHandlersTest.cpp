// The purchase and item answers, the expiry notice and the member question.
#include "game/leveldata/LevelFlags.h"
#include "game/tables/ItemTable.h"
#include "game/tables/ShownItemName.h"
#include "net/handlers/tests/HandlerFixture.h"
#include "net/session/AccountRecords.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Delivers the purchase answer (0x7600), the item answer (0x7800), the expiry notice (0x7900) and
// the member question (0x7450), then checks the boxes shown and the account values stored in
// m_session. A purchase line starts with the result and then the kind, while an item line starts
// with the kind and then the result. The session is not reset between the rows of a table, so
// checks after a loop see what the last row that stored something left behind.
class ShopHandlersTest : public HandlerFixture {
protected:
    static std::string Box(const char* szId) { return "MessageBox " + T(szId); }
};

TEST_F(ShopHandlersTest, PurchaseAnswers) {
    struct Case {
        std::string line;
        std::vector<std::string> calls;
    };
    // After the result and the kind, the 3 in the fourth field marks a finished purchase, and with
    // 2 nothing is shown. The field after it is the number that kind 1112 puts in brackets, here
    // 7. The results 97030 and 0 and an empty line have no message.
    const Case cases[] = {
        {"1 1110 0 3 7 X1,X2 123456789012 ", {Box("m778")}},
        {"1 1111 0 3 7 X1,X2 50 ", {Box("m778")}},
        {"1 1112 0 3 7 X3 50 ", {"MessageBox " + T("m224_3") + " [7]" + T("m224_1")}},
        {"1 1110 0 2 ", {}},  // not done: nothing
        {"97010 ", {Box("m35")}},
        {"97012 ", {Box("m35_1")}},
        {"97015 ", {Box("m35_2")}},
        {"97020 ", {Box("m36")}},
        {"97040 ", {Box("m37")}},
        {"97050 ", {Box("m38")}},
        {"97060 ", {Box("m39")}},
        {"97070 ", {Box("m40")}},
        {"97030 ", {}},
        {"0 ", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        session_fakes::Calls().clear();
        Deliver(0x7600, c.line);
        EXPECT_EQ(Calls(), c.calls);
    }
    // The purchases' new inventory reached the reader and the shop's copy; only kinds 1110 and
    // 1111 take the Ridoz.
    EXPECT_STREQ(m_session.itemListText, "X3");
    // X3 came with the third row. The rows after it carry no inventory and must leave both copies
    // alone.
    EXPECT_STREQ(m_session.gameState.shopInventoryText, "X3");
    // The first row's 123456789012 has been replaced by the 50 of a later one.
    EXPECT_EQ(m_session.ownSlot.ridoz, 50);
}

TEST_F(ShopHandlersTest, GiftDuringAGameGoesToTheSystemMessages) {
    // The running round is what moves the text from a box to the message lines; it is built in the
    // same way, with 4 in the brackets.
    m_session.roundRunning = 1;
    Deliver(0x7600, "1 1112 0 3 4 X3 50 ");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SystemMessage " + T("m224_3") + " [4]" + T("m224_1")}));
}

TEST_F(ShopHandlersTest, ItemUsed) {
    // After the kind and the result come the cash balance 4, the item list, the open slots, a flag
    // and the Ridoz.
    Deliver(0x7800, "1110 1 4 I1,I2 T,T 0 98765 ");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShopResultControls", Box("m778"), "ShopItemView"}));
    EXPECT_EQ(m_session.gameState.cashBalance, 4);
    EXPECT_EQ(m_session.ownSlot.ridoz, 98765);
    EXPECT_STREQ(m_session.itemListText, "I1,I2");
    EXPECT_STREQ(m_session.slotOpenText, "T,T");
    session_fakes::Calls().clear();
    // The flag before the last number is now 1, which selects m778_2 instead of m778; the order of
    // the calls stays the same.
    Deliver(0x7800, "1110 1 6 I1 F 1 5 ");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShopResultControls", Box("m778_2"), "ShopItemView"}));
}

TEST_F(ShopHandlersTest, SpecialItemsRenameAndClearTheStatistics) {
    std::snprintf(m_session.ownSlot.profile.nickname, kProfileTextBytes, "old");
    // Nonzero values let the test tell a rename, which must keep them, from the item that clears
    // them.
    m_session.ownSlot.statH = 5;
    m_session.ownSlot.statI = 6;
    // For kind 1111 the third field is an item code, not a balance. CB01 is followed by a nickname
    // at the end of the line, while CB03 has none and clears the two statistics.
    Deliver(0x7800, "1111 1 CB01 I1 T newname ");
    EXPECT_STREQ(m_session.ownSlot.profile.nickname, "newname");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShopResultControls", Box("m778_1")}));
    EXPECT_EQ(m_session.ownSlot.statH, 5);
    session_fakes::Calls().clear();
    Deliver(0x7800, "1111 1 CB03 I1 T ");
    EXPECT_EQ(m_session.ownSlot.statH, 0);
    EXPECT_EQ(m_session.ownSlot.statI, 0);
    EXPECT_STREQ(m_session.ownSlot.profile.nickname, "newname");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShopResultControls"}));
    // A nickname longer than the field is cut to it.
    Deliver(0x7800, "1111 1 CB01 I1 T " + std::string(600, 'n') + " ");
    // One byte of the field is left for the terminator, so 600 letters become kProfileTextBytes -
    // 1.
    EXPECT_EQ(std::string(m_session.ownSlot.profile.nickname), std::string(kProfileTextBytes - 1, 'n'));
}

TEST_F(ShopHandlersTest, ShopRecordsSwitchTheTab) {
    Deliver(0x7800, "1113 1 9 1 1 2 3 4 5 6 7 first 1 1 1 1 1 1 1 10 11 12 13 ");
    EXPECT_EQ(g_nCashItemCount, 1);
    EXPECT_STREQ(g_CashItemEntries[0].text, "first");
    // The 9 after the result is the balance, as with kind 1110.
    EXPECT_EQ(m_session.gameState.cashBalance, 9);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShopResultControls", "ShopTab 1"}));
}

TEST_F(ShopHandlersTest, ItemRefusals) {
    struct Case {
        int kind;
        int result;
        std::string shown;
    };
    // The text depends on the kind as well as the result: 97010 is m134_2 for kind 1110 but m134_5
    // for 1111. The 910xx results give the same text for 1110 as for the list kinds. A result
    // without its own text still makes a call, ShowMessageBox or ChangeNickAnswered with a dash.
    const Case cases[] = {
        {1110, 91010, Box("m899_8")},
        {1110, 91040, Box("m899_7")},
        {1110, 97010, Box("m134_2")},
        {1110, 97012, Box("m35_1")},
        {1110, 97015, Box("m35_2")},
        {1110, 97040, Box("m134_10")},
        {1110, 97070, Box("m134_9")},
        {1110, 97090, Box("m134_3")},
        {1110, 97100, Box("m134_4")},
        {1110, -1, Box("m134_1")},
        {1110, 5, "ShowMessageBox"},
        {1111, 74030, "ChangeNickAnswered " + T("m134_6")},
        {1111, 74100, "ChangeNickAnswered " + T("m134_7")},
        {1111, 74110, "ChangeNickAnswered " + T("m134_8")},
        {1111, 97010, "ChangeNickAnswered " + T("m134_5")},
        {1111, -1, "ChangeNickAnswered " + T("m134")},
        {1111, 12, "ChangeNickAnswered -"},
        {1113, 91010, Box("m899_8")},
        {1115, 91040, Box("m899_7")},
        {1113, 0, "ShowMessageBox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.result));
        session_fakes::Calls().clear();
        // Set again for each row, because the list kinds 1113 and 1115 bring it to 0 and the kinds
        // 1110 and 1111 must leave it at 3.
        g_nCashItemCount = 3;
        Deliver(0x7800, std::to_string(c.kind) + " " + std::to_string(c.result) + " ");
        EXPECT_EQ(Calls(), (std::vector<std::string>{"ShopResultControls", c.shown}));
        EXPECT_EQ(g_nCashItemCount, c.kind == 1110 || c.kind == 1111 ? 3 : 0)
            << "a refused list empties the offers";
    }
}

// The names and the line in the interface's language (English here): the names without their
// prefix, as every screen shows them.
TEST_F(ShopHandlersTest, ExpiredItemsAreNamed) {
    // FindItem's result is dereferenced at once, so the item table in use must hold DA02 and DB01.
    // 1252 is the Windows code page for Western text.
    const std::string a = ShownItemName(*g_ItemTable.FindItem("DA02"), 1252);
    const std::string b = ShownItemName(*g_ItemTable.FindItem("DB01"), 1252);
    const std::string tail = " expired and were removed.";
    // The open slots, five equipment texts and the item list come before the count, so a misread
    // among them would also shift the codes.
    const std::string texts = "T,T,F B0 B1 B2 B3 B4 I7,I8 ";
    struct Case {
        std::string codes;
        std::string text;
    };
    // The count includes unknown codes, yet only known ones are named. A zero or negative count
    // still shows the closing text alone.
    const Case cases[] = {
        {"3 DA02 ZZ99 DB01 ", "[" + a + "] [" + b + "]" + tail},
        {"2 DA02 ZZ99 ", "[" + a + "]" + tail},  // unknown codes are left out
        {"1 ZZ99 ", tail},
        {"0 ", tail},
        {"-4 ", tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        session_fakes::Calls().clear();
        Deliver(0x7900, "1 " + texts + c.codes);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"TimedMessage |" + c.text}));
    }
    EXPECT_STREQ(m_session.slotOpenText, "T,T,F");
    EXPECT_STREQ(m_session.equipmentText[0], "B0");
    EXPECT_STREQ(m_session.equipmentText[4], "B4");
    EXPECT_STREQ(m_session.itemListText, "I7,I8");

    // 60 codes keep 50; a longer code is cut to 31 characters.
    std::string many = "1 " + texts + "60 " + std::string(40, 'Q') + " ";
    // The 40 letters are code 0 and these are C1 to C59, which makes 60. Code i thus sits at index
    // i, and the last one kept, at index 49, is C49.
    for (int i = 1; i < 60; ++i) many += "C" + std::to_string(i) + " ";
    Deliver(0x7900, many);
    EXPECT_EQ(m_session.gameState.expiredCount, 50);
    EXPECT_EQ(std::string(m_session.gameState.expiredCodes[0]), std::string(31, 'Q'));
    EXPECT_STREQ(m_session.gameState.expiredCodes[49], "C49");
    // A huge count on a short line; another result changes nothing.
    Deliver(0x7900, "1 " + texts + "2147483647 DA02 ");
    // The count ends as the number of codes actually read, 1, not the 2147483647 that was
    // announced.
    EXPECT_EQ(m_session.gameState.expiredCount, 1);
    session_fakes::Calls().clear();
    Deliver(0x7900, "0 " + texts + "1 DA02 ");
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(m_session.gameState.expiredCount, 1);
    // A new session forgets them.
    m_session.Reset();
    EXPECT_EQ(m_session.gameState.expiredCount, 0);
}

TEST_F(ShopHandlersTest, MemberQuestions) {
    // Record 2 is the one the questions name. Its value0 is compared with the own idNumber to
    // recognise the own account, and its value1, 42, is sent in the answer.
    std::snprintf(m_session.memberRecords[2].name, sizeof m_session.memberRecords[2].name, "pal");
    m_session.memberRecords[2].value0 = 500;
    m_session.memberRecords[2].value1 = 42;
    m_session.ownSlot.profile.idNumber = 100;
    struct Case {
        std::string line;
        std::vector<std::string> calls;
    };
    // 40 and -1 lie outside the member records and must be refused before one is looked up. Kinds
    // 1 and 0 show their text with a final 0, kind 2 shows nothing.
    const Case cases[] = {
        {"", {}},
        {"1 ", {}},
        {"1 1 ", {}},  // a kind without a member
        {"1 1 40 ", {}},
        {"1 1 -1 ", {}},
        {"1 1 2 ", {"Confirm pal" + T("m44") + "|" + T("m45") + "|0"}},
        {"1 0 2 ", {"Confirm pal" + T("m46") + "|" + T("m47") + "|0"}},
        {"1 2 2 ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        session_fakes::Calls().clear();
        Deliver(0x7450, c.line);
        EXPECT_EQ(Calls(), c.calls);
    }
    // Kinds 0 and 1 inform without sending an answer.
    EXPECT_EQ(Sent(5), "");

    // Kind 3 asks and answers (the fake box answers OK).
    session_fakes::Calls().clear();
    Deliver(0x7450, "1 3 2 ");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Confirm pal" + T("m48") + "|" + T("m45") + "|1"}));
    // 29776 is 0x7450 in decimal, so the answer goes out under the opcode of the question.
    EXPECT_EQ(Sent(), "29776 1 1 1 42 -1 NULL \n");
    // Not while a level is loaded, and not about the own account.
    session_fakes::Calls().clear();
    // The level is the single obstacle in the first try. It is taken away again before the second,
    // where value0 equals the own idNumber of 100.
    g_bLevelLoaded = true;
    Deliver(0x7450, "1 3 2 ");
    g_bLevelLoaded = false;
    m_session.memberRecords[2].value0 = 100;
    Deliver(0x7450, "1 3 2 ");
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Sent(5), "");
}

}  // namespace
