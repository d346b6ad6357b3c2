#pragma once
// The bar at the bottom of the lobby screens: one static window object.
#include "ui/toolkit/GUIWindow.h"

class CLevelPanel : public CGUIWindow {
public:
    CLevelPanel();
    ~CLevelPanel() override;
};

extern CLevelPanel g_LevelPanel;
