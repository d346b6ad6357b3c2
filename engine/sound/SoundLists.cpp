/*
 * Turns text list files into numbered tables of loaded waves that game code looks up by list and
 * index. LoadSoundList feeds the lines to HandleSoundListLine, which carries the current index,
 * radius and sound in a SoundListReader, so the effect of a path line depends on the lines before
 * it. LoadSoundData keeps one sound per name in state.loaded, which owns it, while the lists hold
 * plain pointers. That state sits in the sound manager, which must exist before a list is read.
 */
#include "engine/sound/SoundLists.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/sound/SoundData.h"
#include "engine/sound/SoundLog.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundState.h"

#include <kv/win32/MessageBox.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

struct ListFile {
    const char* szFile;
    int nFolder;
};
// The position in this table is the list number, so reordering the rows changes which file a
// caller's nList means. The folder serves both for opening the list and for describing its waves.
constexpr ListFile kListFiles[kSoundListCount] = {
    {"Effect.txt", 4}, {"Weapons.txt", 4}, {"Vehicle.txt", 4}, {"Ambient.txt", 4}, {"extra.txt", 7}};

constexpr int kLineSize = 1024;

// The cast keeps bytes above 127 from reaching isspace as negative values, which it does not
// accept.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The next word of szText (skipping blanks first) and where it ends.
std::string_view NextWord(const char*& szText) {
    while (*szText != '\0' && IsBlank(*szText)) ++szText;
    const char* szStart = szText;
    while (*szText != '\0' && !IsBlank(*szText)) ++szText;
    // The view points into the caller's text and is valid only as long as that buffer. An empty
    // view means no word was left.
    return {szStart, static_cast<std::size_t>(szText - szStart)};
}

HWND LogWindow() { return g_pSoundManager != nullptr ? g_pSoundManager->m_hWnd : nullptr; }

// The manager's sound state, or null without a manager (nothing is loaded or listed then).
SoundState* ManagerState() {
    return g_pSoundManager != nullptr ? &g_pSoundManager->m_State : nullptr;
}

void SetEntry(int nList, int nIndex, CSoundData* pSound) {
    SoundState* pState = ManagerState();
    if (pState == nullptr) return;
    SoundState& state = *pState;
    std::lock_guard lock(state.lock);
    std::vector<CSoundData*>& list = state.lists[static_cast<std::size_t>(nList)];
    if (static_cast<std::size_t>(nIndex) >= list.size()) list.resize(static_cast<std::size_t>(nIndex) + 1, nullptr);
    list[static_cast<std::size_t>(nIndex)] = pSound;
}

void HandleIndex(SoundListReader& reader, const char* szValue) {
    char* szEnd = nullptr;
    errno = 0;
    const long nValue = std::strtol(szValue, &szEnd, 10);
    // Text without a number, a value outside long or one above the limit leaves the reader's index
    // as it was. The log line is sent before the lock is taken.
    if (szEnd == szValue || errno == ERANGE || nValue > kMaxSoundListIndex || nValue < INT_MIN) {
        SoundLog(LogWindow(), "Sound list %s: index refused: %.40s", kListFiles[reader.m_nList].szFile, szValue);
        return;
    }
    reader.m_nIndex = static_cast<int>(nValue);
    SoundState* pState = ManagerState();
    // A negative index is accepted: later path lines then load their sound without entering it in
    // the list.
    if (reader.m_nIndex < 0 || pState == nullptr) return;
    SoundState& state = *pState;
    std::lock_guard lock(state.lock);
    std::vector<CSoundData*>& list = state.lists[static_cast<std::size_t>(reader.m_nList)];
    if (list.size() < static_cast<std::size_t>(reader.m_nIndex) + 1)
        list.resize(static_cast<std::size_t>(reader.m_nIndex) + 1, nullptr);
}

void HandleRadius(SoundListReader& reader, const char* szValue) {
    char* szEnd = nullptr;
    const float fRadius = std::strtof(szValue, &szEnd);
    if (szEnd == szValue) return;
    reader.m_fRadius = fRadius;
    // This changes the loaded sound itself, so other list entries that share the wave get the new
    // radius too.
    if (reader.m_pCurrent != nullptr && ManagerState() != nullptr) {
        std::lock_guard lock(ManagerState()->lock);
        reader.m_pCurrent->m_fRadius = fRadius;
    }
}

void HandlePath(SoundListReader& reader, const char* szValue) {
    const char* szText = szValue;
    const std::string_view folder = NextWord(szText);
    const std::string_view file = NextWord(szText);
    if (folder.empty() || file.empty()) return;
    SoundDesc desc;
    desc.m_fPitch = 1.0f;
    desc.m_fVolume = 1.0f;
    desc.m_fDistance = 10.0f;
    desc.m_fRadius = reader.m_fRadius;
    desc.m_nLoop = 1;
    desc.m_nFolder = kListFiles[reader.m_nList].nFolder;
    // The value "gun shot" gives the name gun\shot.wav. The lengths are passed because the two
    // views are not zero-terminated.
    const int nLength = std::snprintf(desc.m_szName, sizeof desc.m_szName, "%.*s\\%.*s.wav", static_cast<int>(folder.size()),
                                      folder.data(), static_cast<int>(file.size()), file.data());
    if (nLength < 0 || static_cast<std::size_t>(nLength) >= sizeof desc.m_szName) return;  // the name would not fit
    // If the name is already loaded, the earlier sound comes back and this description, radius
    // included, is not applied to it.
    CSoundData* pSound = LoadSoundData(&desc);
    if (pSound == nullptr) {
        char szCaption[300];
        std::snprintf(szCaption, sizeof szCaption, "%s Missing", desc.m_szName);
        MessageBoxA(nullptr, "error", szCaption, MB_OK);
    }
    reader.m_pCurrent = pSound;
    if (reader.m_nIndex >= 0) SetEntry(reader.m_nList, reader.m_nIndex, pSound);
}

}  // namespace

void HandleSoundListLine(SoundListReader& reader, const char* szLine) {
    if (szLine == nullptr || reader.m_nList < 0 || reader.m_nList >= kSoundListCount) return;
    if (std::strncmp(szLine, "rem", 3) == 0 || std::strncmp(szLine, "//", 2) == 0) return;
    const char* szText = szLine;
    const std::string_view key = NextWord(szText);
    // The value starts one character after the key: past the blank that ends it.
    const char* szValue = *szText != '\0' ? szText + 1 : szText;
    if (key == "index")
        HandleIndex(reader, szValue);
    else if (key == "radius")
        HandleRadius(reader, szValue);
    else if (key == "path")
        HandlePath(reader, szValue);
}

void LoadSoundList(int nList) {
    if (nList < 0 || nList >= kSoundListCount) return;
    SetCurrentDataFolder(kListFiles[nList].nFolder);
    CDataFile* pFile = OpenDataFile(kListFiles[nList].szFile);
    if (pFile == nullptr) return;
    SoundListReader reader;
    reader.m_nList = nList;
    char szLine[kLineSize];
    bool bContinuation = false;
    while (IsDataFileEnd(pFile) == 0) {
        if (ReadDataFileLine(szLine, kLineSize, pFile) == nullptr) break;
        const std::size_t nLength = std::strlen(szLine);
        const bool bComplete = nLength > 0 && szLine[nLength - 1] == '\n';
        // The tail of an over-long line is no line of its own.
        if (!bContinuation) HandleSoundListLine(reader, szLine);
        // A read that fills the buffer without a newline leaves the rest of its line to the next
        // read, so the flag holds until that line ends. A short last line without a newline does
        // not set it.
        bContinuation = !bComplete && nLength == static_cast<std::size_t>(kLineSize - 1);
    }
    CloseDataFile(pFile);
}

CSoundData* LoadSoundData(const SoundDesc* pDesc) {
    if (g_pSoundManager == nullptr || pDesc == nullptr) return nullptr;
    SoundState& state = g_pSoundManager->m_State;
    // Must run under the lock. It also rewrites m_nIndex of the sounds it passes, keeping it equal
    // to their position in loaded, by which the play functions find them.
    auto find = [&]() -> CSoundData* {
        for (std::size_t i = 0; i < state.loaded.size(); ++i) {
            state.loaded[i]->m_nIndex = static_cast<int>(i);
            // Bounded: a caller's description may fill its name field without a terminator.
            if (std::strncmp(state.loaded[i]->m_szName, pDesc->m_szName, sizeof pDesc->m_szName - 1) == 0)
                return state.loaded[i].get();
        }
        return nullptr;
    };
    {
        std::lock_guard lock(state.lock);
        if (CSoundData* pFound = find()) return pFound;
    }
    // The wave is read without the lock, so the main thread's update never waits on the disk.
    auto pMade = std::make_unique<CSoundData>(*pDesc);
    std::lock_guard lock(state.lock);
    if (CSoundData* pFound = find()) return pFound;  // another thread loaded it meanwhile
    pMade->m_nIndex = static_cast<int>(state.loaded.size());
    // Growing the vector moves only the owning pointers, so the sound addresses held by the lists
    // stay valid.
    state.loaded.push_back(std::move(pMade));
    return state.loaded.back().get();
}

int CountLoadedSamples() {
    if (g_pSoundManager == nullptr) return 0;
    SoundState& state = g_pSoundManager->m_State;
    std::lock_guard lock(state.lock);
    return static_cast<int>(state.loaded.size());
}

CSoundData* GetSoundListEntry(int nList, int nIndex) {
    SoundState* pState = ManagerState();
    if (nList < 0 || nList >= kSoundListCount || nIndex < 0 || pState == nullptr) return nullptr;
    SoundState& state = *pState;
    std::lock_guard lock(state.lock);
    const std::vector<CSoundData*>& list = state.lists[static_cast<std::size_t>(nList)];
    return static_cast<std::size_t>(nIndex) < list.size() ? list[static_cast<std::size_t>(nIndex)] : nullptr;
}

int GetSoundListSize(int nList) {
    SoundState* pState = ManagerState();
    if (nList < 0 || nList >= kSoundListCount || pState == nullptr) return 0;
    SoundState& state = *pState;
    std::lock_guard lock(state.lock);
    return static_cast<int>(state.lists[static_cast<std::size_t>(nList)].size());
}

CSoundEmitter* CreateSoundEmitter(int nList, int nIndex, const CVector3& vPosition) {
    if (g_pSoundManager == nullptr || nList < 0 || nList > 3) return nullptr;
    SoundDesc desc;
    {
        // GetSoundListEntry takes the same lock again, so it must be one a thread can hold twice.
        // Copying the description inside this block keeps the entry from being freed while it is
        // read.
        std::lock_guard lock(g_pSoundManager->m_State.lock);
        const CSoundData* pEntry = GetSoundListEntry(nList, nIndex);
        if (pEntry == nullptr) return nullptr;
        desc = *pEntry;
    }
    return g_pSoundManager->CreateEmitter(desc, vPosition, false);
}
