// The debug console as the screen damage feedback reaches it: the round intro's end hides it.
#include "render/services/DamageEffectServices.h"
#include "ui/console/Console.h"

void DamageEffectServices::HideDebugConsole() {
    if (g_pConsole != nullptr) (void)g_pConsole->SetState(CGUIWindow::kStateHidden);
}
