// The lobby server's login answer: the account record, the join of the room host and the
// channel request; or the reason the login failed.
#include "engine/script/FixedTexts.h"
#include "engine/script/Script.h"
#include "net/handlers/LineFields.h"
#include "net/handlers/LobbyHandlers.h"
#include "net/services/LobbyScreens.h"
#include "net/services/SessionScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/SessionEndpoints.h"

#include <kv/text/Ansi.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using platform::Ansi;

namespace {

constexpr int kJoinTableSize = 40;
constexpr int kLastJoinAttempt = 9;  // the counter may pass it once: at most 11 joins
constexpr int kPremiumDate = 11;
constexpr int kPremiumMinutes = 17;
constexpr UINT kConfirmWarningOk = 0x30;

struct CLoginFailure {
    int result;
    const char* id;
    const char* format;  // null: the text alone
};

// The reason of a refused login; a detail of 0 with 92050 has a text of its own.
constexpr CLoginFailure kLoginFailures[] = {
    {90100, "m884", "%s(%d)"},   {90101, "m885", "%s(%d)"},  {90102, "m886", "%s(%d)"},
    {90103, "m887", "%s(%d)"},   {90104, "m888", "%s(%d)"},  {90105, "m889", "%s(%d)"},
    {90106, "m890", "%s\n(%d)"}, {91010, "m762", "%s(%d)"},  {91020, "m757", "%s(%d)"},
    {91030, "m758", "%s(%d)"},   {91040, "m759", "%s(%d)"},  {91050, "m760", "%s(%d)"},
    {92040, "m761", "%s(%d)"},   {92050, "m762_2", nullptr}, {92060, "m762_3", nullptr},
    {93010, "m756", "%s(%d)"},
};

void FormatFailure(char (&szOut)[kLoginNoticeBytes], int nResult, int nDetail) {
    const char* szId = "m763";
    const char* szFormat = "%s(%d)";
    for (const CLoginFailure& f : kLoginFailures)
        if (f.result == nResult) {
            szId = f.id;
            szFormat = f.format;
        }
    if (nResult == 92050 && nDetail == 0) szId = "m762_1";
    const std::string text = GetScriptString(szId);
    if (szFormat == nullptr)
        std::snprintf(szOut, sizeof szOut, "%s", text.c_str());
    else if (std::strcmp(szFormat, "%s\n(%d)") == 0)
        std::snprintf(szOut, sizeof szOut, "%s\n(%d)", text.c_str(), nDetail);
    else
        std::snprintf(szOut, sizeof szOut, "%s(%d)", text.c_str(), nDetail);
}

void NoteFailure(CClientSession& session, const char* szMessage) {
    AddSystemMessage(szMessage);
    std::snprintf(session.lastErrorText, sizeof session.lastErrorText, "%s", szMessage);
    session.hasLoginError = 1;
}

// The PC-room line of kind 11: the value must be a date of exactly eight digits.
void ShowPremium(int nKind, int nValue) {
    char szLine[256];
    if (nKind == kPremiumDate) {
        char szDigits[16];
        std::snprintf(szDigits, sizeof szDigits, "%d", nValue);
        if (std::strlen(szDigits) != 8) return;
        for (const char* p = szDigits; *p != '\0'; ++p)
            if (std::isdigit(static_cast<unsigned char>(*p)) == 0) return;
        const std::string year(szDigits, 4);
        const std::string month(szDigits + 4, 2);
        const std::string day(szDigits + 6, 2);
        std::snprintf(szLine, sizeof szLine, "%s",
                      FillTextSlots(GetFixedText(fixed_text::kPremiumUntil), {year, month, day}).c_str());
    } else if (nKind == kPremiumMinutes) {
        std::snprintf(
            szLine, sizeof szLine, "%s",
            FillTextSlots(GetFixedText(fixed_text::kPremiumMinutes), {std::to_string(nValue)}).c_str());
    } else {
        return;
    }
    AddSystemMessage(szLine);
}

}  // namespace

int HandleLogin(CClientSession* pSession, const char*, int, int, int, int, int) {
    if (pSession == nullptr) return 0;
    CClientSession& session = *pSession;
    CLineFields in(session);
    const int nResult = in.Result();
    if (nResult != 0 && nResult != 1) {
        const int nDetail = in.Int();
        char szMessage[kLoginNoticeBytes];
        FormatFailure(szMessage, nResult, nDetail);
        NoteFailure(session, szMessage);
        // The box's wait runs the main loop: the session may have ended meanwhile (a logout, a
        // new server picked), and then nothing of it is read again.
        const int nAnswer = SessionScreens::ShowConfirm(szMessage, "WARNING", kConfirmWarningOk);
        if (g_pClientSession != pSession) return 0;
        if (nAnswer == 1) {
            // Only a connection that is down is opened again: opening one that is up would put a
            // second socket under it whose events nobody asked for.
            if (g_pAuthConnection != nullptr && g_pAuthConnection->connected == 0)
                (void)g_pAuthConnection->Open(g_SessionEndpoints.authHost, g_SessionEndpoints.authPort,
                                              session.window);
            SessionScreens::ShowServerList();
        }
        return 0;
    }

    CRoomPlayerSlot& own = session.ownSlot;
    CPlayerProfile& profile = own.profile;
    in.Text(profile.account);
    profile.extraNumber = in.Int();
    profile.idNumber = in.Int();
    profile.playerId = in.Int();
    session.peers.m_nOwnId = static_cast<int16_t>(profile.playerId);
    in.Text(profile.nickname);
    profile.guildMarkId = in.Int();
    in.Text(profile.guildName);
    profile.guildNumberA = in.Int();
    profile.guildNumberB = in.Int();
    const int nPremiumKind = in.Int();
    session.premiumFlag = in.Int() != 0 ? 1 : 0;
    own.statD = in.Int();
    own.statE = in.Int();
    own.exp = in.Int();
    own.statF = in.Int();
    own.statG = in.Int();
    own.ridoz = in.Int64();
    own.statH = in.Int();
    own.statI = in.Int();
    own.statA = in.Int();
    own.statB = in.Int();
    for (int k = 0; k < 3; ++k) own.statC[k] = in.Int();
    // The readers keep their own copies of the texts.
    char szSlotFlags[kEquipTextBytes];
    char szBranches[kEquipBranches][kEquipTextBytes];
    auto pItems = std::make_unique<char[]>(kTextLineBytes);
    in.Text(szSlotFlags);
    for (auto& szBranch : szBranches) in.Text(szBranch);
    in.Text(pItems.get(), kTextLineBytes);
    int nPremiumValue = 0;
    if (session.premiumFlag != 0) {
        (void)in.Int();  // the premium detail
        nPremiumValue = in.Int();
    }

    // The room host answers on the lobby server's address. Each join waits about a second on
    // this thread when the host is silent; the attempts are bounded.
    int nJoin = 0;
    do {
        nJoin = session.peers.JoinHost(session.serverHost, g_SessionEndpoints.peerPort,
                                       static_cast<int16_t>(profile.playerId),
                                       static_cast<uint32_t>(profile.idNumber), true, kJoinTableSize);
        if (session.peers.joined) break;
    } while (nJoin == kJoinTimedOut && session.joinAttempts++ <= kLastJoinAttempt);

    if (!session.peers.joined) {
        char szMessage[kLoginNoticeBytes];
        std::snprintf(szMessage, sizeof szMessage, "%s(%d)", GetScriptString("m11").c_str(), nJoin);
        NoteFailure(session, szMessage);
        SessionScreens::HideLogin();
        SessionScreens::ShowWarning(szMessage);
        return 0;
    }

    for (int i = 0; i < g_ServerCount && i < kServerTableSize; ++i)
        if (g_ServerTable[i].serverId == profile.serverNumber) {
            std::snprintf(session.serverName, sizeof session.serverName, "%s", g_ServerTable[i].name);
            break;
        }
    // The items first: the branches' 'I' fields point at their records.
    session.ParseItemList(pItems.get(), -1);
    for (int b = 0; b < kEquipBranches; ++b) session.ParseEquipment(szBranches[b], b);
    session.ParseSlotFlags(szSlotFlags);
    LobbyScreens::ShowLobbyLists();
    if (session.premiumFlag != 0) ShowPremium(nPremiumKind, nPremiumValue);
    if (session.channelRequest >= 0) (void)session.requests.SendEnterChannel(g_ChannelType);
    return 0;
}
