#pragma once
// Guild-mark pictures: DownloadClanMark (net/services/RoomServices.h) fetches the picture at a
// profile's markUrl into the guild-mark folder, "C:\Program Files\Qelvix\Korvane\Texture" (C: is
// the layer's drive map), and loads it into the application's guild-mark texture manager. A worker
// thread downloads while its caller waits; the download ends within the layer's time limit, so a
// dead picture server holds the caller for at most that long. The caller loads the texture after
// the wait, so no texture work happens on the worker. Main thread only.
#include <kv/base/Win32Types.h>

struct CPlayerProfile;

// The folder the pictures go to.
inline constexpr const char* kClanMarkFolder = "C:\\Program Files\\Qelvix\\Korvane\\Texture";

// Downloads and loads the profile's mark (see RunClanMarkDownload); nothing for a null profile.
// DownloadClanMark itself is declared with the room services.

// Refuses a URL whose last piece is no plain file name (ClanMarkName.h); otherwise makes the
// folder when missing, runs ClanMarkDownloadThreadProc on a new thread, waits for it, and when it
// succeeded loads the file with the guild-mark texture manager (GetClanMarkTextureManager) on the
// application's renderer (GetGameRenderer) and stores the index in markTexture. A file the loader
// does not take as an image is deleted. On any failure the profile keeps its texture.
void RunClanMarkDownload(CPlayerProfile* pProfile);

// The worker (pArg is the profile, only read): downloads the profile's markUrl to the folder
// under its file name. 0 once the file is stored; 0xFFFFFFFF (-1) when the name is refused or
// the download failed, and then no file of that name was written.
unsigned ClanMarkDownloadThreadProc(void* pArg);
