#pragma once
// Texts from tables, packets and typing copied into the fixed buffers of the toolkit: cut to the
// buffer without splitting a two-byte character of the code page the interface's texts are in.
#include <cstddef>

namespace toolkit {

// The code page of the texts typed and shown: the keyboard layout's, as the text input object
// knows it, else the program's.
unsigned TextCodePage();

// Copies szSrc (null is the empty text) into szDst, which holds nSize bytes (at least 1): a text of
// nSize bytes or more is cut to at most nSize - 1 bytes, never after a lone lead byte of
// TextCodePage(); always terminated.
void CopyCutText(char* szDst, std::size_t nSize, const char* szSrc);

}  // namespace toolkit
