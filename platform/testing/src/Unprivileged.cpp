/*
 * Drops root for good, in the order groups, group id, user id, because the last step takes away
 * the right to the others.
 */
#include <kv/testing/Unprivileged.h>

#include <grp.h>
#include <unistd.h>

namespace platform::testing {

bool GiveUpRootRights() {
    if (geteuid() != 0) return true;
    const auto id = static_cast<uid_t>(kUnprivilegedId);
    return setgroups(0, nullptr) == 0 && setresgid(id, id, id) == 0 && setresuid(id, id, id) == 0 &&
           geteuid() == id;
}

}  // namespace platform::testing
