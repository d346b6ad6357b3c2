// The first byte chooses the break width (490 pixels, the display's, or a narrow one that single
// glyphs overflow); the rest is one chat text, cut into pieces by the display's rule and each
// piece split into its sender part and message as the chat lines keep them.
#include <kv/crt/Stdio.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "screens/ingame/HudChatText.h"
#include "ui/font/GUIFont.h"

namespace {

constexpr int kDisplayWidth = 490;

void PutU16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// A font file with a glyph of one row for every single-byte code and every double-byte code, so
// that no glyph is drawn through the system font: widths 1 to 40, the same for a code every run.
std::string FixedWidthFont() {
    std::vector<unsigned> codes;
    for (unsigned c = 1; c < 0x80; ++c) codes.push_back(c);
    for (unsigned c = 0x8000; c <= 0xFFFF; ++c) codes.push_back(c);
    std::string glyphs;
    std::uint32_t nCoverage = 0;
    for (const unsigned c : codes) {
        const unsigned nWidth = 1 + (c * 7u) % 40u;
        PutU16(glyphs, c);
        glyphs.push_back(static_cast<char>(nWidth));
        glyphs.push_back(1);
        glyphs.append(nWidth, '\x03');
        nCoverage += nWidth;
    }
    std::string file;
    PutU16(file, static_cast<unsigned>(codes.size()));
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>((nCoverage >> (8 * i)) & 0xFF));
    return file + glyphs;
}

CGUIFont* LoadFont() {
    char name[] = "/tmp/kv-fuzz-hud-font-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return nullptr;
    close(fd);
    const std::string bytes = FixedWidthFont();
    FILE* pFile = kv_fopen(name, "wb");
    const bool bWritten = pFile != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
    if (pFile != nullptr) std::fclose(pFile);
    auto* pFont = new CGUIFont(nullptr, nullptr);  // kept for the whole run
    const bool bLoaded = bWritten && pFont->Load(name, "Dodum", 13, 1) == 1;
    std::remove(name);
    if (!bLoaded) {
        delete pFont;
        return nullptr;
    }
    return pFont;
}

bool IsLead(char c) {
    return (static_cast<unsigned char>(c) & 0x80) != 0;
}

// The text as the pieces must give it back: carriage returns, line feeds and a lone lead byte at
// the end dropped, walking whole characters.
std::string Expected(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (IsLead(text[i])) {
            if (i + 1 >= text.size()) break;
            out.append(text, i, 2);
            i += 2;
            continue;
        }
        if (text[i] != '\r' && text[i] != '\n') out.push_back(text[i]);
        ++i;
    }
    return out;
}

struct CPieces {
    std::vector<std::string> list;
};

void Collect(void* p, const char* szPiece) {
    auto& pieces = *static_cast<CPieces*>(p);
    if (pieces.list.size() > 100000) std::abort();  // a loop that never moves on
    pieces.list.emplace_back(szPiece);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static CGUIFont* s_pFont = LoadFont();
    if (s_pFont == nullptr) std::abort();
    if (size == 0) return 0;
    const int nLimit = (data[0] & 1) != 0 ? kDisplayWidth : data[0] >> 3;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);  // cut at a zero byte
    const std::string line(text.c_str());

    CPieces pieces;
    const int nCount = HudText::SplitChatText(line.c_str(), s_pFont, nLimit, &Collect, &pieces);
    if (nCount < 1 || static_cast<std::size_t>(nCount) != pieces.list.size()) std::abort();
    std::string joined;
    for (const std::string& piece : pieces.list) {
        if (piece.size() > static_cast<std::size_t>(HudText::kPieceBytes)) std::abort();
        if (Expected(piece) != piece) std::abort();  // a line break or a lone lead byte left in
        joined += piece;
    }
    if (Expected(joined) != Expected(line)) std::abort();

    for (const std::string& piece : pieces.list) {
        char szSender[64];
        char szRest[256];
        std::memset(szSender, 'S', sizeof szSender);
        std::memset(szRest, 'R', sizeof szRest);
        const bool bSplit = HudText::SplitSender(piece.c_str(), szSender, sizeof szSender, szRest, sizeof szRest);
        if (std::memchr(szSender, '\0', sizeof szSender) == nullptr) std::abort();
        if (std::memchr(szRest, '\0', sizeof szRest) == nullptr) std::abort();
        const std::string sender(szSender);
        if (bSplit != !sender.empty()) std::abort();
        if (bSplit && (sender.size() < 2 || sender.compare(sender.size() - 2, 2, ">>") != 0)) std::abort();
        if (!bSplit && std::string(szRest) != piece) std::abort();
    }
    return 0;
}
