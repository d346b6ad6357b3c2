// What the tests of the client's unit answers put in place of the physics glue's seams toward the
// soldiers, the session, the command sender and the input method, of the glue's frame steps and of
// the client's idle clock: offline, no soldier the glue could see or place, no edit box, and frame
// steps that do nothing (the keys never run them).
#include "game/client/PostMan.h"
#include "game/services/GUI.h"
#include "physics/glue/Framemove.h"
#include "physics/glue/UnitSync.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/services/SoldierSession.h"

float g_fIdleTime = 0.0f;

bool SessionGlue::HasSession() {
    return false;
}
bool SessionGlue::IsObserver() {
    return false;
}
int SessionGlue::GetOwnSlot() {
    return -1;
}
void CommandGlue::SendGameCommand(const GameCommandRecord&) {}
void SoldierSession::SendGameCommand(int, int, int) {}
CChar* CharData::GetLocalChar() {
    return nullptr;
}
CChar* CharData::GetChar(int) {
    return nullptr;
}
int CharGlue::GetRideUnit(const CChar*) {
    return -1;
}
void CharGlue::SetSeat(CChar*, int) {}
void CharGlue::PlaceChar(CChar*, const CVector3&, bool) {}
bool TestStanceSpace(const CVector3&, std::int16_t) {
    return false;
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
CIMEInput* GUI::GetIME() {
    return nullptr;
}
