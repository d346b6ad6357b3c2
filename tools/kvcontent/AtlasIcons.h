#pragma once
// Pictograms the interface atlases draw on their tool buttons, tabs and marks, so a button says
// what it does in either interface language: each is drawn in a square centred in its cell, its
// side the cell's smaller side less a margin, with strokes a tenth of that square wide.
namespace kvcontent {

enum class EAtlasIcon {
    None,
    PagePrevious,  // a triangle pointing left against a bar
    PageNext,      // a triangle pointing right against a bar
    Plus,          // make something new
    FastForward,   // two chevrons: join at once
    List,          // three rows: every entry
    Hourglass,     // waiting
    Envelope,      // a message
    Tick,          // ready
    Play,          // start
    PersonPlus,    // invite a person
    PersonCross,   // send a person away
    Door,          // leave: an arrow out through a door
    Lock,          // hold
    Star,          // equipped
    Branch,        // a fork: a branch of the equipment
    Gun,           // weapons
    Vehicle,       // vehicles
    Crate,         // other items
    Cross,         // not allowed
    Notice,        // an exclamation mark in a ring: a message
    Standing,      // a soldier standing upright
    Crouching,     // a soldier down on one knee
    Prone,         // a soldier lying flat
    Bullet,        // a cartridge: a gun's rounds
    Rocket,        // a finned rocket: a launcher's rounds
    Person,        // one player
    Headset,       // a band over two ear cups
    Camera,        // a camera body with its lens
    Player,        // a pocket media player: a screen over a round pad
    // The drawings of the items, seen from the side (weapons and vehicles pointing right), each
    // as wide as IconAspect says.
    Knife,          // a blade, its guard and grip
    Carbine,        // a short rifle with a curved magazine
    Rifle,          // a long rifle with a straight magazine
    MarksmanRifle,  // a long barrel under a scope, on a bipod
    ScopedRifle,    // a bolt rifle under a scope
    Shotgun,        // a barrel over a pump tube
    RotaryGun,      // a cluster of barrels, a carrying handle
    FlameThrower,   // a fuel tank under a nozzle
    Launcher,       // a tube with its sight and grips
    Mine,           // a flat disc with its fuse
    Grenade,        // a round body with its lever and pin ring
    SmokeGrenade,   // a can with its lever
    Charge,         // a taped block with its detonator
    MedKit,         // a case with a cross
    Wrench,         // a repair tool
    Pliers,         // a defuse kit's cutters
    Jeep,           // an open car on two wheels
    Tank,           // a hull on tracks, its turret and gun
    Helicopter,     // a body, tail boom, rotor and skids
    Aeroplane,      // seen from above, pointing right
    Boat,           // a hull with its cabin over a wave
    Motorcycle,     // two wheels under a frame
    Artillery,      // tracks under a long raised gun
    FieldGun,       // a gun on a wheel with its trail
    Truck,          // a cab before a cargo box
    Helmet,         // a round helmet with its brim
    Vest,           // a sleeveless body armour
    Binoculars,     // two tubes joined
    Ticket,         // a card with a notch: a pass
    NameTag,        // a tag with writing lines
    Reset,          // a circling arrow
    Coin,           // a ring around a plus: a bonus
    Boost,          // two chevrons pointing up
    Flag,           // a flag on its pole
    ArrowUp,        // a soldier's heading: an arrow head pointing up
    Ring,           // a ring
    Diamond,        // a solid square turned on its corner
    Brackets,       // four corner brackets: a selection
    Crosshair,      // a ring with four ticks and a dot: a hit to the head
    Warning,        // a triangle with an exclamation mark
};

// How wide the icon's drawing is against its height (1 for the square ones): a rifle is three
// times as wide as it is tall, a vehicle about two.
[[nodiscard]] double AtlasIconAspect(EAtlasIcon icon);

// Whether the icon drawn in a cell (as wide as its aspect allows, within the cell less a margin) of nWidth x
// nHeight covers the cell's texel (u, v).
[[nodiscard]] bool AtlasIconCovers(EAtlasIcon icon, int nWidth, int nHeight, int u, int v);

}  // namespace kvcontent
