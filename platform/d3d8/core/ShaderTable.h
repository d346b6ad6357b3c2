#pragma once
// The shaders of one device: declaration and IR under their handles. Any thread may add and
// remove (the loading thread creates the water shaders); the device thread looks them up at a
// draw and learns which handles went away, so it can free their GL programs.
#include "core/Declaration.h"

#include <kv/d3d8/ShaderIr.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::d3d {

struct CShaderObject {
    DWORD handle = 0;
    bool bPixel = false;
    CVertexDecl decl;  // vertex shaders
    CShaderIr ir;
};

constexpr bool IsVertexShaderHandle(DWORD value) {
    return (value & 1u) != 0;  // bit 0 is reserved, always 0 in FVF codes
}

class CShaderTable {
public:
    // The new handle: odd for vertex shaders, never 0 for pixel shaders, never given twice.
    [[nodiscard]] DWORD Add(CShaderObject object);
    // False when the handle is not a live shader of that kind.
    [[nodiscard]] bool Remove(DWORD handle, bool bPixel);
    // The live shader, or nullptr.
    [[nodiscard]] std::shared_ptr<const CShaderObject> Find(DWORD handle, bool bPixel) const;
    // Handles removed since the last call, with their kind (true: pixel).
    [[nodiscard]] std::vector<std::pair<DWORD, bool>> TakeRemoved();
    [[nodiscard]] size_t LiveCount() const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<uint64_t, std::shared_ptr<const CShaderObject>> m_live;  // kind in bit 32
    std::vector<std::pair<DWORD, bool>> m_removed;
    DWORD m_nNextVertex = 1;
    DWORD m_nNextPixel = 1;
};

}  // namespace platform::d3d
