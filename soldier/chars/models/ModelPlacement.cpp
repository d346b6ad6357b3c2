/*
 * Builds a world matrix from the model's own scale and the given placement, replacing the previous
 * one.
 */
#include "soldier/chars/models/ModelPlacement.h"

#include "engine/math/Matrix4.h"
#include "models/char/CharModelBase.h"

void ApplyModelPlacement(CCharModelBase& model, const ModelPlacement& placement) {
    constexpr float kRadians = 3.14159265358979f / 180.0f;
    CMatrix4 scale;
    scale.m[0][0] = model.m_vScale.x;
    scale.m[1][1] = model.m_vScale.y;
    scale.m[2][2] = model.m_vScale.z;
    CMatrix4 rotation;
    rotation.SetRotationEuler(placement.rotation.Scale(kRadians));
    CMatrix4 world = scale.Multiply(rotation);
    // Written after the product, so neither scale nor rotation shifts the position.
    world.m[3][0] = placement.position.x;
    world.m[3][1] = placement.position.y;
    world.m[3][2] = placement.position.z;
    model.m_WorldMatrix = world;
}
