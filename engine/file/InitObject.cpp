#include "engine/file/InitObject.h"

CInitObject::~CInitObject() {
    if (m_bInitialized) {
        // The base operation on purpose: a derived finalize would touch members already gone.
        (void)CInitObject::finalize();
    }
}

CError CInitObject::initialize() {
    if (m_bInitialized) return CError(1, 0, "initialize::object allready initialize\n");
    m_bInitialized = true;
    return CError();
}

CError CInitObject::finalize() {
    if (!m_bInitialized) return CError(1, 0, "finalize::object not initialize\n");
    m_bInitialized = false;
    return CError();
}
