#pragma once
// The framework in one include: the file classes and the window classes.
#include <kv/mfc/BitmapButton.h>
#include <kv/mfc/Dialog.h>
#include <kv/mfc/File.h>
#include <kv/mfc/FileException.h>
#include <kv/mfc/Static.h>
#include <kv/mfc/String.h>
#include <kv/mfc/WinApp.h>
#include <kv/mfc/Wnd.h>

constexpr UINT ID_HELP = 0xE146;
