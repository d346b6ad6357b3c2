#pragma once
// The sample-playing interface the sound manager is written against: one digital driver, up to 63
// sample handles, waves read whole into memory and played from it, per-handle volume with pan,
// playback rate, loop count, status, positions and user values. Built on OpenAL Soft.
//
// Every call takes one lock inside the layer, so the loading thread may start and stop samples
// while the main thread updates. Without an audio device the driver is null, no handle can be
// allocated and every call on a null handle does nothing and returns 0.
#include <kv/base/Win32Types.h>

#include <cstdint>

struct MssDigitalDriver;
struct MssSample;
struct MssStream;
using HDIGDRIVER = MssDigitalDriver*;
using HSAMPLE = MssSample*;
using HSTREAM = MssStream*;
using HPROVIDER = std::uint32_t;
using HPROENUM = std::uint32_t;

constexpr HPROENUM HPROENUM_FIRST = 0;

// Sample status values.
constexpr std::uint32_t SMP_FREE = 0x0001;
constexpr std::uint32_t SMP_DONE = 0x0002;     // never started, ended, or played to its end
constexpr std::uint32_t SMP_PLAYING = 0x0004;
constexpr std::uint32_t SMP_STOPPED = 0x0008;

// The most sample handles one driver hands out.
constexpr int kMaxSampleHandles = 63;

// Opens the audio device. Returns 1, also when there is no device (the driver then stays null).
int AIL_startup();
// Releases every handle, the driver and the device.
void AIL_shutdown();
// Kept for callers that name a provider folder; nothing is loaded from it. Returns null.
char* AIL_set_redist_directory(const char* szDir);

// Creates the mixing context at nFrequency Hz. bits and channels name the output format; the
// device mixes in its own format. Null without a device or when the context cannot be made.
HDIGDRIVER AIL_open_digital_driver(std::uint32_t nFrequency, std::int32_t nBits, std::int32_t nChannels,
                                   std::uint32_t nFlags);
void AIL_close_digital_driver(HDIGDRIVER hDriver);
// The room type picks the reverb of the one effect slot; its wet gain is the KV_REVERB_WET setting
// (0 by default, so the mix stays dry).
void AIL_set_digital_master_room_type(HDIGDRIVER hDriver, std::int32_t nRoomType);
std::int32_t AIL_digital_master_room_type(HDIGDRIVER hDriver);
// No filter providers exist: returns 0 and leaves *pNext, *pDest and *pszName untouched.
int AIL_enumerate_filters(HPROENUM* pNext, HPROVIDER* pDest, char** pszName);

// A new handle (status SMP_DONE), or null without a driver or once 63 are out.
HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER hDriver);
void AIL_release_sample_handle(HSAMPLE hSample);

// Stops and rewinds the handle, detaches its wave and resets volume 1, pan 0.5, loop count 1.
void AIL_init_sample(HSAMPLE hSample);
// Attaches the RIFF WAVE at pData (nSize bytes; the name is for messages only). PCM 8/16-bit
// mono or stereo and IMA ADPCM are played; 0 for anything else or damaged data (the handle then
// stays silent). The decoded buffer is shared by every handle given the same pData and stays
// valid until AIL_mem_free_lock(pData). The playback rate becomes the wave's own.
int AIL_set_named_sample_file(HSAMPLE hSample, const char* szName, const void* pData, std::int32_t nSize,
                              std::int32_t nBlock);
void AIL_start_sample(HSAMPLE hSample);
void AIL_stop_sample(HSAMPLE hSample);
void AIL_resume_sample(HSAMPLE hSample);
// Ends playback: the status becomes SMP_DONE.
void AIL_end_sample(HSAMPLE hSample);
std::uint32_t AIL_sample_status(HSAMPLE hSample);

// 0 repeats for ever, 1 plays once (larger counts play once too).
void AIL_set_sample_loop_count(HSAMPLE hSample, std::int32_t nCount);
std::int32_t AIL_sample_loop_count(HSAMPLE hSample);
// Linear volume 0..1 (more is clamped to 1) and pan 0 (left only) .. 0.5 (centre) .. 1 (right only).
void AIL_set_sample_volume_pan(HSAMPLE hSample, float fVolume, float fPan);
void AIL_sample_volume_pan(HSAMPLE hSample, float* pVolume, float* pPan);
// Playback rate in Hz; 0 without a wave. Setting it resamples the wave (pitch = rate / wave rate).
std::int32_t AIL_sample_playback_rate(HSAMPLE hSample);
void AIL_set_sample_playback_rate(HSAMPLE hSample, std::int32_t nRate);
// Length of the wave and the position played in it, in milliseconds (either pointer may be null).
void AIL_sample_ms_position(HSAMPLE hSample, std::int32_t* pTotal, std::int32_t* pCurrent);
// Eight values per handle, kept for the caller.
void AIL_set_sample_user_data(HSAMPLE hSample, std::uint32_t nIndex, std::intptr_t nValue);
std::intptr_t AIL_sample_user_data(HSAMPLE hSample, std::uint32_t nIndex);

// Whole-file reads through the layer's file calls (Windows name, the calling thread's folder,
// case ignored). AIL_file_size is 0 for a missing or unreadable file. AIL_file_read returns the
// bytes in memory from AIL_mem_alloc_lock (or into pDest when given), null on failure.
std::int32_t AIL_file_size(const char* szFileName);
void* AIL_file_read(const char* szFileName, void* pDest);
void* AIL_mem_alloc_lock(std::uint32_t nSize);
// Frees memory from AIL_mem_alloc_lock; a wave buffer made from it is dropped first (handles that
// play it are stopped).
void AIL_mem_free_lock(void* pMemory);

// Streams are never opened; these accept null.
void AIL_pause_stream(HSTREAM hStream, std::int32_t nOnOff);
void AIL_close_stream(HSTREAM hStream);

namespace platform::mss {

// Which device AIL_startup opens: the default output (ALSOFT_DRIVERS picks the backend), none
// (the no-device path), or a loopback device that mixes 44100 Hz stereo float frames only when a
// test asks for them with RenderLoopback. Set before AIL_startup.
enum class DeviceKind { Default, None, Loopback };
void SetDeviceKindForTests(DeviceKind kind);
// The kind set last (Default until a test sets one); sndPlaySoundA opens its own device of it.
[[nodiscard]] DeviceKind CurrentDeviceKind();

// Mixes nFrames stereo frames (2 floats each, left first) into pFrames on the loopback device.
// False when the loopback device is not open.
[[nodiscard]] bool RenderLoopback(float* pFrames, int nFrames);

}  // namespace platform::mss
