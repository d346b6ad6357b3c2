// The real message box: SDL's, always shown from the main thread.
#include "TextCodePage.h"
#include "WindowSystem.h"

namespace platform::wm {
void InstallSdlMessageBox() {}
}  // namespace platform::wm
