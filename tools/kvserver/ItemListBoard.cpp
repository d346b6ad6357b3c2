// The lobby's item list (0x7700): accounts put inventory items up with a title, a cost and an
// optional password (1213), others list them by item or all at once (1210), ask for one (1212),
// join one or take their own back (1214) and answer one with their own entry (1215); 1211 leaves
// the list. The answers carry the fields in the order the client's handler reads them. The list
// is kept in memory, at most 100 entries; a password is never stored, logged or sent back.
#include "tools/kvserver/ServerCore.h"

#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LineCodec.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kvserver {
namespace {

constexpr int kListKind = 1210;
constexpr int kLeaveKind = 1211;
constexpr int kAskKind = 1212;
constexpr int kRegisterKind = 1213;
constexpr int kJoinKind = 1214;
constexpr int kAnswerKind = 1215;
constexpr int kListCapacity = 100;
constexpr int kWholeList = 2;  // the answer's operation: the entries that follow are the whole list
constexpr std::size_t kTitleBytes = 31;
constexpr int kItemKinds = 6;

bool IsItemCode(const std::string& strCode) {
    return strCode.size() == 4 && strCode[0] >= 'A' && strCode[0] < 'A' + kItemKinds;
}

}  // namespace

void CServerCore::OnItemList(int nUser, const std::string& line) {
    CLineReader in(line);
    int nKind = 0;
    if (!in.Int(nKind)) return;
    const LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    auto answer = [&](int nResult) { return CLineWriter(Now(), kOpItemList).Int(nResult).Int(nKind); };
    auto find = [&](int64_t nNumber) {
        return std::find_if(m_itemList.begin(), m_itemList.end(),
                            [&](const ListedItem& e) { return e.nNumber == nNumber; });
    };

    if (nKind == kListKind) {
        // 0 and a code: the entries of that item; 1 and no code: every entry. The answer's index of
        // an entry is its place in the answer, so the client's table and the indexes agree.
        int nWhich = 0;
        std::string strCode;
        if (!in.Int(nWhich) || (nWhich != 0 && nWhich != 1)) return;
        if (nWhich == 0 && (!in.Text(strCode) || !IsItemCode(strCode))) return;
        if (!in.AtEnd()) return;
        std::vector<const ListedItem*> listed;
        for (const ListedItem& e : m_itemList)
            if (nWhich == 1 || e.strCode == strCode) listed.push_back(&e);
        CLineWriter w = answer(1);
        w.Int(kWholeList).Int(static_cast<int64_t>(listed.size()));
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const ListedItem& e = *listed[i];
            w.UInt(e.nNumber)
                .Int(static_cast<int64_t>(i))
                .Text(e.strTitle)
                .Text(e.strCode)
                .Int(e.nItemIndex)
                .Int(e.bLocked ? 1 : 0)
                .UInt(e.nCost);
        }
        Send(u.nConnection, kOpItemList, w.Finish());
        return;
    }
    if (nKind == kLeaveKind) {
        if (!in.AtEnd()) return;
        Send(u.nConnection, kOpItemList, answer(1).Int(0).Int(-1).Finish());
        return;
    }
    if (nKind == kAskKind) {
        int64_t nNumber = 0;
        int nZero = 0, nIndex = 0;
        std::string strCode;
        if (!in.Int64(nNumber) || !in.Int(nZero) || !in.Int(nIndex) || !in.Text(strCode) || !in.AtEnd()) return;
        Send(u.nConnection, kOpItemList, answer(find(nNumber) != m_itemList.end() ? 1 : 0).Finish());
        return;
    }
    if (nKind == kRegisterKind) {
        std::string strTitle, strPassword;
        int nFlag = 0, nItemKind = 0, nSlot = 0;
        int64_t nCost = 0;
        if (!in.Text(strTitle) || !in.Int(nFlag) || !in.Text(strPassword) || !in.Int64(nCost) || !in.Int(nItemKind) ||
            !in.Int(nSlot) || !in.AtEnd())
            return;
        std::fill(strPassword.begin(), strPassword.end(), '\0');  // never kept
        const Account& a = m_accounts[static_cast<std::size_t>(u.nAccount)];
        const std::vector<std::string> positions = SplitFields(a.strInventory, ',');
        const bool bSlot = nSlot >= 0 && nSlot < static_cast<int>(positions.size());
        const std::string strCode = bSlot ? SplitFields(positions[static_cast<std::size_t>(nSlot)], '-')[0] : "";
        const bool bListed = std::any_of(m_itemList.begin(), m_itemList.end(), [&](const ListedItem& e) {
            return e.nAccount == u.nAccount && e.nSlot == nSlot;
        });
        if (!IsItemCode(strCode) || strCode[0] - 'A' != nItemKind || strTitle.empty() || strTitle.size() > kTitleBytes ||
            (nFlag != 0 && nFlag != 1) || nCost < 0 || nCost > UINT32_MAX || bListed ||
            static_cast<int>(m_itemList.size()) >= kListCapacity) {
            Send(u.nConnection, kOpItemList, answer(0).Finish());
            return;
        }
        ListedItem e;
        e.nNumber = m_nNextListNumber++;
        e.nAccount = u.nAccount;
        e.nSlot = nSlot;
        e.strTitle = strTitle;
        e.strCode = strCode;
        const auto index = m_settings.itemIndexes.find(strCode);
        e.nItemIndex = index != m_settings.itemIndexes.end() ? index->second : -1;
        e.bLocked = nFlag == 1;
        e.nCost = static_cast<uint32_t>(nCost);
        m_itemList.push_back(e);
        // The entry's number and the slot the client marks; nothing of the password.
        Send(u.nConnection, kOpItemList, answer(1).UInt(e.nNumber).Int(nSlot).Finish());
        return;
    }
    if (nKind == kJoinKind || nKind == kAnswerKind) {
        int64_t nNumber = 0;
        int nIndex = 0;
        std::string strCode;
        if (!in.Int64(nNumber) || !in.Int(nIndex)) return;
        if (nKind == kAnswerKind && !in.AtEnd() && !in.Text(strCode)) return;
        if (!in.AtEnd()) return;
        const auto it = find(nNumber);
        if (it == m_itemList.end()) {
            Send(u.nConnection, kOpItemList, answer(0).Finish());
            return;
        }
        if (nKind == kAnswerKind) {
            // An answer names an entry of the asker's own, by its item code when it gives one.
            const bool bOwn = std::any_of(m_itemList.begin(), m_itemList.end(), [&](const ListedItem& e) {
                return e.nAccount == u.nAccount && (strCode.empty() || e.strCode == strCode);
            });
            Send(u.nConnection, kOpItemList, answer(bOwn ? 1 : 0).UInt(it->nNumber).Int(nIndex).Finish());
            return;
        }
        // The entry leaves the list: the asker's table frees the row it named; the owner's item is
        // free again in the owner's inventory (the asker's own when it took its entry back).
        const ListedItem taken = *it;
        m_itemList.erase(it);
        const bool bOwn = taken.nAccount == u.nAccount;
        Send(u.nConnection, kOpItemList, answer(1).Int(nIndex).UInt(taken.nNumber).Int(bOwn ? taken.nSlot : -1).Finish());
        if (bOwn) return;
        for (const LobbyUser& other : m_users)
            if (other.nConnection >= 0 && other.nAccount == taken.nAccount)
                Send(other.nConnection, kOpItemList, answer(1).Int(-1).UInt(taken.nNumber).Int(taken.nSlot).Finish());
        return;
    }
    // Other kinds are not served.
}

}  // namespace kvserver
