#pragma once
// The handler functions of this library, handed to the session's tables. The program installs
// them once at start, before it makes a session; tests and fuzz targets do the same.
struct CPacketHandlerSet;

// Every server-packet and in-game command handler that exists, by opcode or command id.
[[nodiscard]] const CPacketHandlerSet& NetPacketHandlers();
// g_NetProgramState.handlers = &NetPacketHandlers(): sessions made from now on register them.
void InstallPacketHandlers();
