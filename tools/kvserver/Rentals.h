#pragma once
// Rental times of inventory entries. An entry carries its expiry as eight digits YYMMDDHH in local
// time (the year from 2000), which the client reads as the hour the item runs out; a rental made
// now lasts its period from the next full hour on, a second one adds its period to what is left,
// and an entry whose hour has come has run out.
#include <kv/base/Win32Types.h>

#include <string>

namespace kvserver {

// The rental periods of the shop's five price columns, in days.
inline constexpr int kRentalDays[5] = {3, 7, 15, 30, 90};

// The expiry of a rental of nDays made at now: the next full hour (now itself when it is one)
// and nDays after it.
[[nodiscard]] std::string ExpiryAfter(const SYSTEMTIME& now, int nDays);
// The expiry of a rental of nDays added to one that runs out at strExpiry: from that hour when it
// is still ahead, else as a new rental. An expiry that is not eight digits of a date counts as run
// out.
[[nodiscard]] std::string ExtendedExpiry(const std::string& strExpiry, const SYSTEMTIME& now, int nDays);
// True when strExpiry is eight digits of a date and hour that has come by now. Anything else is
// an entry the server cannot date, and never runs out.
[[nodiscard]] bool HasRunOut(const std::string& strExpiry, const SYSTEMTIME& now);

// The inventory entry of a bought item: kind 1, one piece, the expiry, in no branch.
[[nodiscard]] std::string RentalEntry(const std::string& strCode, const std::string& strExpiry);

// The demo accounts' short rental: a scoped rifle ("DG01", which the demo inventory lacks) that
// runs out at the first full hour at least five minutes after now, so a new user sees an item
// expire while the server runs.
[[nodiscard]] std::string DemoShortRental(const SYSTEMTIME& now);

}  // namespace kvserver
