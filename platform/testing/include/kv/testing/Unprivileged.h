#pragma once
// Lets a test see the system as a player without special rights: inside a child process (a death
// test), root gives up its rights for those of the unprivileged "nobody" user, so a folder without
// write permission is really read-only to it. An ordinary user is left as it is.

namespace platform::testing {

// The user id the child runs as once root has given up its rights.
constexpr unsigned kUnprivilegedId = 65534;

// For a child process only: nothing gives the rights back. True when the process now runs without
// root's rights (or never had them); false when root could not give them up.
[[nodiscard]] bool GiveUpRootRights();

}  // namespace platform::testing
