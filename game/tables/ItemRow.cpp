// One row of "items.bin": its lines are taken by position within their block, and each (block,
// line) pair names one field of the record. Records hold only the parts of their kind, so values
// of the weapon blocks (4, 5) reach only weapons and vehicles and the vehicle blocks (6, 7) only
// vehicles; counts and indexes from the file are checked before anything is stored.
#include "game/tables/DataScriptLine.h"
#include "game/tables/ItemTable.h"
#include "game/tables/TableText.h"
#include "game/tables/TextScan.h"

#include <algorithm>
#include <cstring>

// The scratch of the row reader: the line, its "=" split, the "," split of lists and the first
// word of a value. About 60 KB: made once per pass, not per row.
struct CItemTable::CRowScratch {
    char szLine[kDataLineBytes];
    CTokenizer keyLine;
    CTokenizer list;
    char szWord[kTokenizerFieldBytes];
};

namespace {

using CRowScratch = CItemTable::CRowScratch;

enum class ERowStatus { Continue, Complete, Dropped, Ended };

// A row cut by an empty line is dropped and the pass goes on; a row cut by the end of the
// reading (the end of the file, a broken or overlong line) ends the pass as well.
ERowStatus CutStatus(EDataLine eLine) {
    return eLine == EDataLine::Empty ? ERowStatus::Dropped : ERowStatus::Ended;
}

CItemTable::ItemRecordPtr NewRecord(int nKind) {
    ItemData* pItem = nullptr;
    if (nKind == 4)
        pItem = new ItemVehicleData{};
    else if (nKind == 3 || nKind == 5)
        pItem = new ItemWeaponData{};
    else
        pItem = new ItemData{};
    pItem->Kind = static_cast<int8_t>(nKind);
    return CItemTable::ItemRecordPtr(pItem);
}

int16_t ToInt16(const char* szValue) {
    return static_cast<int16_t>(ParseDataInt(szValue));
}

uint8_t ToUInt8(const char* szValue) {
    return static_cast<uint8_t>(ParseDataInt(szValue));
}

// Reads the next line of a row. A leading single "/" is passed over and the rest judged again.
EDataLine ReadRowLine(FILE* pFile, BYTE byKey, CRowScratch& s, const char*& szText) {
    const EDataLine eLine = ReadDataScriptLine(pFile, s.szLine, byKey);
    szText = s.szLine;
    if (eLine != EDataLine::SlashLine) return eLine;
    ++szText;
    // "/" alone leaves an empty value line, not the end of the row.
    return *szText ? ClassifyDataLine(szText) : EDataLine::KeyLine;
}

// The first blank-delimited word of a value: from block 2 on, only that is converted.
const char* FirstWord(CRowScratch& s, const char* szValue) {
    ReadWord(szValue, s.szWord, sizeof s.szWord, false);
    return s.szWord;
}

// Fills nCount (clamped to 0..5) entries of a price list split at ",".
void ReadPriceList(CRowScratch& s, const char* szWord, int nCount, int32_t (&prices)[kItemPrices]) {
    s.list.Split(szWord);
    for (int i = 0; i < std::clamp(nCount, 0, kItemPrices); ++i)
        if (const char* szElement = s.list.GetField(i)) prices[i] = ParseDataInt(szElement);
}

int VehicleClassOf(const char* szCode) {
    const auto c = static_cast<unsigned char>(szCode[0] ? szCode[1] : '\0');
    if (c <= 'I') return 1;
    return c <= 'K' ? 2 : 3;
}

void ApplyBlock0(ItemData& item, int nLine, const char* szValue) {
    switch (nLine) {
        case 0:
            CopyTableText(item.DisplayName, szValue);
            break;
        case 1:
            CopyTableText(item.Name, szValue);
            break;
        case 2:
            CopyTableText(item.Code, szValue);
            break;
        case 3:
            item.ItemListed = IsDataFlag(szValue);
            break;
        default:
            item.HeadNumber = ToUInt8(szValue);  // the last such line wins
            break;
    }
    if (ItemVehicleData* pVehicle = item.GetVehicle()) pVehicle->VehicleClass = VehicleClassOf(item.Code);
}

void ApplyBlock2(ItemData& item, int nLine, const char* szWord, CRowScratch& s) {
    switch (nLine) {
        case 0:
            item.ShopListed = IsDataFlag(szWord);
            break;
        case 1:
            item.Usage = ToInt16(szWord);
            break;
        case 2:
            // More entries than the lists hold would be written past them.
            item.PriceCount = static_cast<int16_t>(std::clamp(ParseDataInt(szWord), 0, kItemPrices));
            break;
        case 3:
            ReadPriceList(s, szWord, item.PriceCount, item.Prices);
            break;
        case 4:
            ReadPriceList(s, szWord, item.PriceCount, item.SecondPrices);
            break;
        case 5:
            item.ShopValue1 = ParseDataInt(szWord);
            break;
        case 6:
            item.ShopValue2 = ParseDataInt(szWord);
            break;
        default:
            item.ShopValue3 = ParseDataInt(szWord);
            break;
    }
}

void ApplyBlock3(ItemData& item, int nLine, const char* szWord) {
    switch (nLine) {
        case 0:
            item.Extra1 = ToInt16(szWord);
            break;
        case 1:
            item.Extra2 = ToInt16(szWord);
            break;
        case 2:
            item.Extra3 = ToInt16(szWord);
            break;
        case 3:
            item.Extra4 = ParseDataInt(szWord);
            break;
        default:
            break;
    }
}

void ApplyBlock4(ItemWeaponData& weapon, int nLine, const char* szWord) {
    if (nLine < 3)
        weapon.Params[nLine] = ToInt16(szWord);
    else if (nLine == 3)
        weapon.MagazineSize = ToInt16(szWord);
    else if (nLine == 4)
        weapon.SpareMagazines = ToInt16(szWord);
    else if (nLine < 7)
        weapon.Params2[nLine - 5] = ToInt16(szWord);
    else if (nLine < 10)
        weapon.Factors[nLine - 7] = ParseDataFloat(szWord);
    else if (nLine < 12)
        weapon.Params3[nLine - 10] = ToInt16(szWord);
    else if (nLine < 18)
        weapon.Factors2[nLine - 12] = ParseDataFloat(szWord);
    else if (nLine == 18)
        weapon.Param18 = ToInt16(szWord);
}

// A single number sets all three values of the line; a list gives its first three elements
// (a missing one counts 0).
void ApplyBlock5(ItemWeaponData& weapon, int nLine, const char* szWord, CRowScratch& s) {
    if (nLine >= 4) return;
    s.list.Split(szWord);
    if (s.list.GetCount() <= 1) {
        const int16_t n = ToInt16(s.list.GetField(0));
        weapon.TripleA[nLine] = weapon.TripleB[nLine] = weapon.TripleC[nLine] = n;
        return;
    }
    weapon.TripleA[nLine] = ToInt16(s.list.GetField(0));
    weapon.TripleB[nLine] = ToInt16(s.list.GetField(1));
    weapon.TripleC[nLine] = ToInt16(s.list.GetField(2));
}

void ApplyBlock6(ItemVehicleData& vehicle, int nLine, const char* szWord, CRowScratch& s) {
    switch (nLine) {
        case 0:
            vehicle.VehicleValue0 = ToUInt8(szWord);
            break;
        case 1:
            vehicle.VehicleValue1 = ToUInt8(szWord);
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            vehicle.VehicleSwitches[nLine - 2] = ParseDataInt(szWord) == 1;
            break;
        case 6:
            vehicle.VehicleValue6 = ToUInt8(szWord);
            break;
        case 7:
            vehicle.TagCount = static_cast<int16_t>(std::clamp(ParseDataInt(szWord), 0, kVehicleTags));
            break;
        case 8:
            s.list.Split(szWord);
            for (int i = 0; i < vehicle.TagCount; ++i)
                if (const char* szTag = s.list.GetField(i)) CopyTableText(vehicle.Tags[i], szTag);
            break;
        default:
            break;
    }
}

// The seat-weapon entries that follow a vehicle's weapon count: each a run of key lines taken
// by position and ended by a "</" line. An entry whose seat is not below 12 or whose slot is not
// 0 or 1 is read but not stored. A "//" line completes the row early.
ERowStatus ReadSeatWeapons(FILE* pFile, BYTE byKey, ItemVehicleData& vehicle, CRowScratch& s) {
    for (int nEntry = 0; nEntry < vehicle.SeatWeaponCount; ++nEntry) {
        char szCode[kItemNameBytes] = {};
        int nSeat = 0;
        int nSlot = 0;
        SeatWeapon* pTarget = nullptr;
        for (int nLine = 0;; ++nLine) {
            const char* szText = nullptr;
            const EDataLine eLine = ReadRowLine(pFile, byKey, s, szText);
            if (eLine == EDataLine::End || eLine == EDataLine::Empty) return CutStatus(eLine);
            if (eLine == EDataLine::RowEnd) return ERowStatus::Complete;
            if (eLine == EDataLine::BlockClose) break;
            if (eLine == EDataLine::BlockOpen || eLine == EDataLine::RowOpen) {
                --nLine;  // not a line of the entry
                continue;
            }
            const char* szWord = FirstWord(s, GetDataLineValue(s.keyLine, szText));
            switch (nLine) {
                case 0:
                    CopyTableText(szCode, szWord);
                    break;
                case 1:
                    nSeat = ParseDataInt(szWord);
                    break;
                case 2:
                    nSlot = ParseDataInt(szWord);
                    break;
                case 3:
                    if (nSeat < 0 || nSeat >= kVehicleSeats || (nSlot != 0 && nSlot != 1)) break;
                    pTarget = &vehicle.SeatWeapons[nSeat][nSlot];
                    CopyTableText(pTarget->Code, szCode);
                    pTarget->Slot = static_cast<uint8_t>(nSlot);
                    pTarget->Seat = static_cast<uint8_t>(nSeat);
                    pTarget->Value1 = ToInt16(szWord);
                    break;
                case 4:
                    if (pTarget) pTarget->Value2 = ToInt16(szWord);
                    break;
                case 5:
                    if (pTarget) pTarget->ValueA = pTarget->KeptValueA = ToInt16(szWord);
                    break;
                case 6:
                    if (!pTarget) break;
                    pTarget->ValueB = pTarget->KeptValueB = ToInt16(szWord);
                    pTarget->Valid = true;
                    break;
                default:
                    break;
            }
        }
    }
    return ERowStatus::Continue;
}

}  // namespace

void CItemTable::ReadRows(FILE* pFile, BYTE byKey) {
    auto pScratch = std::make_unique<CRowScratch>();
    int nKind = 0;
    for (;;) {
        const EDataLine eLine = ReadDataScriptLine(pFile, pScratch->szLine, byKey);
        if (eLine == EDataLine::End || eLine == EDataLine::Empty) return;
        if (eLine == EDataLine::SectionClose) {
            if (nKind < kItemKinds) ++nKind;
        } else if (eLine == EDataLine::RowOpen && nKind < kItemKinds) {
            if (ReadRowWith(pFile, byKey, nKind, *pScratch) == ERowResult::Ended) return;
        }
    }
}

bool CItemTable::ReadRow(FILE* pFile, BYTE byKey, int nKind) {
    auto pScratch = std::make_unique<CRowScratch>();
    return ReadRowWith(pFile, byKey, nKind, *pScratch) == ERowResult::Stored;
}

CItemTable::ERowResult CItemTable::ReadRowWith(FILE* pFile, BYTE byKey, int nKind, CRowScratch& s) {
    if (nKind < 0 || nKind >= kItemKinds) return ERowResult::Dropped;
    ItemRecordPtr pItem = NewRecord(nKind);
    s.keyLine.SetDelimiter("=");
    s.list.SetDelimiter(",");
    int nBlock = 0;
    int nLine = 0;
    ERowStatus eStatus = ERowStatus::Continue;
    while (eStatus == ERowStatus::Continue) {
        const char* szText = nullptr;
        const EDataLine eLine = ReadRowLine(pFile, byKey, s, szText);
        if (eLine == EDataLine::End) return ERowResult::Ended;
        if (eLine == EDataLine::Empty) return ERowResult::Dropped;
        if (eLine == EDataLine::RowEnd) break;
        if (eLine == EDataLine::BlockClose) {
            ++nBlock;
            nLine = 0;
            continue;
        }
        if (eLine == EDataLine::BlockOpen || eLine == EDataLine::RowOpen) continue;

        const char* szValue = GetDataLineValue(s.keyLine, szText);
        ItemWeaponData* pWeapon = pItem->GetWeapon();
        ItemVehicleData* pVehicle = pItem->GetVehicle();
        if (nBlock == 0) {
            ApplyBlock0(*pItem, nLine, szValue);
        } else if (nBlock == 1) {
            CopyTableText(pItem->Description, szValue);  // the last line stays
        } else {
            const char* szWord = FirstWord(s, szValue);
            if (nBlock == 2) {
                ApplyBlock2(*pItem, nLine, szWord, s);
            } else if (nBlock == 3) {
                ApplyBlock3(*pItem, nLine, szWord);
            } else if (nBlock == 4 && pWeapon) {
                ApplyBlock4(*pWeapon, nLine, szWord);
            } else if (nBlock == 5 && pWeapon) {
                ApplyBlock5(*pWeapon, nLine, szWord, s);
            } else if (nBlock == 6 && pVehicle) {
                ApplyBlock6(*pVehicle, nLine, szWord, s);
            } else if (nBlock == 7 && pVehicle && nLine == 0) {
                pVehicle->SeatCount = ToUInt8(szWord);
                pVehicle->FirstSeat = static_cast<int16_t>(m_nSeatTotal);
                m_nSeatTotal += pVehicle->SeatCount;
            } else if (nBlock == 7 && pVehicle && nLine == 1) {
                pVehicle->SeatWeaponCount = ToUInt8(szWord);
                eStatus = ReadSeatWeapons(pFile, byKey, *pVehicle, s);
                if (eStatus == ERowStatus::Ended) return ERowResult::Ended;
                if (eStatus == ERowStatus::Dropped) return ERowResult::Dropped;
            }
        }
        ++nLine;
    }
    if (m_nItemCount[nKind] >= kMaxItemsPerKind) return ERowResult::Dropped;  // the list is full
    pItem->Index = static_cast<int16_t>(m_nItemCount[nKind]);
    m_Items[nKind][m_nItemCount[nKind]] = std::move(pItem);
    ++m_nItemCount[nKind];
    return ERowResult::Stored;
}
