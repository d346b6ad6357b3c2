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
};

// Whether the icon drawn in a cell of nWidth x nHeight covers the cell's texel (u, v).
[[nodiscard]] bool AtlasIconCovers(EAtlasIcon icon, int nWidth, int nHeight, int u, int v);

}  // namespace kvcontent
