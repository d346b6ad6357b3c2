// The launcher's own folder and command line (the updater keeps its own pair).
#include "patcher/common/ExeDirectory.h"

char g_szExeDir[kExeDirBytes] = {};
char g_szCmdLine[kExeDirBytes] = {};
