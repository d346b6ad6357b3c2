// The lobby's equipment request (0x7512): equip an item into a slot of a branch, or take one off.
// The account's equipment texts change in memory and the branch's new text goes back; a request
// the account cannot make is refused with a code the client's handler knows.
#include "tools/kvserver/ServerCore.h"

#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LineCodec.h"

#include <array>
#include <string>
#include <vector>

namespace kvserver {
namespace {

constexpr int kEquipDone = 1;
constexpr int kEquipRefused = 97010;  // the item cannot be equipped (not owned, wrong slot)
constexpr int kSlotClosed = 97090;    // the slot is not open
constexpr int kBranchCount = 5;
constexpr int kSlotCount = 8;
constexpr int kOpenSlots = 4;  // the local server opens no extra slots

std::string JoinSlots(const std::array<std::string, kSlotCount>& slots) {
    std::string out;
    for (std::size_t i = 0; i < slots.size(); ++i) out += (i == 0 ? "" : ",") + slots[i];
    return out;
}

// The account's weapons in the order the client lists them: the inventory positions whose code
// begins with 'D'. Each entry is (position, code).
std::vector<std::pair<int, std::string>> ListedWeapons(const std::string& strInventory) {
    std::vector<std::pair<int, std::string>> listed;
    if (strInventory.empty()) return listed;
    const std::vector<std::string> positions = SplitFields(strInventory, ',');
    for (std::size_t p = 0; p < positions.size(); ++p) {
        const std::string code = SplitFields(positions[p], '-')[0];
        if (!code.empty() && code[0] == 'D') listed.emplace_back(static_cast<int>(p), code);
    }
    return listed;
}

}  // namespace

void CServerCore::OnEquip(int nUser, const std::string& line) {
    CLineReader in(line);
    int nAction = 0, nBranch = 0, nIndex = 0, nTarget = 0;
    std::string strKind, strCode;
    if (!in.Int(nAction) || !in.Int(nBranch) || !in.Text(strKind) || !in.Int(nIndex) || !in.Text(strCode) ||
        !in.Int(nTarget) || !in.AtEnd())
        return;
    const LobbyUser& u = m_users[static_cast<std::size_t>(nUser)];
    Account& a = m_accounts[static_cast<std::size_t>(u.nAccount)];
    auto refuse = [&](int nCode) { SendToUser(nUser, CLineWriter(Now(), kOpEquip).Int(nCode).Finish()); };
    const bool bKnownKind = strKind == "D" || strKind == "I";
    if ((nAction != 0 && nAction != 1) || nBranch < 0 || nBranch >= kBranchCount || !bKnownKind) {
        refuse(kEquipRefused);
        return;
    }
    std::array<std::string, kSlotCount> slots;
    const std::vector<std::string> fields = SplitFields(a.equipment[static_cast<std::size_t>(nBranch)], ',');
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i] = i < fields.size() && !fields[i].empty() ? fields[i] : "^";

    // Removing: the index is the slot, which must hold an item of the given kind.
    const int nSlot = nAction == 1 ? nIndex : nTarget;
    if (nSlot < 0 || nSlot >= kSlotCount) {
        refuse(kEquipRefused);
        return;
    }
    if (nSlot >= kOpenSlots) {
        refuse(kSlotClosed);
        return;
    }
    std::string& slot = slots[static_cast<std::size_t>(nSlot)];
    if (nAction == 1) {
        if (slot == "^" || slot[0] != strKind[0]) {
            refuse(kEquipRefused);
            return;
        }
        slot = "^";
    } else if (strKind == "D") {
        // The slot's built-in item, by the slot's own number.
        if (nIndex != nSlot || strCode != BasicItemCode(nBranch, nSlot)) {
            refuse(kEquipRefused);
            return;
        }
        slot = strCode;
    } else {
        // An owned weapon, by its index among the account's listed weapons.
        const std::vector<std::pair<int, std::string>> listed = ListedWeapons(a.strInventory);
        if (nIndex < 0 || nIndex >= static_cast<int>(listed.size()) ||
            listed[static_cast<std::size_t>(nIndex)].second != strCode) {
            refuse(kEquipRefused);
            return;
        }
        const std::string token = "I" + std::to_string(listed[static_cast<std::size_t>(nIndex)].first);
        // One item is in one slot of a branch at a time.
        for (std::string& other : slots)
            if (other == token) other = "^";
        slot = token;
    }
    a.equipment[static_cast<std::size_t>(nBranch)] = JoinSlots(slots);
    SendToUser(nUser, CLineWriter(Now(), kOpEquip)
                          .Int(kEquipDone)
                          .Int(nBranch)
                          .Text(a.equipment[static_cast<std::size_t>(nBranch)])
                          .Finish());
}

}  // namespace kvserver
