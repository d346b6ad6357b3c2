// The updater's own folder and command line (the launcher keeps its own pair).
#include "patcher/common/ExeDirectory.h"

char g_szExeDir[kExeDirBytes] = {};
char g_szCmdLine[kExeDirBytes] = {};
