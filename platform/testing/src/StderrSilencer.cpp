/*
 * Sends the process's stderr to /dev/null while an object lives and puts it back afterwards; the
 * flush before each switch keeps buffered text on its own side.
 */
#include <kv/testing/StderrSilencer.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

platform::testing::StderrSilencer::StderrSilencer() {
    std::fflush(stderr);
    const int nNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nNull < 0) return;
    m_nSavedFd = ::dup(STDERR_FILENO);
    if (m_nSavedFd >= 0) (void)::dup2(nNull, STDERR_FILENO);
    ::close(nNull);
}

platform::testing::StderrSilencer::~StderrSilencer() {
    if (m_nSavedFd < 0) return;
    std::fflush(stderr);
    (void)::dup2(m_nSavedFd, STDERR_FILENO);
    ::close(m_nSavedFd);
}
