/*
 * Picks the demo program from the command line and returns its exit status; each program receives
 * the full argument list to parse for itself, and RunDemoProgram runs when no view is asked for.
 */
#include "tools/kvdemo/DemoApp.h"
#include "tools/kvdemo/DemoEffectsView.h"
#include "tools/kvdemo/DemoPartView.h"
#include "tools/kvdemo/DemoUiView.h"
#include "tools/kvdemo/DemoUnitView.h"
#include "tools/kvdemo/DemoView.h"

#include <cstdio>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The leftmost view option wins: "--ui --units" opens the UI view.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--units") return RunUnitViewProgram(args, stderr);
        if (args[i] == "--effects") return RunEffectsViewProgram(args, stderr);
        if (args[i] == "--ui") return RunUiViewProgram(args, stderr);
        if (args[i] != "--view") continue;
        // Vehicle parts and prefabs have their own view; every other file goes to the model view.
        if (i + 1 < args.size() && IsPartViewFile(args[i + 1])) return RunPartViewProgram(args, stderr);
        return RunViewProgram(args, stderr);
    }
    return RunDemoProgram(args, stderr);
}
