#pragma once
// Owning holders of the GDI objects the skinned controls keep for their lifetime (the bar bitmap,
// the line fonts): deleted with the control, never copied.
#include <kv/gdi/Gdi.h>

#include <memory>
#include <type_traits>

namespace patcher {

template <class T>
struct CGdiObjectDeleter {
    void operator()(T* p) const noexcept { ::DeleteObject(p); }
};

// CGdiHolder<HBITMAP>, CGdiHolder<HFONT>: a null holder is an empty slot.
template <class H>
using CGdiHolder = std::unique_ptr<std::remove_pointer_t<H>, CGdiObjectDeleter<std::remove_pointer_t<H>>>;

}  // namespace patcher
