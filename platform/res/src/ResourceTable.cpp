// The program's resource table and the lookup calls.
#include <kv/base/LastError.h>
#include <kv/res/Resource.h>

#include <strings.h>
#include <atomic>
#include <cstdlib>

namespace platform::res {
namespace {

// Keeps the program's one resource table and answers the Windows lookup calls from it.
// RegisterResources publishes an array that stays the caller's; FindResourceA searches it and
// returns the address of the matching entry as the handle. LoadResource, LockResource and
// SizeofResource pass that handle through EntryOf, which accepts it only while it points into the
// current table.
struct TableView {
    const ResourceEntry* entries = nullptr;
    std::size_t count = 0;
};

// Written before main (or by a fuzz target before its calls); read by any thread.
std::atomic<const ResourceEntry*> s_entries{nullptr};
std::atomic<std::size_t> s_count{0};

TableView Table() {
    return TableView{s_entries.load(std::memory_order_acquire), s_count.load(std::memory_order_acquire)};
}

constexpr DWORD kResourceTypeNotFound = 1813;
constexpr DWORD kResourceNameNotFound = 1814;

// The number of an id given as MAKEINTRESOURCE or "#145"; false for other names.
bool IdOf(LPCSTR name, WORD& id) {
    if (!name) return false;
    // Must come before any look at the characters: such a name is a small number in a pointer, not
    // an address.
    if (IS_INTRESOURCE(name)) {
        id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
        return true;
    }
    // Asks for a digit first because strtoul would also take spaces or a sign.
    if (name[0] != '#' || name[1] < '0' || name[1] > '9') return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(name + 1, &end, 10);
    // The whole rest must be digits and fit a WORD: "#145" gives 145, while "#145a" and "#70000"
    // fail.
    if (*end != '\0' || v > 0xFFFF) return false;
    id = static_cast<WORD>(v);
    return true;
}

bool TypeMatches(const ResourceEntry& e, LPCSTR type) {
    if (!type) return false;
    if (IS_INTRESOURCE(type)) {
        const auto t = static_cast<WORD>(reinterpret_cast<uintptr_t>(type));
        if (e.typeName) return false;
        // An icon answers to the icon and the icon-group types alike.
        constexpr WORD kIcon = 3, kGroupIcon = 14;
        // One way only: a search for type 3 finds entries stored as 14, but a search for 14 does
        // not find entries stored as 3.
        return e.typeId == t || (e.typeId == kGroupIcon && t == kIcon);
    }
    return e.typeName && strcasecmp(e.typeName, type) == 0;
}

const ResourceEntry* EntryOf(HRSRC h) {
    const TableView t = Table();
    const auto* e = reinterpret_cast<const ResourceEntry*>(h);
    // Refuses null, and also a handle from a table that has since been replaced by another array.
    if (!e || !t.entries || e < t.entries || e >= t.entries + t.count) return nullptr;
    return e;
}

}  // namespace

ResourceTableView RegisterResources(const ResourceEntry* entries, std::size_t count) {
    const TableView before = Table();
    // The count drops to 0 before the pointer changes, so a reader that sees the new pointer
    // cannot pair it with the old count.
    s_count.store(0, std::memory_order_release);
    s_entries.store(entries, std::memory_order_release);
    s_count.store(entries ? count : 0, std::memory_order_release);
    return ResourceTableView{before.entries, before.count};
}

}  // namespace platform::res

using platform::res::ResourceEntry;

HRSRC FindResourceA(HMODULE, LPCSTR lpName, LPCSTR lpType) {
    WORD id = 0;
    if (!platform::res::IdOf(lpName, id)) {
        SetLastError(platform::res::kResourceNameNotFound);
        return nullptr;
    }
    const platform::res::TableView t = platform::res::Table();
    // Chooses the error at the end: the name is reported missing if some entry had the type,
    // otherwise the type is.
    bool typeSeen = false;
    for (std::size_t i = 0; i < t.count; ++i) {
        const ResourceEntry& e = t.entries[i];
        if (!platform::res::TypeMatches(e, lpType)) continue;
        typeSeen = true;
        // The first match wins if an id and type occur twice.
        if (e.id == id) return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&e));
    }
    SetLastError(typeSeen ? platform::res::kResourceNameNotFound : platform::res::kResourceTypeNotFound);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
    if (!platform::res::EntryOf(hResInfo)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Nothing is loaded: the same entry address serves as the HGLOBAL that LockResource takes.
    return hResInfo;
}

LPVOID LockResource(HGLOBAL hResData) {
    const ResourceEntry* e = platform::res::EntryOf(static_cast<HRSRC>(hResData));
    return e ? const_cast<unsigned char*>(e->data) : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo) {
    const ResourceEntry* e = platform::res::EntryOf(hResInfo);
    // An empty resource also gives 0, so 0 alone does not prove a wrong handle.
    return e ? static_cast<DWORD>(e->size) : 0;
}

BOOL FreeResource(HGLOBAL) {
    return FALSE;  // as on Windows: embedded resources are never freed
}
