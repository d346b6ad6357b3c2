#include "engine/sound/SoundData.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/sound/SoundLog.h"
#include "engine/sound/SoundManager.h"

#include <kv/crt/Stdio.h>
#include <kv/mss/Mss.h>

#include <cstdint>
#include <cstdio>
#include <string>

CSoundData::CSoundData(const SoundDesc& desc) : SoundDesc(desc) {
    m_szName[sizeof m_szName - 1] = '\0';
    if (!LoadWave(m_szName))
        SoundLog(g_pSoundManager != nullptr ? g_pSoundManager->m_hWnd : nullptr, "Can't Read Sound %s",
                 m_szName);
}

CSoundData::~CSoundData() {
    AIL_mem_free_lock(m_pWave);
}

bool CSoundData::LoadWave(const char* szName) {
    SetCurrentDataFolder(m_nFolder);
    // A packed wave is extracted while the data file is open (beside the caller, or in the user
    // cache for a folder that cannot be written), and the wave is read from that copy by its path.
    CDataFile* pFile = OpenDataFile(szName);
    const std::string path = pFile != nullptr ? pFile->readablePath() : std::string();
    // Sized and read through one open stream: a file replaced between a size query and a second
    // open could leave a stored size larger than the buffer.
    bool bRead = false;
    if (FILE* pWaveFile = kv_fopen(path.empty() ? szName : path.c_str(), "rb")) {
        long nSize = -1;
        if (std::fseek(pWaveFile, 0, SEEK_END) == 0) nSize = std::ftell(pWaveFile);
        if (nSize > 0 && nSize <= INT32_MAX && std::fseek(pWaveFile, 0, SEEK_SET) == 0) {
            void* pWave = AIL_mem_alloc_lock(static_cast<std::uint32_t>(nSize));
            if (pWave != nullptr && std::fread(pWave, 1, static_cast<std::size_t>(nSize), pWaveFile) ==
                                        static_cast<std::size_t>(nSize)) {
                AIL_mem_free_lock(m_pWave);
                m_pWave = pWave;
                m_nSize = static_cast<std::int32_t>(nSize);
                bRead = true;
            } else {
                AIL_mem_free_lock(pWave);
            }
        }
        std::fclose(pWaveFile);
    }
    CloseDataFile(pFile);
    return bRead;
}
