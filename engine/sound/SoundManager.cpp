/*
 * Plays waves on a fixed table of sample handles and keeps positioned emitters in step with the
 * camera. A play call goes from a list entry to the sample's position in the loaded list, then to
 * ChooseHandle, which takes an idle handle or gives up a running one-shot, and StartSample or
 * StartSample3D sets that handle up. The lock in m_State is held along this path and taken again
 * by the inner calls, so it must be recursive. InitSound comes first, Update runs each frame, and
 * ShutdownSound takes everything down.
 */
#include "engine/sound/SoundManager.h"

#include "engine/camera/Camera.h"
#include "engine/file/DataFolders.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/NetworkSoundHandles.h"
#include "engine/sound/DeleteOldSoundFiles.h"
#include "engine/sound/SoundEmitter.h"
#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundLog.h"
#include "engine/sound/SoundState.h"
#include "engine/sound/StereoPan.h"

#include <kv/win32/Input.h>

#include <algorithm>
#include <cmath>
#include <cstring>

CSoundManager* CSoundManager::s_pInstance = nullptr;
CSoundManager* g_pSoundManager = nullptr;

namespace {

constexpr int kMusicFolder = 3;

float Distance(const CVector3& a, const CVector3& b) {
    const CVector3 d = a.Subtract(b);
    return std::sqrt(d.LengthSq());
}

}  // namespace

CSoundManager::CSoundManager() = default;
CSoundManager::~CSoundManager() = default;

void CSoundManager::OpenDriver(int nRate, int nBits, int nChannels) {
    int nCount = 0;
    {
        std::lock_guard lock(m_State.lock);
        m_bMusicEnabled = true;
        m_nRate = nRate;
        m_nBits = nBits;
        m_nChannels = nChannels;
        (void)AIL_set_redist_directory("redist");
        (void)AIL_startup();
        m_hDriver = AIL_open_digital_driver(static_cast<std::uint32_t>(nRate), nBits, nChannels, 0);
        // A null driver or a refused allocation ends the loop early. The count then bounds the
        // later walks over the table, so with 0 handles a play call finds none and returns -1.
        while (m_hDriver != nullptr && nCount < kMaxSampleHandles) {
            HSAMPLE h = AIL_allocate_sample_handle(m_hDriver);
            if (h == nullptr) break;
            m_hSamples[static_cast<std::size_t>(nCount++)] = h;
        }
        m_nHandleCount = nCount;
    }
    // Sent between the two locked sections: from another thread SendMessageA waits for the
    // window's thread, which may itself be waiting for the sound lock.
    SoundLog(m_hWnd, "Maxium Sound Source :%d", nCount);
    std::lock_guard lock(m_State.lock);
    AIL_set_digital_master_room_type(m_hDriver, 3);
    HPROENUM next = HPROENUM_FIRST;
    HPROVIDER provider = 0;
    char* szName = nullptr;
    while (AIL_enumerate_filters(&next, &provider, &szName) != 0) {
    }
}

HSAMPLE CSoundManager::GetSample(int nHandle) const {
    return nHandle >= 0 && nHandle < m_nHandleCount ? m_hSamples[static_cast<std::size_t>(nHandle)] : nullptr;
}

// The caller must hold the lock for as long as it uses the pointer, which loaded owns.
const CSoundData* CSoundManager::FindSample(int nSample) const {
    const SoundState& state = m_State;
    if (nSample < 0 || static_cast<std::size_t>(nSample) >= state.loaded.size()) return nullptr;
    return state.loaded[static_cast<std::size_t>(nSample)].get();
}

int CSoundManager::FindStealableHandle() {
    std::lock_guard lock(m_State.lock);
    int nBest = -1;
    std::int32_t nBestKey = 0;
    for (int i = 0; i < m_nHandleCount; ++i) {
        HSAMPLE h = m_hSamples[static_cast<std::size_t>(i)];
        // Idle handles and loops are passed over. The start functions give a one-shot the loop
        // count 1 and a loop 0, so a count other than 1 marks a sound that must not be taken.
        if (AIL_sample_status(h) == SMP_DONE || AIL_sample_loop_count(h) != 1) continue;
        std::int32_t nTotal = 0;
        std::int32_t nCurrent = 0;
        AIL_sample_ms_position(h, &nTotal, &nCurrent);
        const std::int32_t nKey = nTotal == 0 ? 0 : nCurrent / nTotal;
        if (nBest < 0 || nKey < nBestKey) {
            nBest = i;
            nBestKey = nKey;
        }
    }
    return nBest;
}

// Prefers the idle handle with the lowest index. Callers keep the lock from this choice until the
// start, or two threads could pick the same handle.
int CSoundManager::ChooseHandle() {
    for (int i = 0; i < m_nHandleCount; ++i)
        if (AIL_sample_status(m_hSamples[static_cast<std::size_t>(i)]) == SMP_DONE) return i;
    return FindStealableHandle();
}

void CSoundManager::StartSample(int nHandle, const CSoundData& sample, bool bLoop) {
    HSAMPLE h = m_hSamples[static_cast<std::size_t>(nHandle)];
    // A handle taken from a one-shot may still be playing, so it is ended first. The init then
    // resets its settings, which is why volume, rate and loop count are set afterwards.
    AIL_end_sample(h);
    AIL_init_sample(h);
    if (sample.m_pWave == nullptr ||
        AIL_set_named_sample_file(h, sample.m_szName, sample.m_pWave, sample.m_nSize, 0) == 0)
        return;
    AIL_set_sample_volume_pan(h, m_fSoundVolume, 0.5f);
    // Every 2D sound plays at 65/64 of its wave's rate on purpose: slightly brighter than recorded.
    const std::int32_t nRate = AIL_sample_playback_rate(h);
    // User data slot 0 keeps the wave's own rate. A rate of 22050 then becomes 22050 * 65 / 64 =
    // 22394 with the fraction dropped, and the 64-bit product cannot overflow.
    AIL_set_sample_user_data(h, 0, nRate);
    AIL_set_sample_playback_rate(h, static_cast<std::int32_t>(static_cast<std::int64_t>(nRate) * 65 / 64));
    AIL_set_sample_loop_count(h, bLoop ? 0 : 1);
    AIL_start_sample(h);
}

void CSoundManager::StartSample3D(const CVector3& vPosition, int nHandle, const CSoundData& sample, bool bLoop) {
    HSAMPLE h = m_hSamples[static_cast<std::size_t>(nHandle)];
    AIL_init_sample(h);
    if (sample.m_pWave == nullptr ||
        AIL_set_named_sample_file(h, sample.m_szName, sample.m_pWave, sample.m_nSize, 0) == 0)
        return;
    if (m_pCamera == nullptr) return;  // prepared and silent until a camera exists
    const CVector3& vEye = m_pCamera->m_vEye;
    // With a radius of 400 and the eye 100 away the ratio is 0.25, so the sample starts at 0.75 of
    // the sound volume; at the radius that share reaches 0.
    const float fRatio = Distance(vPosition, vEye) / sample.m_fRadius;
    const float fPan = StereoPan(vEye, m_pCamera->m_vTarget, vPosition, false);
    AIL_set_sample_volume_pan(h, (1.0f - fRatio) * m_fSoundVolume, fPan);
    AIL_set_sample_loop_count(h, bLoop ? 0 : 1);
    AIL_start_sample(h);
}

int CSoundManager::Play2D_Sound(int nSample, bool bLoop) {
    std::lock_guard lock(m_State.lock);
    if (!m_bEnabled || nSample == -1) return -1;
    const CSoundData* pSample = FindSample(nSample);
    if (pSample == nullptr) return -1;
    const int nHandle = ChooseHandle();
    if (nHandle < 0) return -1;
    StartSample(nHandle, *pSample, bLoop);
    return nHandle;
}

int CSoundManager::PlayOnce3D(int nSample, const CVector3& vPosition, bool bLoop) {
    std::lock_guard lock(m_State.lock);
    if (!m_bEnabled || nSample == -1) return -1;
    const CSoundData* pSample = FindSample(nSample);
    if (pSample == nullptr) return -1;
    const int nHandle = ChooseHandle();
    if (nHandle < 0) return -1;
    StartSample3D(vPosition, nHandle, *pSample, bLoop);
    return nHandle;
}

int CSoundManager::PlayLoop3D(const char* szName, const CVector3& vPosition, bool bLoop) {
    if (szName == nullptr || szName[0] == '\0') return -1;
    std::lock_guard lock(m_State.lock);
    const SoundState& state = m_State;
    const auto it = std::find_if(state.loaded.begin(), state.loaded.end(),
                                 [&](const std::unique_ptr<CSoundData>& p) { return std::strcmp(p->m_szName, szName) == 0; });
    if (it == state.loaded.end()) return -1;
    // The position found serves as the sample number, which holds because the lock is kept from
    // the search to the start.
    return PlayOnce3D(static_cast<int>(it - state.loaded.begin()), vPosition, bLoop);
}

void CSoundManager::StopSample(int nHandle) {
    std::lock_guard lock(m_State.lock);
    // GetSample gives null for -1, so callers may pass the result of a failed play or an unset
    // stored handle.
    if (HSAMPLE h = GetSample(nHandle)) AIL_end_sample(h);
}

int CSoundManager::CountActiveSamples() {
    std::lock_guard lock(m_State.lock);
    int nActive = 0;
    for (int i = 0; i < m_nHandleCount; ++i)
        if (AIL_sample_status(m_hSamples[static_cast<std::size_t>(i)]) != SMP_DONE) ++nActive;
    m_nActiveCount = nActive;
    return nActive;
}

void CSoundManager::Update(CCamera* pCamera) {
    SoundState& state = m_State;
    std::lock_guard lock(state.lock);
    // Stored before the emitters run, because an emitter that starts its loop ends up in
    // StartSample3D, which reads m_pCamera.
    m_pCamera = pCamera;
    (void)CountActiveSamples();
    // The high bit means the key is down now. While H is held with debug keys on, the emitters and
    // the timed sound are not updated, but running samples play on.
    if (g_bDebugKeys && (GetAsyncKeyState('H') & 0x8000) != 0) return;
    for (const std::unique_ptr<CSoundEmitter>& pEmitter : state.emitters) pEmitter->Update(pCamera);
    const int nTimed = g_nTimedSoundHandle.load();
    if (nTimed >= 0 && g_fTimedSoundTime > 0.0f) {
        // With 0.5 left and frames of 0.2 the time goes to 0.3, 0.1 and then below 0, so the third
        // frame stops the sample. Clearing the handle keeps a later sound on the same index from
        // being stopped.
        g_fTimedSoundTime -= g_fFrameTime;
        if (g_fTimedSoundTime < 0.0f) {
            StopSample(nTimed);
            g_nTimedSoundHandle.store(-1);
            g_fTimedSoundTime = 0.0f;
        }
    }
}

void CSoundManager::StopAll() {
    SoundState& state = m_State;
    std::lock_guard lock(state.lock);
    for (int i = 0; i < m_nHandleCount; ++i) AIL_end_sample(m_hSamples[static_cast<std::size_t>(i)]);
    if (m_hMusicStream != nullptr) {
        AIL_pause_stream(m_hMusicStream, 1);
        AIL_close_stream(m_hMusicStream);
        m_hMusicStream = nullptr;
    }
    // This deletes the emitters, so pointers handed out by CreateEmitter are invalid from here on.
    state.emitters.clear();
    state.vehicleSounds.clear();
    std::atomic<int>* handles[] = {&g_nLoadingSoundHandle, &g_nTimedSoundHandle, &g_nNetworkSoundHandles[0],
                                   &g_nNetworkSoundHandles[1], &g_nNetworkSoundHandles[2]};
    // The exchange reads and clears a handle in one step, so a value stored by another thread in
    // between is not lost.
    for (std::atomic<int>* pHandle : handles) StopSample(pHandle->exchange(-1));
}

void CSoundManager::SetMusicEnabled(bool bOn) {
    m_bMusicEnabled = bOn;
    // The option's volume is read again when switching off as well, replacing a value set by
    // SetMusicVolume.
    m_fMusicVolume = GetOptionMusicVolume();
}

void CSoundManager::SetMusicVolume(float fVolume) { m_fMusicVolume = fVolume; }

void CSoundManager::SelectThemeMusic(int) { SetCurrentDataFolder(kMusicFolder); }

CSoundEmitter* CSoundManager::CreateEmitter(const SoundDesc& desc, const CVector3& vPosition, bool bFixedRate) {
    auto pEmitter = std::make_unique<CSoundEmitter>(desc, this, vPosition, bFixedRate);
    CSoundEmitter* pRaw = pEmitter.get();
    SoundState& state = m_State;
    std::lock_guard lock(state.lock);
    // The list holds pointers, so the address returned stays valid while the vector grows.
    state.emitters.push_back(std::move(pEmitter));
    return pRaw;
}

void CSoundManager::ReleaseEmitter(CSoundEmitter* pEmitter) {
    if (pEmitter == nullptr) return;
    SoundState& state = m_State;
    std::lock_guard lock(state.lock);
    // The emitter is read before the list is searched, so it must still be alive: a pointer that
    // StopAll has already deleted must not be passed.
    if (pEmitter->m_nHandle >= 0) StopSample(pEmitter->m_nHandle);
    pEmitter->m_nHandle = -1;
    const auto it = std::find_if(state.emitters.begin(), state.emitters.end(),
                                 [&](const std::unique_ptr<CSoundEmitter>& p) { return p.get() == pEmitter; });
    if (it != state.emitters.end()) state.emitters.erase(it);
}

bool InitSound() {
    if (g_pSoundManager != nullptr) return true;
    CSoundManager* pManager = new CSoundManager();
    CSoundManager::s_pInstance = pManager;
    // LoadSoundList and LoadSoundData reach the manager through this pointer, so it is set before
    // the lists are read. The window is likewise set before OpenDriver, which logs to it.
    g_pSoundManager = pManager;
    pManager->m_hWnd = g_hMainWnd;
    pManager->OpenDriver(44100, 16, 2);
    // The order fixes the sample numbers: a new name is appended to loaded, while a name met again
    // in a later list reuses the earlier sound.
    for (const int nList : {1, 0, 3, 2, 4}) LoadSoundList(nList);
    if (CountLoadedSamples() == 0) pManager->m_bEnabled = false;
    pManager->m_fSoundVolume = GetOptionSoundVolume();
    pManager->m_fMusicVolume = GetOptionMusicVolume();
    pManager->SelectThemeMusic(0);
    pManager->SetMusicEnabled(true);
    return DeleteOldSoundFiles();
}

void ShutdownSound() {
    CSoundManager* pManager = g_pSoundManager;
    if (pManager == nullptr) return;
    pManager->StopAll();
    {
        SoundState& state = pManager->m_State;
        std::lock_guard lock(state.lock);
        for (int i = 0; i < pManager->m_nHandleCount; ++i) {
            AIL_release_sample_handle(pManager->m_hSamples[static_cast<std::size_t>(i)]);
            pManager->m_hSamples[static_cast<std::size_t>(i)] = nullptr;
        }
        pManager->m_nHandleCount = 0;
        // The lists point into the loaded samples, so they go with them.
        for (std::vector<CSoundData*>& list : state.lists) list.clear();
        state.loaded.clear();
        if (pManager->m_hDriver != nullptr) AIL_close_digital_driver(pManager->m_hDriver);
        pManager->m_hDriver = nullptr;
        AIL_shutdown();
        CSoundManager::s_pInstance = nullptr;
        g_pSoundManager = nullptr;
    }
    // Deleted after the block, because the lock is part of the manager and the guard must release
    // it first.
    delete pManager;
}

int PlaySound2D(int nList, int nIndex, bool bLoop) {
    CSoundManager* pManager = g_pSoundManager;
    if (pManager == nullptr || nList < 0 || nList >= kSoundListCount) return -1;
    SoundState& state = pManager->m_State;
    std::lock_guard lock(state.lock);
    const std::vector<CSoundData*>& list = state.lists[static_cast<std::size_t>(nList)];
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= list.size()) return -1;
    const CSoundData* pEntry = list[static_cast<std::size_t>(nIndex)];
    if (pEntry == nullptr) return -1;
    // The entry's m_nIndex is its position in loaded, not nIndex, so entries of different lists
    // can lead to one sample.
    return pManager->Play2D_Sound(pEntry->m_nIndex, bLoop);
}

int PlaySound3D(int nList, int nIndex, const CVector3& vPosition, bool bLoop) {
    CSoundManager* pManager = g_pSoundManager;
    if (pManager == nullptr || nList < 0 || nList >= kSoundListCount) return -1;
    SoundState& state = pManager->m_State;
    std::lock_guard lock(state.lock);
    const std::vector<CSoundData*>& list = state.lists[static_cast<std::size_t>(nList)];
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= list.size()) return -1;
    const CSoundData* pEntry = list[static_cast<std::size_t>(nIndex)];
    if (pEntry == nullptr || g_pCamera == nullptr) return -1;
    // Written as a negated less-than so that a NaN distance is refused too; a radius of 0 lets
    // nothing through.
    if (!(Distance(vPosition, g_pCamera->m_vEye) < pEntry->m_fRadius)) return -1;
    return pManager->PlayOnce3D(pEntry->m_nIndex, vPosition, bLoop);
}
