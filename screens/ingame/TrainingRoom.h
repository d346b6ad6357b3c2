#pragma once
// The offline training room that the training screen's OK button and the development setting
// KV_TRAINING_MAP both ask for. Apart from the screen, so that the client's loop reaches it
// without the screen's controls. Main thread only.
struct CRoomInfo;

// Fills the training room's record from a zeroed one: title from the text "m360", open, player
// limit 8, the map index.
void FillTrainingRoom(CRoomInfo& room, int nMapIndex);
// The offline training room on map nMapIndex of g_MapList: the record as above, sent through the
// session's request sender with the offline flag (which turns the session into a local game and
// types "/map <name>" into the console). A session is made when there is none, since training
// needs no server. False (nothing sent) for an index outside the map list.
bool StartTrainingRoom(int nMapIndex);
