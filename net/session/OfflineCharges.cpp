/*
 * Answers charge requests and runs the clock of a single site bomb. A placed explosive is answered
 * at once and leaves no state but the next serial. Laying a site bomb arms the clock; Tick then
 * counts it down, marks the blast and finally hands out the removal, unless a defuse disarms it
 * first. Answer and Tick must be given seconds of the same clock, and FormatBombAnswer turns the
 * answers of both into line text.
 */
#include "net/session/OfflineCharges.h"

#include <charconv>
#include <system_error>
#include <type_traits>

namespace {

constexpr int kPlaceRequest = 0;
constexpr int kFinalRequest = 2;  // 1, a mine's touch, is answered by the final event after it

void CopyPlace(const BombEventRecord& request, BombAnswer& answer) {
    answer.ownerSlot = request.ownerSlot;
    answer.item = request.number;
    for (int i = 0; i < 3; ++i) {
        answer.position[i] = request.position[i];
        answer.direction[i] = request.further[i];
    }
}

}  // namespace

bool COfflineCharges::Answer(const BombEventRecord& request, int nOwnSlot, int nSites, unsigned nSeconds,
                             BombAnswer* pOut) {
    // The test for a negative own slot is needed as well, since a request with owner -1 would
    // match an own slot of -1.
    if (pOut == nullptr || request.ownerSlot != nOwnSlot || nOwnSlot < 0) return false;
    BombAnswer answer;
    CopyPlace(request, answer);
    if (request.explosiveKind == kPlacedChargeCategory) {
        answer.category = kPlacedChargeCategory;
        if (request.action == kPlaceRequest) {
            answer.action = kBombLayAction;
            // Serials run 1, 2, 3 and so on until Clear; a refused request uses none up.
            answer.serial = m_nNextSerial++;
        } else if (request.action == kFinalRequest) {
            // The final event carries the serial where a placement carries the target.
            answer.action = kBombExplodeAction;
            answer.serial = request.weaponSlot;
        } else {
            return false;
        }
        *pOut = answer;
        return true;
    }
    if (request.explosiveKind != kSiteBombCategory) return false;
    const int nSite = request.weaponSlot;  // the chosen bomb target
    answer.category = kSiteBombCategory;
    answer.serial = nSite;
    if (request.action == kPlaceRequest) {
        // Armed stays true after the blast until Tick has issued the removal, so no new bomb can
        // be laid in between.
        if (nSite < 0 || nSite >= nSites || Armed()) return false;
        answer.action = kBombLayAction;
        m_nSite = nSite;
        m_nOwner = request.ownerSlot;
        m_nItem = request.number;
        for (int i = 0; i < 3; ++i) m_position[i] = request.position[i];
        m_nArmedAt = nSeconds;
        m_bBlown = false;
    } else if (request.action == kFinalRequest) {
        // A defuse of the armed bomb; it cannot be undone once the bomb has gone off.
        if (!Armed() || nSite != m_nSite || m_bBlown) return false;
        answer.action = kBombRemoveAction;
        // A site of -1 is what disarms the bomb, and Tick returns false from here on; the other
        // members keep old values until the next lay or blast sets them.
        m_nSite = -1;
    } else {
        return false;
    }
    *pOut = answer;
    return true;
}

bool COfflineCharges::Tick(unsigned nSeconds, BombClockTick* pOut) {
    if (pOut == nullptr || !Armed()) return false;
    BombClockTick tick;
    if (!m_bBlown) {
        // Unsigned differences hold across the clock's wrap.
        const unsigned nElapsed = nSeconds - m_nArmedAt;
        // Compared before the cast to int, so a very long gap gives 0 and not a negative rest.
        // Armed at second 100, second 103 leaves 7 and announces 7000.
        const int nLeft = nElapsed >= static_cast<unsigned>(kTrainingBombSeconds)
                              ? 0
                              : kTrainingBombSeconds - static_cast<int>(nElapsed);
        // Armed at 100, second 109 leaves 1, announces 1000 and marks the blast. If the first tick
        // comes only at 115, the rest is 0 and 1000 is still announced.
        if (nLeft <= 1) {
            m_bBlown = true;
            // Counted from the tick that saw the blast, so a late one delays the removal too: seen
            // at 115, removed at 117.
            m_nBlownAt = nSeconds;
            tick.bombTimeMs = 1000;
        } else {
            tick.bombTimeMs = nLeft * 1000;
        }
    } else if (nSeconds - m_nBlownAt >= static_cast<unsigned>(kTrainingBombClearSeconds)) {
        tick.bombTimeMs = kTrainingBombResetMs;
        tick.bRemove = true;
        BombAnswer& r = tick.removal;
        r.ownerSlot = m_nOwner;
        r.action = kBombRemoveAction;
        r.category = kSiteBombCategory;
        r.serial = m_nSite;
        r.item = m_nItem;
        for (int i = 0; i < 3; ++i) r.position[i] = m_position[i];
        // Disarms only after the removal has taken the site; done earlier, its serial would be -1.
        m_nSite = -1;
    }
    *pOut = tick;
    // Between blast and removal the result is still true, with a bomb time of 0 and no removal.
    return true;
}

int FormatBombAnswer(const BombAnswer& a, char* szOut, std::size_t nCapacity) {
    if (szOut == nullptr || nCapacity == 0) return -1;
    char* p = szOut;
    char* const pEnd = szOut + nCapacity - 1;  // room for the terminating zero
    bool bFits = true;
    // Each field and its space; to_chars never looks at the locale.
    auto put = [&](auto value) {
        // After one field has failed the rest are skipped, so a shorter one cannot slip into its
        // place.
        if (!bFits) return;
        std::to_chars_result r{};
        if constexpr (std::is_floating_point_v<decltype(value)>)
            r = std::to_chars(p, pEnd, static_cast<double>(value), std::chars_format::fixed, 4);
        else
            r = std::to_chars(p, pEnd, value);
        // Ending exactly at pEnd fails too, because the space would then take the terminator's
        // byte.
        if (r.ec != std::errc{} || r.ptr >= pEnd) {
            bFits = false;
            return;
        }
        p = r.ptr;
        *p++ = ' ';
    };
    // The order is the line's format. Owner 0, laying category 2 with serial 1 and item 57, begins
    // "0 0 0 2 1 57 "; a coordinate of 1.5 follows as "1.5000 ". The last space stays and counts
    // in the length.
    for (int n : {0, a.ownerSlot, a.action, a.category, a.serial, a.item}) put(n);
    for (float f : a.position) put(f);
    for (float f : a.direction) put(f);
    if (!bFits) {
        szOut[0] = '\0';
        return -1;
    }
    *p = '\0';
    return static_cast<int>(p - szOut);
}
