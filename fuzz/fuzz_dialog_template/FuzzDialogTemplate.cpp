// Bytes as a dialog template, through the parser CDialog uses.
#include <kv/mfc/DialogTemplate.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A block of exactly the input's size, so a read past it leaves the allocation.
    std::vector<char> bytes(data, data + size);
    platform::mfc::DialogTemplate tmpl;
    std::string error;
    if (platform::mfc::ParseDialogTemplate(bytes.data(), bytes.size(), tmpl, error)) {
        std::set<int> ids;
        if (tmpl.nWidth < 1 || tmpl.nHeight < 1 || tmpl.controls.size() > platform::mfc::kMaxDialogControls)
            __builtin_trap();
        for (const platform::mfc::DialogControl& c : tmpl.controls) {
            if (!ids.insert(c.nID).second || c.rect.left < 0 || c.rect.top < 0 ||
                c.rect.right > tmpl.nWidth || c.rect.bottom > tmpl.nHeight || c.rect.right <= c.rect.left ||
                c.rect.bottom <= c.rect.top)
                __builtin_trap();
        }
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
