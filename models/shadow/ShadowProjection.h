#pragma once
// What the shadow map and the blob shadow share: fitting a light's perspective frustum around a
// caster's box, and pointing texture stage 0 at a shadow texture projected from that frustum onto
// whatever is drawn next. Main thread.
#include "engine/math/BoundBox.h"
#include "engine/math/Frustum.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

class CRenderer;
class CBaseTexture;

// The light looks from vLight at the box centre (under mWorld); the perspective projection is
// widened or narrowed so the box fills 98 percent of the view in x and in y. Corners at or behind
// the light are left out of the fit; an axis with nothing to fit keeps the wide projection.
// Every element stays finite.
void FitFrustumFromPoint(const CVector3& vLight, const CMatrix4& mWorld, const CBoundBox& box,
                         CFrustum& frustum);

// The texture matrix that maps a camera-space position (under camera view mCameraView) to the
// shadow texture of frustum, as three coordinates whose first two are divided by the third.
[[nodiscard]] CMatrix4 ReceiverTextureMatrix(const CMatrix4& mCameraView, const CFrustum& frustum);

// World transform identity, stage 0 generating projected coordinates from the camera-space
// position with clamped addressing, depth test less-or-equal, and pTexture on stage 0.
void SetProjectedShadowStage(CRenderer* pRenderer, const CFrustum& frustum, CBaseTexture* pTexture);

// Stage 0 back to plain texturing: no texture transform, wrap addressing, coordinate set 0.
void ResetProjectedShadowStage(CRenderer* pRenderer);

// The device's current transform of that kind, or the identity when there is no device.
[[nodiscard]] CMatrix4 DeviceTransform(CRenderer* pRenderer, int nState);
