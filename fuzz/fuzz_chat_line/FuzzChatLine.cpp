// Any bytes as a typed chat line, in any place and chat kind, against a session without a
// connection (its requests are built and then refused) and recording screens; and the same bytes
// as an incoming whisper partner and as a line the partner rotation rewrites.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/script/Script.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "game/services/GameRenderer.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "tools/kvcontent/ContentTexts.h"
#include "ui/console/BackBufferSize.h"
#include "ui/manager/WhisperNames.h"
#include "ui/panels/ChatInput.h"
#include "ui/panels/tests/fakes/ChatScreensFake.h"

// No renderer: the screen effects' command has no debug lines to clear.
CRenderer* GetGameRenderer() {
    return nullptr;
}

// The session reaches the debug console, which is never drawn here.
bool GetBackBufferSize(const CRenderer*, int&, int&) {
    return false;
}

namespace {

bool Prepare() {
    if (!InitScript()) return false;
    for (const kvcontent::CTextRow& row : kvcontent::TextRows()) {
        const std::string chunk =
            std::string(row.szId) + " = [[" + reinterpret_cast<const char*>(row.szEnglish) + "]]";
        (void)RunScriptString(chunk.c_str());
    }
    return true;
}

bool IsTerminatedEntry(const char (&szEntry)[kWhisperNameBytes]) {
    return std::memchr(szEntry, '\0', sizeof szEntry) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool bPrepared = Prepare();
    static CClientSession s_session;
    if (!bPrepared) std::abort();
    if (size == 0) return 0;
    // The first byte is the place: game, room lobby and room list shown, the kind, the login mode
    // and the channel type.
    const uint8_t byPlace = data[0];
    const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);  // cut at a zero byte
    chat_fakes::Reset();
    session_fakes::Reset();
    g_bLevelLoaded = (byPlace & 1) != 0 ? 1 : 0;
    chat_fakes::State().bRoomLobbyVisible = (byPlace & 2) != 0;
    chat_fakes::State().bRoomListVisible = (byPlace & 4) != 0;
    const int nKind = (byPlace >> 3) & 3;
    g_nLoginMode = (byPlace >> 5) & 1;
    g_ChannelType = (byPlace >> 6) & 3;
    s_session.serverType = (byPlace >> 7) & 1;
    std::strcpy(s_session.ownSlot.profile.nickname, "Fuzzer");
    g_pClientSession = &s_session;

    const int nResult = UI::SendChat(line.c_str(), nKind);
    if (nResult != 0 && nResult != 1) std::abort();
    // A refused whisper is neither shown nor recorded as a partner.
    if (nResult == 0 && (!chat_fakes::Calls().empty() || g_WhisperNames[0][0] != '\0')) std::abort();
    if (UI::ProcessChatCommand(line.c_str()) > 1) std::abort();

    UI::AddWhisperName(line.c_str());
    char szLine[128];
    const std::string whisper = "\"" + line.substr(0, sizeof szLine - 2);
    std::memcpy(szLine, whisper.c_str(), whisper.size() + 1);
    for (int i = 0; i < 4; ++i) {
        const int nRotated = (i & 1) != 0 ? UI::PrevWhisperName(szLine, sizeof szLine)
                                          : UI::NextWhisperName(szLine, sizeof szLine);
        if (nRotated != 0 && nRotated != 1) std::abort();
        if (std::memchr(szLine, '\0', sizeof szLine) == nullptr || szLine[0] != '"') std::abort();
    }
    for (const auto& szEntry : g_WhisperNames)
        if (!IsTerminatedEntry(szEntry)) std::abort();

    g_pClientSession = nullptr;
    g_bLevelLoaded = 0;
    g_Option = GameOption{};
    std::memset(g_WhisperNames, 0, sizeof g_WhisperNames);
    chat_fakes::DropScreens();
    return 0;
}
