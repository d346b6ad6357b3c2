#pragma once
// The soldier list, as far as the debug console's "/map" command uses it. The soldier code
// defines it; tests link a recording stand-in. Main thread only.

namespace CharData {

// Deletes all soldiers and the two first-person models; the 32 soldier slots are left empty and
// there is no local soldier.
void Clear();

}  // namespace CharData
