#pragma once
// The window manager: the list of open top-level windows, the texture manager of the interface
// and the one text input object. It registers windows as they are created, hands every window
// message first to the text input object and then to the top-level windows front to back, draws
// them back to front, keeps the front-to-back order when a window is activated, and loads, finds
// and releases the textures of all windows. GUI::GetIME and GUI::RenderAll are declared with the
// option code's seams (game/services/GUI.h) and defined here.
//
// Main thread only (the thread that called Initialize; checked in validating builds), except the
// texture look-ups and loads noted below, which the loading thread makes as well. A handler
// may run the main loop again (modal boxes), so the list can change while a dispatch or a drawing
// walks it: both walk the list as it was when they began and skip windows that left it meanwhile.
#include <kv/base/Win32Types.h>

#include <memory>
#include <string>
#include <vector>

#include "game/services/GUI.h"

class CBaseTexture;
class CGUIWindow;
class CIMEInput;
class CRenderer;
class CTextureManager;  // engine/texture/TextureManager.h, for code that uses the manager itself

namespace GUI {

// The open top-level windows, front first. Pointers only: the list never deletes a window. It
// outlives every window, also those with static storage.
extern std::vector<CGUIWindow*>& g_GUIWindowList;
// The interface's texture manager, or null; a window's texture index is an index into it.
extern std::unique_ptr<CTextureManager> g_pGUITextureManager;
// The text input object, or null (then messages go straight to the windows). Initialize makes
// and Shutdown deletes it when Initialize found none; one set by a test stays the test's own.
extern CIMEInput* g_pIMEInput;

// Starts the window manager on the calling thread (which becomes the interface's thread): creates
// the text input object for the window (unless one is set) and the texture manager. Returns 1.
int Initialize(CRenderer* pDevice, HWND hWnd);
// Deletes the texture manager and its textures and the image list (ImageList.h), empties the
// window list (the windows are not deleted) and forgets the text input object, deleting the one Initialize made. Returns 1.
int Shutdown();

// Appends a window with a parent to its parent's child list, any other to the back of the list; 1.
int OpenWindow(CGUIWindow* pWindow);
// 0 for a window with a parent (nothing changes); otherwise removes it from the list if it is
// there, and 1.
int CloseWindow(CGUIWindow* pWindow);
// Brings a top-level window forward by the activation rule (CGUIWindow.h, ActivateInList); 1 after
// a move, 0 when nothing moved. Sets no focus flag on pWindow.
int ActivateWindow(CGUIWindow* pWindow);
// Brings a shown top-level window forward as ActivateWindow does, but leaves every focus flag as it
// is: a window that only shows something (a notice over the battle) comes in front of the others
// without taking the keys from the window that has them. 1 after a move, 0 when nothing moved.
int RaiseWindow(CGUIWindow* pWindow);
// Dispatches one window message: the text input object sees it first and consumes the eight
// input-method messages (WM_INPUTLANGCHANGE, WM_IME_*) for a window handle that is not null; it
// takes WM_CHAR into its edit text without consuming it. Then the top-level windows front to back
// until one returns 2; a screen fading out after it was hidden is skipped, but for the mouse
// buttons' releases, which it gets without ending the walk. Returns 2 when consumed, else 0. Any
// wParam and lParam are safe.
int MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Appends every shown top-level window, front to back, to out; returns the front-most of them or
// null (then nothing was appended).
CGUIWindow* GetVisibleWindows(std::vector<CGUIWindow*>& out);
// Writes the identifiers of at most nMax shown top-level windows, front to back, into pIds and
// returns how many it wrote (0 for a null array or nMax <= 0). Allocates nothing: the per-frame
// update asks it every frame.
int ListVisibleWindowIds(int* pIds, int nMax);

// The textures: LoadTexture, FindTexture and GetTexture may also run on the loading thread (the
// manager locks each call) once Initialize has made the manager; the others are main thread only.
//
// The index of the texture in the interface's texture manager, loaded from the Texture folder
// (through the packs) unless a texture of that name (letter case ignored) is loaded already; -1
// when it cannot be loaded, and for an empty name, one with "..", or one of 260 bytes or more.
// Creates the manager when there is none (on the main thread; elsewhere -1). Leaves the Texture
// folder as the calling thread's folder.
[[nodiscard]] int LoadTexture(CRenderer* pDevice, const char* szName);
// The index of an already loaded texture of that name (letter case ignored), or -1.
[[nodiscard]] int FindTexture(const char* szName);
// The texture of that index, or null for a negative or out-of-range index or without a manager.
[[nodiscard]] CBaseTexture* GetTexture(int nIndex);
// Appends the name of every loaded texture, in index order; nothing without a manager.
void GetTextureNames(std::vector<std::string>& names);
// Deletes the texture manager and its textures; returns 1. Indices are invalid afterwards.
int DestroyTextures();
// Loads the names in order into an empty texture manager (made when there is none), so that name
// i gets index i again: a name that does not load holds its index with an empty entry (GetTexture
// gives null, and no name finds it), and the later names keep theirs. Returns how many loaded.
// Main thread only; call it after DestroyTextures.
int LoadTexturesKeepingIndices(CRenderer* pDevice, const std::vector<std::string>& names);

}  // namespace GUI
