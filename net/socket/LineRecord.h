#pragma once
// One text line of a stream connection with the packet that writes or reads it: record 0 holds
// the last received line for the handlers, record 1 the request being built.
#include "net/packet/TextPacket.h"

class CLineRecord {
public:
    char m_szText[kTextLineBytes] = {};
    int m_nFirstValue = 0;  // the first number of the last incoming line's text
    int m_nReserved = 0;
    int m_nResultValue = 0;   // where handlers read the line's first field
    CTextPacket m_packet{1};  // no time stamp, blanks in strings escaped
};
