/*
 * Creates a named pipe with a very small buffer and holds its reading end, so that a writer soon
 * blocks until the test reads. ReadFirstByte shows that writing has begun, and ReadToEnd then
 * drains the rest.
 */
#include <kv/testing/NarrowPipe.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::testing {

namespace {

constexpr int kNarrowPipePage = 4096;

}  // namespace

CNarrowPipe::CNarrowPipe(const std::string& nativePath) {
    if (::mkfifo(nativePath.c_str(), 0644) != 0) return;
    // Opening without O_NONBLOCK would wait here until a writer appeared.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    // Blocking reads from here on; the writer's open finds a reader and goes on at once.
    if (::fcntl(fd, F_SETPIPE_SZ, kNarrowPipePage) < kNarrowPipePage || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

CNarrowPipe::~CNarrowPipe() {
    if (m_fd >= 0) ::close(m_fd);
}

// Takes the byte out of the pipe, so ReadToEnd continues with the second one. Empty on timeout or
// failure.
std::string CNarrowPipe::ReadFirstByte(int nTimeoutMs) {
    if (m_fd < 0) return {};
    pollfd pfd{m_fd, POLLIN, 0};
    int nReady = 0;
    do {
        nReady = ::poll(&pfd, 1, nTimeoutMs);
    } while (nReady < 0 && errno == EINTR);
    char c = 0;
    if (nReady != 1 || ::read(m_fd, &c, 1) != 1) return {};
    return std::string(1, c);
}

std::string CNarrowPipe::ReadToEnd() {
    std::string bytes;
    if (m_fd < 0) return bytes;
    char buf[kNarrowPipePage];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Zero means that no writer has the pipe open any more and its buffer is empty.
        if (n <= 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    return bytes;
}

}  // namespace platform::testing
