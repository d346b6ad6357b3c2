#pragma once
// Resources embedded in the program at build time (kv_embed_resources in cmake/KvFunctions.cmake),
// with the Windows calls. Ids are numbers (MAKEINTRESOURCE, or "#145"); types are the RT_ numbers
// or a name such as "WAVE". The module handle is ignored: every call looks in the program's own
// table. The bytes are the embedded file as it is (a BITMAP entry is the whole .bmp file).
// Thread-safe; the bitmaps and icons made belong to the calling thread (kv/gdi/Gdi.h).
#include <kv/gdi/Gdi.h>

#include <cstddef>
#include <cstdint>

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = HANDLE;

#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)

// NULL when the program has no resource of that id and type.
[[nodiscard]] HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
[[nodiscard]] HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
// The bytes, valid for the program's lifetime; NULL for a wrong handle.
[[nodiscard]] LPVOID LockResource(HGLOBAL hResData);
// 0 for a wrong handle.
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);
// A 32-bit bitmap of the BITMAP resource (an 8-, 24- or 32-bit BMP). NULL when it is missing, or
// when its header does not describe the bytes that follow (sizes, depth, pitch): nothing is read
// or copied past the resource.
[[nodiscard]] HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
// An icon of the ICON resource (a BMP or PNG picture, at most 256 x 256; PNG keeps its alpha).
// NULL when it is missing or bad.
[[nodiscard]] HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);

namespace platform::res {

// One embedded file: its id, and its type as a number (typeName null) or a name.
struct ResourceEntry {
    WORD id;
    WORD typeId;
    const char* typeName;
    const unsigned char* data;
    std::size_t size;
};

struct ResourceTableView {
    const ResourceEntry* entries;
    std::size_t count;
};

// Makes entries the program's table and returns the one before (the generated file of
// kv_embed_resources registers before main; a fuzz target or a test puts its own in and back). The
// entries must outlive every use; nullptr, 0 empties it. Not to be called while other threads
// look resources up.
ResourceTableView RegisterResources(const ResourceEntry* entries, std::size_t count);

// Registers a table at static initialisation (one per program, in its generated resource file).
struct CResourceRegistration {
    CResourceRegistration(const ResourceEntry* entries, std::size_t count) {
        RegisterResources(entries, count);
    }
};

}  // namespace platform::res
