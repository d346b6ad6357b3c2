#pragma once
// A fixed table of opcode, flag and handler rows through which every received packet finds its
// one handler. Rows are never removed or reordered; row i is the (i+1)-th registration, and the
// first row of an opcode wins. The server-packet table and the in-game command table share this
// shape with their own handler signatures. Main thread only.
#include <cstdint>

class CClientSession;
struct GameCommand;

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

// An in-game command handler: the session, the room number, the sender's user id and slot (16
// bits each), the command record and the number that leads the relayed line (0 offline).
using GameCommandHandler = int (*)(CClientSession* pSession, int nRoom, int16_t nSenderId,
                                   int16_t nSenderSlot, GameCommand* pCommand, int nLineNumber);

// The handler functions the tables take their rows from. The handlers live above the session
// (they act on soldiers, units and screens), so the program hands them down once at start
// (g_NetProgramState.handlers, see InstallPacketHandlers in net/handlers) before it makes a
// session. A packet or command with no function here is not registered and so is dropped.
struct CServerPacketBinding {
    int opcode = 0;
    ServerPacketHandler handler = nullptr;
};
struct CGameCommandBinding {
    int command = 0;
    GameCommandHandler handler = nullptr;
};
struct CPacketHandlerSet {
    const CServerPacketBinding* serverPackets = nullptr;
    int serverPacketCount = 0;
    const CGameCommandBinding* gameCommands = nullptr;
    int gameCommandCount = 0;
};

// The handler of the opcode (or command id) in the set; null when the set has none.
[[nodiscard]] ServerPacketHandler FindServerPacketHandler(const CPacketHandlerSet* pSet, int nOpcode);
[[nodiscard]] GameCommandHandler FindGameCommandHandler(const CPacketHandlerSet* pSet, int nCommand);

// The table of server packets and peer payloads the session dispatches. Construction registers
// every known packet in its fixed order, each with its function from the installed handler set;
// the four ignored opcodes always get DoNothing.
class CServerPacketTable : public CPacketHandlerTable {
public:
    CServerPacketTable();
    explicit CServerPacketTable(const CPacketHandlerSet* pSet);
};

// The table of in-game commands the server relays, the same rows and lookup with the command
// handler's signature. Construction registers every known command id in its fixed order with
// its function from the installed set; the reserved ids always get DoNothingCommand.
class CGameCommandTable : public CHandlerTable<GameCommandHandler> {
public:
    CGameCommandTable();
    explicit CGameCommandTable(const CPacketHandlerSet* pSet);
    ~CGameCommandTable() override;
};
