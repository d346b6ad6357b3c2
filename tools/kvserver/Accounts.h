#pragma once
// Accounts for the local servers: a record with the default equipment of every soldier branch,
// and random passwords for the demo accounts.
#include "tools/kvserver/ServerRecords.h"

#include <string>

namespace kvserver {

// An account with grade 1, age 20, no experience, the built-in default items of each branch in
// its equipment texts and an empty inventory.
[[nodiscard]] Account MakeAccount(std::string strName, std::string strPassword, std::string strNickname,
                                  int nNumber);

// Twelve letters and digits from std::random_device (never the game's own generator).
[[nodiscard]] std::string RandomPassword();

}  // namespace kvserver
