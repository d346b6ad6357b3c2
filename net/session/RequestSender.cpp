/*
 * Turns game requests into text lines for the server and binary packets for the room, and hands
 * received packets to the session's packet table. A text request opens a CRequestLine on the
 * session's outgoing line record, appends its fields in wire order and leaves through SendText;
 * one refused field stops the whole line. Room packets are packed in the peer session's writer and
 * leave through SendBinary. The builders reuse the same record and writer, so one has to finish
 * before the next begins. Without a session the public calls here do nothing and return false, or
 * -1 from DispatchPacket.
 */
#include "net/session/RequestSender.h"

#include "engine/script/FixedTexts.h"
#include "net/keys/SessionKeys.h"
#include "net/services/RoomServices.h"
#include "net/session/ClientSession.h"
#include "net/session/ItemListOwnEntry.h"
#include "net/session/LoginRecord.h"

#include <kv/win32/Time.h>

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

// The session pointer is borrowed, so there is nothing to release here.
CRequestSender::~CRequestSender() = default;

int CRequestSender::DispatchPacket(const char* pData, int nLength, int nOpcode, int nSenderId, int nRoom,
                                   int nSenderIndex, int nExtra, int nDeliveryKind) {
    if (session == nullptr) return -1;
    // The mask also undoes sign extension: 0x8100 held in an int16 arrives as 0xFFFF8100 and is
    // looked up as 0x8100. The lookup comes before the copy and the counters, so an unknown opcode
    // leaves both untouched.
    const int nRow = session->serverPackets.Find(nOpcode & 0xFFFF);
    if (nRow < 0) return nRow;
    // A null pData is accepted only with length 0; the copy below then skips memmove and the line
    // becomes an empty text.
    if (nLength < 0 || (nLength > 0 && pData == nullptr)) return -1;
    if (nDeliveryKind == kDeliveryLine) {
        // Record 0 is the receiving line and record 1 the outgoing one, so a line that arrives
        // does not overwrite a request line.
        CLineRecord& line = *session->lobby.m_lineRecords[0];
        // The line and its terminating zero must fit the receiving buffer; a longer one is refused.
        if (nLength >= kTextLineBytes) return -1;
        // memmove rather than memcpy, so pData may point into the receiving line itself.
        if (nLength > 0) std::memmove(line.m_szText, pData, static_cast<std::size_t>(nLength));
        line.m_szText[nLength] = '\0';
        (void)line.m_packet.ReadInt(line.m_szText, line.m_nFirstValue);
        (void)session->AddTcpReceived(nLength);
    } else if (nDeliveryKind == kDeliveryPeer) {
        (void)session->AddUdpReceived(nLength);
    }
    // The row is given the caller's pData and length, not the copy in the line record, and its
    // result is returned unchanged.
    return session->serverPackets.Call(nRow, session, pData, nLength, nSenderId, nRoom, nSenderIndex, nExtra);
}

// Writes outgoing record 1 directly, without CRequestLine and its guard, so it must not be called
// while a request line is being built.
bool CRequestSender::SendHello() {
    if (session == nullptr) return false;
    CLineRecord& out = *session->lobby.m_lineRecords[1];
    // AppendText escapes its text in place, so the constant token is first copied, with its
    // terminating zero, into a writable array.
    char szToken[sizeof kHelloToken];
    std::memcpy(szToken, kHelloToken, sizeof kHelloToken);
    (void)out.m_packet.Begin(out.m_szText, 0x6100);
    (void)out.m_packet.AppendText(out.m_szText, szToken);
    (void)out.m_packet.AppendInt(out.m_szText, 1);
    (void)out.m_packet.End(out.m_szText);
    return session->SendText(out.m_szText, static_cast<int>(std::strlen(out.m_szText)));
}

// Like SendHello, this fills record 1 without the guard. The clock goes out as an unsigned field
// because timeGetTime uses all 32 bits and starts again from 0 after about 49.7 days.
bool CRequestSender::SendPing() {
    if (session == nullptr) return false;
    CLineRecord& out = *session->lobby.m_lineRecords[1];
    (void)out.m_packet.Begin(out.m_szText, 0x6400);
    (void)out.m_packet.AppendUInt(out.m_szText, static_cast<unsigned>(timeGetTime()));
    (void)out.m_packet.End(out.m_szText);
    return session->SendText(out.m_szText, static_cast<int>(std::strlen(out.m_szText)));
}

bool CRequestSender::SendHeartbeat() {
    if (session == nullptr) return false;
    CPacketWriter& w = *session->peers.m_pWriter;
    (void)w.Begin();
    // Finish directly after Begin closes a packet with no blocks; m_nPosition is read only after
    // Finish so that it is the final length.
    w.Finish();
    return session->SendBinary(reinterpret_cast<char*>(w.m_buffer), w.m_nPosition, 0x3000, 2);
}

bool CRequestSender::SendPeerAddress() {
    if (session == nullptr || session->noPeer) return false;
    CGamePeerSession& peers = session->peers;
    if (peers.m_socket == winsock::INVALID_SOCKET) return true;
    // The address as the socket layer stores it: family (little-endian int16), port and address
    // in network byte order, eight zeros.
    char payload[16] = {};
    // The port and the address are copied as raw bytes because a sockaddr_in already holds them in
    // network byte order. Only the family is split by hand: AF_INET is 2, giving the bytes 2, 0.
    const auto& own = peers.m_localAddress;
    payload[0] = static_cast<char>(AF_INET & 0xFF);
    payload[1] = static_cast<char>((AF_INET >> 8) & 0xFF);
    std::memcpy(payload + 2, &own.sin_port, 2);
    std::memcpy(payload + 4, &own.sin_addr.s_addr, 4);
    const winsock::sockaddr_in host = peers.m_hostAddress;
    // SendToPeers scrambles the payload in place, which is why it is a local array. Passing the
    // host's address makes this one direct send instead of a round over the member table.
    const int n = peers.SendToPeers(payload, sizeof payload, 0x2100, peers.m_nOwnId, peers.m_nRoom,
                                    peers.m_nOwnIndex, &host, 2);
    // SendToPeers returns the send's result plus 28. A whole frame is 28 header bytes and 16
    // payload bytes, so success is 44 + 28 = 72, which is 16 + 56. A failed send gives -1 + 28 =
    // 27 and so returns false.
    return n == static_cast<int>(sizeof payload) + 56;
}

// ---- text requests ----

namespace {

// Builders share one line buffer and one payload writer: one may not start inside another.
class CBuilderGuard {
public:
    // The flag is a plain bool and not a counter: an inner guard would clear it while the outer
    // builder was still writing. The assert exists only in builds without NDEBUG.
    explicit CBuilderGuard(CRequestSender& sender) : m_sender(sender) {
        assert(!m_sender.building && "request builders must not be nested");
        m_sender.building = true;
    }
    // Runs on every way out of a builder, early returns included, so a refused request does not
    // leave the flag set.
    ~CBuilderGuard() { m_sender.building = false; }
    // A copied guard would clear the flag a second time, possibly during a later builder's work.
    CBuilderGuard(const CBuilderGuard&) = delete;
    CBuilderGuard& operator=(const CBuilderGuard&) = delete;

private:
    CRequestSender& m_sender;
};

// One request line in the session's outgoing line record. Texts are copied into a bounded local
// buffer before the escaping changes them; a text that is too long for its field or a line that
// does not fit refuses the whole request.
class CRequestLine {
public:
    // The guard is a member and is therefore set before Begin touches the shared record. It lasts
    // as long as the line object: to the end of the full expression for a chained temporary, to
    // the end of the scope for a named line.
    CRequestLine(CClientSession& session, int nOpcode)
        : m_session(session), m_out(*session.lobby.m_lineRecords[1]), m_guard(session.requests) {
        KV_ASSERT_THREAD(session.thread);
        (void)m_out.m_packet.Begin(m_out.m_szText, nOpcode);
    }
    CRequestLine& Int(int n) {
        // A failed append only sets m_bRefused, and nothing clears it again. That lets callers
        // chain fields without checking each one, since Send refuses the line at the end.
        if (m_out.m_packet.AppendInt(m_out.m_szText, n) != 0) m_bRefused = true;
        return *this;
    }
    CRequestLine& Short(int16_t n) { return Int(n); }
    CRequestLine& UInt(unsigned n) {
        if (m_out.m_packet.AppendUInt(m_out.m_szText, n) != 0) m_bRefused = true;
        return *this;
    }
    CRequestLine& Int64(int64_t n) {
        if (m_out.m_packet.AppendInt64(m_out.m_szText, n) != 0) m_bRefused = true;
        return *this;
    }
    CRequestLine& Float(float f) {
        if (m_out.m_packet.AppendFloat(m_out.m_szText, f) != 0) m_bRefused = true;
        return *this;
    }
    CRequestLine& Char(char c) {
        if (m_out.m_packet.AppendChar(m_out.m_szText, c) != 0) m_bRefused = true;
        return *this;
    }
    // The text as it is (an empty one writes no field).
    CRequestLine& Text(const char* sz) {
        const char* p = sz != nullptr ? sz : "";
        // strnlen stops at the size of the copy, so a text with no terminator in that range gives
        // n == sizeof m_szCopy and is refused. The longest text accepted is one byte shorter,
        // which leaves room for the zero copied by n + 1.
        const std::size_t n = strnlen(p, sizeof m_szCopy);
        if (n >= sizeof m_szCopy) {
            m_bRefused = true;
            return *this;
        }
        std::memcpy(m_szCopy, p, n + 1);
        if (m_out.m_packet.AppendText(m_out.m_szText, m_szCopy) != 0) m_bRefused = true;
        return *this;
    }
    // "NULL" for a missing or empty text.
    CRequestLine& TextOrNull(const char* sz) { return Text(sz != nullptr && *sz != '\0' ? sz : "NULL"); }
    bool Send() {
        // A refused line is not even closed with End, and nothing is sent. The half-written record
        // needs no cleaning because the next request starts it again with Begin.
        if (m_bRefused || m_out.m_packet.End(m_out.m_szText) != 0) return false;
        // The length is measured after End, so whatever End adds to the line is counted.
        return m_session.SendText(m_out.m_szText, static_cast<int>(std::strlen(m_out.m_szText)));
    }

private:
    CClientSession& m_session;
    CLineRecord& m_out;
    // Has to stay declared among the members so that its lifetime equals the line's; a guard local
    // to the constructor would be released before the first field.
    CBuilderGuard m_guard;
    char m_szCopy[kTextLineBytes];
    bool m_bRefused = false;
};

// Under the request limit (a missing text counts as empty).
bool FitsLimit(const char* sz) {
    // The limit itself is excluded: 99 characters pass and 100 do not. At most 100 bytes are read,
    // even from a text without a terminator.
    return sz == nullptr || strnlen(sz, kRequestTextLimit) < static_cast<std::size_t>(kRequestTextLimit);
}

bool FitsItemCode(const char* sz) {
    // Here the limit is included: 4 characters pass. Scanning one byte further is what tells a
    // code of 4 from a longer one, as 5 characters give 5 > 4.
    return sz == nullptr || strnlen(sz, kItemCodeLimit + 1) <= static_cast<std::size_t>(kItemCodeLimit);
}

}  // namespace

bool CRequestSender::SendQuit(int nReason) {
    if (session == nullptr) return false;
    return CRequestLine(*session, 0x6000).Int(nReason).Send();
}

bool CRequestSender::SendLogin(int a, int b, const char* szAccount, const char* szNickname, int16_t c,
                               int16_t d, int16_t e, int16_t f, int g, int h, int l, const char* szExtra,
                               int64_t nValue64) {
    if (session == nullptr) return false;
    if (!FitsLimit(szAccount) || !FitsLimit(szNickname) || !FitsLimit(szExtra)) return false;
    // Stored before the line is built, so the profile keeps the new account even when the request
    // is then refused or SendText fails. snprintf cuts it to the profile's field.
    std::snprintf(session->ownSlot.profile.account, sizeof session->ownSlot.profile.account, "%s",
                  szAccount != nullptr ? szAccount : "");
    // An extra of one character counts as missing and goes as "NULL", the same as an empty or null
    // one.
    const bool bExtra = szExtra != nullptr && std::strlen(szExtra) >= 2;
    // An empty account or nickname goes as "NULL": written as nothing, it would shift every
    // later field of the line onto the wrong meaning.
    return CRequestLine(*session, 0x6200)
        .Int(a)
        .Int(b)
        .TextOrNull(szAccount)
        .TextOrNull(szNickname)
        .Short(c)
        .Short(d)
        .Short(e)
        .Short(f)
        .Int(g)
        .Int(h)
        .Int(l)
        .Text(bExtra ? szExtra : "NULL")
        .Int64(nValue64)
        .Text(kLoginToken)
        .Send();
}

bool CRequestSender::SendEnterChannel(int nChannel) {
    if (session == nullptr) return false;
    return CRequestLine(*session, 0x7001).Int(nChannel).Send();
}

bool CRequestSender::RequestUserList(int nPage) {
    if (session == nullptr) return false;
    return CRequestLine(*session, 0x7100).Int(nPage).Send();
}

bool CRequestSender::RequestRoomList(int nPage, int nFilterA, int nFilterB) {
    if (session == nullptr) return false;
    // Only the low byte of each filter travels, so a filter of -1 goes out as 255.
    return CRequestLine(*session, 0x7200).Int(nPage).Int(nFilterA & 0xFF).Int(nFilterB & 0xFF).Send();
}

bool CRequestSender::SendJoinRoom(int nRoomNumber, const char* szPassword) {
    if (session == nullptr || !FitsLimit(szPassword)) return false;
    return CRequestLine(*session, 0x7310).Int(nRoomNumber).TextOrNull(szPassword).Send();
}

bool CRequestSender::SendQuickJoin() {
    if (session == nullptr) return false;
    return CRequestLine(*session, 0x7320).Send();
}

bool CRequestSender::SendRoomEntry(int nEnter, int nRoomNumber, const char* szPassword) {
    if (session == nullptr || !FitsLimit(szPassword)) return false;
    return CRequestLine(*session, 0x7330).Int(nEnter & 0xFF).Int(nRoomNumber).TextOrNull(szPassword).Send();
}

bool CRequestSender::SendKickPlayer(int nSlot) {
    if (session == nullptr) return false;
    return CRequestLine(*session, 0x7341).Int(nSlot).Send();
}

bool CRequestSender::SendInvite(const char* szName, const char* szText) {
    // Empty texts are refused rather than sent because Text writes no field for them, and the
    // message would then stand in the name's place.
    if (session == nullptr || szName == nullptr || szText == nullptr || *szName == '\0' || *szText == '\0')
        return false;
    if (!FitsLimit(szName) || !FitsLimit(szText)) return false;
    return CRequestLine(*session, 0x7350).Text(szName).Text(szText).Send();
}

bool CRequestSender::SendChat(int nKind, const char* szWhisperName, const char* szMessage) {
    if (session == nullptr || szMessage == nullptr || *szMessage == '\0' || !FitsLimit(szMessage))
        return false;
    // An unusable name does not refuse the request: 12 characters are sent as they are, 13 are
    // replaced by "NULL" and the message still goes out. The test does not look at nKind, so a
    // valid name is sent with other kinds too.
    const bool bName =
        szWhisperName != nullptr && *szWhisperName != '\0' &&
        strnlen(szWhisperName, kWhisperNameLimit + 1) <= static_cast<std::size_t>(kWhisperNameLimit);
    return CRequestLine(*session, 0x7400)
        .Int(nKind)
        .Int(nKind == 6 ? -1 : 0)
        .Text(bName ? szWhisperName : "NULL")
        .Text(szMessage)
        .Send();
}

bool CRequestSender::SendRequest7450(int a, int b, int c, int d, int e, const char* szText) {
    if (session == nullptr || !FitsLimit(szText)) return false;
    return CRequestLine(*session, 0x7450).Int(a).Int(b).Int(c).Int(d).Int(e).TextOrNull(szText).Send();
}

bool CRequestSender::SendUnitState(int nUnitIndex, const UnitStateRecord* pState) {
    if (session == nullptr || pState == nullptr) return false;
    // The marker byte and the wheel bytes up to the first 0, which ends the text.
    char szWheels[1 + kUnitWheelTextBytes + 1] = {64};
    // Index 0 holds the marker, so the text is never empty and its field is written even when the
    // first wheel is 0; otherwise the turret values would move up one field. Wheels 12, 7, 0, 5
    // give the bytes 64, 12, 7.
    int n = 1;
    for (BYTE w : pState->wheels) {
        if (w == 0) break;
        szWheels[n++] = static_cast<char>(w);
    }
    // With no zero among the 18 wheels n reaches 19, the last index of the 20-byte array.
    szWheels[n] = '\0';
    CRequestLine line(*session, 0x7511);
    line.Int(nUnitIndex);
    // The line has a fixed 17 fields after the opcode: the unit, 3 position values, 4 orientation
    // values, the wheel text, 4 yaws and 4 pitches. Changing an array's size moves every field
    // after it.
    for (float v : pState->position) line.Float(v);
    for (float v : pState->orientation) line.Float(v);
    line.Text(szWheels);
    for (int16_t v : pState->turretYaw) line.Short(v);
    for (int16_t v : pState->turretPitch) line.Short(v);
    return line.Send();
}

bool CRequestSender::SendEquipItem(int nAction, int nBranch, char cKindLetter, int nSlot,
                                   const char* szItemCode, int nValue) {
    if (session == nullptr || (nAction != 0 && nAction != 1) || !FitsLimit(szItemCode)) return false;
    return CRequestLine(*session, 0x7512)
        .Int(nAction)
        .Int(nBranch)
        .Char(cKindLetter)
        .Int(nSlot)
        .Text(szItemCode)
        .Int(nValue)
        .Send();
}

bool CRequestSender::SendBombEvent(const BombEventRecord* pEvent) {
    if (session == nullptr || pEvent == nullptr) return false;
    // Offline the answer is produced locally, and this returns before a request line is opened, so
    // the shared record is not in use while the answer is delivered.
    if (session->offlineMode != 0) return AnswerOfflineCharge(*pEvent);
    CRequestLine line(*session, 0x7520);
    line.Int(pEvent->ownerSlot)
        .Int(pEvent->action)
        .Int(pEvent->explosiveKind)
        .Int(pEvent->weaponSlot)
        .Int(pEvent->number);
    for (float v : pEvent->position) line.Float(v);
    for (float v : pEvent->further) line.Float(v);
    return line.Send();
}

bool CRequestSender::RequestScoreBoard() {
    if (session == nullptr) return false;
    return CRequestLine(*session, 0x7550).Send();
}

bool CRequestSender::SendBuyItem(const char* szItemCode, int nCount, int nKind, int a, int b) {
    if (session == nullptr || !FitsItemCode(szItemCode)) return false;
    // The wire order differs from the parameter order: the kind comes first, then the code, then
    // the count.
    return CRequestLine(*session, 0x7600).Int(nKind).Text(szItemCode).Int(nCount).Int(a).Int(b).Send();
}

bool CRequestSender::SendItemAction(int nKind, const char* szItemCode, int a, unsigned b, int c,
                                    const CItemListOwnEntry* pEntry) {
    if (session == nullptr || !FitsItemCode(szItemCode)) return false;
    // The line is already open when the switch checks its arguments. A return false inside it
    // drops the half-built line unsent, and the destructor releases the guard.
    CRequestLine line(*session, 0x7700);
    line.Int(nKind);
    switch (nKind) {
        case 1210:
            line.Int(a).Text(szItemCode);
            break;
        case 1211:
            break;
        case 1212:
            if (c == -1) return false;
            // The unsigned b goes before a here, the reverse of the parameter order.
            line.UInt(b).Int(a).Int(c).Text(szItemCode);
            break;
        case 1213: {
            if (pEntry == nullptr) return false;
            const char cFirst = szItemCode != nullptr ? szItemCode[0] : '\0';
            // Both texts are cut to their fields here, so a record filled by hand cannot make the
            // line read past them.
            char szTitle[kOwnEntryTitleBytes];
            char szPassword[kOwnEntryPasswordBytes];
            // The size argument limits only what snprintf writes; the precision limits what it
            // reads from the record, which matters when the title fills its field without a
            // terminator.
            std::snprintf(szTitle, sizeof szTitle, "%.*s", kOwnEntryTitleBytes - 1, pEntry->title);
            std::snprintf(szPassword, sizeof szPassword, "%.*s", kOwnEntryPasswordBytes - 1,
                          pEntry->password);
            line.TextOrNull(szTitle)
                .Int(pEntry->passwordOn ? 1 : 0)
                .TextOrNull(szPassword)
                .UInt(pEntry->cost)
                .Int(cFirst - 'A')
                .Int(pEntry->slot);
            // Must follow the chain above, because TextOrNull reads szPassword there; wiped
            // earlier, the password field would go out as "NULL".
            WipePassword(szPassword, static_cast<int>(sizeof szPassword));
            break;
        }
        case 1214:
            if (c == -1) return false;
            line.UInt(b).Int(c);
            break;
        case 1215:
            if (c == -1) return false;
            line.UInt(b).Int(c).Text(szItemCode);
            break;
        default:
            break;
    }
    return line.Send();
}

bool CRequestSender::SendItemRequest(int nKind, int a, int b, int c, int d, const char* szText1,
                                     const char* szText2) {
    // Both texts are checked for every kind, so a too long szText2 refuses kind 1110 as well,
    // although that kind does not send it.
    if (session == nullptr || !FitsLimit(szText1) || !FitsLimit(szText2)) return false;
    // Kind 1113 passes this test and matches neither branch below, so its line carries the kind
    // alone.
    if (nKind != 1110 && nKind != 1111 && nKind != 1113) return false;
    CRequestLine line(*session, 0x7800);
    line.Int(nKind);
    if (nKind == 1110) line.Int(a).Int(b).Int(c).Int(d).Text(szText1);
    if (nKind == 1111) line.Int(a).Int(b).Text(szText1).Text(szText2);
    return line.Send();
}

bool CRequestSender::SendDialogText(const char* szText) {
    if (session == nullptr || !FitsLimit(szText)) return false;
    return CRequestLine(*session, 0x8100).Text(szText).Send();
}

bool CRequestSender::SendCreateRoom(CRoomInfo& room, bool bOffline) {
    if (session == nullptr) return false;
    if (bOffline) return StartOfflineRoom(room);
    // Checked before the record is changed, so a room refused for its length comes back to the
    // caller as it was. The offline path above leaves before this check.
    if (!FitsLimit(room.title) || !FitsLimit(room.password)) return false;
    if (room.title[0] == '\0')
        std::snprintf(room.title, sizeof room.title, "%s",
                      GetFixedText(fixed_text::kDefaultRoomTitle).c_str());
    // The lock and password fields come out as follows: unlocked gives 0 and "NULL" whatever
    // password the record holds; locked with "0" gives the same; locked = 1 with "abc" gives 1 and
    // "abc".
    int nLocked = 0;
    const char* szPassword = "NULL";
    if (room.locked != 0) {
        // A room locked without a real password (the dialog stores "0") is created open.
        if (std::strcmp(room.password, "0") == 0) {
            // Clears the caller's own record, and does so before the copy into the session below,
            // so both show the room as open.
            room.locked = 0;
        } else {
            nLocked = room.locked;
            szPassword = room.password;
        }
    }
    CRequestLine line(*session, 0x7300);
    line.TextOrNull(room.title)
        .Int(nLocked)
        .TextOrNull(szPassword)
        .Int(room.value3)
        .Int(room.mapIndex)
        .Int(room.optionB)
        .Int(room.optionFlag)
        .Int(room.optionC);
    // Happens before Send, so the session's room is replaced even when the line is refused. The
    // test skips copying the record onto itself when the caller passed the session's own room.
    if (&session->room != &room) session->room = room;
    return line.Send();
}

bool CRequestSender::ExitRoom() {
    if (session == nullptr) return false;
    if (session->offlineMode != 0) return LeaveOfflineRoom();
    // A negative result means no ridden unit; 0 is a valid unit index.
    const int nUnit = RoomServices::GetLocalRiddenUnit();
    // Has to be complete before the exit line is opened, since a unit-state request is built in
    // the same line record.
    if (nUnit >= 0) Physic::SendUnitState(nUnit);
    return CRequestLine(*session, 0x7340).Send();
}

// ---- binary packets ----

bool CRequestSender::SendBlocks(int nCommand, std::initializer_list<std::pair<const void*, int>> blocks) {
    // Each pair of address and length becomes one Write, in list order. If a block does not fit,
    // the function returns before Finish and nothing is sent; the next Begin starts the writer
    // again.
    CBuilderGuard guard(*this);
    CPacketWriter& w = *session->peers.m_pWriter;
    (void)w.Begin();
    for (const auto& [pBytes, nLength] : blocks)
        if (!w.Write(pBytes, nLength)) return false;
    w.Finish();
    return session->SendBinary(reinterpret_cast<char*>(w.m_buffer), w.m_nPosition, nCommand, 2);
}

bool CRequestSender::SendMove(const CharStateRecord& state, float fDirX, float fDirY, float fDirZ) {
    // Mode 3 returns false as a failed send does, so the result alone does not tell the two apart.
    if (session == nullptr || state.mode == 3) return false;
    CharStateRecord r = state;
    r.slotIndex = static_cast<int16_t>(session->ownSlot.slotIndex);
    // Works on the copy: the caller's elevation and heading are replaced by the angles of the
    // given direction, just as its slot index is replaced by the session's own.
    ViewAngles(fDirX, fDirY, fDirZ, r.elevation, r.heading);
    BYTE bytes[kCharStateBytes];
    WriteCharState(r, bytes);
    return SendBlocks(0x3100, {{bytes, kCharStateBytes}});
}

bool CRequestSender::SendUnitUpdate(const UnitUpdateRecord& update) {
    if (session == nullptr) return false;
    UnitUpdateRecord r = update;
    r.slotIndex = static_cast<int16_t>(session->ownSlot.slotIndex);
    r.clock = static_cast<uint32_t>(timeGetTime());
    BYTE head[kUnitHeadBytes];
    BYTE pose[kUnitPoseBytes];
    BYTE drive[kUnitDriveBytes];
    BYTE weapon[kUnitWeaponBytes];
    WriteUnitHead(r, head);
    WriteUnitPose(r, pose);
    // Values closer to zero than 0.00001 are sent as exactly 0, so 0.000004 and negative zero both
    // become four zero bits groups of a plain 0.0f.
    const float fDrive = std::fabs(r.drive) < 0.00001f ? 0.0f : r.drive;
    uint32_t nDriveBits = 0;
    std::memcpy(&nDriveBits, &fDrive, sizeof nDriveBits);
    // Shifting writes the low byte first whatever the machine's byte order: 0.5f has the bits
    // 0x3F000000 and its four bytes are 00 00 00 3F. More than 4 bytes would shift a 32-bit value
    // too far, which is undefined.
    for (int i = 0; i < kUnitDriveBytes; ++i) drive[i] = static_cast<BYTE>((nDriveBits >> (8 * i)) & 0xFF);
    WriteUnitWeapon(r, weapon);
    // The wheel count comes from the flags and decides two blocks together: without wheels the
    // drive value is not sent either. r.wheels must hold at least that many bytes.
    const int nWheels = UnitWheelCount(r.flags);
    const bool bPose = (r.flags & 1) != 0;
    CBuilderGuard guard(*this);
    const bool bWeapon = (r.flags & 2) != 0;
    CPacketWriter& w = *session->peers.m_pWriter;
    (void)w.Begin();
    // The order is head, pose, drive, wheels, weapon, with absent parts leaving no gap. Flags with
    // only the weapon bit and no wheels give head and weapon. The first failed Write skips the
    // rest, and the packet is dropped before Finish.
    bool bOk = w.Write(head, kUnitHeadBytes);
    if (bOk && bPose) bOk = w.Write(pose, kUnitPoseBytes);
    if (bOk && nWheels > 0) bOk = w.Write(drive, kUnitDriveBytes) && w.Write(r.wheels, nWheels);
    if (bOk && bWeapon) bOk = w.Write(weapon, kUnitWeaponBytes);
    if (!bOk) return false;
    w.Finish();
    return session->SendBinary(reinterpret_cast<char*>(w.m_buffer), w.m_nPosition, 0x3201, 2);
}

bool CRequestSender::SendWeaponFire(const ShotRecord& shot) {
    if (session == nullptr) return false;
    ShotRecord r = shot;
    // The slot index given by the caller is ignored, so a shot goes out under the session's own
    // slot.
    r.slotIndex = static_cast<int16_t>(session->ownSlot.slotIndex);
    BYTE bytes[kShotBytes];
    WriteShot(r, bytes);
    return SendBlocks(0x3400, {{bytes, kShotBytes}});
}

bool CRequestSender::SendGameEvent(const GameEventRecord& event) {
    if (session == nullptr) return false;
    // The copy is what allows the own slot to be filled in while the caller's event stays
    // unchanged.
    GameEventRecord r = event;
    r.slotIndex = session->ownSlot.slotIndex;
    BYTE bytes[kGameEventBytes];
    WriteGameEvent(r, bytes);
    return SendBlocks(0x3401, {{bytes, kGameEventBytes}});
}
