#include "engine/sound/SoundData.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/sound/SoundLog.h"
#include "engine/sound/SoundManager.h"

#include <kv/mss/Mss.h>

CSoundData::CSoundData(const SoundDesc& desc) : SoundDesc(desc) {
    m_szName[sizeof m_szName - 1] = '\0';
    if (!LoadWave(m_szName)) SoundLog(g_pSoundManager != nullptr ? g_pSoundManager->m_hWnd : nullptr, "Can't Read Sound %s", m_szName);
}

CSoundData::~CSoundData() { AIL_mem_free_lock(m_pWave); }

bool CSoundData::LoadWave(const char* szName) {
    SetCurrentDataFolder(m_nFolder);
    // A packed wave is extracted beside the caller while the data file is open, and the sample
    // layer reads that copy by name.
    CDataFile* pFile = OpenDataFile(szName);
    bool bRead = false;
    const std::int32_t nSize = AIL_file_size(szName);
    if (nSize > 0) {
        void* pWave = AIL_file_read(szName, nullptr);
        if (pWave != nullptr) {
            AIL_mem_free_lock(m_pWave);
            m_pWave = pWave;
            m_nSize = nSize;
            bRead = true;
        }
    }
    CloseDataFile(pFile);
    return bRead;
}
