/*
 * Loads ASE scenes into a model and prepares them for use. Both entry points, by path and by open
 * stream, only set up a reader and then meet in one routine that parses into a temporary model,
 * rescales the frame range, sorts faces into material groups, moves blended objects last and
 * computes normals. Only when all of that has succeeded are the results moved into the receiving
 * model, so loads can follow one another and a failed one leaves the held records as they were.
 * Objects and nodes are parallel lists: entry i of one belongs to entry i of the other.
 */
#include "models/ase/AseModel.h"

#include <kv/crt/Stdio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "engine/file/DataAccess.h"
#include "models/ase/AseReader.h"
#include "models/ase/ExchangeOrder.h"

CAseModel::CAseModel() = default;

CAseModel::~CAseModel() {
    Free();
}

// Drops the records only; the frame values stay, and the next load starts from them.
void CAseModel::Free() {
    m_Objects.clear();
    m_Nodes.clear();
    m_Materials.clear();
}

// Tries OpenDataFile first and falls back to an ordinary file only when that yields nothing. A
// data file that opens but fails to parse is not tried again through the fallback. Returns 1 on
// success and -1 on failure.
int CAseModel::Load(const char* szPath) {
    if (szPath == nullptr) return -1;
    AseReader reader;
    reader.path = szPath;
    CDataFile* pDataFile = OpenDataFile(szPath);
    if (pDataFile != nullptr) {
        reader.dataFile = pDataFile;
        // The size is needed before parsing because the memory budget is worked out from it.
        if (pDataFile->seek(0, SEEK_END) == 0) reader.fileSize = pDataFile->tell();
        (void)pDataFile->seek(0, SEEK_SET);
        const int nResult = ParseAndAppend(reader);
        CloseDataFile(pDataFile);
        return nResult;
    }
    FILE* pStream = kv_fopen(szPath, "rt");
    if (pStream == nullptr) return -1;
    const int nResult = LoadStream(pStream, szPath);
    std::fclose(pStream);
    return nResult;
}

// Reads from the stream's current position and leaves closing to the caller. The size counts only
// what lies ahead: at position 100 of 1000 bytes it is 900.
int CAseModel::LoadStream(FILE* pStream, const char* szName) {
    if (pStream == nullptr) return -1;
    AseReader reader;
    reader.path = szName != nullptr ? szName : "";
    reader.stream = pStream;
    const long nStart = std::ftell(pStream);
    if (nStart >= 0 && std::fseek(pStream, 0, SEEK_END) == 0) {
        reader.fileSize = std::ftell(pStream) - nStart;
        (void)std::fseek(pStream, nStart, SEEK_SET);
    }
    return ParseAndAppend(reader);
}

int CAseModel::ParseAndAppend(AseReader& reader) {
    // A failed tell gives a negative size, which would turn into a negative budget.
    if (reader.fileSize < 0) reader.fileSize = 0;
    reader.budgetLeft = static_cast<long long>(reader.fileSize) * kAseBudgetPerFileByte;
    // Parsed into a fresh model first, so a refused file changes nothing of this one.
    CAseModel parsed;
    // A file that sets no frame values keeps the present ones. After an earlier load these are
    // first 0 and speed 1, so the rescaling in ParseAndPrepare leaves the last frame unchanged: (L
    // - 0) / 1 = L.
    parsed.m_fFirstFrame = m_fFirstFrame;
    parsed.m_fLastFrame = m_fLastFrame;
    parsed.m_fFrameSpeed = m_fFrameSpeed;
    parsed.m_fTicksPerFrame = m_fTicksPerFrame;
    reader.model = &parsed;
    // The budget keeps a file's arrays in proportion to it, but the machine may still run out:
    // that refuses the file like any other fault instead of ending the process.
    try {
        if (!ParseAndPrepare(reader, parsed)) return -1;
    } catch (const std::bad_alloc&) {
        AseFail(reader, "not enough memory for the records of the file");
        return -1;
    }

    // Appended: objects and nodes after the held ones; the file's materials take their numbers.
    // Room is made first, so the moves below cannot fail half-way.
    try {
        m_Objects.reserve(m_Objects.size() + parsed.m_Objects.size());
        m_Nodes.reserve(m_Nodes.size() + parsed.m_Nodes.size());
        // The list only grows, so a file with fewer materials does not cut off held ones with
        // higher numbers.
        if (m_Materials.size() < parsed.m_Materials.size()) m_Materials.resize(parsed.m_Materials.size());
    } catch (const std::bad_alloc&) {
        AseFail(reader, "not enough memory for the records of the file");
        return -1;
    }
    for (auto& object : parsed.m_Objects) m_Objects.push_back(std::move(object));
    for (auto& node : parsed.m_Nodes) m_Nodes.push_back(std::move(node));
    for (std::size_t i = 0; i < parsed.m_Materials.size(); ++i)
        if (parsed.m_Materials[i]) m_Materials[i] = std::move(parsed.m_Materials[i]);
    m_fFirstFrame = parsed.m_fFirstFrame;
    m_fLastFrame = parsed.m_fLastFrame;
    m_fFrameSpeed = parsed.m_fFrameSpeed;
    m_fTicksPerFrame = parsed.m_fTicksPerFrame;
    return 1;
}

bool CAseModel::ParseAndPrepare(AseReader& reader, CAseModel& parsed) {
    if (AseParseFile(reader) == kAseRefused) return false;

    // Turns the frame range into a length: first 10, last 70 and speed 30 give (70 - 10) / 30 = 2.
    // It must run before the next lines overwrite the first frame and the speed it uses. A speed
    // of 0 gives a length of 0 instead of a division by zero.
    parsed.m_fLastFrame = parsed.m_fFrameSpeed != 0.0f
                              ? (parsed.m_fLastFrame - parsed.m_fFirstFrame) / parsed.m_fFrameSpeed
                              : 0.0f;
    parsed.m_fFirstFrame = 0.0f;
    parsed.m_fFrameSpeed = 1.0f;
    parsed.m_fTicksPerFrame = 1.0f;
    if (!parsed.ResolveMaterials()) {
        AseFail(reader, "more than 100 material groups in an object");
        return false;
    }
    // Normals come after the materials because face normals are stored by face index, and
    // ResolveMaterials reorders the faces.
    parsed.ComputeNormals();
    return true;
}

// Finds the sub-material for a face's id, or null. A lone sub-material is looked through: if it
// has 4 subs itself, id 2 picks its third, while id 7 falls back to the lone one, provided that
// has a bitmap. With several subs the id is a plain index and must be in range.
const AseMaterial* AseChooseSubMaterial(const AseMaterial* pMaterial, int nId) {
    if (pMaterial == nullptr || nId < 0) return nullptr;
    if (pMaterial->m_nSubCount == 1) {
        const AseMaterial* pOnly = &pMaterial->m_pSubs[0];
        if (nId < pOnly->m_nSubCount) return &pOnly->m_pSubs[static_cast<std::size_t>(nId)];
        return pOnly->m_szBitmap[0] != '\0' ? pOnly : nullptr;
    }
    if (nId >= pMaterial->m_nSubCount) return nullptr;
    return &pMaterial->m_pSubs[static_cast<std::size_t>(nId)];
}

bool CAseModel::SortFacesByMaterial(AseGeomObject* pObject, const AseMaterial* pMaterial) {
    if (pObject == nullptr) return true;
    const int nFaces = pObject->m_nFaceCount;
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(nFaces), 0);
    for (int f = 0; f < nFaces; ++f) {
        const AseMaterial* pSub = AseChooseSubMaterial(pMaterial, pObject->m_pFaces[f].materialId);
        flags[static_cast<std::size_t>(f)] =
            pSub != nullptr && pSub->m_szBitmap[0] != '\0' ? pSub->m_bAlphaBlendName : 0;
    }
    // The exporter's pairwise exchange order: faces without blending first, each kind by material
    // id, equal faces where that sort's exchanges leave them.
    std::vector<std::int64_t> keys(static_cast<std::size_t>(nFaces));
    // The blend flag sits at bit 32, above the id, so it decides first. Adding 2^31 makes negative
    // ids sort below positive ones without touching that bit: -1 becomes 0x7FFFFFFF and 0 becomes
    // 0x80000000.
    for (int f = 0; f < nFaces; ++f)
        keys[static_cast<std::size_t>(f)] =
            static_cast<std::int64_t>(flags[static_cast<std::size_t>(f)] != 0) << 32 |
            (static_cast<std::int64_t>(pObject->m_pFaces[f].materialId) + 0x80000000LL);
    const std::vector<std::int32_t> order = PairwiseExchangeOrder(keys);
    {
        // order[f] is the old index of the face that goes to place f, so a copy is needed: writing
        // in place would overwrite faces still to be fetched.
        const std::vector<MeshFace> faces(pObject->m_pFaces, pObject->m_pFaces + nFaces);
        for (int f = 0; f < nFaces; ++f)
            pObject->m_pFaces[f] = faces[static_cast<std::size_t>(order[static_cast<std::size_t>(f)])];
    }
    // Texture corners are stored three per face in face order, so they must move with the faces;
    // old face 2 owns entries 6 to 8.
    for (int c = 0; c < 2; ++c) {
        std::uint16_t* pCorners = pObject->m_Channels[c].m_pFaceCorners;
        if (pObject->m_bChannelPresent[c] == 0 || pCorners == nullptr) continue;
        const std::vector<std::uint16_t> corners(pCorners, pCorners + 3 * static_cast<std::size_t>(nFaces));
        for (int f = 0; f < nFaces; ++f)
            for (int k = 0; k < 3; ++k)
                pCorners[f * 3 + k] =
                    corners[static_cast<std::size_t>(order[static_cast<std::size_t>(f)]) * 3 +
                            static_cast<std::size_t>(k)];
    }
    // Counts runs of equal ids: 0 0 1 1 1 gives 2 and 3. The blend flag follows from the id, so
    // each id forms a single run. A 101st group refuses the file.
    std::vector<std::int32_t> groups;
    for (int f = 0; f < nFaces; ++f) {
        if (f == 0 || pObject->m_pFaces[f].materialId != pObject->m_pFaces[f - 1].materialId) {
            if (groups.size() == 100) return false;
            groups.push_back(0);
        }
        ++groups.back();
    }
    delete[] pObject->m_pGroupFaceCounts;
    pObject->m_pGroupFaceCounts = groups.empty() ? nullptr : new std::int32_t[groups.size()];
    std::copy(groups.begin(), groups.end(), pObject->m_pGroupFaceCounts);
    pObject->m_nGroupCount = static_cast<std::int32_t>(groups.size());
    return true;
}

// Works in three passes whose order matters: group the faces, mark blended objects by looking at
// their sorted faces, then move the marked objects behind the others.
bool CAseModel::ResolveMaterials() {
    auto material = [this](int nRef) -> const AseMaterial* {
        if (nRef < 0 || static_cast<std::size_t>(nRef) >= m_Materials.size()) return nullptr;
        return m_Materials[static_cast<std::size_t>(nRef)].get();
    };
    for (auto& object : m_Objects) {
        const AseMaterial* pMaterial = material(object->m_nMaterialRef);
        if (pMaterial != nullptr && pMaterial->m_nSubCount > 0) {
            if (!SortFacesByMaterial(object.get(), pMaterial)) return false;
        } else {
            // Without sub-materials, or with a reference outside the list, all faces form one
            // group in their existing order.
            delete[] object->m_pGroupFaceCounts;
            object->m_pGroupFaceCounts = new std::int32_t[1]{object->m_nFaceCount};
            object->m_nGroupCount = 1;
        }
    }
    for (auto& object : m_Objects) {
        const AseMaterial* pMaterial = material(object->m_nMaterialRef);
        if (object->m_nFaceCount == 0 || pMaterial == nullptr) continue;
        if (pMaterial->m_szBitmap[0] != '\0') {
            object->m_bAlphaBlended = pMaterial->m_bAlphaBlendName;
        } else {
            // Sorting put faces without the blend flag first, so a mixed object is judged by one
            // of those.
            const AseMaterial* pSub = AseChooseSubMaterial(pMaterial, object->m_pFaces[0].materialId);
            if (pSub != nullptr && pSub->m_bAlphaBlendName != 0) object->m_bAlphaBlended = 1;
        }
    }
    // Each blended object changes places with the next unblended one: B1 O1 B2 O2 becomes O1 O2 B2
    // B1. Unblended objects keep their order, blended ones may not. Nodes are swapped along to
    // stay parallel.
    for (std::size_t i = 0; i < m_Objects.size(); ++i) {
        if (m_Objects[i]->m_bAlphaBlended == 0) continue;
        for (std::size_t j = i + 1; j < m_Objects.size(); ++j)
            if (m_Objects[j]->m_bAlphaBlended == 0) {
                std::swap(m_Objects[i], m_Objects[j]);
                std::swap(m_Nodes[i], m_Nodes[j]);
                break;
            }
    }
    return true;
}

void CAseModel::ComputeNormals() {
    for (auto& object : m_Objects) {
        AseGeomObject& o = *object;
        // Normals are summed up below, so they must start from zero.
        for (int v = 0; v < o.m_nVertexCount; ++v)
            std::memset(o.m_pVertices[v].normal, 0, sizeof o.m_pVertices[v].normal);
        if (o.m_nFaceCount > 0 && o.m_pFaceNormals == nullptr)
            o.m_pFaceNormals = new float[static_cast<std::size_t>(o.m_nFaceCount)][3]();
        auto position = [&o](int i) {
            const float* p = o.m_pVertices[i].position;
            return CVector3(p[0], p[1], p[2]);
        };
        auto add = [&o](int i, const CVector3& n) {
            float* normal = o.m_pVertices[i].normal;
            normal[0] += n.x;
            normal[1] += n.y;
            normal[2] += n.z;
        };
        for (int f = 0; f < o.m_nFaceCount; ++f) {
            const MeshFace& face = o.m_pFaces[f];
            const CVector3 b = position(face.b);
            // The cross product (c - b) x (a - b) fixes the facing by corner order: a = (0,1,0), b
            // = origin, c = (1,0,0) gives +z. Normalising before adding lets each face count
            // equally in its vertices, whatever its area.
            const CVector3 n = position(face.c).Subtract(b).Cross(position(face.a).Subtract(b)).Normalize();
            o.m_pFaceNormals[f][0] = n.x;
            o.m_pFaceNormals[f][1] = n.y;
            o.m_pFaceNormals[f][2] = n.z;
            add(face.a, n);
            add(face.b, n);
            add(face.c, n);
        }
        // Scaling waits until all faces have been added, since a vertex may be shared by faces
        // anywhere in the list.
        for (int v = 0; v < o.m_nVertexCount; ++v) {
            float* normal = o.m_pVertices[v].normal;
            const CVector3 n = CVector3(normal[0], normal[1], normal[2]).Normalize();
            normal[0] = n.x;
            normal[1] = n.y;
            normal[2] = n.z;
        }
    }
}
