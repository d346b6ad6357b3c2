#pragma once
// A font of the toolkit, as far as the system message lines, the name tags and the markers use
// it. The toolkit defines it. Main thread only.
#include <kv/base/Win32Types.h>

class CGUIFont {
public:
    // The byte index of the first character at which the accumulated glyph width exceeds nLimit
    // or which is a line feed; -1 when there is none. A byte with the high bit set starts a
    // two-byte character.
    [[nodiscard]] int GetBreakIndex(const char* szText, int nLimit) const;
    // Queues the text once in the rectangle from (x, y) to (x + 1000, y + the font's maximum
    // height), each coordinate truncated toward zero, without alignment or shadow copies, at the
    // scale and depth z; nothing is drawn before Flush.
    int DrawTextAt(float x, float y, const char* szText, DWORD dwFormat, float fScale, float z);
    // Draws every queued text in queue order and empties the queue; the number of draws.
    int Flush();
};
