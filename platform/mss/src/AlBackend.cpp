// The sample interface on OpenAL Soft: two AL sources per handle, one AL buffer per wave channel
// in memory shared by every handle that plays it, and an optional reverb slot for the room type.
// A mono wave plays on the first source, panned as a listener-relative position on the horizontal
// circle; a stereo wave keeps its channels, left on the first source at the left ear and right on
// the second at the right ear, started together, with pan as a balance between them. Every entry point takes
// s_state.mutex.
#include <kv/base/Config.h>
#include <kv/crt/Stdio.h>
#include <kv/mss/Mss.h>
#include <kv/mss/Wave.h>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// Plays in-memory waves through a single audio device held in one global state. Control runs from
// AIL_startup (device) to AIL_open_digital_driver (context) to AIL_allocate_sample_handle
// (sources); then AIL_set_named_sample_file finds or makes the wave's AL buffers and
// AIL_start_sample plays them. A sample in use implies an open driver with a current context,
// because closing the driver releases the samples first. Wave buffers are cached by memory address
// and size, so wave memory has to be given back through AIL_mem_free_lock, which drops the cached
// buffer. Helpers ending in Locked expect the caller to hold the mutex already.
struct MssSample {
    bool bInUse = false;
    ALuint source = 0;
    ALuint source2 = 0;           // the right channel of a stereo wave; idle for mono
    const void* pWave = nullptr;  // key of the attached buffer, null when none
    // The mono or left buffer. 0 means no wave is attached, which is what starting, status, rate
    // and position test for.
    ALuint buffer = 0;
    bool bStereo = false;
    // The rate stored in the wave, kept apart from nRate, the rate asked for; their quotient is
    // the pitch.
    int nWaveRate = 0;
    std::uint32_t nFrames = 0;
    int nRate = 0;
    int nLoopCount = 1;
    float fVolume = 1.0f;
    float fPan = 0.5f;
    // Survives AIL_init_sample; it is cleared when the handle is released or handed out again.
    std::array<std::intptr_t, 8> user{};
};

// Exists only between a successful open and the close. The effect and slot stay 0 until a room
// type is set with a wet gain above 0, so a dry mix creates no reverb objects.
struct MssDigitalDriver {
    ALCcontext* pContext = nullptr;
    std::int32_t nRoomType = 0;
    ALuint effect = 0;
    ALuint slot = 0;
    float fWet = 0.0f;
};

namespace {

using platform::mss::DeviceKind;

// Used for the loopback device, and for a real device when the caller's frequency is 0 or above
// 192000.
constexpr int kOutputRate = 44100;

// One cached wave. The AL buffers hold their own copy of the samples, so pKey serves as an
// identity and is not read through after the buffers are made.
struct WaveBuffer {
    const void* pKey = nullptr;
    std::int32_t nSize = 0;
    ALuint buffer = 0;   // the mono wave, or the left channel of a stereo one
    ALuint buffer2 = 0;  // the right channel of a stereo wave, 0 for mono
    int nRate = 0;
    std::uint32_t nFrames = 0;
};

// Guarded as a whole by the mutex, which is not recursive: code that holds it must not call an
// AIL_ function that locks.
struct BackendState {
    std::mutex mutex;
    DeviceKind kind = DeviceKind::Default;
    ALCdevice* pDevice = nullptr;
    bool bLoopback = false;
    std::unique_ptr<MssDigitalDriver> driver;
    // A fixed array, so the address of an element can serve as the HSAMPLE and stays the same for
    // the life of the process.
    std::array<MssSample, kMaxSampleHandles> samples;
    // Pointers and iterators into this vector last only until the next push_back or erase, so they
    // must not outlive the lock.
    std::vector<WaveBuffer> buffers;
};

// The process has one audio device, as it has one window; this is the seam that owns it.
BackendState s_state;

// The sources a sample plays on: the first alone for mono, both for stereo.
ALsizei Sources(const MssSample& s, ALuint (&ids)[2]) {
    ids[0] = s.source;
    ids[1] = s.source2;
    return s.bStereo ? 2 : 1;
}

// Stops both sources whatever the wave is; stopping an idle source is legal in OpenAL, so mono
// needs no case of its own.
void StopAll(const MssSample& s) {
    const ALuint ids[2] = {s.source, s.source2};
    alSourceStopv(2, ids);
}

// Writes to the second source for mono too, so looping, pitch and buffer are in step when a stereo
// wave is attached later.
void SetEachi(const MssSample& s, ALenum param, ALint v) {
    alSourcei(s.source, param, v);
    alSourcei(s.source2, param, v);
}

void SetEachf(const MssSample& s, ALenum param, ALfloat v) {
    alSourcef(s.source, param, v);
    alSourcef(s.source2, param, v);
}

// Accepts a pointer only if it lies inside the sample array and its slot is in use. The range is
// checked before bInUse is read, so a foreign pointer is not dereferenced.
bool IsValid(HSAMPLE h) {
    if (h == nullptr) return false;
    const MssSample* pFirst = s_state.samples.data();
    return h >= pFirst && h < pFirst + s_state.samples.size() && h->bInUse;
}

// Indexed directly by room type, so the order matters: 0 is generic, 8 is cave, 25 is psychotic.
// Inserting an entry would shift the rooms after it.
const EFXEAXREVERBPROPERTIES kRoomPresets[] = {
    EFX_REVERB_PRESET_GENERIC,    EFX_REVERB_PRESET_PADDEDCELL,    EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,   EFX_REVERB_PRESET_LIVINGROOM,    EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,   EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,      EFX_REVERB_PRESET_HANGAR,        EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,    EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,     EFX_REVERB_PRESET_CITY,          EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,     EFX_REVERB_PRESET_PLAIN,         EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,  EFX_REVERB_PRESET_UNDERWATER,    EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,      EFX_REVERB_PRESET_PSYCHOTIC,
};

// The effect type has to be set first, since the parameters that follow are valid only for an EAX
// reverb effect.
void LoadReverb(ALuint effect, const EFXEAXREVERBPROPERTIES& r) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    alEffectf(effect, AL_EAXREVERB_DENSITY, r.flDensity);
    alEffectf(effect, AL_EAXREVERB_DIFFUSION, r.flDiffusion);
    alEffectf(effect, AL_EAXREVERB_GAIN, r.flGain);
    alEffectf(effect, AL_EAXREVERB_GAINHF, r.flGainHF);
    alEffectf(effect, AL_EAXREVERB_GAINLF, r.flGainLF);
    alEffectf(effect, AL_EAXREVERB_DECAY_TIME, r.flDecayTime);
    alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, r.flDecayHFRatio);
    alEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, r.flDecayLFRatio);
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
    alEffectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, r.flReflectionsPan);
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
    alEffectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, r.flLateReverbPan);
    alEffectf(effect, AL_EAXREVERB_ECHO_TIME, r.flEchoTime);
    alEffectf(effect, AL_EAXREVERB_ECHO_DEPTH, r.flEchoDepth);
    alEffectf(effect, AL_EAXREVERB_MODULATION_TIME, r.flModulationTime);
    alEffectf(effect, AL_EAXREVERB_MODULATION_DEPTH, r.flModulationDepth);
    alEffectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
    alEffectf(effect, AL_EAXREVERB_HFREFERENCE, r.flHFReference);
    alEffectf(effect, AL_EAXREVERB_LFREFERENCE, r.flLFReference);
    alEffectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
    alEffecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
}

// Sends a source to the reverb slot only when the mix has a wet part.
void ConnectSend(const MssSample& s) {
    const MssDigitalDriver* pDriver = s_state.driver.get();
    // Without a slot or a wet gain the send is set to the null slot, which also undoes an earlier
    // connection.
    const bool bWet = pDriver != nullptr && pDriver->slot != 0 && pDriver->fWet > 0.0f;
    for (ALuint source : {s.source, s.source2})
        alSource3i(source, AL_AUXILIARY_SEND_FILTER,
                   bWet ? static_cast<ALint>(pDriver->slot) : AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
}

// Mono: pan p in 0..1 is a direction on the horizontal circle in front of the listener, 0 at the
// left ear, 0.5 straight ahead, 1 at the right ear. Stereo: each channel stays at its own ear and
// pan is a balance, both at full level at 0.5, the right fading out towards 0 and the left
// towards 1.
void ApplyVolumePan(MssSample& s) {
    // Example at volume 1: pan 0.25 gives left min(1, 1.5) = 1 and right 0.5; pan 0.75 gives left
    // 0.5 and right 1. The factor 2 is what keeps both at full level in the centre.
    if (s.bStereo) {
        alSourcef(s.source, AL_GAIN, s.fVolume * std::min(1.0f, 2.0f * (1.0f - s.fPan)));
        alSourcef(s.source2, AL_GAIN, s.fVolume * std::min(1.0f, 2.0f * s.fPan));
        alSource3f(s.source, AL_POSITION, -1.0f, 0.0f, 0.0f);
        alSource3f(s.source2, AL_POSITION, 1.0f, 0.0f, 0.0f);
        return;
    }
    // Maps pan 0..1 to an angle of -90 to +90 degrees. Pan 0.75 gives 45 degrees, so x = 0.707 and
    // z = -0.707; ahead is negative z in OpenAL. The point stays at distance 1, so only the
    // direction changes.
    const float fTheta = (s.fPan - 0.5f) * 3.14159265358979f;
    alSourcef(s.source, AL_GAIN, s.fVolume);
    alSource3f(s.source, AL_POSITION, std::sin(fTheta), 0.0f, -std::cos(fTheta));
}

void ApplyRate(MssSample& s) {
    // Both rates are 0 while no wave is attached; returning here avoids a division by zero.
    if (s.nWaveRate <= 0 || s.nRate <= 0) return;
    // A 22050 Hz wave set to 44100 Hz gets pitch 2.0: twice as fast and an octave higher.
    SetEachf(s, AL_PITCH, static_cast<float>(s.nRate) / static_cast<float>(s.nWaveRate));
}

// Takes the buffer away from the handles that use it. Comparing the first buffer is enough for
// stereo too, because the left and right buffers are made and dropped as a pair.
void DetachFromSamples(ALuint buffer) {
    for (MssSample& s : s_state.samples) {
        if (!s.bInUse || s.buffer != buffer) continue;
        // OpenAL refuses to change the buffer of a playing or paused source, so the stop comes
        // before the detach.
        StopAll(s);
        SetEachi(s, AL_BUFFER, 0);
        s.buffer = 0;
        s.bStereo = false;
        s.pWave = nullptr;
        s.nWaveRate = 0;
        s.nFrames = 0;
        s.nRate = 0;
    }
}

// Detaching comes first because OpenAL does not delete a buffer that is still attached to a
// source. The iterator is invalid afterwards, as are pointers into the cache at or after it.
void DropBuffer(std::vector<WaveBuffer>::iterator it) {
    DetachFromSamples(it->buffer);
    alDeleteBuffers(1, &it->buffer);
    if (it->buffer2 != 0) alDeleteBuffers(1, &it->buffer2);
    s_state.buffers.erase(it);
}

// The mono buffer format of the samples handed to the library: 8 or 16-bit PCM as stored, IMA
// ADPCM after decoding to 16 bits.
ALenum AlMonoFormat(const platform::mss::WaveInfo& w) {
    return w.nFormatTag == platform::mss::kWaveFormatPcm && w.nBitsPerSample == 8 ? AL_FORMAT_MONO8
                                                                                  : AL_FORMAT_MONO16;
}

// One channel of interleaved stereo frames of nSampleBytes each.
std::vector<std::uint8_t> Channel(const std::uint8_t* p, std::size_t nFrames, std::size_t nSampleBytes,
                                  int nChannel) {
    std::vector<std::uint8_t> out(nFrames * nSampleBytes);
    // Frame i starts at sample 2 * i, and nChannel picks the left or right one in it. With 16-bit
    // samples, frame 1 of the right channel is read at byte (2 + 1) * 2 = 6.
    for (std::size_t i = 0; i < nFrames; ++i)
        std::memcpy(&out[i * nSampleBytes], p + (2 * i + static_cast<std::size_t>(nChannel)) * nSampleBytes,
                    nSampleBytes);
    return out;
}

// Makes an AL buffer of nBytes mono samples; 0 on failure.
ALuint MakeBuffer(ALenum format, const void* pSamples, std::size_t nBytes, int nRate) {
    (void)alGetError();
    // The error flag was cleared above because OpenAL keeps the first error until it is read; an
    // old one would otherwise be taken for a failure here.
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    // The library copies the samples, so the caller's decoded or split vectors may go out of scope
    // afterwards.
    alBufferData(buffer, format, pSamples, static_cast<ALsizei>(nBytes), nRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

// The buffer of the wave at pData, made on first use. Null when the bytes are no playable wave.
const WaveBuffer* FindOrMakeBuffer(const void* pData, std::int32_t nSize) {
    // Looks the wave up by address alone, then compares the size. The contents are not compared:
    // an equal address and size count as the same wave.
    auto it = std::find_if(s_state.buffers.begin(), s_state.buffers.end(),
                           [&](const WaveBuffer& b) { return b.pKey == pData; });
    if (it != s_state.buffers.end()) {
        if (it->nSize == nSize) return &*it;
        DropBuffer(it);  // the same memory now holds another wave
    }
    platform::mss::WaveInfo info;
    // The size is checked before the cast, since a negative value would turn into a huge unsigned
    // one. Nothing has been added to the cache yet, so a refused wave leaves no entry.
    if (nSize <= 0 || !platform::mss::ParseWave(pData, static_cast<std::size_t>(nSize), info)) return nullptr;
    // IMA ADPCM is decoded here rather than by the library: its own decoder (1.19) puts a wrong
    // value at the first frame of every block, an audible click 44 times a second.
    std::vector<std::int16_t> decoded;
    const auto* pSamples = static_cast<const std::uint8_t*>(static_cast<const void*>(info.pData));
    std::size_t nBytes = info.nDataSize;
    if (info.nFormatTag == platform::mss::kWaveFormatImaAdpcm) {
        if (!platform::mss::DecodeImaAdpcm(info, decoded)) return nullptr;
        // From here on both formats look alike: a pointer to PCM samples and their size in bytes.
        // The vector must live until the AL buffers are made.
        pSamples = reinterpret_cast<const std::uint8_t*>(decoded.data());
        nBytes = decoded.size() * sizeof(std::int16_t);
    }
    const ALenum format = AlMonoFormat(info);
    const std::size_t nSampleBytes = format == AL_FORMAT_MONO8 ? 1 : 2;

    WaveBuffer made{pData, nSize, 0, 0, info.nSampleRate, info.nFrameCount};
    if (info.nChannels == 1) {
        // Cuts the data to the frames the wave declares. 1000 frames take 1000 bytes in 8 bits and
        // 2000 bytes in 16 bits.
        made.buffer =
            MakeBuffer(format, pSamples, std::min(nBytes, std::size_t{info.nFrameCount} * nSampleBytes),
                       info.nSampleRate);
        if (made.buffer == 0) return nullptr;
    } else {
        // A stereo frame takes 2 * nSampleBytes bytes, so 8000 bytes of 16-bit data hold at most
        // 2000 frames. The minimum keeps Channel from reading past the data.
        const std::size_t nFrames = std::min<std::size_t>(info.nFrameCount, nBytes / (2 * nSampleBytes));
        const std::vector<std::uint8_t> left = Channel(pSamples, nFrames, nSampleBytes, 0);
        const std::vector<std::uint8_t> right = Channel(pSamples, nFrames, nSampleBytes, 1);
        made.buffer = MakeBuffer(format, left.data(), left.size(), info.nSampleRate);
        // The right buffer is tried only once the left one exists. If either fails, the left one
        // is deleted again, so a half-made stereo wave never enters the cache.
        made.buffer2 = made.buffer ? MakeBuffer(format, right.data(), right.size(), info.nSampleRate) : 0;
        if (made.buffer2 == 0) {
            if (made.buffer) alDeleteBuffers(1, &made.buffer);
            return nullptr;
        }
    }
    s_state.buffers.push_back(made);
    // Points into the vector; the caller has to finish with it before the cache changes again.
    return &s_state.buffers.back();
}

// Assigning a fresh MssSample clears bInUse, which returns the slot to the pool, along with the
// source names and user values.
void ReleaseSample(MssSample& s) {
    StopAll(s);
    SetEachi(s, AL_BUFFER, 0);
    alDeleteSources(1, &s.source);
    alDeleteSources(1, &s.source2);
    s = MssSample{};
}

// Tears down in order of dependence: sources first, as they hold buffers and the reverb slot, then
// buffers, slot and effect, and the context last, since the al calls before it need it current.
// The wave memory itself belongs to the caller and is not freed.
void CloseDriverLocked() {
    MssDigitalDriver* pDriver = s_state.driver.get();
    if (pDriver == nullptr) return;
    for (MssSample& s : s_state.samples)
        if (s.bInUse) ReleaseSample(s);
    for (WaveBuffer& b : s_state.buffers) {
        alDeleteBuffers(1, &b.buffer);
        if (b.buffer2 != 0) alDeleteBuffers(1, &b.buffer2);
    }
    s_state.buffers.clear();
    if (pDriver->slot != 0) alDeleteAuxiliaryEffectSlots(1, &pDriver->slot);
    if (pDriver->effect != 0) alDeleteEffects(1, &pDriver->effect);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(pDriver->pContext);
    s_state.driver.reset();
}

// The context must be gone before its device is closed. Works with no driver or no device, so a
// repeated shutdown does nothing.
void ShutdownLocked() {
    CloseDriverLocked();
    if (s_state.pDevice != nullptr) alcCloseDevice(s_state.pDevice);
    s_state.pDevice = nullptr;
    s_state.bLoopback = false;
}

}  // namespace

int AIL_startup() {
    std::lock_guard lock(s_state.mutex);
    // A second startup keeps the device that is open, even if the device kind has been changed
    // since.
    if (s_state.pDevice != nullptr) return 1;
    switch (s_state.kind) {
        case DeviceKind::None:
            break;
        case DeviceKind::Loopback:
            // Without the loopback extension the device stays null and the layer behaves as it
            // does for DeviceKind::None.
            if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
                s_state.pDevice = alcLoopbackOpenDeviceSOFT(nullptr);
                s_state.bLoopback = s_state.pDevice != nullptr;
            }
            break;
        case DeviceKind::Default:
            s_state.pDevice = alcOpenDevice(nullptr);
            break;
    }
    return 1;
}

void AIL_shutdown() {
    std::lock_guard lock(s_state.mutex);
    ShutdownLocked();
}

char* AIL_set_redist_directory(const char*) {
    return nullptr;
}

HDIGDRIVER AIL_open_digital_driver(std::uint32_t nFrequency, std::int32_t, std::int32_t, std::uint32_t) {
    std::lock_guard lock(s_state.mutex);
    // One driver at a time: a second open returns null and leaves the first as it is.
    if (s_state.pDevice == nullptr || s_state.driver != nullptr) return nullptr;
    const ALCint nRate =
        nFrequency > 0 && nFrequency <= 192000 ? static_cast<ALCint>(nFrequency) : kOutputRate;
    ALCcontext* pContext = nullptr;
    if (s_state.bLoopback) {
        // The loopback format is fixed whatever frequency the caller asked for, to match the
        // interleaved stereo floats RenderLoopback writes. HRTF is off so that its filtering does
        // not alter the rendered channels.
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                ALC_STEREO_SOFT,
                                ALC_FORMAT_TYPE_SOFT,
                                ALC_FLOAT_SOFT,
                                ALC_FREQUENCY,
                                kOutputRate,
                                ALC_HRTF_SOFT,
                                ALC_FALSE,
                                0};
        pContext = alcCreateContext(s_state.pDevice, attrs);
    } else {
        const ALCint attrs[] = {ALC_FREQUENCY, nRate, 0};
        pContext = alcCreateContext(s_state.pDevice, attrs);
    }
    if (pContext == nullptr) return nullptr;
    if (alcMakeContextCurrent(pContext) == ALC_FALSE) {
        alcDestroyContext(pContext);
        return nullptr;
    }
    // The context is current now, which al calls require. Distance must not affect loudness, as
    // positions here express pan alone.
    alDistanceModel(AL_NONE);
    s_state.driver = std::make_unique<MssDigitalDriver>();
    s_state.driver->pContext = pContext;
    const char* szWet = platform::GetSetting("KV_REVERB_WET", "0");
    const float fWet = std::strtof(szWet, nullptr);
    // Read once per open, so a later change of the setting waits for the next driver. "0.3" gives
    // 0.3, "2" is held at 1, and text that is no number gives 0.
    s_state.driver->fWet = std::isfinite(fWet) ? std::clamp(fWet, 0.0f, 1.0f) : 0.0f;
    return s_state.driver.get();
}

void AIL_close_digital_driver(HDIGDRIVER hDriver) {
    std::lock_guard lock(s_state.mutex);
    if (hDriver != nullptr && hDriver == s_state.driver.get()) CloseDriverLocked();
}

void AIL_set_digital_master_room_type(HDIGDRIVER hDriver, std::int32_t nRoomType) {
    std::lock_guard lock(s_state.mutex);
    if (hDriver == nullptr || hDriver != s_state.driver.get()) return;
    // Stored before the checks below, so the getter returns the last value set even when the mix
    // is dry or the number has no preset.
    hDriver->nRoomType = nRoomType;
    if (hDriver->fWet <= 0.0f || !alcIsExtensionPresent(s_state.pDevice, "ALC_EXT_EFX")) return;
    if (nRoomType < 0 || nRoomType >= static_cast<std::int32_t>(std::size(kRoomPresets))) return;
    (void)alGetError();
    // Effect and slot are made once and reused by later room changes.
    if (hDriver->effect == 0) alGenEffects(1, &hDriver->effect);
    if (hDriver->slot == 0) alGenAuxiliaryEffectSlots(1, &hDriver->slot);
    if (alGetError() != AL_NO_ERROR) return;
    LoadReverb(hDriver->effect, kRoomPresets[nRoomType]);
    // A slot takes a copy of the effect's parameters when it is attached, so it has to be attached
    // again after each LoadReverb.
    alAuxiliaryEffectSloti(hDriver->slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(hDriver->effect));
    alAuxiliaryEffectSlotf(hDriver->slot, AL_EFFECTSLOT_GAIN, hDriver->fWet);
    // Handles allocated before the slot existed are still on the null slot; later ones are
    // connected in AIL_allocate_sample_handle.
    for (const MssSample& s : s_state.samples)
        if (s.bInUse) ConnectSend(s);
}

std::int32_t AIL_digital_master_room_type(HDIGDRIVER hDriver) {
    std::lock_guard lock(s_state.mutex);
    return hDriver != nullptr && hDriver == s_state.driver.get() ? hDriver->nRoomType : 0;
}

int AIL_enumerate_filters(HPROENUM*, HPROVIDER*, char**) {
    return 0;
}

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER hDriver) {
    std::lock_guard lock(s_state.mutex);
    if (hDriver == nullptr || hDriver != s_state.driver.get()) return nullptr;
    // Hands out the first free slot. Running off the end of the array is what enforces the limit
    // of kMaxSampleHandles.
    for (MssSample& s : s_state.samples) {
        if (s.bInUse) continue;
        (void)alGetError();
        ALuint sources[2] = {0, 0};
        alGenSources(2, sources);
        // The slot has not been touched yet, so a failure here leaves it free.
        if (alGetError() != AL_NO_ERROR) return nullptr;
        s = MssSample{};
        s.bInUse = true;
        s.source = sources[0];
        s.source2 = sources[1];
        for (ALuint source : sources) {
            // Relative positions keep pan independent of the listener, and spatializing is forced
            // on so that the position takes effect.
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
            alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
        }
        ApplyVolumePan(s);
        ConnectSend(s);
        return &s;
    }
    return nullptr;
}

void AIL_release_sample_handle(HSAMPLE hSample) {
    std::lock_guard lock(s_state.mutex);
    if (IsValid(hSample)) ReleaseSample(*hSample);
}

// Keeps the handle, its sources and its user values. The cached wave buffers stay too, so
// attaching the same wave again needs no new decoding.
void AIL_init_sample(HSAMPLE hSample) {
    std::lock_guard lock(s_state.mutex);
    if (!IsValid(hSample)) return;
    MssSample& s = *hSample;
    StopAll(s);
    ALuint ids[2] = {s.source, s.source2};
    // Rewinding returns the sources to their initial state, so they no longer count as played to
    // the end.
    alSourceRewindv(2, ids);
    SetEachi(s, AL_BUFFER, 0);
    SetEachi(s, AL_LOOPING, AL_FALSE);
    SetEachf(s, AL_PITCH, 1.0f);
    s.pWave = nullptr;
    s.buffer = 0;
    s.bStereo = false;
    s.nWaveRate = 0;
    s.nFrames = 0;
    s.nRate = 0;
    s.nLoopCount = 1;
    s.fVolume = 1.0f;
    s.fPan = 0.5f;
    ApplyVolumePan(s);
}

int AIL_set_named_sample_file(HSAMPLE hSample, const char*, const void* pData, std::int32_t nSize,
                              std::int32_t) {
    std::lock_guard lock(s_state.mutex);
    if (!IsValid(hSample) || pData == nullptr) return 0;
    MssSample& s = *hSample;
    // The old wave is detached before the lookup, because FindOrMakeBuffer may delete the buffer
    // this handle was using.
    StopAll(s);
    SetEachi(s, AL_BUFFER, 0);
    s.buffer = 0;
    s.bStereo = false;
    s.pWave = nullptr;
    const WaveBuffer* pBuffer = FindOrMakeBuffer(pData, nSize);
    if (pBuffer == nullptr) return 0;
    alSourcei(s.source, AL_BUFFER, static_cast<ALint>(pBuffer->buffer));
    // For a mono wave buffer2 is 0, which leaves the second source empty.
    alSourcei(s.source2, AL_BUFFER, static_cast<ALint>(pBuffer->buffer2));
    s.pWave = pData;
    s.buffer = pBuffer->buffer;
    s.bStereo = pBuffer->buffer2 != 0;
    // Runs after bStereo is set, since that flag selects between balance and direction. The
    // handle's volume and pan carry over to the new wave.
    ApplyVolumePan(s);
    s.nWaveRate = pBuffer->nRate;
    s.nFrames = pBuffer->nFrames;
    s.nRate = pBuffer->nRate;
    SetEachf(s, AL_PITCH, 1.0f);
    return 1;
}

void AIL_start_sample(HSAMPLE hSample) {
    std::lock_guard lock(s_state.mutex);
    if (!IsValid(hSample) || hSample->buffer == 0) return;
    // Looping is an on/off flag in OpenAL: a count of 0 turns it on and other counts play once.
    SetEachi(*hSample, AL_LOOPING, hSample->nLoopCount == 0 ? AL_TRUE : AL_FALSE);
    ALuint ids[2];
    alSourcePlayv(Sources(*hSample, ids), ids);  // both channels start on the same mixer frame
}

// Pauses rather than stops, so the position is kept for AIL_resume_sample and the status reads
// SMP_STOPPED. A sample that is not playing is left alone, so an ended one stays SMP_DONE.
void AIL_stop_sample(HSAMPLE hSample) {
    std::lock_guard lock(s_state.mutex);
    if (!IsValid(hSample)) return;
    ALint nState = 0;
    // The first source speaks for both, as the two are started, paused and stopped together.
    alGetSourcei(hSample->source, AL_SOURCE_STATE, &nState);
    ALuint ids[2];
    if (nState == AL_PLAYING) alSourcePausev(Sources(*hSample, ids), ids);
}

void AIL_resume_sample(HSAMPLE hSample) {
    std::lock_guard lock(s_state.mutex);
    if (!IsValid(hSample)) return;
    ALint nState = 0;
    alGetSourcei(hSample->source, AL_SOURCE_STATE, &nState);
    ALuint ids[2];
    // Continues only what AIL_stop_sample paused; a sample that ended or was never started does
    // not begin to play here.
    if (nState == AL_PAUSED) alSourcePlayv(Sources(*hSample, ids), ids);
}

void AIL_end_sample(HSAMPLE hSample) {
    std::lock_guard lock(s_state.mutex);
    if (IsValid(hSample)) StopAll(*hSample);
}

std::uint32_t AIL_sample_status(HSAMPLE hSample) {
    std::lock_guard lock(s_state.mutex);
    if (!IsValid(hSample)) return SMP_FREE;
    if (hSample->buffer == 0) return SMP_DONE;
    ALint nState = 0;
    alGetSourcei(hSample->source, AL_SOURCE_STATE, &nState);
    if (nState == AL_PLAYING) return SMP_PLAYING;
    if (nState == AL_PAUSED) return SMP_STOPPED;
    // Covers both the initial and the stopped state of the source.
    return SMP_DONE;
}

void AIL_set_sample_loop_count(HSAMPLE hSample, std::int32_t nCount) {
    std::lock_guard lock(s_state.mutex);
    if (!IsValid(hSample)) return;
    // Negative counts are stored as 1. A count of 5 is stored and reported as 5, though it plays
    // once. The new looping flag also applies to a sample that is already playing.
    hSample->nLoopCount = nCount < 0 ? 1 : nCount;
    SetEachi(*hSample, AL_LOOPING, hSample->nLoopCount == 0 ? AL_TRUE : AL_FALSE);
}

std::int32_t AIL_sample_loop_count(HSAMPLE hSample) {
    std::lock_guard lock(s_state.mutex);
    return IsValid(hSample) ? hSample->nLoopCount : 0;
}

void AIL_set_sample_volume_pan(HSAMPLE hSample, float fVolume, float fPan) {
    std::lock_guard lock(s_state.mutex);
    if (!IsValid(hSample)) return;
    // Infinity and NaN would pass through or defeat the clamp's meaning, so they are replaced:
    // volume by silence, pan by the centre.
    hSample->fVolume = std::isfinite(fVolume) ? std::clamp(fVolume, 0.0f, 1.0f) : 0.0f;
    hSample->fPan = std::isfinite(fPan) ? std::clamp(fPan, 0.0f, 1.0f) : 0.5f;
    ApplyVolumePan(*hSample);
}

void AIL_sample_volume_pan(HSAMPLE hSample, float* pVolume, float* pPan) {
    std::lock_guard lock(s_state.mutex);
    const bool bValid = IsValid(hSample);
    // Either pointer may be null. A handle that is not valid reports volume 0 and the centre pan.
    if (pVolume != nullptr) *pVolume = bValid ? hSample->fVolume : 0.0f;
    if (pPan != nullptr) *pPan = bValid ? hSample->fPan : 0.5f;
}

std::int32_t AIL_sample_playback_rate(HSAMPLE hSample) {
    std::lock_guard lock(s_state.mutex);
    return IsValid(hSample) ? hSample->nRate : 0;
}

void AIL_set_sample_playback_rate(HSAMPLE hSample, std::int32_t nRate) {
    std::lock_guard lock(s_state.mutex);
    // For a 22050 Hz wave the limit below is 255 * 22050 - 1 = 5622749 Hz; higher requests are
    // lowered to it, and the getter then returns the lowered rate.
    if (!IsValid(hSample) || hSample->buffer == 0 || nRate <= 0) return;
    // The mixer steps at most 255 source frames per output frame.
    hSample->nRate = std::min(nRate, 255 * hSample->nWaveRate - 1);
    ApplyRate(*hSample);
}

void AIL_sample_ms_position(HSAMPLE hSample, std::int32_t* pTotal, std::int32_t* pCurrent) {
    std::lock_guard lock(s_state.mutex);
    std::int32_t nTotal = 0;
    std::int32_t nCurrent = 0;
    if (IsValid(hSample) && hSample->buffer != 0 && hSample->nWaveRate > 0) {
        const std::int64_t nRate = hSample->nWaveRate;
        // 66150 frames at 22050 Hz give 3000 ms. The product is taken in 64 bits because 5 million
        // frames times 1000 already exceeds 32. The wave's own rate is used, so a changed playback
        // rate does not alter the length.
        nTotal = static_cast<std::int32_t>(static_cast<std::int64_t>(hSample->nFrames) * 1000 / nRate);
        ALint nState = 0;
        alGetSourcei(hSample->source, AL_SOURCE_STATE, &nState);
        ALint nOffset = 0;
        // The offset counts frames of the wave, not output frames, so it converts with the same
        // rate as the length.
        alGetSourcei(hSample->source, AL_SAMPLE_OFFSET, &nOffset);
        // A wave played to its end reports its whole length, as the position it stopped at.
        nCurrent =
            nState == AL_STOPPED ? nTotal : static_cast<std::int32_t>(std::int64_t{nOffset} * 1000 / nRate);
    }
    if (pTotal != nullptr) *pTotal = nTotal;
    if (pCurrent != nullptr) *pCurrent = nCurrent;
}

void AIL_set_sample_user_data(HSAMPLE hSample, std::uint32_t nIndex, std::intptr_t nValue) {
    std::lock_guard lock(s_state.mutex);
    // An index of 8 or more is ignored here and reads as 0 in the getter.
    if (IsValid(hSample) && nIndex < hSample->user.size()) hSample->user[nIndex] = nValue;
}

std::intptr_t AIL_sample_user_data(HSAMPLE hSample, std::uint32_t nIndex) {
    std::lock_guard lock(s_state.mutex);
    return IsValid(hSample) && nIndex < hSample->user.size() ? hSample->user[nIndex] : 0;
}

std::int32_t AIL_file_size(const char* szFileName) {
    if (szFileName == nullptr) return 0;
    FILE* pFile = kv_fopen(szFileName, "rb");
    if (pFile == nullptr) return 0;
    long nSize = -1;
    if (std::fseek(pFile, 0, SEEK_END) == 0) nSize = std::ftell(pFile);
    std::fclose(pFile);
    // Sizes that do not fit a positive 32-bit integer are reported as 0, the same as a missing
    // file.
    return nSize > 0 && nSize <= 0x7FFFFFFF ? static_cast<std::int32_t>(nSize) : 0;
}

// With pDest given, it must have room for the whole file; AIL_file_size tells how much. An empty
// file counts as a failure. The mutex is not held while reading, so slow disk access does not hold
// up playback calls.
void* AIL_file_read(const char* szFileName, void* pDest) {
    if (szFileName == nullptr) return nullptr;
    FILE* pFile = kv_fopen(szFileName, "rb");
    if (pFile == nullptr) return nullptr;
    long nSize = -1;
    if (std::fseek(pFile, 0, SEEK_END) == 0) nSize = std::ftell(pFile);
    if (nSize <= 0 || nSize > 0x7FFFFFFF || std::fseek(pFile, 0, SEEK_SET) != 0) {
        std::fclose(pFile);
        return nullptr;
    }
    void* pMemory = pDest != nullptr ? pDest : AIL_mem_alloc_lock(static_cast<std::uint32_t>(nSize));
    const bool bRead = pMemory != nullptr && std::fread(pMemory, 1, static_cast<std::size_t>(nSize), pFile) ==
                                                 static_cast<std::size_t>(nSize);
    std::fclose(pFile);
    if (!bRead) {
        // Only memory allocated here is released; a caller's pDest stays the caller's, possibly
        // partly filled. The free takes the mutex, so this function must not be called with it
        // held.
        if (pDest == nullptr) AIL_mem_free_lock(pMemory);
        return nullptr;
    }
    return pMemory;
}

void* AIL_mem_alloc_lock(std::uint32_t nSize) {
    // One byte is asked for at size 0, so null means that memory ran out.
    return std::malloc(nSize == 0 ? 1 : nSize);
}

void AIL_mem_free_lock(void* pMemory) {
    if (pMemory == nullptr) return;
    {
        // The cached buffer goes before the memory does. Otherwise a later allocation at the same
        // address and size would find the old wave in the cache.
        std::lock_guard lock(s_state.mutex);
        auto it = std::find_if(s_state.buffers.begin(), s_state.buffers.end(),
                               [&](const WaveBuffer& b) { return b.pKey == pMemory; });
        if (it != s_state.buffers.end()) DropBuffer(it);
    }
    std::free(pMemory);
}

void AIL_pause_stream(HSTREAM, std::int32_t) {}
void AIL_close_stream(HSTREAM) {}

namespace platform::mss {

void SetDeviceKindForTests(DeviceKind kind) {
    std::lock_guard lock(s_state.mutex);
    // Takes effect at the next AIL_startup that opens a device; a device already open is not
    // changed.
    s_state.kind = kind;
}

DeviceKind CurrentDeviceKind() {
    std::lock_guard lock(s_state.mutex);
    return s_state.kind;
}

bool RenderLoopback(float* pFrames, int nFrames) {
    std::lock_guard lock(s_state.mutex);
    if (!s_state.bLoopback || s_state.pDevice == nullptr || s_state.driver == nullptr || pFrames == nullptr ||
        nFrames <= 0)
        return false;
    // Writes 2 * nFrames floats, so pFrames must hold that many. At 44100 Hz, 4410 frames are 100
    // ms of sound and 8820 floats.
    alcRenderSamplesSOFT(s_state.pDevice, pFrames, nFrames);
    return true;
}

}  // namespace platform::mss
