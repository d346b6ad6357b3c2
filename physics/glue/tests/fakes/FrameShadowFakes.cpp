// The shadow receivers' stand-ins, apart from the other frame seams so that a program linking the
// real blob shadows keeps the rest of the stand-ins.
#include "physics/glue/tests/fakes/FrameFakes.h"

CShadowMap* GameGlue::GetShadowMap() {
    return frame_fake::Get().pShadowMap;
}
int GameGlue::DrawBlobShadow(CRenderer*, const CMatrix4&, const CVector3&, const CVector3&, float) {
    ++frame_fake::Get().nBlobShadows;
    return 1;
}
