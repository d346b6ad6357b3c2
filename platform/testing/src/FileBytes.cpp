/*
 * Writes and reads whole files for tests, named by Windows paths that the platform layer turns
 * into native ones. WriteBytesWhole lets other processes read the file meanwhile, which WriteBytes
 * does not.
 */
#include <kv/testing/FileBytes.h>

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace platform::testing {

bool WriteBytes(const std::string& winPath, std::string_view bytes) {
    FILE* pFile = kv_fopen(winPath.c_str(), "wb");
    if (!pFile) return false;
    const bool bWritten = std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
    // fclose stands first so that it runs even after a short write; it also flushes, so a full
    // disk may show only here.
    return std::fclose(pFile) == 0 && bWritten;
}

// Writes a neighbour file and renames it over the target, so a reader finds either the old content
// or the new, never a part. Being in the same folder keeps the rename within one file system.
bool WriteBytesWhole(const std::string& winPath, std::string_view bytes) {
    std::string native;
    if (!platform::fs::Resolve(winPath, native)) return false;
    // The process and thread ids make the name beside the file this thread's alone.
    const std::string aside = native + "." + std::to_string(getpid()) + "-" +
                              std::to_string(static_cast<long>(syscall(SYS_gettid))) + ".new";
    FILE* pFile = std::fopen(aside.c_str(), "wb");
    if (!pFile) return false;
    const bool bWritten = std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
    if (std::fclose(pFile) != 0 || !bWritten || std::rename(aside.c_str(), native.c_str()) != 0) {
        (void)std::remove(aside.c_str());
        return false;
    }
    return true;
}

bool ReadBytes(const std::string& winPath, std::string& bytes) {
    FILE* pFile = kv_fopen(winPath.c_str(), "rb");
    if (!pFile) return false;
    std::string read;
    char buffer[8192];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) read.append(buffer, n);
    const bool bOk = !std::ferror(pFile);
    std::fclose(pFile);
    // The caller's bytes change only when the whole file was read.
    if (bOk) bytes = std::move(read);
    return bOk;
}

}  // namespace platform::testing
