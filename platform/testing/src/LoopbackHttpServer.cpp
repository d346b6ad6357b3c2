#include <kv/testing/LoopbackHttpServer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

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
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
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
    m_thread = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
}

std::string LoopbackHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_nPort) + std::string(path);
}

void LoopbackHttpServer::Serve(const std::string& path, CHttpReply reply) {
    std::lock_guard lock(m_lock);
    m_replies[path] = std::move(reply);
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(m_lock);
    return m_requests;
}

void LoopbackHttpServer::Run() {
    while (!m_bStop.load()) {
        if (!WaitReadable(m_fd, 50, m_bStop)) continue;
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Answer(client);
        ::close(client);
    }
}

void LoopbackHttpServer::Answer(int fd) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        if (!WaitReadable(fd, 2000, m_bStop)) return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, static_cast<size_t>(n));
    }
    // "GET <target> HTTP/1.1"
    const size_t nFirst = request.find(' ');
    const size_t nSecond = nFirst == std::string::npos ? nFirst : request.find(' ', nFirst + 1);
    if (nSecond == std::string::npos) return;
    const std::string target = request.substr(nFirst + 1, nSecond - nFirst - 1);
    const std::string path = target.substr(0, target.find('?'));

    CHttpReply reply;
    {
        std::lock_guard lock(m_lock);
        m_requests.push_back(target);
        const auto it = m_replies.find(path);
        if (it != m_replies.end()) {
            reply = it->second;
        } else {
            reply.nStatus = 404;
            reply.strBody = "<html><body>not found</body></html>";
        }
    }
    const size_t nAnnounced = reply.strBody.size() + (reply.bStall ? 1000 : 0);
    std::string head = "HTTP/1.1 " + std::to_string(reply.nStatus) + " " + ReasonOf(reply.nStatus) + "\r\n";
    if (!reply.bNoLength) head += "Content-Length: " + std::to_string(nAnnounced) + "\r\n";
    head += "Connection: close\r\n" + reply.strHeaders + "\r\n";
    if (!SendAll(fd, head) || !SendAll(fd, reply.strBody)) return;
    if (reply.bStall) {
        while (!m_bStop.load()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {  // the client gave up and closed
                if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
            }
        }
    }
}

}  // namespace platform::testing
