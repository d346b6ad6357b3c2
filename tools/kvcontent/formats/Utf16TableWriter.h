#pragma once
// Text tables stored as UTF-16: the bytes FF FE (the little-endian byte-order mark), then the
// same script as WriteLuaTable makes (a comment line, then one `id = "text"` line per global)
// in UTF-16LE. The texts are given as UTF-8 and may hold any character; the client converts the
// script to the code page of its keyboard layout before it runs it.
#include "tools/kvcontent/formats/LuaTableWriter.h"

#include <string>
#include <vector>

namespace formats {

// Returns false, with bytes untouched, when WriteLuaTable refuses the title or an id, or a text
// is not valid UTF-8.
[[nodiscard]] bool WriteUtf16LuaTable(const char* szTitle, const std::vector<LuaGlobal>& globals,
                                      std::string& bytes);

// UTF-8 text to FF FE and UTF-16LE; false, with bytes untouched, on invalid UTF-8. Tests build
// their own scripts with it.
[[nodiscard]] bool Utf8ToUtf16File(const std::string& strUtf8, std::string& bytes);

}  // namespace formats
