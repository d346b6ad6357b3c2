#pragma once
// A named pipe (FIFO) in a file's place, with a buffer of one page, for tests that must hold a
// writer inside its write: a program that writes more than a page into the path waits there until
// the test reads. The test sees the first byte arrive, changes what it wants to change while the
// writer is held, then drains the pipe and so releases it.
#include <string>

namespace platform::testing {

class CNarrowPipe {
public:
    // Makes the FIFO at the native path and opens it for reading, so a writer's open does not wait.
    explicit CNarrowPipe(const std::string& nativePath);
    ~CNarrowPipe();
    CNarrowPipe(const CNarrowPipe&) = delete;
    CNarrowPipe& operator=(const CNarrowPipe&) = delete;

    // Whether the FIFO was made and opened with a one-page buffer.
    [[nodiscard]] bool IsReady() const { return m_fd >= 0; }
    // Waits up to nTimeoutMs for the first byte a writer sends and returns it; empty when none came.
    std::string ReadFirstByte(int nTimeoutMs);
    // Reads everything until the writer closes its end.
    std::string ReadToEnd();

private:
    int m_fd = -1;
};

}  // namespace platform::testing
