/*
 * Plays a list of steps against the running client as a user would, through injected mouse and
 * keyboard events. Poll moves the story on at most once per frame: it waits until the step's
 * picture is reached, lets it settle, keeps a shot, acts and goes on to the next step. The free
 * functions work on one shared story, whose input exists only from its first active poll until it
 * ends, so steps may click or press only in between.
 */
#include "game/client/tests/StepStory.h"

#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/FramePixels.h"

#include <kv/testing/WaitFactor.h>
#include <kv/win32/Input.h>

#include <cstdio>

namespace client_test {

namespace {

// The start-up picture's colour in the generated installation.
constexpr std::uint32_t kStartUpColour = 0xFF305878u;

CStepFrame ReadStepFrame() {
    CStepFrame f;
    f.px = ReadClientBackBuffer(&f.nWidth, &f.nHeight);
    return f;
}

}  // namespace

bool NearColour(std::uint32_t a, std::uint32_t b, int nTolerance) {
    // Compares the three low bytes one by one and ignores the alpha byte. The tolerance is
    // inclusive: with 8, 0x30 matches 0x38 but not 0x39.
    for (int nShift = 0; nShift < 24; nShift += 8) {
        const int d = static_cast<int>((a >> nShift) & 0xFFu) - static_cast<int>((b >> nShift) & 0xFFu);
        if (d > nTolerance || d < -nTolerance) return false;
    }
    return true;
}

double ChangedShare(const CStepFrame& a, const CStepFrame& b, int x0, int y0, int x1, int y1) {
    // A frame of another size counts as unchanged. The area must not be empty, since its size is
    // the divisor below: 50 changed pixels in a 10 by 10 area give 0.5.
    if (!a.LobbySized() || !b.LobbySized()) return 0.0;
    const int nChanged =
        CountChangedPixels({a.px, a.nWidth, a.nHeight}, {b.px, b.nWidth, b.nHeight}, RECT{x0, y0, x1, y1}, 8);
    return static_cast<double>(nChanged) / ((x1 - x0) * (y1 - y0));
}

bool StartUpPictureShown(const CStepFrame& f) {
    return f.LobbySized() && NearColour(f.At(262, 134), kStartUpColour) &&
           NearColour(f.At(762, 634), kStartUpColour) && NearColour(f.At(330, 384), kStartUpColour);
}

// g_pGameApp and g_hMainWnd are the harness's camera and input line (the frame's time, the back
// buffer, the window the events go to); nothing of the client is called or read beyond them.
void CStepStory::Poll() {
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || m_bDone || steps.empty()) return;
    // An unchanged time means no new frame has come, so several polls within one frame count once.
    if (g_pGameApp->m_fTime == m_fLastTime) return;
    m_fLastTime = g_pGameApp->m_fTime;
    if (!m_pInput) m_pInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
    // Queued text goes out one character per frame and holds the step back meanwhile, but the
    // step's deadline keeps running.
    if (!m_typing.empty()) return TypeNext();
    const auto now = std::chrono::steady_clock::now();
    if (!m_bStarted) {
        m_bStarted = true;
        m_stepDeadline = now + platform::testing::Scaled(kStepLimit);
    }
    const CStoryStep& step = steps[nStep];
    ++m_nFrames;
    if (!m_bReached) {
        const CStepFrame frame = ReadStepFrame();
        // m_before is the shot kept just before the last action, so a step can ask whether the
        // picture has changed since.
        if (frame.LobbySized() && step.reached(frame, m_before)) {
            m_bReached = true;
            // Counting starts again here, so the settling frames are those after the picture was
            // reached.
            m_nFrames = 0;
        } else if (now > m_stepDeadline) {
            strFailedStep = step.szName;
            shots.emplace_back(std::string("failed-") + step.szName, frame);
            End();
        }
        return;
    }
    if (m_nFrames < kSettleFrames) return;
    m_before = ReadStepFrame();
    char szName[64];
    // The number starts at 1 and has two digits: index 7 with the step "lists" gives "08-lists".
    std::snprintf(szName, sizeof szName, "%02d-%s", static_cast<int>(nStep + 1), step.szName);
    shots.emplace_back(szName, m_before);
    if (step.act) step.act();
    m_bReached = false;
    m_nFrames = 0;
    m_stepDeadline = now + platform::testing::Scaled(kStepLimit);
    if (++nStep == steps.size()) End();
}

const CStepFrame* CStepStory::Shot(const char* szStep) const {
    const std::string strEnd = std::string("-") + szStep;
    // The first name that ends in a dash and the step wins, and failed shots are passed over. The
    // pointer leads into shots, so it holds only until another shot is added.
    for (const auto& [strName, frame] : shots)
        if (strName.size() > strEnd.size() &&
            strName.compare(strName.size() - strEnd.size(), strEnd.size(), strEnd) == 0 &&
            strName.rfind("failed-", 0) != 0 && frame.LobbySized())
            return &frame;
    return nullptr;
}

void CStepStory::TypeNext() {
    const int c = m_typing.front();
    m_typing.pop_front();
    if (c == '\t') return StepPress(VK_TAB);
    if (c == '\r') return StepPress(VK_RETURN);
    // Letter keys carry the code of the capital, so 'a' (97) is pressed as 65, while the text
    // event below keeps the character as written.
    const int vk = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    m_pInput->KeyDown(vk);
    const char sz[2] = {static_cast<char>(c), '\0'};
    m_pInput->Text(sz);
    m_pInput->KeyUp(vk);
}

void CStepStory::End() {
    m_bDone = true;
    // The window is closed through the injector, so this has to come before the injector is
    // released.
    m_pInput->Close();  // the player closes the window
    m_pInput.reset();
}

CStepStory& StepStory() {
    static CStepStory s_story;
    return s_story;
}

void PollStepStory() {
    StepStory().Poll();
}

platform::testing::SdlEventInjector& StepInput() {
    return *StepStory().m_pInput;
}

void StepClick(int x, int y) {
    StepInput().MouseMove(x, y, 0, 0);
    StepInput().MouseButton(0, true);
    StepInput().MouseButton(0, false);
}

void StepPress(int vk) {
    StepInput().KeyDown(vk);
    StepInput().KeyUp(vk);
}

void StepType(const std::string& text) {
    // Only queues the text; Poll types it in later frames. The cast keeps bytes above 127 from
    // turning negative.
    for (const char c : text) StepStory().m_typing.push_back(static_cast<unsigned char>(c));
}

bool StepShows(const CStepFrame& f, const char* szText, int x0, int y0, int x1, int y1) {
    const RECT area = {x0, y0, x1, y1};
    const CFrameTextReader* pText = StepStory().pText;
    // Without a text reader the answer is false, the same as for text that is not on the screen.
    return f.LobbySized() && pText != nullptr && pText->Shows(f.px, f.nWidth, f.nHeight, szText, &area);
}

}  // namespace client_test
