#pragma once
// Sends the process's standard error to /dev/null while it lives (benchmarks of code that logs
// every call). Restores the earlier stream when it ends. One at a time; not thread-safe.

namespace platform::testing {

class StderrSilencer {
public:
    StderrSilencer();
    ~StderrSilencer();
    StderrSilencer(const StderrSilencer&) = delete;
    StderrSilencer& operator=(const StderrSilencer&) = delete;

private:
    int m_nSavedFd = -1;
};

}  // namespace platform::testing
