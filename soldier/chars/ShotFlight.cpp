// The shots' flight: a step per frame (a long frame in several) for every shot, tested against the
// soldiers, the units and the level, and the first hit handed to its step by kind and letter.
#include <algorithm>
#include <cmath>

#include <kv/crt/Rand.h>

#include "Collision/scene/SceneHirerachyTree.h"
#include "game/tables/ItemData.h"
#include "render/effects/FractalSmokeEffect.h"
#include "render/effects/TraceEffect.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/ShotEffects.h"
#include "soldier/chars/ShotManager.h"

namespace {

constexpr float kRestSpeed = 0.1f;
constexpr float kGravity = 20.0f * 98.5f;
constexpr float kWaterCrossLift = 0.1f;
constexpr float kFlinchAmount = 4.5f;
// The longest frame flown in steps (a stall of seconds is flown in steps of that frame's share).
constexpr float kLongestFrame = 2.0f;

bool IsFiniteVector(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void StopSmokeTrail(const ShotEvent& shot) {
    if (CFractalSmokeEffect* pSmoke = CShotManager::SmokeTrailOf(shot)) pSmoke->Stop();
}

}  // namespace

int CShotManager::Update(float fFrameTime) {
    // Gravity comes once a step and a bounce reflects a whole step's worth of it: flown in one
    // long step, a weapon lying on the ground would hop higher than the blast's reach to it.
    if (!(fFrameTime > kLongestFlightStep)) {
        FlyStep(fFrameTime);
        return 1;
    }
    const int nSteps = static_cast<int>(std::ceil(std::min(fFrameTime, kLongestFrame) / kLongestFlightStep));
    const float fStep = fFrameTime / static_cast<float>(nSteps);
    for (int i = 0; i < nSteps; ++i) FlyStep(fStep);
    return 1;
}

void CShotManager::FlyStep(float fFrameTime) {
    // The soldiers and units may have moved since the last step; within the step only the hit
    // steps, the water crossing and a detonation can change them, and each invalidates after it.
    m_Targets.Invalidate();
    // A volley's shots share their weapon: its item and letter are looked up once for a run of them
    // (the item table does not change while shots fly).
    int nItemKind = -1, nItemIndex = -1;
    const ItemData* pItem = nullptr;
    char cItemLetter = LetterOf(nullptr);
    for (auto it = m_Shots.begin(); it != m_Shots.end();) {
        ShotEvent& shot = *it;
        auto removeShot = [this, &it]() {
            it = m_Shots.erase(it);
            --m_nCount;
        };
        shot.life -= fFrameTime;
        if (shot.kind != nItemKind || shot.weaponIndex != nItemIndex) {
            nItemKind = shot.kind;
            nItemIndex = shot.weaponIndex;
            pItem = WeaponItemOf(nItemKind, nItemIndex);
            cItemLetter = LetterOf(pItem);  // the sub-type is the detonation's business
        }
        const ItemData* pWeapon = pItem;
        if (pWeapon == nullptr) {
            removeShot();
            continue;
        }
        const char c = cItemLetter;
        if (shot.life < 0.0f) {
            if (IsThrownShot(shot.kind, c)) {
                DetonateThrown(shot, pWeapon);
                m_Targets.Invalidate();
            } else {
                StopSmokeTrail(shot);
            }
            removeShot();
            continue;
        }

        shot.prevPos = shot.pos;
        ShotStepHits hits;
        hits.vEnd = shot.pos.Add(shot.velocity.Scale(fFrameTime));
        if (!IsFiniteVector(hits.vEnd)) {
            StopSmokeTrail(shot);
            if (CTraceEffect* pRibbon = RibbonTrailOf(shot)) pRibbon->FadeOut();
            removeShot();
            continue;
        }
        if (shot.velocity.LengthSq() < kRestSpeed * kRestSpeed) {
            ++it;  // at rest: a thrown weapon waits for its fuse
            continue;
        }

        m_Targets.Test(shot, pWeapon, hits);
        bool bScene = false;
        CVector3 vSceneNormal;
        if (CSceneHirerachyTree* pTree = g_pSceneTree) {
            pTree->RayTrace(shot.prevPos, hits.vEnd, CSceneHirerachyTree::kRayTriangle);
            bScene = pTree->m_bHit;
            if (bScene) {
                hits.vEnd = pTree->m_vHitPoint;
                vSceneNormal = pTree->m_vHitNormal;
            }
        }
        shot.velocity.y -= fFrameTime * kGravity * shot.gravityScale;

        float h = 0.0f;
        if (ShotEffects::GetWaterHeight(&h) && shot.prevPos.y > h && hits.vEnd.y <= h) {
            const float t = (shot.prevPos.y - h) / (shot.prevPos.y - hits.vEnd.y);
            CVector3 vCross = shot.prevPos.Add(hits.vEnd.Subtract(shot.prevPos).Scale(t));
            vCross.y += kWaterCrossLift;
            OnWaterCross(shot, pWeapon, vCross);
            m_Targets.Invalidate();
        }

        int nHitKind = -1;
        int nTarget = 0;
        float fClass = 1.0f;
        CVector3 vNormal;
        if (bScene) {
            nHitKind = kHitWorld;
            vNormal = vSceneNormal;
        } else if (hits.nUnit >= 0) {
            nHitKind = kHitUnit;
            nTarget = hits.nUnit;
            vNormal = hits.vUnitNormal;
        } else if (hits.nSoldier >= 0) {
            nHitKind = kHitSoldier;
            nTarget = hits.nSoldier;
            vNormal = hits.vSoldierNormal;
            fClass = hits.fClass;
            if (hits.bHeadHit) ShotEffects::ConsoleLine("Bip01_Head");
        }

        if (nHitKind >= 0) {
            m_Targets.Invalidate();  // the hit's step may destroy a unit or move a soldier
            if (IsThrownShot(shot.kind, c)) {
                OnThrownHit(shot, hits.vEnd, vNormal, pWeapon, nHitKind);
                ++it;  // a bounce keeps the shot
                continue;
            }
            if (IsBulletShot(shot.kind, c)) {
                OnBulletHit(shot, hits.vEnd, vNormal, pWeapon, nHitKind, nTarget, fClass);
                if (nHitKind == kHitSoldier) {
                    if (CChar* pSoldier = CharData::GetChar(nTarget)) {
                        const float fPeak =
                            static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX) + 0.5f;
                        pSoldier->SetHitReaction(static_cast<std::int16_t>(hits.nZone), kFlinchAmount, fPeak);
                    }
                }
            } else if (IsProjectileShot(shot.kind, c)) {
                OnProjectileHit(shot, hits.vEnd, vNormal, pWeapon, nHitKind, nTarget, 1.0f);
            }
            removeShot();
            continue;
        }

        shot.pos = hits.vEnd;
        if (shot.trailEffect != nullptr) {  // most shots draw no trail
            if (CFractalSmokeEffect* pSmoke = SmokeTrailOf(shot))
                pSmoke->SetPosition(shot.pos.x, shot.pos.y, shot.pos.z);
            if (CTraceEffect* pRibbon = RibbonTrailOf(shot))
                pRibbon->SetPosition(shot.pos.x, shot.pos.y, shot.pos.z);
        }
        shot.rotation = shot.rotation.Add(shot.spin.Scale(2.0f * fFrameTime));
        SteerHoming(shot, fFrameTime);
        ++it;
    }
}
