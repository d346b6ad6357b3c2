#pragma once
// The name a screen shows for an item: the Korean name on the Korean code page, the other name on
// every other one, without the three-letter prefix both names carry.
#include "game/tables/ItemData.h"

// DisplayName when nCodePage is 949, else Name, from its fourth byte on; the empty string when
// that name is shorter than 4 bytes. Never reads past the name's buffer, terminated or not.
[[nodiscard]] const char* ShownItemName(const ItemData& item, unsigned nCodePage);
