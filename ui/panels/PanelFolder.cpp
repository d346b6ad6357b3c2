/*
 * Switches the current directory for the lifetime of a scope object and restores it afterwards.
 */
#include "ui/panels/PanelFolder.h"

#include <kv/fs/CurrentDir.h>

#include "engine/file/DataFolders.h"

namespace {
constexpr int kTextureFolder = 2;
}  // namespace

panels::CTextureFolderScope::CTextureFolderScope() {
    const DWORD nLength = GetCurrentDirectoryA(sizeof m_szSaved, m_szSaved);
    // A path too long for the buffer returns the size it needs.
    m_bSaved = nLength > 0 && nLength < sizeof m_szSaved;
    SetCurrentDataFolder(kTextureFolder);
}

panels::CTextureFolderScope::~CTextureFolderScope() {
    if (m_bSaved) (void)SetCurrentDirectoryA(m_szSaved);
}
