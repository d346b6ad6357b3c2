// The core's connections, the dispatch of lines by connection kind, and the authentication server.
#include "tools/kvserver/ServerCore.h"

#include "net/keys/SessionKeys.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LineCodec.h"

#include <kv/win32/Time.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>

namespace kvserver {
namespace {

constexpr int kOpInvite = 0x1200;
constexpr int kOpAuthLogin = 0x1100;
constexpr int kOpNickname = 0x1101;

constexpr DWORD kTokenLifeMs = 10 * 60 * 1000;
// Wrong logins one authentication connection may send: the last one's refusal closes it.
constexpr int kMaxWrongLogins = 3;
constexpr int kLocalServerId = 21;
// Addresses whose wrong logins are remembered at once; past this a new address is not counted
// until older ones are forgotten (its account's delay still holds).
constexpr std::size_t kMaxRememberedAddresses = 4096;

constexpr int kAuthWrongLogin = 70201;     // "wrong account or password"
constexpr int kAuthLoggedIn = 73030;       // "already logged in"
constexpr int kAuthNoNickname = 74100;     // "choose a nickname first"
constexpr int kAuthNicknameTaken = 74030;  // "the nickname is taken"

std::string NewToken() {
    std::random_device device;
    char sz[17];
    std::snprintf(sz, sizeof sz, "%08x%08x", device(), device());
    return sz;
}

int16_t RandomInt16() {
    std::random_device device;
    return static_cast<int16_t>(device() & 0xFFFFu);
}

}  // namespace

CServerCore::CServerCore(IServerOutput& output, ServerSettings settings)
    : m_output(output), m_settings(std::move(settings)) {}

uint32_t CServerCore::Now() const {
    return timeGetTime();
}

bool CServerCore::AddAccount(Account account) {
    if (account.strName.empty() || account.strName.size() >= kMaxTextChars || account.strPassword.empty() ||
        account.strPassword.size() >= kMaxTextChars || account.strNickname.size() >= kMaxTextChars)
        return false;
    for (const Account& a : m_accounts)
        if (a.strName == account.strName || a.nNumber == account.nNumber) return false;
    m_accounts.push_back(std::move(account));
    return true;
}

Account* CServerCore::AccountNamed(const std::string& strName) {
    for (Account& a : m_accounts)
        if (a.strName == strName) return &a;
    return nullptr;
}

void CServerCore::OnConnected(int nConnection, ConnectionKind kind, uint32_t nAddress) {
    Connection c;
    c.kind = kind;
    c.nAddress = nAddress;
    c.dwOpenedMs = Now();
    m_connections[nConnection] = c;
    if (kind == ConnectionKind::kAuth)
        Send(nConnection, kOpInvite, CLineWriter(Now(), kOpInvite).Int(1).Finish());
}

void CServerCore::OnLine(int nConnection, const std::string& line) {
    const auto it = m_connections.find(nConnection);
    if (it == m_connections.end() || it->second.bClosing) return;  // closing: what it sends is dropped
    CLineReader in(line);
    int nOpcode = 0;
    if (!in.Int(nOpcode)) return;  // garbage (a wrong key gives no number): dropped
    const std::string rest = line.substr(line.find_first_not_of(" \t\r\n\v\f"));
    const std::size_t nAfter = rest.find_first_of(" \t\r\n\v\f");
    const std::string fields = nAfter == std::string::npos ? std::string() : rest.substr(nAfter);
    if (it->second.kind == ConnectionKind::kAuth) {
        if (it->second.held) return;  // its login waits for its answer; nothing else counts meanwhile
        OnAuthLine(nConnection, it->second, nOpcode, fields);
        return;
    }
    m_output.Begin(nConnection);
    OnLobbyLine(nConnection, it->second, nOpcode, fields);
    ChargeRelay(nConnection, it->second, m_output.End());
}

void CServerCore::CRelayMeter::SendLine(int nConnection, const std::string& line) {
    if (m_nActing >= 0 && nConnection != m_nActing) m_queued[nConnection] += line.size();
    m_sink.SendLine(nConnection, line);
}

void CServerCore::CRelayMeter::Begin(int nActing) {
    m_nActing = nActing;
    m_queued.clear();
}

std::size_t CServerCore::CRelayMeter::End() {
    std::size_t nMost = 0;
    for (const auto& [n, nBytes] : m_queued) nMost = std::max(nMost, nBytes);
    m_nActing = -1;
    m_queued.clear();
    return nMost;
}

void CServerCore::ChargeRelay(int nConnection, Connection& c, std::size_t nBytes) {
    if (nBytes == 0 || c.bClosing) return;
    const uint32_t dwNow = Now();
    const std::size_t nRefilled = static_cast<std::size_t>(dwNow - c.dwRelayMs) * kRelayBytesPerSecond / 1000;
    c.nRelayDebt -= std::min(c.nRelayDebt, nRefilled);
    c.dwRelayMs = dwNow;
    c.nRelayDebt += nBytes;
    if (c.nRelayDebt <= kRelayBurstBytes) return;
    // A flood: its sender goes, before the readers' queues fill; its room and lists see it leave
    // as any dropped connection.
    c.bClosing = true;
    m_output.CloseConnection(nConnection);
}

bool CServerCore::HasLoggedIn(int nConnection) const {
    const auto it = m_connections.find(nConnection);
    if (it == m_connections.end()) return false;
    const Connection& c = it->second;
    return c.nUser >= 0 || c.nAuthAccount >= 0 || c.nNamingAccount >= 0;
}

void CServerCore::OnClosed(int nConnection) {
    const auto it = m_connections.find(nConnection);
    if (it == m_connections.end()) return;
    const int nUser = it->second.nUser;
    m_connections.erase(it);
    if (nUser < 0) return;
    LeaveRoom(nUser, false);
    const int nChannel = m_users[static_cast<std::size_t>(nUser)].nChannel;
    m_users[static_cast<std::size_t>(nUser)] = LobbyUser{};
    RefreshUserLists(nChannel, nUser);
}

void CServerCore::Tick() {
    const uint32_t dwNow = Now();
    for (auto& [n, c] : m_connections) {
        // A held login waits for the server, not the client: the wait is no idling.
        if (c.bClosing || c.nUser >= 0 || c.held) continue;
        // A connection that has said nothing, or said its hello or a refused login and then
        // nothing, holds a place of the bounded few as one that never spoke: the same limit. One
        // that logged an account in, or waits for the account's nickname, waits for a person.
        const bool bForAPerson = c.nAuthAccount >= 0 || c.nNamingAccount >= 0;
        const uint32_t dwSince = c.bHello ? c.dwLastMs : c.dwOpenedMs;
        if (dwNow - dwSince < (bForAPerson ? kLoginWindowMs : m_settings.dwHelloLimitMs)) continue;
        c.bClosing = true;
        m_output.CloseConnection(n);
    }
    ReleaseHeldLogins(dwNow);
    // Rentals run out by the hour: a look once a second is soon enough.
    if (static_cast<int32_t>(dwNow - m_dwNextRentalCheckMs) >= 0) {
        m_dwNextRentalCheckMs = dwNow + 1000;
        ExpireRentals();
    }
    TickRooms(dwNow);
}

void CServerCore::Send(int nConnection, int nOpcodeAnswered, const std::string& line) {
    const auto it = m_replaced.find(nOpcodeAnswered);
    if (it != m_replaced.end()) {
        const std::string replaced = it->second;
        m_replaced.erase(it);
        m_output.SendLine(nConnection, replaced);
        return;
    }
    m_output.SendLine(nConnection, line);
}

void CServerCore::SendToUser(int nUser, const std::string& line) {
    if (nUser < 0 || nUser >= static_cast<int>(m_users.size())) return;
    const int nConnection = m_users[static_cast<std::size_t>(nUser)].nConnection;
    if (nConnection >= 0) m_output.SendLine(nConnection, line);
}

std::optional<int> CServerCore::Authenticate(const std::string& strName, const std::string& strPassword) {
    const uint32_t dwNow = Now();
    for (std::size_t i = 0; i < m_accounts.size(); ++i) {
        if (m_accounts[i].strName != strName) continue;
        if (m_accounts[i].bServerSide) return std::nullopt;  // the server's own member logs in nowhere
        if (SameSecret(m_accounts[i].strPassword, strPassword)) return static_cast<int>(i);
        // The one-time token of an earlier success stands in for the password once, for ten minutes.
        for (Ticket& t : m_tickets) {
            if (t.nAccount != static_cast<int>(i) || t.bTokenUsed || dwNow - t.dwAuthMs > kTokenLifeMs)
                continue;
            if (SameSecret(t.strToken, strPassword)) {
                t.bTokenUsed = true;
                return static_cast<int>(i);
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

int CServerCore::TakeNickname(Connection& c, const std::string& strNickname) {
    // Only for the account that logged in, or was refused for its nickname, on this very connection.
    const int nAccount = c.nAuthAccount >= 0 ? c.nAuthAccount : c.nNamingAccount;
    if (nAccount < 0) return 0;
    // A nickname names one account: chat, whispers and member lists find players by it.
    if (IsNicknameTaken(strNickname, nAccount)) return kAuthNicknameTaken;
    Account& a = m_accounts[static_cast<std::size_t>(nAccount)];
    a.strNickname = strNickname;
    a.bChoosesNickname = false;
    c.nNamingAccount = -1;
    c.dwLastMs = Now();
    return 1;
}

bool CServerCore::IsNicknameTaken(const std::string& strNickname, int nAccount) const {
    auto folded = [](std::string s) {
        for (char& ch : s)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        return s;
    };
    const std::string wanted = folded(strNickname);
    for (std::size_t i = 0; i < m_accounts.size(); ++i)
        if (static_cast<int>(i) != nAccount && !m_accounts[i].strNickname.empty() &&
            folded(m_accounts[i].strNickname) == wanted)
            return true;
    return false;
}

void CServerCore::OnAuthLine(int nConnection, Connection& c, int nOpcode, const std::string& line) {
    CLineReader in(line);
    if (nOpcode == kOpNickname) {
        std::string strNickname;
        if (!in.Text(strNickname) || strNickname.empty() || !in.AtEnd()) return;
        const bool bNaming = c.nAuthAccount < 0 && c.nNamingAccount >= 0;
        const int nResult = TakeNickname(c, strNickname);
        if (nResult != 0)
            Send(nConnection, kOpNickname, CLineWriter(Now(), kOpNickname).Int(nResult).Finish());
        // The connection that was refused for the missing name has done its work once the name is
        // answered, taken or refused: it logged nobody in, and the client's box is gone, so its
        // next login (which then goes in, or asks for a name again) comes on a new connection,
        // whose invitation is what sends it. Left open, that login would find the connection
        // still up and wait on it for an invitation that never comes.
        if (bNaming) {
            c.bClosing = true;
            m_output.CloseConnection(nConnection);
        }
        return;
    }
    if (nOpcode != kOpAuthLogin) return;
    // Mode, account and password lead. The client writes an empty closing text as nothing at all
    // (and older clients an empty login text or nickname too), so the five fields behind them
    // (login text, nickname, profile value, age, closing text) may be fewer; none of them is used
    // here, only their number is bounded.
    int nMode = 0;
    std::string strName, strPassword, strRest;
    if (!in.Int(nMode) || !in.Text(strName) || !in.Text(strPassword)) return;  // no answer
    for (int i = 0; i < 5 && !in.AtEnd(); ++i)
        if (!in.Text(strRest)) return;
    if (!in.AtEnd()) return;
    // A login, whatever its outcome, is the connection's hello; the hello limit counts from the
    // first one.
    if (!c.bHello) c.dwLastMs = Now();
    c.bHello = true;
    HeldLogin login{nMode, strName, strPassword};
    if (static_cast<int32_t>(LoginDueMs(AccountIndex(strName), c.nAddress) - Now()) > 0) {
        c.held = std::move(login);  // checked by Tick once the delay has run
        return;
    }
    CheckLogin(nConnection, c, login);
}

void CServerCore::CheckLogin(int nConnection, Connection& c, const HeldLogin& login) {
    const int nMode = login.nMode;
    const std::string& strName = login.strName;
    const std::string& strPassword = login.strPassword;
    // A wrong login is no activity: it keeps no connection open, and one connection gets only a
    // few, so guessers neither hold the connection places nor guess without end. Each also slows
    // the next login of its account and address, whatever connection it comes on.
    auto refuseWrong = [&] {
        CountWrongLogin(AccountIndex(strName), c.nAddress);
        Send(nConnection, kOpAuthLogin, CLineWriter(Now(), kOpAuthLogin).Int(kAuthWrongLogin).Finish());
        if (++c.nWrongLogins < kMaxWrongLogins) return;
        c.bClosing = true;
        m_output.CloseConnection(nConnection);
    };
    if (nMode != 0 && nMode != 1) {
        refuseWrong();
        return;
    }
    const std::optional<int> nAccount = Authenticate(strName, strPassword);
    if (!nAccount) {
        refuseWrong();
        return;
    }
    c.dwLastMs = Now();  // the right password: a person at the other end
    m_wrongByAccount.erase(*nAccount);
    for (const LobbyUser& u : m_users)
        if (u.nConnection >= 0 && u.nAccount == *nAccount) {
            Send(nConnection, kOpAuthLogin, CLineWriter(Now(), kOpAuthLogin).Int(kAuthLoggedIn).Finish());
            return;
        }
    const Account& a = m_accounts[static_cast<std::size_t>(*nAccount)];
    if (a.bChoosesNickname) {
        // The password was right: this connection may now name the account, and nothing else.
        c.nNamingAccount = *nAccount;
        Send(nConnection, kOpAuthLogin, CLineWriter(Now(), kOpAuthLogin).Int(kAuthNoNickname).Finish());
        return;
    }
    Ticket t;
    t.nAccount = *nAccount;
    t.nAddress = c.nAddress;
    t.dwAuthMs = Now();
    t.strToken = NewToken();
    t.nAccountFlags = RandomInt16();
    t.nProfileValue = RandomInt16();
    m_tickets.push_back(t);
    c.nAuthAccount = *nAccount;
    if (m_tickets.size() > 256) m_tickets.erase(m_tickets.begin());

    char szAddress[16];
    const auto* b = reinterpret_cast<const unsigned char*>(&m_settings.lobby.nAddress);
    std::snprintf(szAddress, sizeof szAddress, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    CLineWriter w(Now(), kOpAuthLogin);
    w.Int(1)
        .Int(a.nNumber)
        .Int(t.nAccountFlags)
        .Text(a.strName)
        .Text(t.strToken)
        .Text(a.strNickname)
        .Int(t.nProfileValue)
        .Int(a.nAge)
        .Int(a.nGrade);
    w.Int(1).Int(kLocalServerId).Text(m_settings.strLobbyName).Text(szAddress).Int(0).Int(100).Int(0);
    Send(nConnection, kOpAuthLogin, w.Finish());
}

int CServerCore::AccountIndex(const std::string& strName) const {
    for (std::size_t i = 0; i < m_accounts.size(); ++i)
        if (m_accounts[i].strName == strName) return static_cast<int>(i);
    return -1;
}

bool CServerCore::Forget(WrongLogins& w, uint32_t dwNow) const {
    const uint32_t nQuiet = (dwNow - w.dwCountedMs) / kForgetWrongLoginMs;
    if (nQuiet >= static_cast<uint32_t>(w.nCount)) {
        w.nCount = 0;
    } else {
        w.nCount -= static_cast<int>(nQuiet);
        w.dwCountedMs += nQuiet * kForgetWrongLoginMs;
    }
    return w.nCount == 0 && static_cast<int32_t>(w.dwNextCheckMs - dwNow) <= 0;
}

uint32_t CServerCore::LoginDueMs(int nAccount, uint32_t nAddress) {
    const uint32_t dwNow = Now();
    uint32_t dwDue = dwNow;
    auto later = [&](uint32_t dw) {
        if (static_cast<int32_t>(dw - dwDue) > 0) dwDue = dw;
    };
    if (const auto it = m_wrongByAccount.find(nAccount); it != m_wrongByAccount.end()) {
        if (Forget(it->second, dwNow))
            m_wrongByAccount.erase(it);
        else
            later(it->second.dwNextCheckMs);
    }
    if (const auto it = m_wrongByAddress.find(nAddress); it != m_wrongByAddress.end()) {
        if (Forget(it->second, dwNow))
            m_wrongByAddress.erase(it);
        else
            later(it->second.dwNextCheckMs);
    }
    return dwDue;
}

void CServerCore::CountWrongLogin(int nAccount, uint32_t nAddress) {
    const uint32_t dwNow = Now();
    auto count = [&](WrongLogins& w, int nFree) {
        (void)Forget(w, dwNow);
        if (w.nCount == 0) w.dwCountedMs = dwNow;
        ++w.nCount;
        const int nOver = w.nCount - nFree;
        const DWORD dwDelay =
            nOver <= 0 ? 0 : std::min<DWORD>(kFirstLoginDelayMs << std::min(nOver - 1, 16), kMaxLoginDelayMs);
        w.dwNextCheckMs = dwNow + dwDelay;
    };
    if (nAccount >= 0) count(m_wrongByAccount[nAccount], kFreeWrongLogins);
    // The addresses remembered stay few: the ones whose failures are all forgotten go first.
    if (m_wrongByAddress.size() >= kMaxRememberedAddresses && m_wrongByAddress.count(nAddress) == 0)
        for (auto it = m_wrongByAddress.begin(); it != m_wrongByAddress.end();)
            it = Forget(it->second, dwNow) ? m_wrongByAddress.erase(it) : std::next(it);
    if (m_wrongByAddress.size() < kMaxRememberedAddresses || m_wrongByAddress.count(nAddress) != 0)
        count(m_wrongByAddress[nAddress], kFreeWrongLoginsPerAddress);
}

void CServerCore::ReleaseHeldLogins(uint32_t dwNow) {
    for (auto& [n, c] : m_connections) {
        if (!c.held || c.bClosing) continue;
        if (static_cast<int32_t>(LoginDueMs(AccountIndex(c.held->strName), c.nAddress) - dwNow) > 0) continue;
        const HeldLogin login = std::move(*c.held);
        c.held.reset();
        CheckLogin(n, c, login);
    }
}

const Room* CServerCore::FindRoom(int nNumber) const {
    for (const Room& r : m_rooms)
        if (r.nNumber == nNumber && nNumber >= 0) return &r;
    return nullptr;
}

const LobbyUser* CServerCore::UserOf(int nConnection) const {
    const auto it = m_connections.find(nConnection);
    if (it == m_connections.end() || it->second.nUser < 0) return nullptr;
    return &m_users[static_cast<std::size_t>(it->second.nUser)];
}

const Account* CServerCore::AccountOf(const LobbyUser& user) const {
    if (user.nAccount < 0 || user.nAccount >= static_cast<int>(m_accounts.size())) return nullptr;
    return &m_accounts[static_cast<std::size_t>(user.nAccount)];
}

}  // namespace kvserver
