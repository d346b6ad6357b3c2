// Bytes as BITMAP 1 and ICON 2 of the program's resource table, through LoadBitmapA and LoadIconA.
#include <kv/gdi/Gdi.h>
#include <kv/res/Resource.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A block of exactly the input's size, so a read past it leaves the allocation.
    std::vector<unsigned char> bytes(data, data + size);
    const platform::res::ResourceEntry entries[] = {
        {1, 2, nullptr, bytes.data(), bytes.size()},
        {2, 14, nullptr, bytes.data(), bytes.size()},
    };
    const platform::res::ResourceTableView before = platform::res::RegisterResources(entries, 2);
    if (HBITMAP bmp = LoadBitmapA(nullptr, MAKEINTRESOURCE(1))) {
        BITMAP bm{};
        if (!GetObjectA(bmp, sizeof bm, &bm) || bm.bmWidth < 1 || bm.bmHeight < 1 || bm.bmWidth > 16384 ||
            bm.bmHeight > 16384)
            __builtin_trap();
        DeleteObject(bmp);
    }
    if (HICON icon = LoadIconA(nullptr, MAKEINTRESOURCE(2))) DestroyIcon(icon);
    platform::res::RegisterResources(before.entries, before.count);
    return 0;
}
