/*
 * Checks message boxes without showing one: a recorder on the stack collects the thread, caption,
 * text and type of each call and supplies the answer. Boxes are raised from the main thread and
 * from a worker, then without a recorder. The choice of default button is tested separately as a
 * plain function of the type bits.
 */
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/win32/MessageBox.h>
#include <kv/win32/Thread.h>

#include <gtest/gtest.h>

namespace {

struct CBoxCall {
    DWORD dwThreadId = 0;
    int nResult = 0;
};

// Fills the caller's struct without a lock, because the test reads it only after waiting for the
// thread to end.
unsigned ShowFromWorker(void* p) {
    auto* pCall = static_cast<CBoxCall*>(p);
    pCall->dwThreadId = GetCurrentThreadId();
    pCall->nResult = MessageBoxA(nullptr, "worker text", "Worker", MB_OK | MB_ICONWARNING);
    return 0;
}

}  // namespace

TEST(PlatformMessageBox, MainAndWorkerBoxesAreRecorded) {
    platform::testing::MessageBoxRecorder recorder;
    EXPECT_EQ(MessageBoxA(nullptr, "main text", "Main", MB_ICONERROR), IDOK);

    CBoxCall call;
    const HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ShowFromWorker, &call, 0, nullptr));
    ASSERT_NE(h, nullptr);
    // The worker writes into call on this stack, so the wait must come before the results are
    // read.
    ASSERT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(call.nResult, IDOK);

    const auto entries = recorder.Entries();
    // The order is certain, since the main box returned before the worker was started.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].dwThreadId, GetCurrentThreadId());
    EXPECT_EQ(entries[0].caption, "Main");
    EXPECT_EQ(entries[0].text, "main text");
    EXPECT_EQ(entries[0].uType, MB_ICONERROR);
    EXPECT_EQ(entries[1].dwThreadId, call.dwThreadId);
    EXPECT_NE(entries[1].dwThreadId, entries[0].dwThreadId);
    EXPECT_EQ(entries[1].caption, "Worker");
    EXPECT_EQ(entries[1].text, "worker text");
}

TEST(PlatformMessageBox, NullTextsAndChosenAnswers) {
    platform::testing::MessageBoxRecorder recorder;
    // The default button of MB_YESNO is Yes, so getting IDNO proves the answer came from here.
    recorder.SetAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_YESNO), IDNO);
    const auto entries = recorder.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].caption, "Error");  // the Windows caption for a null one
    EXPECT_EQ(entries[0].text, "");
}

TEST(PlatformMessageBox, TestRunsAnswerAtOnceWithoutARecorder) {
    // KV_MESSAGEBOX=record in every test's environment: no box, no wait, IDOK.
    EXPECT_EQ(MessageBoxA(nullptr, "nobody sees this", "Test", MB_YESNO | MB_DEFBUTTON2), IDOK);
}

// MB_DEFBUTTON2 picks the second button of the type: for MB_YESNO that is No, for MB_OKCANCEL it
// is Cancel.
TEST(PlatformMessageBox, DefaultButtonOfEachBoxType) {
    struct Case {
        UINT uType;
        int nAnswer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
        {MB_RETRYCANCEL, IDRETRY},
        {0x0000000Fu, IDOK},  // unknown type
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::DefaultMessageBoxButton(c.uType), c.nAnswer) << std::hex << c.uType;
}
