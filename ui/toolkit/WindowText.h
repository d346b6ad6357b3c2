#pragma once
// Texts that come from tables and packets into fixed text fields of windows.
#include <cstddef>

namespace toolkit {

// Copies szSrc into szDst of nSize bytes (nSize > 0): a text of nSize bytes or more is cut to
// nSize - 1 bytes without leaving a lead byte alone (the code page of the keyboard layout, else
// the program's), and the copy is always terminated. A null szSrc copies the empty text.
void CopyWindowText(char* szDst, std::size_t nSize, const char* szSrc);

}  // namespace toolkit
