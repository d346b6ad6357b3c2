/*
 * Starts programs with a changed environment and chosen outputs, and reads what they print.
 * SpawnProgram builds the environment and argument arrays before the fork, so the child only has
 * to rewire descriptors, change folder and execute. OpenOutputFile makes a descriptor that can
 * take a child's output, and ReadAvailable waits on a descriptor and appends what has arrived.
 */
#include <kv/testing/SpawnProgram.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace platform::testing {

pid_t SpawnProgram(const CSpawnOptions& s) {
    if (s.argv.empty()) return -1;
    std::vector<std::string> env;
    for (char** p = environ; *p != nullptr; ++p) env.emplace_back(*p);
    // NAME=value replaces the inherited entries of that name; a bare NAME only removes them.
    for (const std::string& change : s.env) {
        const std::string name = change.substr(0, change.find('='));
        env.erase(std::remove_if(
                      env.begin(), env.end(),
                      [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; }),
                  env.end());
        if (change.find('=') != std::string::npos) env.push_back(change);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const std::string& a : s.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) {
        // Parent and child both set the group, so it exists whichever of them runs first.
        if (pid > 0 && s.bGroup) (void)setpgid(pid, pid);
        return pid;
    }
    // The child: only calls that are safe after a fork until the program runs.
    if (s.bGroup) (void)setpgid(0, 0);
    const int nNull = open("/dev/null", O_RDWR);
    (void)dup2(nNull, 0);
    (void)dup2(s.nStdout >= 0 ? s.nStdout : nNull, 1);
    (void)dup2(s.nStderr >= 0 ? s.nStderr : nNull, 2);
    // Keeps the parent's descriptors in this range from leaking into the program, nKeepFd
    // excepted.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != s.nKeepFd) (void)close(fd);
    if (!s.dir.empty() && chdir(s.dir.c_str()) != 0) _exit(126);
    execvpe(args[0], args.data(), envp.data());
    // Reached only when execvpe fails; a failed chdir gives 126 instead. _exit leaves the stdio
    // buffers copied from the parent unwritten.
    _exit(127);
}

int OpenOutputFile(const std::string& strNativePath) {
    return open(strNativePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

// Returns the number of bytes appended, 0 when the time runs out, and -1 on an error or at the end
// of the stream. One call takes at most 4096 bytes.
int ReadAvailable(int fd, std::string& out, int nTimeoutMs) {
    pollfd p{fd, POLLIN, 0};
    const int nReady = poll(&p, 1, nTimeoutMs);
    if (nReady < 0) return -1;
    if (nReady == 0) return 0;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return -1;
    out.append(buffer, static_cast<std::size_t>(n));
    return static_cast<int>(n);
}

}  // namespace platform::testing
