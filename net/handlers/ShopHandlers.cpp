/*
 * Turns lobby answers about items and members into session state and messages on screen. Each
 * handler wraps the session in a CLineFields and takes the fields in the order they stand in the
 * line, so a read that is moved or dropped shifts the ones after it. In the purchase and item
 * answers a result of 1 leads to the session's parsers and the stored balances, while another
 * result is looked up in the tables below for the id of a script text. The expiry notice and the
 * member question build their text from the item table and the member records.
 */
#include "net/handlers/ShopHandlers.h"

#include "engine/script/FixedTexts.h"
#include "engine/script/Script.h"
#include "game/leveldata/LevelFlags.h"
#include "game/tables/ItemTable.h"
#include "game/tables/ShownItemName.h"
#include "net/handlers/LineFields.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/SessionScreens.h"
#include "net/session/ClientSession.h"

#include <kv/win32/MessageBox.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The first four are request kinds, compared with the kind field of an answer; kPurchaseDone is
// compared with a later field of the purchase answer instead.
constexpr int kUseItem = 1110;
constexpr int kUseSpecialItem = 1111;
constexpr int kGiftItem = 1112;
constexpr int kShopRecords = 1113;
constexpr int kPurchaseDone = 3;
constexpr int kCodeBytes = 32;

// One row maps a result to a script text id. A row with -1 matches the result -1 alone; it is no
// catch-all for unlisted results.
struct ResultText {
    int result;
    const char* id;
};

// The refusals of a purchase.
constexpr ResultText kShopTexts[] = {
    {97010, "m35"}, {97012, "m35_1"}, {97015, "m35_2"}, {97020, "m36"},
    {97040, "m37"}, {97050, "m38"},   {97060, "m39"},   {97070, "m40"},
};
// The refusals of an item use.
constexpr ResultText kUseTexts[] = {
    {91010, "m899_8"},  {91040, "m899_7"}, {97010, "m134_2"}, {97012, "m35_1"},  {97015, "m35_2"},
    {97040, "m134_10"}, {97070, "m134_9"}, {97090, "m134_3"}, {97100, "m134_4"}, {-1, "m134_1"},
};
// The refusals of a nickname change.
constexpr ResultText kNickTexts[] = {
    {74030, "m134_6"}, {74100, "m134_7"}, {74110, "m134_8"}, {97010, "m134_5"}, {-1, "m134"},
};
// The refusals of any other item request.
constexpr ResultText kOtherTexts[] = {{91010, "m899_8"}, {91040, "m899_7"}};

// The array is taken by reference so that N follows the table's length and rows can be added
// freely. The same result can differ by table: 97010 gives "m35" for a purchase and "m134_2" for
// an item use. A result without a row gives null, which callers must handle.
template <std::size_t N>
const char* TextOf(const ResultText (&table)[N], int nResult) {
    for (const ResultText& t : table)
        if (t.result == nResult) return t.id;
    return nullptr;
}

void ShowMessage(const char* szId) {
    SessionScreens::ShowMessageBox(GetScriptString(szId).c_str());
}

// The message box keeps its text when the answer has none of its own.
void ShowMessageOrKeep(const char* szId) {
    if (szId != nullptr)
        ShowMessage(szId);
    else
        ShopScreens::ShowMessageBox();
}

}  // namespace

// On success the line holds the result, the kind, a skipped number, the step, a value, the
// inventory text and the Ridoz.
int HandleShopResult(CClientSession* pSession, const char*, int, int, int, int, int) {
    CClientSession& session = *pSession;
    CLineFields fields(session);
    const int r = fields.Result();
    if (r == 1) {
        const int nKind = fields.Int();
        (void)fields.Int();
        // Any other step ends here, before the inventory or the Ridoz are touched.
        if (fields.Int() != kPurchaseDone) return 0;
        const int nValue = fields.Int();
        const auto pItems = fields.LongText();
        const int64_t nRidoz = fields.Int64();
        session.ParseItemList(pItems.get(), -1);
        // The text is also kept raw, cut to the buffer's size. It goes through "%s" because a
        // percent sign in it would otherwise be read as a format.
        std::snprintf(session.gameState.shopInventoryText, sizeof session.gameState.shopInventoryText, "%s",
                      pItems.get());
        // The Ridoz read above are stored for the two use kinds; a gift leaves the own amount as
        // it was.
        if (nKind == kUseItem || nKind == kUseSpecialItem) {
            ShowMessage("m778");
            session.ownSlot.ridoz = nRidoz;
        } else if (nKind == kGiftItem) {
            // The bracketed value is the number that precedes the inventory text.
            char szText[512];
            // With nValue 5 this gives the text of m224_3, then " [5]", then the text of m224_1,
            // cut at 511 characters.
            std::snprintf(szText, sizeof szText, "%s [%d]%s", GetScriptString("m224_3").c_str(), nValue,
                          GetScriptString("m224_1").c_str());
            // While a round runs the text goes to the system messages, so no box opens over the
            // game.
            if (session.roundRunning == 0)
                SessionScreens::ShowMessageBox(szText);
            else
                AddSystemMessage(szText);
        }
        return 0;
    }
    // A result without a row shows nothing here, whereas the item answer below falls back to the
    // box's own text.
    if (const char* szId = TextOf(kShopTexts, r)) ShowMessage(szId);
    return 0;
}

// Works in two passes: the fields are read and the inventory stored first, then the controls and
// messages follow. The locals below carry values from the first pass to the second.
int HandleItemResult(CClientSession* pSession, const char*, int, int, int, int, int) {
    CClientSession& session = *pSession;
    CLineFields fields(session);
    // This answer leads with the request kind; its result follows.
    const int nKind = fields.Result();
    const int r = fields.Int();
    // Despite its name, this number ends up in cashBalance, for kUseItem and kShopRecords alike.
    int nPosition = 0;
    int nFlag = 0;
    char szCode[kCodeBytes] = {};
    char szNickname[kProfileTextBytes] = {};
    // The two use kinds share the middle of the line: a number or an item code comes first, then
    // the inventory and equipment texts, then fields that depend on the kind or code.
    if (r == 1 && (nKind == kUseItem || nKind == kUseSpecialItem)) {
        if (nKind == kUseItem)
            nPosition = fields.Int();
        else
            fields.Text(szCode);
        const auto pItems = fields.LongText();
        const auto pEquipment = fields.LongText();
        if (nKind == kUseItem) {
            nFlag = fields.Int();
            session.ownSlot.ridoz = fields.Int64();
        } else if (std::strcmp(szCode, "CB01") == 0) {
            fields.Text(szNickname);
        } else if (std::strcmp(szCode, "CB03") == 0) {
            // CB03 brings no further fields; the two values are simply cleared here.
            session.ownSlot.statH = 0;
            session.ownSlot.statI = 0;
        }
        session.ParseSlotFlags(pEquipment.get());
        session.ParseItemList(pItems.get(), -1);
    } else if (r == 1 && nKind == kShopRecords) {
        // The number must be read before Position() is taken, since the records are parsed from
        // the place where reading stopped.
        nPosition = fields.Int();
        session.ParseShopRecords(fields.Position());
    }
    // Runs for success and refusal alike, ahead of any message or tab change.
    ShopScreens::ShowResultControls();

    if (r == 1) {
        if (nKind == kUseItem) {
            session.gameState.cashBalance = nPosition;
            ShowMessage(nFlag != 0 ? "m778_2" : "m778");
            ShopScreens::ShowItemView();
        } else if (nKind == kUseSpecialItem && std::strcmp(szCode, "CB01") == 0) {
            std::snprintf(session.ownSlot.profile.nickname, sizeof session.ownSlot.profile.nickname, "%s",
                          szNickname);
            ShowMessage("m778_1");
        } else if (nKind == kShopRecords) {
            session.gameState.cashBalance = nPosition;
            ShopScreens::ResetToTab(1);
        }
        return 0;
    }
    if (nKind == kUseItem) {
        ShowMessageOrKeep(TextOf(kUseTexts, r));
    } else if (nKind == kUseSpecialItem) {
        // Every refusal of a special item is looked up as a nickname refusal, because the item
        // code is read on success only. The text is fetched inside the call so that its c_str()
        // stays valid until AnswerChangeNick returns; an unlisted result passes null.
        const char* szId = TextOf(kNickTexts, r);
        ShopScreens::AnswerChangeNick(szId != nullptr ? GetScriptString(szId).c_str() : nullptr);
    } else {
        // Reached for refused record requests and any kind other than the two uses; the cash item
        // count is emptied along with the message.
        g_nCashItemCount = 0;
        ShowMessageOrKeep(TextOf(kOtherTexts, r));
    }
    return 0;
}

// The line holds the result, the equipment text, one text per branch, the inventory, a count and
// then the codes.
int HandleItemExpired(CClientSession* pSession, const char*, int, int, int, int, int) {
    CClientSession& session = *pSession;
    CLineFields fields(session);
    if (fields.Result() != 1) return 0;
    char szEquipment[kEquipTextBytes];
    fields.Text(szEquipment);
    char szBranches[kEquipBranches][kEquipTextBytes];
    for (auto& szBranch : szBranches) fields.Text(szBranch);
    const auto pItems = fields.LongText();
    session.ParseSlotFlags(szEquipment);
    session.ParseItemList(pItems.get(), -1);
    for (int b = 0; b < kEquipBranches; ++b) session.ParseEquipment(szBranches[b], b);

    // The count is the server's: codes past the 50 kept are read and dropped, and the line's end
    // ends the list.
    CGameStateRecords& state = session.gameState;
    const int n = fields.Int();
    // The codes of an earlier notice are replaced, not added to.
    state.expiredCount = 0;
    for (int i = 0; i < n && !fields.AtEnd(); ++i) {
        char szCode[kExpiredCodeBytes];
        fields.Text(szCode);
        if (state.expiredCount < kExpiredCodes)
            std::memcpy(state.expiredCodes[state.expiredCount++], szCode, sizeof szCode);
    }
    // Only the codes the item table knows are named, each by the name of the interface's language.
    const unsigned nCodePage = InterfaceCodePage();
    std::string names;
    for (int i = 0; i < state.expiredCount; ++i) {
        const ItemData* pItem = g_ItemTable.FindItem(state.expiredCodes[i]);
        if (pItem == nullptr) continue;
        // The closing bracket is left to the next name or to the line after the loop: names A and
        // B grow from "[A" to "[A] [B" and end as "[A] [B]". With no known code there are no
        // brackets at all.
        names += names.empty() ? "[" : "] [";
        names += ShownItemName(*pItem, nCodePage);
    }
    if (!names.empty()) names += "]";
    names += GetFixedText(fixed_text::kItemsExpired, nCodePage);
    LobbyScreens::ShowTimedMessage("", names.c_str());
    return 0;
}

int HandleMemberQuery(CClientSession* pSession, const char*, int, int, int, int, int) {
    CClientSession& session = *pSession;
    CLineFields fields(session);
    (void)fields.Result();
    // The question needs a kind and a member index; a line without both asks nothing.
    if (fields.AtEnd()) return 0;
    const int nKind = fields.Int();
    if (fields.AtEnd()) return 0;
    const int nMember = fields.Int();
    // The index comes from the line, so it is checked before it reaches the array.
    if (nMember < 0 || nMember >= kMemberRecords) return 0;
    const CMemberRecord& member = session.memberRecords[nMember];
    std::string text = member.name;
    switch (nKind) {
        case 1:
            text += GetScriptString("m44");
            (void)SessionScreens::ShowConfirm(text.c_str(), GetScriptString("m45").c_str(), MB_OK);
            break;
        case 0:
            text += GetScriptString("m46");
            (void)SessionScreens::ShowConfirm(text.c_str(), GetScriptString("m47").c_str(), MB_OK);
            break;
        case 3: {
            // A question from the own account, or one during a game, is not asked.
            if (g_bLevelLoaded || member.value0 == session.ownSlot.profile.idNumber) break;
            text += GetScriptString("m48");
            // OK is sent as 1 and any other choice as 0.
            const int nChoice =
                SessionScreens::ShowConfirm(text.c_str(), GetScriptString("m45").c_str(), MB_OKCANCEL);
            // The wait ran the main loop: a session ended meanwhile answers nothing.
            if (g_pClientSession != pSession) break;
            (void)session.requests.SendRequest7450(1, 1, nChoice == IDOK ? 1 : 0, member.value1, -1, "NULL");
            break;
        }
        default:
            break;
    }
    return 0;
}
