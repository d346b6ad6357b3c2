#pragma once
// An HTTP/1.1 server on 127.0.0.1 for tests of downloads: each path answers with a reply the test
// sets; any other path gets 404. Over TLS it shows a certificate for 127.0.0.1 that it signed
// itself, made afresh for each server; CaFile names a PEM file holding it, for clients that are
// to trust it. One connection at a time, each closed after its answer. A
// stalling reply sends its headers and part of its body, then nothing until the server goes away,
// so the client's own limits must end the transfer. The destructor stops the server thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform::testing {

struct CHttpReply {
    int nStatus = 200;
    std::string strHeaders;  // extra header lines, each ending in "\r\n"
    std::string strBody;
    bool bStall = false;     // announce strBody and 1000 bytes more, send strBody, then hang
    bool bNoLength = false;  // no Content-Length: the body ends when the connection closes
    // The body is sent in bursts of these sizes, taken in turn (empty: all at once), with
    // nBurstPauseMs between two bursts: a throttled server.
    std::vector<size_t> burstSizes{};
    int nBurstPauseMs = 0;
    // Announce strBody whole but send only its first nCutAfter bytes, then close the connection
    // (-1: send it all). With bResetAtCut the close is a TCP reset, without a TLS close.
    long long nCutAfter = -1;
    bool bResetAtCut = false;
    bool bChunked = false;  // "Transfer-Encoding: chunked" and no Content-Length; bursts are chunks
    bool bRawHead = false;  // strHeaders is the whole head (status line, headers, empty line) as sent
};

class LoopbackHttpServer {
public:
    enum class Transport { Http, Https };
    // An expired certificate ended a day before the server started.
    enum class Certificate { Valid, Expired };
    explicit LoopbackHttpServer(Transport transport = Transport::Http,
                                Certificate certificate = Certificate::Valid);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    [[nodiscard]] bool IsListening() const { return m_fd >= 0; }
    [[nodiscard]] uint16_t Port() const { return m_nPort; }
    // "http://127.0.0.1:<port>" (or https) followed by path (which starts with '/').
    [[nodiscard]] std::string Url(std::string_view path) const;
    // The PEM file of the server's certificate; empty for plain HTTP or when TLS could not be set up.
    [[nodiscard]] const std::string& CaFile() const { return m_strCaFile; }

    // Sets the reply for a request path (the part of the request line before any '?').
    void Serve(const std::string& path, CHttpReply reply);
    // Every request path seen, in order, query included.
    [[nodiscard]] std::vector<std::string> Requests() const;
    // Called on the server's thread with each request's path (as Serve takes it) before the reply
    // is chosen and sent, so the client is still waiting: a test can look at, or change, what the
    // client does while a given file is asked for. An empty function removes the hook.
    void SetRequestHook(std::function<void(const std::string& path)> hook);

private:
    struct CTls;
    void Run();
    void Answer(int fd);

    std::unique_ptr<CTls> m_pTls;  // null for plain HTTP
    std::string m_strCaFile;
    int m_fd = -1;
    uint16_t m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    mutable std::mutex m_lock;
    std::map<std::string, CHttpReply> m_replies;
    std::vector<std::string> m_requests;
    std::function<void(const std::string&)> m_requestHook;
    std::thread m_thread;
};

}  // namespace platform::testing
