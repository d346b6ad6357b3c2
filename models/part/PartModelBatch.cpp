/*
 * Merges the node geometry of several models into one shared vertex buffer and one index buffer
 * and draws it by primitive group. A full UpdateVertices packs entries and nodes in order; no
 * offsets are stored, so Render and RenderShadowPoint repeat the same walk and add up the same
 * counts to find their ranges. A change of visibility or level therefore needs a full write before
 * the next draw, and a change of capacity needs new buffers. In a frame AdvanceAnimations moves
 * time, UpdateModels poses, UpdateVertices copies the skinned vertices, and drawing follows.
 * m_CutNodes tells Render which nodes did not fit.
 */
#include "models/part/PartModelBatch.h"

#include <kv/win32/DebugOutput.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "models/mesh/DrawPrimitiveGroup.h"
#include "models/mesh/MeshMaterial.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "models/renderstate/MeshTextureStages.h"

namespace {

// 16-bit indices address at most this many vertices.
constexpr std::int64_t kIndexableVertices = 65536;

// With channel 0 present, a packed vertex stands for one entry of that channel rather than one
// mesh vertex, so 8 mesh vertices with 24 channel entries take 24 places. The write and draw
// passes step their offsets by this count, so it must match what WriteVertices emits.
std::int32_t PackedVertexCount(const CMeshGeometry& geometry) {
    return geometry.m_bChannelPresent[0] ? geometry.m_Channels[0].m_nCount : geometry.m_nVertexCount;
}

// The sum is 64-bit so that adding up many nodes cannot overflow before the callers compare it
// with a capacity or clamp it.
std::int64_t PackedIndexCount(const CMeshGeometry& geometry) {
    std::int64_t n = 0;
    if (geometry.m_pDrawGroups == nullptr) return 0;
    for (int g = 0; g < geometry.m_nGroupCount; ++g) {
        const DrawGroup& group = geometry.m_pDrawGroups[g];
        for (int b = 0; b < group.m_nBatchCount; ++b)
            for (int p = 0; p < group.m_pBatches[b].m_nPrimitiveCount; ++p)
                n += group.m_pBatches[b].m_pPrimitives[p].indexCount;
    }
    return n;
}

// Writes the packed vertices of one geometry from nPosition on, stopping before nLimit; the
// positions and normals come from pSkinned (a model's skinned copy) when given. Returns how many
// were written.
std::int32_t WriteVertices(BlendVertex* pOut, std::int64_t nPosition, std::int64_t nLimit,
                           const CMeshGeometry& g, const PartSkinnedVertex* pSkinned) {
    const std::int32_t nCount = PackedVertexCount(g);
    const bool bChannel0 = g.m_bChannelPresent[0] != 0;
    std::int32_t k = 0;
    // Stops at the limit instead of refusing the node: at position 8 with limit 12, a node of 8
    // vertices gets 4 and the result is 4, which the caller compares with the node's count. At or
    // past the limit nothing is written and the result is 0.
    for (; k < nCount && nPosition + k < nLimit; ++k) {
        BlendVertex& out = pOut[nPosition + k];
        // A discard lock gives memory with undefined contents, so the vertex is cleared first;
        // whatever is not set below is then zero instead of leftover data.
        out = BlendVertex{};
        std::int32_t v = k;
        if (bChannel0) {
            const UvChannel& channel = g.m_Channels[0];
            // Texture coordinates belong to the packed vertex and are read at k, while position
            // and normal belong to the mesh vertex and are reached through the map. Without a map,
            // k serves for both.
            if (channel.m_pVertexMap != nullptr) v = channel.m_pVertexMap[k];
            if (channel.m_pCoordinates != nullptr) {
                out.u = channel.m_pCoordinates[k][0];
                out.v = channel.m_pCoordinates[k][1];
            }
        }
        // A map entry out of range leaves position and normal at zero but still counts as written,
        // so the vertices after it keep the places the indices expect.
        if (v < 0 || v >= g.m_nVertexCount) continue;
        const float* pPos = pSkinned != nullptr ? pSkinned[v].position : g.m_pVertices[v].position;
        const float* pNormal = pSkinned != nullptr ? pSkinned[v].normal : g.m_pVertices[v].normal;
        std::memcpy(out.position, pPos, sizeof out.position);
        std::memcpy(out.normal, pNormal, sizeof out.normal);
    }
    return k;
}

// The world transform of a node of a model: through its bone's inverse bind matrix and the
// model's matrix of that bone when it hangs from one.
CMatrix4 NodeWorld(const CPartModel& model, const CMeshNode& node) {
    // In row-vector order a point goes through the inverse bind matrix into the bone's space, then
    // through the posed bone, then into the world. A bone index outside m_BoneMatrices falls back
    // to the model's matrix instead of reading past the array.
    if (node.m_pBone != nullptr && node.m_nBoneIndex >= 0 &&
        static_cast<std::size_t>(node.m_nBoneIndex) < model.m_BoneMatrices.size())
        return node.m_pBone->m_InverseBindMatrix.Multiply(model.m_BoneMatrices[node.m_nBoneIndex])
            .Multiply(model.m_WorldMatrix);
    return model.m_WorldMatrix;
}

const CMeshMaterial* GroupMaterial(const CMeshNode& node, const CMeshGeometry& g, int nGroup) {
    const CMeshMaterial* pMaterial = node.m_pMaterial.get();
    // An enabled material serves the whole node. For a disabled one ChooseGroupMaterial picks by
    // draw group, and the node's material is the fallback, so null comes back only for a node
    // without a material.
    if (pMaterial == nullptr || pMaterial->m_bEnabled) return pMaterial;
    const CMeshMaterial* pSub = ChooseGroupMaterial(pMaterial, g, nGroup);
    return pSub != nullptr ? pSub : pMaterial;
}

bool ShadowsShown(const CPartModel& model, std::size_t nShadow) {
    // Only the value 1 shows a shadow node, and a node past the end of the flags counts as hidden.
    // Writing and drawing both decide through this test, which keeps their offsets in step.
    return nShadow < model.m_ShadowNodeFlags.size() && model.m_ShadowNodeFlags[nShadow] == 1;
}

}  // namespace

CPartModelBatch::CPartModelBatch(CRenderer*, int nVertexCapacity, int nIndexCapacity)
    : m_nVertexCapacity(std::max(0, nVertexCapacity)), m_nIndexCapacity(std::max(0, nIndexCapacity)) {}

CPartModelBatch::~CPartModelBatch() {
    (void)ReleaseBuffers();
}

// Entries are separate heap objects, so the pointers given out by FindModel and held by
// attachments stay valid when the vector grows. A model added twice gets two entries, and
// FindModel then returns the first.
int CPartModelBatch::AddModel(CPartModel* pModel) {
    auto entry = std::make_unique<PartModelEntry>();
    entry->model = pModel;
    m_Entries.push_back(std::move(entry));
    return static_cast<int>(m_Entries.size()) - 1;
}

// Changes the flag without touching the buffers. The draw passes leave hidden entries out when
// adding up offsets, so UpdateAllVertices has to run before the next draw.
std::int16_t CPartModelBatch::SetModelVisible(std::int16_t nEntry, std::int16_t nFlag) {
    if (nEntry < 0 || static_cast<std::size_t>(nEntry) >= m_Entries.size()) return -1;
    m_Entries[static_cast<std::size_t>(nEntry)]->visible = nFlag;
    return nEntry;
}

PartModelEntry* CPartModelBatch::FindModel(const CPartModel* pModel) {
    // Entries may hold a null model, and without this test a null argument would match one of
    // them.
    if (pModel == nullptr) return nullptr;
    for (const auto& entry : m_Entries)
        if (entry->model == pModel) return entry.get();
    return nullptr;
}

// The checks come before the child is touched, so a refused attachment leaves the child's override
// and the attachment list as they were.
int CPartModelBatch::AddAttachment(CPartModel* pChild, const char* szChildBone, CPartModel* pParent,
                                   const char* szParentBone, int nPositionOnly) {
    PartModelEntry* pChildEntry = FindModel(pChild);
    PartModelEntry* pParentEntry = FindModel(pParent);
    if (pChildEntry == nullptr || pParentEntry == nullptr || pChild->m_pMesh == nullptr ||
        pParent->m_pMesh == nullptr || szChildBone == nullptr || szParentBone == nullptr)
        return -1;
    const int nChildBone = pChild->m_pMesh->FindBone(szChildBone);
    int nParentBone = -1;
    // The comparison is exact in case. "None" keeps the index at -1, which UpdateModels takes as
    // the parent's world matrix; another spelling is looked up as a bone name and refused if there
    // is no such bone.
    if (std::strcmp(szParentBone, "None") != 0) {
        nParentBone = pParent->m_pMesh->FindBone(szParentBone);
        if (nParentBone < 0) return -1;
    }
    // PartAttachment stores 16-bit bone indices, so a larger one is refused here instead of being
    // narrowed to a wrong bone.
    if (nChildBone < 0 || nChildBone > std::numeric_limits<std::int16_t>::max() ||
        nParentBone > std::numeric_limits<std::int16_t>::max())
        return -1;
    (void)pChild->SetBoneOverride(static_cast<std::int16_t>(nChildBone), 1);
    auto attachment = std::make_unique<PartAttachment>();
    attachment->positionOnly = static_cast<std::uint8_t>(nPositionOnly != 0 ? nPositionOnly : 0);
    attachment->child = pChildEntry;
    attachment->childBone = static_cast<std::int16_t>(nChildBone);
    attachment->parent = pParentEntry;
    attachment->parentBone = static_cast<std::int16_t>(nParentBone);
    m_Attachments.push_back(std::move(attachment));
    return 1;
}

// Because hidden entries and nodes are included, capacities taken from the result hold the batch
// with everything shown at the current levels. Sums past the int range are clamped to its maximum,
// and a null output pointer is skipped.
void CPartModelBatch::CountGeometry(int* pVertices, int* pIndices) const {
    std::int64_t nVertices = 0;
    std::int64_t nIndices = 0;
    for (const auto& entry : m_Entries) {
        if (entry->model == nullptr) continue;
        for (const auto& instance : entry->model->m_NodeInstances) {
            if (instance->currentGeometry == nullptr) continue;
            nVertices += PackedVertexCount(*instance->currentGeometry);
            nIndices += PackedIndexCount(*instance->currentGeometry);
        }
    }
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    if (pVertices != nullptr) *pVertices = static_cast<int>(std::min(nVertices, kMax));
    if (pIndices != nullptr) *pIndices = static_cast<int>(std::min(nIndices, kMax));
}

int CPartModelBatch::ReleaseBuffers() {
    m_pVertexBuffer.reset();
    m_pIndexBuffer.reset();
    return 1;
}

int CPartModelBatch::CreateBuffers(CRenderer* pRenderer) {
    (void)ReleaseBuffers();
    // Tested after the release, so a call with a null renderer still drops the old buffers.
    if (pRenderer == nullptr) return -1;
    // Capacity and spare room are added in 64 bits and checked against UINT before the casts. With
    // a capacity of 100, a spare room of 1000 and 44-byte vertices this gives 48400 bytes. A
    // negative spare count is taken as 0.
    const std::int64_t nVertexBytes =
        (static_cast<std::int64_t>(m_nVertexCapacity) + std::max(0, m_nSpareVertices)) * sizeof(BlendVertex);
    const std::int64_t nIndexBytes =
        (static_cast<std::int64_t>(m_nIndexCapacity) + std::max(0, m_nSpareIndices)) * 2;
    if (nVertexBytes > std::numeric_limits<UINT>::max() || nIndexBytes > std::numeric_limits<UINT>::max())
        return -1;
    // Both buffers are made in locals and moved into the members together. If the index buffer
    // fails, the vertex buffer made before it is destroyed on return and both members stay null,
    // which is what the other methods test for.
    auto pVertices = std::make_unique<CVertexBuffer>();
    auto pIndices = std::make_unique<CIndexBuffer>();
    // Direct3D requires default-pool resources to be released before a device reset.
    // ReleaseBuffers serves that, and a later call here makes the buffers again and refills them
    // from the models.
    constexpr DWORD kUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
    HRESULT hr = pRenderer->CreateVertexBuffer(static_cast<UINT>(nVertexBytes), kUsage, kBlendVertexFvf,
                                               D3DPOOL_DEFAULT, pVertices.get());
    if (FAILED(hr)) return hr < 0 ? static_cast<int>(hr) : -1;
    hr = pRenderer->CreateIndexBuffer(static_cast<UINT>(nIndexBytes), kUsage, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                      pIndices.get());
    if (FAILED(hr)) return hr < 0 ? static_cast<int>(hr) : -1;
    m_pVertexBuffer = std::move(pVertices);
    m_pIndexBuffer = std::move(pIndices);
    return UpdateVertices(-1);
}

int CPartModelBatch::UpdateAllVertices() {
    return UpdateVertices(-1);
}

int CPartModelBatch::UpdateVertices(std::int16_t nFlags) {
    if (m_pVertexBuffer == nullptr || m_pIndexBuffer == nullptr) return -1;
    // The value -1 is 0xFFFF as an unsigned 16-bit number and so has the bit set; 0 selects the
    // partial write.
    const bool bFull = (static_cast<std::uint16_t>(nFlags) & 0x8000u) != 0;
    BYTE* pBytes = nullptr;
    // Discard may hand back other memory, which suits a write that fills everything again. The
    // partial write locks without it because it skips unskinned nodes and shadow nodes, whose
    // vertices must survive.
    if (FAILED(m_pVertexBuffer->Lock(0, 0, &pBytes, bFull ? D3DLOCK_DISCARD : 0)) || pBytes == nullptr)
        return -1;
    auto* pOut = reinterpret_cast<BlendVertex*>(pBytes);
    const std::int64_t nVertexLimit = m_nVertexCapacity;
    const std::int64_t nVertexEnd = nVertexLimit + std::max(0, m_nSpareVertices);
    // Flags are rebuilt from nothing by a full write. Hidden entries keep an empty list, which
    // Render reads as cut, and the message about cut nodes may be printed once more.
    if (bFull) {
        m_CutNodes.assign(m_Entries.size(), {});
        m_bReportedCut = false;
    }
    std::int64_t nPosition = 0;
    for (std::size_t e = 0; e < m_Entries.size(); ++e) {
        const PartModelEntry& entry = *m_Entries[e];
        if (!entry.visible || entry.model == nullptr) continue;
        const CPartModel& model = *entry.model;
        if (bFull) m_CutNodes[e].assign(model.m_NodeInstances.size(), 0);
        for (std::size_t n = 0; n < model.m_NodeInstances.size(); ++n) {
            const NodeInstance& instance = *model.m_NodeInstances[n];
            if (!instance.visible || instance.currentGeometry == nullptr) continue;
            const CMeshGeometry& g = *instance.currentGeometry;
            const std::int32_t nCount = PackedVertexCount(g);
            const PartSkinnedVertex* pSkinned = model.SkinnedVertices(n);
            // In a partial write a node without skinned vertices keeps what the last full write
            // stored; its room is still counted below so that the following nodes land in their
            // places.
            if (bFull || pSkinned != nullptr) {
                const std::int32_t nWritten = WriteVertices(pOut, nPosition, nVertexLimit, g, pSkinned);
                // A node cut short, or one past what 16-bit indices reach, is left undrawn.
                if (bFull && (nWritten < nCount || nPosition + nCount > kIndexableVertices))
                    m_CutNodes[e][n] = 1;
            }
            // Steps by the full count even when the node was cut, as Render does. With a capacity
            // of 12 and three nodes of 8, the positions are 0, 8 and 16: the first writes 8
            // vertices, the second 4 and the third none, so the last two are flagged.
            nPosition += nCount;
        }
    }
    if (bFull) {
        // Shadow vertices start at the capacity however little of the drawable room is in use, so
        // RenderShadowPoint can find them without walking the drawable nodes.
        nPosition = nVertexLimit;
        for (const auto& entry : m_Entries) {
            if (!entry->visible || entry->model == nullptr || entry->model->m_pMesh == nullptr) continue;
            const CPartMesh& mesh = *entry->model->m_pMesh;
            for (std::size_t s = 0; s < mesh.m_ShadowNodes.size(); ++s) {
                if (!ShadowsShown(*entry->model, s)) continue;
                const CMeshNode& node = *mesh.m_ShadowNodes[s];
                const std::int32_t nCount = PackedVertexCount(node);
                const std::int32_t nWritten = WriteVertices(pOut, nPosition, nVertexEnd, node, nullptr);
                if (nWritten < nCount) OutputDebugStringA("VertexBuffer overflow!!!!\r\n");
                // Steps by what was written, so a node that crosses the end leaves the position at
                // the end; later shadow nodes with vertices then write nothing and are reported
                // too.
                nPosition += nWritten;
            }
        }
    }
    m_pVertexBuffer->Unlock();
    // A new pose moves vertices but changes neither their order nor the triangles, so the partial
    // write leaves the index buffer alone.
    if (!bFull) return 1;

    if (FAILED(m_pIndexBuffer->Lock(0, 0, &pBytes, D3DLOCK_DISCARD)) || pBytes == nullptr) return -1;
    auto* pIndices = reinterpret_cast<std::uint16_t*>(pBytes);
    const std::int64_t nIndexLimit = m_nIndexCapacity;
    const std::int64_t nIndexEnd = nIndexLimit + std::max(0, m_nSpareIndices);
    std::int64_t nIndex = 0;
    nPosition = 0;
    for (std::size_t e = 0; e < m_Entries.size(); ++e) {
        const PartModelEntry& entry = *m_Entries[e];
        if (!entry.visible || entry.model == nullptr) continue;
        const CPartModel& model = *entry.model;
        for (std::size_t n = 0; n < model.m_NodeInstances.size(); ++n) {
            const NodeInstance& instance = *model.m_NodeInstances[n];
            if (!instance.visible || instance.currentGeometry == nullptr) continue;
            const CMeshGeometry& g = *instance.currentGeometry;
            const std::int64_t nNeeded = PackedIndexCount(g);
            // A node can have room for its vertices and still be flagged here for its indices. The
            // loop below fills the buffer up to the limit, so nIndex stays there and later nodes
            // with indices are flagged as well.
            if (nIndex + nNeeded > nIndexLimit) m_CutNodes[e][n] = 1;
            for (int gi = 0; g.m_pDrawGroups != nullptr && gi < g.m_nGroupCount; ++gi) {
                const DrawGroup& group = g.m_pDrawGroups[gi];
                for (int b = 0; b < group.m_nBatchCount; ++b)
                    for (int p = 0; p < group.m_pBatches[b].m_nPrimitiveCount; ++p) {
                        const PrimitiveGroup& primitive = group.m_pBatches[b].m_pPrimitives[p];
                        // Mesh indices count from the node's own first vertex, and adding
                        // nPosition makes them absolute: index 3 of a node packed at 16 becomes
                        // 19. Sums past 65535 wrap in the cast, but the vertex pass has flagged
                        // those nodes, so they are not drawn.
                        for (unsigned i = 0; i < primitive.indexCount && nIndex < nIndexLimit; ++i)
                            pIndices[nIndex++] = static_cast<std::uint16_t>(nPosition + primitive.indices[i]);
                    }
            }
            nPosition += PackedVertexCount(g);
        }
    }
    nIndex = nIndexLimit;
    nPosition = nVertexLimit;
    for (const auto& entry : m_Entries) {
        if (!entry->visible || entry->model == nullptr || entry->model->m_pMesh == nullptr) continue;
        const CPartMesh& mesh = *entry->model->m_pMesh;
        for (std::size_t s = 0; s < mesh.m_ShadowNodes.size(); ++s) {
            if (!ShadowsShown(*entry->model, s)) continue;
            const CMeshNode& node = *mesh.m_ShadowNodes[s];
            for (int gi = 0; node.m_pDrawGroups != nullptr && gi < node.m_nGroupCount; ++gi) {
                const DrawGroup& group = node.m_pDrawGroups[gi];
                for (int b = 0; b < group.m_nBatchCount; ++b)
                    for (int p = 0; p < group.m_pBatches[b].m_nPrimitiveCount; ++p) {
                        const PrimitiveGroup& primitive = group.m_pBatches[b].m_pPrimitives[p];
                        for (unsigned i = 0; i < primitive.indexCount; ++i) {
                            // The break leaves only the innermost loop, so the message appears
                            // once for each primitive group that does not fit, not once for a
                            // node.
                            if (nIndex >= nIndexEnd) {
                                OutputDebugStringA("IndexBuffer overflow!!!\r\n");
                                break;
                            }
                            pIndices[nIndex++] = static_cast<std::uint16_t>(nPosition + primitive.indices[i]);
                        }
                    }
            }
            nPosition += PackedVertexCount(node);
        }
    }
    m_pIndexBuffer->Unlock();
    return 1;
}

// A level change swaps the nodes' current geometry and with it the counts behind the offsets, so a
// partial write would not do.
void CPartModelBatch::SetLodLevel(std::int16_t nLevel) {
    for (const auto& entry : m_Entries)
        if (entry->visible && entry->model != nullptr) (void)entry->model->SetLodLevel(nLevel);
    (void)UpdateAllVertices();
}

// Hidden models advance too, so a model shown later is at the current point of its animation. The
// flags of this step are dropped for them.
void CPartModelBatch::AdvanceAnimations(float fElapsed) {
    for (const auto& entry : m_Entries) {
        if (entry->model == nullptr) continue;
        int nFlags = 0;
        (void)entry->model->AdvanceAnimation(fElapsed, &nFlags);
        if (entry->visible) entry->model->m_nLastFlags = nFlags;
    }
}

void CPartModelBatch::UpdateModels() {
    // Attached bones are set before the posing loop so that Animate skins the child with them.
    // Visibility is not asked here: a hidden parent still places its child. Attachments run in the
    // order they were added.
    for (const auto& attachment : m_Attachments) {
        if (attachment->child == nullptr || attachment->parent == nullptr) continue;
        CPartModel* pChild = attachment->child->model;
        const CPartModel* pParent = attachment->parent->model;
        if (pChild == nullptr || pParent == nullptr || attachment->childBone < 0 ||
            static_cast<std::size_t>(attachment->childBone) >= pChild->m_BoneMatrices.size())
            continue;
        CMatrix4 m = pParent->m_WorldMatrix;
        if (attachment->parentBone >= 0) {
            if (static_cast<std::size_t>(attachment->parentBone) >= pParent->m_BoneMatrices.size()) continue;
            m = pParent->m_BoneMatrices[attachment->parentBone].Multiply(pParent->m_WorldMatrix);
        }
        // Solves bone * childWorld = target for the bone. With the target at x = 10 and the
        // child's world matrix a move of y = 5, the bone's translation becomes (10, -5, 0), and
        // the child's world matrix brings it back to (10, 0, 0).
        m = m.Multiply(pChild->m_WorldMatrix.Inverse());
        CMatrix4& bone = pChild->m_BoneMatrices[attachment->childBone];
        // Row 3 holds the translation, so copying it alone leaves the turn and scale already in
        // the child's bone untouched.
        if (attachment->positionOnly) {
            for (int c = 0; c < 4; ++c) bone.m[3][c] = m.m[3][c];
        } else {
            bone = m;
        }
    }
    for (const auto& entry : m_Entries)
        if (entry->visible && entry->animate && entry->model != nullptr) (void)entry->model->Animate();
}

int CPartModelBatch::Render(CRenderer* pRenderer, int nPixelShader) {
    (void)nPixelShader;  // the shader path comes with its callers; every caller passes -1
    if (pRenderer == nullptr || m_pVertexBuffer == nullptr || m_pIndexBuffer == nullptr) return 0;
    m_Records.clear();
    // f and x retrace the vertex and index positions of the full write; the visibility tests and
    // their order must stay the same as in UpdateVertices.
    std::int64_t f = 0;
    std::int64_t x = 0;
    for (std::size_t e = 0; e < m_Entries.size(); ++e) {
        const PartModelEntry& entry = *m_Entries[e];
        if (!entry.visible || entry.model == nullptr) continue;
        CPartModel& model = *entry.model;
        for (std::size_t n = 0; n < model.m_NodeInstances.size(); ++n) {
            const NodeInstance& instance = *model.m_NodeInstances[n];
            if (!instance.visible || instance.currentGeometry == nullptr) continue;
            const CMeshGeometry& g = *instance.currentGeometry;
            const std::int32_t nCount = PackedVertexCount(g);
            // Nodes the last full write could not hold are not drawn: their ranges would leave the
            // buffers or read another node's vertices.
            const bool bCut = e >= m_CutNodes.size() || n >= m_CutNodes[e].size() || m_CutNodes[e][n] != 0;
            // Printed for the first cut node only, then silent until the next full write, so that
            // a batch too small for its models does not print in each frame.
            if (bCut && !m_bReportedCut) {
                std::fprintf(stderr,
                             "part model batch: node \"%s\" does not fit the buffers and is not drawn\n",
                             instance.node != nullptr ? instance.node->m_szName : "");
                m_bReportedCut = true;
            }
            // An undrawn node still owns its range in the buffers, so both offsets step over it.
            // This also covers a visible entry with animate off: it keeps its room but is not
            // drawn.
            if (!entry.animate || bCut || instance.node == nullptr) {
                f += nCount;
                x += PackedIndexCount(g);
                continue;
            }
            for (int gi = 0; g.m_pDrawGroups != nullptr && gi < g.m_nGroupCount; ++gi) {
                const CMeshMaterial* pMaterial = GroupMaterial(*instance.node, g, gi);
                const DrawGroup& group = g.m_pDrawGroups[gi];
                for (int b = 0; b < group.m_nBatchCount; ++b)
                    for (int p = 0; p < group.m_pBatches[b].m_nPrimitiveCount; ++p) {
                        const PrimitiveGroup& primitive = group.m_pBatches[b].m_pPrimitives[p];
                        D3DPRIMITIVETYPE type{};
                        PartDrawRecord record;
                        record.model = &model;
                        record.node = instance.node;
                        record.batch = &group.m_pBatches[b];
                        record.alpha = pMaterial != nullptr && pMaterial->m_nAlphaBlendEnable != 0 ? 1 : 0;
                        record.material = const_cast<CMeshMaterial*>(pMaterial);
                        record.firstVertex = static_cast<std::int32_t>(f);
                        record.vertexCount = nCount;
                        record.startIndex = static_cast<std::int32_t>(x);
                        record.triangleCount =
                            static_cast<std::int32_t>(PrimitiveGroupDrawCount(primitive, type));
                        record.primitive = &primitive;
                        m_Records.push_back(record);
                        x += primitive.indexCount;
                    }
            }
            f += nCount;
        }
    }
    // Blended surfaces mix with what is already in the frame, so the opaque ones go first. The
    // stable sort keeps packing order inside both parts, so records do not change places from one
    // frame to the next.
    std::stable_sort(m_Records.begin(), m_Records.end(),
                     [](const PartDrawRecord& a, const PartDrawRecord& b) { return a.alpha < b.alpha; });

    pRenderer->SetStreamSource(0, m_pVertexBuffer.get(), sizeof(BlendVertex));
    pRenderer->SetVertexShader(kBlendVertexFvf);
    // The base vertex is 0 because the stored indices already include the position of their node.
    pRenderer->SetIndices(m_pIndexBuffer.get(), 0);
    constexpr int kExtraStage = 1;
    int nTriangles = 0;
    for (const PartDrawRecord& record : m_Records) {
        // The hooks enclose a single record, so a model is begun and ended once for each of its
        // primitive groups. States set in BeginRender must be undone in EndRender or they reach
        // the next record, which may belong to another model.
        record.model->BeginRender(pRenderer);
        bool bStage = false;
        if (record.material != nullptr) {
            record.material->Apply(pRenderer, 0);
            // Both effects use the same extra stage, so a material that is reflective and specular
            // gets the reflection.
            if (record.material->m_nReflective) {
                (void)SetEnvironmentMapStage(pRenderer, record.material, kExtraStage);
                bStage = true;
            } else if (record.material->m_nSpecular) {
                (void)SetSpecularCubeMapStage(pRenderer, &record.model->m_WorldMatrix, kExtraStage);
                bStage = true;
            }
        }
        const CMatrix4 world = NodeWorld(*record.model, *record.node);
        pRenderer->SetTransform(D3DTS_WORLD, &world);
        // Without depth writes a blended surface does not hide other blended surfaces drawn after
        // it.
        if (record.alpha) pRenderer->SetRenderState(D3DRS_ZWRITEENABLE, 0);
        const UINT nFirst = static_cast<UINT>(record.firstVertex);
        const UINT nVertices = static_cast<UINT>(record.vertexCount);
        const UINT nStart = static_cast<UINT>(record.startIndex);
        (void)DrawPrimitiveGroup(pRenderer, *record.primitive, nFirst, nVertices, nStart);
        nTriangles += record.triangleCount;
        // The group is drawn again with counter-clockwise culling, after a first draw with the
        // culling in force at that point. Depth writes come back on only after both, and the
        // triangles count for both.
        if (record.alpha) {
            pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
            (void)DrawPrimitiveGroup(pRenderer, *record.primitive, nFirst, nVertices, nStart);
            nTriangles += record.triangleCount;
            pRenderer->SetRenderState(D3DRS_ZWRITEENABLE, 1);
        }
        // Stage 1 is put back before the next record, whose material may not set it.
        if (bStage) (void)ResetEnvironmentMapStage(pRenderer, kExtraStage);
        record.model->EndRender(pRenderer);
    }
    m_Records.clear();
    pRenderer->SetRenderState(D3DRS_VERTEXBLEND, 0);
    CIndexBuffer none;
    pRenderer->SetIndices(&none, 0);
    pRenderer->SetPixelShader(0);
    return nTriangles;
}

int CPartModelBatch::RenderShadowPoint(CRenderer* pRenderer) {
    if (pRenderer == nullptr || m_pVertexBuffer == nullptr || m_pIndexBuffer == nullptr) return 0;
    pRenderer->SetStreamSource(0, m_pVertexBuffer.get(), sizeof(BlendVertex));
    pRenderer->SetVertexShader(kBlendVertexFvf);
    pRenderer->SetIndices(m_pIndexBuffer.get(), 0);
    pRenderer->SetTexture(0, nullptr);
    pRenderer->SetTexture(1, nullptr);
    // Culling is not put back at the end, so the caller's later draws start with it off.
    pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const std::int64_t nVertexEnd =
        static_cast<std::int64_t>(m_nVertexCapacity) + std::max(0, m_nSpareVertices);
    const std::int64_t nIndexEnd = static_cast<std::int64_t>(m_nIndexCapacity) + std::max(0, m_nSpareIndices);
    std::int64_t f = m_nVertexCapacity;
    std::int64_t x = m_nIndexCapacity;
    int nTriangles = 0;
    for (const auto& entry : m_Entries) {
        if (!entry->visible || entry->model == nullptr || entry->model->m_pMesh == nullptr) continue;
        const CPartModel& model = *entry->model;
        const CPartMesh& mesh = *model.m_pMesh;
        for (std::size_t s = 0; s < mesh.m_ShadowNodes.size(); ++s) {
            if (!ShadowsShown(model, s)) continue;
            const CMeshNode& node = *mesh.m_ShadowNodes[s];
            const std::int32_t nCount = PackedVertexCount(node);
            const std::int64_t nIndices = PackedIndexCount(node);
            // A shadow node the spare room could not hold in full is not drawn.
            const bool bFits =
                f + nCount <= nVertexEnd && x + nIndices <= nIndexEnd && f + nCount <= kIndexableVertices;
            // Once a node crosses the end, f or x is past it too, since both step by full counts
            // below. Later nodes then fail the same test, which agrees with the write having
            // stopped at the end.
            if (entry->animate && bFits) {
                const CMatrix4 world = NodeWorld(model, node);
                pRenderer->SetTransform(D3DTS_WORLD, &world);
                std::int64_t nStart = x;
                for (int gi = 0; node.m_pDrawGroups != nullptr && gi < node.m_nGroupCount; ++gi) {
                    const DrawGroup& group = node.m_pDrawGroups[gi];
                    for (int b = 0; b < group.m_nBatchCount; ++b)
                        for (int p = 0; p < group.m_pBatches[b].m_nPrimitiveCount; ++p) {
                            const PrimitiveGroup& primitive = group.m_pBatches[b].m_pPrimitives[p];
                            D3DPRIMITIVETYPE type{};
                            nTriangles += static_cast<int>(PrimitiveGroupDrawCount(primitive, type));
                            (void)DrawPrimitiveGroup(pRenderer, primitive, static_cast<UINT>(f),
                                                     static_cast<UINT>(nCount), static_cast<UINT>(nStart));
                            nStart += primitive.indexCount;
                        }
                }
            }
            f += nCount;
            x += nIndices;
        }
    }
    CIndexBuffer none;
    pRenderer->SetIndices(&none, 0);
    return nTriangles;
}
