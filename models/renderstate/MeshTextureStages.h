#pragma once
// The texture stages a reflective ("/R", "/r") or specular ("/S") material adds on top of its own
// stage, and the reset that puts a reflection stage back. Main thread, while drawing.
#include "engine/math/Matrix4.h"

class CMeshMaterial;
class CRenderer;

// Reflection stage: the environment map, looked up by the camera-space reflection vector. A
// blended or alpha-tested material adds it (colour ADD, alpha SELECTARG1); any other material (a
// null one too) adds it scaled by the current alpha (MODULATEALPHA_ADDCOLOR) and keeps the
// texture's alpha (SELECTARG2). 0 without any device call when nStage is not below
// GetMaxSimultaneousTextures() or no environment map is set; else 1.
int SetEnvironmentMapStage(CRenderer* pRenderer, const CMeshMaterial* pMaterial, int nStage);
// Puts the stage back to modulate current by texture with its own coordinates, no texture and no
// texture transform. 0 without any device call when nStage is not below
// GetMaxSimultaneousTextures(); else 1.
int ResetEnvironmentMapStage(CRenderer* pRenderer, int nStage);
// Specular stage: the specular cube map looked up by the camera-space normal, turned by the
// rotation that takes the direction to the camera onto the half vector between it and the light,
// then scaled into the map (the matrix T below), added as MODULATEALPHA_ADDCOLOR. A camera at the
// object's origin or a light along the view gives the identity turn, never NaN. Returns 1.
int SetSpecularCubeMapStage(CRenderer* pRenderer, const CMatrix4* pWorld, int nStage);

// The texture matrix SetSpecularCubeMapStage sets for a camera at vCamera, an object at vObject
// and the light direction vLight: R x T, where R turns V = (camera - object) onto
// H = V - light (both normalised when at least 1e-6 long) and T = rows (0.5, 0, 0, 0),
// (0, -0.5, 0, 0), (0, 0, 1, 0), (0.5, 0.5, 0, 1).
[[nodiscard]] CMatrix4 SpecularTextureMatrix(const CVector3& vCamera, const CVector3& vObject,
                                             const CVector3& vLight);
