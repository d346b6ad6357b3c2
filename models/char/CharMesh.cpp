/*
 * Turns a character mesh file into linked bone, node, motion and morph records, then evaluates
 * poses and skins vertices on them. Loading builds and checks a separate mesh, derives pointers,
 * sphere and hit boxes from it, and swaps it in last. A frame runs in a fixed order: ApplyMotion
 * writes local bone matrices for each channel, UpdateBoneMatrices turns them into mesh-space
 * matrices in place, and UpdateSkin carries the skin records through those. The bone matrices and
 * skin records are shared state that the next evaluation overwrites. Nodes, links and bones refer
 * to each other by raw pointers into the lists owned here.
 */
#include "models/char/CharMesh.h"
#include "models/mesh/SkinChecks.h"

#include <kv/crt/StrCompat.h>
#include <kv/win32/MessageBox.h>

#include <cstring>
#include <limits>
#include <utility>

#include "models/char/CharModelBase.h"
#include "models/mesh/RecordReader.h"

namespace {

// Reports the reason with the stream position and returns false in every case, so a bool reader
// can return it directly. The int readers write "return Refuse(...), -1", where the comma drops
// the false and yields -1.
bool Refuse(FILE* pFile, const char* szReason) {
    std::fprintf(stderr, "character mesh file damaged at byte %ld: %s\n", pFile ? std::ftell(pFile) : -1L,
                 szReason);
    return false;
}

// A list of records behind an int32 count. The records read the stream themselves, so each count
// gets a fresh reader: the bytes left are those after everything read so far.
template <typename T, typename ReadFn>
bool ReadList(FILE* pFile, std::vector<std::unique_ptr<T>>& out, std::size_t nMinSize, const char* szWhat,
              ReadFn read) {
    // The reader serves the count alone. nMinSize is the least number of bytes one record can
    // take, so a damaged count is refused before reserve asks for memory. Records of varying
    // length pass 1, the loosest bound.
    CRecordReader in(pFile);
    std::int32_t nCount = 0;
    if (!in.Count(nCount, nMinSize, std::numeric_limits<std::int32_t>::max())) return Refuse(pFile, szWhat);
    out.reserve(static_cast<std::size_t>(nCount));
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto record = std::make_unique<T>();
        // A failure leaves the records read so far in out. That does no harm to the live mesh
        // because the lists passed in belong to LoadFresh's local one.
        if (!read(*record)) return Refuse(pFile, szWhat);
        out.push_back(std::move(record));
    }
    return true;
}

}  // namespace

CCharMesh::CCharMesh() = default;
CCharMesh::~CCharMesh() = default;

// Exchanges every data member, so a new member must be added here or a load would lose it. The
// vectors trade their buffers and the records stay where they are, which keeps the raw pointers
// between bones, nodes, links and morphs valid. After a load m_pSkinOwner is null, since no model
// has skinned the new records yet.
void CCharMesh::Swap(CCharMesh& other) noexcept {
    std::swap(m_nChannelCount, other.m_nChannelCount);
    m_Bones.swap(other.m_Bones);
    m_Nodes.swap(other.m_Nodes);
    m_Motions.swap(other.m_Motions);
    m_Links.swap(other.m_Links);
    m_Morphs.swap(other.m_Morphs);
    m_MorphAnimations.swap(other.m_MorphAnimations);
    std::swap(m_vSphereCentre, other.m_vSphereCentre);
    std::swap(m_fSphereRadius, other.m_fSphereRadius);
    std::swap(m_pSkinOwner, other.m_pSkinOwner);
}

// Empties the lists and forgets the skin owner, but leaves the channel count and the sphere as
// they were; CopyFrom sets both itself.
void CCharMesh::Clear() {
    m_Bones.clear();
    m_Nodes.clear();
    m_Motions.clear();
    m_Links.clear();
    m_Morphs.clear();
    m_MorphAnimations.clear();
    m_pSkinOwner = nullptr;
}

int CCharMesh::Load(FILE* pFile) {
    if (pFile == nullptr) return 0;
    char szMagic[kCharFileMagicSize] = {};
    // The version text has 14 characters, and the 15th byte compared is its terminator, so a
    // longer text with the same beginning is refused. A file too short to hold it gets the same
    // message box.
    if (std::fread(szMagic, 1, sizeof szMagic, pFile) != sizeof szMagic ||
        std::strncmp(szMagic, kCharFileMagic, sizeof szMagic) != 0) {
        MessageBoxA(nullptr, "Invalid character file version.", "Error", MB_ICONWARNING);
        return -1;
    }
    // Everything is read into a fresh mesh and committed only when the whole file is good.
    return RefusingAllocationFailure(-1, [&] { return LoadFresh(pFile); });
}

// The read order is the file's layout: bones, nodes, motions, channel count, links, morph slots,
// morph animations. Any early return destroys the local mesh with whatever it had read, and the
// live one is untouched.
int CCharMesh::LoadFresh(FILE* pFile) {
    CCharMesh fresh;
    if (!ReadList(pFile, fresh.m_Bones, kBoneRecordSize, "bones",
                  [&](CMeshBone& bone) { return bone.Read(pFile); }) ||
        !ReadList(pFile, fresh.m_Nodes, 1, "nodes", [&](CMeshNode& node) { return node.Read(pFile); }) ||
        !ReadList(pFile, fresh.m_Motions, 1, "motions",
                  [&](CNodeAnimation& motion) { return motion.Read(pFile); }))
        return -1;
    {
        CRecordReader in(pFile);
        if (!in.Value(fresh.m_nChannelCount)) return Refuse(pFile, "channel count"), -1;
    }
    // The model keeps six channels: a larger count would overrun them.
    if (fresh.m_nChannelCount < 0 || fresh.m_nChannelCount >= kCharMaxChannels)
        return Refuse(pFile, "channel count out of range"), -1;
    if (!ReadList(pFile, fresh.m_Links, kLinkRecordSize, "links",
                  [&](CMeshLink& link) { return link.Read(pFile); }))
        return -1;
    CRecordReader in(pFile);
    std::int32_t nSlots = 0;
    // Every slot stores at least its 16-bit flag, so two bytes per slot is the bound for the
    // count.
    if (!in.Count(nSlots, sizeof(std::int16_t), std::numeric_limits<std::int32_t>::max()))
        return Refuse(pFile, "morph slots"), -1;
    fresh.m_Morphs.reserve(static_cast<std::size_t>(nSlots));
    for (std::int32_t i = 0; i < nSlots; ++i) {
        std::int16_t nFlag = 0;
        if (!in.Value(nFlag)) return Refuse(pFile, "morph slot flag"), -1;
        if (nFlag == 0) {
            // An empty slot still takes a place in the list as a null pointer, so later morphs
            // keep their slot index. Code walking m_Morphs has to test for null.
            fresh.m_Morphs.emplace_back();
            continue;
        }
        auto morph = std::make_unique<CNodeMorph>();
        if (morph->Read(pFile) != 1) return Refuse(pFile, "morph"), -1;
        fresh.m_Morphs.push_back(std::move(morph));
        in = CRecordReader(pFile);  // the morph read the stream itself
    }
    if (!ReadList(pFile, fresh.m_MorphAnimations, 1, "morph animations",
                  [&](CMorphAnimation& animation) { return animation.Read(pFile) == 1; }))
        return -1;
    // Checked once all bones are known, because the nodes were read without the final mesh to
    // compare with. It comes before the derivation steps, which use the influences.
    for (const auto& node : fresh.m_Nodes)
        if (!NodeInfluencesFit(*node, fresh.m_Bones.size()))
            return Refuse(pFile, "skin influence names no bone of the file"), -1;
    // Names can be resolved only now that bones, nodes, links and morphs are all in place. The
    // steps work on the local mesh, so even an allocation failure in the motion matching below
    // leaves the live mesh as it was.
    fresh.ResolveLinks();
    fresh.CalcBoundingSphere();
    fresh.CalcDefaultHitVolumes();
    (void)fresh.MatchMotionsToBones();
    // The earlier content moves into the local mesh and is freed when it goes out of scope.
    Swap(fresh);
    return 1;
}

int CCharMesh::LoadHitVolumes(FILE* pFile) {
    if (pFile == nullptr) return -1;
    CRecordReader in(pFile);
    std::int32_t nCount = 0;
    // One entry is 128 bytes of name, 64 of matrix and 12 of extents, together the 204 of
    // kHitVolumeEntrySize.
    if (!in.Count(nCount, kHitVolumeEntrySize, std::numeric_limits<std::int32_t>::max())) {
        Refuse(pFile, "hit volume count");
        return -1;
    }
    struct Entry {
        int bone;
        CMatrix4 matrix;
        CVector3 extents;
    };
    // Entries are collected first and applied after the last one has been read, so a file damaged
    // halfway changes no bone. If a bone is named twice, the later entry wins.
    std::vector<Entry> entries;
    for (std::int32_t i = 0; i < nCount; ++i) {
        char szName[128] = {};
        Entry entry{};
        if (!in.CutName(szName, sizeof szName) || !in.Bytes(entry.matrix.m, sizeof entry.matrix.m) ||
            !in.Value(entry.extents.x) || !in.Value(entry.extents.y) || !in.Value(entry.extents.z)) {
            Refuse(pFile, "hit volume entry");
            return -1;
        }
        entry.bone = FindBone(szName);
        if (entry.bone >= 0) entries.push_back(entry);
    }
    for (const Entry& entry : entries) {
        m_Bones[static_cast<std::size_t>(entry.bone)]->m_HitMatrix = entry.matrix;
        m_Bones[static_cast<std::size_t>(entry.bone)]->m_vHitExtents = entry.extents;
    }
    return 1;
}

int CCharMesh::CopyFrom(const CCharMesh* pSource) {
    if (pSource == nullptr) return 0;
    // Clear would empty the source too if a mesh were copied onto itself.
    if (pSource == this) return 1;
    Clear();
    m_vSphereCentre = pSource->m_vSphereCentre;
    m_fSphereRadius = pSource->m_fSphereRadius;
    for (const auto& bone : pSource->m_Bones) {
        auto copy = std::make_unique<CMeshBone>();
        copy->CopyFrom(bone.get());
        m_Bones.push_back(std::move(copy));
    }
    for (const auto& node : pSource->m_Nodes) {
        auto copy = std::make_unique<CMeshNode>();
        // A node whose copy fails is left out and the rest go on, so node indices here can differ
        // from the source's.
        if (copy->CopyFrom(node.get())) m_Nodes.push_back(std::move(copy));
    }
    for (const auto& motion : pSource->m_Motions) {
        auto copy = std::make_unique<CNodeAnimation>();
        copy->CopyFrom(motion.get());
        m_Motions.push_back(std::move(copy));
    }
    for (const auto& link : pSource->m_Links) {
        auto copy = std::make_unique<CMeshLink>();
        copy->CopyFrom(link.get());
        m_Links.push_back(std::move(copy));
    }
    m_nChannelCount = pSource->m_nChannelCount;
    // Points parents, nodes and links at this mesh's own bones by name, so it has to follow the
    // copying of all of them. The sphere was taken from the source and the motions keep the
    // source's controller order, so neither is derived again.
    ResolveLinks();
    CalcDefaultHitVolumes();
    return 1;
}

int CCharMesh::LoadTextures(CRenderer* pRenderer, CTextureManager* pTextures) {
    for (const auto& node : m_Nodes)
        if (node->m_pMaterial != nullptr) node->m_pMaterial->LoadTextures(pRenderer, pTextures);
    return 1;
}

int CCharMesh::FindBone(const char* szName) const {
    return FindRecordByName(m_Bones, szName);
}
int CCharMesh::FindNode(const char* szName) const {
    return FindRecordByName(m_Nodes, szName);
}
int CCharMesh::FindLink(const char* szName) const {
    return FindRecordByName(m_Links, szName);
}
int CCharMesh::FindMorph(const char* szName) const {
    return FindRecordByName(m_Morphs, szName);
}

// Turns stored names into raw pointers and indices. The pointers do not own their targets, so this
// must run again whenever the bone or morph list is rebuilt. An empty parent name leaves the
// record as it is; a bone whose named parent is not found becomes a root, and such a link gets
// index -1 and no bone.
void CCharMesh::ResolveLinks() {
    for (const auto& bone : m_Bones) {
        if (bone->m_szParentName[0] == '\0') continue;
        const int nParent = FindBone(bone->m_szParentName);
        bone->m_pParent = nParent >= 0 ? m_Bones[static_cast<std::size_t>(nParent)].get() : nullptr;
    }
    for (const auto& link : m_Links) {
        if (link->m_szParentName[0] == '\0') continue;
        const int nBone = FindBone(link->m_szParentName);
        link->m_nBoneIndex = nBone;
        link->m_pBone = nBone >= 0 ? m_Bones[static_cast<std::size_t>(nBone)].get() : nullptr;
    }
    for (const auto& node : m_Nodes) {
        // Only unskinned nodes hang from a single bone; skinned ones follow their bones through
        // the influences of each vertex.
        if (node->m_pSkin == nullptr && node->m_szParentName[0] != '\0') {
            const int nBone = FindBone(node->m_szParentName);
            // Node bone indices are 16-bit; a bone past that range is not attached.
            if (nBone >= 0 && nBone <= std::numeric_limits<std::int16_t>::max()) {
                node->m_nBoneIndex = static_cast<std::int16_t>(nBone);
                node->m_pBone = m_Bones[static_cast<std::size_t>(nBone)].get();
            }
        }
        // A morph belongs to the node that bears the same name.
        const int nMorph = FindMorph(node->m_szName);
        if (nMorph >= 0) node->m_pMorph = m_Morphs[static_cast<std::size_t>(nMorph)].get();
    }
}

void CCharMesh::CalcBoundingSphere() {
    bool bAnySkin = false;
    // A skinned node counts here only if it has vertices. Otherwise an empty one would shut out
    // the rigid nodes and leave a sphere of radius 0.
    for (const auto& node : m_Nodes)
        bAnySkin = bAnySkin || (node->m_pSkin != nullptr && node->m_nVertexCount > 0);
    double sum[3] = {0, 0, 0};
    long long nVertices = 0;
    auto counts = [&](const CMeshNode& node) { return !bAnySkin || node.m_pSkin != nullptr; };
    for (const auto& node : m_Nodes) {
        if (!counts(*node)) continue;
        for (int v = 0; v < node->m_nVertexCount; ++v)
            for (int k = 0; k < 3; ++k) sum[k] += node->m_pVertices[v].position[k];
        nVertices += node->m_nVertexCount;
    }
    if (nVertices == 0) {
        m_vSphereCentre = {};
        m_fSphereRadius = 0.0f;
        return;
    }
    // The centre is the average of the vertices, not the middle of their box, so it leans towards
    // dense areas. Vertices at x = 0, 0 and 3 give centre 1 and radius 2. The sums are kept in
    // double so that many vertices do not wear away the precision.
    const CVector3 mean(static_cast<float>(sum[0] / static_cast<double>(nVertices)),
                        static_cast<float>(sum[1] / static_cast<double>(nVertices)),
                        static_cast<float>(sum[2] / static_cast<double>(nVertices)));
    float fMaxSq = 0.0f;
    for (const auto& node : m_Nodes) {
        if (!counts(*node)) continue;
        for (int v = 0; v < node->m_nVertexCount; ++v) {
            const float* p = node->m_pVertices[v].position;
            const float fSq = CVector3(p[0], p[1], p[2]).Subtract(mean).LengthSq();
            if (fSq > fMaxSq) fMaxSq = fSq;
        }
    }
    m_vSphereCentre = CVector3(mean.x, mean.z, mean.y);
    m_fSphereRadius = std::sqrt(fMaxSq);
}

// Gives each bone a box around the vertices it moves, in the bone's own space, because influence
// positions are stored relative to their bone. A bone that no vertex qualifies for keeps the
// volume it had.
void CCharMesh::CalcDefaultHitVolumes() {
    for (std::size_t j = 0; j < m_Bones.size(); ++j) {
        bool bAny = false;
        CVector3 vMin, vMax;
        auto add = [&](const float* p) {
            if (!bAny) {
                vMin = vMax = CVector3(p[0], p[1], p[2]);
                bAny = true;
                return;
            }
            vMin = CVector3(std::min(vMin.x, p[0]), std::min(vMin.y, p[1]), std::min(vMin.z, p[2]));
            vMax = CVector3(std::max(vMax.x, p[0]), std::max(vMax.y, p[1]), std::max(vMax.z, p[2]));
        };
        for (const auto& node : m_Nodes) {
            // Only skinned nodes with the parent name "NULL" take part.
            if (_stricmp(node->m_szParentName, "NULL") != 0 || node->m_nVertexCount <= 0 ||
                node->m_pSkin == nullptr)
                continue;
            for (int v = 0; v < node->m_nVertexCount; ++v) {
                const SkinVertex& skin = node->m_pSkin[v];
                if (skin.m_nKind == 1) {
                    for (int k = 0; k < skin.m_nInfluenceCount; ++k) {
                        const SkinInfluence& influence = skin.m_pInfluences[k];
                        // The first influence naming this bone decides: below kHitVolumeMinWeight
                        // the vertex is passed over, and later influences are not looked at. Kind
                        // 0 vertices belong wholly to their first influence, so no weight is
                        // tested for them.
                        if (influence.m_nBoneIndex != static_cast<std::int32_t>(j)) continue;
                        if (influence.m_fWeight >= kHitVolumeMinWeight) add(influence.position);
                        break;
                    }
                } else if (skin.m_nKind == 0 && skin.m_nInfluenceCount > 0 &&
                           skin.m_pInfluences[0].m_nBoneIndex == static_cast<std::int32_t>(j)) {
                    add(skin.m_pInfluences[0].position);
                }
            }
        }
        if (!bAny) continue;
        CMeshBone& bone = *m_Bones[j];
        // Only the translation row of the matrix is set; its other rows stay. The extents are half
        // sizes: x from 1 to 5 gives centre 3 and extent 2.
        const CVector3 centre = vMin.Add(vMax).Scale(0.5f);
        bone.m_HitMatrix.m[3][0] = centre.x;
        bone.m_HitMatrix.m[3][1] = centre.y;
        bone.m_HitMatrix.m[3][2] = centre.z;
        bone.m_vHitExtents = vMax.Subtract(centre);
    }
}

int CCharMesh::MatchMotionsToBones() {
    int nReordered = 0;
    for (const auto& motion : m_Motions) {
        // An equal count is taken to mean the controllers already stand in bone order; names are
        // not compared then.
        if (motion->m_Controllers.size() == m_Bones.size()) continue;
        std::vector<std::unique_ptr<CNodeController>> old;
        old.swap(motion->m_Controllers);
        motion->m_Controllers.resize(m_Bones.size());
        for (std::size_t j = 0; j < m_Bones.size(); ++j) {
            for (auto& controller : old) {
                // Controllers already moved out are null and must be skipped before their name is
                // read. With bones a, b, c and controllers b, a the result is a, b, null;
                // ApplyMotion falls back to the bind pose for the null. Controllers matching no
                // bone are freed with the old list.
                if (controller != nullptr && _stricmp(controller->m_szName, m_Bones[j]->m_szName) == 0) {
                    motion->m_Controllers[j] = std::move(controller);
                    break;
                }
            }
        }
        ++nReordered;
    }
    return nReordered;
}

int CCharMesh::ApplyMotion(const MotionChannel* pChannel, BonePose* pPoses) {
    if (pChannel == nullptr || pPoses == nullptr) return -1;
    const MotionEntry* pCurrent = pChannel->current;
    const MotionEntry* pNext = pChannel->next;
    // During a fade the current animation is not sampled. The blend runs from the pose saved in
    // pPoses to the next animation.
    const bool bFade = pNext != nullptr && pNext->animation != nullptr;
    for (std::size_t i = 0; i < m_Bones.size(); ++i) {
        CMeshBone& bone = *m_Bones[i];
        // Bones of other channels keep their matrix and pose, so each channel needs its own call
        // before the hierarchy is composed.
        if (bone.m_nChannel != pChannel->number) continue;
        BonePose& pose = pPoses[i];
        auto takeBindPose = [&]() {
            pose.position = bone.m_vPosition;
            pose.rotation = bone.m_qRotation;
            pose.scale = bone.m_vScale;
            bone.m_Matrix = bone.m_BindLocalMatrix;
        };
        auto slot = [&](const MotionEntry* pEntry) -> const CNodeController* {
            if (pEntry == nullptr || pEntry->animation == nullptr) return nullptr;
            const auto& controllers = pEntry->animation->m_Controllers;
            return i < controllers.size() ? controllers[i].get() : nullptr;
        };
        if (pCurrent == nullptr || pCurrent->animation == nullptr) {
            takeBindPose();
            continue;
        }
        if (!bFade) {
            const CNodeController* pController = slot(pCurrent);
            if (pController == nullptr) {
                takeBindPose();
                continue;
            }
            const float t = pChannel->time;
            // Each of position, rotation and scale falls back to the bind pose on its own when the
            // controller has no keys for it.
            pose.position =
                pController->m_PositionKeys.empty() ? bone.m_vPosition : pController->GetPosition(t);
            pose.rotation =
                pController->m_RotationKeys.empty() ? bone.m_qRotation : pController->GetRotation(t);
            pose.scale = pController->m_ScaleKeys.empty() ? bone.m_vScale : pController->GetScale(t);
        } else {
            // With 0.1 elapsed of 0.4 the weight is 0.25, a quarter of the way to the next
            // animation. A duration of 0 would divide by zero, so it counts as a finished fade.
            const float w =
                pChannel->blendDuration > 0.0f ? pChannel->blendElapsed / pChannel->blendDuration : 1.0f;
            const CNodeController* pController = slot(pNext);
            const float t = pChannel->nextTime;
            const bool bPos = pController != nullptr && !pController->m_PositionKeys.empty();
            const bool bRot = pController != nullptr && !pController->m_RotationKeys.empty();
            const bool bScale = pController != nullptr && !pController->m_ScaleKeys.empty();
            const CVector3 vPos = bPos ? pController->GetPosition(t) : bone.m_vPosition;
            const CQuaternion qRot = bRot ? pController->GetRotation(t) : bone.m_qRotation;
            const CVector3 vScale = bScale ? pController->GetScale(t) : bone.m_vScale;
            pose.position = CVector3::Lerp(w, pose.savedPosition, vPos);
            pose.scale = CVector3::Lerp(w, pose.savedScale, vScale);
            pose.rotation = CQuaternion::SlerpValues(w, pose.savedRotation, qRot);
        }
        CMatrix4 matrix = CMatrix4::Identity();
        matrix.SetRotationQuaternion(pose.rotation);
        const float s[3] = {pose.scale.x, pose.scale.y, pose.scale.z};
        // Translation sits in row 3, so vectors multiply from the left and scaling column c
        // stretches the result along axis c, after the rotation. Scaling rows instead would
        // stretch along the bone's own axes.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) matrix.m[r][c] *= s[c];
        matrix.m[3][0] = pose.position.x;
        matrix.m[3][1] = pose.position.y;
        matrix.m[3][2] = pose.position.z;
        bone.m_Matrix = matrix;
    }
    return 1;
}

// Overwrites each local matrix with local times parent, so a parent must already be composed when
// its child is reached, which the list order provides. Run it once after the channels are applied:
// a second run would multiply the parents in again.
int CCharMesh::UpdateBoneMatrices() {
    for (const auto& bone : m_Bones)
        if (bone->m_pParent != nullptr)
            CMatrix4::Multiply(bone->m_Matrix, bone->m_Matrix, bone->m_pParent->m_Matrix);
    return 1;
}

int CCharMesh::UpdateSkin(const CCharModelBase* pModel) {
    if (pModel == nullptr) return -1;
    const std::size_t nBones = m_Bones.size();
    for (const auto& instance : pModel->m_NodeInstances) {
        if (!instance->visible || instance->currentGeometry == nullptr) continue;
        CMeshGeometry& geometry = *instance->currentGeometry;
        if (geometry.m_pSkin == nullptr) continue;
        for (int v = 0; v < geometry.m_nVertexCount; ++v) {
            SkinVertex& skin = geometry.m_pSkin[v];
            if (skin.m_nKind != 0 && skin.m_nKind != 1) continue;
            CVector3 vPos, vNormal;
            bool bAny = false;
            for (int k = 0; k < skin.m_nInfluenceCount; ++k) {
                const SkinInfluence& influence = skin.m_pInfluences[k];
                const std::int32_t b = influence.m_nBoneIndex;
                // Influences naming no bone of this mesh are skipped, which keeps the index below
                // in range.
                if (b < 0 || static_cast<std::size_t>(b) >= nBones) continue;
                const CMatrix4& m = m_Bones[static_cast<std::size_t>(b)]->m_Matrix;
                const CVector4 p = m.Transform(
                    CVector3(influence.position[0], influence.position[1], influence.position[2]));
                const CVector3 n = m.TransformNormal(
                    CVector3(influence.normal[0], influence.normal[1], influence.normal[2]));
                // Kind 0 follows its first usable influence alone and ignores the weight. Kind 1
                // sums all of them by weight: x of 4 at 0.75 and 8 at 0.25 gives 5. The weights
                // are used as stored, not scaled to a sum of 1.
                if (skin.m_nKind == 0) {
                    vPos = CVector3(p.x, p.y, p.z);
                    vNormal = n;
                    bAny = true;
                    break;
                }
                const float w = influence.m_fWeight;
                vPos = vPos.Add(CVector3(p.x, p.y, p.z).Scale(w));
                vNormal = vNormal.Add(n.Scale(w));
                bAny = true;
            }
            // A kind 0 record without a usable bone keeps its earlier position and normal.
            if (skin.m_nKind == 0 && !bAny) continue;
            skin.position[0] = vPos.x;
            skin.position[1] = vPos.y;
            skin.position[2] = vPos.z;
            skin.normal[0] = vNormal.x;
            skin.normal[1] = vNormal.y;
            skin.normal[2] = vNormal.z;
        }
    }
    m_pSkinOwner = pModel;
    return 1;
}

int CCharMesh::SampleMorph(const MorphState* pState, CMorphWeights* pCurrent,
                           const CMorphWeights* pSaved) const {
    if (pState == nullptr || pCurrent == nullptr) return -1;
    if (pState->current == nullptr) return 0;
    // A fade needs both a next animation and saved weights to start from; without either, the
    // current animation is sampled alone.
    if (pState->next == nullptr || pSaved == nullptr) {
        pCurrent->m_Weights = pState->current->Sample(pState->time).m_Weights;
        return 1;
    }
    const float w = pState->blendDuration > 0.0f ? pState->blendElapsed / pState->blendDuration : 1.0f;
    // As with the bones, the fade starts from saved values rather than from the current animation,
    // and a duration of 0 gives weight 1.
    pCurrent->m_Weights = pSaved->Blend(pState->next->Sample(pState->nextTime), w).m_Weights;
    return 1;
}
