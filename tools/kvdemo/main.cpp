#include "tools/kvdemo/DemoApp.h"
#include "tools/kvdemo/DemoView.h"

#include <cstdio>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args)
        if (arg == "--view") return RunViewProgram(args, stderr);
    return RunDemoProgram(args, stderr);
}
