// The UTF-16 table writer: the byte-order mark, little-endian units that decode back to the same
// script WriteLuaTable makes, and what it refuses.
#include "tools/kvcontent/formats/LuaTableWriter.h"
#include "tools/kvcontent/formats/Utf16TableWriter.h"

#include <kv/text/CodePage.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The UTF-8 text of FF FE + UTF-16LE bytes.
std::string DecodeUtf16File(const std::string& bytes) {
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.size() % 2, 0u);
    std::u16string wide;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (wide.empty()) return {};
    const int nWide = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), nWide, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide.data(), nWide, utf8.data(), n, nullptr, nullptr), n);
    return utf8;
}

}  // namespace

TEST(Utf16TableWriter, WritesTheLuaTableAsUtf16) {
    const std::vector<formats::LuaGlobal> globals = {
        {"m158", reinterpret_cast<const char*>(u8"ソース \"表\"\\")},
        {"m159", reinterpret_cast<const char*>(u8"𝄞 beyond the basic plane")},
    };
    std::string bytes, script;
    ASSERT_TRUE(formats::WriteUtf16LuaTable("Japanese", globals, bytes));
    ASSERT_TRUE(formats::WriteLuaTable("Japanese", globals, script));
    EXPECT_EQ(DecodeUtf16File(bytes), script);
    // ソ is U+30BD: stored as BD 30, never as a backslash byte.
    EXPECT_NE(bytes.find("\xBD\x30"), std::string::npos);
    // The character beyond the basic plane is a surrogate pair.
    EXPECT_NE(bytes.find("\x34\xD8\x1E\xDD"), std::string::npos);
}

TEST(Utf16TableWriter, RefusesWhatTheTableCannotHold) {
    std::string bytes = "untouched";
    EXPECT_FALSE(formats::WriteUtf16LuaTable("t", {{"end", "x"}}, bytes));          // keyword
    EXPECT_FALSE(formats::WriteUtf16LuaTable("t", {{"1a", "x"}}, bytes));           // no name
    EXPECT_FALSE(formats::WriteUtf16LuaTable("t", {{"a", "\xE3\x82"}}, bytes));     // cut UTF-8
    EXPECT_FALSE(formats::WriteUtf16LuaTable("t\xC3\xA9", {{"a", "x"}}, bytes));  // title not ASCII
    EXPECT_EQ(bytes, "untouched");
    ASSERT_TRUE(formats::Utf8ToUtf16File("", bytes));
    EXPECT_EQ(bytes, "\xFF\xFE");
}
