#include "net/handlers/RoomFields.h"

void ReadRoomAfterNumber(CLineFields& in, CRoomInfo& room) {
    room.roomValue = in.Int();
    room.roomState = in.Int();
    room.masterSlot = in.Int();
    in.Text(room.title);
    room.locked = in.Int() == 1 ? 1 : 0;
    room.playerLimit = in.Int();
    room.roomExtra = in.Int();
    room.mapIndex = in.Int();
    room.ruleA = in.Int();
    room.ruleB = in.Int();
    room.ruleC = in.Int();
    room.roomKind = in.Int();
    room.mode = in.Int();
    room.roomFlag = in.Int() != 0 ? 1 : 0;
    room.optionB = in.Int();
    room.optionFlag = in.Int() == 1 ? 1 : 0;
    room.optionC = in.Int();
    room.clanMatchId = in.Int64();
}
