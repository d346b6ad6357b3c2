#include "ui/panels/ChatInput.h"

#include <kv/base/ThreadRole.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "game/tables/TableText.h"
#include "game/wordfilter/WordFilter.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "ui/panels/ChatRequest.h"
#include "ui/panels/ChatSupport.h"
#include "ui/toolkit/GUIThread.h"

namespace {

constexpr int kSendChatLineBytes = 1024;  // a longer typed line is cut at a character boundary
constexpr std::size_t kWhisperNameMin = 3;

// The chat type of a line of nKind typed where the player is; 0 when a game takes no such kind.
int ChatTypeOf(int nKind) {
    if (ChatSupport::IsInGame()) {
        if (nKind == UI::kChatKindAll) return kChatTypeGame;
        if (nKind == UI::kChatKindTeam) return kChatTypeRoom;
        return 0;
    }
    if (ChatSupport::IsRoomLobbyVisible()) return kChatTypeRoom;
    return nKind == UI::kChatKindChannel ? kChatTypeChannel : kChatTypeRoomList;
}

}  // namespace

int UI::SendChat(const char* szLine, int nKind) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr) return 0;

    char szLineCopy[kSendChatLineBytes];
    CopyTableText(szLineCopy, szLine);
    CChatRequest request{};
    request.type = ChatTypeOf(nKind);
    if (request.type == 0) return 1;

    const char* pText = szLineCopy;
    if (*pText == '"') {
        ++pText;
        request.type = kChatTypeWhisper;
    } else if (*pText == '!') {
        return 1;
    } else if (UI::ProcessChatCommand(pText) == 1) {
        return 1;
    }

    if (request.type == kChatTypeWhisper) {
        // The partner is the first word; a name a whisper list entry cannot hold is no partner.
        const std::string_view name = ChatSupport::FirstWord(pText);
        const char* pMessage = ChatSupport::AfterWord(name);
        if (name.size() < kWhisperNameMin || name.size() > ChatSupport::kWhisperNameMax || *pMessage == '\0')
            return 0;
        request.target = -1;
        std::memcpy(request.whisperName, name.data(), name.size());
        request.whisperName[name.size()] = '\0';
        pText = pMessage;
        UI::AddWhisperName(request.whisperName);
    }

    g_WordFilter.Filter(pText);
    char szFiltered[kChatMessageBytes];
    CopyTableText(szFiltered, g_WordFilter.GetResult());
    g_WordFilter.Reset();

    // A message cut here is far past the request's 100 characters, which refuses it.
    if (std::snprintf(request.message, sizeof request.message, "%-10s >> %s",
                      pSession->ownSlot.profile.nickname, szFiltered) < 0)
        return 1;
    (void)pSession->requests.SendChat(request.type, request.whisperName, request.message);
    return 1;
}
