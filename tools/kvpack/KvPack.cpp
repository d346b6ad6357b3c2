/*
 * Packs a folder into one file, or prints the directory of an existing pack. Run reads the
 * arguments and passes the work to List or Pack, and the status they return becomes the exit
 * status. Pack gathers the regular files, sorts them by entry name, writes a temporary pack and
 * renames it to the output. Paths stay native here and are converted to Windows form where they
 * are handed to the pack code. Text is appended to the caller's strings and not printed, so a test
 * can read it.
 */
#include "tools/kvpack/KvPack.h"

#include "engine/file/PackFile.h"
#include "engine/testing/PackWriter.h"

#include <kv/fs/Path.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kvpack {
namespace {

namespace stdfs = std::filesystem;

// Goes to out with status 0 when help is asked for, and to err with status 2 when the arguments do
// not fit.
constexpr const char* kUsage =
    "usage: kvpack [--block-size N] <folder> <out.fpk>\n"
    "       kvpack --list <pack>\n";

std::string Trimmed(const char* szMessage) {
    // The callers add their own line end, so "text\r\n" is cut back to "text" first. The message
    // must not be null, since a std::string is built from it.
    std::string text(szMessage);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The block size must keep zlib's growth of incompressible data within the 12 bytes every reader
// allows per block, which holds up to 16383 raw bytes (PackWriter.h).
bool ParseBlockSize(const std::string& text, int& nBlockSize, std::string& err) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be used up: "8k" parses as 8 but stops at the k and is refused. Empty
    // text and numbers too large for an int come back as an error in ec, and 0 and negative
    // numbers fail the last test.
    if (ec != std::errc() || end != text.data() + text.size() || n < 1) {
        err += "kvpack: --block-size needs a whole number from 1 to " +
               std::to_string(formats::kMaxPackBlockSize) + ", not \"" + text + "\"\n";
        return false;
    }
    if (n > formats::kMaxPackBlockSize) {
        err += "kvpack: block size " + text + " is above " + std::to_string(formats::kMaxPackBlockSize) +
               ": zlib may grow an incompressible block by more than the 12 bytes a reader allows\n";
        return false;
    }
    // Written on success alone, so a refused value leaves the caller's default in place.
    nBlockSize = n;
    return true;
}

int List(const std::string& path, std::string& out, std::string& err) {
    std::error_code ec;
    const stdfs::path native = stdfs::absolute(path, ec);
    // A missing file may set an error in the folder check. It goes into its own variable so that
    // ec still speaks for the path alone, and pack.open gets to report the missing file.
    std::error_code ignored;
    if (!ec && stdfs::is_directory(native, ignored)) {
        err += "kvpack: " + path + " is a folder, not a pack; pack it with: kvpack " + path + " <out.fpk>\n";
        return 1;
    }
    CPackFile pack;
    // A path that could not be made absolute becomes a CError too, without calling open, so one
    // block below reports both kinds of failure.
    const CError result =
        ec ? CError(1, 0, "bad path") : pack.open(platform::fs::NativeToWindows(native.string()).c_str());
    if (result != CError::Success()) {
        err += "kvpack: " + path + ": " + Trimmed(result.m_szMessage) + "\n";
        return 1;
    }
    // The 64 spare bytes cover the rest of an entry's line: three numbers of at most 11
    // characters, four spaces, the line end and the closing zero make 39.
    char line[CPackEntry::kPathSize + 64];
    std::snprintf(line, sizeof line, "block size %d\n", pack.blockSize());
    out += line;
    // The heading says offset+1 because the stored number is one more than the byte position: data
    // at byte 48 is listed as 49.
    std::snprintf(line, sizeof line, "%11s %11s %11s  %s\n", "offset+1", "packed", "raw", "name");
    out += line;
    int nCount = 0;
    // Follows the pack's linked list and counts as it goes. An empty list prints "0 entries" and
    // still returns 0.
    for (const CPackEntry* pEntry = pack.m_pFirstEntry; pEntry; pEntry = pEntry->m_pNext, ++nCount) {
        std::snprintf(line, sizeof line, "%11d %11d %11d  %s\n", pEntry->m_nOffset, pEntry->m_nPackedSize,
                      pEntry->m_nRawSize, pEntry->m_szName);
        out += line;
    }
    std::snprintf(line, sizeof line, "%d entries\n", nCount);
    out += line;
    return 0;
}

int Pack(const std::string& folderArg, const std::string& outArg, int nBlockSize, std::string& out,
         std::string& err) {
    std::error_code ec;
    const stdfs::path folder = stdfs::absolute(folderArg, ec).lexically_normal();
    if (ec || !stdfs::is_directory(folder, ec)) {
        err += "kvpack: " + folderArg + " is not a folder\n";
        return 1;
    }
    // Made absolute and normal in the same way as the folder, because the loop recognises the
    // output by comparing paths.
    const stdfs::path output = stdfs::absolute(outArg, ec).lexically_normal();
    // Lies in the same folder as the output, so the rename at the end stays within one file
    // system.
    const stdfs::path temp = output.string() + ".tmp";

    std::vector<formats::PackSource> files;
    // The iterator does not enter linked folders by default, so skipping the link itself also
    // leaves out what is behind it.
    for (stdfs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A link may lead outside the folder (or loop); only what lies inside it is packed.
        if (it->is_symlink(ec)) {
            err += "kvpack: warning: skipped the symbolic link " + it->path().string() + "\n";
            continue;
        }
        // Folders are passed over here but still entered by the iterator, so an empty folder
        // leaves no entry. The output and its temporary file may lie inside the packed folder, and
        // a pack left by an earlier run must not be packed into the new one.
        if (!it->is_regular_file(ec) || it->path() == output || it->path() == temp) continue;
        std::string name = it->path().lexically_relative(folder).string();
        // Must come before the replacement below. Afterwards a file named a\b could not be told
        // from a file b in a folder a.
        if (name.find('\\') != std::string::npos) {
            err += "kvpack: " + it->path().string() + ": a backslash in a file name cannot be stored\n";
            return 1;
        }
        std::replace(name.begin(), name.end(), '/', '\\');
        files.push_back({platform::fs::NativeToWindows(it->path().string()), name});
    }
    // The loop also ends on an error, so ec has to be checked before a partly read list is packed.
    if (ec) {
        err += "kvpack: cannot list " + folderArg + ": " + ec.message() + "\n";
        return 1;
    }
    // The file system returns names in no fixed order. Sorting compares bytes, so capitals come
    // before small letters and Shader\Water.vsh before big.bin.
    std::sort(files.begin(), files.end(), [](const formats::PackSource& a, const formats::PackSource& b) {
        return a.entryName < b.entryName;
    });

    // Written beside the output and renamed at the end, so a failed run never leaves a half pack
    // under the output's name.
    const CError result =
        formats::WritePack(platform::fs::NativeToWindows(temp.string()).c_str(), files, nBlockSize);
    if (result != CError::Success()) {
        stdfs::remove(temp, ec);
        err += "kvpack: " + Trimmed(result.m_szMessage) + "\n";
        return 1;
    }
    stdfs::rename(temp, output, ec);
    if (ec) {
        // A second variable keeps the clean-up from overwriting the rename's error, which the
        // message below still needs.
        std::error_code ignored;
        stdfs::remove(temp, ignored);
        err +=
            "kvpack: cannot rename " + temp.string() + " to " + output.string() + ": " + ec.message() + "\n";
        return 1;
    }
    out += "kvpack: " + std::to_string(files.size()) + " files packed into " + output.string() +
           " (block size " + std::to_string(nBlockSize) + ")\n";
    return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::string& out, std::string& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out += kUsage;
        return 0;
    }
    // Holds for exactly two arguments with --list first. In other positions it reaches the loop
    // below and is reported as an unknown option.
    if (args.size() == 2 && args[0] == "--list") return List(args[1], out, err);
    int nBlockSize = formats::kDefaultPackBlockSize;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--block-size") {
            if (i + 1 >= args.size()) {
                err += kUsage;
                return 2;
            }
            // Steps over the value so that it is not taken for a folder. If the option is given
            // twice, the later value counts.
            if (!ParseBlockSize(args[++i], nBlockSize, err)) return 2;
        } else if (!args[i].empty() && args[i][0] == '-') {
            err += "kvpack: unknown option " + args[i] + "\n" + kUsage;
            return 2;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) {
        err += kUsage;
        return 2;
    }
    return Pack(positional[0], positional[1], nBlockSize, out, err);
}

}  // namespace kvpack
