#pragma once
// The local player's ammunition: one record per weapon of the item table (kind 3, code letter
// "D"), in the order of that weapon list, with the rounds in the loaded magazine and the spare
// magazines. The soldier fires from Rounds and reloads from SpareMagazines. Main thread only,
// except Build, which runs once on the loading thread before the main thread reads any record.
#include <cstdint>
#include <vector>

class CItemTable;

struct AmmoData {
    char Code[32] = {};               // the weapon's item code
    std::int32_t Rounds = 0;          // rounds in the loaded magazine
    std::int32_t SpareMagazines = 0;  // full magazines besides the loaded one

    void SetClip(std::int32_t nRounds) { Rounds = nRounds; }
};

class CAmmoInventory {
public:
    // Empties the records; -1 when the table has no weapons (the inventory stays empty).
    // Otherwise one record per weapon with its code, filled by Refill(table, 0); 1.
    [[nodiscard]] int16_t Build(const CItemTable& table);
    // Sets every record to its weapon's MagazineSize and SpareMagazines. With bKeepLP set, weapons
    // whose type letter (the code's second letter) is L or P keep their counts; so does a record
    // whose code the table no longer holds. Returns the number of records.
    int16_t Refill(const CItemTable& table, int bKeepLP);
    // The record of weapon index nIndex (its position in the weapon list); null when the index has
    // its top bit set or is not below the number of records.
    [[nodiscard]] AmmoData* Get(int16_t nIndex);
    [[nodiscard]] int Count() const { return static_cast<int>(m_Records.size()); }

private:
    std::vector<AmmoData> m_Records;
};

// The one inventory, created with the game managers; null before that.
extern CAmmoInventory* g_pAmmoInventory;
