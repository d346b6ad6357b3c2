// gethostbyname on getaddrinfo: IPv4 only, at most 10 addresses, in a record of the calling thread.
#include "Internal.h"

#include <cstring>

namespace {

constexpr int kMaxAddresses = 10;

// The hostent points into the other fields of the same record, so a plain copy of the record would
// still point into the first one. The address list has one slot more than the addresses, for its
// closing null.
struct HostRecord {
    winsock::hostent host;
    char szName[256];
    char* aliases[1];
    winsock::in_addr addresses[kMaxAddresses];
    char* addressList[kMaxAddresses + 1];
};

// Callers get a pointer into this record and do not free it. A later gethostbyname on the same
// thread overwrites it.
thread_local HostRecord t_record{};

}  // namespace

winsock::hostent* winsock::gethostbyname(const char* name) {
    if (!name) {
        platform::winsock::Fail(WSAEFAULT);
        return nullptr;
    }
    ::addrinfo hints{};
    hints.ai_family = platform::winsock::posix::kAfInet;
    hints.ai_socktype = platform::winsock::posix::kSockStream;
    ::addrinfo* pList = nullptr;
    const int nResult = ::getaddrinfo(name, nullptr, &hints, &pList);
    if (nResult != 0 || !pList) {
        platform::winsock::Fail(nResult == EAI_AGAIN ? WSANO_DATA : WSAHOST_NOT_FOUND);
        return nullptr;
    }
    HostRecord& r = t_record;
    // Cleared after the lookup has succeeded, so a name that cannot be resolved leaves the
    // thread's earlier result intact. The zeroes also terminate szName when strncpy cuts a name at
    // 255 characters.
    r = HostRecord{};
    std::strncpy(r.szName, name, sizeof r.szName - 1);
    int n = 0;
    for (const ::addrinfo* p = pList; p && n < kMaxAddresses; p = p->ai_next) {
        if (p->ai_family != platform::winsock::posix::kAfInet || p->ai_addrlen < sizeof(::sockaddr_in))
            continue;
        const in_addr a{reinterpret_cast<const ::sockaddr_in*>(p->ai_addr)->sin_addr.s_addr};
        bool bSeen = false;  // getaddrinfo lists an address once per socket type
        for (int i = 0; i < n; ++i) bSeen = bSeen || r.addresses[i].s_addr == a.s_addr;
        if (bSeen) continue;
        r.addresses[n] = a;
        r.addressList[n] = reinterpret_cast<char*>(&r.addresses[n]);
        ++n;
    }
    ::freeaddrinfo(pList);
    if (n == 0) {
        platform::winsock::Fail(WSANO_DATA);
        return nullptr;
    }
    // With addresses A, A and B the loop leaves n at 2, so the null goes into slot 2, right after
    // B.
    r.addressList[n] = nullptr;
    r.aliases[0] = nullptr;
    r.host.h_name = r.szName;
    r.host.h_aliases = r.aliases;
    r.host.h_addrtype = AF_INET;
    r.host.h_length = static_cast<short>(sizeof(in_addr));
    r.host.h_addr_list = r.addressList;
    return &r.host;
}
