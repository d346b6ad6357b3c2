#pragma once
// What the network keeps for the whole program run rather than per session: the seconds at which
// the session timers last ran, and whether WinSock has been started. Main thread only.
#include <kv/base/Win32Types.h>

struct CPacketHandlerSet;

struct CNetProgramState {
    DWORD lastHeartbeat = 0;
    DWORD lastPing = 0;
    DWORD lastAddress = 0;
    DWORD lastRespawn = 0;
    DWORD lastHourMessage = 0;
    DWORD lastThreeHourMessage = 0;
    DWORD lastTenHourMessage = 0;
    bool bWinSockStarted = false;
    // The handler functions every new session's tables register (set once at start by the
    // program; null: only the ignored opcodes and reserved commands are known).
    const CPacketHandlerSet* handlers = nullptr;
};

extern CNetProgramState g_NetProgramState;

// WSAStartup (version 1.1) the first time in the run; true when WinSock is up.
bool StartWinSockOnce();
