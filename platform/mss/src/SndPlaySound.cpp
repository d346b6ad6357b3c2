// sndPlaySoundA on a device, context and source of its own, made current for the playing thread
// alone (ALC_EXT_thread_local_context), so the sample interface's context is never disturbed.
#include <kv/mss/Mss.h>
#include <kv/mss/SndPlaySound.h>
#include <kv/mss/Wave.h>
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::atomic<platform::mss::SndPlaySoundHook> s_sndPlaySoundHook{nullptr};

constexpr int kSndLoopbackRate = 44100;

// The plays of SND_ASYNC, each on a thread of its own that ends with its wave (at most a second
// past it). The program's end waits for them before the sound library goes.
class CSndAsyncPlays {
public:
    ~CSndAsyncPlays() {
        std::lock_guard lock(m_mutex);
        for (std::thread& t : m_threads) t.join();
    }
    template <class F>
    void Start(F&& play) {
        std::lock_guard lock(m_mutex);
        m_threads.emplace_back(std::forward<F>(play));
    }

private:
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};

CSndAsyncPlays s_sndAsyncPlays;

// The wave's samples as OpenAL takes them; false for a format it has no name for.
bool SndBufferData(const platform::mss::WaveInfo& w, ALuint buffer) {
    if (w.nFormatTag == platform::mss::kWaveFormatImaAdpcm) {
        std::vector<std::int16_t> pcm;
        if (!platform::mss::DecodeImaAdpcm(w, pcm)) return false;
        alBufferData(buffer, w.nChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), w.nSampleRate);
    } else {
        const ALenum format = w.nChannels == 2 ? (w.nBitsPerSample == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                               : (w.nBitsPerSample == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
        const std::uint32_t nBytes = w.nFrameCount * static_cast<std::uint32_t>(w.nBlockAlign);
        alBufferData(buffer, format, w.pData, static_cast<ALsizei>(nBytes), w.nSampleRate);
    }
    return alGetError() == AL_NO_ERROR;
}

// Opens the device and a context of the kind asked for; null device when there is none.
bool SndOpen(platform::mss::DeviceKind kind, ALCdevice*& pDevice, ALCcontext*& pContext) {
    pDevice = nullptr;
    pContext = nullptr;
    if (kind == platform::mss::DeviceKind::None) return false;
    if (!alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) return false;
    if (kind == platform::mss::DeviceKind::Loopback) {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
        pDevice = alcLoopbackOpenDeviceSOFT(nullptr);
        if (!pDevice) return false;
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                ALC_FREQUENCY, kSndLoopbackRate, 0};
        pContext = alcCreateContext(pDevice, attrs);
    } else {
        pDevice = alcOpenDevice(nullptr);
        if (!pDevice) return false;
        pContext = alcCreateContext(pDevice, nullptr);
    }
    if (!pContext || alcSetThreadContext(pContext) == ALC_FALSE) {
        if (pContext) alcDestroyContext(pContext);
        alcCloseDevice(pDevice);
        pDevice = nullptr;
        pContext = nullptr;
        return false;
    }
    return true;
}

// Plays the parsed wave to its end on this thread; false when the device or the buffer fails.
bool SndPlayToEnd(platform::mss::DeviceKind kind, const platform::mss::WaveInfo& wave) {
    ALCdevice* pDevice = nullptr;
    ALCcontext* pContext = nullptr;
    if (!SndOpen(kind, pDevice, pContext)) return false;
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alGenSources(1, &source);
    bool bPlayed = SndBufferData(wave, buffer);
    if (bPlayed) {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcePlay(source);
        const double dSeconds = static_cast<double>(wave.nFrameCount) / wave.nSampleRate;
        if (kind == platform::mss::DeviceKind::Loopback) {
            // Nobody else renders this device: render the whole wave and a little more here.
            const int nFrames = static_cast<int>(dSeconds * kSndLoopbackRate) + 64;
            std::vector<float> mix(static_cast<std::size_t>(nFrames) * 2);
            alcRenderSamplesSOFT(pDevice, mix.data(), nFrames);
        } else {
            // Bounded by the wave's length and a second, should the device stall.
            const auto deadline = std::chrono::steady_clock::now() +
                                  std::chrono::milliseconds(static_cast<long>(dSeconds * 1000.0) + 1000);
            for (ALint state = AL_PLAYING; state == AL_PLAYING && std::chrono::steady_clock::now() < deadline;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                alGetSourcei(source, AL_SOURCE_STATE, &state);
            }
        }
        alSourceStop(source);
    }
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    alcSetThreadContext(nullptr);
    alcDestroyContext(pContext);
    alcCloseDevice(pDevice);
    return bPlayed;
}

}  // namespace

BOOL sndPlaySoundA(LPCSTR lpszSound, UINT fuSound) {
    if (const platform::mss::SndPlaySoundHook hook = s_sndPlaySoundHook.load()) return hook(lpszSound, fuSound);
    if (!lpszSound || !(fuSound & SND_MEMORY)) return FALSE;
    // The RIFF header gives the whole wave's length.
    const auto* p = reinterpret_cast<const std::uint8_t*>(lpszSound);
    const std::uint32_t nRiff = static_cast<std::uint32_t>(p[4]) | static_cast<std::uint32_t>(p[5]) << 8 |
                                static_cast<std::uint32_t>(p[6]) << 16 | static_cast<std::uint32_t>(p[7]) << 24;
    platform::mss::WaveInfo wave;
    if (nRiff > 0x7FFFFFF0u || !platform::mss::ParseWave(p, static_cast<std::size_t>(nRiff) + 8, wave)) return FALSE;
    const platform::mss::DeviceKind kind = platform::mss::CurrentDeviceKind();
    if (kind == platform::mss::DeviceKind::None) return FALSE;
    if (fuSound & SND_ASYNC) {
        // The caller may free or reuse the wave as soon as the call returns: the thread plays a copy
        // of its own. Moving the vector keeps its bytes where the parsed wave points.
        std::vector<std::uint8_t> bytes(p, p + static_cast<std::size_t>(nRiff) + 8);
        platform::mss::WaveInfo copy;
        if (!platform::mss::ParseWave(bytes.data(), bytes.size(), copy)) return FALSE;
        s_sndAsyncPlays.Start([kind, copy, owned = std::move(bytes)] { (void)SndPlayToEnd(kind, copy); });
        return TRUE;
    }
    return SndPlayToEnd(kind, wave) ? TRUE : FALSE;
}

void platform::mss::SetSndPlaySoundHookForTests(SndPlaySoundHook hook) {
    s_sndPlaySoundHook = hook;
}
