#pragma once
// The demo patch set: what a patch server publishes for the demo installation, written into a
// folder that kvpatchserver serves. Its "vs.zip" is the server's version file; the archives hold
// small text notes below Data\PatchNotes\ that name their step, so a run replaces no program.
#include <string>
#include <vector>

namespace kvcontent {

struct CPatchSetFile {
    std::string strName;  // the file's name on the server
    std::string bytes;
};

// The files in the order a run from the demo installation's "version.cfg" (Format 1, Launcher 1,
// Updater 1, Client 1) fetches them: "vs.zip" (Format 1, Launcher 2, Updater 2, Client 3, Sub 1,
// Option 2), "updater.zip" (the launcher's step), then the updater's: "optpatch.zip" (with
// "vs.tmp" at Client 2), "PF_1_2.zip", "Sub1.zip", "launcher.zip".
[[nodiscard]] std::vector<CPatchSetFile> BuildPatchSet();

// Writes every file of BuildPatchSet into strWinDir (created when missing), replacing files of the
// same name and touching nothing else. False with strError naming the path and the reason.
[[nodiscard]] bool WritePatchSet(const std::string& strWinDir, std::string& strError, int* pnFiles = nullptr);
// Writes the files into strWinDir (created when missing), replacing files of the same name and
// touching nothing else. False with strError naming the path and the reason.
[[nodiscard]] bool WriteNamedFiles(const std::string& strWinDir, const std::vector<CPatchSetFile>& files,
                                   std::string& strError, int* pnFiles = nullptr);

}  // namespace kvcontent
