// The typed-code answer and the promotion notice.
#include "net/handlers/tests/HandlerFixture.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <string>
#include <vector>

namespace {

class AccountHandlersTest : public HandlerFixture {};

TEST_F(AccountHandlersTest, CodeResultTexts) {
    struct Case {
        std::string line;
        std::string text;  // empty: no box
    };
    const Case cases[] = {
        {"0 0 123456789012 ", T("m899_4")},
        {"0 1 A1,B2 ", T("m899_5")},
        {"0 2 A1,B2 T,T ", T("m899_6")},
        {"0 7 ", ""},
        {"-1 ", T("m897")},
        {"-2 ", T("m898")},
        {"-3 ", T("m899")},
        {"-4 ", " DB ERROR"},
        {"-5 ", T("m899_2")},
        {"-6 ", T("m899_1")},
        {"-7 ", T("m899_3")},
        {"-8 ", ""},
        {"1 ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        session_fakes::Calls().clear();
        Deliver(0x8100, c.line);
        const std::vector<std::string> expected =
            c.text.empty() ? std::vector<std::string>{}
                           : std::vector<std::string>{"Confirm " + c.text + "|" + T("m900") + "|0"};
        EXPECT_EQ(Calls(), expected);
    }
}

TEST_F(AccountHandlersTest, CodeResultTakesTheNewRidoz) {
    m_session.ownSlot.ridoz = 5;
    Deliver(0x8100, "0 0 123456789012 ");
    EXPECT_EQ(m_session.ownSlot.ridoz, 123456789012LL);
    Deliver(0x8100, "-3 ");
    EXPECT_EQ(m_session.ownSlot.ridoz, 123456789012LL);
    Deliver(0x8100, "0 0 ");  // cut before the value: the Ridoz stay
    EXPECT_EQ(m_session.ownSlot.ridoz, 123456789012LL);
    // Sub-results 1 and 2 hand the inventory text (and the slot text) to the session's readers.
    Deliver(0x8100, "0 2 X1,X2 T,F ");
    EXPECT_STREQ(m_session.itemListText, "X1,X2");
    EXPECT_STREQ(m_session.slotOpenText, "T,F");
}

// The box and the rank names in the interface's language (English here), not Korean bytes that a
// Latin font draws as other letters.
TEST_F(AccountHandlersTest, PromotionTextsAreInTheInterfacesLanguage) {
    const std::string title = "Congratulations!";
    struct Case {
        std::string line;
        std::string text;
        int exp;
    };
    const Case cases[] = {
        // P set: the rank of V by name.
        {"1 0 0 7000 500 ", "Promoted to Private (500 Ridoz won).", 7000},
        {"1 0 2 20000 10 ", "Promoted to Corporal (10 Ridoz won).", 20000},
        {"1 0 99 1 1 ", "Promoted to Unknown (1 Ridoz won).", 1},
        // P clear: rank of the points X, the step is V minus the rank's first level.
        {"0 0 5 20000 300 ", "Corporal, pay grade 1 (300 Ridoz won).", 20000},
        {"0 0 0 0 0 ", "Private, pay grade 0 (0 Ridoz won).", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        session_fakes::Calls().clear();
        Deliver(0x8200, c.line);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"TimedMessage " + title + "|" + c.text}));
        EXPECT_EQ(m_session.ownSlot.exp, c.exp);
    }
}

TEST_F(AccountHandlersTest, EquipResultTextsAndBranchText) {
    struct Case {
        std::string line;
        std::vector<std::string> calls;
    };
    const std::string failed = T("m620");
    const Case cases[] = {
        {"1 2 I1,DB01 ", {}},
        {"97010 ", {"MessageBox " + T("m41")}},
        {"97080 ", {"MessageBox " + T("m42")}},
        {"97090 ", {"MessageBox " + T("m619")}},
        {"0 3 I2 ", {"MessageBox " + failed, "Confirm " + failed + "|" + T("m43") + "|30"}},
        {"-9 ", {"MessageBox " + failed, "Confirm " + failed + "|" + T("m43") + "|30"}},
        {"1 7 I9 ", {}},  // a branch outside 0..4 changes no text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        session_fakes::Calls().clear();
        Deliver(0x7512, c.line);
        EXPECT_EQ(Calls(), c.calls);
    }
    EXPECT_STREQ(m_session.equipmentText[2], "I1,DB01");
    EXPECT_STREQ(m_session.equipmentText[3], "I2");  // result 0 also carries the text
}

}  // namespace
