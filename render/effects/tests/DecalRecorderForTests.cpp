// The decal manager's entry as the effect test programs link it (DecalRecorder.h).
#include "render/effects/CommandEffects.h"
#include "render/effects/tests/DecalRecorder.h"

namespace {
std::vector<effects_test::RecordedDecal>* s_pRecordedDecals = nullptr;
}  // namespace

void effects_test::RecordDecalsInto(std::vector<RecordedDecal>* pDecals) {
    s_pRecordedDecals = pDecals;
}

void Effects::AddDecal(const CVector3& vPoint, const CVector3& vNormal, int nDecal, float fSize) {
    if (s_pRecordedDecals != nullptr) s_pRecordedDecals->push_back({vPoint, vNormal, nDecal, fSize});
}
