#pragma once
// Text tables stored as UTF-16 script text (the Japanese table "Data\textdataW_Jpn.txt": a
// byte-order mark, then assignments such as `m155 = "..."`). They run in the one script state
// like the other tables, after conversion to the code page of the current keyboard layout.
//
// Why the chunk is mended after the conversion: in the double-byte code pages a trail byte may
// be 0x5C (CP932: ソ is 83 5C, 表 is 95 5C) or 0x5D. The script lexer reads bytes, so such a
// trail byte inside a quoted string starts an escape and eats the byte that follows (often the
// closing quote), and inside a long bracket string a 0x5D trail can close it early. The mending
// walks the chunk character by character and rewrites only what would be misread.
#include <kv/base/Win32Types.h>

#include <string>
#include <string_view>

// Reads szPath (a Windows path relative to the calling thread's folder), skips its first two
// bytes (the byte-order mark), converts the UTF-16LE rest to the code page of the current
// keyboard layout, mends it and runs it. False when the file cannot be read, is larger than
// 16 MiB, or holds nothing after the mark; the script's own failure is in the status text.
[[nodiscard]] bool RunUtf16TextTable(const char* szPath);

// The same for a table's bytes already read (the mark included). False when nothing follows the
// mark.
[[nodiscard]] bool RunUtf16Text(std::string_view bytes);

// The mending: in quoted strings a double-byte character whose trail byte is a backslash gets
// that byte escaped, and a zero byte becomes an escape; long bracket strings become quoted
// strings with their line ends and every quote, backslash and control byte escaped (a leading
// line end dropped, as the lexer drops it); comments become blanks that keep their line ends.
// Code outside strings and comments, and every single-byte character, stays as it is. A lead
// byte is recognised with the code page nCodePage; a lead byte at the very end stays alone.
[[nodiscard]] std::string MendDoubleByteChunk(std::string_view chunk, UINT nCodePage);
