#pragma once
// The per-user cache of an installation: where files go that the installation's own folders
// cannot take (an installation the player cannot write to, in a system folder or on a shared
// disk). The folder is $XDG_CACHE_HOME/korvane/<installation>, else ~/.cache/korvane/<installation>,
// where <installation> is the last name of the installation root's canonical path, a '-' and 16
// hex digits of the whole canonical path: one subfolder per installation, never shared by two.
#include <string>

namespace platform::fs {

struct CUserCacheFolder {
    std::string korvane;       // native path of the korvane folder
    std::string installation;  // native path of the installation's subfolder in it
    // Native path of this process's folder in the installation's ("p" and the process id): two
    // programs of one installation never write or delete each other's files.
    std::string process;
};

// Names the cache folder of the installation at szInstallRoot (a Windows path); nothing is
// created. False, with out untouched, when the root does not exist or neither XDG_CACHE_HOME nor
// a home folder names a cache (XDG_CACHE_HOME counts only as an absolute path). Any thread.
[[nodiscard]] bool InstallationCacheFolder(const char* szInstallRoot, CUserCacheFolder& out);

}  // namespace platform::fs
