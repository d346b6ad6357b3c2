#define GL_GLEXT_PROTOTYPES 1
#include "gl/GlBuffers.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace platform::d3d {

static_assert(GL_ELEMENT_ARRAY_BUFFER == 0x8893, "the index ring's target in GlBuffers.h");

void CGlStreamRing::Create() {
    glGenBuffers(1, &m_name);
    glBindBuffer(m_target, m_name);
    glBufferData(m_target, static_cast<GLsizeiptr>(m_nCapacity), nullptr, GL_STREAM_DRAW);
    m_nCursor = 0;
}

void CGlStreamRing::Destroy() {
    glDeleteBuffers(1, &m_name);
    m_name = 0;
}

size_t CGlStreamRing::Append(const void* pData, size_t nBytes) {
    constexpr size_t kAlign = 64;
    glBindBuffer(m_target, m_name);
    if (nBytes > m_nCapacity - m_nCursor) {
        while (m_nCapacity < nBytes) m_nCapacity *= 2;  // a larger draw than any before: grow once
        glBufferData(m_target, static_cast<GLsizeiptr>(m_nCapacity), nullptr, GL_STREAM_DRAW);
        m_nCursor = 0;
    }
    const size_t nOffset = m_nCursor;
    // No pending draw reads the bytes from the cursor on (a full ring takes a fresh store), so the
    // range is mapped without waiting for them: a plain sub-data upload into a buffer that queued
    // draws still read makes the driver finish those draws, or copy the store, first.
    void* pTarget = glMapBufferRange(m_target, static_cast<GLintptr>(nOffset), static_cast<GLsizeiptr>(nBytes),
                                     GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (pTarget != nullptr) {
        std::memcpy(pTarget, pData, nBytes);
        (void)glUnmapBuffer(m_target);
    } else {
        glBufferSubData(m_target, static_cast<GLintptr>(nOffset), static_cast<GLsizeiptr>(nBytes), pData);
    }
    m_nCursor = std::min(m_nCapacity, (nOffset + nBytes + kAlign - 1) & ~(kAlign - 1));
    return nOffset;
}

void CGlBuffers::Create() {
    m_vertices.Create();
    m_indices.Create();
}

void CGlBuffers::Destroy() {
    m_vertices.Destroy();
    m_indices.Destroy();
}

size_t CGlBuffers::Upload(CBufferBase& b) {
    std::lock_guard<std::mutex> lock(b.m_dataMutex);
    const uint64_t v = b.Version();
    if (b.m_nGpuName != 0 && b.m_nGpuVersion == v) return 0;
    if (b.OutstandingLocks() > 0) return 0;  // being written on another thread: a later upload takes it
    const GLenum usage = b.IsDynamic() ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    const CDirtyRange dirty = b.TakeDirty();
    const bool bWhole = b.m_nGpuName == 0 || b.m_nGpuVersion == 0;  // new, or lost its contents at Reset
    if (b.m_nGpuName == 0) glGenBuffers(1, &b.m_nGpuName);
    glBindBuffer(GL_ARRAY_BUFFER, b.m_nGpuName);
    size_t nSent = 0;
    if (bWhole) {
        glBufferData(GL_ARRAY_BUFFER, b.Length(), b.Data(), usage);
        nSent = b.Length();
    } else if (dirty.nEnd > dirty.nBegin) {
        // DISCARD: a fresh store, so draws already queued keep reading the old one; bytes the
        // caller did not rewrite are undefined afterwards, as Direct3D says.
        if (dirty.bDiscard) glBufferData(GL_ARRAY_BUFFER, b.Length(), nullptr, usage);
        glBufferSubData(GL_ARRAY_BUFFER, dirty.nBegin, dirty.nEnd - dirty.nBegin, b.Data() + dirty.nBegin);
        nSent = dirty.nEnd - dirty.nBegin;
    }
    b.m_nGpuVersion = v;
    return nSent;
}

void CGlBuffers::BindAttributes(const CVertexInputs& in, const CFvfLayout& l, UINT nStride,
                                size_t nBaseOffset) {
    auto enable = [&](GLint loc, int nOffset, GLint n, GLenum type, GLboolean bNormalise) {
        if (loc < 0 || nOffset < 0 || m_nEnabled == m_enabled.size()) return;
        glEnableVertexAttribArray(static_cast<GLuint>(loc));
        glVertexAttribPointer(static_cast<GLuint>(loc), n, type, bNormalise, static_cast<GLsizei>(nStride),
                              reinterpret_cast<const void*>(nBaseOffset + static_cast<size_t>(nOffset)));
        m_enabled[m_nEnabled++] = loc;
    };
    enable(in.pos, 0, l.bRhw ? 4 : 3, GL_FLOAT, GL_FALSE);
    // XYZB5 without byte indices has five weights; an attribute holds four, and blending is refused.
    enable(in.blendWeight, l.nBlendWeight, static_cast<GLint>(std::min(4u, l.nBlendWeights)), GL_FLOAT,
           GL_FALSE);
    enable(in.blendIndices, l.nBlendIndices, 4, GL_UNSIGNED_BYTE, GL_FALSE);
    enable(in.normal, l.nNormal, 3, GL_FLOAT, GL_FALSE);
    enable(in.pointSize, l.nPointSize, 1, GL_FLOAT, GL_FALSE);
    enable(in.diffuse, l.nDiffuse, 4, GL_UNSIGNED_BYTE, GL_TRUE);
    enable(in.specular, l.nSpecular, 4, GL_UNSIGNED_BYTE, GL_TRUE);
    for (UINT i = 0; i < l.nTexCount; ++i)
        enable(in.tex[i], l.anTexOffset[i], l.anTexSize[i], GL_FLOAT, GL_FALSE);
}

void CGlBuffers::BindDeclaration(const GLint aV[16], const CVertexDecl& decl, UINT nStride,
                                 size_t nBaseOffset) {
    for (int i = 0; i < decl.nElements; ++i) {
        const CVertexElement& e = decl.elements[i];
        const GLint loc = aV[e.reg];
        if (loc < 0 || m_nEnabled == m_enabled.size()) continue;
        glEnableVertexAttribArray(static_cast<GLuint>(loc));
        // Missing components read 0 and w reads 1, as GL fills them; colours are BGRA bytes.
        const bool bColor = e.type == D3DVSDT_D3DCOLOR;
        glVertexAttribPointer(static_cast<GLuint>(loc), DeclTypeComponents(e.type),
                              bColor ? GL_UNSIGNED_BYTE : GL_FLOAT, bColor ? GL_TRUE : GL_FALSE,
                              static_cast<GLsizei>(nStride),
                              reinterpret_cast<const void*>(nBaseOffset + e.offset));
        m_enabled[m_nEnabled++] = loc;
    }
}

void CGlBuffers::DisableAttributes() {
    for (size_t i = 0; i < m_nEnabled; ++i) glDisableVertexAttribArray(static_cast<GLuint>(m_enabled[i]));
    m_nEnabled = 0;
}

}  // namespace platform::d3d
