// The hello and the answers of the lobby session: channel, ping, notices and information lines.
#include "engine/renderer/Renderer.h"
#include "engine/script/FixedTexts.h"
#include "engine/script/Script.h"
#include "game/leveldata/LevelData.h"
#include "game/services/GameRenderer.h"
#include "net/handlers/LineFields.h"
#include "net/handlers/LobbyHandlers.h"
#include "net/services/BattleNotice.h"
#include "net/services/LobbyScreens.h"
#include "net/services/SessionScreens.h"
#include "net/session/LoginRecord.h"
#include "physics/world/PhysicWorld.h"
#include "ui/console/Console.h"

#include <kv/win32/Time.h>

#include <cstdio>
#include <string>

namespace {

// The limit for the first slow ping of a session; once slowPingCount is above 0, the lower
// kSlowPingMs applies.
constexpr DWORD kFirstSlowPingMs = 2000;
constexpr DWORD kSlowPingMs = 800;
// The count has to exceed this, so the sixth slow ping is the one that sets the longer state
// interval.
constexpr int kSlowPingsBeforeSlowerStates = 5;
constexpr float kSlowStateInterval = 0.3f;

// In a room (0..499) with its level loaded and the physics world present: a battle is on.
bool IsInBattle(const CClientSession& session) {
    const int nRoomNumber = session.ownSlot.roomNumber;
    return nRoomNumber >= 0 && nRoomNumber <= 499 && g_bLevelLoaded && g_pPhysicWorld != nullptr;
}

// The text is looked up once and shown twice, as a warning and as a system message line.
void WarnAndNote(const char* szId) {
    const std::string text = GetScriptString(szId);
    SessionScreens::ShowWarning(text.c_str());
    AddSystemMessage(text.c_str());
}

}  // namespace

// Only 1 lets the login go out; 0 does not count as a grant here. The three known refusals each
// have a text, and other codes are passed over in silence.
int HandleHello(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CLineFields in(*pSession);
    switch (in.Result()) {
        case 1: {
            // The login values as the authentication step left them, one meaning per position
            // that the lobby server reads the same way.
            const CLoginRecord& r = g_LoginRecord;
            (void)pSession->requests.SendLogin(r.accountNumber, r.detail, r.accountId, r.nickname,
                                               r.profileValue, r.age, pSession->accountGrade, r.accountFlags,
                                               r.reconnectServerId, r.grade, g_nLoginMode, r.loginText,
                                               r.reconnectKey);
            break;
        }
        case 90010:
            WarnAndNote("m753");
            break;
        case 90030:
            WarnAndNote("m754");
            break;
        case 90020:
            WarnAndNote("m5");
            break;
        default:
            break;
    }
    return 0;
}

int HandleChannel(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CLineFields in(*pSession);
    const int nResult = in.Result();
    // -1 stands for "no channel". A refusal, a missing type and a type sent as -1 all keep it, and
    // then only the debug text is shown while the former channel stays.
    int nType = -1;
    if (nResult == 0 || nResult == 1) {
        const char* pBefore = in.Position();
        nType = in.Int();
        // The number alone does not tell a missing field from one that was sent, so the length of
        // the token just read decides.
        if (in.LastTokenLength() == 0 || pBefore == nullptr) nType = -1;  // the type is missing
    }
    if (nType == -1) {
        SetDebugText(GetGameRenderer(), 10, "%s", GetFixedText(fixed_text::kChannelChangeFailed).c_str());
        return 0;
    }
    // The channel is held globally and in the session, and both are set together so that they
    // agree.
    g_ChannelType = nType;
    pSession->channelType = nType;
    return 0;
}

// The line has no result code: it starts with the time stamp, which is compared with this
// machine's own clock, and the play time in seconds follows.
int HandlePing(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CLineFields in(*pSession);
    const unsigned nStamp = in.UInt();
    const int nPlaySeconds = in.Int();
    // Unsigned subtraction stays right when the millisecond clock wraps: a stamp of 4294967000 and
    // a clock of 200 give 496.
    const DWORD nRoundTrip = timeGetTime() - nStamp;
    pSession->pingMs = static_cast<int>(nRoundTrip);
    if (IsInBattle(*pSession)) {
        // Slow pings count only in battle. With none so far, 1500 ms is accepted and 2100 ms
        // counts; after that 900 ms counts too. The count is not lowered here by a fast ping.
        const DWORD nLimit = pSession->slowPingCount == 0 ? kFirstSlowPingMs : kSlowPingMs;
        if (nRoundTrip > nLimit) {
            ++pSession->slowPingCount;
            if (pSession->slowPingCount > kSlowPingsBeforeSlowerStates)
                LobbyScreens::SetSendStateInterval(kSlowStateInterval);
        }
    }
    // A negative play time means there is no timer to show. Otherwise the total goes along with
    // its minutes and hours: 3725 seconds give 2 minutes and 1 hour.
    if (nPlaySeconds < 0)
        LobbyScreens::ClearGameTimer();
    else
        LobbyScreens::SetGameTimer(nPlaySeconds, nPlaySeconds / 60 % 60, nPlaySeconds / 3600);
    return 0;
}

// The first number is the kind of notice, not a result. Kinds 765, 810 and 820 pick a script text,
// 830 announces a prize winner, and others do nothing.
int HandleServerNotice(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CLineFields in(*pSession);
    const int nKind = in.Result();
    const int nValue = in.Int();
    // The text of a plain notice; in a battle it slides in over the world as well, since the
    // system message lines go by under the fighting.
    const char* szNoticeId = nullptr;
    // Declared out here because szNoticeId may point into it and is used after the branch that
    // fills it.
    char szId[16];
    if (nKind == 765) {
        // Nine values map onto nine consecutive texts: 5433 gives m764 and 5441 gives m772.
        // Outside that range there is no text, and the notice is dropped.
        if (nValue < 5433 || nValue > 5441) return 0;
        std::snprintf(szId, sizeof szId, "m%d", 764 + (nValue - 5433));
        szNoticeId = szId;
    } else if (nKind == 810) {
        szNoticeId = "m744";
    } else if (nKind == 820) {
        szNoticeId = "m745";
    }
    if (szNoticeId != nullptr) {
        const std::string text = GetScriptString(szNoticeId);
        AddSystemMessage(text.c_str());
        if (IsInBattle(*pSession)) LobbyScreens::ShowBattleNotice(text.c_str());
    } else if (nKind == 830) {
        char szServer[kProfileTextBytes];
        char szNickname[kProfileTextBytes];
        in.Text(szServer);
        in.Text(szNickname);
        // Only the three known prizes are announced; another value names nothing.
        if (nValue < 0 || nValue > 2) return 0;
        // One code page for all the pieces, since they are joined into a single line and mixed
        // encodings would spoil it.
        const unsigned nCodePage = InterfaceCodePage();
        const std::string strPrize = GetFixedText(fixed_text::kPrizes[nValue], nCodePage);
        const std::string strWho =
            FillTextSlots(GetFixedText(fixed_text::kPrizeWinner, nCodePage), {szServer, szNickname});
        const std::string strWhat = FillTextSlots(GetFixedText(fixed_text::kPrizeWon, nCodePage), {strPrize});
        const std::string strLine = strWho + " " + strWhat;
        AddSystemMessage(strLine.c_str());
        LobbyScreens::ShowPrizeNotice(szServer, szNickname, strPrize.c_str(), nValue);
    }
    return 0;
}

// Writes one line to the console, whatever the result. Only a result of 1 brings fields with it;
// -1 gives m751 and any other value m752.
int HandlePlayerInfo(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    SetDebugText(GetGameRenderer(), 6, "%s", GetFixedText(fixed_text::kPlayerInfoUnpacked).c_str());
    CLineFields in(*pSession);
    const int nResult = in.Result();
    char szLine[1024];
    if (nResult == 1) {
        const int nNumber = in.Int();
        const int nFlag = in.Int();
        char szText[kProfileTextBytes];
        // Read even when the flag leaves it out of the output, because the session number stands
        // behind it.
        in.Text(szText);
        const int nSessionNumber = in.Int();
        if (nFlag == 1)
            std::snprintf(szLine, sizeof szLine, "%s : %s[%d], %s[%s], Session[%d]",
                          GetScriptString("m748").c_str(), GetScriptString("m749").c_str(), nNumber,
                          GetScriptString("m750").c_str(), szText, nSessionNumber);
        else
            std::snprintf(szLine, sizeof szLine, "%s : %s[%d], Session[%d]", GetScriptString("m748").c_str(),
                          GetScriptString("m749").c_str(), nNumber, nSessionNumber);
    } else {
        std::snprintf(szLine, sizeof szLine, "%s", GetScriptString(nResult == -1 ? "m751" : "m752").c_str());
    }
    if (g_pConsole != nullptr) (void)g_pConsole->AddLine(szLine, true);
    return 0;
}

// The line is taken and nothing is sent back or stored.
int HandleServerCheck(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CLineFields in(*pSession);
    (void)in.UInt();  // the server's check number; nothing depends on it
    return 0;
}
