/*
 * Runs the UDP side of a room: it joins the host, finds out which members can be reached directly,
 * and sends and receives data frames. SendToPeers drives the confirmation exchange as a side
 * effect: an unconfirmed member gets a confirm request instead of the data, and OnPeerControl
 * makes it direct when a confirm arrives. Members that do not confirm within the allowed rounds
 * are reached through the host. Incoming data passes the size, type and sender checks before it is
 * decoded and handed to OnPacket. One send frame and one receive frame are shared by all of this,
 * so building a control frame overwrites the header of a data frame in progress.
 */
#include "net/session/PeerSession.h"

#include "engine/trace/DebugTrace.h"

#include <kv/text/Ansi.h>
#include <kv/win32/Time.h>

#include <cstdio>
#include <cstring>

using platform::Ansi;

namespace {

template <std::size_t N>
void CopyAddressText(char (&out)[N], const winsock::sockaddr_in& a) {
    // inet_ntoa returns a buffer that its next call reuses, so the text is copied at once. The
    // longest IPv4 text, 15 characters and the terminator, fits the 20-byte fields.
    std::snprintf(out, N, "%s", winsock::inet_ntoa(a.sin_addr));
}

bool IsLoopback(const winsock::sockaddr_in& a) {
    return (winsock::ntohl(a.sin_addr.s_addr) >> 24) == 127;
}

}  // namespace

// The port counts as well, since several members behind one router can share a public address.
bool IsSameEndpoint(const winsock::sockaddr_in& a, const winsock::sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// The frames are allocated separately because each one carries a wire buffer of 64980 bytes.
CPeerSession::CPeerSession()
    : m_receiveFrame(std::make_unique<CPeerFrame>()),
      m_sendFrame(std::make_unique<CPeerFrame>()),
      m_pWriter(std::make_unique<CPacketWriter>()),
      m_pReader(std::make_unique<CPacketReader>()) {}

CPeerSession::~CPeerSession() {
    Close();
}

// Empty defaults for a derived session to override. JoinHost passes 0 for a failed join and the
// value of the host's reply for a successful one; a failure while setting up the socket is
// reported by the return value alone.
void CPeerSession::OnJoinResult(uint32_t) {}
void CPeerSession::OnPeerTimeout(int16_t, int16_t, int16_t) {}

int CPeerSession::ReceiveDatagramFrom(char* pBuffer, winsock::sockaddr_in& from) {
    if (m_socket < 0 || m_socket >= FD_SETSIZE) return -1;
    winsock::fd_set readSet;
    FD_ZERO(&readSet);
    FD_SET(m_socket, &readSet);
    // A zero timeout makes select a poll, so the call returns at once when no datagram is waiting.
    winsock::timeval zero{0, 0};
    if (winsock::select(0, &readSet, nullptr, nullptr, &zero) <= 0 || !FD_ISSET(m_socket, &readSet))
        return -1;
    int nFromLength = 0;
    const int n = ReceiveFrom(pBuffer, nFromLength, from);
    return n < 1 ? -1 : n;
}

int CPeerSession::SendJoin(const winsock::sockaddr_in& to) {
    m_sendFrame->BuildControl(kFrameJoin, 1, m_nJoinId, 0, 0, m_nJoinNumber);
    return SendFrameTo(m_socket, m_sendFrame->wire, kPeerControlBytes, to);
}

// Blocks until the host answers or the tries run out. Returns 1 on success and otherwise an error
// code.
int CPeerSession::JoinHost(const char* szHost, short nPort, int16_t nPlayerId, uint32_t nIdNumber,
                           bool bRecordHost, int16_t nTableSize) {
    if (m_socket != winsock::INVALID_SOCKET) {
        Close();
        ResetFields();
    }
    // The steps stop at the first failure. If Winsock then reports no error, the m_nLastError
    // already stored is returned instead.
    if (!CreateSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP) ||
        !SetReceiveBufferSize(m_socket, kReceiveFromBytes) || !Connect(szHost, nPort)) {
        const int nError = winsock::WSAGetLastError();
        m_nLastError = nError != 0 ? nError : m_nLastError;
        return m_nLastError;
    }
    (void)SetNonBlocking(m_socket, true);
    m_nPort = nPort;
    winsock::sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = winsock::inet_addr(szHost != nullptr ? szHost : "");
    to.sin_port = winsock::htons(static_cast<winsock::u_short>(nPort));
    if (bRecordHost) SetHostAddress(szHost, nPort);

    m_nJoinId = nPlayerId;
    m_nJoinNumber = nIdNumber;
    if (SendJoin(to) < kPeerControlBytes) {
        OnJoinResult(0);
        return winsock::WSAGetLastError();
    }
    UpdateLocalAddress();

    for (int i = 1;; ++i) {
        winsock::sockaddr_in from{};
        const int n = ReceiveDatagramFrom(m_receiveFrame->wire, from);
        // Only the host the join went to may answer it; anybody else could otherwise make itself
        // the relay of every frame of the room.
        if (n == kPeerControlBytes && IsSameEndpoint(from, to)) {
            m_receiveFrame->ParseControl(n);
            if (m_receiveFrame->type == kFrameJoin || m_receiveFrame->type == kFrameJoinAlt) {
                // From here on MaySendData accepts data frames from this endpoint, and relayed
                // members are reached through it. The table size set next bounds AddPeer and
                // GetPeer, so members are added after the join.
                m_hostAddress = from;
                m_nTableSize = nTableSize;
                OnJoinResult(m_receiveFrame->value);
                return 1;
            }
            // A control frame of another type from the host ends the join at once; datagrams of
            // another size or from elsewhere merely use up a try.
            m_nLastError = kJoinRefused;
            OnJoinResult(0);
            return kJoinRefused;
        }
        // UDP may lose the join or its answer, so the request is repeated at intervals while
        // waiting.
        if (i % kJoinResendTries == 0) {
            if (SendJoin(to) < kPeerControlBytes) {
                OnJoinResult(0);
                return winsock::WSAGetLastError();
            }
            UpdateLocalAddress();
        }
        Sleep(1);
        if (i >= kJoinTries) {
            m_nLastError = kJoinTimedOut;
            OnJoinResult(0);
            return kJoinTimedOut;
        }
    }
}

// Sends one payload to pAddress, or to the whole table when that is null. The result adds 28
// header bytes to what each send returned, also for members that only got a confirm request.
int CPeerSession::SendToPeers(char* pPayload, int nLength, int nCommand, int16_t nPlayerId, int16_t nRoom,
                              int16_t nSlotIndex, const winsock::sockaddr_in* pAddress, int) {
    if (nLength < 0 || (nLength > 0 && pPayload == nullptr)) return 0;
    const int nFrame = kPeerHeaderBytes + nLength;
    if (nFrame > kPeerMaxFrameBytes) return 0;
    // The payload is encoded before it is copied into the frame. The mode, 1 for member commands
    // and 0 for the rest, has to match the one ReceiveFrame passes to DecodeIncoming.
    if (nLength > 0) (void)EncodeOutgoing(pPayload, nLength, nCommand >= kFirstMemberCommand ? 1 : 0);

    CPeerFrame& f = *m_sendFrame;
    const DWORD now = timeGetTime();
    PutBE16(f.wire, kFrameData);
    f.wire[2] = 0;
    f.wire[3] = 0;
    PutBE16(f.wire + 4, nPlayerId);
    PutBE16(f.wire + 6, nRoom);
    PutBE16(f.wire + 8, nSlotIndex);
    PutBE32(f.wire + 10, now);
    PutBE16(f.wire + 14, static_cast<int16_t>(nCommand));
    PutBE16(f.wire + 16, static_cast<int16_t>(nFrame));
    std::memset(f.wire + 18, 0, 10);
    if (nLength > 0) std::memcpy(f.wire + kPeerHeaderBytes, pPayload, static_cast<std::size_t>(nLength));
    f.wireLength = nFrame;

    if (pAddress != nullptr) return SendFrameTo(m_socket, f.wire, nFrame, *pAddress) + kPeerHeaderBytes;

    int nSum = 0;
    for (int i = m_nTableSize - 1; i >= 0; --i) {
        CPeerInfo* p = m_peerTable[i];
        if (p == nullptr || !p->inUse) continue;
        // The unsigned difference stays right when the millisecond clock wraps: 5 - 0xFFFFFFFB is
        // 10. A silent member falls back to unconfirmed, so the branch below starts confirming it
        // again in the same pass.
        if (p->state == kPeerDirect && timeGetTime() - p->lastHeard > kPeerSilenceMs) {
            p->ResetConfirm();
            OnPeerTimeout(p->playerId, p->roomNumber, p->slotIndex);
        }
        int nSent = 0;
        if (p->state == kPeerUnconfirmed) {
            nSent = ConfirmPeer(*p, nPlayerId, nRoom, nSlotIndex);
            // ConfirmPeer reused the send frame: put the data header back for the next member.
            PutBE16(f.wire, kFrameData);
            f.wire[2] = 0;
            PutBE16(f.wire + 4, nPlayerId);
            PutBE16(f.wire + 6, nRoom);
            PutBE16(f.wire + 8, nSlotIndex);
            PutBE32(f.wire + 10, now);
        } else if (p->state == kPeerDirect) {
            // A relayed member handled earlier in the loop leaves its relay bytes in the shared
            // frame; a direct frame must not carry them.
            std::memset(f.wire + 20, 0, 8);
            nSent = SendFrameTo(m_socket, f.wire, nFrame, p->realAddress);
        } else {
            // Relay flag and mode are set and the target's ids written, since the datagram itself
            // is addressed to the host.
            f.wire[20] = 1;
            f.wire[21] = 1;
            PutBE16(f.wire + 22, p->playerId);
            PutBE16(f.wire + 24, p->roomNumber);
            PutBE16(f.wire + 26, p->slotIndex);
            nSent = SendFrameTo(m_socket, f.wire, nFrame, m_hostAddress);
        }
        nSum += nSent + kPeerHeaderBytes;
    }
    return nSum;
}

// Runs at most one round per kConfirmRoundMs. Once kConfirmRounds rounds have gone out and another
// interval has passed, the member becomes relayed; its data goes through the host from the next
// SendToPeers on. Returns 0 when nothing was sent, otherwise the result of the last send.
int CPeerSession::ConfirmPeer(CPeerInfo& peer, int16_t nPlayerId, int16_t nRoom, int16_t nSlotIndex) {
    const DWORD now = timeGetTime();
    if (now - peer.lastConfirmTime < kConfirmRoundMs) return 0;
    if (peer.confirmCount >= kConfirmRounds) {
        peer.state = kPeerRelayed;
        return 0;
    }
    // Marks that this side has asked; OnPeerControl makes a member direct only with this set.
    peer.confirmPending = 1;
    m_sendFrame->BuildControl(kFrameConfirm, 1, nPlayerId, nRoom, nSlotIndex, now);
    const char* pWire = m_sendFrame->wire;
    int nResult = SendFrameTo(m_socket, pWire, kPeerControlBytes, peer.publicAddress);
    DebugTrace(Ansi(u8"(PUBLIC SEND) - [%d]번째 Peer에게 [%d]번째 Peer가 확인 메시지를 요청함.."),
               peer.slotIndex, nSlotIndex);
    nResult = SendFrameTo(m_socket, pWire, kPeerControlBytes, peer.privateAddress);
    DebugTrace(Ansi(u8"(PRIVATE SEND) - [%d]번째 Peer에게 [%d]번째 Peer가 확인 메시지를 요청함.."),
               peer.slotIndex, nSlotIndex);
    // The member has already been heard from an endpoint that may have a different port than the
    // reported ones, so that endpoint is tried as well.
    if (peer.answered && peer.realAddress.sin_addr.s_addr != 0) {
        nResult = SendFrameTo(m_socket, pWire, kPeerControlBytes, peer.realAddress);
        DebugTrace(Ansi(u8"(REAL SEND) - [%d]번째 Peer에게 [%d]번째 Peer가 확인 메시지를 요청함.."),
                   peer.slotIndex, nSlotIndex);
    }
    ++peer.confirmCount;
    peer.lastConfirmTime = now;
    return nResult;
}

// Decides whether a data frame may come from this endpoint. The ids in the header are only a
// claim, so they are matched with the address: the host may send anything, while a member must use
// its own recorded endpoint.
bool CPeerSession::MaySendData(const CPeerFrame& frame, const winsock::sockaddr_in& source) {
    if (IsSameEndpoint(source, m_hostAddress)) return true;
    // What the server sends reaches the client only through the host.
    if (frame.command < kFirstMemberCommand) return false;
    if (frame.senderId == m_nOwnId) {
        // The own frames come back only from the own socket.
        winsock::sockaddr_in own{};
        int nLength = sizeof own;
        if (winsock::getsockname(m_socket, reinterpret_cast<winsock::sockaddr*>(&own), &nLength) != 0)
            return false;
        return source.sin_port == own.sin_port &&
               (IsLoopback(source) || source.sin_addr.s_addr == m_localAddress.sin_addr.s_addr);
    }
    // answered is cleared by ResetConfirm, so after a timeout a member's direct frames are refused
    // until it confirms again.
    const CPeerInfo* p = GetPeer(frame.senderIndex);
    return p != nullptr && p->playerId == frame.senderId && p->answered &&
           IsSameEndpoint(source, p->realAddress);
}

// Takes at most one datagram and returns its size. It returns -1 when nothing was waiting, when
// the frame was refused, and also after a confirm frame, which is dealt with entirely here.
int CPeerSession::ReceiveFrame(CPeerFrame& frame) {
    if (!CanUse() || m_bReceiving) return -1;
    m_bReceiving = true;
    // Clears the flag on every return path. A nested call from a packet handler returns before
    // this point, so it neither overwrites the frame being handled nor clears the flag.
    struct CClearReceiving {
        bool& flag;
        ~CClearReceiving() { flag = false; }
    } clear{m_bReceiving};

    winsock::sockaddr_in from{};
    const int n = ReceiveDatagramFrom(frame.wire, from);
    // Sizes 15 to 27 are neither a control frame nor a complete data header. A size of 28 is a
    // data frame with an empty payload.
    if (n < kPeerControlBytes || (n > kPeerControlBytes && n < kPeerHeaderBytes) || n > kPeerMaxFrameBytes)
        return -1;
    if (n == kPeerControlBytes) {
        frame.ParseControl(n);
        if (frame.type < kFrameJoin) return -1;
        if (frame.type == kFrameJoin) {
            // The answer to a join carries flag 0, whereas the request in SendJoin carries 1.
            m_sendFrame->BuildControl(kFrameJoin, 0, 0, 0, 0, timeGetTime());
            return SendFrameTo(m_socket, m_sendFrame->wire, kPeerControlBytes, from) == kPeerControlBytes
                       ? n
                       : -1;
        }
        if (frame.type == kFrameConfirm) {
            const int nResult = OnPeerControl(frame.wire, from);
            if (nResult == -2) DebugTrace("%s", Ansi(u8"헉 Peer가 널이다...."));
            if (nResult == -1) DebugTrace("%s", Ansi(u8"다른방이거나 다른넘이다...."));
            return -1;
        }
        return n;
    }
    frame.ParseData(n);
    if (frame.type < kFrameConfirm) return -1;
    const bool bMember = frame.command >= kFirstMemberCommand;
    // Reset gives records a playerId of -1, so negative ids are dropped before any are compared.
    if (bMember && (frame.senderId < 0 || frame.senderIndex < 0)) return -1;
    if (!MaySendData(frame, from)) return -1;
    char* pPayload = frame.wire + kPeerHeaderBytes;
    // The payload length comes from the received size, not from the length claimed in the header.
    const int nDecoded = DecodeIncoming(pPayload, n - kPeerHeaderBytes, bMember ? 1 : 0);
    OnPacket(pPayload, nDecoded, frame.command, frame.senderId, frame.room, frame.senderIndex,
             static_cast<int32_t>(frame.value));
    return n;
}

int CPeerSession::ReceiveDatagram() {
    const int n = ReceiveFrame(*m_receiveFrame);
    const CPeerFrame& f = *m_receiveFrame;
    // Control frames return 14 and do not count here. The table is looked up after the dispatch,
    // so a slot that a handler has emptied is not touched. Frames forwarded by the host also
    // refresh the member they name.
    if (n >= kPeerHeaderBytes && f.room >= 0 && f.room <= 999 && IsPeer(f.senderId, f.senderIndex))
        m_peerTable[f.senderIndex]->lastHeard = timeGetTime();
    return n;
}

// Returns -1 for a null record, 0 for a slot outside the table and 1 when stored. The table does
// not own the record, so RemovePeer must be called before the record goes away.
int CPeerSession::AddPeer(int nSlotIndex, CPeerInfo* pPeer) {
    if (pPeer == nullptr) return -1;
    if (nSlotIndex < 0 || nSlotIndex >= m_nTableSize) return 0;
    m_peerTable[nSlotIndex] = pPeer;
    return 1;
}

int CPeerSession::RemovePeer(int nSlotIndex) {
    if (nSlotIndex < 0 || nSlotIndex >= m_nTableSize) return 0;
    m_peerTable[nSlotIndex] = nullptr;
    return 1;
}

void CPeerSession::ClearPeers() {
    for (int i = 0; i < m_nTableSize && i < kPeerTableEntries; ++i) m_peerTable[i] = nullptr;
}

CPeerInfo* CPeerSession::GetPeer(int nSlotIndex) const {
    if (nSlotIndex < 0 || nSlotIndex >= m_nTableSize || nSlotIndex >= kPeerTableEntries) return nullptr;
    return m_peerTable[nSlotIndex];
}

bool CPeerSession::IsPeer(int16_t nPlayerId, int nSlotIndex) const {
    const CPeerInfo* p = GetPeer(nSlotIndex);
    return p != nullptr && p->playerId == nPlayerId;
}

// Returns 0 for an accepted confirm, -2 when the ids match no member, and -1 for another room, an
// unreported address or a failed reply.
int CPeerSession::OnPeerControl(const char* pFrame, const winsock::sockaddr_in& source) {
    CPeerFrame& f = *m_receiveFrame;
    // The frame usually is the receive buffer itself, and memcpy must not be given overlapping
    // ranges.
    if (pFrame != f.wire) std::memcpy(f.wire, pFrame, kPeerControlBytes);
    f.ParseControl(kPeerControlBytes);
    if (f.room != m_nRoom) return -1;
    if (!IsPeer(f.senderId, f.senderIndex)) return -2;
    CPeerInfo& peer = *m_peerTable[f.senderIndex];
    // A confirm only counts from an address the server reported for this member; otherwise any
    // host could claim a member's ids and receive its traffic.
    if (source.sin_addr.s_addr != peer.publicAddress.sin_addr.s_addr &&
        source.sin_addr.s_addr != peer.privateAddress.sin_addr.s_addr)
        return -1;
    // Flag 1 asks for an answer and the answer carries 0, so two members do not keep answering
    // each other.
    if (f.flag == 1) {
        m_sendFrame->BuildControl(kFrameConfirm, 0, m_nOwnId, m_nRoom, m_nOwnIndex, timeGetTime());
        if (SendFrameTo(m_socket, m_sendFrame->wire, kPeerControlBytes, source) != kPeerControlBytes) {
            m_bReceiving = false;
            return -1;
        }
    }
    peer.answered = 1;
    // A request from the member counts as much as a reply. Because confirmPending stays set, a
    // late confirm also lifts a relayed member to direct. If this side has not asked yet, just the
    // endpoint is kept for ConfirmPeer to try.
    if (peer.confirmPending) {
        peer.state = kPeerDirect;
        RecordConfirmSource(peer, source);
    } else {
        peer.realAddress = source;
    }
    return 0;
}

void CPeerSession::RecordConfirmSource(CPeerInfo& peer, const winsock::sockaddr_in& source) {
    CopyAddressText(peer.publicText, peer.publicAddress);
    CopyAddressText(peer.privateText, peer.privateAddress);
    // If the public and private addresses are the same, the kind is 1.
    peer.addressKind = source.sin_addr.s_addr == peer.publicAddress.sin_addr.s_addr ? 1 : 2;
    peer.realAddress = source;
    CopyAddressText(peer.realText, source);
    DebugTrace(Ansi(u8"[%d]세션 유저가 [%d]세션의 사용자를(%s/%d) 인증"), m_nOwnIndex, peer.slotIndex,
               peer.realText, source.sin_port);
    // Starts the silence period now; with an old time the next SendToPeers could reset the member
    // at once.
    peer.lastHeard = timeGetTime();
}
