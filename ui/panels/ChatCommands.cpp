/*
 * Runs the chat commands a player types, either fixed slash words or aliases from the script
 * texts. ProcessChatCommand takes the first word of the line, walks kCommandRows until Matches
 * accepts a word, and calls that row's function with the rest of the line. The functions change
 * shared state such as the session, the options and the post-processing flag, and answer through
 * Say or SayYellow. Screen and session checks sit in the functions, so a matched line counts as
 * handled even when its function returns without acting.
 */
#include "ui/panels/ChatInput.h"

#include <kv/win32/Time.h>

#include <cstring>
#include <string>
#include <string_view>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/FrameFlags.h"
#include "game/options/GameOption.h"
#include "game/services/GameRenderer.h"
#include "models/renderstate/SharedRenderStates.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomDialogs.h"
#include "net/services/SessionScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/RoomRecords.h"
#include "ui/panels/ChatSupport.h"
#include "ui/panels/services/ChatScreens.h"
#include "ui/toolkit/BaseDlg.h"

namespace {

constexpr int kEffectSoundList = 0;
constexpr int kEffectsToggleSound = 123;
constexpr int kAdultAge = 18;
constexpr int kRoomListRowsPerPage = 8;
constexpr DWORD kVertexShaderWanted = 0x0101u;  // 1.1
constexpr DWORD kPixelShaderWanted = 0x0104u;   // 1.4
constexpr std::size_t kKickArgumentMin = 3;

// Feedback lines: orange, or yellow with the flag 1 for the ones that must stand out.
void SayText(const std::string& text) {
    UI::AddChatLine(text.c_str(), 255, 178, 0, 0);
}
void Say(const char* szId) {
    SayText(GetScriptString(szId));
}
void SayYellow(const char* szId) {
    UI::AddChatLine(GetScriptString(szId).c_str(), 255, 255, 0, 1);
}

void ShowHelp(const char*) {
    SayText("\"" + GetScriptString("m367_1"));
    Say("m367");
    Say("m367_2");
    // In login mode 1 an age of 17 hides this line and 18 shows it; modes other than 0 and 1 never
    // show it.
    if (g_nLoginMode == 0 || (g_nLoginMode == 1 && g_nAgeValue >= kAdultAge)) Say("m368");
    if (ChatSupport::IsInGame()) {
        Say("m369");
        Say("m370");
        Say("m371");
    } else if (ChatSupport::IsRoomLobbyVisible()) {
        Say("m372");
    } else if (ChatScreens::IsRoomListVisible()) {
        Say("m373");
        Say("m374");
        Say("m375");
    }
}

void ShowOptions(const char*) {
    CBaseDlg* pOptions = RoomDialogs::GetOptionDlg();
    if (pOptions == nullptr) return;
    (void)pOptions->SetState(CGUIWindow::kStateShown);
    (void)pOptions->SetFocus(true);
}

void SwitchScreenEffects(const char*) {
    if (!ChatSupport::IsInGame()) return;
    (void)PlaySound2D(kEffectSoundList, kEffectsToggleSound, false);
    if (g_bPostProcessAvailable != 0) {
        SayYellow("m609");
        if (CRenderer* pRenderer = GetGameRenderer()) (void)pRenderer->ClearDebugText();
        g_bPostProcessAvailable = 0;
        return;
    }
    // The rain stays as it is.
    g_Option.m_nWaterEffect = 0;
    g_Option.m_nBlur = 0;
    g_Option.m_nGlare = 0;
    g_Option.m_nStar = 0;
    g_Option.m_nAfterImage = 0;
    g_Option.m_nCameraImage = 0;
    g_Option.m_nDepthOfField = 0;
    // The low word holds the version with the major number in its high byte, so 1.1 is 0x0101 and
    // versions compare as plain numbers. When a check fails, the options above are already zero
    // and the flag stays 0.
    if ((GetVertexShaderVersion() & 0xFFFFu) < kVertexShaderWanted) {
        SayYellow("m610");
    } else if ((GetPixelShaderVersion() & 0xFFFFu) < kPixelShaderWanted) {
        SayYellow("m611");
    } else {
        SayYellow("m612");
        g_bPostProcessAvailable = 1;
    }
}

void SwitchAutoReady(const char*) {
    if (g_pClientSession == nullptr) return;
    if (ChatScreens::IsAutoReady()) {
        SayYellow("m941_2");
        ChatScreens::SetAutoReady(false);
    } else {
        SayYellow("m941_3");
        ChatScreens::SetAutoReady(true);
        ChatScreens::SetLastReadyTime(GetTickCount());
    }
}

void SetGore(int nOn, const char* szId) {
    g_Option.m_nEnableGore = static_cast<int16_t>(nOn);
    SessionScreens::SetGoreSelection(nOn);
    Say(szId);
}

void SwitchGore(const char*) {
    if (g_nLoginMode != 0 && g_nLoginMode != 1) return;
    // A server of type 0 (or none chosen) in login mode 1 keeps the gore off.
    if (g_nLoginMode == 1 && (g_pClientSession == nullptr || g_pClientSession->serverType < 1)) {
        SetGore(0, "m380");
        return;
    }
    if (g_Option.m_nEnableGore != 0)
        SetGore(0, "m378");
    else
        SetGore(1, "m379");
}

// The match alone makes ProcessChatCommand return 1, which keeps the line from going out as chat.
void Swallow(const char*) {}

void KickPlayer(const char* szArgs) {
    if (!ChatSupport::IsRoomLobbyVisible()) return;
    CClientSession* pSession = g_pClientSession;
    // A negative own slot is refused before the comparison, so it cannot pass as master by
    // equalling a negative masterSlot.
    if (pSession == nullptr || pSession->ownSlot.slotIndex < 0 ||
        pSession->ownSlot.slotIndex != pSession->room.masterSlot) {
        Say("m394");
        return;
    }
    // The whole argument text is counted, blanks included: "ab" is refused here, while "ab " has 3
    // bytes and goes on to the search.
    if (std::strlen(szArgs) < kKickArgumentMin) {
        Say("m395");
        return;
    }
    const std::string_view name = ChatSupport::FirstWord(szArgs);
    // Arguments made of blanks alone give an empty name; the loop is then skipped, so an empty
    // nickname cannot match, and m396 is shown.
    for (int i = 0; i < kRoomSlots && !name.empty(); ++i) {
        const CRoomPlayerSlot& slot = g_RoomSlots[i];
        // The nickname must match in case too. The first match ends the search, and the request
        // carries the array index, not slotIndex.
        if (slot.slotIndex >= 0 && name == slot.profile.nickname) {
            (void)pSession->requests.SendKickPlayer(i);
            return;
        }
    }
    Say("m396");
}

void SwitchInvitations(const char*) {
    if (!ChatScreens::IsRoomListVisible()) return;
    if (ChatScreens::GetInvitationAccept() != 0) {
        ChatScreens::SetInvitationAccept(0);
        Say("m398");
    } else {
        ChatScreens::SetInvitationAccept(1);
        Say("m399");
    }
}

void GoToRoomPage(const char* szArgs) {
    CClientSession* pSession = g_pClientSession;
    if (!ChatScreens::IsRoomListVisible() || pSession == nullptr) return;
    // Integer division turns a room number into its page: 0 to 7 give page 0, 17 gives 17 / 8 = 2,
    // and an argument without digits reads as 0.
    const int nPage = ChatSupport::ReadNumber(szArgs) / kRoomListRowsPerPage;
    // A page of room numbers: the waiting-only filter and the direction start again.
    pSession->roomListOrdered = 0;
    pSession->roomListBackwards = 0;
    pSession->roomListPage = 0;
    (void)pSession->requests.RequestRoomList(nPage, pSession->roomListOrdered, 0);
}

void JoinRoom(const char* szArgs) {
    CClientSession* pSession = g_pClientSession;
    if (!ChatScreens::IsRoomListVisible() || g_ChannelType == 1 || pSession == nullptr) return;
    (void)pSession->requests.SendJoinRoom(ChatSupport::ReadNumber(szArgs), nullptr);
}

// A command word: a fixed text or the text of a text id, compared without regard to case unless
// it is exact.
struct CCommandWord {
    // Null marks an unused entry: a row with fewer than six words leaves the rest at this default,
    // and Matches rejects them.
    const char* sz = nullptr;
    bool bTextId = false;
    bool bExact = false;
};
constexpr CCommandWord Slash(const char* sz, bool bExact = false) {
    return {sz, false, bExact};
}
constexpr CCommandWord Alias(const char* szId, bool bExact = false) {
    return {szId, true, bExact};
}
constexpr bool kExact = true;

struct CCommandRow {
    CCommandWord words[6];
    void (*run)(const char* szArgs);
};

// In the order they are tried; the first match decides.
constexpr CCommandRow kCommandRows[] = {
    {{Slash("/?"), Alias("m366_1")}, &ShowHelp},
    {{Slash("/o"), Alias("m376")}, &ShowOptions},
    {{Slash("/w"), Alias("m376_1"), Alias("m376_2")}, &SwitchScreenEffects},
    {{Slash("/ar")}, &SwitchAutoReady},
    {{Slash("/b"), Alias("m377")}, &SwitchGore},
    {{Slash("/v"), Slash("/vs"), Slash("/vv"), Alias("m381"), Alias("m387"), Alias("m388")}, &Swallow},
    {{Alias("m393")}, &KickPlayer},
    {{Slash("/i"), Alias("m397", kExact)}, &SwitchInvitations},
    {{Slash("/g"), Alias("m400", kExact), Slash("/go", kExact)}, &GoToRoomPage},
    {{Slash("/j"), Alias("m401", kExact)}, &JoinRoom},
    {{Slash("/f"), Alias("m402", kExact)}, &Swallow},
};

bool Matches(const CCommandWord& word, std::string_view command) {
    if (word.sz == nullptr) return false;
    // An alias is looked up again at each comparison, so no copy of the text is kept between
    // commands.
    const std::string text = word.bTextId ? GetScriptString(word.sz) : std::string(word.sz);
    if (text.empty()) return false;  // a text the table lacks is no command
    // An exact "/go" does not accept "/GO", while the plain "/g" accepts "/G".
    return word.bExact ? command == text : ChatSupport::EqualsIgnoringCase(command, text);
}

}  // namespace

int UI::ProcessChatCommand(const char* szLine) {
    // The limit counts the whole line with its arguments: 63 bytes may be a command, 64 may not.
    // strnlen stops at the limit, so a longer line is not read to its end.
    if (szLine == nullptr ||
        strnlen(szLine, kChatCommandLimit) >= static_cast<std::size_t>(kChatCommandLimit))
        return 0;
    const std::string_view command = ChatSupport::FirstWord(szLine);
    if (command.empty()) return 0;
    const char* szArgs = ChatSupport::AfterWord(command);
    // Whole words are compared, so "/vs" does not match "/v". For "/g 17" szArgs is "17", and
    // GoToRoomPage runs unless an alias in an earlier row has the same text.
    for (const CCommandRow& row : kCommandRows)
        for (const CCommandWord& word : row.words)
            if (Matches(word, command)) {
                row.run(szArgs);
                return 1;
            }
    return 0;
}
