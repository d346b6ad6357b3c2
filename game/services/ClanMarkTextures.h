#pragma once
// The application's texture manager for guild-mark pictures, for the guild-mark download, which
// stands below the application. The application defines it; tests link a stand-in. Main thread
// only.
class CTextureManager;

// The guild-mark texture manager; null before the device objects exist and after they are gone.
CTextureManager* GetClanMarkTextureManager();
