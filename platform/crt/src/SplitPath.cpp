/*
 * Splits a Windows path into four parts and joins such parts again. Splitting works on views into
 * the caller's string and copies only at the end; joining collects the parts in a string first.
 * Both write their results through CopyPart, which does the cutting and terminating.
 */
#include <kv/crt/SplitPath.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// nCapacity must be at least 1, since nCapacity - 1 would wrap at zero. An empty view may have a
// null data pointer, so memcpy is skipped for it.
void CopyPart(std::string_view part, char* out, std::size_t nCapacity) {
    if (!out) return;
    const std::size_t n = std::min(part.size(), nCapacity - 1);
    if (n > 0) std::memcpy(out, part.data(), n);
    out[n] = '\0';
}

}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    std::string_view rest = path ? path : "";
    std::string_view drivePart;
    if (rest.size() >= 2 && rest[1] == ':') {
        drivePart = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    std::size_t nLastSeparator = std::string_view::npos;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (IsSeparator(rest[i])) nLastSeparator = i;
    // For "C:\dir\sub\title.ext" the rest after the drive has its last separator at index 8, so
    // the name starts at 9 and the first 9 characters are the directory.
    const std::size_t nNameStart = nLastSeparator == std::string_view::npos ? 0 : nLastSeparator + 1;
    const std::string_view dirPart = rest.substr(0, nNameStart);
    const std::string_view name = rest.substr(nNameStart);
    // Searching only the last component keeps a dot in a folder name from starting an extension. A
    // name such as ".cfg" has an empty title and is all extension.
    const std::size_t nDot = name.rfind('.');
    const std::string_view titlePart = nDot == std::string_view::npos ? name : name.substr(0, nDot);
    const std::string_view extPart = nDot == std::string_view::npos ? std::string_view() : name.substr(nDot);
    CopyPart(drivePart, drive, _MAX_DRIVE);
    CopyPart(dirPart, dir, _MAX_DIR);
    CopyPart(titlePart, fname, _MAX_FNAME);
    CopyPart(extPart, ext, _MAX_EXT);
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
    if (!path) return;
    std::string joined;
    if (drive && *drive) {
        // Only the first character counts, so "C" and "C:" both give "C:".
        joined += drive[0];
        joined += ':';
    }
    if (dir && *dir) {
        joined += dir;
        if (!IsSeparator(joined.back())) joined += '\\';
    }
    if (fname) joined += fname;
    if (ext && *ext) {
        if (*ext != '.') joined += '.';
        joined += ext;
    }
    // path is written only after every part has been read, so a part may point into the same
    // buffer.
    CopyPart(joined, path, _MAX_PATH);
}
