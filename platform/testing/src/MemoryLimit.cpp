/*
 * Caps the address space of the running process at its present size plus a given allowance, so
 * that a test can make large allocations fail.
 */
#include <kv/testing/MemoryLimit.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace platform::testing {

bool CanLimitAddressSpace() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Sanitizers reserve huge ranges of address space for their own records, so a cap would break
    // them.
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

bool LimitAddressSpace(std::size_t nExtraBytes) {
    if (!CanLimitAddressSpace()) return false;
    // The first field of statm is the whole virtual size in pages.
    FILE* pFile = std::fopen("/proc/self/statm", "r");
    if (pFile == nullptr) return false;
    unsigned long long nPages = 0;
    const bool bRead = std::fscanf(pFile, "%llu", &nPages) == 1;
    std::fclose(pFile);
    if (!bRead) return false;
    const long nPageBytes = sysconf(_SC_PAGESIZE);
    if (nPageBytes <= 0) return false;
    rlimit limit{};
    // With 25600 pages of 4096 bytes in use, the limit is 104857600 plus nExtraBytes.
    limit.rlim_cur = static_cast<rlim_t>(nPages * static_cast<unsigned long long>(nPageBytes) + nExtraBytes);
    // The hard limit drops too, so an unprivileged process cannot raise it again.
    limit.rlim_max = limit.rlim_cur;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace platform::testing
