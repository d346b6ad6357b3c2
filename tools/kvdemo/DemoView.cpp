/*
 * Shows one character mesh in a window, standing on a small ground quad with its shadow and its
 * bones' hit boxes, and hands static meshes to the static viewer instead. RunViewProgram reads the
 * options, places an orbit camera and runs the window; its ready callback applies the requested
 * shadow, motion and weapon once the device objects exist. OnCreateDeviceObjects loads the mesh
 * and decides whether it is a full soldier, and OnRenderFrame advances the motion, poses the model
 * and draws ground, model and boxes in that order. The key handler and the callback go through the
 * same SetBlobShadow, SwitchMotion and PlayWeaponMotion, whose state the next frame picks up. A
 * null m_pModel means that loading did not succeed, a null m_pSoldier that the mesh is no full
 * body.
 */
#include "tools/kvdemo/DemoView.h"

#include <kv/crt/Rand.h>
#include <kv/crt/Stdio.h>
#include <kv/win32/Message.h>

#include <cstdlib>
#include <utility>

#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/DebugDraw.h"
#include "models/char/CharMesh.h"
#include "models/char/CharModelBase.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/WeaponMotionTable.h"
#include "soldier/chars/models/CharModel.h"
#include "tools/kvdemo/DemoStaticView.h"
#include "tools/kvdemo/DemoViewWindow.h"

namespace {

constexpr int kTextureFolder = 2;
// A soldier's vertices and indices fit these with room to spare.
constexpr int kViewVertexCapacity = 4096, kViewIndexCapacity = 16384;

// The point light above and beside the soldier, and the ground it casts onto.
const CVector3 kShadowLight(2.0f, 8.0f, 1.5f);
constexpr const char* kBlobTexture = "Sprite\\low_shadow.dds";
constexpr int kShadowTargetSize = 256;
// An index into CShadowMap::kQualitySize, from which the log takes the shadow's size in texels.
constexpr int kShadowQuality = 1;
// The quad runs from -3 to 3 in x and z, so it is 6 units wide and centred under the model.
constexpr float kGroundHalf = 3.0f;
constexpr DWORD kGroundColour = 0xFF6A7A5Au;

// The layout has to match D3DFVF_XYZ | D3DFVF_DIFFUSE, three floats and then the colour, because
// DrawGroundQuad passes its size as the stride.
struct CGroundVertex {
    float x, y, z;
    DWORD diffuse;
};

// The ground at height fY, where the model's feet are.
void DrawGroundQuad(CRenderer* pRenderer, float fY) {
    // Corners in strip order: the first three make one triangle, the last three the other, hence
    // the primitive count of 2.
    const CGroundVertex quad[4] = {{-kGroundHalf, fY, -kGroundHalf, kGroundColour},
                                   {-kGroundHalf, fY, kGroundHalf, kGroundColour},
                                   {kGroundHalf, fY, -kGroundHalf, kGroundColour},
                                   {kGroundHalf, fY, kGroundHalf, kGroundColour}};
    (void)pRenderer->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    (void)pRenderer->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CGroundVertex));
}

}  // namespace

CViewApp::CViewApp(FILE* pLog, std::string strFile) : m_pLog(pLog), m_strFile(std::move(strFile)) {
    m_strWindowTitle = "";
}

// Inside a destructor the call resolves to this class's own version, so the pointers are released
// in the order written there and not in the order of the members.
CViewApp::~CViewApp() {
    (void)OnDestroyDeviceObjects();
}

// Any failure to open or read the mesh returns E_FAIL with m_pModel still null. Missing hit
// volumes or a missing blob texture do not stop the view.
HRESULT CViewApp::OnCreateDeviceObjects() {
    // A model already made is kept, so a second call neither loads the mesh again nor resets the
    // motion.
    if (m_pModel != nullptr) return 0;
    std::string strPath = m_strFile;
    for (char& c : strPath)
        if (c == '/') c = '\\';
    // Folder 0 has to stay current until both the mesh and its hit volumes are opened; the switch
    // to the texture folder comes after them.
    SetCurrentDataFolder(0);
    FILE* pFile = kv_fopen(strPath.c_str(), "rb");
    if (pFile == nullptr) {
        std::fprintf(m_pLog, "kvdemo: cannot open %s below the installation\n", m_strFile.c_str());
        return E_FAIL;
    }
    m_pMesh = std::make_unique<CCharMesh>();
    const int nLoaded = m_pMesh->Load(pFile);
    // Closed before the result is tested, so the failing path leaves no open file either.
    std::fclose(pFile);
    if (nLoaded != 1) {
        std::fprintf(m_pLog, "kvdemo: %s is not a character mesh this client reads\n", m_strFile.c_str());
        m_pMesh.reset();
        return E_FAIL;
    }
    // The hit volumes beside the mesh, when there are any.
    std::string strVolumes = strPath.substr(0, strPath.size() >= 4 ? strPath.size() - 4 : 0) + ".cvf";
    // The name is the mesh's with its last four characters replaced: "a\b.chf" becomes "a\b.cvf".
    if (FILE* pVolumes = kv_fopen(strVolumes.c_str(), "rb")) {
        std::fprintf(m_pLog, "kvdemo: hit volumes %s: %d\n", strVolumes.c_str(),
                     m_pMesh->LoadHitVolumes(pVolumes));
        std::fclose(pVolumes);
    }
    SetCurrentDataFolder(kTextureFolder);
    (void)m_shadow.Create(this, kShadowTargetSize, kShadowTargetSize);
    (void)m_shadow.SetQuality(kShadowQuality);
    m_pBlob = std::make_unique<CBlobShadow>();
    (void)m_pBlob->LoadTexture(this, kBlobTexture);
    if (m_pBlob->GetTexture() == nullptr)
        std::fprintf(m_pLog, "kvdemo: the blob shadow %s could not be loaded\n", kBlobTexture);
    // A body: the bones the corrections turn, with a head (the first-person arms have none).
    bool bSoldier = true;
    // One missing bone is enough to make the mesh a plain model, without flinches or spine
    // bending.
    for (const char* szBone : {"Bip01_Pelvis", "Bip01_Spine1", "Bip01_Spine2", "Bip01_Neck", "Bip01_Head"})
        bSoldier = bSoldier && m_pMesh->FindBone(szBone) >= 0;
    if (bSoldier) {
        // The soldier is made first because the body keeps a bare pointer to it. It must outlive
        // the model, which is why OnDestroyDeviceObjects resets the model before it.
        m_pSoldier = std::make_unique<CChar>();
        auto pBody = std::make_unique<CCharModel>(m_pMesh.get(), this, &m_textures);
        pBody->m_pChar = m_pSoldier.get();
        m_pModel = std::move(pBody);
    } else {
        m_pModel = std::make_unique<CCharModelBase>(m_pMesh.get(), this, &m_textures, kViewVertexCapacity,
                                                    kViewIndexCapacity);
    }
    // All nodes are switched on, then motion 0 is set without a fade and the vertices are filled
    // once, so the model has a pose before the first frame.
    for (std::size_t i = 0; i < m_pModel->m_NodeInstances.size(); ++i)
        (void)m_pModel->SetNodeVisible(static_cast<int>(i), 1);
    (void)m_pModel->SetMotion(0, 0.0f, -1);
    (void)m_pModel->Update();
    (void)m_pModel->UpdateAllVertices();
    std::fprintf(m_pLog, "kvdemo: %s: %zu bones, %zu nodes, %zu channels; keys:", m_strFile.c_str(),
                 m_pMesh->m_Bones.size(), m_pMesh->m_Nodes.size(), m_pModel->m_Channels.size());
    // Only the first nine motions are listed, numbered from 1 as the keys 1 to 9 select them.
    for (std::size_t i = 0; i < m_pMesh->m_Motions.size() && i < 9; ++i)
        std::fprintf(m_pLog, " %zu \"%s\"", i + 1, m_pMesh->m_Motions[i]->m_szName);
    std::fprintf(m_pLog, "; B switches the shadow%s\n",
                 m_pSoldier != nullptr ? "; H flinches, the camera's pitch bends the spine; N steps through the demo "
                                         "weapons, S, F and R play their still, fire and reload motions"
                                       : "");
    // Sets the flag to the value it already has; the call is there for its log line, which names
    // the shadow in use.
    SetBlobShadow(m_bBlob);
    return 0;
}

// Lets go of the model's buffers and the shadow targets before the base class handles the loss.
// Mesh, model and motion state stay, so the picture resumes where it was after OnResetDevice.
HRESULT CViewApp::OnLostDevice() {
    if (m_pModel != nullptr) (void)m_pModel->ReleaseBuffers();
    (void)m_shadow.ReleaseTargets();
    return CRenderer::OnLostDevice();
}

// The base class goes first, then whatever is missing is made again. The null tests keep buffers
// and targets that still exist from being created twice. The result is the base class's alone.
HRESULT CViewApp::OnResetDevice() {
    const HRESULT hr = CRenderer::OnResetDevice();
    if (m_pModel != nullptr && m_pModel->m_pVertexBuffer == nullptr) (void)m_pModel->CreateBuffers(this);
    if (m_shadow.m_nWidth > 0 && m_shadow.GetMainTarget() == nullptr) (void)m_shadow.RestoreTargets(this);
    return hr;
}

// The model goes first, since it was built on pointers to the mesh, the soldier and the texture
// manager. With m_pModel null again, OnCreateDeviceObjects can load everything anew.
HRESULT CViewApp::OnDestroyDeviceObjects() {
    m_pModel.reset();
    m_pSoldier.reset();
    m_pMesh.reset();
    m_pBlob.reset();
    (void)m_shadow.ReleaseTargets();
    m_textures.Clear();
    return 0;
}

// Fades over kFadeSeconds into motion nMotion. The motion's name is read only after SetMotion has
// accepted the index, so a refused index never reaches m_Motions.
bool CViewApp::SwitchMotion(int nMotion) {
    if (m_pModel == nullptr || m_pModel->SetMotion(nMotion, kFadeSeconds, -1) != 1) return false;
    std::fprintf(m_pLog, "kvdemo: fading into \"%s\"\n",
                 m_pMesh->m_Motions[static_cast<std::size_t>(nMotion)]->m_szName);
    return true;
}

// nAction indexes both tables below: 0 still, 1 fire, 2 reload. Weapon and action are remembered
// even when the weapon has no such motion, so N steps on past it and S, F and R stay with the
// chosen weapon. nWeapon is not checked here; callers keep it from 0 to kDemoWeapons - 1.
bool CViewApp::PlayWeaponMotion(int nWeapon, int nAction) {
    static const char* const kActions[] = {"still", "fire", "reload"};
    static constexpr WeaponMotion::Row kRows[] = {WeaponMotion::Row::Still, WeaponMotion::Row::Fire0,
                                                  WeaponMotion::Row::Reload};
    if (nAction < 0 || nAction > 2) return false;
    m_nWeapon = nWeapon;
    m_nAction = nAction;
    // The third-person part of the standing row's id: the motion + 1.
    const int nThird = static_cast<int>(WeaponMotion::Get(kRows[nAction], 0, nWeapon) & 0xFFFF);
    std::fprintf(m_pLog, "kvdemo: weapon %d %s:", nWeapon, kActions[nAction]);
    if (nThird == 0) {
        std::fprintf(m_pLog, " none\n");
        return false;
    }
    std::fprintf(m_pLog, " motion %d\n", nThird - 1);
    return SwitchMotion(nThird - 1);
}

// Returns false without a soldier, which lets HandleMessage pass the H key on.
bool CViewApp::StartFlinch() {
    if (m_pSoldier == nullptr) return false;
    const auto nSet = static_cast<std::int16_t>(kv_rand() % CCharModel::kFlinchSets);
    // The last argument grows with the random number: a draw of 0 gives 0.5, one of 32767 gives
    // 1.5.
    m_pSoldier->SetHitReaction(nSet, 4.5f, static_cast<float>(kv_rand()) / 32767.0f + 0.5f);
    std::fprintf(m_pLog, "kvdemo: flinch \"%s\"\n", CCharModel::kHitMotions[nSet]);
    return true;
}

// Only the flag changes. Both kinds of shadow are set up in OnCreateDeviceObjects, so the switch
// takes effect at the next DrawShadowedGround without loading anything.
void CViewApp::SetBlobShadow(bool bBlob) {
    m_bBlob = bBlob;
    if (m_bBlob)
        std::fprintf(m_pLog, "kvdemo: shadow: blob %s\n", kBlobTexture);
    else
        std::fprintf(m_pLog, "kvdemo: shadow: shadow map from the point light, %d texels\n",
                     CShadowMap::kQualitySize[m_shadow.GetQuality()]);
}

// Prepares the shadow, draws the ground in its plain colour, then draws it once more in black
// where the shadow falls. The shadow map needs the model rendered from the light; the blob needs
// only the light and the box. Must run between BeginScene and EndScene, after the model was posed,
// because the box also gives the ground's height. False makes OnRenderFrame fail the frame.
bool CViewApp::DrawShadowedGround() {
    CBoundBox box;
    if (m_pModel->CalcBoundingBox(&box) != 1) return false;
    const CMatrix4 identity = CMatrix4::Identity();
    if (!m_bBlob) {
        // The soldier seen from the light, white on black, softened into the quality target.
        if (m_shadow.BeginFromPoint(this, kShadowLight, identity, box) != 1) return false;
        (void)SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        (void)SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        (void)m_pModel->Render(this, -1, 0);
        if (m_shadow.EndFromPoint(this) != 1) return false;
    } else if (m_pBlob == nullptr || m_pBlob->Begin(this, kShadowLight, identity, box) != 1) {
        return false;
    }
    (void)SetTransform(D3DTS_WORLD, &identity);
    (void)SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    (void)SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    (void)SetTexture(0, nullptr);
    (void)SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    (void)SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // The first pass is opaque and writes depth, which the second pass is then tested against.
    DrawGroundQuad(this, box.min.y);
    // The ground again, black through the shadow texture's alpha.
    const int nStage = m_bBlob ? m_pBlob->SetReceiverStage(this) : m_shadow.SetReceiverStage(this);
    if (nStage != 1) return false;
    (void)SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u);
    (void)SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    (void)SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    (void)SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Same corners, so same depth: this pass gets through because the depth test is LESSEQUAL. The
    // blend keeps 1 - alpha of the ground, so at alpha 0.5 the colour 6A7A5A darkens to about
    // 353D2D.
    DrawGroundQuad(this, box.min.y);
    (void)m_shadow.ResetShadowStage(this);
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    return true;
}

// Returns 1 for a key it used; everything else goes to the base class.
LRESULT CViewApp::HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN && (wParam == 'B' || wParam == 'b')) {
        SetBlobShadow(!m_bBlob);
        return 1;
    }
    if (msg == WM_KEYDOWN && (wParam == 'H' || wParam == 'h') && StartFlinch()) return 1;
    if (msg == WM_KEYDOWN && (wParam == 'N' || wParam == 'n')) {
        (void)PlayWeaponMotion((m_nWeapon + 1) % kDemoWeapons, m_nAction);
        return 1;
    }
    // Each key plays another action of the weapon chosen last, where N changes the weapon and
    // keeps the action.
    for (const auto& key : {std::pair<WPARAM, int>{'S', 0}, {'F', 1}, {'R', 2}}) {
        if (msg == WM_KEYDOWN && (wParam == key.first || wParam == key.first + ('a' - 'A'))) {
            (void)PlayWeaponMotion(m_nWeapon, key.second);
            return 1;
        }
    }
    // Key 1 is motion 0 and key 9 is motion 8. The key counts as used even when the mesh has no
    // such motion.
    if (msg == WM_KEYDOWN && wParam >= '1' && wParam <= '9') {
        (void)SwitchMotion(static_cast<int>(wParam - '1'));
        return 1;
    }
    return CRenderer::HandleMessage(hWnd, msg, wParam, lParam);
}

// The pose must be finished before anything is drawn, since shadow, model and hit boxes all read
// it. An elapsed time of zero or less counts as 1/60 s, and a stall of half a second advances the
// motion by 0.1 s only.
HRESULT CViewApp::OnRenderFrame() {
    if (!m_pd3dDevice || m_pModel == nullptr) return E_FAIL;
    CVector3 vIgnored;
    (void)m_camera.UpdateMouseLook(&vIgnored, nullptr);
    SetupCamera(&m_camera);
    int nFlags = 0;
    // A frame of at most a tenth of a second, so a stall does not skip a fade.
    const float fElapsed =
        m_fElapsedTime > 0.0f ? (m_fElapsedTime < 0.1f ? m_fElapsedTime : 0.1f) : 1.0f / 60.0f;
    (void)m_pModel->AdvanceMotions(fElapsed, &nFlags);
    if (m_pSoldier != nullptr) {
        // The corrections run by the frame time; the spine leans as the camera looks up or down.
        g_fFrameTime = fElapsed;
        m_pSoldier->m_fPitch = -m_camera.m_fPitch;
    }
    (void)m_pModel->Update();
    (void)m_pModel->UpdateVertices(0);
    (void)Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF304050u, 1.0f, 0);
    if (FAILED(BeginScene())) return E_FAIL;
    // The scene is already open here, so the failing path has to end it too before it returns.
    if (!DrawShadowedGround()) {
        (void)EndScene();
        std::fprintf(m_pLog, "kvdemo: the %s could not be drawn\n", m_bBlob ? "blob shadow" : "shadow map");
        return E_FAIL;
    }
    (void)SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    (void)m_pModel->Render(this, -1, 0);
    // Each bone's hit box, as the world box around its turned corners.
    const CMatrix4 identity = CMatrix4::Identity();
    (void)SetTransform(D3DTS_WORLD, &identity);
    (void)SetTexture(0, nullptr);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // Takes a point from the model's axes into the world; the hit boxes are not drawn by the
    // model's Render and need it applied by hand.
    const CMatrix4 place = CharAxisSwapMatrix().Multiply(m_pModel->m_WorldMatrix);
    for (std::size_t i = 0; i < m_pMesh->m_Bones.size(); ++i) {
        const CMeshBone& bone = *m_pMesh->m_Bones[i];
        // Skips bones whose extents are next to nothing, a length below about 0.03, which would
        // show as dots.
        if (bone.m_vHitExtents.LengthSq() < 0.001f) continue;
        const CMatrix4 m = bone.m_HitMatrix.Multiply(m_pModel->m_BoneMatrices[i]).Multiply(place);
        CVector3 vMin, vMax;
        // The three low bits of k choose the signs, so 0 to 7 visits each corner once: k = 5 is
        // +x, -y, +z.
        for (int k = 0; k < 8; ++k) {
            const CVector3 corner((k & 1) ? bone.m_vHitExtents.x : -bone.m_vHitExtents.x,
                                  (k & 2) ? bone.m_vHitExtents.y : -bone.m_vHitExtents.y,
                                  (k & 4) ? bone.m_vHitExtents.z : -bone.m_vHitExtents.z);
            const CVector4 p = m.Transform(corner);
            // The first corner starts both bounds; starting from zero would stretch each box to
            // the world's origin.
            if (k == 0) vMin = vMax = CVector3(p.x, p.y, p.z);
            vMin = CVector3(std::min(vMin.x, p.x), std::min(vMin.y, p.y), std::min(vMin.z, p.z));
            vMax = CVector3(std::max(vMax.x, p.x), std::max(vMax.y, p.y), std::max(vMax.z, p.z));
        }
        (void)DrawDebugBox(this, vMin, vMax, 0xFFFFE040u);
    }
    (void)EndScene();
    // Reached only by a frame drawn to its end; the window run reads this count through
    // framesDrawn.
    ++m_nFramesDrawn;
    return 0;
}

namespace {

constexpr const char* kViewUsage =
    "usage: kvdemo --view FILE [--motion NAME] [--blob] [--frames N] [--screenshot FILE.png]\n"
    "       FILE: a \".chf\" below Animation, a \".smf\" or \".tmf\" below StaticMesh, or an\n"
    "       export below StaticMesh/SkyBox\n"
    "       [--weapon N [--action still|fire|reload]]\n"
    "       keys: 1-9 motions, B shadow; a soldier: H hit flinch, the camera's pitch bends the spine,\n"
    "       N next demo weapon, S its still, F its fire, R its reload motion\n";

}  // namespace

// Returns 2 after printing the usage for arguments it cannot take, otherwise the result of the
// window run.
int RunViewProgram(const std::vector<std::string>& args, FILE* pLog) {
    std::string strFile, strMotion;
    CDemoViewOptions options;
    bool bBlob = false;
    // -1 stands for no weapon asked for; the action defaults to still.
    int nWeapon = -1, nAction = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (TakeDemoViewOption(args, i, options)) continue;
        if (args[i] == "--view" && i + 1 < args.size()) {
            strFile = args[++i];
        } else if (args[i] == "--blob") {
            bBlob = true;
        } else if (args[i] == "--motion" && i + 1 < args.size()) {
            strMotion = args[++i];
        } else if (args[i] == "--weapon" && i + 1 < args.size()) {
            nWeapon = std::atoi(args[++i].c_str());
        } else if (args[i] == "--action" && i + 1 < args.size()) {
            const std::string& strAction = args[++i];
            // An unknown word becomes -1, which the check after the loop turns into the usage
            // text.
            nAction = strAction == "still" ? 0 : strAction == "fire" ? 1 : strAction == "reload" ? 2 : -1;
        } else {
            std::fprintf(pLog, "%s", kViewUsage);
            return 2;
        }
    }
    // Only the upper end of nWeapon is checked, as a negative one simply plays no weapon motion.
    if (strFile.empty() || !options.IsValid() || nAction < 0 || nWeapon >= CViewApp::kDemoWeapons) {
        std::fprintf(pLog, "%s", kViewUsage);
        return 2;
    }
    LoadDisplaySettings(&g_DisplaySettings);
    (void)InitEngine();
    // The static viewer gets the window options alone; motion, weapon and blob have no effect
    // there.
    if (CStaticViewApp::Shows(strFile)) {
        CStaticViewApp app(pLog, strFile);
        CDemoViewRun run;
        run.szTitle = "Korvane static mesh view";
        run.options = options;
        run.framesDrawn = [&app] { return app.FramesDrawn(); };
        // The camera is placed in here and not before the run because centre and size are known
        // only once the mesh is loaded. A mesh of size 10 is seen from 16 units away.
        run.ready = [&app, pLog](bool bMade) {
            if (!bMade) return false;
            if (!app.IsLoaded()) {
                std::fprintf(pLog, "kvdemo: the device or the mesh could not be made\n");
                return false;
            }
            // Orbit around the mesh from a little above; the right button turns, the wheel moves.
            PlaceOrbitCamera(app.m_camera, app.Centre(), app.Size() * 1.6f, 15.0f, -35.0f);
            return true;
        };
        return RunDemoViewWindow(app, app.m_camera, run, pLog);
    }
    CViewApp app(pLog, strFile);
    // Orbit around the soldier's middle; the right button turns, the wheel moves closer.
    PlaceOrbitCamera(app.m_camera, CVector3(0.0f, 1.0f, 0.0f), 4.0f, 10.0f, -30.0f);
    CDemoViewRun run;
    run.szTitle = "Korvane character view";
    run.options = options;
    run.framesDrawn = [&app] { return app.FramesDrawn(); };
    // The options wait for the model, since a motion's name can be looked up only in a loaded one.
    // An unknown name is logged and the view still opens.
    run.ready = [&app, &strMotion, bBlob, nWeapon, nAction, pLog](bool bMade) {
        if (!bMade) return false;
        if (app.Model() == nullptr) {
            std::fprintf(pLog, "kvdemo: the device or the model could not be made\n");
            return false;
        }
        if (bBlob) app.SetBlobShadow(true);
        if (!strMotion.empty()) {
            const int nMotion = app.Model()->FindMotion(strMotion.c_str());
            if (!app.SwitchMotion(nMotion))
                std::fprintf(pLog, "kvdemo: no motion \"%s\"\n", strMotion.c_str());
        }
        // Comes after the named motion, so with both options given the weapon's motion is the one
        // faded into last.
        if (nWeapon >= 0) (void)app.PlayWeaponMotion(nWeapon, nAction);
        return true;
    };
    return RunDemoViewWindow(app, app.m_camera, run, pLog);
}
