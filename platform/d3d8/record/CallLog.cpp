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

void CCallLog::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
    m_draws.clear();
    m_snapshots.clear();
}

void CCallLog::AppendCall(const char* szMethod, DWORD a, DWORD b, DWORD c) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(CCallRecord{szMethod, a, b, c, m_draws.size()});
}

void CCallLog::AppendDraw(const CDrawRecord& draw, const CStateSnapshot& snapshot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(CCallRecord{draw.szMethod, draw.type, draw.nPrimitives, draw.nVertices, m_draws.size()});
    m_draws.push_back(draw);
    m_snapshots.push_back(snapshot);
}

}  // namespace platform::d3d
