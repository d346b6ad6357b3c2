#pragma once
// The base of the game's skinned buttons: a CGUIButton that adds nothing but its destructor.
// Main thread only.
#include "ui/toolkit/GUIButton.h"

class CSkinButtonBase : public CGUIButton {
public:
    CSkinButtonBase();
    ~CSkinButtonBase() override;
};
