#pragma once
// The post-processing targets' stand-in for the loader's tests: it makes nothing and remembers the
// thread of each call. The record lives in this header, so a test that reads it does not pull the
// stand-in into a program that links the real chain.
#include <mutex>
#include <thread>
#include <vector>

namespace post_targets_fake {

struct CallingThreads {
    std::mutex mutex;
    std::vector<std::thread::id> threads;  // in call order
};
inline CallingThreads g_callingThreads;

}  // namespace post_targets_fake
