#pragma once
// A dialog of the window tests that runs a script while DoModal reads its messages: each step runs
// once nothing else waits in the queue (so the input a step injects has been handled before the
// next one), and the last step ends the dialog.
#include <kv/mfc/Afx.h>
#include <kv/testing/SdlEventInjector.h>

#include <functional>
#include <vector>

namespace kvtest {

constexpr UINT kScriptStepMsg = WM_APP + 50;
constexpr int kScriptRanOut = -99;

class CScriptedDialog : public CDialog {
public:
    using Step = std::function<void(CScriptedDialog&)>;
    explicit CScriptedDialog(UINT nIDTemplate) : CDialog(nIDTemplate) {}

    std::vector<Step> m_steps;
    std::size_t m_nStep = 0;
    bool m_bScriptEnded = false;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_nStep = 0;
        m_bScriptEnded = false;
        PostMessage(kScriptStepMsg);
        return TRUE;
    }
    void EndScript(int nResult) {
        m_bScriptEnded = true;
        EndDialog(nResult);
    }
    [[nodiscard]] bool IsEnded() const { return m_bScriptEnded; }
    platform::testing::SdlEventInjector Input() { return platform::testing::SdlEventInjector(m_hWnd); }

protected:
    void OnOK() override {
        m_bScriptEnded = true;
        CDialog::OnOK();
    }
    void OnCancel() override {
        m_bScriptEnded = true;
        CDialog::OnCancel();
    }
    afx_msg LRESULT OnScriptStep(WPARAM, LPARAM) {
        // What the last step caused (input, the messages handlers posted, paints) is handled first,
        // as DoModal's own loop would.
        MSG waiting;
        while (!IsEnded() && ::PeekMessageA(&waiting, nullptr, 0, 0, PM_REMOVE)) {
            if (waiting.message == WM_QUIT) break;
            if (!PreTranslateMessage(&waiting)) {
                ::TranslateMessage(&waiting);
                ::DispatchMessageA(&waiting);
            }
        }
        if (IsEnded()) return 0;
        if (m_nStep < m_steps.size()) {
            m_steps[m_nStep++](*this);
            PostMessage(kScriptStepMsg);
        } else {
            EndDialog(kScriptRanOut);  // a script that forgot to end must not hang the test
        }
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

}  // namespace kvtest
