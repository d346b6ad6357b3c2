/*
 * Gives the root object class its destructor and runtime class.
 */
#include <kv/mfc/Object.h>

namespace {
constexpr CRuntimeClass kObjectClass{"CObject"};
}  // namespace

CObject::~CObject() = default;

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &kObjectClass;
}
