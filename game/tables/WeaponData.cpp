#include "game/tables/WeaponData.h"

#include "game/tables/DataScriptLine.h"
#include "game/tables/ItemTable.h"

#include <memory>

namespace {

struct CWeaponScratch {
    char szLine[kDataLineBytes];
    CTokenizer keyLine;
};

}  // namespace

void ReadWeaponData(FILE* pFile, BYTE byKey, CItemTable& table) {
    auto pScratch = std::make_unique<CWeaponScratch>();
    CWeaponScratch& s = *pScratch;
    s.keyLine.SetDelimiter("=");
    ItemData* pCurrent = nullptr;
    int nBlock = 0;
    int nLine = 0;
    for (;;) {
        switch (ReadDataScriptLine(pFile, s.szLine, byKey)) {
            case EDataLine::End:
            case EDataLine::Empty:
            case EDataLine::SectionClose:
                return;
            case EDataLine::SectionOpen:
            case EDataLine::BlockOpen:
            case EDataLine::RowOpen:
            case EDataLine::SlashLine:
                continue;
            case EDataLine::BlockClose:
                ++nBlock;
                nLine = 0;
                continue;
            case EDataLine::RowEnd:
                nBlock = 0;
                nLine = 0;
                continue;
            case EDataLine::KeyLine:
                break;
        }
        const char* szValue = GetDataLineValue(s.keyLine, s.szLine);
        if (nBlock == 0 && nLine == 2) {
            // The record names its item here; an unknown code leaves no item current, so its
            // values are passed over.
            pCurrent = table.FindItem(szValue);
            if (pCurrent) pCurrent->WeaponDataIndex = pCurrent->Index;
        } else if (nBlock == 1 && nLine < 7 && pCurrent) {
            pCurrent->WeaponStats[nLine] = static_cast<int16_t>(ParseDataInt(szValue));
        }
        ++nLine;
    }
}
