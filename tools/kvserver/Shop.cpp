// The lobby's shop: weapons rented for Ridoz (0x7600), the Cash offers and balance (0x7800 kind
// 1113), a Cash purchase (0x7800 kind 1110) and the use of a name-change or record-reset item
// (0x7800 kind 1111). A weapon's prices are those of the item table the client's shop shows; the
// Cash offers are a fixed list of the demo table's items, which the client takes from the answer.
// A rental lasts its period; a second one of an owned item adds its period to what is left.
#include "tools/kvserver/ServerCore.h"

#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/Rentals.h"

#include <kv/win32/Time.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kvserver {
namespace {

constexpr int kShopBuyKind = 1110;
constexpr int kShopListKind = 1113;
constexpr int kShopPurchaseDone = 3;
// The refusals as the client's shop names them: 0x7600 and the Cash purchase of 0x7800 read
// the same codes through tables of their own, which differ for a full inventory.
constexpr int kShopNoMoney = 97010;     // "not enough Ridoz" (the Cash purchase: not enough to use it)
constexpr int kShopNotSold = 97015;     // "not sold now": not in the shop, or not for that period
constexpr int kShopNoSuchItem = 97020;  // "does not exist": no such weapon in the item table
constexpr int kShopListFull = 97050;    // "the inventory is full" (0x7600)
constexpr int kCashListFull = 97070;    // "the inventory is full" (0x7800)
constexpr int kShopFailed = 97060;      // "the purchase failed": a request the shop cannot read
constexpr int kUseSpecialKind = 1111;
constexpr int kUseRefused = -1;
constexpr int kNicknameTaken = 74030;
constexpr int kNicknameTooLong = 74100;
// The nickname lengths the client's own rule allows.
constexpr std::size_t kNicknameMinBytes = 4;
constexpr std::size_t kNicknameMaxBytes = 16;
constexpr int kShopInventoryPositions = 50;
constexpr int kWeaponKind = 3;  // the item table's list of 'D' codes
// What a Cash offer without periods lasts.
constexpr int kOfferWithoutPeriodDays = 365;

// A Cash offer as the list answer carries it.
struct CashPeriod {
    int nId;
    int nPrice;
    int nDays;
    int nValue;
};
struct CashOffer {
    int nId;
    int nPrice;
    const char* szCode;
    int nPeriods;
    CashPeriod periods[2];
};
constexpr CashOffer kShopOffers[] = {
    {501, 300, "CB01", 0, {}},
    {502, 0, "CD01", 2, {{601, 200, 7, 11}, {602, 500, 30, 12}}},
};

// The account's inventory with a rental of nDays of the item: the first entry of its code gets
// the days added to its expiry; otherwise a new entry takes the first empty position, or comes
// last. False when the list is full.
bool AddToInventory(std::string& strInventory, const std::string& strCode, int nDays) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    if (strInventory.empty() || strInventory == "NULL") {
        strInventory = RentalEntry(strCode, ExpiryAfter(now, nDays));
        return true;
    }
    std::vector<std::string> positions = SplitFields(strInventory, ',');
    int nEmpty = -1;
    int nOwned = -1;
    for (std::size_t p = 0; p < positions.size(); ++p) {
        if (positions[p] == "^" && nEmpty < 0) nEmpty = static_cast<int>(p);
        if (nOwned < 0 && SplitFields(positions[p], '-')[0] == strCode) nOwned = static_cast<int>(p);
    }
    if (nOwned >= 0) {
        std::vector<std::string> fields = SplitFields(positions[static_cast<std::size_t>(nOwned)], '-');
        // Kind 9 entries carry their expiry one field earlier.
        const std::size_t nExpiry = fields.size() > 1 && fields[1] == "9" ? 2 : 3;
        if (fields.size() <= nExpiry) fields.resize(nExpiry + 1, "0");
        fields[nExpiry] = ExtendedExpiry(fields[nExpiry], now, nDays);
        std::string entry;
        for (std::size_t f = 0; f < fields.size(); ++f) entry += (f == 0 ? "" : "-") + fields[f];
        positions[static_cast<std::size_t>(nOwned)] = entry;
    } else if (nEmpty >= 0) {
        positions[static_cast<std::size_t>(nEmpty)] = RentalEntry(strCode, ExpiryAfter(now, nDays));
    } else if (static_cast<int>(positions.size()) >= kShopInventoryPositions) {
        return false;
    } else {
        positions.push_back(RentalEntry(strCode, ExpiryAfter(now, nDays)));
    }
    strInventory.clear();
    for (std::size_t p = 0; p < positions.size(); ++p) strInventory += (p == 0 ? "" : ",") + positions[p];
    return true;
}

bool IsShopCode(const std::string& strCode, char cKind) {
    return strCode.size() == 4 && strCode[0] == cKind;
}

}  // namespace

void CServerCore::OnBuyItem(int nUser, const std::string& line) {
    CLineReader in(line);
    int nKind = 0, nIndex = 0, nValue = 0, nPeriod = 0;
    std::string strCode;
    if (!in.Int(nKind) || !in.Text(strCode) || !in.Int(nIndex) || !in.Int(nValue) || !in.Int(nPeriod) ||
        !in.AtEnd())
        return;
    const LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    Account& a = m_accounts[static_cast<std::size_t>(u.nAccount)];
    auto refuse = [&](int nCode) {
        Send(u.nConnection, kOpBuyItem, CLineWriter(Now(), kOpBuyItem).Int(nCode).Finish());
    };
    if (nKind != kShopBuyKind) {
        refuse(kShopFailed);
        return;
    }
    // The price the client's shop shows for that period: a weapon of the item table listed in the
    // shop, and a period it offers.
    const ItemData* pWeapon = m_settings.pItemTable != nullptr && IsShopCode(strCode, 'D')
                                  ? m_settings.pItemTable->FindItem(strCode.c_str())
                                  : nullptr;
    if (pWeapon == nullptr || pWeapon->Kind != kWeaponKind) {
        refuse(kShopNoSuchItem);
        return;
    }
    if (!pWeapon->ShopListed || nPeriod < 0 || nPeriod >= kItemPrices || pWeapon->Prices[nPeriod] <= 0) {
        refuse(kShopNotSold);
        return;
    }
    const int nPrice = pWeapon->Prices[nPeriod];
    if (a.nRidoz < nPrice) {
        refuse(kShopNoMoney);
        return;
    }
    if (!AddToInventory(a.strInventory, strCode, kRentalDays[nPeriod])) {
        refuse(kShopListFull);
        return;
    }
    a.nRidoz -= nPrice;
    Send(u.nConnection, kOpBuyItem,
         CLineWriter(Now(), kOpBuyItem)
             .Int(1)
             .Int(nKind)
             .Int(0)
             .Int(kShopPurchaseDone)
             .Int(0)
             .Text(a.strInventory)
             .Int(a.nRidoz)
             .Finish());
}

void CServerCore::OnItemRequest(int nUser, const std::string& line) {
    CLineReader in(line);
    int nKind = 0;
    if (!in.Int(nKind)) return;
    const LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    Account& a = m_accounts[static_cast<std::size_t>(u.nAccount)];
    // This answer leads with the request kind, then the result.
    auto answer = [&] { return CLineWriter(Now(), kOpItemRequest).Int(nKind); };
    if (nKind == kShopListKind) {
        if (!in.AtEnd()) return;
        CLineWriter w = answer();
        w.Int(1).Int(a.nCash).Int(static_cast<int>(std::size(kShopOffers)));
        for (const CashOffer& o : kShopOffers) {
            w.Int(o.nId).Int(0).Int(0).Int(0).Int(o.nPrice).Int(0).Int(0).Text(o.szCode);
            w.Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(o.nPeriods);
            for (int p = 0; p < o.nPeriods; ++p)
                w.Int(o.periods[p].nId)
                    .Int(o.periods[p].nPrice)
                    .Int(o.periods[p].nDays)
                    .Int(o.periods[p].nValue);
        }
        Send(u.nConnection, kOpItemRequest, w.Finish());
        return;
    }
    if (nKind == kUseSpecialKind) {
        OnUseSpecialItem(nUser, line);
        return;
    }
    if (nKind != kShopBuyKind) return;  // other kinds are not served
    int nA = 0, nB = 0, nC = 0, nPrice = 0;
    std::string strCode;
    if (!in.Int(nA) || !in.Int(nB) || !in.Int(nC) || !in.Int(nPrice) || !in.Text(strCode) || !in.AtEnd())
        return;
    // The price must be the offer's own or one of its periods', named by the period's id, value
    // and index; anything else is refused.
    bool bKnown = false;
    int nDays = kOfferWithoutPeriodDays;
    for (const CashOffer& o : kShopOffers) {
        if (strCode != o.szCode) continue;
        if (o.nPeriods == 0) {
            bKnown = nA == o.nId && nB == -1 && nC == -1 && nPrice == o.nPrice;
        } else if (nC >= 0 && nC < o.nPeriods) {
            bKnown = nA == o.periods[nC].nId && nB == o.periods[nC].nValue && nPrice == o.periods[nC].nPrice;
            nDays = o.periods[nC].nDays;
        }
    }
    int nResult = 1;
    if (!bKnown || nPrice <= 0)
        nResult = kShopNotSold;
    else if (a.nCash < nPrice)
        nResult = kShopNoMoney;
    else if (!AddToInventory(a.strInventory, strCode, nDays))
        nResult = kCashListFull;
    if (nResult != 1) {
        Send(u.nConnection, kOpItemRequest, answer().Int(nResult).Finish());
        return;
    }
    a.nCash -= nPrice;
    Send(u.nConnection, kOpItemRequest,
         answer().Int(1).Int(a.nCash).Text(a.strInventory).Text("").Int(0).Int(a.nRidoz).Finish());
}

void CServerCore::OnUseSpecialItem(int nUser, const std::string& line) {
    CLineReader in(line);
    int nKind = 0, nNumber = 0, nPosition = 0;
    std::string strCode, strText;
    if (!in.Int(nKind) || !in.Int(nNumber) || !in.Int(nPosition) || !in.Text(strCode) || !in.Text(strText) ||
        !in.AtEnd())
        return;
    const LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    Account& a = m_accounts[static_cast<std::size_t>(u.nAccount)];
    auto refuse = [&](int nResult) {
        Send(u.nConnection, kOpItemRequest,
             CLineWriter(Now(), kOpItemRequest).Int(nKind).Int(nResult).Finish());
    };
    // Only the account's own entry at that position, holding that code, is used; only the two
    // items that do something on use are taken.
    std::vector<std::string> positions = SplitFields(a.strInventory, ',');
    const bool bOwned = nPosition >= 0 && nPosition < static_cast<int>(positions.size()) &&
                        SplitFields(positions[static_cast<std::size_t>(nPosition)], '-')[0] == strCode;
    if (!bOwned || (strCode != "CB01" && strCode != "CB03")) {
        refuse(kUseRefused);
        return;
    }
    if (strCode == "CB01") {
        // The client's box reads 74100 as "too long"; a name too short is one that cannot be used.
        if (strText.size() < kNicknameMinBytes || strText.size() > kNicknameMaxBytes) {
            refuse(strText.size() > kNicknameMaxBytes ? kNicknameTooLong : kUseRefused);
            return;
        }
        if (IsNicknameTaken(strText, u.nAccount)) {
            refuse(kNicknameTaken);
            return;
        }
        a.strNickname = strText;
    }
    // The used item leaves its position empty, so the positions behind it keep their numbers (the
    // equipment names owned weapons by position).
    positions[static_cast<std::size_t>(nPosition)] = "^";
    a.strInventory.clear();
    for (std::size_t p = 0; p < positions.size(); ++p) a.strInventory += (p == 0 ? "" : ",") + positions[p];
    CLineWriter w(Now(), kOpItemRequest);
    w.Int(nKind).Int(1).Text(strCode).Text(a.strInventory).Text("");  // no extra slots open
    if (strCode == "CB01") w.Text(a.strNickname);
    Send(u.nConnection, kOpItemRequest, w.Finish());
}

}  // namespace kvserver
