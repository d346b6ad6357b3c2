/*
 * Tells texel by texel whether a Korean caption covers a point, and gives the Korean text of an
 * English caption. CaptionIndex finds the English text in kCaptions, and the same place then
 * indexes DrawnCaptions, where DrawCaption has rasterised the captions at each of kHeights.
 * KoreanCaptionCovers picks one of those drawings for the box, centres it and reads a single flag.
 * The first query for a listed caption pays for drawing the whole table, and later ones only read
 * it.
 */
#include "tools/kvcontent/KoreanCaptions.h"

#include "tools/kvcontent/ContentTexts.h"
#include "ui/font/SystemGlyph.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace kvcontent {
namespace {

// The English text is the key and has to equal the caller's caption exactly, capitals and spaces
// included.
struct CCaptionText {
    const char* szEnglish;
    const char* szKorean;
};
// The atlases' captions in Korean.
constexpr CCaptionText kCaptions[] = {
    {"LOGIN", "로그인"},
    {"OPTIONS", "설정"},
    {"QUIT", "종료"},
    {"SHOP", "상점"},
    {"TRAINING", "훈련"},
    {"HELP", "도움말"},
    {"MENU", "메뉴"},
    {"TIME LEFT", "남은 시간"},
    {"TIME OVER", "시간 종료"},
    {"YOU WON", "당첨"},
    {"WINNER", "당첨자"},
    {"HEADSET", "헤드셋"},
    {"CAMERA", "카메라"},
    {"PLAYER", "플레이어"},
    {"PRIZE", "경품"},
    {"STAND", "서기"},
    {"CROUCH", "앉기"},
    {"PRONE", "엎드리기"},
    {"CLASS 1", "병과 1"},
    {"CLASS 2", "병과 2"},
    {"CLASS 3", "병과 3"},
    {"CLASS 4", "병과 4"},
    {"CLASS 5", "병과 5"},
    {"CLASSES", "병과"},
    {"BATTLE", "전투"},
    {"MISSION", "임무"},
    {"MEDIC BOX", "의료 상자"},
    {"CAPTURE", "점령"},
    {"AMMO BOX", "탄약 상자"},
    {"TILDE KEY - CHOOSE A CLASS", "물결 키로 병과 선택"},
    {"SPAWN", "출격"},
    {"INVITE", "초대"},
    {"BONUS", "보너스"},
    {"WAITING", "대기"},
    {"PLAYING", "게임 중"},
    {"ROOM SETTINGS", "방 설정"},
    {"ONLINE BATTLE", "온라인 전투"},
    {"ALL", "전체"},
    {"RIFLES", "소총"},
    {"NOTICE", "공지"},
    {"HEAVY", "중화기"},
    {"OTHER", "기타"},
    {"GUILD", "길드"},
    {"LOBBY", "대기실"},
    {"WHISPERS", "귓속말"},
    {"CHANNEL 1", "채널 1"},
    {"CHANNEL 2", "채널 2"},
    {"CHANNEL 3", "채널 3"},
    {"TEAM A", "A팀"},
    {"TEAM B", "B팀"},
    {"MANY PLAYERS", "많은 인원"},
    {"FEW PLAYERS", "적은 인원"},
    {"ITEMS", "아이템"},
    {"EQUIPMENT", "장비"},
    {"EXTRA", "추가"},
    {"SOLDIER", "병사"},
    {"INVENTORY", "인벤토리"},
    {"WEAPONS", "무기"},
    {"OWNED ITEMS", "보유 아이템"},
    {"EQUIP", "장착"},
    {"EQUIPPED", "장착됨"},
    {"CLOSE", "닫기"},
    {"NO", "순위"},
    {"NAME", "이름"},
    {"SCORE", "점수"},
    {"LEVEL", "레벨"},
    {"RESULT", "결과"},
    {"VICTORY", "승리"},
    {"DEFEAT", "패배"},
    {"SCORE BOARD", "점수판"},
    {"SIDE A", "A측"},
    {"SIDE B", "B측"},
    {"ATTACK", "공격"},
    {"POWER", "위력"},
    {"ACCURACY", "명중률"},
    {"RANGE", "사거리"},
    {"RATE", "연사력"},
    {"DEFENCE", "방어"},
    {"ROUND", "라운드"},
    {"CHANNEL 1", "채널 1"},
    {"CHANNEL 2", "채널 2"},
    {"CHANNEL 3", "채널 3"},
    {"ONLINE", "온라인"},
    {"KILLS", "킬"},
    {"PTS", "점"},
    {"RIDOZ", "리도즈"},
    {"CASH", "캐시"},
    {"BUY", "구입"},
    {"HOLD", "멈춤"},
};

// The pixel heights a caption is drawn at, smallest first.
constexpr int kHeights[] = {12, 14, 17, 21, 26, 32};

// One caption drawn at one height: which pixels its strokes cover.
struct CDrawnCaption {
    // The flags lie row by row from the top, nWidth to a row, so (x, y) is at y * nWidth + x.
    int nWidth = 0, nHeight = 0;
    std::vector<bool> on;
};

// The caption's characters one by one, each in code page 949, drawn side by side.
CDrawnCaption DrawCaption(const char* szKorean, int nPixels) {
    LOGFONTA font{};
    font.lfHeight = nPixels;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = 129;  // Hangul
    font.lfQuality = ANTIALIASED_QUALITY;
    // Copying at most LF_FACESIZE - 1 characters into the zeroed struct keeps the name terminated.
    std::strncpy(font.lfFaceName, "Dodum", LF_FACESIZE - 1);
    CDrawnCaption out;
    std::vector<CSystemGlyph> glyphs;
    const std::string_view text = szKorean;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the UTF-8 character: the first byte of "로" is 0xEB,
        // below 0xF0, so three bytes are taken, while the digit in "병과 1" takes one.
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::string bytes;
        // A code page 949 character has one or two bytes; whatever fails to convert to that is
        // drawn as a question mark, so the rest of the caption still follows.
        if (!Utf8ToCodePage(kKoreanCodePage, text.substr(i, n), bytes) || bytes.empty() || bytes.size() > 2)
            bytes = "?";
        i += n;
        CSystemGlyph glyph;
        RasterizeSystemGlyph(nullptr, font, bytes.data(), static_cast<int>(bytes.size()), glyph);
        out.nWidth += glyph.width;
        out.nHeight = std::max(out.nHeight, glyph.height);
        glyphs.push_back(std::move(glyph));
    }
    // The bitmap can only be sized now, once the widths are summed and the tallest glyph is known,
    // which is why the glyphs were kept.
    out.on.assign(static_cast<std::size_t>(out.nWidth) * static_cast<std::size_t>(out.nHeight), false);
    int x0 = 0;
    for (const CSystemGlyph& glyph : glyphs) {
        // Coverage turns into a plain yes or no: 2 and above counts as stroke, fainter edges are
        // dropped. Glyphs line up at their tops, and rows below a shorter one stay clear.
        for (int y = 0; y < glyph.height; ++y)
            for (int x = 0; x < glyph.width; ++x)
                if (glyph.coverage[static_cast<std::size_t>(y * glyph.width + x)] >= 2)
                    out.on[static_cast<std::size_t>(y * out.nWidth + x0 + x)] = true;
        x0 += glyph.width;
    }
    return out;
}

using CDrawnCaptions = std::vector<std::vector<CDrawnCaption>>;  // [caption][height]

// Every caption at every height, drawn once for the generator's run.
const CDrawnCaptions& DrawnCaptions() {
    // The lists follow the order of kCaptions and kHeights, so an index from CaptionIndex fits
    // here unchanged.
    static const CDrawnCaptions drawn = [] {
        CDrawnCaptions all;
        for (const CCaptionText& caption : kCaptions) {
            all.emplace_back();
            for (const int nPixels : kHeights) all.back().push_back(DrawCaption(caption.szKorean, nPixels));
        }
        return all;
    }();
    return drawn;
}

// The caption's place in the table; -1 for one without a Korean text.
int CaptionIndex(std::string_view english) {
    // The first match wins, so a repeated English text takes its earlier row.
    for (std::size_t i = 0; i < std::size(kCaptions); ++i)
        if (english == kCaptions[i].szEnglish) return static_cast<int>(i);
    return -1;
}

}  // namespace

// The text is a string literal, so the caller may keep the pointer and must not free it.
const char* KoreanCaptionOf(std::string_view english) {
    const int n = CaptionIndex(english);
    return n < 0 ? nullptr : kCaptions[n].szKorean;
}

bool KoreanCaptionCovers(std::string_view english, int left, int top, int nWidth, int nHeight, int u, int v) {
    const int n = CaptionIndex(english);
    if (n < 0) return false;
    const CDrawnCaption* pChosen = nullptr;
    // The first drawing is taken whether it fits or not, and each later one that fits replaces it,
    // so the tallest fitting one remains only while kHeights runs upwards. The fit leaves two
    // texels free at each side and one above and below: a 60 x 20 box takes drawings up to 56 x
    // 18.
    for (const CDrawnCaption& c : DrawnCaptions()[static_cast<std::size_t>(n)])
        if (pChosen == nullptr || (c.nWidth <= nWidth - 4 && c.nHeight <= nHeight - 2)) pChosen = &c;
    if (pChosen == nullptr || pChosen->nWidth == 0) return false;
    // Moves the point into the drawing's own texels. With left 10, a box 60 wide and a drawing 40
    // wide, the drawing starts at 20, so u 25 becomes x 5.
    const int x = u - (left + (nWidth - pChosen->nWidth) / 2),
              y = v - (top + (nHeight - pChosen->nHeight) / 2);
    // This has to come before the lookup, as an x of -1 would otherwise read the end of the row
    // above.
    if (x < 0 || y < 0 || x >= pChosen->nWidth || y >= pChosen->nHeight) return false;
    return pChosen->on[static_cast<std::size_t>(y * pChosen->nWidth + x)];
}

}  // namespace kvcontent
