/*
 * Builds a small set of patch files in memory, version texts and zip archives, and writes them
 * into one folder. WritePatchSet hands the built list to WriteNamedFiles, which takes other lists
 * as well and writes them in list order.
 */
#include "tools/kvcontent/ContentPatchSet.h"

#include "patcher/testing/ZipWriter.h"
#include "tools/kvcontent/formats/FileOutput.h"
#include "tools/kvcontent/formats/VersionFileWriter.h"

namespace kvcontent {

namespace {

// An archive holding the note of one step, deflated as the patch tools pack it.
std::string PatchNotesArchive(const std::string& strStep,
                              std::vector<patcher::testing::ZipEntrySpec> more = {}) {
    std::vector<patcher::testing::ZipEntrySpec> entries;
    entries.push_back(patcher::testing::DeflatedZipEntry(
        "Data\\PatchNotes\\" + strStep + ".txt",
        "Korvane demo patch: the " + strStep + " step was applied to this installation.\r\n"));
    // The extra entries follow the note; they can be moved from because the vector was passed by
    // value.
    for (auto& entry : more) entries.push_back(std::move(entry));
    return patcher::testing::WriteZip(entries);
}

formats::CVersionNumbers PatchSetNumbers(uint16_t nLauncher, uint16_t nUpdater, uint16_t nClient,
                                         uint16_t nSub, uint16_t nOption) {
    formats::CVersionNumbers numbers;
    numbers.nFormat = 1;
    numbers.nLauncher = nLauncher;
    numbers.nUpdater = nUpdater;
    numbers.nClient = nClient;
    numbers.nSub = nSub;
    numbers.nOption = nOption;
    return numbers;
}

}  // namespace

std::vector<CPatchSetFile> BuildPatchSet() {
    // This inner version text stays behind the 2, 2, 3, 1, 2 that vs.zip announces, so steps
    // remain after optpatch.zip. It is stored while the note beside it is deflated, so that
    // archive mixes both methods.
    const std::string vsTmp = formats::WriteVersionText(PatchSetNumbers(1, 1, 2, 0, 0));
    return {
        {"vs.zip", formats::WriteVersionText(PatchSetNumbers(2, 2, 3, 1, 2))},
        {"updater.zip", PatchNotesArchive("updater")},
        {"optpatch.zip", PatchNotesArchive("optpatch", {patcher::testing::StoredZipEntry("vs.tmp", vsTmp)})},
        {"PF_1_2.zip", PatchNotesArchive("PF_1_2")},
        {"Sub1.zip", PatchNotesArchive("Sub1")},
        {"launcher.zip", PatchNotesArchive("launcher")},
    };
}

bool WritePatchSet(const std::string& strWinDir, std::string& strError, int* pnFiles) {
    return WriteNamedFiles(strWinDir, BuildPatchSet(), strError, pnFiles);
}

bool WriteNamedFiles(const std::string& strWinDir, const std::vector<CPatchSetFile>& files, std::string& strError,
                     int* pnFiles) {
    // Trailing separators go so that the join below adds exactly one: "out\/" becomes "out", then
    // "out\vs.zip".
    std::string strDir = strWinDir;
    while (strDir.size() > 1 && (strDir.back() == '\\' || strDir.back() == '/')) strDir.pop_back();
    // The loop keeps the last character, so only an empty argument ends here; without this test
    // the files would land in the current drive's root.
    if (strDir.empty()) {
        strError = "no folder given";
        return false;
    }
    if (!formats::CreateFolderTree(strDir, strError)) return false;
    int nFiles = 0;
    for (const CPatchSetFile& file : files) {
        // The first failure ends the run: files already written stay, and *pnFiles is left unset.
        if (!formats::WriteFileBytes(strDir + "\\" + file.strName, file.bytes, strError)) return false;
        ++nFiles;
    }
    if (pnFiles) *pnFiles = nFiles;
    return true;
}

}  // namespace kvcontent
