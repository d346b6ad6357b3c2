#pragma once
// The client's sound: a driver, a fixed table of up to 63 sample handles, the rule for taking a
// handle, 2D and 3D starts, the emitters' update and the timed sound. The game reaches it through
// g_pSoundManager and the free functions at the end.
//
// Threads: the main thread updates; the loading thread may play, stop, select the theme, create
// emitters and load sounds at the same time. Every operation takes the sound lock (m_State).
#include "engine/math/Vector3.h"
#include "engine/sound/SoundDesc.h"
#include "engine/sound/SoundState.h"

#include <kv/base/Win32Types.h>
#include <kv/mss/Mss.h>

#include <array>

class CCamera;
class CSoundEmitter;
class CSoundData;

class CSoundManager {
public:
    CSoundManager();
    ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Starts the sample layer, opens the driver and allocates up to 63 handles (none without an
    // audio device); logs "Maxium Sound Source :%d".
    void OpenDriver(int nRate, int nBits, int nChannels);

    // Each returns the handle index it started the sample on, or -1 when the manager is disabled,
    // the sample is -1 or not loaded, or every handle is busy with a loop.
    [[nodiscard]] int Play2D_Sound(int nSample, bool bLoop);
    [[nodiscard]] int PlayOnce3D(int nSample, const CVector3& vPosition, bool bLoop);
    // The sample is found by its exact name; an empty or unknown name gives -1. For emitters.
    [[nodiscard]] int PlayLoop3D(const char* szName, const CVector3& vPosition, bool bLoop);

    // The busy one-shot that played the largest share of its wave (lowest index among equals),
    // or -1 when every busy handle loops.
    [[nodiscard]] int FindStealableHandle();
    // Ends the sample on handle nHandle; an index outside the table does nothing.
    void StopSample(int nHandle);
    // Once per frame on the main thread.
    void Update(CCamera* pCamera);
    // Counts, stores and returns the handles that are not idle.
    int CountActiveSamples();
    // Ends every sample, deletes the emitters and vehicle sounds, and stops the five handles
    // other modules keep, setting them to -1. Loaded samples and lists stay.
    void StopAll();
    void SetMusicEnabled(bool bOn);
    void SetMusicVolume(float fVolume);
    // Makes the Music folder the calling thread's folder; nothing is played.
    void SelectThemeMusic(int nMapKind);

    // A new emitter, owned by the emitter list until ReleaseEmitter or StopAll.
    CSoundEmitter* CreateEmitter(const SoundDesc& desc, const CVector3& vPosition, bool bFixedRate);
    // Ends the emitter's sample, takes it off the list and deletes it: its owner must drop the
    // pointer. An emitter not made by CreateEmitter only has its sample ended.
    void ReleaseEmitter(CSoundEmitter* pEmitter);

    // The handle at nHandle, null outside the table.
    [[nodiscard]] HSAMPLE GetSample(int nHandle) const;

    bool m_bMusicEnabled = false;
    bool m_bEnabled = true;
    float m_fSoundVolume = 1.0f;
    float m_fMusicVolume = 1.0f;
    int m_nRate = 0;
    int m_nChannels = 0;
    int m_nBits = 0;
    int m_nHandleCount = 0;
    int m_nActiveCount = 0;
    HWND m_hWnd = nullptr;
    CCamera* m_pCamera = nullptr;
    HDIGDRIVER m_hDriver = nullptr;
    HSTREAM m_hMusicStream = nullptr;
    std::array<HSAMPLE, kMaxSampleHandles> m_hSamples{};
    // The loaded samples, lists, emitters and vehicle sounds with their lock; they go with the
    // manager, so nothing of the sound code outlives ShutdownSound.
    SoundState m_State;

    static CSoundManager* s_pInstance;

private:
    [[nodiscard]] int ChooseHandle();
    [[nodiscard]] const CSoundData* FindSample(int nSample) const;
    void StartSample(int nHandle, const CSoundData& sample, bool bLoop);
    void StartSample3D(const CVector3& vPosition, int nHandle, const CSoundData& sample, bool bLoop);
};

extern CSoundManager* g_pSoundManager;

// Creates and starts the manager, reads the five lists and removes the loose list files and sound
// folders. Returns true, also without an audio device (every play then returns -1).
bool InitSound();
// Stops everything, frees the handles and loaded samples, closes the driver and clears both
// global pointers.
void ShutdownSound();
// Plays entry nIndex of list nList (0 Effect, 1 Weapons, 2 Vehicle, 3 Ambient, 4 extra) without a
// position. The handle index, or -1 without a manager, for an unknown list, an index outside it,
// an empty entry, or when nothing could be started.
int PlaySound2D(int nList, int nIndex, bool bLoop);
// As PlaySound2D at vPosition, and -1 also when g_pCamera's eye is not closer than the entry's
// radius (or there is no camera).
int PlaySound3D(int nList, int nIndex, const CVector3& vPosition, bool bLoop);
