// The chain on the recording device: which passes, composites and copies each switch combination
// runs, in which target and from which source, depth of field among them; and what the master
// switch and a depth of field without its targets or shaders leave out.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "render/postprocess/tests/PostProcessTestSupport.h"

namespace {

using postprocess_test::PostProcessFixture;
using Traces = std::vector<std::string>;

Traces Join(std::initializer_list<Traces> parts) {
    Traces out;
    for (const Traces& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

const Traces kBrightPass = {"Glare<-Glare.psh(Scene)", "Q0<-Bloom.psh(Glare)"};
const Traces kGlare = Join({kBrightPass,
                            {"Q1<-Bloom.psh(Q0)", "Q0<-Bloom.psh(Q1)", "Q1<-Bloom.psh(Q0)", "Q0<-Bloom.psh(Q1)",
                             "Q1<-Bloom.psh(Q0)"}});
const Traces kStar = Join({kBrightPass,
                           {"Q2<-Star.psh(Q0)", "Q3<-Star.psh(Q0)", "Q4<-Star.psh(Q0)", "Q5<-Star.psh(Q0)",
                            "Q0<-Star.psh(Q2)", "Q2<-Star.psh(Q0)", "Q0<-Star.psh(Q3)", "Q3<-Star.psh(Q0)",
                            "Q0<-Star.psh(Q4)", "Q4<-Star.psh(Q0)", "Q0<-Star.psh(Q5)", "Q5<-Star.psh(Q0)"}});
// The first frame's after-image goes to Q7 (the index flips from 0 to 1).
const Traces kAfterImage = Join({kBrightPass, {"Q7<-AfterImage.psh(Glare)"}});
const Traces kCopy = {"Scene<-quad(Compose)"};
const Traces kFinal = {"Back<-quad(Scene)"};
// Depth of field: the down-sample into S0, the four Gaussian calls of three passes each (P0 the
// small blur, P1 the large one), the composite into the compose target and its copy. Without a
// level the depth target is cleared and drawn into by no pass.
const Traces kDepthOfField = {"S0<-Sampler.psh(Scene)",
                              "S1<-GausianFilter_s.psh(S0)", "S2<-GausianFilter_s.psh(S0)",
                              "P1<-GausianFilter_r.psh(S0)",
                              "S1<-GausianFilter_s.psh(P1)", "S2<-GausianFilter_s.psh(P1)",
                              "P0<-GausianFilter_r.psh(P1)",
                              "S1<-GausianFilter_s.psh(P0)", "S2<-GausianFilter_s.psh(P0)",
                              "S0<-GausianFilter_r.psh(P0)",
                              "S1<-GausianFilter_s.psh(S0)", "S2<-GausianFilter_s.psh(S0)",
                              "P1<-GausianFilter_r.psh(S0)",
                              "Compose<-Dof_r.psh(Scene)", "Scene<-quad(Compose)"};
// The focus strip over the final image.
const Traces kFocusBar = {"Back<-quad(Focus)"};

TEST_F(PostProcessFixture, EachSwitchCombinationRunsItsPassesComposesAndCopiesInOrder) {
    ASSERT_NO_FATAL_FAILURE(MakeChain());
    struct Case {
        const char* szCase;
        bool bGlare, bStar, bAfterImage, bCameraImage, bBlur;
        Traces expected;
        bool bDepthOfField = false;
    };
    const Case cases[] = {
        {"all off: the scene through its target into the back buffer", false, false, false, false, false, kFinal},
        {"star only", false, true, false, false, false,
         Join({kStar,
               {"Compose<-quad(Scene)", "Compose<-quad(Q2)", "Compose<-quad(Q3)", "Compose<-quad(Q4)",
                "Compose<-quad(Q5)"},
               kCopy, kFinal})},
        {"after-image, glare and star", true, true, true, false, false,
         Join({kAfterImage, kGlare, kStar,
               {"Compose<-quad(Scene)", "Compose<-quad(Q2)", "Compose<-quad(Q3)", "Compose<-quad(Q4)",
                "Compose<-quad(Q5)", "Compose<-quad(Q7)", "Compose<-quad(Q1)"},
               kCopy, kFinal})},
        {"glare only", true, false, false, false, false,
         Join({kGlare, {"Compose<-quad(Scene)", "Compose<-quad(Q1)"}, kCopy, kFinal})},
        {"camera image: rendered, then composed alone", false, false, false, true, false,
         Join({{"Camera<-CameraImage.psh(Scene)", "Compose<-quad(Camera)"}, kCopy, kFinal})},
        {"blur: rendered, then composed over the scene", false, false, false, false, true,
         Join({{"Blur<-Blur.psh(Scene)", "Compose<-quad(Scene)", "Compose<-quad(Blur)"}, kCopy, kFinal})},
        {"depth of field alone: blurred, composed, then its strip over the final image", false, false, false,
         false, false, Join({kDepthOfField, kFinal, kFocusBar}), true},
        {"depth of field after glare and star", true, true, false, false, false,
         Join({kGlare, kStar,
               {"Compose<-quad(Scene)", "Compose<-quad(Q2)", "Compose<-quad(Q3)", "Compose<-quad(Q4)",
                "Compose<-quad(Q5)", "Compose<-quad(Q1)"},
               kCopy, kDepthOfField, kFinal, kFocusBar}),
         true},
        {"depth of field before blur", false, false, false, false, true,
         Join({kDepthOfField,
               {"Blur<-Blur.psh(Scene)", "Compose<-quad(Scene)", "Compose<-quad(Blur)"},
               kCopy, kFinal, kFocusBar}),
         true},
    };
    for (const Case& c : cases) {
        postprocess_test::SetEffects(c.bGlare, c.bStar, c.bAfterImage, c.bCameraImage, c.bBlur);
        g_Option.m_nDepthOfField = c.bDepthOfField ? 1 : 0;
        PostProcess::g_nAfterImageIndex = 0;
        const size_t nFrom = m_pLog->DrawCount();
        EXPECT_EQ(ChainFrame(), 1) << c.szCase;
        EXPECT_EQ(DrawTraces(nFrom), c.expected) << c.szCase;
        // Everything the chain took it gave back within the frame.
        EXPECT_EQ(PostProcess::g_KeptSurfaces.pBackBuffer, nullptr) << c.szCase;
        EXPECT_EQ(PostProcess::g_KeptSurfaces.pCompose, nullptr) << c.szCase;
        EXPECT_EQ(PostProcess::FailureCount(PostProcess::Failure::SetRenderTarget), 0) << c.szCase;
    }
}

TEST_F(PostProcessFixture, WithTheMasterSwitchOffNothingOfTheChainRuns) {
    ASSERT_NO_FATAL_FAILURE(MakeChain());
    postprocess_test::SetEffects(true, true, true, true, true);
    g_bPostProcessAvailable = 0;
    m_pLog->Clear();
    EXPECT_EQ(ChainFrame(), 0);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    EXPECT_EQ(Calls("SetRenderTarget"), 0u);
    // Every effect, composite and compose operation answers 0; the viewport, the quad and the
    // back-buffer keeping do not look at the switch.
    using Op = std::int16_t (*)();
    const Op ops[] = {&PostProcess::RenderBrightPass,  &PostProcess::RenderGlare,       &PostProcess::RenderStar,
                      &PostProcess::RenderAfterImage,  &PostProcess::RenderCameraImage, &PostProcess::RenderBlur,
                      &PostProcess::DrawGlare,         &PostProcess::DrawStar,          &PostProcess::DrawAfterImage,
                      &PostProcess::DrawCameraImage,   &PostProcess::DrawBlur,          &PostProcess::BeginCompose,
                      &PostProcess::EndCompose,        &PostProcess::CopyComposeToScene,
                      &PostProcess::RenderSceneToTarget, &PostProcess::DrawSceneTarget};
    for (Op op : ops) EXPECT_EQ(op(), 0);
    EXPECT_EQ(PostProcess::RenderBloom(0, 1), 0);
    EXPECT_EQ(PostProcess::RenderStarLine(0, 2, 1, 0), 0);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    EXPECT_EQ(PostProcess::SaveBackBuffer(), 1);
    EXPECT_EQ(PostProcess::RestoreBackBuffer(), 1);
}

TEST_F(PostProcessFixture, DepthOfFieldWithoutItsTargetsOrShadersComposesNothing) {
    ASSERT_NO_FATAL_FAILURE(MakeChain());
    g_Option.m_nDepthOfField = 1;
    PostProcess::CTargets& t = PostProcess::g_Targets;
    struct Case {
        const char* szCase;
        std::vector<CTexture**> hiddenTargets;
        std::vector<DWORD*> hiddenShaders;
        Traces expected;
    };
    const Case cases[] = {
        // No lookup either: no strip.
        {"none of its targets", {&t.pFocusLookup, &t.pDofDepth, &t.pHalf[0], &t.pHalf[1], &t.pHalf[2],
                                 &t.pDofBlur[0], &t.pDofBlur[1]}, {}, kFinal},
        {"no large-blur target", {&t.pDofBlur[1]}, {}, Join({kFinal, kFocusBar})},
        {"no composite shader", {}, {&g_dwDofPixelShader}, Join({kFinal, kFocusBar})},
        {"no Gaussian join shader", {}, {&g_dwGaussianCombinePixelShader}, Join({kFinal, kFocusBar})},
    };
    for (const Case& c : cases) {
        // Put aside for one frame and back before the chain is released.
        std::vector<CTexture*> keptTargets;
        std::vector<DWORD> keptShaders;
        for (CTexture** pp : c.hiddenTargets) keptTargets.push_back(std::exchange(*pp, nullptr));
        for (DWORD* p : c.hiddenShaders) keptShaders.push_back(std::exchange(*p, PostProcess::kNoShader));
        const size_t nFrom = m_pLog->DrawCount();
        EXPECT_EQ(ChainFrame(), 1) << c.szCase;
        EXPECT_EQ(DrawTraces(nFrom), c.expected) << c.szCase;
        for (size_t i = 0; i < keptTargets.size(); ++i) *c.hiddenTargets[i] = keptTargets[i];
        for (size_t i = 0; i < keptShaders.size(); ++i) *c.hiddenShaders[i] = keptShaders[i];
    }
    // With all of them back the frame composes depth of field again.
    const size_t nFrom = m_pLog->DrawCount();
    EXPECT_EQ(ChainFrame(), 1);
    EXPECT_EQ(DrawTraces(nFrom), Join({kDepthOfField, kFinal, kFocusBar}));
}

}  // namespace
