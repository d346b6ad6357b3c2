// The lobby's shop without sockets: Ridoz rentals at the prices of the demo installation's item
// table, for their periods, extended by a second purchase, and their refusals; the Cash offers, Cash
// purchases checked against the offer's own prices, the balances running out; rentals that run out
// pushed to their owner (0x7900); and the use of the name-change and record-reset items.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/tables/ItemTable.h"
#include "net/keys/SessionKeys.h"
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/ScriptedCore.h"
#include "tools/kvserver/tests/DemoItemTable.h"

#include <kv/testing/FakeClock.h>

namespace {

constexpr int kAlice = 2;  // the prepared master's lobby connection
constexpr const char* kEntry = "-1-1-27123123-0-0-0-0-0";

// An inventory entry of a rental until that hour (YYMMDDHH).
std::string Rented(const char* szCode, const char* szExpiry) {
    return std::string(szCode) + "-1-1-" + szExpiry + "-0-0-0-0-0";
}

using kvserver_test::DemoItemTable;

class ShopServer : public ::testing::Test {
protected:
    // The answers list the whole inventory: the prepared master starts with none here. The wall
    // clock stands at 2026-03-10 14:35, so a rental begins with the next full hour.
    void SetUp() override {
        SYSTEMTIME now{};
        now.wYear = 2026;
        now.wMonth = 3;
        now.wDay = 10;
        now.wHour = 14;
        now.wMinute = 35;
        m_clock.SetWallTime(now);
        ASSERT_GT(m_pTable->GetItemCount(3), 0);
        ASSERT_TRUE(m_scripted.Prepare());
        m_scripted.Core().Settings().pItemTable = m_pTable.get();
        kvserver::Account* pAlice = m_scripted.Core().AccountNamed("alice");
        ASSERT_NE(pAlice, nullptr);
        pAlice->strInventory.clear();
    }

    // The answer to one request line, without its stamp and line end; "" when none came.
    std::string Ask(const std::string& request) {
        m_scripted.lines.clear();
        m_scripted.Feed(kAlice, kvserver::Scramble(request + " \n", kClientKey));
        if (m_scripted.lines.empty()) return "";
        return Unstamped(m_scripted.lines.back().second);
    }
    static std::string Unstamped(std::string line) {
        line = line.substr(line.find(' ') + 1);
        return line.substr(0, line.find_last_not_of(" \r\n") + 1);
    }
    // The Ridoz price the client's shop shows for the weapon and period.
    int Price(const char* szCode, int nPeriod) const { return m_pTable->FindItem(szCode)->Prices[nPeriod]; }

    platform::testing::FakeClock m_clock{1000000000ull};
    std::unique_ptr<CItemTable> m_pTable = DemoItemTable();
    kvserver::CScriptedCore m_scripted;
};

// What the shop shows is what the rental costs, the period's days from the next full hour; the
// second purchase of a weapon adds its days to what is left; a period without a price, a weapon the
// table lacks or does not list in the shop, and a wrong kind are refused.
TEST_F(ShopServer, RidozRentalsAndTheirRefusals) {
    const int nCarbine15 = Price("DB01", 2);
    const int nCarbine3 = Price("DB01", 0);
    const int nRocket15 = Price("DJ01", 2);
    ASSERT_EQ(nCarbine15, 300) << "the carbine lists 100, 200 and 300";
    ASSERT_EQ(Price("DB01", 3), 0) << "its fourth price is not taken";
    int64_t nRidoz = 20000;
    struct Case {
        const char* szRequest;
        int nPrice;  // -1: refused
        std::string answer;
    };
    const Case cases[] = {
        {"30208 1110 DB01 1 -1 2", nCarbine15, Rented("DB01", "26032515")},  // 15 days
        {"30208 1110 DB01 1 -1 0", nCarbine3, Rented("DB01", "26032815")},   // and 3 more
        {"30208 1110 DJ01 8 -1 2", nRocket15, Rented("DB01", "26032815") + "," + Rented("DJ01", "26032515")},
        // The refusals name their reason as the client's shop texts do: 97015 "not sold now",
        // 97020 "does not exist", 97060 "the purchase failed".
        {"30208 1110 DB01 1 -1 3", -1, "30208 97015"},  // a period the table gives no price
        {"30208 1110 DB01 1 -1 5", -1, "30208 97015"},
        {"30208 1110 DB01 1 -1 -1", -1, "30208 97015"},
        {"30208 1110 DZ99 1 -1 0", -1, "30208 97020"},  // no such weapon
        {"30208 1110 DB011 1 -1 0", -1, "30208 97020"},
        {"30208 1110 CB01 1 -1 0", -1, "30208 97020"},  // not a weapon
        {"30208 1111 DB01 1 -1 0", -1, "30208 97060"},
        {"30208 1110 DB01 1 -1", -1, ""},
    };
    for (const Case& c : cases) {
        if (c.nPrice < 0) {
            EXPECT_EQ(Ask(c.szRequest), c.answer) << c.szRequest;
            continue;
        }
        nRidoz -= c.nPrice;
        EXPECT_EQ(Ask(c.szRequest), "30208 1 1110 0 3 0 " + c.answer + " " + std::to_string(nRidoz))
            << c.szRequest;
    }
    // A rental that ran out starts afresh: the rocket's 15 days end on 2026-03-25 15h.
    m_clock.AdvanceMs(uint64_t{16} * 24 * 3600 * 1000);  // 2026-03-26 14:35
    nRidoz -= nRocket15;
    EXPECT_EQ(Ask("30208 1110 DJ01 8 -1 2"), "30208 1 1110 0 3 0 " + Rented("DB01", "26032815") + "," +
                                                 Rented("DJ01", "26041015") + " " + std::to_string(nRidoz));
    // The balance runs out at the table's price, not before.
    const int64_t nAffordable = nRidoz / nRocket15;
    for (int64_t i = 0; i < nAffordable; ++i)
        ASSERT_EQ(Ask("30208 1110 DJ01 8 -1 2").rfind("30208 1 1110 ", 0), 0u) << i;
    // 97010: the client's "not enough Ridoz".
    EXPECT_EQ(Ask("30208 1110 DJ01 8 -1 2"), "30208 97010");
}

// A full inventory (50 entries, none of the code bought) refuses both purchases with the code
// each answer's client table reads as "The inventory is full.", and nothing is taken.
TEST_F(ShopServer, AFullInventoryRefusesBothPurchases) {
    kvserver::Account* pAlice = m_scripted.Core().AccountNamed("alice");
    std::string strFull;
    for (int i = 0; i < 50; ++i) strFull += (i == 0 ? "" : ",") + Rented("DA01", "27123123");
    pAlice->strInventory = strFull;
    EXPECT_EQ(Ask("30208 1110 DB01 1 -1 0"), "30208 97050");
    EXPECT_EQ(Ask("30720 1110 501 -1 -1 300 CB01"), "30720 1110 97070");
    EXPECT_EQ(pAlice->strInventory, strFull);
    EXPECT_EQ(pAlice->nRidoz, 20000);
    EXPECT_EQ(pAlice->nCash, 3000);
}

// A rental whose hour has come leaves its position empty on the owner's next look, the slot that
// held it gets its built-in item back, and the owner is told with 0x7900 as the client's handler
// reads it: result, equipment-set text, the five branches, the inventory, the count and the codes.
TEST_F(ShopServer, ARentalThatRunsOutIsTakenAndTheOwnerTold) {
    kvserver::Account* pAlice = m_scripted.Core().AccountNamed("alice");
    pAlice->strInventory =
        std::string("DA01") + kEntry + "," + Rented("DC01", "26031016") + "," + Rented("DG03", "26031016");
    pAlice->equipment[2] = "DA02,DB01,I1,DN01,^,^,^,^";
    const std::string strBefore = pAlice->strInventory;
    auto expiredLines = [this] {
        std::vector<std::string> out;
        for (const auto& [nConnection, line] : m_scripted.lines)
            if (Unstamped(line).rfind("30976 ", 0) == 0)
                out.push_back(std::to_string(nConnection) + " " + Unstamped(line));
        return out;
    };
    m_scripted.lines.clear();
    m_scripted.Core().Tick();
    m_clock.AdvanceMs((60 + 24) * 60 * 1000 + 59 * 1000);  // 15:59:59
    m_scripted.Core().Tick();
    EXPECT_TRUE(expiredLines().empty());
    EXPECT_EQ(pAlice->strInventory, strBefore);
    m_clock.AdvanceMs(1000);  // 16:00:00
    m_scripted.Core().Tick();
    const std::string branches =
        "DA02,DB01,DF01,DR01,^,^,^,^ DA02,DB01,DF01,DQ01,^,^,^,^ DA02,DB01,DG05,DN01,^,^,^,^ "
        "DA02,DB01,DC02,DN01,^,^,^,^ DA02,DB01,DJ01,DL01,^,^,^,^";
    EXPECT_EQ(expiredLines(), (std::vector<std::string>{std::to_string(kAlice) + " 30976 1 NULL " + branches +
                                                        " DA01" + kEntry + ",^,^ 2 DC01 DG03"}));
    m_scripted.lines.clear();
    m_clock.AdvanceMs(2000);
    m_scripted.Core().Tick();
    EXPECT_TRUE(expiredLines().empty()) << "told once";
    // The empty position takes the next purchase.
    EXPECT_EQ(Ask("30208 1110 DB01 1 -1 0"), "30208 1 1110 0 3 0 DA01" + std::string(kEntry) + "," +
                                                 Rented("DB01", "26031317") + ",^ " +
                                                 std::to_string(20000 - Price("DB01", 0)));
}

TEST_F(ShopServer, CashOffersAndPurchases) {
    EXPECT_EQ(Ask("30720 1113"),
              "30720 1113 1 3000 2 501 0 0 0 300 0 0 CB01 0 0 0 0 0 0 0 502 0 0 0 0 0 0 CD01 0 0 0 0 0 0 2 "
              "601 200 7 "
              "11 602 500 30 12");
    EXPECT_EQ(Ask("30720 1113 5"), "") << "the list request carries nothing more";
    // 30 days of the period, or a year for an offer without periods.
    const std::string cd01 = Rented("CD01", "26040915");
    struct Case {
        const char* szRequest;
        std::string answer;
    };
    const Case cases[] = {
        {"30720 1110 602 12 1 500 CD01", "30720 1110 1 2500 " + cd01 + " NULL 0 20000"},
        // 97015: the client's "not sold now".
        {"30720 1110 602 12 1 5 CD01", "30720 1110 97015"},    // not the period's price
        {"30720 1110 602 12 0 500 CD01", "30720 1110 97015"},  // another period's id
        {"30720 1110 601 11 2 200 CD01", "30720 1110 97015"},  // a period the offer lacks
        {"30720 1110 501 -1 -1 300 CD01", "30720 1110 97015"},
        {"30720 1110 501 -1 -1 300 CB01",
         "30720 1110 1 2200 " + cd01 + "," + Rented("CB01", "27031015") + " NULL 0 20000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Ask(c.szRequest), c.answer) << c.szRequest;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Ask("30720 1110 602 12 1 500 CD01").rfind("30720 1110 1 ", 0), 0u) << i;
    // 97010: the client's "not enough" for a Cash purchase.
    EXPECT_EQ(Ask("30720 1110 602 12 1 500 CD01"), "30720 1110 97010") << "200 Cash left";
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
        {"30720 1111 1 1 CB03 x", "30720 1111 -1"},         // position 1 holds CB01
        {"30720 1111 2 2 CB02 x", "30720 1111 -1"},         // does nothing on use
        {"30720 1111 0 0 DA01 x", "30720 1111 -1"},         // a weapon
        {"30720 1111 9 9 CB01 Newcomer", "30720 1111 -1"},  // no such position
        {"30720 1111 -1 -1 CB01 Newcomer", "30720 1111 -1"},
        {"30720 1111 1 1 CB01 abc", "30720 1111 -1"},  // too short: "cannot be used", not "too long"
        {"30720 1111 1 1 CB01 Seventeen17bytesX", "30720 1111 74100"},
        {"30720 1111 1 1 CB01 Bobby", "30720 1111 74030"},  // another account's
        {"30720 1111 1 1 CB01", ""},                        // no name at all: malformed
        {"30720 1111 1 1 CB01 Newcomer",
         "30720 1111 1 CB01 DA01" + e + ",^,CB02" + e + ",CB03" + e + " NULL Newcomer"},
        {"30720 1111 1 1 CB01 Again", "30720 1111 -1"},  // used up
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
        {"30464 1213 Again 1 pw9 250 3 0", "30464 0 1213"},  // that position is listed already
        {"30464 1213 Far 0 NULL 10 3 5", "30464 0 1213"},    // no item at that position
        {"30464 1213 Kind 0 NULL 10 2 1", "30464 0 1213"},   // not the item's kind
        {"30464 1213 NULL 0 NULL 10 3 1", "30464 0 1213"},   // no title
        {"30464 1213 Cheap 0 NULL -5 3 1", "30464 0 1213"},  // a negative cost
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
