#pragma once
// CInitObject: the base of the data manager, packs and data files. Its flag turns a second
// initialize or an extra finalize into a failure instead of acting twice.
#include "engine/file/Error.h"

class CInitObject {
public:
    CInitObject() = default;
    CInitObject(const CInitObject&) = delete;
    CInitObject& operator=(const CInitObject&) = delete;
    // Runs the base finalize (never an override) when still initialised. Releasing a derived
    // object's resources is its own finalize's job, called before deletion.
    virtual ~CInitObject();

    // Fails with code 1, "initialize::object allready initialize\n" when already initialised.
    [[nodiscard]] virtual CError initialize();
    // Fails with code 1, "finalize::object not initialize\n" when not initialised.
    [[nodiscard]] virtual CError finalize();

    [[nodiscard]] bool isInitialized() const noexcept { return m_bInitialized; }

protected:
    bool m_bInitialized = false;
};
