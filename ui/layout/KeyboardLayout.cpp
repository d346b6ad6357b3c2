// The two tables that turn a keyboard layout into the code page of the texts typed with it.
#include "game/services/GUI.h"

// Only the low word counts: its lower ten bits are the primary language, the six above them the
// sublanguage. 0x04120412 gives 0x0412, so primary 18 and charset 129. Languages without a case
// give 0, as does -1, whose primary is 0x3FF.
BYTE GUI::GetCharsetFromLayout(int nLayout) {
    const unsigned nLanguage = static_cast<unsigned>(nLayout) & 0xFFFFu;
    const unsigned nPrimary = nLanguage & 0x3FFu;
    const unsigned nSub = nLanguage >> 10;
    switch (nPrimary) {
        case 1:
            return 178;
        case 2:
        case 25:
        case 34:
        case 35:
            return 204;
        case 4:
            // Chinese needs the sublanguage: 0x0404 has 1 and gives 136, 0x0804 has 2 and gives
            // 134, 0x0C04 has 3 and falls to 0.
            return nSub == 1 ? 136 : nSub == 2 ? 134 : 0;
        case 5:
        case 14:
        case 21:
        case 24:
        case 26:
        case 27:
        case 36:
        case 47:
            return 238;
        case 8:
            return 161;
        case 13:
            return 177;
        case 17:
            return 128;
        case 18:
            return 129;
        case 30:
            return 222;
        case 31:
            return 162;
        case 37:
        case 38:
        case 39:
            return 186;
        default:
            return 0;
    }
}

UINT GUI::GetCodePageFromCharset(BYTE nCharset) {
    switch (nCharset) {
        case 128:
            return 932;
        case 129:
            return 949;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 222:
            return 874;
        case 238:
            return 1250;
        default:
            return 1252;  // 204 (Cyrillic) too: the client has no 1251 texts
    }
}

// Goes through the charset, so a layout unknown to the first table ends at 1252: 0x0409 gives
// charset 0, then the default page.
UINT GUI::GetCodePageFromLayout(int nLayout) {
    return GetCodePageFromCharset(GetCharsetFromLayout(nLayout));
}
