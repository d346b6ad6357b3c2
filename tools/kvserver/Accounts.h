#pragma once
// Accounts for the local servers: a record with the default equipment of every soldier branch,
// random passwords for the demo accounts, and the comparison of secrets.
#include "tools/kvserver/ServerRecords.h"

#include <string>
#include <string_view>

namespace kvserver {

// An account with grade 1, age 20, no experience, the built-in default items of each branch in
// its equipment texts and an empty inventory.
[[nodiscard]] Account MakeAccount(std::string strName, std::string strPassword, std::string strNickname,
                                  int nNumber);

// Twelve letters and digits from std::random_device (never the game's own generator).
[[nodiscard]] std::string RandomPassword();

// Compares a stored secret (a password, a token) with a guess without stopping at the first
// difference, so the time taken says nothing about where a guess went wrong.
[[nodiscard]] bool SameSecret(std::string_view stored, std::string_view guess);

}  // namespace kvserver
