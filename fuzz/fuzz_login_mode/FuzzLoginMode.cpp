// The input is the command line (up to its first zero byte). A line without a digit gives 0, and a
// mode that is not 0 is the number at the start of the line's first field.
#include "game/client/LoginMode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);  // c_str() ends at the first zero
    const int nMode = ParseLoginMode(line.c_str());
    const std::string text = line.c_str();
    if (text.find_first_of("0123456789") == std::string::npos && nMode != 0) std::abort();
    if (nMode != 0 &&
        text.find(std::to_string(nMode < 0 ? -static_cast<long long>(nMode) : nMode)) == std::string::npos)
        std::abort();
    return 0;
}
