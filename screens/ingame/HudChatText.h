#pragma once
// The heads-up display's text rules, apart from the window so that the fuzz target and the tests
// reach them alone: cutting a chat or system text into pieces that fit the chat area, and splitting
// a chat line's sender part off. Texts are code-page bytes of any content and length from other
// players and the server; a byte with the high bit set starts a two-byte character, as the
// interface fonts read it. Main thread only.
#include <cstddef>

class CGUIFont;

namespace HudText {

// The most bytes a piece or a line keeps (its buffer holds one more, the terminator).
inline constexpr int kPieceBytes = 255;
// The most bytes of a sender part, its ">>" included.
inline constexpr int kSenderBytes = 63;

// Receives each piece, terminated, in order.
using PieceSink = void (*)(void* pContext, const char* szPiece);

// Cuts szText into pieces: at each line feed (the line feed and any carriage return dropped; a
// carriage return anywhere else is dropped too), where the font's glyph widths first exceed
// nLimit pixels, and after kPieceBytes bytes; never between the two bytes of a character. A glyph
// wider than nLimit on its own is a piece of its own, so every piece moves on. A lead byte alone
// at the end is dropped. Pieces may be empty (a line feed after a line feed). Without a font only
// line feeds and the byte limit cut. Each piece goes to pfnSink; returns how many.
int SplitChatText(const char* szText, const CGUIFont* pFont, int nLimit, PieceSink pfnSink, void* pContext);

// Splits a chat line "sender >> message" into szSender (the part up to and including the first
// ">>", terminated, nSenderSize bytes) and szRest (a blank and what follows ">>" and its one blank,
// cut to nRestSize - 1 bytes without leaving a lead byte alone). When the line has no ">>" within its first
// kSenderBytes bytes (or at all), szSender is empty and szRest the whole line (cut the same way).
// A null line counts as empty. True when a sender part was split off.
bool SplitSender(const char* szLine, char* szSender, std::size_t nSenderSize, char* szRest, std::size_t nRestSize);

// Copies szSrc into szDst of nSize bytes (nSize > 0), cut to nSize - 1 bytes without leaving a
// lead byte alone, always terminated; a null szSrc copies the empty text.
void CopyCut(char* szDst, std::size_t nSize, const char* szSrc);

}  // namespace HudText
