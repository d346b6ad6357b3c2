#pragma once
// 16-bit wide strings: WCHAR is char16_t (the data files' UTF-16 text); wchar_t is 32-bit on this
// system and is never used for them.
#include <kv/base/Win32Types.h>

#include <cstddef>
#include <string>

// Length in WCHARs of a zero-terminated wide string; 0 for a null pointer.
int lstrlenW(const WCHAR* lpString);

namespace platform {

// Decodes little-endian UTF-16 bytes as read from a file. A leading byte-order mark FF FE is
// dropped. Returns false, with text untouched, for an odd byte count (a cut file) or when
// bytes is null with a non-zero size. Lone surrogates are kept: the caller converts them later.
[[nodiscard]] bool ReadUtf16Le(const void* bytes, std::size_t nSize, std::u16string& text);

}  // namespace platform
