#pragma once
// Collects the one-line reports a library hands to a test handler (for example the device's
// invalid-call reports) so a test can take and check them instead of printing them. Reports may
// come from any thread.
#include <mutex>
#include <string>
#include <vector>

namespace platform::testing {

class CReportRecorder {
public:
    static void Handler(const char* szWhat) {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_reports.emplace_back(szWhat);
    }
    // The reports since the last call.
    static std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(s_mutex);
        std::vector<std::string> r;
        r.swap(s_reports);
        return r;
    }

private:
    static inline std::mutex s_mutex;
    static inline std::vector<std::string> s_reports;
};

}  // namespace platform::testing
