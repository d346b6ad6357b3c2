#include "game/tables/DataScriptFile.h"

#include "game/tables/BranchData.h"
#include "game/tables/DataScriptLine.h"
#include "game/tables/ItemTable.h"
#include "game/tables/WeaponData.h"

#include <kv/crt/Stdio.h>
#include <kv/crt/StrCompat.h>
#include <kv/win32/MessageBox.h>

#include <memory>

namespace {

struct CFirstLine {
    char sz[kDataLineBytes] = {};  // zeroed: a refused read leaves what it decoded terminated
};

}  // namespace

int LoadDataScript(FILE* pFile, const char* szCaption, int nKind, BYTE byKey) {
    if (!pFile) return -1;
    auto pLine = std::make_unique<CFirstLine>();
    const int nLength = ReadDataLine(pFile, pLine->sz, byKey);
    if (nLength <= 0 || !IsDataScriptHeader(pLine->sz)) {
        // The key stays out of the text: the box is shown to the player.
        char szText[1024];
        (void)_snprintf(szText, sizeof szText, "[LoadDataByScriptFile ]data(%s)", pLine->sz);
        (void)MessageBoxA(nullptr, szText, szCaption, MB_OK);
        return -1;
    }
    switch (nKind) {
        case kDataScriptItems:
            // The table is what the file holds: a second reading (the client started again in one
            // process) replaces the rows instead of listing every item twice.
            g_ItemTable.Clear();
            g_ItemTable.ReadColumns(pFile, byKey);
            g_ItemTable.ReadRows(pFile, byKey);
            break;
        case kDataScriptBranches:
            ReadBranchData(pFile, byKey, g_ItemTable, g_BranchData);
            break;
        case kDataScriptWeapons:
            ReadWeaponData(pFile, byKey, g_ItemTable);
            break;
        default:
            break;
    }
    return 1;
}

int LoadDataByScriptFile(const char* szFileName, int nKind, BYTE byKey) {
    if (!szFileName) return -1;
    FILE* pFile = kv_fopen(szFileName, "rt");
    if (!pFile) return -1;
    const int nResult = LoadDataScript(pFile, szFileName, nKind, byKey);
    std::fclose(pFile);
    return nResult;
}
