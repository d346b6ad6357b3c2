/*
 * Keeps shaders in one map under a 64-bit key of handle and kind, and queues removed handles until
 * TakeRemoved collects them. Every method holds the one mutex for its whole body. Find returns a
 * shared pointer, so a shader found before a Remove stays alive while the caller holds it.
 */
#include "core/ShaderTable.h"

namespace platform::d3d {
namespace {

uint64_t Key(DWORD handle, bool bPixel) {
    return handle | (bPixel ? (uint64_t{1} << 32) : 0);
}

}  // namespace

DWORD CShaderTable::Add(CShaderObject object) {
    std::lock_guard<std::mutex> lock(m_mutex);
    DWORD handle;
    if (object.bPixel) {
        // Even, never 0, and with a reserved FVF bit, so a pixel handle given to SetVertexShader is
        // neither a vertex shader nor a vertex format.
        const DWORD n = m_nNextPixel++;
        // The low 16 bits of n land in bits 16..31 and the next 13 in bits 1..13, below the 0x4000
        // bit: n = 1 gives 0x14000, n = 0x10000 gives 0x4002.
        handle = 0x4000u | ((n & 0xFFFFu) << 16) | (((n >> 16) & 0x1FFFu) << 1);
    } else {
        handle = (m_nNextVertex++ << 1) | 1u;
    }
    object.handle = handle;
    const uint64_t key = Key(handle, object.bPixel);
    m_live.emplace(key, std::make_shared<const CShaderObject>(std::move(object)));
    return handle;
}

bool CShaderTable::Remove(DWORD handle, bool bPixel) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_live.find(Key(handle, bPixel));
    if (it == m_live.end()) return false;
    m_live.erase(it);
    m_removed.emplace_back(handle, bPixel);
    return true;
}

std::shared_ptr<const CShaderObject> CShaderTable::Find(DWORD handle, bool bPixel) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_live.find(Key(handle, bPixel));
    if (it == m_live.end()) return nullptr;
    return it->second;
}

std::vector<std::pair<DWORD, bool>> CShaderTable::TakeRemoved() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::pair<DWORD, bool>> out;
    out.swap(m_removed);
    return out;
}

size_t CShaderTable::LiveCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_live.size();
}

}  // namespace platform::d3d
