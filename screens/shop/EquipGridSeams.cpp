// The equipment grid's answers to the damage feedback: when the death timer opens the respawn
// screens, the grid's preview is built for the branch the player will fight with.
#include "net/services/EquipGrid.h"
#include "render/services/DamageEffectServices.h"

namespace DamageEffectServices {

bool IsEquipGridVisible() {
    return g_EquipGrid.IsVisible() != 0;
}

void RebuildEquipPreview() {
    (void)g_EquipGrid.RebuildPreview();
}

}  // namespace DamageEffectServices
