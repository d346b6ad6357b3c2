/*
 * Builds the soldiers' meshes in pairs: index 0 is read from the motion files, index 1 is a copy
 * of it with other texture names. LoadEngineData runs ReadCharMotions first and goes on to the
 * managers, shadows and effects only when that returns 1. Files are opened by bare name, so the
 * current data folder is shared state that is set before each group of reads. A file that fails
 * ends in StopOnFile, whose -1 travels up through both functions.
 */
#include "game/loading/EngineData.h"

#include "engine/file/DataFolders.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/loading/EngineDataServices.h"
#include "game/loading/LoadTimer.h"
#include "game/loading/ReplaceTextureLetter.h"
#include "game/services/GameRenderer.h"
#include "game/system/SystemReport.h"
#include "models/char/CharMesh.h"

#include <kv/crt/Stdio.h>
#include <kv/win32/Message.h>
#include <kv/win32/MessageBox.h>

#include <cstdio>
#include <memory>

std::atomic<int16_t> g_bEngineDataLoaded{0};
CCharMesh* g_pThirdPersonMesh[2] = {};
CCharMesh* g_pFirstPersonMesh[2] = {};
CTextureManager* g_pCharTextureManager = nullptr;
int g_nHeadBone = -1;

namespace {

constexpr int kTextureFolder = 2;
constexpr int kAnimationFolder = 8;
constexpr const char* kThirdPersonFile = "3rd_motion.chf";
constexpr const char* kFirstPersonFile = "1st_motion01.chf";
constexpr const char* kHitVolumeFile = "3rd_motion.cvf";

// unique_ptr skips its deleter for null, so a failed open does not reach fclose.
struct FileCloser {
    void operator()(FILE* p) const noexcept { std::fclose(p); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Read-only: an installation the player cannot write to must still start.
FilePtr OpenCharFile(const char* szName) {
    return FilePtr(kv_fopen(szName, "rb"));
}

// The file cannot be used: one box naming it, the meshes made so far freed, and the client leaves
// through its quit path, so no later code meets a missing mesh.
int16_t StopOnFile(const char* szName) {
    char szText[300];
    std::snprintf(szText, sizeof szText, "Cant read \"%s\" file.", szName);
    MessageBoxA(nullptr, szText, "Error", MB_ICONEXCLAMATION);
    // The globals already own the finished meshes, because ReadCharMotions releases each one into
    // its slot as soon as it is loaded.
    FreeCharMeshes();
    // Posted, not sent: the loading thread returns -1 without waiting for the main window to
    // close.
    PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
    return -1;
}

// Loads a character mesh from the Animation folder; null when the file cannot be opened or read.
std::unique_ptr<CCharMesh> LoadMesh(const char* szName) {
    FilePtr file = OpenCharFile(szName);
    if (!file) return nullptr;
    auto pMesh = std::make_unique<CCharMesh>();
    if (pMesh->Load(file.get()) != 1) return nullptr;
    return pMesh;
}

bool LoadHitVolumes(CCharMesh* pMesh) {
    FilePtr file = OpenCharFile(kHitVolumeFile);
    return file && pMesh->LoadHitVolumes(file.get()) == 1;
}

}  // namespace

int16_t ReadCharMotions() {
    SetCurrentDataFolder(kAnimationFolder);
    std::unique_ptr<CCharMesh> pThird = LoadMesh(kThirdPersonFile);
    if (!pThird) return StopOnFile(kThirdPersonFile);
    g_pThirdPersonMesh[0] = pThird.release();
    std::unique_ptr<CCharMesh> pFirst = LoadMesh(kFirstPersonFile);
    if (!pFirst) return StopOnFile(kFirstPersonFile);
    g_pFirstPersonMesh[0] = pFirst.release();

    if (g_nHeadBone < 0) g_nHeadBone = g_pThirdPersonMesh[0]->FindBone("Bip01_Head");

    // The copies are made and their texture names changed before the LoadTextures calls below;
    // after them the change would come too late for set 1.
    g_pThirdPersonMesh[1] = new CCharMesh();
    g_pThirdPersonMesh[1]->CopyFrom(g_pThirdPersonMesh[0]);
    ReplaceTextureLetter(g_pThirdPersonMesh[1], "_b", 'g');
    g_pFirstPersonMesh[1] = new CCharMesh();
    g_pFirstPersonMesh[1]->CopyFrom(g_pFirstPersonMesh[0]);
    ReplaceTextureLetter(g_pFirstPersonMesh[1], "_Y", 'G');

    g_pCharTextureManager = CreateTextureManager();
    CRenderer* pRenderer = GetGameRenderer();
    for (int nTeam = 0; nTeam < 2; ++nTeam) {
        SetCurrentDataFolder(kTextureFolder);
        g_pThirdPersonMesh[nTeam]->LoadTextures(pRenderer, g_pCharTextureManager);
        SetCurrentDataFolder(kTextureFolder);
        g_pFirstPersonMesh[nTeam]->LoadTextures(pRenderer, g_pCharTextureManager);
    }

    // The loop above leaves the Texture folder current. The copies were made before any hit
    // volumes were loaded, so the file is opened and read once for each set.
    SetCurrentDataFolder(kAnimationFolder);
    for (int nTeam = 0; nTeam < 2; ++nTeam)
        if (!LoadHitVolumes(g_pThirdPersonMesh[nTeam])) return StopOnFile(kHitVolumeFile);
    return 1;
}

int16_t LoadEngineData() {
    g_bEngineDataLoaded = 0;
    SendSystemReport();
    g_EngineLoadTimer.Start("ReadCharBuffer");
    const int16_t nMotions = ReadCharMotions();
    g_EngineLoadTimer.Stop();
    if (nMotions != 1) return -1;
    CreateGameManagers();
    g_EngineLoadTimer.Report("ReadEngineData");
    InitBlobShadows();
    InitEffects();
    // Set last: LoadingThreadProc takes this flag as the sign to read a map instead of the engine
    // data.
    g_bEngineDataLoaded = 1;
    return 1;
}

void HandOverEngineData() {
    (void)PostProcess::CreateTargets();
}
