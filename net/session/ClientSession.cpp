/*
 * Turns the server's text lists into item records, equipment slots and shop entries, and passes
 * outgoing data to the lobby and peer connections while counting the bytes. The item list has to
 * be parsed before the equipment: an 'I' field is looked up by position in itemRecords, and its
 * slot then points at that record until ReleaseItem breaks the link. Both parsers share m_pFields
 * for the comma split, while m_pParts splits a single position at its dashes. UpdateTimers
 * compares the current second with the times kept in g_NetProgramState, and its network part runs
 * only after the peer session has joined.
 */
#include "net/session/ClientSession.h"

#include "engine/script/FixedTexts.h"
#include "engine/services/GameGlobals.h"
#include "game/tables/ItemTable.h"
#include "game/tables/Tokenizer.h"
#include "net/services/SessionScreens.h"
#include "net/session/EquipGridSteps.h"
#include "net/session/LoginRecord.h"
#include "net/session/NetProgramState.h"
#include "ui/services/LoopTop.h"

#include <kv/win32/Message.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CClientSession* g_pClientSession = nullptr;

// The pointer is cleared before Reset, so a second call, even one made while Reset runs, finds
// null and returns, and the delete is queued once per session.
void DeleteClientSession() {
    CClientSession* const pSession = g_pClientSession;
    if (pSession == nullptr) return;
    g_pClientSession = nullptr;
    pSession->Reset();
    RunAtLoopTop([pSession] { delete pSession; });
}
// ParseShopRecords refills this from the front. Only the first g_nCashItemCount entries belong to
// the latest answer; those behind them may still hold older data.
CCashItemEntry g_CashItemEntries[kCashItemCapacity];
int g_nCashItemCount = 0;

namespace {

// Contains every code used in kBranchDefaults. A code added there must be added here too, or
// ParseEquipment marks a slot holding it as not default.
constexpr const char* kDefaultCodes[] = {"DA02", "DB01", "DC02", "DF01", "DG05",
                                         "DJ01", "DL01", "DN01", "DQ01", "DR01"};
// One row per branch; the column is the slot, 0 to 3.
constexpr const char* kBranchDefaults[kEquipBranches][4] = {{"DA02", "DB01", "DF01", "DR01"},
                                                            {"DA02", "DB01", "DF01", "DQ01"},
                                                            {"DA02", "DB01", "DG05", "DN01"},
                                                            {"DA02", "DB01", "DC02", "DN01"},
                                                            {"DA02", "DB01", "DJ01", "DL01"}};

bool IsDefaultCode(const char* szCode) {
    for (const char* c : kDefaultCodes)
        if (std::strcmp(c, szCode) == 0) return true;
    return false;
}

// A field's number: leading digits with an optional sign, 0 when there are none; clamped to int.
int FieldNumber(const char* sz) {
    if (sz == nullptr) return 0;
    errno = 0;
    // strtoll saturates on overflow, so the clamp below also holds for very long numbers: "12x"
    // gives 12, "" gives 0 and "3000000000" gives INT_MAX.
    const long long n = std::strtoll(sz, nullptr, 10);
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
}

template <std::size_t N>
void CopyText(char (&out)[N], const char* sz) {
    // snprintf cuts the text to N - 1 characters and still terminates it; a null pointer becomes
    // an empty text.
    std::snprintf(out, N, "%s", sz != nullptr ? sz : "");
}

// Exactly eight digits YYMMDDHH.
void ReadExpiry(const char* sz, CItemTime& t) {
    // Malformed text leaves t untouched, so a new record keeps its initial expiry.
    if (sz == nullptr || std::strlen(sz) != 8) return;
    for (int i = 0; i < 8; ++i)
        if (sz[i] < '0' || sz[i] > '9') return;
    // Reads two digits starting at i: "25123118" becomes year 2025, month 12, day 31, hour 18.
    auto two = [&](int i) { return static_cast<int16_t>((sz[i] - '0') * 10 + (sz[i + 1] - '0')); };
    t.year = static_cast<int16_t>(2000 + two(0));
    t.month = two(2);
    t.day = two(4);
    t.hour = two(6);
}

}  // namespace

// g_ItemTable should be loaded before a session is built: a default code it cannot find leaves
// that default slot empty.
CClientSession::CClientSession()
    : m_pFields(std::make_unique<CTokenizer>()), m_pParts(std::make_unique<CTokenizer>()) {
    lobby.session = this;
    peers.session = this;
    requests.SetSession(this);
    (void)m_pFields->SetDelimiter(",");
    (void)m_pParts->SetDelimiter("-");
    InitDefaultEquipment();
}

// Goes through ReleaseItem so that slots let go of each record before it is freed.
CClientSession::~CClientSession() {
    for (int p = 0; p < kItemPositions; ++p) ReleaseItem(p);
}

bool CClientSession::SetServer(const char* szHost, short nPort, HWND hWnd) {
    KV_ASSERT_THREAD(thread);
    (void)StartWinSockOnce();
    CopyText(serverHost, szHost);
    serverPort = nPort;
    window = hWnd;
    return true;
}

void CClientSession::SetPoint(int nPoint) {
    ownSlot.statKept = nPoint;
}

// Item records, equipment, the own slot and the window handle are not touched here; ParseItemList
// and ParseEquipment replace the first two when new lists come.
void CClientSession::Reset() {
    KV_ASSERT_THREAD(thread);
    serverName[0] = '\0';
    pingMs = 0;
    disconnectHandled = 0;
    loginNoticeShown = 0;
    serverStatus = 0;
    serverIndex = 0;
    specialServer = 0;
    accountGrade = 0;
    channelKind = 0;
    offlineMode = 0;
    noPeer = 0;
    joinAttempts = 0;
    roomListPage = 0;
    roomListOrdered = 0;
    roomListBackwards = 0;
    slowPingCount = 0;
    observer = 0;
    premiumFlag = 0;
    hasLoginError = 0;
    lastErrorText[0] = '\0';
    bonusRate1 = 0.0f;
    bonusRate2 = 0.0f;
    serverHost[0] = '\0';
    serverPort = 0;
    for (CMemberRecord& member : memberRecords) member = CMemberRecord{};
    gameState = CGameStateRecords{};
    lobby.Close();
    // Also clears joined, so UpdateTimers stops before its network work until a new join answer is
    // accepted.
    peers.Close();
    SessionScreens::ClearRoundClock();
    g_bLobbyConnectStarted = false;
}

void CClientSession::SetRoom(int nRoom, int nSlotIndex, int nValue) {
    ownSlot.roomNumber = nRoom;
    ownSlot.slotIndex = nSlotIndex;
    room.roomNumber = nRoom;
    room.roomValue = nValue;
    room.roomFlag = 1;
    if (nRoom != 999) {
        peers.m_nRoom = static_cast<int16_t>(nRoom);
        peers.m_nOwnIndex = static_cast<int16_t>(nSlotIndex);
    }
}

// The slot index of -1 fails the range test in UpdateTimers, which stops the heartbeat; pings and
// address packets depend only on joined and go on. The room record keeps its values.
void CClientSession::LeaveRoom() {
    ownSlot.roomNumber = -1;
    ownSlot.slotIndex = -1;
    peers.m_nRoom = -1;
    peers.m_nOwnIndex = -1;
}

// Only a negative result is a failure; 0 counts as success and adds nothing.
bool CClientSession::SendText(char* szLine, int nLength) {
    KV_ASSERT_THREAD(thread);
    const int n = lobby.SendData(szLine, nLength);
    if (n < 0) return false;
    tcpBytesSent += n;
    bytesSent += n;
    return true;
}

// Sender id, room and index come from the peer session, so SetRoom must have run for the packet to
// carry the current room.
bool CClientSession::SendBinary(char* pPayload, int nLength, int nCommand, int nKind) {
    KV_ASSERT_THREAD(thread);
    const int n = peers.SendToPeers(pPayload, nLength, nCommand, peers.m_nOwnId, peers.m_nRoom,
                                    peers.m_nOwnIndex, nullptr, nKind);
    if (n < 0) return false;
    udpBytesSent += n;
    bytesSent += n;
    return true;
}

// Each timer remembers the second it last ran, so several calls within one second do the work
// once. The differences are unsigned.
bool CClientSession::UpdateTimers(DWORD nNow) {
    KV_ASSERT_THREAD(thread);
    CNetProgramState& t = g_NetProgramState;
    // The training room's respawn is local: a room started without a server never joins a peer
    // host, and its soldier must still come back.
    if (offlineMode != 0 && nNow != t.lastRespawn) {
        requests.UpdateRespawn(nNow);
        requests.UpdateOfflineCharges(nNow);
        t.lastRespawn = nNow;
    }
    if (!peers.joined) return false;
    // The time is stored only when the send succeeded, so a failed heartbeat is tried again on the
    // next call, even within the same second.
    if (nNow != t.lastHeartbeat && ownSlot.slotIndex >= 0 && ownSlot.slotIndex < room.playerLimit &&
        requests.SendHeartbeat())
        t.lastHeartbeat = nNow;
    // With the last ping at second 100 the next is due at 110; a failed one is retried on each
    // call until it succeeds.
    if (nNow - t.lastPing >= kPingSeconds && requests.SendPing()) t.lastPing = nNow;
    if (nNow - t.lastAddress >= kAddressSeconds) {
        (void)requests.SendPeerAddress();
        // Unlike the ping, this is stored whatever the send returned, so a failed address packet
        // waits for the next interval.
        t.lastAddress = nNow;
    }
    // The test is strictly greater: counted from second 0, the message comes at 3601, not 3600,
    // and then repeats at the same spacing.
    if (nNow - t.lastHourMessage > kHourSeconds) {
        AddSystemMessage(GetFixedText(fixed_text::kPlayedOneHour).c_str());
        t.lastHourMessage = nNow;
    }
    if (nNow - t.lastThreeHourMessage > kThreeHourSeconds) {
        AddSystemMessage(GetFixedText(fixed_text::kPlayedThreeHours).c_str());
        t.lastThreeHourMessage = nNow;
    }
    if (nNow - t.lastTenHourMessage > kTenHourSeconds) {
        AddSystemMessage(GetFixedText(fixed_text::kPlayedTenHours).c_str());
        // Stored before the close request, which is only posted: the window handles it later from
        // its message queue, after this call has returned.
        t.lastTenHourMessage = nNow;
        (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
    }
    return false;
}

bool CClientSession::AddTcpReceived(int nCount) {
    tcpBytesReceived += nCount;
    bytesReceived += nCount;
    return true;
}

bool CClientSession::AddUdpReceived(int nCount) {
    udpBytesReceived += nCount;
    bytesReceived += nCount;
    return true;
}

// The pointer p walks through the text, each read returning where the next one starts. The loops
// stop at the end of the text, so a count larger than the data does no harm to the records already
// read.
void CClientSession::ParseShopRecords(const char* szText) {
    const char* p = szText != nullptr ? szText : "";
    auto more = [&] { return p != nullptr && *p != '\0'; };
    int nCount = 0;
    p = listPacket.ReadInt(p, nCount);
    // Cleared before the count is checked, so an answer with no records empties the shop list.
    g_nCashItemCount = 0;
    if (nCount < 1) return;
    CCashItemEntry dropped;
    for (int r = 0; r < nCount && more(); ++r) {
        // Records past the capacity are still read, into a throwaway entry, which keeps array
        // writes in bounds.
        CCashItemEntry& rec = r < kCashItemCapacity ? g_CashItemEntries[r] : dropped;
        rec = CCashItemEntry{};
        for (int& v : rec.head) p = listPacket.ReadInt(p, v);
        p = listPacket.ReadString(p, rec.text);
        for (int& v : rec.values) p = listPacket.ReadInt(p, v);
        // Used uncapped, because p must move past every group before the next record can be read.
        // With 7 groups, 0 to 4 are stored and 5 and 6 go to scratch.
        const int nGroups = rec.values[6];
        for (int g = 0; g < nGroups && more(); ++g) {
            int scratch[4] = {};
            int(&group)[4] = g < kCashPeriods ? rec.groups[g] : scratch;
            for (int& v : group) p = listPacket.ReadInt(p, v);
        }
        // Raised record by record, so a text that ends early counts only the records reached; an
        // announced 150 ends at 100.
        if (r < kCashItemCapacity) g_nCashItemCount = r + 1;
    }
}

// Clears the record's equipped mark for this branch only, then the slot. equipmentIsDefault is
// left to the caller.
void CClientSession::EmptySlot(int nBranch, int nSlot) {
    CEquipSlot& slot = equipment[nBranch][nSlot];
    if (slot.owned != nullptr) slot.owned->equippedIn[nBranch] = 0;
    slot = CEquipSlot{};
}

// defaultItems and ownedItems also point at records but are not cleaned here; ParseItemList clears
// them before its first release.
void CClientSession::ReleaseItem(int nPosition) {
    CAccountItem* pRecord = itemRecords[nPosition].get();
    if (pRecord == nullptr) return;
    // No equipment slot may keep pointing at a record that goes away.
    for (int b = 0; b < kEquipBranches; ++b)
        for (int s = 0; s < kEquipSlots; ++s)
            if (equipment[b][s].owned == pRecord) EmptySlot(b, s);
    itemRecords[nPosition].reset();
}

void CClientSession::ParseItemList(const char* szText, int nSkip) {
    KV_ASSERT_THREAD(thread);
    CopyText(itemListText, szText);
    CTokenizer& fields = *m_pFields;
    // On a null result the earlier records, listings and bonus rates all stay as they were.
    if (fields.Split(itemListText) == nullptr) return;
    const int nPositions = fields.GetCount();
    itemRecordCount = 0;
    bonusRate1 = 0.0f;
    bonusRate2 = 0.0f;
    defaultItemCount = 0;
    ownedItemCount = 0;
    for (auto& p : defaultItems) p = nullptr;
    for (auto& p : ownedItems) p = nullptr;
    // Records behind the new list's last position belong to no position any more.
    for (int p = nPositions; p < kItemPositions; ++p) ReleaseItem(p);

    // A second tokenizer is needed because the comma split in fields is still being walked while
    // each position is split.
    CTokenizer& parts = *m_pParts;
    for (int p = 0; p < nPositions; ++p) {
        const char* szPosition = fields.GetField(p);
        // '^' marks an empty position.
        if (p == nSkip || szPosition[0] == '^') {
            ReleaseItem(p);
            continue;
        }
        if (parts.Split(szPosition) == nullptr) continue;
        // Missing parts read as "", which FieldNumber turns into 0 and ReadExpiry ignores, so
        // short positions are accepted.
        auto field = [&](int i) -> const char* { return i < parts.GetCount() ? parts.GetField(i) : ""; };
        const ItemData* pItem = g_ItemTable.FindItem(field(0));
        if (pItem == nullptr) continue;  // the position keeps what it held

        // Must come before the new record is stored: the assignment below frees the old one, and
        // slots could still point at it. Slots emptied here stay empty until ParseEquipment fills
        // them again.
        ReleaseItem(p);
        auto pRecord = std::make_unique<CAccountItem>();
        pRecord->item = pItem;
        pRecord->kind = static_cast<BYTE>(FieldNumber(field(1)));
        int nNext = 0;
        // Kind 9 carries no amount, so its expiry is part 2 and the branch numbers start at part
        // 3. Other kinds have the amount in part 2, the expiry in part 3 and the branch numbers
        // from part 4.
        if (pRecord->kind == 9) {
            ReadExpiry(field(2), pRecord->expiry);
            nNext = 3;
        } else {
            pRecord->amount = static_cast<BYTE>(FieldNumber(field(2)));
            ReadExpiry(field(3), pRecord->expiry);
            nNext = 4;
        }
        pRecord->expiryCopy = pRecord->expiry;
        for (int b = 0; b < kEquipBranches; ++b) {
            pRecord->slots[b][0] = b;
            pRecord->slots[b][1] = FieldNumber(field(nNext + b));
        }
        // These follow the five branch numbers: with nNext at 4 they are parts 9 and 10.
        if (pRecord->kind == 2 || pRecord->kind == 3) {
            pRecord->extra1 = FieldNumber(field(nNext + 5));
            pRecord->extra2 = FieldNumber(field(nNext + 6));
        }
        itemRecords[p] = std::move(pRecord);
        ++itemRecordCount;

        // pRecord is null after the move, so the listed pointer is taken from the array that now
        // owns the record.
        const CAccountItem* pListed = itemRecords[p].get();
        const char* szCode = pItem->Code;
        // Codes starting with 'D' go to the default listing, the rest to the owned one. A full
        // listing skips the item, but its record stays in itemRecords.
        if (szCode[0] == 'D') {
            if (defaultItemCount < kListedItems) defaultItems[defaultItemCount++] = pListed;
        } else {
            if (ownedItemCount < kListedItems) ownedItems[ownedItemCount++] = pListed;
            // Rates add up over all positions, even for items the full listing skipped: CD01 and
            // CD02 together give 0.5.
            if (std::strcmp(szCode, "CD01") == 0) bonusRate1 += 0.3f;
            if (std::strcmp(szCode, "CD02") == 0) bonusRate1 += 0.2f;
            if (std::strcmp(szCode, "CE01") == 0) bonusRate2 += 0.2f;
            if (std::strcmp(szCode, "CE02") == 0) bonusRate2 += 0.3f;
        }
    }
}

// Changes only the slots the text names. With "^,I12,S" slot 0 is emptied, slot 1 takes the item
// at position 12, slot 2 stays as it is and slots 3 to 7 are not touched.
void CClientSession::ParseEquipment(const char* szText, int nBranch) {
    KV_ASSERT_THREAD(thread);
    if (nBranch < 0 || nBranch >= kEquipBranches) return;
    CopyText(equipmentText[nBranch], szText);
    CTokenizer& fields = *m_pFields;
    if (fields.Split(equipmentText[nBranch]) == nullptr) return;
    const int nFields = fields.GetCount() < kEquipSlots ? fields.GetCount() : kEquipSlots;
    for (int s = 0; s < nFields; ++s) {
        const char* szField = fields.GetField(s);
        CEquipSlot& slot = equipment[nBranch][s];
        BYTE& isDefault = equipmentIsDefault[nBranch][s];
        const bool bDefaultGrid = defaultEquipment[nBranch][s].used != 0;
        switch (szField[0]) {
            case '^':
                // Must be tested before EmptySlot, which clears used.
                if (slot.used && bDefaultGrid) isDefault = 0;
                EmptySlot(nBranch, s);
                break;
            case 'D': {
                const ItemData* pItem = g_ItemTable.FindItem(szField);
                // Emptied before the lookup result is checked, so an unknown code leaves an empty
                // slot.
                EmptySlot(nBranch, s);
                if (pItem == nullptr) break;
                slot.used = 1;
                slot.kind = 'D';
                slot.detail = pItem->HeadNumber;
                slot.item = pItem;
                CopyText(slot.code, pItem->Code);
                // A 'D' item outside kDefaultCodes can be equipped too, but is not marked as
                // default.
                isDefault = IsDefaultCode(pItem->Code) ? 1 : 0;
                break;
            }
            case 'I': {
                // A position of the item list: digits only, 0 to 49.
                const char* pDigits = szField + 1;
                // Stays -1 unless the digits are valid: "I7" gives 7, "Ix" and "I123" stay -1, and
                // "I50" parses but fails the range test below. All but the first empty the slot.
                int n = -1;
                if (*pDigits != '\0' && std::strspn(pDigits, "0123456789") == std::strlen(pDigits) &&
                    std::strlen(pDigits) <= 2)
                    n = std::atoi(pDigits);
                CAccountItem* pRecord = n >= 0 && n < kItemPositions ? itemRecords[n].get() : nullptr;
                if (pRecord == nullptr) {
                    EmptySlot(nBranch, s);
                    break;
                }
                if (pRecord->item == nullptr) {
                    if (slot.owned != nullptr) slot.owned->equippedIn[nBranch] = 0;
                    slot.used = 0;
                    if (bDefaultGrid) isDefault = 0;
                    break;
                }
                // Runs before the equipped mark is set below, so equipping the record the slot
                // already holds still ends with the mark at 1.
                EmptySlot(nBranch, s);
                slot.used = 1;
                slot.kind = 'I';
                // For 'I' slots detail is the item position; for 'D' slots it is the item's
                // HeadNumber.
                slot.detail = static_cast<BYTE>(n);
                slot.item = pRecord->item;
                // A borrowed pointer: itemRecords owns the record, and ReleaseItem empties this
                // slot before freeing it.
                slot.owned = pRecord;
                // Stores the field itself, such as "I12", not the item's code; searches by code
                // therefore have to go through slot.item.
                CopyText(slot.code, szField);
                pRecord->equippedIn[nBranch] = 1;
                isDefault = 0;
                break;
            }
            // Keeps the slot and its default mark unchanged.
            case 'S':
                break;
            default:
                EmptySlot(nBranch, s);
                break;
        }
    }
}

void CClientSession::ParseSlotFlags(const char* szText) {
    CopyText(slotOpenText, szText);
    // Set before the split, so a text that cannot be split leaves just the first four open.
    // "T,F,T" opens 4 and 6 and leaves 5 and 7 closed.
    for (int i = 0; i < kEquipSlots; ++i) slotOpen[i] = i < 4 ? 1 : 0;
    CTokenizer& fields = *m_pFields;
    if (fields.Split(slotOpenText) == nullptr) return;
    for (int k = 0; k < 4 && k < fields.GetCount(); ++k)
        slotOpen[4 + k] = std::strcmp(fields.GetField(k), "T") == 0 ? 1 : 0;
}

// The defaults go only into defaultEquipment, whose used flags ParseEquipment consults when a slot
// is emptied; equipment itself waits for the server's text.
void CClientSession::InitDefaultEquipment() {
    for (int b = 0; b < kEquipBranches; ++b) {
        for (int s = 0; s < kEquipSlots; ++s) {
            defaultEquipment[b][s] = CEquipSlot{};
            EmptySlot(b, s);
        }
        for (int s = 0; s < 4; ++s) {
            const ItemData* pItem = g_ItemTable.FindItem(kBranchDefaults[b][s]);
            if (pItem == nullptr) continue;
            CEquipSlot& slot = defaultEquipment[b][s];
            slot.used = 1;
            slot.kind = 'D';
            slot.detail = pItem->HeadNumber;
            slot.item = pItem;
            CopyText(slot.code, pItem->Code);
        }
    }
}

// Searches the branch the equipment grid currently shows, or branch 0 without a grid, so the
// answer can change when the player switches branches.
int CClientSession::FindEquipSlotByCode(const char* szCode) const {
    if (szCode == nullptr) return -1;
    const int b = CurrentEquipBranch();
    if (b < 0 || b >= kEquipBranches) return -1;
    for (int s = 0; s < kEquipSlots; ++s) {
        const CEquipSlot& slot = equipment[b][s];
        if (slot.used && slot.item != nullptr && std::strcmp(slot.item->Code, szCode) == 0) return s;
    }
    return -1;
}

// The returned position is the same number an 'I' equipment field uses.
int CClientSession::FindAccountItem(const char* szCode) const {
    if (szCode == nullptr) return -1;
    // Every position: the list may have empty positions before an owned item.
    for (int p = 0; p < kItemPositions; ++p) {
        const CAccountItem* pRecord = itemRecords[p].get();
        if (pRecord != nullptr && pRecord->item != nullptr && std::strcmp(pRecord->item->Code, szCode) == 0)
            return p;
    }
    return -1;
}

bool CClientSession::HasEquippedItem(int nBranch, int nSlot) const {
    // The range tests come first, so an index outside the grid gives false without reading the
    // array.
    return nBranch >= 0 && nBranch < kEquipBranches && nSlot >= 0 && nSlot < kEquipSlots &&
           equipment[nBranch][nSlot].used != 0;
}
