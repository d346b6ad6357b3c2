#pragma once
// Where a soldier model stands: position, Euler rotation in degrees and scale, composed into the
// model's world matrix (scale, then rotation, then translation, for row vectors).
#include "engine/math/Vector3.h"

class CCharModelBase;

struct ModelPlacement {
    CVector3 position;
    CVector3 rotation;  // degrees
};

// Writes pModel->m_WorldMatrix from the placement and pModel->m_vScale.
void ApplyModelPlacement(CCharModelBase& model, const ModelPlacement& placement);
