/*
 * Hands the arguments after the program name to Run, prints both texts and returns its status.
 */
#include "tools/kvcontent/ContentWriter.h"

#include <cstdio>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    const int nStatus = kvcontent::Run(args, out, err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return nStatus;
}
