#pragma once
// Lua table scripts: one global assignment per line, `id = "text"`, which is all the script host
// runs for the text and texture tables (no function calls, so the base library alone suffices).
// Texts are bytes in the table's code page and are written as they are; only the quote, the
// backslash and control bytes are escaped (as \ddd), so a double-byte character keeps its bytes.
#include <string>
#include <vector>

namespace formats {

struct LuaGlobal {
    std::string strId;    // a Lua name: a letter or '_', then letters, digits or '_'
    std::string strText;  // the value's bytes
};

// The script's text, one line per global in the order given, after a comment line holding
// szTitle (ASCII). Returns false, with strText untouched, when an id is not a Lua name or is a
// Lua keyword, or the title is not printable ASCII.
[[nodiscard]] bool WriteLuaTable(const char* szTitle, const std::vector<LuaGlobal>& globals,
                                 std::string& strText);

}  // namespace formats
