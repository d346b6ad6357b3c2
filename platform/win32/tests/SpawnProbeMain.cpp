// A program that tells what it was started with: each argument, its working folder and its open
// descriptors, one per line, into the file the KV_SPAWN_PROBE_OUT setting names (so the
// environment must have reached it). Exit code 3 without that setting, 4 when the file cannot be
// written.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const char* szOut = std::getenv("KV_SPAWN_PROBE_OUT");
    if (!szOut) return 3;
    std::vector<int> fds;
    if (DIR* pDir = ::opendir("/proc/self/fd")) {
        const int nOwn = ::dirfd(pDir);
        while (const dirent* pEntry = ::readdir(pDir)) {
            if (pEntry->d_name[0] == '.') continue;
            const int fd = std::atoi(pEntry->d_name);
            if (fd != nOwn) fds.push_back(fd);
        }
        ::closedir(pDir);
    }
    char szCwd[4096] = {};
    if (!::getcwd(szCwd, sizeof szCwd)) szCwd[0] = '\0';
    const std::string tmp = std::string(szOut) + ".part";
    FILE* pFile = std::fopen(tmp.c_str(), "w");
    if (!pFile) return 4;
    for (int i = 0; i < argc; ++i) std::fprintf(pFile, "arg:%s\n", argv[i]);
    std::fprintf(pFile, "cwd:%s\n", szCwd);
    for (int fd : fds) std::fprintf(pFile, "fd:%d\n", fd);
    std::fclose(pFile);
    return std::rename(tmp.c_str(), szOut) == 0 ? 0 : 4;  // whole or not at all for the reader
}
