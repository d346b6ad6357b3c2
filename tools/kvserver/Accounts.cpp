#include "tools/kvserver/Accounts.h"

#include <random>

namespace {

// The default items of slots 0 to 3 of each branch; the other four slots are empty ('^').
constexpr const char* kDefaultEquipment[5] = {
    "DA02,DB01,DF01,DR01,^,^,^,^", "DA02,DB01,DF01,DQ01,^,^,^,^", "DA02,DB01,DG05,DN01,^,^,^,^",
    "DA02,DB01,DC02,DN01,^,^,^,^", "DA02,DB01,DJ01,DL01,^,^,^,^",
};

constexpr int kBasicSlots = 4;
constexpr const char* kDemoWeapons[] = {"DA01", "DA02", "DB04", "DB05", "DC01", "DC02", "DG03", "DG04"};
// Behind the weapons, so the weapons keep their positions (the equipment names them by position).
constexpr const char* kDemoUsableItems[] = {"CB01", "CB02", "CB03"};
// Kind 1, one piece, until 2029-12-31 23:00, in none of the five branches.
constexpr const char* kDemoRental = "-1-1-29123123-0-0-0-0-0";

}  // namespace

std::string kvserver::BasicItemCode(int nBranch, int nSlot) {
    if (nBranch < 0 || nBranch >= 5 || nSlot < 0 || nSlot >= kBasicSlots) return {};
    const std::string_view text = kDefaultEquipment[nBranch];
    std::size_t nStart = 0;
    for (int i = 0; i < nSlot; ++i) nStart = text.find(',', nStart) + 1;
    return std::string(text.substr(nStart, text.find(',', nStart) - nStart));
}

std::vector<std::string> kvserver::SplitFields(const std::string& text, char cSeparator) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == cSeparator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::string kvserver::DemoInventory() {
    std::string out;
    for (const char* szCode : kDemoWeapons) out += (out.empty() ? "" : ",") + std::string(szCode) + kDemoRental;
    for (const char* szCode : kDemoUsableItems) out += "," + std::string(szCode) + kDemoRental;
    return out;
}

kvserver::Account kvserver::MakeAccount(std::string strName, std::string strPassword, std::string strNickname,
                                        int nNumber) {
    Account a;
    a.strName = std::move(strName);
    a.strPassword = std::move(strPassword);
    a.strNickname = std::move(strNickname);
    a.nNumber = nNumber;
    // A demo balance of each currency, so the shop can be tried at once.
    a.nRidoz = 20000;
    a.nCash = 3000;
    for (int i = 0; i < 5; ++i) a.equipment[static_cast<std::size_t>(i)] = kDefaultEquipment[i];
    return a;
}

std::string kvserver::RandomPassword() {
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string out;
    for (int i = 0; i < 12; ++i) out += kAlphabet[pick(device)];
    return out;
}

bool kvserver::SameSecret(std::string_view stored, std::string_view guess) {
    unsigned nDiff = stored.size() == guess.size() ? 0u : 1u;
    for (std::size_t i = 0; i < stored.size(); ++i)
        nDiff |= static_cast<unsigned char>(stored[i]) ^
                 static_cast<unsigned char>(i < guess.size() ? guess[i] : 0);
    return nDiff == 0;
}
