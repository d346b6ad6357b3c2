#pragma once
// Holders of device objects: each holds one reference and releases it when it goes, so no
// Release() call can be forgotten and a copy that would release twice does not compile.
#include <memory>

struct CReleaser {
    template <class T>
    void operator()(T* p) const noexcept {
        p->Release();
    }
};

template <class T>
using CReleasePtr = std::unique_ptr<T, CReleaser>;
