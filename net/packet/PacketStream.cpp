/*
 * Defines the virtual destructor of the packet reader's and writer's shared base.
 */
#include "net/packet/PacketStream.h"

CPacketStream::~CPacketStream() = default;
