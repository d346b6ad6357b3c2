// The physics glue's frame entries and the unit in sight, recorded: a test of the real glue links
// it in place of this file.
#include "game/app/tests/fakes/AppOwnersFake.h"

using app_fake::Record;

std::int16_t Physic::Framemove() {
    Record("Framemove");
    return 1;
}
std::int32_t Physic::UpdateUnitSync() {
    Record("UpdateUnitSync");
    return 1;
}
std::int16_t Physic::Update(float, const CFrustum*) {
    Record("Physic::Update");
    return 1;
}
std::int32_t Physic::UpdateCameraForPhysicUnit() {
    Record("UpdateCameraForPhysicUnit");
    return 1;
}
std::int32_t Physic::FindUnitInSight() {
    return app_fake::Get().nUnitInSight;
}
