// Input: the bytes a server sends before the body, cut at every '\n' (kept) as libcurl hands the
// header callback one line at a time. Lines go in until one is refused; then every lookup the
// Internet calls make must stay inside the collector's bounds.
#include <kv/wininet/HttpHeaderCollector.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    platform::CHttpHeaderCollector collector;
    std::string_view rest(reinterpret_cast<const char*>(pData), nSize);
    while (!rest.empty()) {
        const size_t nEnd = rest.find('\n');
        const size_t n = nEnd == std::string_view::npos ? rest.size() : nEnd + 1;
        if (!collector.AddLine(rest.data(), n)) break;
        rest.remove_prefix(n);
    }
    if (collector.HeaderCount() > platform::CHttpHeaderCollector::kMaxHeaders) std::abort();
    if (collector.StatusLine().size() > platform::CHttpHeaderCollector::kMaxBytes) std::abort();
    if (collector.IsComplete() && (collector.Status() < 0 || collector.Status() > 999)) std::abort();
    std::string_view value;
    size_t nTotal = collector.StatusLine().size();
    for (const char* szName : {"Content-Length", "Location", "Transfer-Encoding", "X"}) {
        if (collector.Find(szName, value)) nTotal += value.size();
    }
    if (nTotal > 5 * platform::CHttpHeaderCollector::kMaxBytes) std::abort();
    if (collector.HasContentLength()) {
        if (collector.ContentLength() < 0 || !collector.Find("Content-Length", value) || value.empty())
            std::abort();
    }
    return 0;
}
