#pragma once
// C stdio and directory calls on Windows names. Every path is resolved against the calling
// thread's current directory (kv/fs/CurrentDir.h) and matched case-insensitively against the
// disk (kv/fs/Path.h), so content written with any case finds its files. Failures return what the
// C runtime returns (nullptr or -1) with errno set; the Windows last error is set as well.
#include <cstdint>
#include <cstdio>
#include <ctime>

// fopen on a Windows path. Modes as for fopen ("rb", "wt", "a+"...; 't' is accepted and ignored).
// A file created here keeps the case of its last component; earlier components must exist.
[[nodiscard]] FILE* kv_fopen(const char* path, const char* mode);
// Deletes a file. 0 on success, -1 on failure.
int kv_remove(const char* path);
// Renames or moves a file or folder. Fails (-1, errno EEXIST) when newPath exists, as on Windows.
int kv_rename(const char* oldPath, const char* newPath);
// Creates one folder. 0 on success; -1 with errno EEXIST when it exists, ENOENT when the parent is missing.
int _mkdir(const char* path);
// 0 when the path exists and allows the access asked for (0 exists, 2 write, 4 read, 6 both), else -1.
int _access(const char* path, int mode);

constexpr unsigned short _S_IFMT = 0xF000;
constexpr unsigned short _S_IFDIR = 0x4000;
constexpr unsigned short _S_IFREG = 0x8000;
constexpr unsigned short _S_IREAD = 0x0100;
constexpr unsigned short _S_IWRITE = 0x0080;

// The time fields of _stat. glibc's <sys/stat.h> (which gtest and others pull in) defines
// st_atime, st_mtime and st_ctime as macros for st_atim.tv_sec and so on; our structure is laid
// out so that the same spelling works whether or not that header was seen, and we define the same
// macros, token for token, when it was not.
struct KvStatTime {
    time_t tv_sec;
    long tv_nsec;
};

// File status with the Windows field names. Sizes are 64-bit so a large file never wraps.
struct _stat {
    uint32_t st_dev;
    uint16_t st_ino;
    unsigned short st_mode;  // _S_IFDIR or _S_IFREG plus _S_IREAD/_S_IWRITE
    int16_t st_nlink;
    int16_t st_uid;
    int16_t st_gid;
    uint32_t st_rdev;
    int64_t st_size;
    KvStatTime st_atim;  // read as st_atime
    KvStatTime st_mtim;  // read as st_mtime
    KvStatTime st_ctim;  // read as st_ctime
};
#ifndef st_atime
#define st_atime st_atim.tv_sec
#endif
#ifndef st_mtime
#define st_mtime st_mtim.tv_sec
#endif
#ifndef st_ctime
#define st_ctime st_ctim.tv_sec
#endif
// 0 and *buffer filled on success; -1 (buffer untouched) when the path does not exist.
int _stat(const char* path, struct _stat* buffer);
