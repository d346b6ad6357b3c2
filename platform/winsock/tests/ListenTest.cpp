// bind, listen and accept through the layer, with WinSock's errors for the misuses.
#include <kv/winsock/WinSock.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

winsock::sockaddr_in Address(const char* szHost, uint16_t nPort) {
    winsock::sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = winsock::htons(nPort);
    a.sin_addr.s_addr = winsock::inet_addr(szHost);
    return a;
}

const winsock::sockaddr* AsListenAddress(const winsock::sockaddr_in& a) {
    return reinterpret_cast<const winsock::sockaddr*>(&a);
}

winsock::sockaddr_in OwnAddress(winsock::SOCKET s) {
    winsock::sockaddr_in a{};
    // In: the room in the record; out: the length written. It has to be set before the call.
    int nLength = sizeof a;
    EXPECT_EQ(winsock::getsockname(s, reinterpret_cast<winsock::sockaddr*>(&a), &nLength), 0);
    return a;
}

// A socket closed when the test leaves.
struct Socket {
    // Owned by this object. Whoever closes it early must store INVALID_SOCKET here, or the
    // destructor closes the same number again.
    winsock::SOCKET s;
    explicit Socket(winsock::SOCKET sock) : s(sock) {}
    ~Socket() {
        if (s != winsock::INVALID_SOCKET) (void)winsock::closesocket(s);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
};

}  // namespace

TEST(WinSockListen, AcceptsALoopbackConnectionAndGivesThePeer) {
    Socket listener(winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    // Port 0 lets the system pick a free port, so the test can't collide with a running service.
    // The chosen port is read back with getsockname.
    const winsock::sockaddr_in any = Address("127.0.0.1", 0);
    ASSERT_EQ(winsock::bind(listener.s, AsListenAddress(any), sizeof any), 0);
    ASSERT_EQ(winsock::listen(listener.s, SOMAXCONN), 0);
    const winsock::sockaddr_in bound = OwnAddress(listener.s);
    ASSERT_NE(bound.sin_port, 0);
    EXPECT_EQ(bound.sin_addr.s_addr, any.sin_addr.s_addr);

    winsock::u_long nOn = 1;
    // Without this the accept below would block, since no client has connected yet.
    ASSERT_EQ(winsock::ioctlsocket(listener.s, FIONBIO, &nOn), 0);
    winsock::sockaddr_in peer{};
    int nPeer = sizeof peer;
    EXPECT_EQ(winsock::accept(listener.s, reinterpret_cast<winsock::sockaddr*>(&peer), &nPeer),
              winsock::INVALID_SOCKET);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEWOULDBLOCK);

    Socket client(winsock::socket(AF_INET, SOCK_STREAM, 0));
    // The client socket is blocking, yet this returns before any accept: the system completes the
    // connection and keeps it in the listener's backlog.
    ASSERT_EQ(winsock::connect(client.s, AsListenAddress(bound), sizeof bound), 0);

    winsock::fd_set r;
    FD_ZERO(&r);
    FD_SET(listener.s, &r);
    winsock::timeval wait{2, 0};
    // A pending connection makes a listener readable. Waiting for it, for up to two seconds, keeps
    // the non-blocking accept from being called too early. WinSock ignores the first argument of
    // select.
    ASSERT_EQ(winsock::select(0, &r, nullptr, nullptr, &wait), 1);
    // nPeer isn't set again, so the failed accept above must have left enough room in it.
    Socket server(winsock::accept(listener.s, reinterpret_cast<winsock::sockaddr*>(&peer), &nPeer));
    ASSERT_NE(server.s, winsock::INVALID_SOCKET);
    EXPECT_EQ(nPeer, 16);
    const winsock::sockaddr_in clientOwn = OwnAddress(client.s);
    EXPECT_EQ(peer.sin_family, AF_INET);
    // The peer address given by accept has to be the client's own address; both ports are in
    // network order and compare directly.
    EXPECT_EQ(peer.sin_port, clientOwn.sin_port);
    EXPECT_EQ(peer.sin_addr.s_addr, clientOwn.sin_addr.s_addr);

    // Inherited non-blocking mode: nothing waits, so recv says so instead of blocking.
    char buf[8] = {};
    EXPECT_EQ(winsock::recv(server.s, buf, sizeof buf, 0), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEWOULDBLOCK);
    ASSERT_EQ(winsock::send(client.s, "hi", 2, 0), 2);
    ASSERT_EQ(winsock::send(server.s, "ok", 2, 0), 2);
    // The client is still in blocking mode, so this waits for the server's bytes to arrive.
    EXPECT_EQ(winsock::recv(client.s, buf, sizeof buf, 0), 2);
    EXPECT_EQ(std::string(buf, 2), "ok");
}

TEST(WinSockListen, Refusals) {
    Socket taken(winsock::socket(AF_INET, SOCK_STREAM, 0));
    const winsock::sockaddr_in any = Address("127.0.0.1", 0);
    ASSERT_EQ(winsock::bind(taken.s, AsListenAddress(any), sizeof any), 0);
    ASSERT_EQ(winsock::listen(taken.s, 4), 0);
    const winsock::sockaddr_in takenAddress = OwnAddress(taken.s);

    Socket unbound(winsock::socket(AF_INET, SOCK_STREAM, 0));
    // WinSock demands a bind first, whereas Linux would give the socket a port by itself.
    EXPECT_EQ(winsock::listen(unbound.s, 4), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEINVAL);

    Socket second(winsock::socket(AF_INET, SOCK_STREAM, 0));
    // A refused bind leaves the socket unbound, so the same one serves for the next two attempts.
    EXPECT_EQ(winsock::bind(second.s, AsListenAddress(takenAddress), sizeof takenAddress), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEADDRINUSE);

    const winsock::sockaddr_in foreign = Address("192.0.2.1", 0);  // a documentation address
    EXPECT_EQ(winsock::bind(second.s, AsListenAddress(foreign), sizeof foreign), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEADDRNOTAVAIL);
    // Eight bytes can't hold the 16-byte address record.
    EXPECT_EQ(winsock::bind(second.s, AsListenAddress(any), 8), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEFAULT);

    Socket datagram(winsock::socket(AF_INET, SOCK_DGRAM, 0));
    // Bound first, so that the refusal of listen comes from the socket type and not from a missing
    // bind as with the unbound socket above.
    ASSERT_EQ(winsock::bind(datagram.s, AsListenAddress(any), sizeof any), 0);
    EXPECT_EQ(winsock::listen(datagram.s, 4), winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEOPNOTSUPP);

    winsock::sockaddr_in peer{};
    int nShort = 8;
    // The listener is blocking and nobody connects, so the short length must be refused before the
    // wait begins; otherwise this call would hang.
    EXPECT_EQ(winsock::accept(taken.s, reinterpret_cast<winsock::sockaddr*>(&peer), &nShort),
              winsock::INVALID_SOCKET);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEFAULT);
    // Leaving out the address is allowed; the error here comes from the socket, which isn't
    // listening.
    EXPECT_EQ(winsock::accept(unbound.s, nullptr, nullptr), winsock::INVALID_SOCKET);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEINVAL);
}

// A server that closed its connections first leaves them waiting out their close on its port; a
// new listener binds that port at once, as WinSock lets a stopped server start again, and is
// reached there. A port another socket still listens on stays refused (Refusals).
TEST(WinSockListen, AStoppedServersPortIsBoundAgainAtOnce) {
    // Declared outside the block because the address is needed after the listener is gone.
    winsock::sockaddr_in bound{};
    {
        Socket listener(winsock::socket(AF_INET, SOCK_STREAM, 0));
        const winsock::sockaddr_in any = Address("127.0.0.1", 0);
        ASSERT_EQ(winsock::bind(listener.s, AsListenAddress(any), sizeof any), 0);
        ASSERT_EQ(winsock::listen(listener.s, 4), 0);
        bound = OwnAddress(listener.s);
        Socket client(winsock::socket(AF_INET, SOCK_STREAM, 0));
        ASSERT_EQ(winsock::connect(client.s, AsListenAddress(bound), sizeof bound), 0);
        Socket server(winsock::accept(listener.s, nullptr, nullptr));
        ASSERT_NE(server.s, winsock::INVALID_SOCKET);
        // The server closes first, so its end of the connection waits out the close.
        ASSERT_EQ(winsock::closesocket(server.s), 0);
        // Already closed by hand. The destructor would otherwise close a number that another
        // socket may have taken by then.
        server.s = winsock::INVALID_SOCKET;
        char buf[4];
        // Zero shows that the server's close has arrived. At the end of the block the client is
        // closed before the listener, since locals are destroyed in reverse order.
        EXPECT_EQ(winsock::recv(client.s, buf, sizeof buf, 0), 0);
    }
    Socket again(winsock::socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_EQ(winsock::bind(again.s, AsListenAddress(bound), sizeof bound), 0) << winsock::WSAGetLastError();
    ASSERT_EQ(winsock::listen(again.s, 4), 0);
    Socket client(winsock::socket(AF_INET, SOCK_STREAM, 0));
    // No accept is needed: reaching the backlog of the new listener is enough for the connect to
    // succeed.
    EXPECT_EQ(winsock::connect(client.s, AsListenAddress(bound), sizeof bound), 0);
}
