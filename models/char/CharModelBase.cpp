/*
 * Plays motions on the bones of a character mesh, writes the posed vertices into dynamic Direct3D
 * buffers, draws them and tests shots against them. The steps build on each other: AdvanceMotions
 * moves the channel times, Update turns them into poses, bone matrices and skin, UpdateVertices
 * copies the skin into the buffer, Render draws it. The mesh and its skin records are shared
 * between models, so the vertex write has to follow this model's own Update before another
 * model's. UpdateVertices and Render find a node's range by adding up the counts of the visible
 * nodes in the same order. The hit functions use the bone matrices of the last Update.
 */
#include "models/char/CharModelBase.h"

#include <kv/crt/Rand.h>
#include <kv/crt/StrCompat.h>
#include <kv/win32/MessageBox.h>

#include "Collision/obb/SegmentIntersectsOBB.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "models/char/CharMesh.h"
#include "models/mesh/DrawPrimitiveGroup.h"
#include "models/mesh/MeshMaterial.h"
#include "models/renderstate/MeshTextureStages.h"

namespace {

// The vertices a node takes in the buffers: its channel-0 UV vertices, else its vertices.
std::int32_t PackedVertexCount(const CMeshGeometry& geometry) {
    // A mesh vertex with several texture coordinates needs one buffer entry for each of them. A
    // cube with 8 vertices and 24 UV vertices takes 24 entries; UpdateVertices maps each back to
    // its mesh vertex.
    return geometry.m_bChannelPresent[0] ? geometry.m_Channels[0].m_nCount : geometry.m_nVertexCount;
}

// Sums in 64 bits so that Render can compare offset plus count with the capacity without overflow.
// It has to visit the same groups, batches and primitives as the index writer in UpdateVertices,
// or the start offsets of later nodes shift.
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

// The reflection or specular stage a material adds over its own; true when it added one.
bool SetExtraStage(CRenderer* pRenderer, const CMeshMaterial* pMaterial, const CMatrix4& world, int nStage) {
    // Reflection wins over specular: both would use the same texture stage, so a material with
    // both flags gets the environment map only.
    if (pMaterial->m_nReflective) {
        (void)SetEnvironmentMapStage(pRenderer, pMaterial, nStage);
        return true;
    }
    if (pMaterial->m_nSpecular) {
        (void)SetSpecularCubeMapStage(pRenderer, &world, nStage);
        return true;
    }
    // False tells Render that there is no stage to reset after drawing.
    return false;
}

void SetRow(CMatrix4& m, int r, float a, float b, float c, float d) {
    m.m[r][0] = a;
    m.m[r][1] = b;
    m.m[r][2] = c;
    m.m[r][3] = d;
}

}  // namespace

// The matrix is symmetric and its own inverse: (1, 2, 3) becomes (1, 3, 2), and a second pass
// gives (1, 2, 3) again. Placed on the left of the world matrix, it acts on the mesh data first.
CMatrix4 CharAxisSwapMatrix() {
    CMatrix4 m;
    SetRow(m, 0, 1, 0, 0, 0);
    SetRow(m, 1, 0, 0, 1, 0);
    SetRow(m, 2, 0, 1, 0, 0);
    SetRow(m, 3, 0, 0, 0, 1);
    return m;
}

// Builds the per-model state from the mesh: node instances, motion entries, channels and the bind
// pose. The buffers come last because CreateBuffers ends with a full vertex write, which walks the
// node instances. Negative capacities count as 0.
CCharModelBase::CCharModelBase(CCharMesh* pMesh, CRenderer* pRenderer, CTextureManager* pTextures,
                               int nVertexCapacity, int nIndexCapacity)
    : m_WorldMatrix(CMatrix4::Identity()),
      m_pMorphState(std::make_unique<MorphState>()),
      m_pMesh(pMesh),
      m_nRandom(kv_rand()),
      m_nVertexCapacity(std::max(0, nVertexCapacity)),
      m_nIndexCapacity(std::max(0, nIndexCapacity)),
      m_pRenderer(pRenderer) {
    // Without a mesh the model stays empty and has no buffers; Update, Render and the hit
    // functions check for this themselves.
    if (m_pMesh == nullptr) return;
    for (const auto& node : m_pMesh->m_Nodes) {
        auto instance = std::make_unique<NodeInstance>();
        instance->geometry = node.get();
        instance->node = node.get();
        instance->morph = node->m_pMorph;
        instance->currentGeometry = node.get();
        instance->currentMorphSet = node->m_pMorph;
        // The cached vertices are prepared here because UpdateVertices takes positions from the
        // morph set for nodes without skin, including in the first write at the end of the
        // constructor.
        if (node->m_pMorph != nullptr) node->m_pMorph->PrepareVertices(node.get());
        // One entry is made per mesh level, even for one without geometry, so that the index in
        // levels equals the level number. SetLodLevel steps over the empty ones.
        for (std::size_t i = 0; i < node->m_Lods.size(); ++i) {
            auto entry = std::make_unique<NodeLodEntry>();
            entry->geometry = node->m_Lods[i];
            // The morph may have fewer level sets than the node has levels; the remaining entries
            // get no morph set.
            if (node->m_pMorph != nullptr && i < node->m_pMorph->m_LodSets.size()) {
                entry->morphSet = node->m_pMorph->m_LodSets[i].get();
                if (entry->morphSet != nullptr) entry->morphSet->PrepareVertices(entry->geometry);
            }
            instance->levels.push_back(std::move(entry));
        }
        m_NodeInstances.push_back(std::move(instance));
    }
    // Play mode and speed are copied into the entry, and AdvanceMotions reads the copy, so a
    // change there affects this model alone. The animation itself still belongs to the mesh.
    for (const auto& motion : m_pMesh->m_Motions)
        m_Motions.push_back(
            std::make_unique<MotionEntry>(MotionEntry{motion->m_nPlayMode, motion->m_fSpeed, motion.get()}));
    // The mesh's value serves as the highest channel number, hence the + 1: a value of 0 gives one
    // channel, a value of 2 gives channels 0, 1 and 2. The clamp keeps the count within
    // kCharMaxChannels.
    const int nChannels = std::clamp(m_pMesh->m_nChannelCount, 0, kCharMaxChannels - 1) + 1;
    for (int c = 0; c < nChannels; ++c) {
        auto channel = std::make_unique<MotionChannel>();
        channel->number = c;
        m_Channels.push_back(std::move(channel));
    }
    m_pMesh->LoadTextures(pRenderer, pTextures);
    m_BonePoses.resize(m_pMesh->m_Bones.size());
    m_BoneMatrices.resize(m_pMesh->m_Bones.size());
    for (std::size_t i = 0; i < m_pMesh->m_Bones.size(); ++i) {
        const CMeshBone& bone = *m_pMesh->m_Bones[i];
        BonePose& pose = m_BonePoses[i];
        // Current and saved pose start equal, so a fade begun before the first Update starts from
        // the mesh's own bone pose.
        pose.position = pose.savedPosition = bone.m_vPosition;
        pose.scale = pose.savedScale = bone.m_vScale;
        pose.rotation = pose.savedRotation = bone.m_qRotation;
        // Gives the link and hit functions usable matrices before the first Update.
        m_BoneMatrices[i] = bone.m_Matrix;
    }
    (void)CreateBuffers(pRenderer);
}

// Defined here and not in the header, where the buffer classes are only forward declared:
// unique_ptr needs the complete types to delete them.
CCharModelBase::~CCharModelBase() {
    Destroy();
}

void CCharModelBase::AdjustPose() {}
void CCharModelBase::OnBonesUpdated() {}

// May run more than once, as the destructor calls it again; clearing empty containers and
// resetting null pointers does nothing.
void CCharModelBase::Destroy() {
    m_NodeInstances.clear();
    m_Motions.clear();
    m_Channels.clear();
    m_pMorphState.reset();
    (void)ReleaseBuffers();
}

// Each chosen channel takes one of four ways: cut to the motion, leave it running (restarting a
// finished play-once motion), keep a fade already heading there, or begin a new fade. The
// arguments are checked before the loop, so a call that returns -1 has changed nothing.
int CCharModelBase::SetMotion(int nMotion, float fBlend, int nChannel) {
    if (nMotion < 0 || static_cast<std::size_t>(nMotion) >= m_Motions.size()) return -1;
    if (nChannel >= static_cast<int>(m_Channels.size())) return -1;
    MotionEntry* pEntry = m_Motions[static_cast<std::size_t>(nMotion)].get();
    const int nFirst = nChannel < 0 ? 0 : nChannel;
    const int nLast = nChannel < 0 ? static_cast<int>(m_Channels.size()) - 1 : nChannel;
    for (int c = nFirst; c <= nLast; ++c) {
        MotionChannel& channel = *m_Channels[static_cast<std::size_t>(c)];
        // Nothing to fade from, or no fade wanted. The negated comparison also sends a NaN blend
        // time here, which would otherwise never let a fade finish.
        if (channel.current == nullptr || !(fBlend > 0.0f)) {
            channel.current = pEntry;
            channel.time = 0.0f;
            channel.next = nullptr;
            // The motion starts over: its end and its events are reported afresh.
            m_nEndFlags[c] = 0;
            m_nEventCounts[c] = 0;
            continue;
        }
        // Asking again for the motion already playing must not restart it, so callers may repeat
        // the request every frame. Only a play-once motion standing at its end starts over.
        if (channel.current == pEntry && channel.next == nullptr) {
            if (pEntry->playMode == 1 && pEntry->animation != nullptr &&
                channel.time >= pEntry->animation->m_fLength) {
                channel.time = 0.0f;
                m_nEndFlags[c] = 0;
            }
            continue;
        }
        // Repeating the request during the fade keeps its progress; restarting the blend time on
        // each call would hold it at the beginning.
        if (channel.next == pEntry) continue;
        // This also replaces a fade under way. The channel keeps its old current motion and end
        // flag until AdvanceMotions completes the fade.
        channel.next = pEntry;
        channel.nextTime = 0.0f;
        channel.blendElapsed = 0.0f;
        channel.blendDuration = fBlend;
        m_nEventCounts[c] = 0;
        // Saves the pose as last evaluated, possibly a mixture from an interrupted fade, so that
        // the new fade continues from what is on screen and does not jump.
        SaveBlendPose(c);
    }
    return 1;
}

void CCharModelBase::SaveBlendPose(int nChannel) {
    if (m_pMesh == nullptr) return;
    for (std::size_t i = 0; i < m_BonePoses.size() && i < m_pMesh->m_Bones.size(); ++i) {
        // Bones of other channels keep their saved pose, since those channels may be in the middle
        // of their own fades.
        if (nChannel >= 0 && m_pMesh->m_Bones[i]->m_nChannel != nChannel) continue;
        BonePose& pose = m_BonePoses[i];
        pose.savedPosition = pose.position;
        pose.savedScale = pose.scale;
        pose.savedRotation = pose.rotation;
    }
}

int CCharModelBase::FindMotion(const char* szName) {
    if (szName == nullptr) return -1;
    // With duplicate names the first entry wins. The returned index is the motion number SetMotion
    // takes.
    for (std::size_t i = 0; i < m_Motions.size(); ++i) {
        const CNodeAnimation* pAnimation = m_Motions[i]->animation;
        if (pAnimation == nullptr) {
            MessageBoxA(nullptr, "Handle is NULL", "Error", MB_ICONWARNING);
            return -1;
        }
        if (_stricmp(pAnimation->m_szName, szName) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Only moves times and collects flags; the bones change in the next Update. The end bits run from
// 8 for channel 0 to 256 for channel 5, the event bits from 512 to 16384, so six channels fit
// below kMorphEndBit without overlap.
int CCharModelBase::AdvanceMotions(float fElapsed, int* pFlags) {
    int nFlags = 0;
    for (std::size_t c = 0; c < m_Channels.size(); ++c) {
        MotionChannel& channel = *m_Channels[c];
        if (channel.current == nullptr) continue;
        if (channel.next != nullptr) {
            // While fading, neither motion time advances here and no events are tested. With a
            // blend of 0.25 s and steps of 0.1 s, the elapsed time goes 0.1, 0.2, 0.25; the third
            // call makes the new motion current, and the call after it is the first to advance its
            // time.
            channel.blendElapsed = std::min(channel.blendElapsed + fElapsed, channel.blendDuration);
            if (channel.blendElapsed >= channel.blendDuration) {
                channel.current = channel.next;
                channel.time = channel.nextTime;
                channel.next = nullptr;
                // The new motion has not ended yet, so its end may be reported.
                m_nEndFlags[c] = 0;
            }
            continue;
        }
        const CNodeAnimation* pAnimation = channel.current->animation;
        if (pAnimation == nullptr) continue;
        const float fOld = channel.time;
        float t = fOld + fElapsed * channel.current->speed;
        if (t > pAnimation->m_fLength) {
            // Event counts refer to one pass through the motion, so passing the end clears them
            // before the events of this step are tested.
            m_nEventCounts[c] = 0;
            if (channel.current->playMode == 0) {
                nFlags |= kMotionEndBit << c;
                // Keeps the overshoot so that the loop runs evenly: with length 2.0, old time 1.9
                // and a step of 0.3, the time becomes 0.2, not 0.
                t -= pAnimation->m_fLength;
            } else if (channel.current->playMode == 1) {
                // A play-once motion stands at its end and comes through here again on later
                // calls; the end flag makes it report the end bit only once.
                if (m_nEndFlags[c] == 0) nFlags |= kMotionEndBit << c;
                m_nEndFlags[c] = 1;
                t = pAnimation->m_fLength;
            }
        }
        // A time that did not move passes no events, so a motion held at its end does not report
        // the same one each frame.
        if (t != fOld) {
            for (const float fEvent : pAnimation->m_Values) {
                // A wrapped time counts the stretch to the end and the stretch from the start.
                const bool bPassed =
                    t > fOld ? (fEvent >= fOld && fEvent <= t) : (fEvent >= fOld || fEvent <= t);
                // After the wrap from 1.9 to 0.2, events at 1.95 and 0.1 count as passed and one
                // at 1.0 does not. The first match ends the search, so a channel raises its count
                // by at most one per call.
                if (bPassed) {
                    nFlags |= kMotionEventBit << c;
                    ++m_nEventCounts[c];
                    break;
                }
            }
        }
        channel.time = t;
    }
    // No operation starts a morph animation; the morph state stays empty and sets no bit.
    if (pFlags != nullptr) *pFlags = nFlags;
    return 0;
}

// The order matters: the channels write local poses, AdjustPose may change them,
// UpdateBoneMatrices composes the hierarchy, and the skin is computed from the result. Time is not
// advanced and the vertex buffer is not written here; the caller does both.
int CCharModelBase::Update() {
    if (m_pMesh == nullptr) return 1;
    for (const auto& channel : m_Channels) (void)m_pMesh->ApplyMotion(channel.get(), m_BonePoses.data());
    AdjustPose();
    (void)m_pMesh->UpdateBoneMatrices();
    // The mesh's bones are shared and the next model's Update overwrites them, so this model keeps
    // its own copy for drawing, links and hit tests.
    for (std::size_t i = 0; i < m_BoneMatrices.size() && i < m_pMesh->m_Bones.size(); ++i)
        m_BoneMatrices[i] = m_pMesh->m_Bones[i]->m_Matrix;
    OnBonesUpdated();
    // The morph step: SampleMorph finds no animation, so the weights and the vertices stay.
    if (m_pMesh->SampleMorph(m_pMorphState.get(), &m_MorphWeights[0], &m_MorphWeights[1]) == 1) {
        for (const auto& instance : m_NodeInstances)
            if (instance->visible && instance->currentMorphSet != nullptr)
                instance->currentMorphSet->Apply(instance->currentGeometry, &m_MorphWeights[0].m_Weights);
    }
    (void)m_pMesh->UpdateSkin(this);
    return 1;
}

// The buffers hold the visible nodes packed without gaps, so hiding one moves the ranges of those
// after it. Render computes its offsets from the new flags at once and would draw wrong ranges
// from buffers not yet rewritten.
int CCharModelBase::SetNodeVisible(int nNode, int nVisible) {
    if (nNode < 0 || static_cast<std::size_t>(nNode) >= m_NodeInstances.size()) return -1;
    m_NodeInstances[static_cast<std::size_t>(nNode)]->visible = nVisible;
    return 1;
}

void CCharModelBase::SetLodLevel(int nLevel) {
    // The early return spares a full rewrite of both buffers when a caller sets the same level
    // every frame.
    if (nLevel == m_nLodLevel) return;
    for (const auto& instance : m_NodeInstances) {
        if (instance->levels.empty()) continue;
        if (nLevel < 0) {
            instance->currentGeometry = instance->geometry;
            instance->currentMorphSet = instance->morph;
            continue;
        }
        // A level beyond the last uses the last one, and a level without geometry falls back to
        // lower numbers. With entries 0 to 2 of which only 0 has geometry, level 5 becomes 2, then
        // 1, then 0. If none has geometry, the node's own is used.
        int nEntry = std::min(nLevel, static_cast<int>(instance->levels.size()) - 1);
        while (nEntry >= 0 && instance->levels[static_cast<std::size_t>(nEntry)]->geometry == nullptr)
            --nEntry;
        if (nEntry < 0) {
            instance->currentGeometry = instance->geometry;
            instance->currentMorphSet = instance->morph;
        } else {
            instance->currentGeometry = instance->levels[static_cast<std::size_t>(nEntry)]->geometry;
            // Geometry and morph set have to change together, since the cached vertices of a set
            // are indexed by the vertex numbers of its geometry.
            instance->currentMorphSet = instance->levels[static_cast<std::size_t>(nEntry)]->morphSet;
        }
    }
    // Levels differ in vertex and index counts, so the packing of the nodes changes and both
    // buffers are written anew.
    m_nLodLevel = nLevel;
    (void)UpdateAllVertices();
}

int CCharModelBase::ReleaseBuffers() {
    m_pVertexBuffer.reset();
    m_pIndexBuffer.reset();
    return 1;
}

// Can be called again, for example around a device reset: Direct3D requires default-pool resources
// to be released before it and does not keep their contents, hence the full write at the end. A
// null renderer means the one used before.
int CCharModelBase::CreateBuffers(CRenderer* pRenderer) {
    (void)ReleaseBuffers();
    if (pRenderer != nullptr) m_pRenderer = pRenderer;
    if (m_pRenderer == nullptr) return -1;
    // The new buffers stay in locals until both exist; if the second fails, the first is freed on
    // return and both members remain null, which UpdateVertices and Render test for.
    auto pVertices = std::make_unique<CVertexBuffer>();
    auto pIndices = std::make_unique<CIndexBuffer>();
    // The discard locks in UpdateVertices are valid only for buffers created as dynamic.
    constexpr DWORD kUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
    if (FAILED(m_pRenderer->CreateVertexBuffer(static_cast<UINT>(m_nVertexCapacity) * sizeof(BlendVertex),
                                               kUsage, kBlendVertexFvf, D3DPOOL_DEFAULT, pVertices.get())) ||
        FAILED(m_pRenderer->CreateIndexBuffer(static_cast<UINT>(m_nIndexCapacity) * 2, kUsage, D3DFMT_INDEX16,
                                              D3DPOOL_DEFAULT, pIndices.get())))
        return -1;
    m_pVertexBuffer = std::move(pVertices);
    m_pIndexBuffer = std::move(pIndices);
    return UpdateVertices(-1);
}

int CCharModelBase::UpdateAllVertices() {
    return UpdateVertices(-1);
}

// Works in two passes, vertices and then indices, the second only for mode -1. The indices depend
// on which nodes are visible and at which level, not on the pose, so per-frame writes leave them
// alone.
int CCharModelBase::UpdateVertices(int nMode) {
    if (m_pVertexBuffer == nullptr || m_pIndexBuffer == nullptr) return -1;
#if KV_CHAR_SCRATCH_CHECK
    // The skin records are shared by every model of the mesh: a per-frame write must follow this
    // model's own skinning.
    if (nMode >= 0 && m_pMesh != nullptr) {
        // Only visible nodes with skin read the shared records; a model without any may be written
        // whoever was skinned last.
        bool bSkinned = false;
        for (const auto& instance : m_NodeInstances)
            bSkinned = bSkinned || (instance->visible && instance->currentGeometry != nullptr &&
                                    instance->currentGeometry->m_pSkin != nullptr);
        if (bSkinned && m_pMesh->m_pSkinOwner != this) {
            std::fprintf(stderr, "character model: vertex write without this model's skinning\n");
            return -1;
        }
    }
#endif
    BYTE* pBytes = nullptr;
    // Discard gives fresh memory with undefined contents, fit only for a full write. The per-frame
    // mode locks without it because the rigid nodes it skips must keep their earlier vertices.
    if (FAILED(m_pVertexBuffer->Lock(0, 0, &pBytes, nMode == -1 ? D3DLOCK_DISCARD : 0)) || pBytes == nullptr)
        return -1;
    auto* pOut = reinterpret_cast<BlendVertex*>(pBytes);
    std::int64_t nPosition = 0;
    for (const auto& instance : m_NodeInstances) {
        if (!instance->visible || instance->currentGeometry == nullptr) continue;
        const CMeshGeometry& g = *instance->currentGeometry;
        const std::int32_t nCount = PackedVertexCount(g);
        if (nMode >= 0 && g.m_pSkin == nullptr && instance->currentMorphSet == nullptr) {
            // A skipped node still takes its space, or the nodes after it would be written in the
            // wrong place.
            nPosition += nCount;
            continue;
        }
        const bool bChannel0 = g.m_bChannelPresent[0] != 0;
        const CMorphTargetSet* pSet = instance->currentMorphSet;
        for (std::int32_t k = 0; k < nCount && nPosition + k < m_nVertexCapacity; ++k) {
            BlendVertex& out = pOut[nPosition + k];
            // Clears the entry first, as the lock hands out old or undefined memory and an entry
            // whose mesh vertex is out of range gets no position or normal below.
            out = BlendVertex{};
            std::int32_t v = k;
            if (bChannel0) {
                const UvChannel& channel = g.m_Channels[0];
                // From here on k counts buffer entries and v mesh vertices: texture coordinates
                // are read by k, positions and normals by v. Without a map the two are equal.
                if (channel.m_pVertexMap != nullptr) v = channel.m_pVertexMap[k];
                if (channel.m_pCoordinates != nullptr) {
                    out.u = channel.m_pCoordinates[k][0];
                    out.v = channel.m_pCoordinates[k][1];
                }
            }
            if (v < 0 || v >= g.m_nVertexCount) continue;
            const float* pPos = g.m_pVertices[v].position;
            const float* pNormal = g.m_pVertices[v].normal;
            // Skinned records take precedence, then the morph set's cached vertices, then the
            // geometry's own. Vertices beyond the morph cache use the geometry's.
            if (g.m_pSkin != nullptr) {
                pPos = g.m_pSkin[v].position;
                pNormal = g.m_pSkin[v].normal;
            } else if (pSet != nullptr && pSet->m_pBaseVertices != nullptr &&
                       v < pSet->m_nCachedVertexCount) {
                pPos = pSet->m_pBaseVertices[v].position;
                pNormal = pSet->m_pBaseVertices[v].normal;
            }
            std::memcpy(out.position, pPos, sizeof out.position);
            std::memcpy(out.normal, pNormal, sizeof out.normal);
        }
        // Advances by the full count even when the capacity cut the node short, because Render
        // adds up the same numbers to decide which nodes fit.
        nPosition += nCount;
    }
    m_pVertexBuffer->Unlock();
    if (nMode != -1) return 1;

    if (FAILED(m_pIndexBuffer->Lock(0, 0, &pBytes, D3DLOCK_DISCARD)) || pBytes == nullptr) return -1;
    auto* pIndices = reinterpret_cast<std::uint16_t*>(pBytes);
    std::int64_t nIndex = 0;
    // The second pass repeats the visibility test and the counting of the first, so each node gets
    // the same start position again.
    nPosition = 0;
    for (const auto& instance : m_NodeInstances) {
        if (!instance->visible || instance->currentGeometry == nullptr) continue;
        const CMeshGeometry& g = *instance->currentGeometry;
        for (int gi = 0; g.m_pDrawGroups != nullptr && gi < g.m_nGroupCount; ++gi) {
            const DrawGroup& group = g.m_pDrawGroups[gi];
            for (int b = 0; b < group.m_nBatchCount; ++b)
                for (int p = 0; p < group.m_pBatches[b].m_nPrimitiveCount; ++p) {
                    const PrimitiveGroup& primitive = group.m_pBatches[b].m_pPrimitives[p];
                    // Indices count from the node's first vertex and are shifted to its place in
                    // the buffer: after a node of 100 vertices, index 5 becomes 105. The buffer
                    // stores 16 bits, so positions have to stay below 65536.
                    for (unsigned i = 0; i < primitive.indexCount && nIndex < m_nIndexCapacity; ++i)
                        pIndices[nIndex++] = static_cast<std::uint16_t>(nPosition + primitive.indices[i]);
                }
        }
        nPosition += PackedVertexCount(g);
    }
    m_pIndexBuffer->Unlock();
    return 1;
}

// Draws what UpdateVertices last wrote, so it has to follow it after each change of pose,
// visibility or level. The result counts the triangles submitted, both passes included.
int CCharModelBase::Render(CRenderer* pRenderer, int nPixelShader, int nPlacement) {
    (void)nPixelShader;  // the shader path comes with its callers; every caller passes -1
    if (pRenderer == nullptr || m_pMesh == nullptr || m_pVertexBuffer == nullptr || m_pIndexBuffer == nullptr)
        return 0;
    const CMatrix4 world =
        nPlacement == 1 ? CMatrix4::Identity() : CharAxisSwapMatrix().Multiply(m_WorldMatrix);
    pRenderer->SetStreamSource(0, m_pVertexBuffer.get(), sizeof(BlendVertex));
    pRenderer->SetVertexShader(kBlendVertexFvf);
    // The base vertex is 0 because the stored indices already contain the node's offset.
    pRenderer->SetIndices(m_pIndexBuffer.get(), 0);
    // The pixel-shader path takes stage 1 for itself; this path leaves it to the extra stage.
    constexpr int kExtraStage = 1;
    int nTriangles = 0;
    std::int64_t f = 0;
    std::int64_t x = 0;
    for (const auto& instance : m_NodeInstances) {
        if (!instance->visible || instance->currentGeometry == nullptr) continue;
        const CMeshGeometry& g = *instance->currentGeometry;
        const std::int32_t nCount = PackedVertexCount(g);
        const std::int64_t nIndexCount = PackedIndexCount(g);
        // A node the buffers could not hold in full is not drawn: its range would leave them.
        if (f + nCount > m_nVertexCapacity || x + nIndexCount > m_nIndexCapacity) {
            // The flag belongs to the model and keeps the message from being printed every frame.
            if (!m_bReportedCut)
                std::fprintf(stderr,
                             "character model: node \"%s\" does not fit the buffers and is not drawn\n",
                             instance->node != nullptr ? instance->node->m_szName : "");
            m_bReportedCut = true;
            f += nCount;
            x += nIndexCount;
            continue;
        }
        CMeshMaterial* pMaterial = instance->node != nullptr ? instance->node->m_pMaterial.get() : nullptr;
        bool bNodeStage = false;
        // An enabled material covers the whole node and is applied once. A disabled one acts as a
        // container: each draw group picks its sub-material in the loop below.
        if (pMaterial != nullptr && pMaterial->m_bEnabled) {
            pMaterial->Apply(pRenderer, 0);
            bNodeStage = SetExtraStage(pRenderer, pMaterial, m_WorldMatrix, kExtraStage);
        }
        CMatrix4 transform = world;
        const CMeshNode* pNode = instance->node;
        // A node attached to a bone follows it: the inverse bind matrix takes its vertices into
        // the bone's space, the bone's current matrix poses them, and the world matrix places
        // them. Other nodes get the placement alone.
        if (pNode != nullptr && pNode->m_pBone != nullptr && pNode->m_nBoneIndex >= 0 &&
            static_cast<std::size_t>(pNode->m_nBoneIndex) < m_BoneMatrices.size())
            transform = pNode->m_pBone->m_InverseBindMatrix.Multiply(m_BoneMatrices[pNode->m_nBoneIndex])
                            .Multiply(world);
        for (int gi = 0; g.m_pDrawGroups != nullptr && gi < g.m_nGroupCount; ++gi) {
            bool bTwice = false;
            bool bSubStage = false;
            if (pMaterial != nullptr && !pMaterial->m_bEnabled) {
                auto* pSub = const_cast<CMeshMaterial*>(ChooseGroupMaterial(pMaterial, g, gi));
                if (pSub != nullptr && pSub->m_bEnabled) {
                    pSub->Apply(pRenderer, 0);
                    bSubStage = SetExtraStage(pRenderer, pSub, m_WorldMatrix, kExtraStage);
                    // A blended sub-material has each primitive drawn twice, the second time with
                    // clockwise culling.
                    bTwice = pSub->m_nAlphaBlendEnable != 0;
                }
            }
            pRenderer->SetTransform(D3DTS_WORLD, &transform);
            const DrawGroup& group = g.m_pDrawGroups[gi];
            for (int b = 0; b < group.m_nBatchCount; ++b)
                for (int p = 0; p < group.m_pBatches[b].m_nPrimitiveCount; ++p) {
                    const PrimitiveGroup& primitive = group.m_pBatches[b].m_pPrimitives[p];
                    D3DPRIMITIVETYPE type{};
                    const int nDrawn = static_cast<int>(PrimitiveGroupDrawCount(primitive, type));
                    DrawPrimitiveGroup(pRenderer, primitive, static_cast<UINT>(f), static_cast<UINT>(nCount),
                                       static_cast<UINT>(x));
                    nTriangles += nDrawn;
                    if (bTwice) {
                        pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
                        DrawPrimitiveGroup(pRenderer, primitive, static_cast<UINT>(f),
                                           static_cast<UINT>(nCount), static_cast<UINT>(x));
                        nTriangles += nDrawn;
                    }
                    // Moves on by one primitive's indices, in the order in which UpdateVertices
                    // stored them, so x is the next primitive's first index.
                    x += primitive.indexCount;
                }
            // Clears the extra stage so that a following group or node without one does not
            // inherit the map. Node and sub-material stages exclude each other, as the first needs
            // an enabled node material and the second a disabled one.
            if (bSubStage) (void)ResetEnvironmentMapStage(pRenderer, kExtraStage);
        }
        if (bNodeStage) (void)ResetEnvironmentMapStage(pRenderer, kExtraStage);
        f += nCount;
    }
    // Leaves neutral state for whatever is drawn next: no vertex blending, an empty index buffer
    // in place of the model's, and no pixel shader.
    pRenderer->SetRenderState(D3DRS_VERTEXBLEND, 0);
    CIndexBuffer none;
    pRenderer->SetIndices(&none, 0);
    pRenderer->SetPixelShader(0);
    return nTriangles;
}

// The result lacks the axis swap and the world matrix; to place something in the world, a caller
// multiplies by both, as Render does for the nodes. It follows the pose of the last Update.
CMatrix4* CCharModelBase::GetLinkMatrix(CMatrix4* pOut, int nLink) const {
    if (pOut == nullptr) return nullptr;
    *pOut = CMatrix4::Identity();
    if (m_pMesh == nullptr || nLink < 0 || static_cast<std::size_t>(nLink) >= m_pMesh->m_Links.size())
        return pOut;
    const CMeshLink& link = *m_pMesh->m_Links[static_cast<std::size_t>(nLink)];
    if (link.m_pBone == nullptr || link.m_nBoneIndex < 0 ||
        static_cast<std::size_t>(link.m_nBoneIndex) >= m_BoneMatrices.size())
        return pOut;
    *pOut = link.m_LocalMatrix.Multiply(m_BoneMatrices[static_cast<std::size_t>(link.m_nBoneIndex)]);
    return pOut;
}

int CCharModelBase::CalcBoundingBox(CBoundBox* pOut) const {
    if (m_pMesh == nullptr || pOut == nullptr) return -1;
    // The same placement Render uses for placement 0, so the hit volumes lie where the model is
    // drawn.
    const CMatrix4 place = CharAxisSwapMatrix().Multiply(m_WorldMatrix);
    bool bAny = false;
    CBoundBox box;
    for (std::size_t i = 0; i < m_pMesh->m_Bones.size() && i < m_BoneMatrices.size(); ++i) {
        const CMeshBone& bone = *m_pMesh->m_Bones[i];
        const CMatrix4 m = bone.m_HitMatrix.Multiply(m_BoneMatrices[i]).Multiply(place);
        for (const CVector3& corner : {bone.m_vHitExtents, bone.m_vHitExtents.Negate()}) {
            const CVector4 p4 = m.Transform(corner);
            const CVector3 p(p4.x, p4.y, p4.z);
            // The first point starts the box; growing a default box instead would pull its initial
            // corners into the result. A mesh without bones returns 1 with the default box.
            if (!bAny) {
                box = CBoundBox(p, p);
                bAny = true;
                continue;
            }
            box.min = CVector3(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
            box.max = CVector3(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
        }
    }
    *pOut = box;
    return 1;
}

// Both pointers have to be valid when there is a mesh, as they are written without a test.
bool CCharModelBase::HitSphere(CVector3* pCentre, float* pRadius) const {
    if (m_pMesh == nullptr) return false;
    const CVector4 c4 = m_WorldMatrix.Transform(m_pMesh->m_vSphereCentre);
    *pCentre = CVector3(c4.x, c4.y, c4.z);
    *pRadius = m_pMesh->m_fSphereRadius * m_vScale.x;
    return true;
}

// First rejects segments that miss the bounding sphere, then tests each bone's oriented box. After
// a hit the segment is shortened to the hit point, so a later bone replaces the result only if it
// is reached no farther away.
int CCharModelBase::HitTest(CVector3 vStart, CVector3 vEnd, CVector3* pHitPoint, int* pHitBone) const {
    if (m_pMesh == nullptr) return -1;
    CVector3 d = vEnd.Subtract(vStart);
    CVector3 c;
    float r = 0.0f;
    (void)HitSphere(&c, &r);
    CVector3 v = c.Subtract(vStart);
    const float t = v.Dot(d);
    // Finds the vector from the segment's closest point to the centre. From (0,0,0) to (10,0,0)
    // with centre (4,3,0), t is 40 and the squared length 100, so (4,0,0) is subtracted and
    // (0,3,0) remains. A negative t keeps the start point; t at or beyond the squared length takes
    // the end, which also avoids dividing by zero for a segment of no length.
    if (t >= 0.0f) {
        const float fLengthSq = d.LengthSq();
        v = fLengthSq > t ? v.Subtract(d.Scale(t / fLengthSq)) : v.Subtract(d);
    }
    if (v.LengthSq() > r * r) return 0;
    const CMatrix4 place = CharAxisSwapMatrix().Multiply(m_WorldMatrix);
    int nResult = 0;
    for (std::size_t i = 0; i < m_pMesh->m_Bones.size() && i < m_BoneMatrices.size(); ++i) {
        const CMeshBone& bone = *m_pMesh->m_Bones[i];
        // Extents near zero mark a bone without a hit volume; the limit applies to the squared
        // length.
        if (bone.m_vHitExtents.LengthSq() < 0.001f) continue;
        const CMatrix4 m = bone.m_HitMatrix.Multiply(m_BoneMatrices[i]).Multiply(place);
        const CVector3 centre(m.m[3][0], m.m[3][1], m.m[3][2]);
        float axes[3][3];
        const float half[3] = {bone.m_vHitExtents.x, bone.m_vHitExtents.y, bone.m_vHitExtents.z};
        float extents[3];
        for (int k = 0; k < 3; ++k) {
            // Splits each matrix row into a unit axis and a scale, and moves the scale into the
            // extent: row (0,0,2) with half size 3 gives axis (0,0,1) and extent 6. A row of zero
            // length gives a zero axis instead of a division by zero.
            const float fLength =
                std::sqrt(m.m[k][0] * m.m[k][0] + m.m[k][1] * m.m[k][1] + m.m[k][2] * m.m[k][2]);
            for (int a = 0; a < 3; ++a) axes[k][a] = fLength > 0.0f ? m.m[k][a] / fLength : 0.0f;
            extents[k] = half[k] * fLength;
        }
        int nCount = 0;
        CVector3 points[2];
        if (!SegmentIntersectsOBB(vStart, d, centre, axes, CVector3(extents[0], extents[1], extents[2]),
                                  nCount, points))
            continue;
        nResult = 1;
        // Without an intersection point there is nothing to shorten the segment to; the bone is
        // still recorded and *pHitPoint keeps its value.
        if (nCount > 0) {
            if (pHitPoint != nullptr) *pHitPoint = points[0];
            d = points[0].Subtract(vStart);
        }
        if (pHitBone != nullptr) *pHitBone = static_cast<int>(i);
    }
    return nResult;
}
