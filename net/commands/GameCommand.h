#pragma once
// The in-game command: one record for everything the members of a room must see happen together
// (ready marks, room settings, hits, respawns, seats, the round). The sender fills it and hands
// it to CRequestSender::SendGameCommand, which sends it as request 0x7530; the lobby server
// relays it to the whole room, the sender included, and the relayed copy is read back here and
// dispatched. Plain data; main thread only.
#include "net/packet/GameCommandRecord.h"
#include "net/packet/TextPacket.h"

// Appends the record's wire fields to a line begun for 0x7530: iSlot, iRoom, iType, iCommand,
// bFlag, bExtended and the eight reserves as decimal ints; when bExtended is not 0 also the four
// extra ints, the eight floats ("%0.4f", "0" for zero) and szText (an empty text adds no field).
// 0, or -1 when the packet refused the line (see CTextPacket). The text must fit its 31
// characters: a longer one refuses the line.
[[nodiscard]] int WriteGameCommand(CTextPacket& packet, char (&szLine)[kTextLineBytes],
                                   const GameCommand& command);

// Reads the wire fields in the same order from the position behind the result code into the
// record (bFlag and bExtended are 1 only for a value of 1; iSenderId 0). False when the text
// field does not fit its 31 characters: such a record is not to be used.
[[nodiscard]] bool ReadGameCommand(CTextPacket& packet, const char* pPos, GameCommand& command);
