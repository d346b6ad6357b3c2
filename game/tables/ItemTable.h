#pragma once
// The item table: every item of the game (equipment, goods, weapons, vehicles and their weapons)
// in six lists, one per code letter 'A' to 'F', read once at start-up from "items.bin" and then
// looked up by code, name or index by the whole client. Lookups never change the table and may
// be made from any thread once it is loaded; loading is single-threaded.
#include "game/tables/ItemData.h"

#include <kv/base/Win32Types.h>

#include <cstdio>
#include <memory>

constexpr int kMaxItemsPerKind = 1000;
constexpr int kItemColumnGroups = 6;
constexpr int kItemColumnsPerGroup = 30;

class CItemTable {
public:
    // Frees one record with the size of its kind.
    struct CRecordDeleter {
        void operator()(ItemData* pItem) const noexcept;
    };
    using ItemRecordPtr = std::unique_ptr<ItemData, CRecordDeleter>;

    CItemTable();  // allocates the six lists; running out of memory ends the program
    virtual ~CItemTable();
    CItemTable(const CItemTable&) = delete;
    CItemTable& operator=(const CItemTable&) = delete;

    // Frees every record and zeroes the counts, the column names, the version and the running
    // seat total. Branch slot defaults (g_BranchData) that are records of this table are emptied
    // first, so none is left pointing at a freed record; the destructor clears too.
    void Clear();

    // The first pass over "items.bin" after its "<!--" line: the version line and the column
    // groups, up to and including the first "[/" line (or the end of the file or an empty line).
    // Groups beyond 6 and columns beyond 30 per group are not stored.
    void ReadColumns(FILE* pFile, BYTE byKey);
    // The second pass: rows of kind 0, then, after each "[/" line, of the next kind, until the
    // end of the file or an empty line between rows. A row cut by an empty line is dropped and
    // the pass goes on; one cut by the end of the reading (the end of the file, a broken or
    // overlong line) ends it. Rows of a kind above 5 are passed over.
    void ReadRows(FILE* pFile, BYTE byKey);
    // Reads one row of the given kind after its "<!" line, up to its "//" line. Returns true when
    // the row was stored; false when the reading ended or an empty line came first (the row is
    // dropped), when the kind is not 0 to 5, or when the kind already holds 1000 rows.
    bool ReadRow(FILE* pFile, BYTE byKey, int nKind);

    // The first item of the kind named by the code's first letter whose Code equals szCode
    // exactly (case-sensitive); null for a null code, a letter other than 'A' to 'F' or no match.
    [[nodiscard]] ItemData* FindItem(const char* szCode) const;
    // The item at nIndex of the code letter's list, only when its Code equals szCode exactly.
    [[nodiscard]] ItemData* GetItemIfCode(const char* szCode, int nIndex) const;
    // Case-insensitive search of Name in kind 0 to 5, or in kinds 0 to 5 in order for a negative
    // kind; null for a null name, a kind above 5 or no match.
    [[nodiscard]] ItemData* FindItemByName(const char* szName, int nKind) const;
    // The same with DisplayName (CP949 bytes; only ASCII letters fold).
    [[nodiscard]] ItemData* FindItemByDisplayName(const char* szName, int nKind) const;
    // List entry nIndex of nKind; null when the kind is not 0 to 5 or the index not below the count.
    [[nodiscard]] ItemData* GetItem(int nIndex, int nKind) const;
    // The item named by the vehicle's seat weapon [nSeat][nSlot]; null without a vehicle record,
    // for a seat outside 0 to SeatCount - 1 (and below 12) or a slot other than 0 and 1.
    [[nodiscard]] ItemData* GetSeatWeapon(const ItemData* pVehicle, int nSeat, int nSlot) const;

    // The value of the version line ("화일버젼"), 0 until read; the client requires 4.
    [[nodiscard]] int GetFileVersion() const { return m_nFileVersion; }
    // Items of a kind (0 for a kind outside 0 to 5).
    [[nodiscard]] int GetItemCount(int nKind) const;
    // Column names of a kind's group, kept for the item-list screen.
    [[nodiscard]] int GetColumnCount(int nKind) const;
    // Null outside the stored columns.
    [[nodiscard]] const char* GetColumnName(int nKind, int nColumn) const;

    // The row reader's scratch (line and split buffers), made once per pass.
    struct CRowScratch;

private:
    enum class ERowResult { Stored, Dropped, Ended };
    ERowResult ReadRowWith(FILE* pFile, BYTE byKey, int nKind, CRowScratch& s);
    ItemData* FindByText(const char* szText, int nKind, bool bDisplayName) const;

    int32_t m_nFileVersion = 0;
    int32_t m_nItemCount[kItemKinds] = {};
    std::unique_ptr<ItemRecordPtr[]> m_Items[kItemKinds];
    char m_szColumnNames[kItemColumnGroups][kItemColumnsPerGroup][kItemTextBytes] = {};
    int32_t m_nColumnCount[kItemColumnGroups] = {};
    int32_t m_nSeatTotal = 0;  // seats of the vehicle rows read so far: each vehicle's FirstSeat
};

// The client's one item table.
extern CItemTable g_ItemTable;
