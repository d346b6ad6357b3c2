#pragma once
// Vertex and index data of the GL backend: buffer objects made and refreshed at first use after a
// change (the whole store the first time, then the range the locks covered, on a fresh store after
// a DISCARD), the streaming rings behind the UP draws, and the vertex attributes of a flexible
// vertex format. Device thread only.
#include "core/Declaration.h"
#include "core/Fvf.h"
#include "core/Resources.h"

#include <GL/gl.h>

#include <array>
#include <cstddef>

namespace platform::d3d {

// Attribute locations of a program for each element a flexible vertex format can carry; -1 when
// the program does not read it. Diffuse and specular are BGRA bytes, normalised.
struct CVertexInputs {
    GLint pos = -1, blendWeight = -1, blendIndices = -1, normal = -1, pointSize = -1, diffuse = -1,
          specular = -1;
    GLint tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// One GL buffer written front to back; when the next block does not fit, the store is orphaned and
// writing starts again at 0, so no pending draw's bytes are overwritten.
class CGlStreamRing {
public:
    CGlStreamRing(GLenum target, size_t nCapacity) : m_target(target), m_nCapacity(nCapacity) {}
    void Create();
    void Destroy();
    // Copies nBytes, leaves the ring bound to its target and returns the offset of the copy.
    [[nodiscard]] size_t Append(const void* pData, size_t nBytes);

private:
    GLenum m_target;
    size_t m_nCapacity;
    size_t m_nCursor = 0;
    GLuint m_name = 0;
};

class CGlBuffers {
public:
    void Create();
    void Destroy();
    // Brings the GL copy up to date with the CPU copy; returns the bytes sent. A buffer still
    // locked is left for later, so it may have no GL name yet (a draw of it is refused before it
    // gets here, unless another thread locked it since).
    size_t Upload(CBufferBase& b);
    [[nodiscard]] size_t StreamVertices(const void* pData, size_t nBytes) {
        return m_vertices.Append(pData, nBytes);
    }
    [[nodiscard]] size_t StreamIndices(const void* pData, size_t nBytes) {
        return m_indices.Append(pData, nBytes);
    }
    // Points the program's inputs at the vertices from nBaseOffset of the bound GL_ARRAY_BUFFER.
    void BindAttributes(const CVertexInputs& in, const CFvfLayout& l, UINT nStride, size_t nBaseOffset);
    // The same for a vertex shader's declaration: aV[r] is the location of input register r.
    void BindDeclaration(const GLint aV[16], const CVertexDecl& decl, UINT nStride, size_t nBaseOffset);
    void DisableAttributes();

private:
    CGlStreamRing m_vertices{GL_ARRAY_BUFFER, 4u << 20};
    CGlStreamRing m_indices{0x8893 /* GL_ELEMENT_ARRAY_BUFFER */, 1u << 20};
    std::array<GLint, 16> m_enabled{};
    size_t m_nEnabled = 0;
};

}  // namespace platform::d3d
