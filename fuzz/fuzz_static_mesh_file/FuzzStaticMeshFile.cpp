// The first byte picks the file kind: even, a standard mesh (".smf"); odd, a tree mesh (".tmf").
// The rest goes through Load; what loads is placed once, sized, lit and filled into scratch arrays
// of exactly the size it asked for.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/static/TreeMesh.h"
#include "models/static/TreeMeshObject.h"

namespace {

FILE* OpenBytes(std::vector<std::uint8_t>& bytes, std::size_t nSize) {
    bytes.push_back(0);  // fmemopen wants a buffer even for an empty file; the size leaves it out
    FILE* pFile = fmemopen(bytes.data(), nSize == 0 ? 1 : nSize, "rb");
    if (pFile != nullptr && nSize == 0) (void)std::fgetc(pFile);
    return pFile;
}

template <class Object, class... Extra>
void Fill(Object& object, Extra... extra) {
    object.m_Transform.SetRotation(0, 30, 0);
    int nVertices = 0, nIndices = 0;
    if (object.GetGeometrySize(&nVertices, &nIndices) != 1 || nVertices < 0 || nIndices < 0) return;
    const CVector3 light(0.3f, -1, 0.2f), ambient(0.2f, 0.2f, 0.2f), diffuse(0.8f, 0.8f, 0.8f);
    (void)object.CalcLighting(&light, &ambient, &diffuse, nullptr);
    std::vector<StaticVertex> vertices(static_cast<std::size_t>(nVertices));
    std::vector<std::uint16_t> indices(static_cast<std::size_t>(nIndices));
    StaticVertex* pV = vertices.data();
    std::uint16_t* pI = indices.data();
    CStaticObjectRenderer renderer;
    if (vertices.empty() || indices.empty()) return;
    (void)object.FillBuffers(0, pV, 0, pI, &renderer, extra...);
    if (pV != vertices.data() + vertices.size() || pI != indices.data() + indices.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    FILE* pFile = OpenBytes(bytes, size - 1);
    if (pFile == nullptr) return 0;
    if ((data[0] & 1) == 0) {
        CStandardMesh mesh;
        const int nResult = mesh.Load(pFile, nullptr, nullptr, 0);
        std::fclose(pFile);
        if (nResult != 1) return 0;
        CStandardMeshObject object(&mesh);
        Fill(object, 0);
    } else {
        CTreeMesh mesh;
        const int nResult = mesh.Load(pFile, nullptr, nullptr, 0);
        std::fclose(pFile);
        if (nResult != 1) return 0;
        CTreeMeshObject object(&mesh);
        Fill(object);
    }
    return 0;
}
