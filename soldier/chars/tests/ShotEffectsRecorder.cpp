/*
 * Turns each effect call of the shots into an entry of one static list instead of playing or
 * drawing it. RecordShotEffect appends the entry with the common fields, and the callers then fill
 * in the rest through effects.back(), so nothing may be appended in between. Tests filter the list
 * with Of; the water query reads the same state, which lasts until Reset.
 */
#include "soldier/chars/tests/ShotEffectsRecorder.h"

#include "Collision/scene/SceneItem.h"

namespace {
shot_record::State s_shotRecord;  // main thread only

void RecordShotEffect(const char* szKind, const CVector3& vAt, int nIndex = -1, float fScale = 0.0f) {
    shot_record::Effect e;
    e.strKind = szKind;
    e.vAt = vAt;
    e.nIndex = nIndex;
    e.fScale = fScale;
    s_shotRecord.effects.push_back(e);
}
}  // namespace

shot_record::State& shot_record::Get() {
    return s_shotRecord;
}

// Clears the water setting along with the effects, so a test that needs water must set it again
// afterwards. References from Get stay valid, because the object is assigned in place.
void shot_record::Reset() {
    s_shotRecord = State();
}

// Returns copies, which stay usable after a later Reset or further recording.
std::vector<shot_record::Effect> shot_record::Of(const char* szKind) {
    std::vector<Effect> out;
    for (const Effect& e : s_shotRecord.effects)
        if (e.strKind == szKind) out.push_back(e);
    return out;
}

void ShotEffects::PlaySound3D(int nIndex, const CVector3& vAt) {
    RecordShotEffect("sound3d", vAt, nIndex);
}
void ShotEffects::PlaySound2D(int nIndex) {
    RecordShotEffect("sound2d", CVector3(), nIndex);
}
void ShotEffects::StartBulletImpact(const CVector3& vAt, const CVector3& vNormal, int nMaterial) {
    RecordShotEffect("impact", vAt);
    s_shotRecord.effects.back().nMaterial = nMaterial;
    s_shotRecord.effects.back().vNormal = vNormal;
}
void ShotEffects::AddSurfaceDecal(const CVector3& vAt, const CVector3& vNormal, int, const CSceneItem* pSurface,
                                  int nBaseKind, int nMaterial, float fScale) {
    // The unnamed int argument is not recorded. A null surface gives kind -1, the same as an entry
    // that is no decal.
    RecordShotEffect("decal", vAt, nBaseKind, fScale);
    s_shotRecord.effects.back().nMaterial = nMaterial;
    s_shotRecord.effects.back().vNormal = vNormal;
    s_shotRecord.effects.back().nSurfaceKind = pSurface != nullptr ? pSurface->kind : -1;
}
void ShotEffects::AddLight(const CVector3& vAt, float fLife, float fRadius) {
    // The life is kept in nIndex as whole thousandths, cut towards zero: 0.25 becomes 250.
    RecordShotEffect("light", vAt, static_cast<int>(fLife * 1000.0f), fRadius);
}
void ShotEffects::StartBlood(const CVector3& vAt, const CVector3& vDirection) {
    RecordShotEffect("blood", vAt);
    s_shotRecord.effects.back().vNormal = vDirection;
}
void ShotEffects::StartSmallExplosion(const CVector3& vAt, const CVector3& vNormal, float fScale) {
    RecordShotEffect("small", vAt, -1, fScale);
    s_shotRecord.effects.back().vNormal = vNormal;
}
void ShotEffects::StartExplosion(const CVector3& vAt, const CVector3& vNormal, float fScale) {
    RecordShotEffect("explosion", vAt, -1, fScale);
    s_shotRecord.effects.back().vNormal = vNormal;
}
void ShotEffects::StartFlashExplosion(const CVector3& vAt) {
    RecordShotEffect("flash", vAt);
}
void ShotEffects::StartSparkSmoke(const CVector3& vAt) {
    RecordShotEffect("spark", vAt);
}
void ShotEffects::StartWaterSplash(const CVector3& vAt, float fScale) {
    RecordShotEffect("splash", vAt, -1, fScale);
}
void ShotEffects::ConsoleLine(const char* szText) {
    RecordShotEffect("console", CVector3());
    s_shotRecord.effects.back().strText = szText != nullptr ? szText : "";
}
bool ShotEffects::GetWaterHeight(float* pHeight) {
    // On false the caller's height is left untouched.
    if (!s_shotRecord.bWater || pHeight == nullptr) return false;
    *pHeight = s_shotRecord.fWaterHeight;
    return true;
}
