/*
 * Replaces the loading code's collaborators in tests and turns calls into lines of text in one
 * shared list, which tests compare for content and order. Objects handed out are heap-allocated
 * tag records cast to the requested class; the delete and buffer functions cast them back to read
 * their kind or id. The two loading jobs record themselves first, then run whatever function a
 * test has set. One mutex guards the list and both functions, because a job can run on the loading
 * thread while the test works on the main one.
 */
#include "game/loading/tests/fakes/LoadingOwnersFake.h"

#include "game/app/GameApp.h"
#include "game/loading/LoadingOwners.h"
#include "game/loading/LoadingThread.h"
#include "net/services/TrainingMapNames.h"
#include "render/effects/Effects.h"

#include <cstdio>
#include <mutex>

CGameApp* g_pGameApp = nullptr;

namespace {

// The real object behind every pointer MakeTagged returns. Such a pointer may only be cast back to
// this type, never used as the class it claims to be.
struct Tagged {
    std::string kind;
    int nId;
};

std::mutex s_lock;
std::vector<std::string> s_calls;
// Atomic because it is changed outside s_lock. Reset leaves it alone, so objects that outlive a
// Reset are still counted.
std::atomic<int> s_nLive{0};
std::function<int()> s_engineJob;
std::function<int(const char*)> s_levelJob;

void Record(const std::string& call) {
    std::lock_guard<std::mutex> lock(s_lock);
    s_calls.push_back(call);
}

template <typename T>
T* MakeTagged(const char* szKind, int nId) {
    s_nLive.fetch_add(1);
    return reinterpret_cast<T*>(new Tagged{szKind, nId});
}

template <typename T>
void DeleteTagged(T* p) {
    // The pointer must come from MakeTagged and must not be null, as the tag is read through it at
    // once.
    auto* pTagged = reinterpret_cast<Tagged*>(p);
    // Recorded before the delete, because the text is built from the record about to be freed:
    // kind TreeMesh with id 3 gives "Delete TreeMesh 3".
    Record("Delete " + pTagged->kind + " " + std::to_string(pTagged->nId));
    delete pTagged;
    s_nLive.fetch_sub(1);
}

template <typename T>
const std::string& KindOf(T* p) {
    return reinterpret_cast<Tagged*>(p)->kind;
}

}  // namespace

void owners_fake::RecordCall(const std::string& call) {
    Record(call);
}

std::vector<std::string> owners_fake::Calls() {
    std::lock_guard<std::mutex> lock(s_lock);
    return s_calls;
}

void owners_fake::Reset() {
    std::lock_guard<std::mutex> lock(s_lock);
    s_calls.clear();
    // Dropping both functions matters as much as clearing the list: a test's lambda may capture
    // its locals by reference and must not run after that test.
    s_engineJob = nullptr;
    s_levelJob = nullptr;
}

int owners_fake::LiveObjects() {
    return s_nLive.load();
}

CStandardMesh* owners_fake::NewStandardMesh(int nId) {
    return MakeTagged<CStandardMesh>("StandardMesh", nId);
}
CStandardMeshObject* owners_fake::NewStandardMeshObject(int nId) {
    return MakeTagged<CStandardMeshObject>("StandardMeshObject", nId);
}
CTreeMesh* owners_fake::NewTreeMesh(int nId) {
    return MakeTagged<CTreeMesh>("TreeMesh", nId);
}
CTreeMeshObject* owners_fake::NewTreeMeshObject(int nId) {
    return MakeTagged<CTreeMeshObject>("TreeMeshObject", nId);
}
CSceneHirerachyTree* owners_fake::NewSceneTree(int nId) {
    return MakeTagged<CSceneHirerachyTree>("SceneTree", nId);
}

void owners_fake::SetEngineJob(std::function<int()> job) {
    std::lock_guard<std::mutex> lock(s_lock);
    s_engineJob = std::move(job);
}
void owners_fake::SetLevelJob(std::function<int(const char*)> job) {
    std::lock_guard<std::mutex> lock(s_lock);
    s_levelJob = std::move(job);
}

int16_t owners_fake::FakeLoadEngineData() {
    Record("LoadEngineData");
    std::function<int()> job;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        // Copied under the lock but called after it is released. A job may call RecordCall itself,
        // which takes the same non-recursive mutex and would deadlock if it were still held here.
        job = s_engineJob;
    }
    const int nResult = job ? job() : 1;
    // Set whatever the job returned, so a job giving -1 still leaves the flag at 1. Release order
    // makes the job's writes visible to a thread that reads the flag with acquire.
    g_bEngineDataLoaded.store(1, std::memory_order_release);
    return static_cast<int16_t>(nResult);
}

int16_t owners_fake::FakeReadLevelData(const char* szMapName) {
    Record(std::string("ReadLevelData ") + szMapName);
    std::function<int(const char*)> job;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        job = s_levelJob;
    }
    // As with the engine job, the call happens outside the lock, so the function can record
    // further lines or block until a stop is requested.
    return static_cast<int16_t>(job ? job(szMapName) : 1);
}

namespace Owners {

void SwitchImeOff() {
    Record("SwitchImeOff");
}
void HideWebBrowser() {
    Record("HideWebBrowser");
}

CPrefabMesh* LoadPrefab(FILE* pFile, CRenderer*, CTextureManager*) {
    // The first byte of the file names the flag, so a test sees which file was read.
    const int c = std::fgetc(pFile);
    // A file starting with the byte 'A' gives "LoadPrefab 65", and the object is later named "Flag
    // 65"; an empty file gives -1.
    Record("LoadPrefab " + std::to_string(c));
    return MakeTagged<CPrefabMesh>("Flag", c);
}
void ReleaseBuffers(CPrefabMesh* p) {
    Record("Invalidate Flag " + std::to_string(reinterpret_cast<Tagged*>(p)->nId));
}
void CreateBuffers(CPrefabMesh* p, CRenderer*) {
    Record("Restore Flag " + std::to_string(reinterpret_cast<Tagged*>(p)->nId));
}
void Delete(CPrefabMesh* p) {
    DeleteTagged(p);
}

void Delete(CStandardMesh* p) {
    DeleteTagged(p);
}
void Delete(CStandardMeshObject* p) {
    DeleteTagged(p);
}
void Delete(CTreeMesh* p) {
    DeleteTagged(p);
}
void Delete(CTreeMeshObject* p) {
    DeleteTagged(p);
}
void Delete(CSceneHirerachyTree* p) {
    DeleteTagged(p);
}

CBaseTexture* LoadUiTexture(CRenderer*, const char* szTextureId) {
    Record(std::string("LoadUiTexture ") + szTextureId);
    return nullptr;
}
CTextureManager* GetGeneralTextureManager() {
    return nullptr;
}

void DisableOptionControls() {
    Record("DisableOptionControls");
}
void ResetSessionState() {
    Record("ResetSessionState");
}
void ResetRespawnValues() {
    Record("ResetRespawnValues");
}
void ResetViewForRound() {
    Record("ResetViewForRound");
}
void ResetAllUnits() {
    Record("ResetAllUnits");
}
void ResetSoldiers() {
    Record("ResetSoldiers");
}
}  // namespace Owners

// The map list builder's copies for the training screen, recorded among the other calls.
void LobbyScreens::AddTrainingMapName(const char* szName) {
    Record(std::string("AddTrainingMapName ") + szName);
}

// The effect manager's clearing, recorded among the level clear's calls.
void ClearEffects() {
    Record("ClearEffects");
}
