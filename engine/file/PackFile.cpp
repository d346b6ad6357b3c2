/*
 * Reads a pack's header and directory into a linked list of entries, and moves entry contents
 * between the pack and loose files. open runs initialize, loadFromFile, loadHeader and
 * readDirectory in that order; the header must come first because its entry count and block size
 * drive the directory checks. extractEntry later reopens the pack through m_szPath and relies on
 * the offsets and sizes the directory gave. Block compression itself is left to CDataManager; this
 * code checks ranges, names and final sizes around it.
 */
#include "engine/file/PackFile.h"

#include "engine/file/DataManager.h"
#include "engine/file/LittleEndian.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Path.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A name therefore has at most 253 characters, which with its terminator takes 254 of the 255
// bytes in CPackEntry::m_szName.
constexpr int kNameLineMax = 254;  // name characters plus the line feed
constexpr int kBlockHeaderSize = 8;

// Folds A to Z by hand, so the result does not depend on the locale; other bytes must match
// exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    return true;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Entry names come from packs that arrive through the patch programs: a name that is absolute,
// names a drive or climbs with ".." would be written outside the folder it is extracted to.
bool IsNameInsideFolder(std::string_view name) {
    if (name.empty() || IsSeparator(name.front())) return false;
    // A colon is refused anywhere in the name, which covers "C:\x" as well as "C:x".
    if (name.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Checks whole parts, not substrings: "a\..\b" splits into "a", ".." and "b" and is refused,
    // while "a..b" is a single part and passes. With a trailing separator start equals size, and
    // the last part is simply empty.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// Every part between separators must name something: a name ending in a separator, or holding
// two in a row, names a folder or nothing, and extracting it would leave a folder where a later
// open looks for the file.
bool HasEmptyPart(std::string_view name) {
    if (name.empty() || IsSeparator(name.back())) return true;
    // Starts at 1 to compare neighbours, so "a\\b" with two separators in a row is caught. A
    // single leading separator is not found here; IsNameInsideFolder refuses that one.
    for (std::size_t i = 1; i < name.size(); ++i)
        if (IsSeparator(name[i]) && IsSeparator(name[i - 1])) return true;
    return false;
}

// Copies what fits, terminates in every case, and returns false when src was cut, so callers can
// tell a full copy from a shortened one.
template <std::size_t N>
bool CopyBounded(char (&dst)[N], std::string_view src) noexcept {
    const std::size_t n = std::min(src.size(), N - 1);
    src.copy(dst, n);
    dst[n] = '\0';
    return n == src.size();
}

// unique_ptr skips its deleter for a null pointer, so a failed open held in a FilePtr never
// reaches fclose.
struct FileCloser {
    void operator()(FILE* p) const noexcept { std::fclose(p); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

CError Damaged(const char* szWhere, const char* szReason) {
    return CError::Failure("CPackFile::%s - damaged pack: %s\n", szWhere, szReason);
}

}  // namespace

CPackFile::~CPackFile() {
    freeEntries();
}

CError CPackFile::initialize() {
    m_header = CPackHeader::Fresh();
    freeEntries();
    return CInitObject::initialize();
}

CError CPackFile::finalize() {
    // The entries are freed even when the base reports that the pack was not initialised.
    const CError result = CInitObject::finalize();
    freeEntries();
    return result;
}

void CPackFile::freeEntries() {
    CPackEntry* pEntry = m_pLastEntry;
    while (pEntry) {
        // The link has to be read before the delete, since it lives inside the entry being freed.
        CPackEntry* pPrev = pEntry->m_pPrev;
        delete pEntry;
        pEntry = pPrev;
    }
    m_pFirstEntry = nullptr;
    m_pLastEntry = nullptr;
}

CPackEntry* CPackFile::addEntry() {
    CPackEntry* pEntry = new (std::nothrow) CPackEntry();
    if (!pEntry) return nullptr;
    pEntry->m_pPrev = m_pLastEntry;
    if (m_pLastEntry)
        m_pLastEntry->m_pNext = pEntry;
    else
        m_pFirstEntry = pEntry;
    m_pLastEntry = pEntry;
    return pEntry;
}

// Walks in directory order, so with duplicate names, or names that differ only in case, the first
// one wins.
CPackEntry* CPackFile::findEntry(const char* szName) const {
    if (!szName) return nullptr;
    for (CPackEntry* pEntry = m_pFirstEntry; pEntry; pEntry = pEntry->m_pNext)
        if (EqualsNoCase(pEntry->m_szName, szName)) return pEntry;
    return nullptr;
}

CError CPackFile::open(const char* szPath) {
    CError result = initialize();
    if (result != CError::Success()) return result;
    // A cut path must fail here: extractEntry reopens the pack by m_szPath and would look for a
    // different file.
    if (!szPath || !CopyBounded(m_szPath, szPath)) return CError(1, 0, "CPackFile::open - path too long\n");
    return loadFromFile(szPath);
}

CError CPackFile::loadFromFile(const char* szPath) {
    FilePtr pFile(szPath ? kv_fopen(szPath, "rb") : nullptr);
    if (!pFile) return CError(1, 0, "CPackFile::loadFromFile couldn't open input file");
    CError result = loadHeader(pFile.get());
    if (result == CError::Success()) result = readDirectory(pFile.get());
    return result;
}

CError CPackFile::loadHeader(FILE* pFile) {
    uint8_t bytes[CPackHeader::kSize];
    if (std::fseek(pFile, 0, SEEK_SET) != 0 || std::fread(bytes, 1, sizeof bytes, pFile) != sizeof bytes)
        return Damaged("loadHeader", "shorter than its header");
    CPackHeader header;
    header.decode(bytes);
    // The magic field may fill all its bytes without a terminator, so its length is bounded by
    // kMagicSize.
    const std::string_view magic(header.m_szMagic, strnlen(header.m_szMagic, CPackHeader::kMagicSize));
    if (!EqualsNoCase(magic, CPackHeader::kMagic))
        return CError(1, 0, "CPackFile::loadHeader input file its not a  pack file.");
    if (header.m_nBlockSize < 1 || header.m_nBlockSize > kMaxBlockSize)
        return CError::Failure("CPackFile::loadHeader - damaged pack: block size %d outside 1..%d\n",
                               header.m_nBlockSize, kMaxBlockSize);
    // Stored after the checks have passed, so a refused header leaves m_header as it was.
    m_header = header;
    return CError();
}

CError CPackFile::readDirectory(FILE* pFile) {
    constexpr const char* kWhere = "readDirectory";
    if (std::fseek(pFile, 0, SEEK_END) != 0) return Damaged(kWhere, "cannot find the end of the file");
    const int64_t nFileSize = std::ftell(pFile);
    // The smallest acceptable file is 52 bytes: the 48-byte header plus the four bytes of the
    // directory size.
    if (nFileSize < CPackHeader::kSize + 4) return Damaged(kWhere, "no room for a directory size");
    uint32_t nRawS = 0;
    if (std::fseek(pFile, static_cast<long>(nFileSize - 4), SEEK_SET) != 0 || !ReadLE32(pFile, nRawS))
        return Damaged(kWhere, "cannot read the directory size");
    // Read as signed and then widened, so a size with the top bit set shows up as negative and the
    // sums below cannot overflow.
    const int64_t nS = static_cast<int32_t>(nRawS);
    if (nS < 0 || nS > nFileSize - 4 - CPackHeader::kSize)
        return CError::Failure(
            "CPackFile::readDirectory - damaged pack: directory size %lld points outside the file\n",
            static_cast<long long>(nS));
    // For a 200-byte file with S = 40, D is 200 - 4 - 40 = 156, and bodies may occupy bytes 48 to
    // 155.
    const int64_t nD = nFileSize - 4 - nS;  // the bodies lie in [48, nD)
    const int32_t nCount = m_header.m_nEntryCount;
    if (nCount < 0)
        return CError::Failure("CPackFile::readDirectory - damaged pack: entry count %d\n", nCount);
    // Bounds the count before it sizes an allocation: 40 directory bytes hold at most 40 / 14 = 2
    // records.
    if (nCount > nS / kMinRecordSize)
        return CError::Failure(
            "CPackFile::readDirectory - damaged pack: %d entries cannot fit %lld directory bytes\n", nCount,
            static_cast<long long>(nS));
    const int nBlockSize = m_header.m_nBlockSize;
    // Tested again because this method is public and can run without loadHeader; the block size is
    // a divisor further down.
    if (nBlockSize < 1 || nBlockSize > kMaxBlockSize) return Damaged(kWhere, "block size outside 1..1 MiB");

    std::vector<uint8_t> dir;
    std::vector<std::unique_ptr<CPackEntry>> parsed;
    try {
        dir.resize(static_cast<std::size_t>(nS));
        parsed.reserve(static_cast<std::size_t>(nCount));
    } catch (const std::bad_alloc&) {
        return CError(1, 0, "CPackFile::readDirectory - not enough memory\n");
    }
    if (std::fseek(pFile, static_cast<long>(nD), SEEK_SET) != 0 ||
        std::fread(dir.data(), 1, dir.size(), pFile) != dir.size())
        return Damaged(kWhere, "cannot read the directory");

    std::size_t pos = 0;
    for (int32_t i = 0; i < nCount; ++i) {
        // The search never runs past the directory's end. A window shorter than 254 without a line
        // feed means the data ran out; a full window means the name is too long.
        const std::size_t nWindow = std::min<std::size_t>(kNameLineMax, dir.size() - pos);
        const auto* pLine = reinterpret_cast<const char*>(dir.data() + pos);
        const void* pFeed = std::memchr(pLine, '\n', nWindow);
        if (!pFeed)
            return nWindow < static_cast<std::size_t>(kNameLineMax)
                       ? Damaged(kWhere, "directory cut short")
                       : Damaged(kWhere, "name line without a line feed within 254 characters");
        const std::string_view name(pLine, static_cast<std::size_t>(static_cast<const char*>(pFeed) - pLine));
        if (name.empty()) return Damaged(kWhere, "empty entry name");
        // m_szName is used as a C string, so a NUL inside would make the stored name shorter than
        // the one checked here.
        if (name.find('\0') != std::string_view::npos) return Damaged(kWhere, "entry name holds a NUL byte");
        if (!IsNameInsideFolder(name))
            return CError::Failure(
                "CPackFile::readDirectory - damaged pack: entry name %.*s leaves the folder\n",
                static_cast<int>(name.size()), name.data());
        if (HasEmptyPart(name))
            return CError::Failure("CPackFile::readDirectory - damaged pack: entry name %.*s names no file\n",
                                   static_cast<int>(name.size()), name.data());
        pos += name.size() + 1;
        if (dir.size() - pos < 12) return Damaged(kWhere, "directory cut short");
        std::unique_ptr<CPackEntry> pEntry(new (std::nothrow) CPackEntry());
        if (!pEntry) return CError(1, 0, "CPackFile::readDirectory - not enough memory\n");
        (void)CopyBounded(pEntry->m_szName, name);  // at most 253 characters: always fits
        pEntry->m_nOffset = static_cast<int32_t>(LoadLE32(dir.data() + pos));
        pEntry->m_nPackedSize = static_cast<int32_t>(LoadLE32(dir.data() + pos + 4));
        pEntry->m_nRawSize = static_cast<int32_t>(LoadLE32(dir.data() + pos + 8));
        pos += 12;

        // Stored offsets are one too high: 49 means the body starts at byte 48, right after the
        // header. The 64-bit sum keeps start plus packed size from wrapping before it is compared
        // with D.
        const int64_t nStart = static_cast<int64_t>(pEntry->m_nOffset) - 1;
        if (pEntry->m_nOffset < 1 || nStart < CPackHeader::kSize || pEntry->m_nPackedSize < 0 ||
            pEntry->m_nRawSize < 0 || nStart + pEntry->m_nPackedSize > nD)
            return CError::Failure(
                "CPackFile::readDirectory - damaged pack: entry %s lies outside the bodies\n",
                pEntry->m_szName);
        // Whole blocks plus one closing block, even when the division is exact: 4096 raw bytes at
        // block size 4096 give 2 blocks, so at least 16 bytes of headers, and an empty file gives
        // 1 block and at least 8.
        const int64_t nBlocks = pEntry->m_nRawSize / nBlockSize + 1;
        if (nBlocks * kBlockHeaderSize > pEntry->m_nPackedSize)
            return CError::Failure(
                "CPackFile::readDirectory - damaged pack: entry %s has %lld blocks in %d bytes\n",
                pEntry->m_szName, static_cast<long long>(nBlocks), pEntry->m_nPackedSize);
        // Until the loop ends the records belong to this vector, so an early return frees them and
        // leaves the pack's list unchanged.
        parsed.push_back(std::move(pEntry));
    }

    // Every record was good: only now does the pack gain entries.
    for (auto& pEntry : parsed) {
        CPackEntry* p = pEntry.release();
        p->m_pPrev = m_pLastEntry;
        if (m_pLastEntry)
            m_pLastEntry->m_pNext = p;
        else
            m_pFirstEntry = p;
        m_pLastEntry = p;
    }
    return CError();
}

CError CPackFile::extractEntry(CPackEntry* pEntry, const char* szFolder) {
    if (!pEntry || !szFolder) return CError(1, 0, "CPackFile::extractEntry - no entry or folder\n");
    // Checked again although readDirectory did so: entries are plain public data, and addEntry
    // hands out ones whose names passed no check.
    if (!IsNameInsideFolder(pEntry->m_szName))
        return CError(1, 0, "CPackFile::extractEntry - entry name leaves the folder\n");
    if (HasEmptyPart(pEntry->m_szName))
        return CError(1, 0, "CPackFile::extractEntry - entry name names no file\n");
    std::string folder(szFolder);
    while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
    std::string target = folder.empty() ? std::string() : folder + "\\";
    target += pEntry->m_szName;
    // The name is taken relative to the folder: it must stay strictly below it.
    if (!platform::fs::IsInside(folder.empty() ? "." : folder.c_str(), pEntry->m_szName))
        return CError(1, 0, "CPackFile::extractEntry - entry name leaves the folder\n");

    // The folder itself and every folder of the entry name below it; existing ones are no error.
    // The ones made here are remembered: a failed extraction takes them away again.
    std::vector<std::string> created;
    // Starts at the separator that joins folder and name. For "out" and "Shader\Water.vsh" the
    // separators at 3 and 10 create "out" and then "out\Shader"; parents of the folder itself are
    // not created.
    for (std::size_t i = folder.size(); i < target.size(); ++i) {
        if (!IsSeparator(target[i]) || i == 0) continue;
        std::string parent = target.substr(0, i);
        // CreateDirectoryA reports failure for a folder that exists already, so such a folder is
        // not remembered and cleanup leaves it alone.
        if (CreateDirectoryA(parent.c_str(), nullptr)) created.push_back(std::move(parent));
    }
    auto removeCreated = [&created] {
        // Backwards, deepest folder first, because RemoveDirectoryA removes a folder only when it
        // is empty.
        for (auto it = created.rbegin(); it != created.rend(); ++it) (void)RemoveDirectoryA(it->c_str());
    };

    FILE* pOut = kv_fopen(target.c_str(), "wb");
    if (!pOut) {
        removeCreated();
        return CError(1, 0, "Couldn't open output file");
    }
    FILE* pIn = kv_fopen(m_szPath, "rb");
    CError result;
    if (!pIn) {
        result = CError(1, 0, "Couldn't open input file");
    } else if (std::fseek(pIn, static_cast<long>(pEntry->m_nOffset) - 1, SEEK_SET) != 0) {
        result = CError(1, 0, "CPackFile::extractEntry - damaged pack: cannot seek to the entry\n");
    } else {
        result = CDataManager::uncompressFile(pIn, pOut, m_header.m_nBlockSize, pEntry->m_nPackedSize);
        // The output was opened empty, so its position after unpacking is the number of bytes
        // written, which must match the directory's raw size.
        if (result == CError::Success() && std::ftell(pOut) != pEntry->m_nRawSize)
            result =
                CError::Failure("CPackFile::extractEntry - damaged pack: %s does not inflate to %d bytes\n",
                                pEntry->m_szName, pEntry->m_nRawSize);
    }
    if (pIn) std::fclose(pIn);
    // fclose writes out what is still buffered, so a full disk may show up only here. An earlier
    // error is kept in preference to this one.
    if (std::fclose(pOut) != 0 && result == CError::Success())
        result = CError(1, 0, "CPackFile::extractEntry - couldn't write output file\n");
    // A half copy would later be served as good data (a loose file wins over a packed one).
    if (result != CError::Success()) {
        (void)DeleteFileA(target.c_str());
        // Comes after the file is closed and deleted, since a folder that still holds it could not
        // be removed.
        removeCreated();
    }
    return result;
}

CError CPackFile::saveFileBody(FILE* pPack, CPackEntry* pEntry) {
    if (!pPack || !pEntry) return CError(1, 0, "CPackFile::saveFileBody - no pack or entry\n");
    FilePtr pSource(kv_fopen(pEntry->m_szSourcePath, "rb"));
    if (!pSource)
        return CError::Failure("CPackFile::saveFileBody - couldn't open file %s", pEntry->m_szSourcePath);
    // compressFile reports the packed size through the pointer. Its result is held back while the
    // raw size is measured and returned at the end.
    CError result =
        CDataManager::compressFile(pSource.get(), pPack, m_header.m_nBlockSize, &pEntry->m_nPackedSize);
    // Seeking to the end makes the raw size the source's full length, wherever compression left
    // the read position.
    if (std::fseek(pSource.get(), 0, SEEK_END) != 0)
        return CError(1, 0, "CPackFile::saveFileBody - couldn't size the source\n");
    const long nRaw = std::ftell(pSource.get());
    if (nRaw < 0 || nRaw > INT32_MAX) return CError(1, 0, "CPackFile::saveFileBody - source too large\n");
    pEntry->m_nRawSize = static_cast<int32_t>(nRaw);
    return result;
}
