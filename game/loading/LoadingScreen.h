#pragma once
// The loading screen a map load shows: the game's display mode, a fresh level texture manager and
// the four loading images of the room's map group. PrepareLoadingScreen is declared with the
// console's seams (engine/services/LoadingThread.h).
#include "engine/services/LoadingThread.h"

#include <cstddef>

class CBaseTexture;
class CTextureManager;

inline constexpr int kLoadingImageCount = 4;
// The loading images, owned by g_pTextureManager; null when missing or before a map load.
extern CBaseTexture* g_pLoadingImages[kLoadingImageCount];
// The level's texture manager: made again for every map load, deleted by ClearGameData. Filled
// by the loading thread (the manager locks itself).
extern CTextureManager* g_pTextureManager;

// The file name of loading image nImage (1 to 4) for a map-group index (0 to 5, chosen by the
// room) and a game mode: "<prefix><group><image>.dds", "_d.dds" in game mode 1, where the group
// numbers are 0, 3, 4, 5, 12 and 14. False, with an empty name, for an index outside 0 to 5.
[[nodiscard]] bool FormatLoadingImageName(char* szOut, std::size_t nOutSize, const char* szPrefix,
                                          int nMapGroupIndex, int nGameMode, int nImage);
// The text of the box a failed display change shows: the name of a known result
// ("DISP_CHANGE_RESTART", ...), "DISP_CHANGE <number>" for any other non-zero one. szOut gets
// at most nOutSize - 1 characters.
void FormatDisplayChangeError(char* szOut, std::size_t nOutSize, long nResult);
