/*
 * Takes three server answers apart and applies them to the session. Each handler reads its fields
 * through a CLineFields in the order they arrive, starting with a result or flag that decides how
 * the rest is used, then updates the session and shows a script string or fixed text. The reads
 * must keep their order, even for a value that is dropped.
 */
#include "net/handlers/AccountHandlers.h"

#include "engine/script/FixedTexts.h"
#include "engine/script/Script.h"
#include "game/tables/Rank.h"
#include "net/handlers/LineFields.h"
#include "net/services/LobbyScreens.h"
#include "net/services/SessionScreens.h"
#include "net/session/ClientSession.h"

#include <kv/win32/MessageBox.h>

#include <cstdio>
#include <string>

namespace {

// The answers to a typed code that show a text; any other answer shows nothing.
struct CodeText {
    int result;
    int sub;  // only for result 0
    const char* id;
};
constexpr CodeText kCodeTexts[] = {
    {0, 0, "m899_4"}, {0, 1, "m899_5"},  {0, 2, "m899_6"},  {-1, 0, "m897"},   {-2, 0, "m898"},
    {-3, 0, "m899"},  {-5, 0, "m899_2"}, {-6, 0, "m899_1"}, {-7, 0, "m899_3"},
};
// Has no row in the table above: its text is a literal in HandleCodeResult, not a script string.
constexpr int kDbError = -4;

// The equipment answer's refusals; any other result (0 included) shows "m620" and a warning box.
struct EquipText {
    int result;
    const char* id;
};
constexpr EquipText kEquipTexts[] = {{97010, "m41"}, {97080, "m42"}, {97090, "m619"}};

}  // namespace

int HandleCodeResult(CClientSession* pSession, const char*, int, int, int, int, int) {
    CClientSession& session = *pSession;
    CLineFields fields(session);
    // An empty line is no answer; a missing Ridoz field keeps the Ridoz the account has.
    if (fields.AtEnd()) return 0;
    const int r = fields.Result();
    int s = 0;
    if (r == 0) {
        s = fields.Int();
        if (s == 0) {
            if (!fields.AtEnd()) session.ownSlot.ridoz = fields.Int64();
        } else if (s == 1 || s == 2) {
            // Sub-results 1 and 2 both start with the item list; 2 has the slot text behind it, so
            // the list must be read first.
            const auto pItems = fields.LongText();
            session.ParseItemList(pItems.get(), -1);
            if (s == 2) {
                const auto pSlots = fields.LongText();
                session.ParseSlotFlags(pSlots.get());
            }
        }
    }
    std::string text;
    if (r == kDbError) text = " DB ERROR";
    // The sub-result counts just for result 0: 0 with 1 picks "m899_5", 0 with 3 picks nothing,
    // and -5 picks "m899_2" whatever s holds.
    for (const CodeText& c : kCodeTexts)
        if (c.result == r && (r != 0 || c.sub == s)) text = GetScriptString(c.id);
    if (text.empty()) return 0;
    (void)SessionScreens::ShowConfirm(text.c_str(), GetScriptString("m900").c_str(), MB_OK);
    return 0;
}

int HandlePromotion(CClientSession* pSession, const char*, int, int, int, int, int) {
    CClientSession& session = *pSession;
    CLineFields fields(session);
    const int nFlag = fields.Result();
    (void)fields.Int();
    // With a non-zero flag this is the rank itself; with 0 it goes to GetRankFromPoint together
    // with the points.
    const int nValue = fields.Int();
    const int nPoints = fields.Int();
    const int nRidoz = fields.Int();
    char szText[256];
    const std::string strRidoz = std::to_string(nRidoz);
    if (nFlag != 0) {
        // The filled text passes through "%s", so a percent sign in it is not taken as a format,
        // and it is cut at 255 characters.
        std::snprintf(
            szText, sizeof szText, "%s",
            FillTextSlots(GetFixedText(fixed_text::kPromoted), {GetRankName(nValue), strRidoz}).c_str());
    } else {
        int nRank = 0;
        int nStep = 0;
        GetRankFromPoint(nValue, nPoints, nRank, nStep);
        std::snprintf(szText, sizeof szText, "%s",
                      FillTextSlots(GetFixedText(fixed_text::kPayGrade),
                                    {GetRankName(nRank), std::to_string(nStep), strRidoz})
                          .c_str());
    }
    session.ownSlot.exp = nPoints;
    LobbyScreens::ShowTimedMessage(GetFixedText(fixed_text::kCongratulations).c_str(), szText);
    return 0;
}

int HandleEquipResult(CClientSession* pSession, const char*, int, int, int, int, int) {
    CClientSession& session = *pSession;
    CLineFields fields(session);
    const int r = fields.Result();
    // Just these two results bring a branch and its text; result 0 goes on to the message below,
    // result 1 ends in silence.
    if (r == 0 || r == 1) {
        const int nBranch = fields.Int();
        char szText[kEquipTextBytes];
        fields.Text(szText);
        // A branch outside the five changes no text (the reader refuses it).
        session.ParseEquipment(szText, nBranch);
    }
    if (r == 1) return 0;
    const char* szId = nullptr;
    for (const EquipText& e : kEquipTexts)
        if (e.result == r) szId = e.id;
    const std::string text = GetScriptString(szId != nullptr ? szId : "m620");
    SessionScreens::ShowMessageBox(text.c_str());
    // 97080 shows "m42" in the message box and stops there; 0 or an unlisted 5 shows "m620" there
    // and again in the warning box.
    if (szId == nullptr)
        (void)SessionScreens::ShowConfirm(text.c_str(), GetScriptString("m43").c_str(),
                                          MB_OK | MB_ICONWARNING);
    return 0;
}
