/*
 * Checks reference counting under contention and the split of HRESULT values into success and
 * failure. The first test shares one object between threads and learns of its deletion through an
 * atomic counter that the destructor raises. The second runs a table of codes through the status
 * macros, then compares composed codes with their full numeric values.
 */
#include <kv/base/ComObject.h>
#include <kv/base/HResult.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class IThing : public platform::IUnknownLike {};

class CThing final : public platform::CComObject<IThing> {
public:
    explicit CThing(std::atomic<int>& nDeleted) : m_nDeleted(nDeleted) {}
    ~CThing() override { m_nDeleted.fetch_add(1); }

private:
    // Held by reference, so the counter must outlive the object; the test declares it before the
    // object is created.
    std::atomic<int>& m_nDeleted;
};

}  // namespace

TEST(PlatformComObject, LastReleaseFromAnyThreadDeletesOnce) {
    std::atomic<int> nDeleted{0};
    IThing* pThing = new CThing(nDeleted);
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    for (int i = 0; i < kThreads; ++i)
        pThing->AddRef();  // one reference per thread, released by that thread at its end
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([pThing] {
            for (int n = 0; n < kRounds; ++n) {
                pThing->AddRef();
                pThing->Release();
            }
            pThing->Release();
        });
    }
    for (std::thread& t : threads)
        t.join();
    // The object began with one reference and gained 8; the threads gave 8 back, so the test's own
    // reference still keeps it alive.
    EXPECT_EQ(nDeleted.load(), 0);
    EXPECT_EQ(pThing->Release(), 0u);
    EXPECT_EQ(nDeleted.load(), 1);
}

TEST(PlatformHResult, SeverityDecidesSuccess) {
    struct Case {
        HRESULT hr;
        bool bSucceeded;
    };
    const Case cases[] = {
        {S_OK, true},
        {S_FALSE, true},
        {E_FAIL, false},
        {E_OUTOFMEMORY, false},
        {MAKE_HRESULT(1, 0x876, 2156), false},  // a device error code: 0x8876086C
        {HRESULT_FROM_WIN32(0), true},
        {HRESULT_FROM_WIN32(5), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SUCCEEDED(c.hr), c.bSucceeded) << std::hex << c.hr;
        EXPECT_EQ(FAILED(c.hr), !c.bSucceeded) << std::hex << c.hr;
    }
    // Severity 1 sets bit 31, facility 0x876 goes to bits 16 and up, and 2156 is 0x86C in the low
    // half.
    EXPECT_EQ(static_cast<uint32_t>(MAKE_HRESULT(1, 0x876, 2156)), 0x8876086Cu);
    EXPECT_EQ(static_cast<uint32_t>(HRESULT_FROM_WIN32(5)), static_cast<uint32_t>(E_ACCESSDENIED));
    // E_INVALIDARG is 0x80070057, and its low 16 bits, 0x57, are 87.
    EXPECT_EQ(HRESULT_CODE(E_INVALIDARG), 87u);
}
