// The recorders of the shop screen's answers, apart from the other screens', so that a program with
// the real shop (screens/shop) takes the other recorders without these.
#include "net/services/GameStateServices.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <string>

using session_fakes::Calls;

void ShopScreens::ShowResultControls() {
    Calls().push_back("ShopResultControls");
}

void ShopScreens::ShowItemView() {
    Calls().push_back("ShopItemView");
}

void ShopScreens::ResetToTab(int nTab) {
    Calls().push_back("ShopTab " + std::to_string(nTab));
}
