// The image and tab buttons: their message sequences as tables (state, result, sounds, clicks and
// the tooltip window after each message), their pictures by state, enabling, hiding, and the
// tooltip text's bound. The effect sounds go to a recording stand-in of PlaySound2D.
#include <kv/win32/Message.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ui/toolkit/ImageButton.h"
#include "ui/toolkit/TabButton.h"
#include "ui/toolkit/ToolTipWnd.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

// The sound manager's 2D play as the buttons call it (engine/sound/SoundManager.h), recorded as
// list * 1000 + index; a loop would add 100000.
namespace {
std::vector<int> s_pictureButtonSounds;
}  // namespace
int PlaySound2D(int nList, int nIndex, bool bLoop) {
    s_pictureButtonSounds.push_back(nList * 1000 + nIndex + (bLoop ? 100000 : 0));
    return 0;
}

namespace {

using toolkit_test::MouseAt;

// A parent that records its children's notifications as (kind, id).
class CButtonParent : public CGUIWindow {
public:
    int OnCommand(int nKind, int nId, int, int) override {
        commands.push_back({nKind, nId});
        return 0;
    }
    std::vector<std::pair<int, int>> commands;
};

constexpr const char* kPictureAtlas = "UI/Temp/Buttons.dds";
// One column of pictures: normal, hover, pressed, disabled, 100 x 30 each.
constexpr int kPictureRows[4] = {0, 30, 60, 90};

class PictureButtonTest : public toolkit_test::ManagerResetTest {
protected:
    void SetUp() override {
        ManagerResetTest::SetUp();
        s_pictureButtonSounds.clear();
        (void)g_ToolTipWnd.SetState(0);
        toolkit_test::MakeWindow(m_parent, 0, 0, 400, 300);
    }
    void TearDown() override {
        (void)g_ToolTipWnd.SetState(0);
        ManagerResetTest::TearDown();
    }
    // The button at (10, 10) to (110, 40) of the parent, with the pictures and a tooltip.
    void MakeButton(CPictureButton& button, int nId, const char* szToolTip = "Tip") {
        for (int i = 0; i < 4; ++i) button.SetPicture(i, kPictureAtlas, 200, kPictureRows[i], 100, 30);
        CRectangle rc(10, 10, 110, 40);
        ASSERT_EQ(button.Create("Press", 0, &rc, &m_parent, nId, nullptr), 1);
        button.SetToolTipText(szToolTip);
    }
    static float PictureV(const CGUIWindow& w) { return w.GetUV().m_fTopLeftV; }

    CButtonParent m_parent;
};

CRectangle ToolTipRect() {
    CRectangle rc;
    (void)g_ToolTipWnd.GetRect(&rc);
    return rc;
}

struct ButtonStep {
    UINT msg;
    int x, y;
    int nResult;
    int nState;
    std::vector<int> sounds;                 // the sounds this message played
    std::vector<std::pair<int, int>> clicks;  // the notifications this message sent
    int nTipX;                               // the tooltip's left edge when shown for the button, -1 hidden
    const char* what;
};

void RunButtonSteps(CPictureButton& button, CButtonParent& parent, const std::vector<ButtonStep>& steps) {
    for (const ButtonStep& s : steps) {
        s_pictureButtonSounds.clear();
        parent.commands.clear();
        EXPECT_EQ(button.MsgProc(s.msg, 0, MouseAt(s.x, s.y)), s.nResult) << s.what;
        EXPECT_EQ(button.GetButtonState(), s.nState) << s.what;
        EXPECT_EQ(s_pictureButtonSounds, s.sounds) << s.what;
        EXPECT_EQ(parent.commands, s.clicks) << s.what;
        if (s.nTipX < 0) {
            EXPECT_EQ(g_ToolTipWnd.GetOwner(), nullptr) << s.what;
            continue;
        }
        EXPECT_EQ(g_ToolTipWnd.GetOwner(), &button) << s.what;
        EXPECT_EQ(g_ToolTipWnd.GetState(), 5) << s.what;
        EXPECT_STREQ(g_ToolTipWnd.GetToolTipText(), button.GetToolTipText()) << s.what;
        EXPECT_EQ(ToolTipRect().left, s.nTipX) << s.what;
        EXPECT_EQ(ToolTipRect().top, s.y + 16) << s.what;
    }
}

constexpr int kClick = 16, kDoubleClick = 0x10000010, kHover = 121, kPress = 122;

TEST_F(PictureButtonTest, AnImageButtonHoversPressesAndClicksWithSoundsAndTooltip) {
    CImageButton button;
    ASSERT_NO_FATAL_FAILURE(MakeButton(button, 301));
    const std::vector<ButtonStep> steps = {
        {WM_MOUSEMOVE, 50, 20, 1, 1, {kHover}, {}, 50, "in: hover sound once, tooltip below the pointer"},
        {WM_MOUSEMOVE, 60, 25, 1, 1, {}, {}, 60, "the tooltip follows, no sound again"},
        {WM_LBUTTONDOWN, 60, 25, 2, 2, {kPress}, {}, -1, "press: sound, tooltip hidden"},
        {WM_MOUSEMOVE, 200, 200, 0, 0, {}, {}, -1, "out while pressed: back to normal"},
        {WM_LBUTTONUP, 200, 200, 0, 0, {}, {}, -1, "so the release does not click"},
        {WM_MOUSEMOVE, 50, 20, 1, 1, {kHover}, {}, 50, "in again"},
        {WM_LBUTTONDOWN, 50, 20, 2, 2, {kPress}, {}, -1, "press"},
        {WM_LBUTTONUP, 50, 20, 0, 1, {}, {{kClick, 301}}, -1, "release inside: one click"},
        {WM_LBUTTONDBLCLK, 50, 20, 1, 1, {}, {{kDoubleClick, 301}}, -1, "double click"},
        {WM_LBUTTONUP, 50, 20, 0, 1, {}, {}, -1, "the release after it does not click"},
        {WM_LBUTTONDOWN, 300, 200, 0, 1, {}, {}, -1, "a press outside is not the button's"},
        {WM_MOUSEMOVE, 300, 200, 0, 0, {}, {}, -1, "out"},
    };
    RunButtonSteps(button, m_parent, steps);
}

TEST_F(PictureButtonTest, ATabActsOnThePressKeepsItsSelectionAndIgnoresEverythingWhenLocked) {
    CTabButton tab;
    ASSERT_NO_FATAL_FAILURE(MakeButton(tab, 255));
    const std::vector<ButtonStep> steps = {
        {WM_MOUSEMOVE, 50, 20, 1, 0, {}, {}, 50, "in: the tooltip, no state change, no sound"},
        {WM_MOUSEMOVE, 70, 20, 1, 0, {}, {}, 70, "every move shows it anew"},
        {WM_LBUTTONDOWN, 70, 20, 2, 2, {}, {{kClick, 255}}, 70, "press: selected and told once"},
        {WM_LBUTTONUP, 70, 20, 0, 2, {}, {}, 70, "the release does nothing"},
        {WM_MOUSEMOVE, 300, 200, 0, 2, {}, {}, -1, "out: stays selected, tooltip hidden"},
    };
    RunButtonSteps(tab, m_parent, steps);

    (void)tab.SetButtonState(0);
    RunButtonSteps(tab, m_parent, {{WM_MOUSEMOVE, 50, 20, 1, 0, {}, {}, 50, "in"},
                                   {WM_MOUSEMOVE, 300, 200, 0, 0, {}, {}, -1, "out: normal again"}});

    tab.SetLocked(true);
    const std::vector<ButtonStep> locked = {
        {WM_MOUSEMOVE, 50, 20, 1, 0, {}, {}, -1, "locked: no tooltip"},
        {WM_LBUTTONDOWN, 50, 20, 1, 0, {}, {}, -1, "locked: no press"},
    };
    RunButtonSteps(tab, m_parent, locked);

    tab.SetLocked(false);
    (void)tab.SetButtonState(3);
    RunButtonSteps(tab, m_parent, {{WM_LBUTTONDOWN, 50, 20, 1, 3, {}, {}, -1, "state 3 takes no press"}});
}

// The pictures by state, a disabled button's state changes and enabling it again.
TEST_F(PictureButtonTest, PicturesFollowTheStateAndEnablingShowsTheNormalOneAtOnce) {
    CImageButton image;
    CTabButton tab;
    ASSERT_NO_FATAL_FAILURE(MakeButton(image, 1));
    ASSERT_NO_FATAL_FAILURE(MakeButton(tab, 2));
    for (CPictureButton* pButton : {static_cast<CPictureButton*>(&image), static_cast<CPictureButton*>(&tab)}) {
        // Create shows the normal picture: u from 200 to 300 of 512, v from 0.
        EXPECT_FLOAT_EQ(pButton->GetUV().m_fTopLeftU, 200.0f / 512.0f);
        EXPECT_FLOAT_EQ(pButton->GetUV().m_fBottomRightU, 300.0f / 512.0f);
        EXPECT_FLOAT_EQ(pButton->GetUV().m_fBottomRightV, 30.0f / 512.0f);
        for (int nState : {2, 1, 3, 0}) {
            EXPECT_EQ(pButton->SetButtonState(nState), 1);
            EXPECT_EQ(pButton->SetButtonState(nState), 0) << "the current state";
            EXPECT_FLOAT_EQ(PictureV(*pButton), kPictureRows[nState] / 512.0f) << nState;
        }
        EXPECT_EQ(pButton->SetButtonState(7), 1) << "above 3: stored";
        EXPECT_EQ(pButton->GetButtonState(), 7);
        EXPECT_FLOAT_EQ(PictureV(*pButton), 0.0f) << "the picture stays";

        EXPECT_EQ(pButton->Enable(0), 0);
        EXPECT_EQ(pButton->GetButtonState(), 3);
        EXPECT_FLOAT_EQ(PictureV(*pButton), 90.0f / 512.0f);
        EXPECT_EQ(pButton->SetButtonState(1), 0) << "disabled";
        EXPECT_EQ(pButton->GetButtonState(), 3);
        EXPECT_EQ(pButton->MsgProc(WM_MOUSEMOVE, 0, MouseAt(50, 20)), 1);
        EXPECT_TRUE(s_pictureButtonSounds.empty());
        EXPECT_EQ(pButton->Enable(1), 1);
        EXPECT_EQ(pButton->GetButtonState(), 0);
        EXPECT_FLOAT_EQ(PictureV(*pButton), 0.0f) << "the normal picture at once";
    }
    // The tab's texture reload returns it to state 0; the image button's keeps its state.
    (void)tab.SetButtonState(2);
    (void)image.SetButtonState(2);
    (void)tab.LoadTextures(nullptr);
    (void)image.LoadTextures(nullptr);
    EXPECT_EQ(tab.GetButtonState(), 0);
    EXPECT_EQ(image.GetButtonState(), 2);
    EXPECT_FLOAT_EQ(PictureV(image), 0.0f) << "the normal picture is loaded again";
}

TEST_F(PictureButtonTest, HidingOrDeletingAButtonHidesItsTooltip) {
    CImageButton shown, other;
    ASSERT_NO_FATAL_FAILURE(MakeButton(shown, 1));
    ASSERT_NO_FATAL_FAILURE(MakeButton(other, 2));
    (void)shown.MsgProc(WM_MOUSEMOVE, 0, MouseAt(50, 20));
    ASSERT_EQ(g_ToolTipWnd.GetOwner(), &shown);
    (void)other.SetState(0);
    EXPECT_EQ(g_ToolTipWnd.GetOwner(), &shown) << "another button's hiding leaves it";
    (void)shown.SetState(0);
    EXPECT_EQ(g_ToolTipWnd.GetOwner(), nullptr);
    EXPECT_EQ(g_ToolTipWnd.GetState(), 0);
    EXPECT_STREQ(g_ToolTipWnd.GetToolTipText(), "");

    {
        CImageButton shortLived;
        ASSERT_NO_FATAL_FAILURE(MakeButton(shortLived, 3));
        (void)shortLived.MsgProc(WM_MOUSEMOVE, 0, MouseAt(50, 20));
        ASSERT_EQ(g_ToolTipWnd.GetOwner(), &shortLived);
    }
    EXPECT_EQ(g_ToolTipWnd.GetOwner(), nullptr) << "no owner outlives its button";

    // Without a tooltip text the pointer shows nothing.
    CImageButton silent;
    ASSERT_NO_FATAL_FAILURE(MakeButton(silent, 4, ""));
    (void)silent.MsgProc(WM_MOUSEMOVE, 0, MouseAt(50, 20));
    EXPECT_EQ(g_ToolTipWnd.GetOwner(), nullptr);
    EXPECT_EQ(silent.GetButtonState(), 1);
}

// A button whose owner mark the test reads.
class CMarkedButton : public CImageButton {
public:
    using CPictureButton::OwnsToolTip;
};

// The program's tooltip is a static like the screens' buttons, and at exit it may die first: a
// button that showed it and goes afterwards must not reach it. The tooltip is destroyed here and
// made anew in its place, as the next start of the program would have it.
TEST_F(PictureButtonTest, AButtonThatOutlivesTheTooltipWindowLeavesItAlone) {
    auto pShown = std::make_unique<CMarkedButton>();
    auto pOther = std::make_unique<CMarkedButton>();
    ASSERT_NO_FATAL_FAILURE(MakeButton(*pShown, 1));
    ASSERT_NO_FATAL_FAILURE(MakeButton(*pOther, 2));
    (void)pShown->MsgProc(WM_MOUSEMOVE, 0, MouseAt(50, 20));
    ASSERT_EQ(g_ToolTipWnd.GetOwner(), pShown.get());
    EXPECT_TRUE(pShown->OwnsToolTip());
    EXPECT_FALSE(pOther->OwnsToolTip());

    g_ToolTipWnd.~CToolTipWnd();
    EXPECT_FALSE(pShown->OwnsToolTip()) << "the tooltip let its owner go as it went";
    // With the tooltip gone, neither button's destruction may touch it (the address-sanitizer
    // build's dynamic-type check stops the program at such a call).
    pShown.reset();
    pOther.reset();
    new (&g_ToolTipWnd) CToolTipWnd();
    EXPECT_EQ(g_ToolTipWnd.GetOwner(), nullptr);
}

TEST_F(PictureButtonTest, TooltipTextsAreCutAt511Bytes) {
    CImageButton button;
    const std::string strLong(700, 'x');
    button.SetToolTipText(strLong.c_str());
    EXPECT_EQ(std::string(button.GetToolTipText()), strLong.substr(0, 511));
    button.SetToolTipText(nullptr);
    EXPECT_STREQ(button.GetToolTipText(), "");
}

}  // namespace
