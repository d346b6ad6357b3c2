// The input is the text of /proc/<pid>/stat. A text taken has a ')' and a state after it, and the
// thread count and start time are present exactly when the text has that many fields.
#include <kv/win32/ProcStat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::CProcStat stat;
    stat.parent = 12345;
    if (!platform::ParseProcStat(text, stat)) {
        if (stat.parent != 12345) std::abort();  // a refused text leaves the record alone
        return 0;
    }
    const std::size_t nClose = text.rfind(')');
    if (nClose == std::string_view::npos || nClose + 2 >= size || stat.state != text[nClose + 2])
        std::abort();
    if (stat.bHasStartTime && !stat.bHasThreads) std::abort();
    if (!stat.bHasStartTime && stat.startTime != 0) std::abort();
    return 0;
}
