/*
 * Fills the branch array by counting lines, not by reading their keys. Closing lines advance the
 * branch and block counters, and each value line advances the line counter. ReadBranchData picks
 * the target from these three and hands the value to ApplyInfoLine or ApplySlotLine. Slot defaults
 * are looked up in the item table, so the items must be loaded first.
 */
#include "game/tables/BranchData.h"

#include "game/tables/DataScriptLine.h"
#include "game/tables/DataScriptReader.h"
#include "game/tables/ItemTable.h"
#include "game/tables/TableText.h"

#include <cstring>
#include <memory>

BranchData g_BranchData[kBranches];

namespace {

struct CBranchScratch {
    CDataScriptReader reader;
    CTokenizer list;
};

void ApplyInfoLine(BranchData& branch, int nLine, const char* szValue) {
    if (nLine == 0) {
        CopyTableText(branch.BranchName, szValue);
    } else if (nLine <= 2 * kBranchValues) {
        // Lines go in pairs: 7 gives BranchInt[3] and 8 gives BranchFactor[3].
        const int nIndex = (nLine - 1) / 2;
        if (nLine % 2 == 1)
            branch.BranchInt[nIndex] = ParseDataInt(szValue);
        else
            branch.BranchFactor[nIndex] = ParseDataFloat(szValue);
    }
}

void ApplySlotLine(BranchData& branch, int nLine, const char* szValue, const CItemTable& table,
                   CTokenizer& list) {
    if (nLine >= 2 * kBranchSlots) return;
    const int nSlot = nLine / 2;
    if (nLine % 2 == 0) {
        branch.SlotDefault[nSlot] = szValue[0] == 'D' ? table.FindItem(szValue) : nullptr;
        return;
    }
    char(&szTypes)[kSlotTypeBytes] = branch.SlotTypes[nSlot];
    int nTypes = 0;
    list.Split(szValue);
    // Stops at 23 letters to leave room for the NUL. Empty elements take no place: "A,,B" gives
    // "AB".
    for (int i = 0; i < list.GetCount() && nTypes < kSlotTypeBytes - 1; ++i) {
        const char* szElement = list.GetField(i);
        if (szElement && szElement[0] != '\0') szTypes[nTypes++] = szElement[0];
    }
    szTypes[nTypes] = '\0';
}

}  // namespace

void ReadBranchData(FILE* pFile, BYTE byKey, const CItemTable& table, BranchData (&branches)[kBranches]) {
    // Whatever the file leaves out stays zero, an empty text or a null default.
    std::memset(branches, 0, sizeof branches);
    auto pScratch = std::make_unique<CBranchScratch>();
    CBranchScratch& s = *pScratch;
    s.list.SetDelimiter(",");
    int nBranch = 0;
    int nBlock = 0;
    int nLine = 0;
    for (;;) {
        switch (s.reader.Next(pFile, byKey)) {
            case EDataLine::End:
            case EDataLine::Empty:
                return;
            case EDataLine::SectionClose:
                // The count stops at 6, so surplus closing lines can't overflow it.
                if (nBranch <= kBranches) ++nBranch;
                nBlock = 0;
                nLine = 0;
                continue;
            case EDataLine::BlockClose:
                ++nBlock;
                nLine = 0;
                continue;
            case EDataLine::SectionOpen:
            case EDataLine::BlockOpen:
            case EDataLine::RowOpen:
                continue;
            case EDataLine::RowEnd:
            case EDataLine::SlashLine:
            case EDataLine::KeyLine:
                break;
        }
        const char* szValue = s.reader.GetValue();
        if (nBranch < kBranches) {
            if (nBlock == 0)
                ApplyInfoLine(branches[nBranch], nLine, szValue);
            else if (nBlock == 1)
                ApplySlotLine(branches[nBranch], nLine, szValue, table, s.list);
        }
        // Lines that store nothing count too, "//" and "/" lines included, so each shifts the
        // meaning of those after it.
        ++nLine;
    }
}
