/*
 * Keeps one model's own copy of the state that a shared part mesh only lends: bone matrices, node
 * visibility, level choice and skinned vertices. The constructor builds a node instance and a list
 * of skin buffers per drawable node, then skins once. After that PlayAnimation arms the motion,
 * AdvanceAnimation moves its time and Animate turns that time into matrices and vertices.
 * Visibility, level and bone setters only change what the next skinning works on, so their effect
 * on the vertices waits for Animate or UpdateSkin.
 */
#include "models/part/PartModel.h"

#include <kv/crt/StrCompat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "models/part/PartMesh.h"

namespace {

// Rotor blades that list every seat: the seat view never shows them.
constexpr const char* kSeatViewHidden[] = {"Seat[0,1,2,3]_BH_Fprofel_rot01",
                                           "Seat[0,1,2,3]_BH_Fprofel_rot02"};

// The count test also keeps a zero or negative size away from the resize in MakeSkinBuffer, which
// relies on this check having passed.
bool IsSkinned(const CMeshGeometry* pGeometry) {
    return pGeometry != nullptr && pGeometry->m_pSkin != nullptr && pGeometry->m_nVertexCount > 0;
}

// The geometry pointer is the buffer's key: UpdateSkin and SkinnedVertices find it by comparing it
// with the instance's current geometry.
PartSkinBuffer MakeSkinBuffer(const CMeshGeometry* pGeometry) {
    PartSkinBuffer buffer;
    buffer.geometry = pGeometry;
    buffer.vertices.resize(static_cast<std::size_t>(pGeometry->m_nVertexCount));
    // Until the first pose the stored skinned values (or the vertices) stand.
    for (int v = 0; v < pGeometry->m_nVertexCount; ++v) {
        std::memcpy(buffer.vertices[v].position, pGeometry->m_pVertices[v].position, 12);
        std::memcpy(buffer.vertices[v].normal, pGeometry->m_pVertices[v].normal, 12);
    }
    return buffer;
}

}  // namespace

// Numbers are gathered in a local list and appended only once the closing bracket is seen, so a
// broken list adds nothing. "Seat[0,2]_x" gives 0 and 2, "Seat[1,]" gives nothing. A number
// written twice is appended twice.
void ParseSeatList(const char* szName, std::vector<int>& out) {
    if (szName == nullptr || std::strncmp(szName, "Seat[", 5) != 0) return;
    std::vector<int> seats;
    const char* p = szName + 5;
    for (;;) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return;  // an empty or non-numeric entry
        long long nValue = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            // Digits stop being added once the value reaches 20, so it can't exceed 199 and can't
            // overflow. For "1234" it goes 1, 12, 123 and stays there; the remaining digits are
            // only stepped over and the seat is then dropped as out of range.
            if (nValue < kPartSeatGroups) nValue = nValue * 10 + (*p - '0');  // large numbers stay large
            ++p;
        }
        if (nValue < kPartSeatGroups) seats.push_back(static_cast<int>(nValue));
        if (*p == ']') break;
        if (*p != ',') return;  // also the terminator: the list was not closed
        ++p;
    }
    out.insert(out.end(), seats.begin(), seats.end());
}

// m_NodeInstances and m_Skins grow together, so one index serves both; a node without skin gets an
// empty list. A null mesh leaves a model with no nodes or bones.
CPartModel::CPartModel(CPartMesh* pMesh)
    : m_WorldMatrix(CMatrix4::Identity()),
      m_pMesh(pMesh),
      m_pMotion(std::make_unique<MotionEntry>()),
      m_pState(std::make_unique<MotionChannel>()) {
    if (m_pMesh == nullptr) return;
    for (const auto& node : m_pMesh->m_Nodes) {
        auto instance = std::make_unique<NodeInstance>();
        instance->geometry = node.get();
        instance->node = node.get();
        instance->visible = 1;
        instance->currentGeometry = node.get();
        std::vector<PartSkinBuffer> skins;
        if (IsSkinned(node.get())) skins.push_back(MakeSkinBuffer(node.get()));
        // A null level still gets an entry, so that entry numbers stay equal to level numbers;
        // SetLodLevel steps over it.
        for (CMeshGeometry* pLod : node->m_Lods) {
            auto entry = std::make_unique<NodeLodEntry>();
            entry->geometry = pLod;
            instance->levels.push_back(std::move(entry));
            if (IsSkinned(pLod)) skins.push_back(MakeSkinBuffer(pLod));
        }
        m_NodeInstances.push_back(std::move(instance));
        m_Skins.push_back(std::move(skins));
    }
    if (m_pMesh->m_pAnimation != nullptr) {
        m_pMotion->playMode = m_pMesh->m_pAnimation->m_nPlayMode;
        m_pMotion->speed = m_pMesh->m_pAnimation->m_fSpeed;
        m_pMotion->animation = m_pMesh->m_pAnimation.get();
    }
    // Sizes the matrix array to the mesh's bones and starts from the matrices they hold at this
    // moment. It must come before UpdateSkin below, which ignores influences whose bone index lies
    // outside this array.
    for (const auto& bone : m_pMesh->m_Bones) m_BoneMatrices.push_back(bone->m_Matrix);
    m_BoneOverrides.assign(m_pMesh->m_Bones.size(), 0);
    for (std::size_t i = 0; i < m_NodeInstances.size(); ++i) {
        std::vector<int> seats;
        ParseSeatList(m_NodeInstances[i]->node->m_szName, seats);
        // A node listing several seats enters several groups. The seat numbers index the array
        // directly, as ParseSeatList lets only 0 to 19 through.
        for (const int s : seats) m_SeatGroups[s].push_back(static_cast<int>(i));
    }
    m_ShadowNodeFlags.assign(m_pMesh->m_ShadowNodes.size(), 1);
    (void)UpdateSkin();
}

CPartModel::~CPartModel() {
    Destroy();
}

void CPartModel::BeginRender(CRenderer*) {}
void CPartModel::EndRender(CRenderer*) {}

// m_pState->current points into m_pMotion without owning it, so the two records go together.
// Running this again from the destructor finds only empty containers and null pointers.
void CPartModel::Destroy() {
    m_NodeInstances.clear();
    m_Skins.clear();
    m_pMotion.reset();
    m_pState.reset();
}

// Playing again restarts from the beginning of the chosen direction. Stopping clears only the
// current motion, so the time and the bone matrices stay as they were.
int CPartModel::PlayAnimation(std::int16_t nPlay, std::int16_t nReverse) {
    m_nEnd = 0;
    if (m_pState == nullptr) return 1;
    if (nPlay != 0) {
        m_pState->current = m_pMotion.get();
        m_nReverse = nReverse;
        const CNodeAnimation* pAnimation = m_pMotion != nullptr ? m_pMotion->animation : nullptr;
        m_pState->time = nReverse != 0 && pAnimation != nullptr ? pAnimation->m_fLength : 0.0f;
    } else {
        m_pState->current = nullptr;
    }
    return 1;
}

// With nothing playing, the flags are still written, as 0. Play mode 0 wraps around, mode 1 holds
// at the end; in any other mode the time simply runs on.
int CPartModel::AdvanceAnimation(float fElapsed, int* pFlags) {
    int nFlags = 0;
    if (m_pState != nullptr && m_pState->current != nullptr && m_pState->current->animation != nullptr) {
        const MotionEntry& motion = *m_pState->current;
        const CNodeAnimation& animation = *motion.animation;
        const float d = fElapsed * motion.speed;
        const float fOld = m_pState->time;
        float t = 0.0f;
        if (m_nReverse == 0) {
            t = fOld + d;
            if (t > animation.m_fLength) {
                if (motion.playMode == 0) {
                    nFlags = kPartAnimationEndBit;
                    // The overshoot is carried into the next round: with length 2, time 1.9 and a
                    // step of 0.3, 2.2 becomes 0.2.
                    t -= animation.m_fLength;
                } else if (motion.playMode == 1) {
                    // A held animation passes its end again on each further call; m_nEnd lets only
                    // the first one report it, until PlayAnimation clears it.
                    if (m_nEnd == 0) nFlags = kPartAnimationEndBit;
                    m_nEnd = 1;
                    t = animation.m_fLength;
                }
            }
        } else {
            t = fOld - d;
            if (t < 0.0f) {
                if (motion.playMode == 0) {
                    nFlags = kPartAnimationEndBit;
                    t += animation.m_fLength;
                } else if (motion.playMode == 1) {
                    if (m_nEnd == 0) nFlags = kPartAnimationEndBit;
                    m_nEnd = 1;
                    t = 0.0f;
                }
            }
        }
        // A clamped animation no longer moves, and without this test an event at its end time
        // would be reported on each call.
        if (t != fOld) {
            for (const float fEvent : animation.m_Values) {
                // Time that moved against the play direction means a wrap, so the passed span is
                // then two pieces. Going forward from 1.9 to 0.2 passes events at 1.95 and 0.1 but
                // not 1.0. The bounds are inclusive, so an event at time 0 counts on the first
                // step.
                bool bPassed = false;
                if (m_nReverse == 0)
                    bPassed = t > fOld ? (fEvent >= fOld && fEvent <= t) : (fEvent >= fOld || fEvent <= t);
                else
                    bPassed = t < fOld ? (fEvent >= t && fEvent <= fOld) : (fEvent <= fOld || fEvent >= t);
                if (bPassed) {
                    nFlags |= kPartAnimationEventBit;
                    break;
                }
            }
        }
        m_pState->time = t;
    }
    if (pFlags != nullptr) *pFlags = nFlags;
    return 0;
}

// The mesh's bones are scratch shared with its other models, so the pose must be copied out before
// another model animates. When nothing plays, skinning still runs and picks up matrices set
// through SetBoneMatrix.
int CPartModel::Animate() {
    if (m_pMesh != nullptr && m_pState != nullptr && m_pState->current != nullptr) {
        (void)m_pMesh->ApplyAnimation(m_pState.get());
        m_pMesh->UpdateBoneMatrices();
        CopyBoneMatrices();
    }
    return UpdateSkin();
}

// Only an override flag of exactly 1 protects a bone. The mesh composed its hierarchy without
// knowing the override, so children of an overridden bone still follow the animated parent.
void CPartModel::CopyBoneMatrices() {
    if (m_pMesh == nullptr) return;
    for (std::size_t i = 0; i < m_BoneMatrices.size() && i < m_pMesh->m_Bones.size(); ++i)
        if (m_BoneOverrides[i] != 1) m_BoneMatrices[i] = m_pMesh->m_Bones[i]->m_Matrix;
}

// The array belongs to the model and holds the result of the last skinning of that geometry, which
// may be older than the current pose if the node was hidden or its level has just changed.
const PartSkinnedVertex* CPartModel::SkinnedVertices(std::size_t nNode) const {
    if (nNode >= m_NodeInstances.size() || nNode >= m_Skins.size()) return nullptr;
    const CMeshGeometry* pGeometry = m_NodeInstances[nNode]->currentGeometry;
    for (const PartSkinBuffer& buffer : m_Skins[nNode])
        if (buffer.geometry == pGeometry) return buffer.vertices.data();
    return nullptr;
}

// Influence positions and normals are already in their bone's bind space, so the bone matrix
// applies directly, with no inverse bind matrix. The results don't include m_WorldMatrix.
int CPartModel::UpdateSkin() {
    const std::size_t nBones = m_BoneMatrices.size();
    for (std::size_t n = 0; n < m_NodeInstances.size() && n < m_Skins.size(); ++n) {
        const NodeInstance& instance = *m_NodeInstances[n];
        // Hidden nodes keep their old vertices, so one that is shown again needs a new skinning
        // pass before its vertices match the pose.
        if (!instance.visible || instance.currentGeometry == nullptr) continue;
        const CMeshGeometry& geometry = *instance.currentGeometry;
        PartSkinBuffer* pBuffer = nullptr;
        for (PartSkinBuffer& buffer : m_Skins[n])
            if (buffer.geometry == &geometry) pBuffer = &buffer;
        if (pBuffer == nullptr) continue;
        for (int v = 0; v < geometry.m_nVertexCount; ++v) {
            const SkinVertex& skin = geometry.m_pSkin[v];
            if (skin.m_nKind != 0 && skin.m_nKind != 1) continue;
            CVector3 vPos, vNormal;
            bool bAny = false;
            for (int k = 0; k < skin.m_nInfluenceCount; ++k) {
                const SkinInfluence& influence = skin.m_pInfluences[k];
                const std::int32_t b = influence.m_nBoneIndex;
                // A bad influence is dropped and the remaining weights are not rescaled.
                if (b < 0 || static_cast<std::size_t>(b) >= nBones) continue;
                const CMatrix4& m = m_BoneMatrices[static_cast<std::size_t>(b)];
                const CVector4 p = m.Transform(
                    CVector3(influence.position[0], influence.position[1], influence.position[2]));
                const CVector3 normal = m.TransformNormal(
                    CVector3(influence.normal[0], influence.normal[1], influence.normal[2]));
                // Kind 0 is rigid: the first influence with a valid bone decides, and its weight
                // is ignored. Kind 1 blends: x values 4 and 8 with weights 0.75 and 0.25 give 3 +
                // 2 = 5. Blended normals are not brought back to unit length.
                if (skin.m_nKind == 0) {
                    vPos = CVector3(p.x, p.y, p.z);
                    vNormal = normal;
                    bAny = true;
                    break;
                }
                vPos = vPos.Add(CVector3(p.x, p.y, p.z).Scale(influence.m_fWeight));
                vNormal = vNormal.Add(normal.Scale(influence.m_fWeight));
                bAny = true;
            }
            // A rigid vertex without a valid bone keeps its previous values.
            if (skin.m_nKind == 0 && !bAny) continue;
            PartSkinnedVertex& out = pBuffer->vertices[static_cast<std::size_t>(v)];
            out.position[0] = vPos.x;
            out.position[1] = vPos.y;
            out.position[2] = vPos.z;
            out.normal[0] = vNormal.x;
            out.normal[1] = vNormal.y;
            out.normal[2] = vNormal.z;
        }
    }
    return 1;
}

// Selecting level 0 also returns 0, so the result alone doesn't tell a change to level 0 from no
// change.
std::int16_t CPartModel::SetLodLevel(std::int16_t nLevel) {
    if (nLevel == m_nLodLevel) return 0;
    for (const auto& instance : m_NodeInstances) {
        if (instance->levels.empty()) continue;
        if (nLevel < 0) {
            instance->currentGeometry = instance->geometry;
            continue;
        }
        // Levels past the last entry use the last one, then the search goes down to the nearest
        // entry with a geometry. With three entries of which only entry 0 is filled, level 5 tries
        // 2, 1 and 0. If none is filled, the node's own geometry is used.
        int nEntry = std::min<int>(nLevel, static_cast<int>(instance->levels.size()) - 1);
        while (nEntry >= 0 && instance->levels[static_cast<std::size_t>(nEntry)]->geometry == nullptr)
            --nEntry;
        instance->currentGeometry =
            nEntry < 0 ? instance->geometry : instance->levels[static_cast<std::size_t>(nEntry)]->geometry;
    }
    m_nLodLevel = nLevel;
    return nLevel;
}

int CPartModel::SetNodeVisible(std::int16_t nNode, std::int16_t nFlag) {
    if (nNode < 0 || static_cast<std::size_t>(nNode) >= m_NodeInstances.size()) return -1;
    m_NodeInstances[static_cast<std::size_t>(nNode)]->visible = nFlag;
    return 1;
}

std::int16_t CPartModel::GetNodeVisible(std::int16_t nNode) const {
    if (nNode < 0 || static_cast<std::size_t>(nNode) >= m_NodeInstances.size()) return -1;
    return static_cast<std::int16_t>(m_NodeInstances[static_cast<std::size_t>(nNode)]->visible);
}

std::int16_t CPartModel::SetShadowNodeVisible(std::int16_t nNode, std::int16_t nFlag) {
    if (nNode < 0 || static_cast<std::size_t>(nNode) >= m_ShadowNodeFlags.size()) return -1;
    m_ShadowNodeFlags[static_cast<std::size_t>(nNode)] = nFlag;
    return 1;
}

std::int16_t CPartModel::GetShadowNodeVisible(std::int16_t nNode) const {
    if (nNode < 0 || static_cast<std::size_t>(nNode) >= m_ShadowNodeFlags.size()) return -1;
    return m_ShadowNodeFlags[static_cast<std::size_t>(nNode)];
}

std::int16_t CPartModel::GetBoneMatrix(std::int16_t nBone, CMatrix4* pOut) const {
    if (pOut == nullptr || nBone < 0 || static_cast<std::size_t>(nBone) >= m_BoneMatrices.size()) return -1;
    *pOut = m_BoneMatrices[static_cast<std::size_t>(nBone)];
    return 1;
}

int CPartModel::GetBoneMatrixByName(const char* szName, CMatrix4* pOut) const {
    if (m_pMesh == nullptr) return -1;
    const int nBone = m_pMesh->FindBone(szName);
    // A larger index would change value in the 16-bit cast; 65536 would turn into bone 0.
    if (nBone < 0 || nBone > INT16_MAX) return -1;
    return GetBoneMatrix(static_cast<std::int16_t>(nBone), pOut);
}

// A playing animation overwrites this matrix at the next Animate unless the bone's override flag
// is 1.
int CPartModel::SetBoneMatrix(std::int16_t nBone, const CMatrix4& matrix) {
    if (nBone < 0 || static_cast<std::size_t>(nBone) >= m_BoneMatrices.size()) return -1;
    m_BoneMatrices[static_cast<std::size_t>(nBone)] = matrix;
    return 1;
}

std::int16_t CPartModel::SetBoneOverride(std::int16_t nBone, std::int16_t nFlag) {
    if (nBone < 0 || static_cast<std::size_t>(nBone) >= m_BoneOverrides.size()) return -1;
    m_BoneOverrides[static_cast<std::size_t>(nBone)] = nFlag;
    return 1;
}

// All groups are hidden before any node is shown, because a node can belong to several: hiding
// group 1 after showing group 0 would hide a node listing both. A seat of 20 or more hides all
// seat nodes and still returns 1.
std::int16_t CPartModel::ShowSeatNodes(std::int16_t nSeat) {
    if (nSeat < 0) return 0;
    for (const auto& group : m_SeatGroups)
        for (const int n : group) m_NodeInstances[static_cast<std::size_t>(n)]->visible = 0;
    if (nSeat < kPartSeatGroups) {
        for (const int n : m_SeatGroups[nSeat]) {
            const char* szName = m_NodeInstances[static_cast<std::size_t>(n)]->node->m_szName;
            const bool bHidden =
                std::strcmp(szName, kSeatViewHidden[0]) == 0 || std::strcmp(szName, kSeatViewHidden[1]) == 0;
            if (!bHidden) m_NodeInstances[static_cast<std::size_t>(n)]->visible = 1;
        }
    }
    return 1;
}
