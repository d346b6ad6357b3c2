#pragma once
// Accounts for the local servers: a record with the default equipment of every soldier branch,
// random passwords for the demo accounts, and the comparison of secrets.
#include "tools/kvserver/ServerRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace kvserver {

// An account with grade 1, age 20, no experience, the built-in default items of each branch in
// its equipment texts and an empty inventory.
[[nodiscard]] Account MakeAccount(std::string strName, std::string strPassword, std::string strNickname,
                                  int nNumber);

// The built-in item of slot nSlot of branch nBranch: slots 0 to 3 of branches 0 to 4 have one;
// empty for every other slot.
[[nodiscard]] std::string BasicItemCode(int nBranch, int nSlot);

// The inventory of the demo accounts: two weapons of each type letter the demo branches' slots
// accept (A, B, C and G) and the three usable items CB01 (name change), CB02 and CB03 (record
// reset), rented until the end of 2029, placed in no branch.
[[nodiscard]] std::string DemoInventory();

// The fields of an inventory or equipment text between the separators; one empty field for an
// empty text.
[[nodiscard]] std::vector<std::string> SplitFields(const std::string& text, char cSeparator);

// Twelve letters and digits from std::random_device (never the game's own generator).
[[nodiscard]] std::string RandomPassword();

// Compares a stored secret (a password, a token) with a guess without stopping at the first
// difference, so the time taken says nothing about where a guess went wrong.
[[nodiscard]] bool SameSecret(std::string_view stored, std::string_view guess);

}  // namespace kvserver
