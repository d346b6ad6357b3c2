// What the tests of the client's unit answers put in place of the physics glue's seams toward the
// soldiers and the session, of the glue's frame steps and of the client's idle clock: offline, no
// soldier the glue could see, and frame steps that do nothing (the keys never run them).
#include "game/client/PostMan.h"
#include "physics/glue/Framemove.h"
#include "physics/glue/UnitSync.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"

float g_fIdleTime = 0.0f;

bool SessionGlue::HasSession() {
    return false;
}
CChar* CharData::GetLocalChar() {
    return nullptr;
}
CChar* CharData::GetChar(int) {
    return nullptr;
}
int CharGlue::GetRideUnit(const CChar*) {
    return -1;
}
bool CharGlue::GetCharView(const CChar*, CharView*) {
    return false;
}
std::int16_t Physic::Framemove() {
    return 0;
}
std::int16_t Physic::Update(float, const CFrustum*) {
    return 0;
}
std::int32_t Physic::UpdateUnitSync() {
    return 0;
}
