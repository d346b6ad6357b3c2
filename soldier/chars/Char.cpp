#include "soldier/chars/Char.h"

#include <cstdio>
#include <memory>

#include "engine/math/Matrix4.h"
#include "engine/sound/SoundManager.h"
#include "models/char/CharMesh.h"
#include "render/effects/MuzzleFlash.h"
#include "render/effects/ShellEjector.h"
#include "soldier/chars/SoldierThread.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"

namespace {

// The body-mesh set of each branch; each set has the nodes <set>_b, <set>_h and <set>_l.
constexpr const char* kBranchSets[] = {"char05", "char04", "char02", "char03", "char01"};
constexpr int kBranches = 5;
constexpr const char* kBranchNodeSuffixes[] = {"_b", "_h", "_l"};

// The hands that every weapon of the first-person model is held with.
constexpr const char* kHandNodes[] = {"hand_01", "hand_l", "hand_r", "finger"};

// The room of the dynamic-light list: more level lights than this reaching one soldier at once
// grow it once, on the first rebuild that finds them.
constexpr std::size_t kLightEntriesReserved = 64;

void SetNamedNodeVisible(CCharModelBase& model, const char* szName, int nVisible) {
    if (model.m_pMesh == nullptr) return;
    (void)model.SetNodeVisible(model.m_pMesh->FindNode(szName), nVisible);
}

}  // namespace

CChar::CChar() = default;

CChar::~CChar() {
    m_pModel.reset();
    // The arms outlive the soldier that borrowed them.
    if (m_pFirstPersonModel != nullptr && m_pFirstPersonModel->m_pChar == this)
        m_pFirstPersonModel->m_pChar = nullptr;
    m_pMuzzleFlash[0].reset();
    m_pMuzzleFlash[1].reset();
    m_pShellEjector.reset();
    m_Lights.clear();
}

void CChar::ResetForModel() {
    m_fLegYawTarget = 0.0f;
    m_fLegYaw = 0.0f;
    m_fPitch = 0.0f;
    m_fLean = 0.0f;
    m_fHeadTwist = 0.0f;
    m_fSpineTwist = 0.0f;
    m_fYaw = 0.0f;
    m_fSpineTwistLimit = 60.0f;
    m_fHeadTwistLimit = 40.0f;
    m_nWeapon = 0;
    m_nWeaponInHand = 0;
    m_nBranch = -1;
    m_nStance = kStanceStand;
    m_nAction = kActionNone;
    m_nMove = kMoveStill;
    m_nUpperMotion = 0;
    m_nLowerMotion = 0;
    m_Smooth = CCharNetSmooth{};
    m_bStateReceived = 0;
    m_nSlot = -1;
    m_vPos = {};
    m_vModelRot = {};
    m_vMoveVelocity = {};
    m_vKickAxis = {0.0f, 1.0f, 0.0f};
    m_fKickAngle = 0.0f;
    m_bMoveForward = m_bMoveBack = m_bMoveLeft = m_bMoveRight = 0;
    m_bVisible = 0;
    m_vLightOffset = {0.0f, 20.0f, 0.0f};
    m_fBoundRadius = 20.0f;
    m_fSpawnProtect = 7.0f;
    m_nPlantProgress = 0;
    m_nUseProgress = 0;
    m_nDodgeDir = -1;
    m_nGesture = 0;
    m_nDodgePhase = -1;
    m_fDodgeTime = 0.0f;
    m_nFireVariant = -1;
    m_fTurnRate = 0.0f;
    m_bSprint = 0;
    m_fEyeHeight = 32.0f;
    m_fEyeDip = 0.0f;
    m_fLightTimer = 0.0f;
    m_Lights.clear();
    m_pRagdoll = nullptr;
    m_nReloadStep = 0;
    m_fFallRefHeight = 0.0f;
    m_nLoopSound = -1;
}

int CChar::CreateModel(CRenderer* pRenderer, CTextureManager* pTextures, CCharMesh* pMesh) {
    m_pModel.reset();
    if (pMesh != nullptr) {
        m_pModel = std::make_unique<CCharModel>(pMesh, pRenderer, pTextures);
        m_pModel->m_pChar = this;
        m_pModel->SetScale({2.0f, 2.0f, 2.0f});
    }
    ResetForModel();
    // The flashes and the ejector outlive a respawn: only a soldier without them gets new ones. The
    // flashes' textures come from the given manager's cache, shared by every soldier.
    for (MuzzleFlashPtr& pFlash : m_pMuzzleFlash) {
        if (pFlash != nullptr) continue;
        pFlash = MuzzleFlashPtr(new CMuzzleFlash(), &DestroyMuzzleFlash);
        pFlash->LoadTexture(pRenderer, pTextures);
    }
    if (m_pShellEjector == nullptr)
        m_pShellEjector = ShellEjectorPtr(new CShellEjector(), &DestroyShellEjector);
    // The light list is rebuilt once a second during the frame: its room is made here.
    m_Lights.reserve(kLightEntriesReserved);
    (void)ShowWeapon(m_nWeapon, 1);
    (void)SetFirstPersonModel(m_pFirstPersonModel);
    return 1;
}

void CChar::ShowBranch(int nBranch, int nVisible) {
    if (m_pModel == nullptr || nBranch < 0 || nBranch >= kBranches) return;
    for (const char* szSuffix : kBranchNodeSuffixes) {
        char szName[16] = {};
        std::snprintf(szName, sizeof szName, "%s%s", kBranchSets[nBranch], szSuffix);
        SetNamedNodeVisible(*m_pModel, szName, nVisible);
    }
}

void CChar::SetBranch(std::int16_t nBranch) {
    if (nBranch < 0 || nBranch == m_nBranch) return;
    ShowBranch(m_nBranch, 0);
    ShowBranch(nBranch, 1);
    m_nBranch = nBranch;
    if (m_pModel != nullptr) (void)m_pModel->UpdateAllVertices();
}

int CChar::SetFirstPersonModel(CFirstPersonCharModel* pModel) {
    m_pFirstPersonModel = pModel;
    if (pModel == nullptr) return 0;
    pModel->m_pChar = this;
    pModel->m_vScale = {0.15f, 0.15f, 0.15f};
    pModel->ClearMotions();
    // The arms are lent from life to life and from soldier to soldier: whatever weapon the last
    // borrower held (a respawn starts the record over, so this soldier no longer knows his own last
    // weapon) is put away, and the arms show only the hands and this soldier's weapon.
    for (std::size_t i = 0; i < pModel->m_NodeInstances.size(); ++i)
        (void)pModel->SetNodeVisible(static_cast<int>(i), 0);
    for (const char* szNode : kHandNodes) SetNamedNodeVisible(*pModel, szNode, 1);
    (void)ShowWeapon(m_nWeapon, 1);
    (void)pModel->UpdateAllVertices();
    return 1;
}

int CChar::UpdateSkinning(int nMode) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (m_nView == kViewThirdPerson) return m_pModel != nullptr ? m_pModel->UpdateVertices(nMode) : -1;
    if (m_nView == kViewFirstPerson)
        return m_pFirstPersonModel != nullptr ? m_pFirstPersonModel->UpdateVertices(nMode) : -1;
    return -1;
}

void CChar::SetLodLevel(int nLevel) {
    if (m_nView == kViewThirdPerson && m_pModel != nullptr) m_pModel->SetLodLevel(nLevel);
}

void CChar::StopLoopSound() {
    if (m_nLoopSound >= 0 && g_pSoundManager != nullptr) g_pSoundManager->StopSample(m_nLoopSound);
    m_nLoopSound = -1;
}
