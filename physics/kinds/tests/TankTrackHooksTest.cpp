// The track model's draw hooks on a recording device: texture stage 0 transforms two coordinates
// by the identity with the scroll offset in row 2, column 1 while the track draws, and the
// transform is off again afterwards.
#include <gtest/gtest.h>

#include "engine/texture/tests/RecordRenderer.h"
#include "models/part/PartMesh.h"
#include "physics/kinds/TankTrackMesh.h"

namespace {

using TankTrackHooks = texture_test::RecordRendererTest;

TEST_F(TankTrackHooks, StageZeroScrollsOnlyWhileTheTrackDraws) {
    CPartMesh mesh;
    CTankTrackMesh track(&mesh);
    EXPECT_EQ(track.m_fScrollOffset, 0.0f);
    track.m_fScrollOffset = -0.375f;
    track.BeginRender(&m_renderer);
    DWORD dwFlags = 99;
    ASSERT_EQ(Dev()->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &dwFlags), D3D_OK);
    EXPECT_EQ(dwFlags, static_cast<DWORD>(D3DTTFF_COUNT2));
    D3DMATRIX m{};
    ASSERT_EQ(Dev()->GetTransform(D3DTS_TEXTURE0, &m), D3D_OK);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.m[r][c], r == 2 && c == 1 ? -0.375f : (r == c ? 1.0f : 0.0f)) << r << ", " << c;
    track.EndRender(&m_renderer);
    ASSERT_EQ(Dev()->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &dwFlags), D3D_OK);
    EXPECT_EQ(dwFlags, static_cast<DWORD>(D3DTTFF_DISABLE));
    // Without a renderer the hooks do nothing.
    track.BeginRender(nullptr);
    track.EndRender(nullptr);
}

}  // namespace
