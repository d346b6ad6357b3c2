#pragma once
// Start-up clean-up of the Sound folder: the loose list files and sound folders that earlier
// versions left beside the packs, so only packed copies of the lists are read.

// Makes the Sound folder the calling thread's folder and deletes there the files "Ambient.txt",
// "Effect.txt", "Vehicle.txt", "Weapons.txt" and the folders "Ambient", "Common", "Vehicle",
// "Player", "Vehicles", "Weapons" with their contents. Nothing outside the Sound folder is
// touched: links are removed as links. Does nothing before the data folders are set up. Returns true.
bool DeleteOldSoundFiles();
