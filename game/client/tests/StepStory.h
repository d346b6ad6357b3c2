#pragma once
// A play story on the lobby's screens told as a list of steps: each step waits for what the
// player would see on the frame (or what the servers received), bounded, and once the screens
// have settled the frame is kept and the player acts through SDL input only. The main loop drives
// the story from its poller, one frame a look; a story that does not reach a step ends there,
// naming it, with the frame it stopped on.
#include "game/client/tests/FrameText.h"

#include <kv/base/Win32Types.h>
#include <kv/testing/SdlEventInjector.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace client_test {

// The lobby's layout on the 1024 x 768 back buffer, as the screens place themselves.
constexpr int kLobbyWidth = 1024, kLobbyHeight = 768;

// The frame as the player sees it, at whatever size the window has.
struct CStepFrame {
    std::vector<std::uint32_t> px;
    UINT nWidth = 0, nHeight = 0;

    [[nodiscard]] bool Whole() const { return !px.empty() && px.size() == std::size_t{nWidth} * nHeight; }
    [[nodiscard]] bool LobbySized() const {
        return Whole() && nWidth == kLobbyWidth && nHeight == kLobbyHeight;
    }
    // The pixel as 0xRRGGBB; the caller keeps (x, y) inside the frame.
    [[nodiscard]] std::uint32_t At(int x, int y) const {
        return px[static_cast<std::size_t>(y) * nWidth + static_cast<std::size_t>(x)] & 0xFFFFFFu;
    }
};

// Whether every channel of the two colours lies within nTolerance.
[[nodiscard]] bool NearColour(std::uint32_t a, std::uint32_t b, int nTolerance = 24);
// The share (0..1) of [x0, x1) x [y0, y1) where two lobby-sized frames differ; 0 when either is
// not lobby-sized.
[[nodiscard]] double ChangedShare(const CStepFrame& a, const CStepFrame& b, int x0, int y0, int x1, int y1);
// The start-up picture (512 x 512 at (256, 128)) in the generated installation's colour: its
// frame's corners and the band left of the line under the game's name.
[[nodiscard]] bool StartUpPictureShown(const CStepFrame& f);

// One step: the state it waits for (on every new lobby-sized frame the main loop draws: the frame
// now and the frame when the step before acted), then, once the screens have settled, the frame
// kept and what the player does.
struct CStoryStep {
    const char* szName = "";
    std::function<bool(const CStepFrame& now, const CStepFrame& before)> reached;
    std::function<void()> act;
};

class CStepStory {
public:
    // The screens' fades at the loop's frame rate, and some.
    static constexpr int kSettleFrames = 12;
    // How long a step may wait for its state (grown by the tree's wait factor).
    static constexpr std::chrono::seconds kStepLimit{60};

    std::vector<CStoryStep> steps;
    // The installation's fonts, for the steps that read texts; the caller keeps it alive.
    const CFrameTextReader* pText = nullptr;
    // What came of the story: the steps taken, the step it stopped at (empty when none), and the
    // frames kept, "<nn>-<step>" for each step taken and "failed-<step>" where it stopped.
    std::size_t nStep = 0;
    std::string strFailedStep;
    std::vector<std::pair<std::string, CStepFrame>> shots;
    // Set by a step's predicate to pass a place it found to its act.
    int nFoundX = -1, nFoundY = -1;

    // One look, from the main loop's poller on its thread: nothing until the frame's time moves.
    void Poll();
    // The kept lobby-sized frame of the step taken under this name; null when the story did not
    // get there.
    [[nodiscard]] const CStepFrame* Shot(const char* szStep) const;

private:
    friend platform::testing::SdlEventInjector& StepInput();
    friend void StepType(const std::string& text);
    void TypeNext();
    void End();

    bool m_bReached = false;
    int m_nFrames = 0;
    float m_fLastTime = -1.0f;
    std::chrono::steady_clock::time_point m_stepDeadline;
    bool m_bStarted = false;
    bool m_bDone = false;
    CStepFrame m_before;       // the frame when the last act was taken
    std::deque<int> m_typing;  // characters still to type, one a frame
    std::unique_ptr<platform::testing::SdlEventInjector> m_pInput;
};

// The story the main loop's poller drives; a process plays one at a time (each play case runs in
// a process of its own, and its fixture starts it afresh).
CStepStory& StepStory();
// The poller the client runs in every pass of its main loop: one look of StepStory().
void PollStepStory();

// The player's hands on the story's window, for the steps' acts.
platform::testing::SdlEventInjector& StepInput();
void StepClick(int x, int y);
void StepPress(int vk);
// Text typed a key a frame, as a person types; Tab and Return as keys of their own.
void StepType(const std::string& text);
// Whether the lobby-sized frame shows the text within [x0, x1) x [y0, y1), in the story's fonts.
[[nodiscard]] bool StepShows(const CStepFrame& f, const char* szText, int x0, int y0, int x1, int y1);

}  // namespace client_test
