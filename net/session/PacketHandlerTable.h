#pragma once
// A fixed table of opcode, flag and handler rows through which every received packet finds its
// one handler. Rows are never removed or reordered; row i is the (i+1)-th registration, and the
// first row of an opcode wins. The server-packet table and the in-game command table share this
// shape with their own handler signatures. Main thread only.
#include <cstdint>

class CClientSession;

constexpr int kHandlerTableRows = 250;

// A server-packet handler: the session, the payload (a lobby line's text after the opcode, or a
// peer frame's payload) and its length, then the sender's player id, room and slot index and
// the extra value (0, 0, 0 and the line's leading number for lobby lines). The result is
// returned to the connection and not used.
using ServerPacketHandler = int (*)(CClientSession* pSession, const char* pData, int nLength, int nSenderId,
                                    int nRoom, int nSenderIndex, int nExtra);

template <class THandler>
class CHandlerTable {
public:
    struct CEntry {
        virtual ~CEntry() = default;
        int opcode = 0;
        int flag = 0;
        int reserved1 = 0;
        int reserved2 = 0;
        THandler handler = nullptr;
    };

    virtual ~CHandlerTable() = default;

    // Stores the row behind the last; false, storing nothing, once all 250 rows are used.
    bool Add(int nOpcode, int nFlag, THandler handler, int nReserved1 = 0, int nReserved2 = 0) {
        if (count >= kHandlerTableRows) return false;
        CEntry& e = entries[count++];
        e.opcode = nOpcode;
        e.flag = nFlag;
        e.handler = handler;
        e.reserved1 = nReserved1;
        e.reserved2 = nReserved2;
        return true;
    }
    // The first row registered for the opcode, or -1.
    [[nodiscard]] int Find(int nOpcode) const {
        for (int i = 0; i < count && i < kHandlerTableRows; ++i)
            if (entries[i].opcode == nOpcode) return i;
        return -1;
    }
    // Calls the handler of row nIndex (from Find); -1 for a row that is not in use or has no
    // handler.
    template <class... TArgs>
    int Call(int nIndex, TArgs... args) const {
        if (nIndex < 0 || nIndex >= count || nIndex >= kHandlerTableRows ||
            entries[nIndex].handler == nullptr)
            return -1;
        return entries[nIndex].handler(args...);
    }

    int count = 0;
    CEntry entries[kHandlerTableRows];
};

using CPacketHandlerTable = CHandlerTable<ServerPacketHandler>;
using CPacketHandlerEntry = CPacketHandlerTable::CEntry;

// The table of server packets and peer payloads the session dispatches. Construction registers
// every known packet in its fixed order (the handlers' library, kv_net_handlers, defines it).
class CServerPacketTable : public CPacketHandlerTable {
public:
    CServerPacketTable();
};
