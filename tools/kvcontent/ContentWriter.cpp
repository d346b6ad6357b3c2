/*
 * Turns the command line into one of several writing jobs and reports the result as text and an
 * exit status. For the whole installation the row table is built and checked before the first
 * folder is made, then split: loose rows are written as they come, packed rows are gathered by
 * pack path and written afterwards through staged temporary files. The seeds job walks the same
 * table but writes each chosen row loose. A failure travels up as false with its text in strError,
 * and the first one ends the job.
 */
#include "tools/kvcontent/ContentWriter.h"

#include "engine/testing/PackWriter.h"
#include "tools/kvcontent/ContentDialogArt.h"
#include "tools/kvcontent/ContentPatchSet.h"
#include "tools/kvcontent/ContentTree.h"
#include "tools/kvcontent/formats/FileOutput.h"

#include <kv/fs/FileOps.h>
#include <kv/fs/Path.h>

#include <algorithm>
#include <map>

namespace kvcontent {
namespace {

// Strips trailing line ends so the message fits inside a one-line error: "disk full\r\n" becomes
// "disk full". szMessage must not be null, because a std::string is built from it.
std::string Trimmed(const char* szMessage) {
    std::string text(szMessage);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Splits at the last backslash only: "C:\out\Texture\a.tga" gives "C:\out\Texture", and a path
// without a backslash gives an empty string. WriteLoose joins with a backslash after the root, so
// its result there is never shorter than the root.
std::string ParentOf(const std::string& strPath) {
    const std::size_t nAt = strPath.find_last_of('\\');
    return nAt == std::string::npos ? std::string() : strPath.substr(0, nAt);
}

// The staged copies of one pack's entries; deleted with the object, whatever happened.
class CStaging {
public:
    explicit CStaging(std::string strFolder) : m_strFolder(std::move(strFolder)) {}
    ~CStaging() {
        // The files go before the folder, since RemoveDirectoryA removes only an empty one.
        // Results are dropped because a destructor has no way to report them.
        for (const std::string& strFile : m_files) (void)DeleteFileA(strFile.c_str());
        if (m_bCreated) (void)RemoveDirectoryA(m_strFolder.c_str());
    }
    // A copy would delete the same staged files when it died, perhaps while the other object still
    // needed them.
    CStaging(const CStaging&) = delete;
    CStaging& operator=(const CStaging&) = delete;

    // Writes bytes as the next staged file and returns its path in strPath.
    [[nodiscard]] bool Stage(const std::string& bytes, std::string& strPath, std::string& strError) {
        // The folder is made with the first staged file, so an object that stages nothing leaves
        // the disk alone.
        if (!m_bCreated) {
            if (!formats::CreateFolderTree(m_strFolder, strError)) return false;
            m_bCreated = true;
        }
        // Numbered names ("0.bin", "1.bin") stay unique and valid as file names whatever the entry
        // is called inside the pack.
        strPath = m_strFolder + "\\" + std::to_string(m_files.size()) + ".bin";
        if (!formats::WriteFileBytes(strPath, bytes, strError)) return false;
        // Recorded only after a successful write: the list's length gives the next number, and its
        // contents are what the destructor deletes.
        m_files.push_back(strPath);
        return true;
    }

private:
    std::string m_strFolder;
    std::vector<std::string> m_files;
    bool m_bCreated = false;
};

// A row's make function reports only true or false, so the error text is put together here from
// the row's path.
bool Make(const CContentRow& row, std::string& bytes, std::string& strError) {
    if (row.make(bytes)) return true;
    strError = "cannot make the bytes of " + row.Path();
    return false;
}

// strWinRoot without its trailing separators, created; false with strError when it cannot be.
bool MakeRoot(const std::string& strWinRoot, std::string& strRoot, std::string& strError) {
    // The loop stops at one character, so a lone "\" survives as a root, while "out\/" is cut to
    // "out". Only an empty argument can reach the "no folder given" error.
    strRoot = strWinRoot;
    while (strRoot.size() > 1 && (strRoot.back() == '\\' || strRoot.back() == '/')) strRoot.pop_back();
    if (strRoot.empty()) {
        strError = "no folder given";
        return false;
    }
    return formats::CreateFolderTree(strRoot, strError);
}

// The row's bytes as the loose file strRoot\<folder>\<name>.
bool WriteLoose(const std::string& strRoot, const CContentRow& row, std::string& strError) {
    std::string bytes;
    const std::string strPath = strRoot + "\\" + row.Path();
    // The order matters: the bytes are made first, so a row that cannot be made leaves neither a
    // new folder nor a half-written file.
    return Make(row, bytes, strError) && formats::CreateFolderTree(ParentOf(strPath), strError) &&
           formats::WriteFileBytes(strPath, bytes, strError);
}

bool WritePackOf(const std::string& strRoot, const std::string& strPackPath,
                 std::vector<const CContentRow*> rows, std::string& strError) {
    // Entries in name order, whatever order the rows came in.
    std::sort(rows.begin(), rows.end(),
              [](const CContentRow* a, const CContentRow* b) { return a->strName < b->strName; });
    // Must outlive the WritePack call below, which works from the staged files; they are deleted
    // on each return path. All packs use this same folder name, so they have to be written one
    // after another.
    CStaging staging(strRoot + "\\~kvcontent.tmp");
    std::vector<formats::PackSource> sources;
    for (const CContentRow* pRow : rows) {
        std::string bytes, strStaged;
        if (!Make(*pRow, bytes, strError) || !staging.Stage(bytes, strStaged, strError)) return false;
        // Pairs the numbered temporary file with the name the entry carries in the pack.
        sources.push_back({strStaged, pRow->strName});
    }
    const std::string strPack = strRoot + "\\" + strPackPath;
    const CError result = formats::WritePack(strPack.c_str(), sources, formats::kDefaultPackBlockSize);
    if (result != CError::Success()) {
        strError = "cannot write " + strPack + ": " + Trimmed(result.m_szMessage);
        return false;
    }
    return true;
}

}  // namespace

bool WriteContentTree(const std::string& strWinRoot, std::string& strError, int* pnFiles) {
    // Has to stay alive and unchanged to the end of the function, because the pack lists below
    // hold pointers into it.
    const std::vector<CContentRow> rows = BuildContentTree();
    std::string strProblem;
    if (!CheckContentTree(rows, strProblem)) {
        strError = "the content table breaks a placement rule: " + strProblem;
        return false;
    }
    std::string strRoot;
    if (!MakeRoot(strWinRoot, strRoot, strError)) return false;
    // Made up front for all data folders, so those that no row fills exist too.
    for (const std::string& strFolder : DataFolderNames())
        if (!formats::CreateFolderTree(strRoot + "\\" + strFolder, strError)) return false;

    int nFiles = 0;
    std::map<std::string, std::vector<const CContentRow*>> packs;  // sorted by pack path
    for (const CContentRow& row : rows) {
        if (row.IsPacked()) {
            packs[row.PackPath()].push_back(&row);
            continue;
        }
        if (!WriteLoose(strRoot, row, strError)) return false;
        ++nFiles;
    }
    for (const auto& [strPackPath, packRows] : packs) {
        if (!WritePackOf(strRoot, strPackPath, packRows, strError)) return false;
        ++nFiles;
    }
    // Set only on full success; after a failure the caller's number is untouched.
    if (pnFiles) *pnFiles = nFiles;
    return true;
}

bool WriteContentSeeds(const std::string& strWinDir, const std::vector<EContentRole>& roles,
                       std::string& strError, int* pnFiles) {
    std::string strRoot;
    if (!MakeRoot(strWinDir, strRoot, strError)) return false;
    int nFiles = 0;
    for (const CContentRow& row : BuildContentTree()) {
        // Tests the role alone and never asks whether the row is packed. A role named twice still
        // writes its rows once, and an empty list writes no files but succeeds.
        if (std::find(roles.begin(), roles.end(), row.eRole) == roles.end()) continue;
        if (!WriteLoose(strRoot, row, strError)) return false;
        ++nFiles;
    }
    if (pnFiles) *pnFiles = nFiles;
    return true;
}

namespace {

// Returns the bad-command-line status, so a caller can print the text and leave in one statement.
int Usage(std::string& err) {
    err +=
        "usage: kvcontent DIR\n"
        "       kvcontent --seeds ROLE[,ROLE...] DIR\n"
        "       kvcontent --patch-set DIR\n"
        "       kvcontent --dialog-art [launcher] DIR\n"
        "writes the generated demo installation into DIR (created when missing), with --seeds\n"
        "only the files of those roles, each loose, with --patch-set the demo patch set that a\n"
        "patch server publishes for it, or with --dialog-art the updater's pictures and sound (the\n"
        "launcher's pictures with \"launcher\")\n";
    return 2;
}

// The native or relative folder argument as a Windows path.
std::string WindowsFolder(const std::string& strArg) {
    // Only a leading '/' marks a native path; "out/demo" passes through unchanged, as does an
    // empty string, whose [0] is the terminator.
    return strArg[0] == '/' ? platform::fs::NativeToWindows(strArg) : strArg;
}

int RunSeeds(const std::string& strRoles, const std::string& strDir, std::string& out, std::string& err) {
    std::vector<EContentRole> roles;
    // With "Wave,ShaderFile" the pieces are 0 to 4 and 5 to 15, then nStart is 16 and the loop
    // ends. The min turns "no more commas" into the string's end, and "<=" means that the empty
    // piece after a trailing comma is looked up too.
    for (std::size_t nStart = 0; nStart <= strRoles.size();) {
        const std::size_t nEnd = std::min(strRoles.find(',', nStart), strRoles.size());
        EContentRole eRole{};
        // Every name is resolved before anything is written, so a misspelt role ends the run with
        // status 2 and no files.
        if (!FindContentRole(strRoles.substr(nStart, nEnd - nStart), eRole)) {
            err += "kvcontent: no role \"" + strRoles.substr(nStart, nEnd - nStart) + "\"\n";
            return 2;
        }
        roles.push_back(eRole);
        nStart = nEnd + 1;
    }
    std::string strError;
    int nFiles = 0;
    if (!WriteContentSeeds(WindowsFolder(strDir), roles, strError, &nFiles)) {
        err += "kvcontent: " + strError + "\n";
        return 1;
    }
    out += "kvcontent: wrote " + std::to_string(nFiles) + " seed files into " + strDir + "\n";
    return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::string& out, std::string& err) {
    // Each option is matched together with its exact argument count. A malformed call such as
    // "--seeds Wave" matches none of these tests and falls through to the usage text further down.
    if (args.size() == 3 && args[0] == "--seeds" && !args[1].empty() && !args[2].empty())
        return RunSeeds(args[1], args[2], out, err);
    if (args.size() == 2 && args[0] == "--patch-set" && !args[1].empty()) {
        std::string strError;
        int nFiles = 0;
        if (!WritePatchSet(WindowsFolder(args[1]), strError, &nFiles)) {
            err += "kvcontent: " + strError + "\n";
            return 1;
        }
        out += "kvcontent: wrote the patch set's " + std::to_string(nFiles) + " files into " + args[1] + "\n";
        return 0;
    }
    // The word counts as a program choice only with a folder after it: "--dialog-art launcher" has
    // two arguments and writes the updater's art into a folder named "launcher".
    const bool bLauncherArt = args.size() == 3 && args[0] == "--dialog-art" && args[1] == "launcher";
    if (((args.size() == 2 && args[0] == "--dialog-art") || bLauncherArt) && !args.back().empty()) {
        std::string strError;
        int nFiles = 0;
        const EDialogArt program = bLauncherArt ? EDialogArt::Launcher : EDialogArt::Updater;
        if (!WriteDialogArt(WindowsFolder(args.back()), strError, &nFiles, program)) {
            err += "kvcontent: " + strError + "\n";
            return 1;
        }
        out += std::string("kvcontent: wrote the ") + (bLauncherArt ? "launcher's " : "updater's ") +
               std::to_string(nFiles) + " pictures and sounds into " + args.back() + "\n";
        return 0;
    }
    // A leading '-' is refused, so a mistyped or incomplete option is not taken for a folder name.
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return Usage(err);
    // A native absolute path maps to Z:; a relative one is the same relative Windows path.
    const std::string strWinRoot = WindowsFolder(args[0]);
    std::string strError;
    int nFiles = 0;
    if (!WriteContentTree(strWinRoot, strError, &nFiles)) {
        err += "kvcontent: " + strError + "\n";
        // Files written before the failure stay on disk, so the user is told that the folder holds
        // only part of the tree.
        err += "kvcontent: the installation in " + args[0] + " is incomplete\n";
        return 1;
    }
    out += "kvcontent: wrote " + std::to_string(nFiles) + " files into " + args[0] + "\n";
    return 0;
}

}  // namespace kvcontent
