// The updater program: its one application object. The dialog program entry (kv_app_mfc) hands
// it the command line and runs its InitInstance.
#include "patcher/updater/UpdaterApp.h"

CUpdaterApp theApp;
