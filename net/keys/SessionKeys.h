#pragma once
// The values the client and its servers must share, given by the build (target kv_net_keys):
// the one-byte scrambling keys of each direction and the fixed tokens of the hello and login
// requests.
#include <kv/base/Win32Types.h>

#include <cstddef>

#if !defined(KV_NET_CLIENT_KEY) || !defined(KV_NET_SERVER_KEY) || !defined(KV_NET_HELLO_TOKEN) || \
    !defined(KV_NET_LOGIN_TOKEN)
#error "link kv_net_keys: it defines the session keys"
#endif

// What the client sends (lines and peer payloads) is XORed with this byte.
constexpr BYTE kClientKey = static_cast<BYTE>(KV_NET_CLIENT_KEY);
// What the servers send is XORed with this byte.
constexpr BYTE kServerKey = static_cast<BYTE>(KV_NET_SERVER_KEY);
constexpr char kHelloToken[] = KV_NET_HELLO_TOKEN;
constexpr char kLoginToken[] = KV_NET_LOGIN_TOKEN;

static_assert(KV_NET_CLIENT_KEY >= 1 && KV_NET_CLIENT_KEY <= 255, "the client key is one non-zero byte");
static_assert(KV_NET_SERVER_KEY >= 1 && KV_NET_SERVER_KEY <= 255, "the server key is one non-zero byte");
static_assert(sizeof kHelloToken == 20, "the hello token has 19 characters");
static_assert(sizeof kLoginToken == 8, "the login token has 7 characters");

// XORs every byte of the buffer with the key in place; returns the length (0 for a negative one).
inline int XorBytes(char* pBytes, int nLength, BYTE byKey) {
    if (pBytes == nullptr || nLength <= 0) return 0;
    for (int i = 0; i < nLength; ++i) pBytes[i] = static_cast<char>(pBytes[i] ^ static_cast<char>(byKey));
    return nLength;
}
