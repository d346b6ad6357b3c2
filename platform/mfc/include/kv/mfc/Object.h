#pragma once
// The root of the framework's classes: a run-time class record with the class's name, and a
// virtual destructor. Nothing else of the original root (serialisation, dynamic creation) exists.

struct CRuntimeClass {
    const char* m_lpszClassName;  // a string constant, e.g. "CFile"
};

class CObject {
public:
    virtual ~CObject();
    // The class record of the most derived class; every class here that overrides it names itself.
    [[nodiscard]] virtual const CRuntimeClass* GetRuntimeClass() const;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};
