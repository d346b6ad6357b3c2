// The screens' base of ui/toolkit is not built yet, and no screen exists to show or hide. Delete
// this file when the toolkit's screen base lands.
#include "ui/toolkit/BaseDlg.h"

void CBaseDlg::SetStateImmediate(int) {}
