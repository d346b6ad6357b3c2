// Bytes as a static-mesh tail read by LoadCommon into the minimal mesh kind the tests use, then
// CreateCollision of an object of it under a turned and scaled matrix. The bytes are read from a
// memory stream: the reader only sees a FILE*.
#include <ode/ode.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "models/static/StaticObject.h"
#include "models/static/tests/StaticTestSupport.h"

namespace {

// The rigid-body library is initialised once for the whole run, as the game does per map.
struct OdeOnce {
    OdeOnce() { dInitODE2(0); }
    ~OdeOnce() { dCloseODE(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static OdeOnce s_ode;
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (file == nullptr) return 0;
    static_test::CRecordingMesh mesh;
    const int nResult = mesh.LoadCommon(file, 0);
    std::fclose(file);
    if (nResult != 1) return 0;
    CStaticObject object(&mesh);
    object.m_Transform.SetRotation(10.0f, 33.0f, -5.0f);
    object.m_Transform.SetScale(1.5f, 0.5f, 2.0f);
    object.m_Transform.SetPosition(120.0f, -8.0f, 64.0f);
    object.CreateCollision(0.5f);
    return 0;
}
