/*
 * A value in a record is known only by its position, so the loop counts closed blocks and the key
 * lines within the current one. The item found in block 0 stays current while block 1 fills its
 * stats.
 */
#include "game/tables/WeaponData.h"

#include "game/tables/DataScriptLine.h"
#include "game/tables/DataScriptReader.h"
#include "game/tables/ItemTable.h"

#include <memory>

void ReadWeaponData(FILE* pFile, BYTE byKey, CItemTable& table) {
    auto pReader = std::make_unique<CDataScriptReader>();
    ItemData* pCurrent = nullptr;
    int nBlock = 0;
    int nLine = 0;
    for (;;) {
        switch (pReader->Next(pFile, byKey)) {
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
                // Lines are numbered anew in each block; without the reset, block 1 would not
                // start at stat 0.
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
        const char* szValue = pReader->GetValue();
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
