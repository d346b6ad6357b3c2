/*
 * Turns a game command into the fields of a text line and back. The line carries no field names,
 * so writer and reader must go through the same fields in the same order, and a change to one
 * needs the same change in the other. A bExtended of 1 announces the extra ints, the floats and
 * the text; without it the line ends after the reserves.
 */
#include "net/commands/GameCommand.h"

#include <cstring>

int WriteGameCommand(CTextPacket& packet, char (&szLine)[kTextLineBytes], const GameCommand& command) {
    const std::size_t nText = strnlen(command.szText, sizeof command.szText);
    // strnlen returns the full size when there is no terminator; such a text is refused before
    // anything is appended.
    if (nText >= sizeof command.szText) return -1;
    int r = 0;
    r |= packet.AppendInt(szLine, command.iSlot);
    r |= packet.AppendInt(szLine, command.iRoom);
    r |= packet.AppendInt(szLine, command.iType);
    r |= packet.AppendInt(szLine, command.iCommand);
    r |= packet.AppendInt(szLine, command.bFlag);
    r |= packet.AppendInt(szLine, command.bExtended);
    for (int32_t v : command.iReserve) r |= packet.AppendInt(szLine, v);
    if (command.bExtended != 0) {
        for (int32_t v : command.iExtra) r |= packet.AppendInt(szLine, v);
        for (float f : command.fExtra) r |= packet.AppendFloat(szLine, f);
        // Escaping changes the text in place: it works on a copy.
        char szCopy[kGameCommandTextBytes];
        std::memcpy(szCopy, command.szText, nText + 1);
        r |= packet.AppendText(szLine, szCopy);
    }
    // Results are combined with OR, so one refused field fails the whole record.
    return r == 0 ? 0 : -1;
}

bool ReadGameCommand(CTextPacket& packet, const char* pPos, GameCommand& command) {
    // Clears old contents, so a record that is not extended leaves its extras and text empty.
    command = GameCommand{};
    int nFlag = 0;
    int nExtended = 0;
    pPos = packet.ReadInt(pPos, command.iSlot);
    pPos = packet.ReadInt(pPos, command.iRoom);
    pPos = packet.ReadInt(pPos, command.iType);
    pPos = packet.ReadInt(pPos, command.iCommand);
    pPos = packet.ReadInt(pPos, nFlag);
    pPos = packet.ReadInt(pPos, nExtended);
    command.bFlag = nFlag == 1 ? 1 : 0;
    command.bExtended = nExtended == 1 ? 1 : 0;
    for (int32_t& v : command.iReserve) pPos = packet.ReadInt(pPos, v);
    if (command.bExtended == 0) return true;
    for (int32_t& v : command.iExtra) pPos = packet.ReadInt(pPos, v);
    for (float& f : command.fExtra) pPos = packet.ReadFloat(pPos, f);
    // A text that does not fit arrives cut by the reader; a cut text would name another item,
    // so the record is refused. Senders never send one.
    int nCopied = 0;
    (void)packet.ReadString(pPos, command.szText, &nCopied);
    // Measures the reader's token, not szText, whose cut copy would always seem to fit.
    return std::strlen(packet.m_szToken) < sizeof command.szText;
}
