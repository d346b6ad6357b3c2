#pragma once
// An installation whose Sound and Data packs hold the test's lists and waves (made by the wave
// and pack writers), the sound manager started on it, a window that collects log lines, and
// measurements of loopback renderings.
#include <kv/testing/WavWriter.h>
#include "engine/camera/Camera.h"
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/NetworkSoundHandles.h"
#include "engine/services/fake/GameGlobalsFake.h"
#include "engine/sound/SoundManager.h"
#include "engine/testing/PackWriter.h"
#include "engine/services/GameMessages.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/fs/Path.h>
#include <kv/mss/Mss.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sound_test {

using Files = std::vector<std::pair<std::string, std::string>>;  // entry name, bytes

inline std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A 16-bit mono wave of a sine at fHz.
inline std::string ToneWave(int nRate, double fHz, int nFrames) {
    return AsString(formats::WritePcmWave(nRate, 1, 16, formats::MakeTone(nRate, 1, fHz, nFrames, 0.5)));
}

// Log lines sent to the window (WM_LOG_MESSAGE), with their channel.
struct LogLine {
    std::string text;
    LPARAM channel;
};

class LogWindow {
public:
    LogWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &LogWindow::Proc;
        wc.lpszClassName = "KvSoundLogWindow";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvSoundLogWindow", "log", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(m_hWnd, nullptr);
        Lines().clear();
    }
    ~LogWindow() {
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        UnregisterClassA("KvSoundLogWindow", nullptr);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    HWND Handle() const { return m_hWnd; }
    static std::vector<LogLine> Seen() {
        std::lock_guard lock(Mutex());
        return Lines();
    }
    static bool Saw(const std::string& text) {
        for (const LogLine& line : Seen())
            if (line.text == text && line.channel == 0x8CB) return true;
        return false;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<LogLine>& Lines() {
        static std::vector<LogLine> lines;
        return lines;
    }
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_LOG_MESSAGE) {
            std::lock_guard lock(Mutex());
            Lines().push_back({reinterpret_cast<const char*>(w), l});
            return 0;
        }
        return DefWindowProcA(h, m, w, l);
    }
    HWND m_hWnd = nullptr;
};

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_strSavedDir = platform::fs::GetThreadDirectory();
        fake::SetOptionVolumes(1.0f, 1.0f);
        g_fFrameTime = 0.0f;
        g_bDebugKeys = false;
        g_fTimedSoundTime = 0.0f;
        g_nTimedSoundHandle = -1;
        g_nLoadingSoundHandle = -1;
        for (std::atomic<int>& h : g_nNetworkSoundHandles) h = -1;
        m_camera.m_vEye = CVector3(0, 0, 0);
        m_camera.m_vTarget = CVector3(0, 0, 100);  // looking along +z: +x is on the right
    }
    void TearDown() override {
        ShutdownSound();
        g_pCamera = nullptr;
        g_hMainWnd = nullptr;
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default);
    }

    std::string Win(const std::string& relative) const {
        std::string win = m_tree.WindowsRoot() + "\\" + relative;
        for (char& c : win) c = c == '/' ? '\\' : c;
        return win;
    }

    // Writes a pack at relative ("Sound/sound.fpk") holding files.
    void WritePack(const std::string& relative, const Files& files) {
        std::vector<formats::PackSource> sources;
        for (const auto& [name, bytes] : files) {
            const std::string staged = "Staging/" + std::to_string(m_nStaged++);
            ASSERT_TRUE(m_tree.WriteFile(staged, bytes));
            sources.push_back({Win(staged), name});
        }
        const CError written = formats::WritePack(Win(relative).c_str(), sources);
        ASSERT_TRUE(written.isSuccess()) << written.m_szMessage;
    }

    // Packs soundFiles into Sound and dataFiles into Data, mounts them and starts the manager on
    // the device kind given.
    void Start(const Files& soundFiles, const Files& dataFiles = {},
               platform::mss::DeviceKind kind = platform::mss::DeviceKind::Loopback, HWND hLog = nullptr) {
        if (!soundFiles.empty()) WritePack("Sound/sound.fpk", soundFiles);
        if (!dataFiles.empty()) WritePack("Data/data.fpk", dataFiles);
        ASSERT_EQ(SetupDataFolders(), 1);
        platform::mss::SetDeviceKindForTests(kind);
        g_hMainWnd = hLog;
        g_pCamera = &m_camera;
        ASSERT_TRUE(InitSound());
        ASSERT_NE(g_pSoundManager, nullptr);
        g_pSoundManager->m_pCamera = &m_camera;
    }

    platform::testing::TempInstallTree m_tree;
    CCamera m_camera;
    std::string m_strSavedDir;
    int m_nStaged = 0;
};

// Stereo float frames rendered by the loopback device.
struct Rendering {
    std::vector<float> frames;

    static Rendering Render(int nFrames) {
        Rendering r;
        r.frames.resize(static_cast<std::size_t>(nFrames) * 2);
        EXPECT_TRUE(platform::mss::RenderLoopback(r.frames.data(), nFrames));
        return r;
    }
    std::size_t Count() const { return frames.size() / 2; }
    float At(std::size_t i, int c) const { return frames[2 * i + static_cast<std::size_t>(c)]; }
    double Rms(int c, std::size_t nFrom = 0, std::size_t nTo = SIZE_MAX) const {
        nTo = std::min(nTo, Count());
        double sum = 0;
        for (std::size_t i = nFrom; i < nTo; ++i) sum += double(At(i, c)) * At(i, c);
        return nTo > nFrom ? std::sqrt(sum / double(nTo - nFrom)) : 0.0;
    }
    // The tone's frequency on channel c from its rising zero crossings (interpolated), in Hz. A
    // crossing counts only after the signal went below -0.05, so coding noise around zero does
    // not add crossings.
    double Frequency(int c, std::size_t nFrom = 0, std::size_t nTo = SIZE_MAX) const {
        nTo = std::min(nTo, Count());
        double fFirst = -1, fLast = -1;
        int nCrossings = 0;
        bool bArmed = false;
        for (std::size_t i = nFrom + 1; i < nTo; ++i) {
            const float a = At(i - 1, c), b = At(i, c);
            if (b < -0.05f) bArmed = true;
            if (bArmed && a < 0.0f && b >= 0.0f) {
                const double t = double(i - 1) + double(-a) / double(b - a);
                if (fFirst < 0) fFirst = t;
                fLast = t;
                ++nCrossings;
                bArmed = false;
            }
        }
        return nCrossings > 1 ? (nCrossings - 1) * 44100.0 / (fLast - fFirst) : 0.0;
    }
    // One past the last frame whose level on either channel reaches fLevel; 0 when none does.
    std::size_t SoundingEnd(float fLevel) const {
        for (std::size_t i = Count(); i > 0; --i)
            if (std::fabs(At(i - 1, 0)) >= fLevel || std::fabs(At(i - 1, 1)) >= fLevel) return i;
        return 0;
    }
    // Leaves the rendering as a 16-bit stereo wave in test-output/sound/ for a reviewer.
    void Save(const std::string& fileName) const {
        std::vector<std::int16_t> samples;
        samples.reserve(frames.size());
        for (float f : frames) samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f)));
        const std::vector<std::uint8_t> wave = formats::WritePcmWave(44100, 2, 16, samples);
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "sound";
        std::filesystem::create_directories(dir, ec);
        const std::string win = platform::fs::NativeToWindows((dir / fileName).string());
        FILE* pFile = kv_fopen(win.c_str(), "wb");
        ASSERT_NE(pFile, nullptr) << win;
        EXPECT_EQ(std::fwrite(wave.data(), 1, wave.size(), pFile), wave.size());
        std::fclose(pFile);
    }
};

inline double Db(double a, double b) { return 20.0 * std::log10(std::max(a, 1e-12) / std::max(b, 1e-12)); }

}  // namespace sound_test
