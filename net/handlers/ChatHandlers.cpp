// Chat lines the lobby server relays: room-list, room, team and whisper lines, system lines and
// announcements.
#include "engine/script/Script.h"
#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/LevelData.h"
#include "net/handlers/LineFields.h"
#include "net/handlers/LobbyHandlers.h"
#include "net/services/LobbyScreens.h"
#include "net/services/SessionScreens.h"
#include "net/session/RoomSlots.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kChatSound = 123;

struct Colour {
    int r, g, b;
};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kGrey{173, 173, 173};
constexpr Colour kLightBlue{153, 204, 255};
constexpr Colour kRed{255, 64, 64};
constexpr Colour kOrange{255, 178, 0};
constexpr Colour kGreen{64, 255, 64};

void ChatLine(const char* szText, Colour c) {
    UI::AddChatLine(szText, c.r, c.g, c.b, 0);
}

// The text from the second blank-separated word on (empty when there is none).
const char* AfterFirstWord(const char* sz) {
    while (*sz == ' ') ++sz;
    while (*sz != '\0' && *sz != ' ') ++sz;
    while (*sz == ' ') ++sz;
    // "Bob  hello" gives "hello"; "Bob" alone gives a pointer to the terminator, not null.
    return sz;
}

// The first blank-separated word equals the nickname.
bool StartsWithWord(const char* sz, const char* szWord) {
    while (*sz == ' ') ++sz;
    const std::size_t n = std::strlen(szWord);
    // The character behind the match must end the word, so "Bob" does not match "Bobby hi"; an
    // empty nickname matches nothing.
    return n > 0 && std::strncmp(sz, szWord, n) == 0 && (sz[n] == ' ' || sz[n] == '\0');
}

// Messages whose first word is not the sender's nickname are shown as "<nickname> >> <text> "
// with the part behind ">>" (cut at the message's buffer).
void NameTheSender(char (&szMessage)[kProfileTextBytes], const char* szSender) {
    if (StartsWithWord(szMessage, szSender)) return;
    const char* pSplit = std::strstr(szMessage, ">>");
    const char* pRest = pSplit != nullptr ? pSplit + 2 : "";
    while (*pRest == ' ') ++pRest;
    // Built apart because pRest points into szMessage, and snprintf must not write over text it is
    // still reading. Sender "Bob" with "Rob >> hi" gives "Bob", seven blanks and " >> hi ".
    char szRebuilt[kProfileTextBytes];
    if (std::snprintf(szRebuilt, sizeof szRebuilt, "%-10s >> %s ", szSender, pRest) < 0) szRebuilt[0] = '\0';
    std::memcpy(szMessage, szRebuilt, sizeof szMessage);
}

const CRoomPlayerSlot* FindPlayerByNickname(const char* szNickname) {
    // Slots with a negative index are passed over, so a nickname left in one cannot match.
    for (const CRoomPlayerSlot& slot : g_RoomSlots)
        if (slot.slotIndex >= 0 && std::strcmp(slot.profile.nickname, szNickname) == 0) return &slot;
    return nullptr;
}

}  // namespace

int HandleChat(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CLineFields in(*pSession);
    const int nResult = in.Result();
    // Any result but 0 and 1 is taken to bring just a nickname, and 95040 alone turns it into a
    // line; the message fields below are not read.
    if (nResult != 0 && nResult != 1) {
        char szNickname[kProfileTextBytes];
        in.Text(szNickname);
        if (nResult == 95040) {
            char szLine[kProfileTextBytes * 2];
            std::snprintf(szLine, sizeof szLine, "%s%s", szNickname, GetScriptString("m27").c_str());
            ChatLine(szLine, kRed);
        }
        return 0;
    }
    char szSender[kProfileTextBytes];
    char szTarget[kProfileTextBytes];
    char szMessage[kProfileTextBytes];
    (void)in.Int();  // the sender's id
    // The order is sender id, sender, kind, target id, target, message; the two ids are read just
    // to step past them.
    in.Text(szSender);
    const int nKind = in.Int();
    (void)in.Int();  // the target's id
    in.Text(szTarget);
    in.Text(szMessage);

    if (nKind == 1 || nKind == 2) {
        const char* pRest = AfterFirstWord(szMessage);
        // Source and target share the buffer, hence memmove; the extra 1 takes the terminator
        // along.
        std::memmove(szMessage, pRest, std::strlen(pRest) + 1);
    } else {
        NameTheSender(szMessage, szSender);
    }

    const char* szOwnNickname = pSession->ownSlot.profile.nickname;
    switch (nKind) {
        case 1:
        case 2:
            AddSystemMessage(szMessage);
            break;
        case 3:
            LobbyScreens::AddRoomListChat(szMessage);
            break;
        case 4:
        case 8:
            // Without a level the line appears in white and with no sound, and the room slots are
            // not searched.
            if (!g_bLevelLoaded) {
                ChatLine(szMessage, kWhite);
                break;
            }
            (void)PlaySound2D(0, kChatSound, false);
            // For a sender not found in the room slots the sound has already been asked for, but
            // no line is added.
            if (const CRoomPlayerSlot* pSlot = FindPlayerByNickname(szSender)) {
                // Room kind 1 shows grey whatever the team; in other kinds the own team is light
                // blue and the rest red.
                if (pSession->room.roomKind == 1)
                    ChatLine(szMessage, kGrey);
                else if (pSlot->team == OwnRoomTeam(*pSession))
                    ChatLine(szMessage, kLightBlue);
                else
                    ChatLine(szMessage, kRed);
            }
            break;
        case 5:
            // Unlike kinds 4 and 8, this one is dropped while no level is loaded.
            if (!g_bLevelLoaded) break;
            (void)PlaySound2D(0, kChatSound, false);
            ChatLine(szMessage, kLightBlue);
            break;
        case 6:
            // The sender's own copy names the target instead of repeating the message. It is
            // tested first, so a whisper to oneself gives the orange line and no whisper name; a
            // line between two others shows nothing.
            if (std::strcmp(szSender, szOwnNickname) == 0) {
                char szLine[kProfileTextBytes * 2];
                std::snprintf(szLine, sizeof szLine, "%s%s", szTarget, GetScriptString("m25").c_str());
                ChatLine(szLine, kOrange);
            } else if (std::strcmp(szTarget, szOwnNickname) == 0) {
                ChatLine(szMessage, kGreen);
                UI::AddWhisperName(szSender);
            }
            break;
        case 7:
            LobbyScreens::ShowAnnouncement(GetScriptString("m26").c_str(), szMessage);
            break;
        // An unknown kind has had its message rebuilt by now but shows nothing.
        default:
            break;
    }
    return 0;
}
