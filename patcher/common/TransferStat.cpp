#include "patcher/common/TransferStat.h"

#include <kv/win32/Time.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int64_t kTransferKB = 1024;
constexpr int64_t kTransferMB = 1048576;
// The time left in hours and minutes: multiplied by single-precision reciprocals.
constexpr float kTransferPerHour = 1.0f / 3600.0f;
constexpr float kTransferPerMinute = 1.0f / 60.0f;

// Both limits are exclusive: 1024 bytes stay bytes, 1025 are 1.00 KB.
void ScaleTransferSize(int64_t nBytes, int& nUnit, double& dValue) {
    if (nBytes > kTransferMB) {
        nUnit = 2;
        dValue = static_cast<double>(nBytes) / static_cast<double>(kTransferMB);
    } else if (nBytes > kTransferKB) {
        nUnit = 1;
        dValue = static_cast<double>(nBytes) / static_cast<double>(kTransferKB);
    } else {
        nUnit = 0;
        dValue = static_cast<double>(nBytes);
    }
}

const char* WriteTransferSize(char (&szText)[CTransferStat::kTextSize], int nUnit, double dValue) {
    static constexpr const char* kFormats[] = {"%.2f B", "%.2f KB", "%.2f MB"};
    if (nUnit >= 0 && nUnit <= 2)
        std::snprintf(szText, sizeof szText, kFormats[nUnit], dValue);
    else
        std::snprintf(szText, sizeof szText, " ");
    return szText;
}

// elapsed milliseconds x (total - done) / done / 1000: the rest at the speed measured so far, from
// the first progress on (whole seconds would make it 0 all through the first second). The product
// in 64-bit integers while it fits, in floating point beyond. Done is not 0.
double TransferSecondsLeft(DWORD dwElapsedMs, int64_t nTotal, int64_t nDone) {
    int64_t nLeftBytes = 0, nProduct = 0;
    if (!__builtin_sub_overflow(nTotal, nDone, &nLeftBytes) &&
        !__builtin_mul_overflow(static_cast<int64_t>(dwElapsedMs), nLeftBytes, &nProduct))
        return static_cast<double>(nProduct) / static_cast<double>(nDone) / 1000.0;
    return static_cast<double>(dwElapsedMs) * (static_cast<double>(nTotal) - static_cast<double>(nDone)) /
           static_cast<double>(nDone) / 1000.0;
}

}  // namespace

void CTransferStat::Reset() {
    KV_ASSERT_THREAD(m_threadRole);
    m_nTotalUnit = 0;
    m_nDoneUnit = 0;
    m_dTotal = 0.0;
    m_dDone = 0.0;
    m_szSpeed[0] = '\0';
    m_szTotal[0] = '\0';
    m_szDone[0] = '\0';
    m_szTimeLeft[0] = '\0';
    m_dwStartTime = 0;
    m_nTotalBytes = 0;
    m_nDoneBytes = 0;
    m_fSpeed = 0.0f;
}

void CTransferStat::Begin(int64_t nTotal) {
    KV_ASSERT_THREAD(m_threadRole);
    m_dwStartTime = timeGetTime();
    m_nTotalBytes = nTotal;
    ScaleTransferSize(nTotal, m_nTotalUnit, m_dTotal);
}

void CTransferStat::Update(int64_t nDone) {
    KV_ASSERT_THREAD(m_threadRole);
    m_nDoneBytes = nDone;
    ScaleTransferSize(nDone, m_nDoneUnit, m_dDone);
    UpdateSpeed();
}

void CTransferStat::UpdateSpeed() {
    KV_ASSERT_THREAD(m_threadRole);
    DWORD dwElapsed = timeGetTime() - m_dwStartTime;  // unsigned: right across the clock's wrap
    if (dwElapsed == 0) dwElapsed = 1;
    m_fSpeed =
        static_cast<float>(static_cast<double>(m_nDoneBytes) * 1000.0 / static_cast<double>(dwElapsed));
    if (m_fSpeed > static_cast<float>(kTransferMB))
        std::snprintf(m_szSpeed, sizeof m_szSpeed, "%.2f MB/s", static_cast<double>(m_fSpeed / kTransferMB));
    else if (m_fSpeed > static_cast<float>(kTransferKB))
        std::snprintf(m_szSpeed, sizeof m_szSpeed, "%.2f KB/s", static_cast<double>(m_fSpeed / kTransferKB));
    else
        std::snprintf(m_szSpeed, sizeof m_szSpeed, "%.2f B/s", static_cast<double>(m_fSpeed));
}

const char* CTransferStat::GetTotalText() {
    KV_ASSERT_THREAD(m_threadRole);
    return WriteTransferSize(m_szTotal, m_nTotalUnit, m_dTotal);
}

const char* CTransferStat::GetDoneText() {
    KV_ASSERT_THREAD(m_threadRole);
    return WriteTransferSize(m_szDone, m_nDoneUnit, m_dDone);
}

const char* CTransferStat::GetTimeLeftText() {
    KV_ASSERT_THREAD(m_threadRole);
    // Nothing done yet: no speed to measure the rest by, so no estimate either.
    if (m_nDoneBytes <= 0) {
        std::snprintf(m_szTimeLeft, sizeof m_szTimeLeft, "%s", CTransferStat::kUnknownTimeLeft);
        return m_szTimeLeft;
    }
    DWORD dwElapsedMs = timeGetTime() - m_dwStartTime;
    if (dwElapsedMs == 0) dwElapsedMs = 1;  // as the speed counts it
    const double dLeft = TransferSecondsLeft(dwElapsedMs, m_nTotalBytes, m_nDoneBytes);
    if (dLeft > 3600.0)
        std::snprintf(m_szTimeLeft, sizeof m_szTimeLeft, "%.1f hour", dLeft * kTransferPerHour);
    else if (dLeft > 60.0)
        std::snprintf(m_szTimeLeft, sizeof m_szTimeLeft, "%.1f min", dLeft * kTransferPerMinute);
    else  // also a negative time (done beyond the total)
        std::snprintf(m_szTimeLeft, sizeof m_szTimeLeft, "%d sec",
                      dLeft > 0.0 ? static_cast<int>(std::ceil(dLeft)) : 0);
    return m_szTimeLeft;
}
