#pragma once
// The rule a new nickname must pass before it is sent to the server.

// 1 when the name is acceptable: 4 to 16 bytes of ASCII letters and digits and Hangul syllables
// (CP949 lead byte 0xB0 to 0xC8 with trail byte 0xA1 to 0xFE). -1 when shorter than 4 bytes, -2
// when longer than 16, -4 at the first byte that fits neither (null gives -1).
[[nodiscard]] int CheckNickName(const char* szName);
