// The launcher program: its one application object. The dialog program entry (kv_app_mfc) hands
// it the command line and runs its InitInstance.
#include "patcher/launcher/LauncherApp.h"

CLauncherApp theApp;
