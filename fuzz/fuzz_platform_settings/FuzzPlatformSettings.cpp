// The input is the text of platform.ini. Every setting the layer reads is looked up in it: a value
// found is one line's text after '=', trimmed, and reads as an int that prints back to itself or as
// the default.
#include <kv/base/Config.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* kNames[] = {"KV_ACP",
                                  "KV_AUTH_HOST",
                                  "KV_AUTH_PORT",
                                  "KV_LOBBY_PORT",
                                  "KV_PEER_PORT",
                                  "KV_GUILDMARK_BASE",
                                  "KV_REVERB_WET",
                                  "KV_VALIDATE",
                                  "KV_TCP_CONNECT_S",
                                  "KV_D3D_BACKEND",
                                  "KV_REPORT_SHADERS",
                                  "KV_MESSAGEBOX",
                                  "KV_RUNTIME_DIR",
                                  "KV_KEYBOARD_LAYOUT",
                                  "KV_DRIVE_C",
                                  "KV_HTTP_CONNECT_S",
                                  "KV_HTTP_TOTAL_S",
                                  "kv_acp"};
constexpr int kDefault = -7;

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* szName : kNames) {
        std::string value = "(untouched)";
        if (!platform::FindIniSetting(text, szName, value)) {
            if (value != "(untouched)") std::abort();
            continue;
        }
        if (value.find_first_of("\r\n") != std::string::npos) std::abort();
        if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()))) std::abort();
        if (text.find(value) == std::string_view::npos) std::abort();
        const int n = platform::ParseSettingInt(value.c_str(), kDefault);
        if (n != kDefault && platform::ParseSettingInt(std::to_string(n).c_str(), kDefault) != n)
            std::abort();
    }
    return 0;
}
