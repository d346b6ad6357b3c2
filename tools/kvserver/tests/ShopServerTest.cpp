// The lobby's shop without sockets: Ridoz rentals and their refusals, the Cash offers, Cash
// purchases checked against the offer's own prices, the balances running out, and the use of the
// name-change and record-reset items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/keys/SessionKeys.h"
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/ScriptedCore.h"

namespace {

constexpr int kAlice = 2;  // the prepared master's lobby connection
constexpr const char* kEntry = "-1-1-27123123-0-0-0-0-0";

class ShopServer : public ::testing::Test {
protected:
    // The answers list the whole inventory: the prepared master starts with none here.
    void SetUp() override {
        ASSERT_TRUE(m_scripted.Prepare());
        kvserver::Account* pAlice = m_scripted.Core().AccountNamed("alice");
        ASSERT_NE(pAlice, nullptr);
        pAlice->strInventory.clear();
    }

    // The answer to one request line, without its stamp and line end; "" when none came.
    std::string Ask(const std::string& request) {
        m_scripted.lines.clear();
        m_scripted.Feed(kAlice, kvserver::Scramble(request + " \n", kClientKey));
        if (m_scripted.lines.empty()) return "";
        std::string line = m_scripted.lines.back().second;
        line = line.substr(line.find(' ') + 1);
        return line.substr(0, line.find_last_not_of(" \r\n") + 1);
    }

    kvserver::CScriptedCore m_scripted;
};

TEST_F(ShopServer, RidozRentalsAndTheirRefusals) {
    const std::string bought = std::string("DB01") + kEntry;
    struct Case {
        const char* szRequest;
        std::string answer;
    };
    const Case cases[] = {
        {"30208 1110 DB01 1 -1 2", "30208 1 1110 0 3 0 " + bought + " 19500"},
        {"30208 1110 DB01 1 -1 0", "30208 1 1110 0 3 0 " + bought + " 19400"},  // an extension
        {"30208 1110 DJ01 8 -1 4", "30208 1 1110 0 3 0 " + bought + ",DJ01" + kEntry + " 17400"},
        {"30208 1110 DB01 1 -1 5", "30208 97010"},
        {"30208 1110 DB011 1 -1 0", "30208 97010"},
        {"30208 1110 CB01 1 -1 0", "30208 97010"},
        {"30208 1111 DB01 1 -1 0", "30208 97010"},
        {"30208 1110 DB01 1 -1", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Ask(c.szRequest), c.answer) << c.szRequest;
    // 17400 Ridoz buy eight more of the dearest period, not a ninth.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(Ask("30208 1110 DJ01 8 -1 4").rfind("30208 1 1110 ", 0), 0u) << i;
    EXPECT_EQ(Ask("30208 1110 DJ01 8 -1 4"), "30208 97040");
}

TEST_F(ShopServer, CashOffersAndPurchases) {
    EXPECT_EQ(Ask("30720 1113"),
              "30720 1113 1 3000 2 501 0 0 0 300 0 0 CB01 0 0 0 0 0 0 0 502 0 0 0 0 0 0 CD01 0 0 0 0 0 0 2 "
              "601 200 7 "
              "11 602 500 30 12");
    EXPECT_EQ(Ask("30720 1113 5"), "") << "the list request carries nothing more";
    const std::string cd01 = std::string("CD01") + kEntry;
    struct Case {
        const char* szRequest;
        std::string answer;
    };
    const Case cases[] = {
        {"30720 1110 602 12 1 500 CD01", "30720 1110 1 2500 " + cd01 + " NULL 0 20000"},
        {"30720 1110 602 12 1 5 CD01", "30720 1110 97010"},    // not the period's price
        {"30720 1110 602 12 0 500 CD01", "30720 1110 97010"},  // another period's id
        {"30720 1110 601 11 2 200 CD01", "30720 1110 97010"},  // a period the offer lacks
        {"30720 1110 501 -1 -1 300 CD01", "30720 1110 97010"},
        {"30720 1110 501 -1 -1 300 CB01", "30720 1110 1 2200 " + cd01 + ",CB01" + kEntry + " NULL 0 20000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Ask(c.szRequest), c.answer) << c.szRequest;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Ask("30720 1110 602 12 1 500 CD01").rfind("30720 1110 1 ", 0), 0u) << i;
    EXPECT_EQ(Ask("30720 1110 602 12 1 500 CD01"), "30720 1110 97040") << "200 Cash left";
}

// A used item is the account's own entry at the position sent, with the code sent; it leaves its
// position empty ("^"), so the positions behind it keep their numbers. A name change takes a
// nickname of the client's lengths that no other account has.
TEST_F(ShopServer, NameChangeAndRecordResetItemsAreUsedOnceFromTheirOwnPosition) {
    kvserver::Account* pAlice = m_scripted.Core().AccountNamed("alice");
    kvserver::Account* pBob = m_scripted.Core().AccountNamed("bob");
    ASSERT_NE(pAlice, nullptr);
    ASSERT_NE(pBob, nullptr);
    pBob->strNickname = "Bobby";
    const std::string e = kEntry;
    pAlice->strInventory = "DA01" + e + ",CB01" + e + ",CB02" + e + ",CB03" + e;
    struct Case {
        const char* szRequest;
        std::string answer;
    };
    const Case cases[] = {
        {"30720 1111 1 1 CB03 x", "30720 1111 -1"},          // position 1 holds CB01
        {"30720 1111 2 2 CB02 x", "30720 1111 -1"},          // does nothing on use
        {"30720 1111 0 0 DA01 x", "30720 1111 -1"},          // a weapon
        {"30720 1111 9 9 CB01 Newcomer", "30720 1111 -1"},   // no such position
        {"30720 1111 -1 -1 CB01 Newcomer", "30720 1111 -1"},
        {"30720 1111 1 1 CB01 abc", "30720 1111 74100"},     // too short
        {"30720 1111 1 1 CB01 Seventeen17bytesX", "30720 1111 74100"},
        {"30720 1111 1 1 CB01 Bobby", "30720 1111 74030"},   // another account's
        {"30720 1111 1 1 CB01", ""},                         // no name at all: malformed
        {"30720 1111 1 1 CB01 Newcomer", "30720 1111 1 CB01 DA01" + e + ",^,CB02" + e + ",CB03" + e + " NULL Newcomer"},
        {"30720 1111 1 1 CB01 Again", "30720 1111 -1"},      // used up
        {"30720 1111 3 3 CB03 m945_1", "30720 1111 1 CB03 DA01" + e + ",^,CB02" + e + ",^ NULL"},
        {"30720 1111 3 3 CB03 m945_1", "30720 1111 -1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Ask(c.szRequest), c.answer) << c.szRequest;
    EXPECT_EQ(pAlice->strNickname, "Newcomer");
    EXPECT_EQ(pBob->strNickname, "Bobby");
}

}  // namespace

// The item list: entries put up from the account's own inventory positions, listed by item or all
// at once in the order the client's handler reads, asked for, answered, and taken back; refusals
// answer with result 0; no answer ever carries a password.
TEST_F(ShopServer, ItemListEntriesAreRegisteredListedAndTakenBack) {
    kvserver::Account* pAlice = m_scripted.Core().AccountNamed("alice");
    ASSERT_NE(pAlice, nullptr);
    pAlice->strInventory = std::string("DC01") + kEntry + ",DG03" + kEntry;
    m_scripted.Core().Settings().itemIndexes = {{"DC01", 2}, {"DG03", 17}};
    struct Case {
        const char* szRequest;
        std::string answer;
    };
    const Case cases[] = {
        {"30464 1213 Deal 1 pw9 250 3 0", "30464 1 1213 1 0"},
        {"30464 1213 Again 1 pw9 250 3 0", "30464 0 1213"},    // that position is listed already
        {"30464 1213 Far 0 NULL 10 3 5", "30464 0 1213"},      // no item at that position
        {"30464 1213 Kind 0 NULL 10 2 1", "30464 0 1213"},     // not the item's kind
        {"30464 1213 NULL 0 NULL 10 3 1", "30464 0 1213"},     // no title
        {"30464 1213 Cheap 0 NULL -5 3 1", "30464 0 1213"},    // a negative cost
        {"30464 1213 Open 0 NULL 10 3 1", "30464 1 1213 2 1"},
        {"30464 1210 0 DC01", "30464 1 1210 2 1 1 0 Deal DC01 2 1 250"},
        {"30464 1210 1", "30464 1 1210 2 2 1 0 Deal DC01 2 1 250 2 1 Open DG03 17 0 10"},
        {"30464 1210 0 ZZ01", ""},
        {"30464 1210 0 DB01", "30464 1 1210 2 0"},
        {"30464 1211", "30464 1 1211 0 -1"},
        {"30464 1212 1 0 0 DC01", "30464 1 1212"},
        {"30464 1212 9 0 0 DC01", "30464 0 1212"},
        {"30464 1215 2 1 DC01", "30464 1 1215 2 1"},
        {"30464 1215 2 1", "30464 1 1215 2 1"},
        {"30464 1215 99 1 DC01", "30464 0 1215"},
        {"30464 1214 1 0", "30464 1 1214 0 1 0"},  // the own entry taken back frees its position
        {"30464 1214 1 0", "30464 0 1214"},
        {"30464 1210 1", "30464 1 1210 2 1 2 0 Open DG03 17 0 10"},
        {"30464 1219", ""},
    };
    for (const Case& c : cases) {
        const std::string answer = Ask(c.szRequest);
        EXPECT_EQ(answer, c.answer) << c.szRequest;
        EXPECT_EQ(answer.find("pw9"), std::string::npos) << c.szRequest;
    }
}
