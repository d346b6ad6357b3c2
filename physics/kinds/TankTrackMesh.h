#pragma once
// CTankTrackMesh: one track of a tank, a part model whose texture scrolls along v with the side's
// speed. Around its draw it turns texture stage 0's coordinate transform on (two coordinates,
// the scroll offset added to v) and off again.
#include "models/part/PartModel.h"

class CTankTrackMesh : public CPartModel {
public:
    // The mesh is not owned and must outlive the model.
    explicit CTankTrackMesh(CPartMesh* pMesh);

    // Stage 0: two-coordinate transform, the identity with the offset in row 2, column 1.
    void BeginRender(CRenderer* pRenderer) override;
    // Stage 0: transform off.
    void EndRender(CRenderer* pRenderer) override;

    // The texture transform BeginRender sets for an offset.
    [[nodiscard]] static CMatrix4 ScrollMatrix(float fOffset);

    float m_fScrollOffset = 0.0f;
};
