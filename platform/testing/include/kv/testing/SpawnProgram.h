#pragma once
// Starting a program from a test the way a shell would, with the plumbing a play test needs: the
// environment changed by name, a working folder, standard output and error sent to descriptors
// the test holds (a pipe, a log file), one more descriptor kept open, and a process group of its
// own so that the test can end the program and everything it started. Standard input is
// /dev/null. Linux only.
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform::testing {

struct CSpawnOptions {
    std::vector<std::string> argv;  // argv[0] is looked up on PATH when it has no slash
    // Changes to this process's environment: "NAME=value" sets, a bare "NAME" removes.
    std::vector<std::string> env;
    std::string dir;                 // the working folder; empty keeps this process's
    int nStdout = -1, nStderr = -1;  // -1: /dev/null
    int nKeepFd = -1;                // one more descriptor the program keeps open
    bool bGroup = false;             // a process group of its own, led by the program
};

// The program's process id, or -1 when it could not be started. The arguments and the
// environment are made before the fork, so a test with threads may call it.
pid_t SpawnProgram(const CSpawnOptions& options);

// A file for a program's output (created or emptied, readable by its owner only); its descriptor
// or -1. The caller closes it.
int OpenOutputFile(const std::string& strNativePath);

// Waits up to nTimeoutMs for bytes on the descriptor and appends what one read gives; the count
// read, 0 when none came in time, -1 at the end of the stream or on an error.
int ReadAvailable(int fd, std::string& out, int nTimeoutMs);

}  // namespace platform::testing
