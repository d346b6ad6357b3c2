/*
 * Keeps an ordered, mutex-guarded record of device calls and answers questions about it. Draws go
 * into the call list and also, with a state snapshot, into two parallel lists that share one
 * index. The queries scan those lists under the same lock that the appends take, so they never see
 * a half-added draw.
 */
#include <kv/d3d8/CallLog.h>

#include <cstring>

namespace platform::d3d {

size_t CCallLog::DrawsOfType(D3DPRIMITIVETYPE type) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const CDrawRecord& d : m_draws) n += d.type == type ? 1 : 0;
    return n;
}

size_t CCallLog::CountCalls(const char* szMethod) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const CCallRecord& c : m_calls) n += std::strcmp(c.szMethod, szMethod) == 0 ? 1 : 0;
    return n;
}

// Stops at the first Present reached with a texture still bound and stores its index in m_calls;
// *pnPresent is left untouched when the result is true.
bool CCallLog::TargetsRestoredBeforeEachPresent(size_t* pnPresent) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    bool bAway = false;
    for (size_t i = 0; i < m_calls.size(); ++i) {
        const CCallRecord& c = m_calls[i];
        if (std::strcmp(c.szMethod, "SetRenderTarget") == 0) {
            bAway = c.a == 0;  // the device logs 1 when the new colour target is the back buffer
        } else if (std::strcmp(c.szMethod, "Reset") == 0) {
            bAway = false;
        } else if (std::strcmp(c.szMethod, "Present") == 0 && bAway) {
            if (pnPresent) *pnPresent = i;
            return false;
        }
    }
    return true;
}

void CCallLog::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
    m_draws.clear();
    m_snapshots.clear();
}

void CCallLog::AppendCall(const char* szMethod, DWORD a, DWORD b, DWORD c) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The draw count at this moment places the call among the draws: 2 means that two draws came
    // before it.
    m_calls.push_back(CCallRecord{szMethod, a, b, c, m_draws.size()});
}

void CCallLog::AppendDraw(const CDrawRecord& draw, const CStateSnapshot& snapshot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The count is read before the push below, so it equals this draw's own index in m_draws and
    // m_snapshots; the first draw stores 0.
    m_calls.push_back(CCallRecord{draw.szMethod, draw.type, draw.nPrimitives, draw.nVertices, m_draws.size()});
    m_draws.push_back(draw);
    m_snapshots.push_back(snapshot);
}

}  // namespace platform::d3d
