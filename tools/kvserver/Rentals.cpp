// Rental times: the expiry of a new or extended rental, and the push of the items that ran out
// (0x7900) to their logged-in owners.
#include "tools/kvserver/Rentals.h"

#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/ServerCore.h"

#include <kv/win32/Time.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace kvserver {
namespace {

constexpr int kOpItemExpired = 0x7900;
constexpr int kBranches = 5;
constexpr int kBasicSlots = 4;
constexpr int kDemoRentalMinutes = 5;

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Hours from 1970-01-01 00:00 of an expiry text; none when it is not eight digits of a date.
std::optional<int64_t> HoursOf(const std::string& strExpiry) {
    if (strExpiry.size() != 8) return std::nullopt;
    int v[4] = {};
    for (int i = 0; i < 4; ++i) {
        const char a = strExpiry[static_cast<std::size_t>(2 * i)];
        const char b = strExpiry[static_cast<std::size_t>(2 * i + 1)];
        if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
        v[i] = (a - '0') * 10 + (b - '0');
    }
    if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23) return std::nullopt;
    return DaysFromCivil(2000 + v[0], v[1], v[2]) * 24 + v[3];
}

std::string ExpiryOfHours(int64_t nHours) {
    // The civil date back from the day count.
    int64_t z = nHours / 24 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char sz[16];
    std::snprintf(sz, sizeof sz, "%02d%02d%02d%02d", static_cast<int>(y % 100), static_cast<int>(m),
                  static_cast<int>(d), static_cast<int>(nHours % 24));
    return sz;
}

// The hour now is in, and whether now lies past its start.
int64_t HourOf(const SYSTEMTIME& now, bool& bPast) {
    bPast = now.wMinute != 0 || now.wSecond != 0 || now.wMilliseconds != 0;
    return DaysFromCivil(now.wYear, now.wMonth, now.wDay) * 24 + now.wHour;
}

int64_t NextFullHour(const SYSTEMTIME& now) {
    bool bPast = false;
    const int64_t nHour = HourOf(now, bPast);
    return bPast ? nHour + 1 : nHour;
}

}  // namespace

std::string ExpiryAfter(const SYSTEMTIME& now, int nDays) {
    return ExpiryOfHours(NextFullHour(now) + int64_t{24} * nDays);
}

std::string ExtendedExpiry(const std::string& strExpiry, const SYSTEMTIME& now, int nDays) {
    const std::optional<int64_t> nHours = HoursOf(strExpiry);
    if (!nHours || HasRunOut(strExpiry, now)) return ExpiryAfter(now, nDays);
    return ExpiryOfHours(*nHours + int64_t{24} * nDays);
}

bool HasRunOut(const std::string& strExpiry, const SYSTEMTIME& now) {
    const std::optional<int64_t> nHours = HoursOf(strExpiry);
    bool bPast = false;
    return nHours && *nHours <= HourOf(now, bPast);
}

std::string RentalEntry(const std::string& strCode, const std::string& strExpiry) {
    return strCode + "-1-1-" + strExpiry + "-0-0-0-0-0";
}

std::string DemoShortRental(const SYSTEMTIME& now) {
    // Five minutes on, then the next full hour: the expiry carries whole hours only.
    const int64_t nMinutes = (DaysFromCivil(now.wYear, now.wMonth, now.wDay) * 24 + now.wHour) * 60 +
                             now.wMinute + kDemoRentalMinutes;
    const bool bPast = nMinutes % 60 != 0 || now.wSecond != 0 || now.wMilliseconds != 0;
    return RentalEntry("DG01", ExpiryOfHours(nMinutes / 60 + (bPast ? 1 : 0)));
}

void CServerCore::ExpireRentals() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    for (const LobbyUser& u : m_users) {
        if (u.nConnection < 0 || u.bServerSide) continue;
        Account& a = m_accounts[static_cast<std::size_t>(u.nAccount)];
        if (a.strInventory.empty() || a.strInventory == "NULL") continue;
        std::vector<std::string> positions = SplitFields(a.strInventory, ',');
        std::vector<std::string> codes;
        std::vector<std::string> freed;  // the equipment tokens of the positions that ran out
        for (std::size_t p = 0; p < positions.size(); ++p) {
            const std::vector<std::string> fields = SplitFields(positions[p], '-');
            // Kind 9 entries carry their expiry one field earlier.
            const std::size_t nExpiry = fields.size() > 1 && fields[1] == "9" ? 2 : 3;
            if (fields.size() <= nExpiry || !HasRunOut(fields[nExpiry], now)) continue;
            codes.push_back(fields[0]);
            freed.push_back("I" + std::to_string(p));
            positions[p] = "^";  // the positions behind it keep their numbers
        }
        if (codes.empty()) continue;
        a.strInventory.clear();
        for (std::size_t p = 0; p < positions.size(); ++p)
            a.strInventory += (p == 0 ? "" : ",") + positions[p];
        // A slot that held a run-out item gets its built-in item back, or none.
        for (int b = 0; b < kBranches; ++b) {
            std::string& branch = a.equipment[static_cast<std::size_t>(b)];
            std::vector<std::string> slots = SplitFields(branch, ',');
            bool bChanged = false;
            for (std::size_t s = 0; s < slots.size(); ++s)
                for (const std::string& token : freed)
                    if (slots[s] == token) {
                        const std::string basic =
                            static_cast<int>(s) < kBasicSlots ? BasicItemCode(b, static_cast<int>(s)) : "";
                        slots[s] = basic.empty() ? "^" : basic;
                        bChanged = true;
                    }
            if (!bChanged) continue;
            branch.clear();
            for (std::size_t s = 0; s < slots.size(); ++s) branch += (s == 0 ? "" : ",") + slots[s];
        }
        CLineWriter w(Now(), kOpItemExpired);
        w.Int(1).Text("");  // the equipment-set text, as the login answer carries it
        for (const std::string& branch : a.equipment) w.Text(branch);
        w.Text(a.strInventory).Int(static_cast<int>(codes.size()));
        for (const std::string& code : codes) w.Text(code);
        SendToUser(static_cast<int>(&u - m_users.data()), w.Finish());
    }
}

}  // namespace kvserver
