#pragma once
// The record of one item of the item table. Every record holds the common part; weapons (kinds
// 3 and 5) add the weapon part and vehicles (kind 4) both the weapon and the vehicle part, and
// each record is allocated with only the parts of its kind. GetWeapon and GetVehicle hand out a
// part only when the record holds it, so a lookup can never read past a smaller record.
#include <cstdint>

constexpr int kItemKinds = 6;        // code letters 'A' to 'F'
constexpr int kItemNameBytes = 32;   // names and codes: 31 characters and the NUL
constexpr int kItemTextBytes = 512;  // texts: 511 characters and the NUL
constexpr int kItemPrices = 5;       // rental periods of 3, 7, 15, 30 and 90 days
constexpr int kItemWeaponStats = 7;
constexpr int kVehicleTags = 5;
constexpr int kVehicleSeats = 12;
constexpr int kSeatWeaponSlots = 2;

struct ItemWeaponData;
struct ItemVehicleData;

struct ItemData {
    bool ItemListed;  // offered in the item box of the item list screen
    uint8_t HeadNumber;
    int16_t Index;                     // position in its kind's list
    char Name[kItemNameBytes];         // the name outside the Korean code page
    char DisplayName[kItemNameBytes];  // the Korean name (CP949)
    char Code[kItemNameBytes];         // first letter the kind, second the type letter
    char Description[kItemTextBytes];
    bool ShopListed;
    int16_t Usage;  // 2 marks an item the inventory's use button accepts
    int16_t PriceCount;  // 0 to 5 entries taken from each price list
    int32_t Prices[kItemPrices];
    int32_t SecondPrices[kItemPrices];
    int32_t ShopValue1;
    int32_t ShopValue2;
    int32_t ShopValue3;
    int16_t Extra1;
    int16_t Extra2;
    int16_t Extra3;
    int32_t Extra4;
    int16_t WeaponDataIndex;  // a copy of Index once "weapondata.bin" names the item
    int16_t WeaponStats[kItemWeaponStats];
    int8_t Kind;  // the list the record was read into: decides its parts

    // The weapon part, or null for kinds 0 to 2.
    [[nodiscard]] ItemWeaponData* GetWeapon();
    [[nodiscard]] const ItemWeaponData* GetWeapon() const;
    // The vehicle part, or null for every kind but 4.
    [[nodiscard]] ItemVehicleData* GetVehicle();
    [[nodiscard]] const ItemVehicleData* GetVehicle() const;
};

struct ItemWeaponData : ItemData {
    int16_t Params[3];
    int16_t MagazineSize;    // rounds in one magazine
    int16_t SpareMagazines;  // magazines carried besides the loaded one
    int16_t Params2[2];
    float Factors[3];
    int16_t Params3[2];
    float Factors2[6];
    int16_t Param18;
    int16_t TripleA[4];
    int16_t TripleB[4];
    int16_t TripleC[4];
};

// One weapon of a vehicle seat.
struct SeatWeapon {
    bool Valid;
    char Code[kItemNameBytes];  // the weapon's item code
    uint8_t Slot;
    uint8_t Seat;
    int16_t Value1;
    int16_t Value2;
    int16_t ValueA;  // the working pair
    int16_t ValueB;
    int16_t KeptValueA;  // the kept pair, loaded with the same numbers
    int16_t KeptValueB;
};

struct ItemVehicleData : ItemWeaponData {
    uint8_t VehicleValue0;
    uint8_t VehicleValue1;
    bool VehicleSwitches[4];
    uint8_t VehicleValue6;
    int16_t TagCount;  // 0 to 5 tags copied from the tag list
    char Tags[kVehicleTags][3];
    uint8_t SeatCount;
    uint8_t SeatWeaponCount;
    int32_t VehicleClass;  // 1, 2 or 3 from the type letter
    // Seats of all vehicle rows read before this one. It is also the vehicle's first rider
    // motion: seat s of the vehicle poses its rider with entry FirstSeat + s of the soldier's
    // rider motion table, which holds one entry for every seat of the table's vehicles.
    int16_t FirstSeat;
    SeatWeapon SeatWeapons[kVehicleSeats][kSeatWeaponSlots];
};

inline ItemWeaponData* ItemData::GetWeapon() {
    return Kind >= 3 && Kind <= 5 ? static_cast<ItemWeaponData*>(this) : nullptr;
}
inline const ItemWeaponData* ItemData::GetWeapon() const {
    return Kind >= 3 && Kind <= 5 ? static_cast<const ItemWeaponData*>(this) : nullptr;
}
inline ItemVehicleData* ItemData::GetVehicle() {
    return Kind == 4 ? static_cast<ItemVehicleData*>(this) : nullptr;
}
inline const ItemVehicleData* ItemData::GetVehicle() const {
    return Kind == 4 ? static_cast<const ItemVehicleData*>(this) : nullptr;
}
