#include <kv/testing/LoopbackHttpServer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform::testing {
namespace {

const char* ReasonOf(int nStatus) {
    switch (nStatus) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// Waits until fd is readable, the timeout passes or stop is set; true when readable.
bool WaitReadable(int fd, int nTimeoutMs, const std::atomic<bool>& bStop) {
    // The wait is cut into polls of at most 20 ms so that a stop is noticed quickly. The end time
    // is fixed here, so polls interrupted by a signal do not lengthen the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (!bStop.load() && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, 20);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
    return false;
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE.
        // The call may take only part of the bytes, hence the loop.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

// A key and a certificate for 127.0.0.1 signed with that key, and the context that serves them.
struct LoopbackHttpServer::CTls {
    // Owned here and null until Make gets as far as creating it.
    SSL_CTX* pContext = nullptr;
    ~CTls() {
        if (pContext) SSL_CTX_free(pContext);
    }

    // Makes the key, the certificate and the context; writes the certificate as PEM to caFile.
    bool Make(std::string& caFile, bool bExpired) {
        EVP_PKEY* pKey = EVP_EC_gen("P-256");
        X509* pCert = X509_new();
        bool bOk = pKey && pCert;
        if (bOk) {
            // The version field counts from zero: 2 means X.509 version 3, which the extensions
            // below need.
            X509_set_version(pCert, 2);
            ASN1_INTEGER_set(X509_get_serialNumber(pCert), 1);
            // A valid certificate runs from an hour ago to a day ahead; an expired one ran from
            // two days ago to one day ago.
            X509_gmtime_adj(X509_getm_notBefore(pCert), bExpired ? -2 * 86400 : -3600);
            X509_gmtime_adj(X509_getm_notAfter(pCert), bExpired ? -86400 : 86400);
            X509_set_pubkey(pCert, pKey);
            X509_NAME* pName = X509_get_subject_name(pCert);
            X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
            // Issuer and subject are the same name, which together with signing by its own key
            // makes the certificate self-signed.
            X509_set_issuer_name(pCert, pName);
            X509V3_CTX ctx;
            X509V3_set_ctx_nodb(&ctx);
            X509V3_set_ctx(&ctx, pCert, pCert, nullptr, nullptr, 0);
            // Clients match the address against the alternative name, and CA:TRUE lets the same
            // certificate act as the trusted root.
            for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                             std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
                X509_EXTENSION* pExt = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
                bOk = bOk && pExt && X509_add_ext(pCert, pExt, -1) == 1;
                // X509_add_ext stores a copy, so the extension is freed here whether or not it was
                // added.
                if (pExt) X509_EXTENSION_free(pExt);
            }
            // Signing comes last because the signature covers all the fields and extensions set
            // above.
            bOk = bOk && X509_sign(pCert, pKey, EVP_sha256()) > 0;
        }
        if (bOk) {
            pContext = SSL_CTX_new(TLS_server_method());
            // The context takes its own references to the certificate and key, so both can be
            // freed at the end of Make.
            bOk = pContext && SSL_CTX_use_certificate(pContext, pCert) == 1 &&
                  SSL_CTX_use_PrivateKey(pContext, pKey) == 1;
        }
        if (bOk) {
            char szPath[] = "/tmp/kv-loopback-ca-XXXXXX";
            const int fd = mkstemp(szPath);
            FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
            // Once fdopen succeeds, the stream owns the descriptor and fclose closes both.
            bOk = f && PEM_write_X509(f, pCert) == 1;
            if (f) std::fclose(f);
            // The path is handed out only after the PEM was written; the server's destructor
            // removes the file by that name.
            if (bOk)
                caFile = szPath;
            else if (fd >= 0)
                ::unlink(szPath);
        }
        X509_free(pCert);
        EVP_PKEY_free(pKey);
        return bOk;
    }
};

// A failure at any step returns early, before the thread is started. The port in addr stays zero,
// so the system picks a free one and getsockname reads it back.
LoopbackHttpServer::LoopbackHttpServer(Transport transport, Certificate certificate) {
    if (transport == Transport::Https) {
        m_pTls = std::make_unique<CTls>();
        if (!m_pTls->Make(m_strCaFile, certificate == Certificate::Expired)) return;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_nPort = ntohs(addr.sin_port);
    // Started last, since Run uses m_fd and m_pTls from its first client on.
    m_thread = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Stop, join, then close: closing the socket earlier would pull it from under Run, and its
    // number could be reused by another open.
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
    if (!m_strCaFile.empty()) ::unlink(m_strCaFile.c_str());
}

// The path is appended as it stands, so it has to bring its own leading slash.
std::string LoopbackHttpServer::Url(std::string_view path) const {
    return std::string(m_pTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_nPort) +
           std::string(path);
}

void LoopbackHttpServer::Serve(const std::string& path, CHttpReply reply) {
    // A second call for the same path replaces the first reply; this also works while the server
    // is running.
    std::lock_guard lock(m_lock);
    m_replies[path] = std::move(reply);
}

// Returns a copy in order of arrival. The entries are full targets, query included.
std::vector<std::string> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(m_lock);
    return m_requests;
}

void LoopbackHttpServer::SetRequestHook(std::function<void(const std::string& path)> hook) {
    std::lock_guard lock(m_lock);
    // The hook is later called on the server's thread, not on the thread that sets it.
    m_requestHook = std::move(hook);
}

void LoopbackHttpServer::Run() {
    // A client that goes away mid-body makes the TLS library's write fail with EPIPE instead of
    // ending the test program: the signal is blocked for this thread alone.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!m_bStop.load()) {
        if (!WaitReadable(m_fd, 50, m_bStop)) continue;
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Clients are served in turn, so a stalled reply keeps later ones waiting in the listen
        // queue.
        Answer(client);
        ::close(client);
    }
}

void LoopbackHttpServer::Answer(int fd) {
    SSL* pSsl = nullptr;
    struct SslCloser {
        // A reference, so the closer sees the SSL object created further down, and does nothing if
        // pSsl is set back to null.
        SSL*& p;
        ~SslCloser() {
            if (p) {
                SSL_shutdown(p);
                SSL_free(p);
            }
        }
    } closer{pSsl};
    if (m_pTls) {
        // Blocking with a time limit: a client that never finishes its handshake cannot hold us.
        timeval limit{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        pSsl = SSL_new(m_pTls->pContext);
        if (!pSsl || SSL_set_fd(pSsl, fd) != 1 || SSL_accept(pSsl) != 1) {
            // OpenSSL keeps errors in a queue per thread; emptying it keeps this failed handshake
            // from showing up in the next connection.
            ERR_clear_error();
            return;
        }
    }
    // Under TLS the socket's two-second timeout bounds the read; in plain HTTP WaitReadable does,
    // and it also ends on a stop.
    auto receive = [&](char* p, size_t n) -> ssize_t {
        if (pSsl) return SSL_read(pSsl, p, static_cast<int>(n));
        if (!WaitReadable(fd, 2000, m_bStop)) return -1;
        return ::recv(fd, p, n, 0);
    };
    auto sendAll = [&](std::string_view bytes) {
        if (!pSsl) return SendAll(fd, bytes);
        while (!bytes.empty()) {
            const int n = SSL_write(pSsl, bytes.data(), static_cast<int>(bytes.size()));
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    };
    std::string request;
    char buffer[1024];
    // Reads until the blank line that ends the head, searching the whole text so that a marker
    // split over two reads is found. A request body is not waited for, and reading stops once
    // 65536 bytes are reached.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const ssize_t n = receive(buffer, sizeof buffer);
        if (n <= 0) return;
        request.append(buffer, static_cast<size_t>(n));
    }
    // "GET <target> HTTP/1.1"
    const size_t nFirst = request.find(' ');
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so target is "/a?x=1" and path is
    // "/a". Without a first space, npos is passed on and the request is dropped.
    const size_t nSecond = nFirst == std::string::npos ? nFirst : request.find(' ', nFirst + 1);
    if (nSecond == std::string::npos) return;
    const std::string target = request.substr(nFirst + 1, nSecond - nFirst - 1);
    const std::string path = target.substr(0, target.find('?'));
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(m_lock);
        // Copied so that it runs without m_lock held: a hook may call Serve or Requests. It runs
        // before the lookup, so a reply it sets for this path already answers this request.
        hook = m_requestHook;
    }
    if (hook) hook(path);

    CHttpReply reply;
    {
        std::lock_guard lock(m_lock);
        m_requests.push_back(target);
        const auto it = m_replies.find(path);
        if (it != m_replies.end()) {
            // Copied as well, so the slow sending below needs no lock and Serve can change the
            // table meanwhile.
            reply = it->second;
        } else {
            reply.nStatus = 404;
            reply.strBody = "<html><body>not found</body></html>";
        }
    }
    // A stalled reply promises 1000 bytes more than it has, so a 20-byte body is announced as 1020
    // and the client keeps waiting.
    const size_t nAnnounced = reply.strBody.size() + (reply.bStall ? 1000 : 0);
    std::string head = "HTTP/1.1 " + std::to_string(reply.nStatus) + " " + ReasonOf(reply.nStatus) + "\r\n";
    // With a raw head, strHeaders is sent as the whole head and must contain the status line and
    // the closing blank line itself.
    if (reply.bRawHead)
        head.clear();
    else if (reply.bChunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!reply.bNoLength)
        head += "Content-Length: " + std::to_string(nAnnounced) + "\r\n";
    // Otherwise each line in strHeaders needs its own CRLF; the last CRLF added here ends the
    // head.
    head += reply.bRawHead ? reply.strHeaders : "Connection: close\r\n" + reply.strHeaders + "\r\n";
    if (!reply.burstSizes.empty()) {
        const int nOn = 1;  // each burst leaves at once, in its own segment
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof nOn);
    }
    if (!sendAll(head)) return;
    // A negative nCutAfter means no cut, and so does one equal to or above the body size. The
    // announced length still counts the full body, so the client can tell that bytes are lacking.
    const bool bCut = reply.nCutAfter >= 0 && static_cast<size_t>(reply.nCutAfter) < reply.strBody.size();
    const std::string_view body =
        std::string_view(reply.strBody)
            .substr(0, bCut ? static_cast<size_t>(reply.nCutAfter) : std::string::npos);
    size_t nSent = 0;
    for (size_t i = 0; nSent < body.size(); ++i) {
        size_t n = body.size() - nSent;
        // Burst sizes are used in rotation: a 10-byte body with sizes 3 and 5 goes out as 3, 5 and
        // 2. A size of 0 counts as 1, or the loop would never advance.
        if (!reply.burstSizes.empty())
            n = std::min(n, std::max<size_t>(1, reply.burstSizes[i % reply.burstSizes.size()]));
        const std::string_view piece = body.substr(nSent, n);
        if (reply.bChunked) {
            char szSize[24];
            // Chunk sizes are written in hexadecimal: 26 bytes are announced as "1a".
            std::snprintf(szSize, sizeof szSize, "%zx\r\n", n);
            if (!sendAll(szSize) || !sendAll(piece) || !sendAll("\r\n")) return;
        } else if (!sendAll(piece)) {
            return;
        }
        nSent += n;
        // No pause follows the last piece. Waiting in steps of 1 ms lets a stop end a long pause.
        if (reply.nBurstPauseMs > 0 && nSent < body.size()) {
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.nBurstPauseMs);
            while (!m_bStop.load() && std::chrono::steady_clock::now() < until) ::poll(nullptr, 0, 1);
        }
    }
    if (bCut) {
        if (reply.bResetAtCut) {
            // Lingering for zero seconds makes the close in Run send a reset instead of an orderly
            // end.
            const linger reset{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            if (pSsl) SSL_free(pSsl);
            pSsl = nullptr;  // no TLS close: the connection just breaks
        }
        // Leaves before the final chunk, so a cut chunked body stays visibly incomplete.
        return;
    }
    // A chunk of size zero marks the end of a chunked body.
    if (reply.bChunked && !sendAll("0\r\n\r\n")) return;
    if (reply.bStall) {
        // Holds the connection open until the client closes it or the server stops; whatever the
        // client still sends is thrown away.
        while (!m_bStop.load()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {  // the client gave up and closed
                if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
            }
        }
    }
}

}  // namespace platform::testing
