#pragma once
// The development setting KV_TRAINING_MAP: when it names a map of the map list, the client opens
// the offline training room on it once the engine data are loaded, through the request sender's
// offline room request, as the lobby's training button will, and puts the own soldier in at the
// first spawn point of its side once the level is in. Without a login the room's session only
// stands in for one: once the room is left it is dropped, and the player is back at the start
// screen with the lobby's menu bar, which offers the login. Without the setting nothing changes.
// Main thread.

// The map the setting names; "" when it is unset.
[[nodiscard]] const char* GetTrainingMapSetting();
// Replaces the setting for the tests of this process (null: the setting again) and starts over.
void SetTrainingMapForTests(const char* szMap);

// One step, from every pass of the main loop (at its top, where no handler stands on the session):
// waits for the engine data, then requests the room (a map missing from the list is logged and the
// client stays at its start screen), then spawns the own soldier once the level is loaded; once a
// room that stood in for a login is left, its session is deleted and the room and user lists that
// leaving showed are hidden at once, the level panel shown. Nothing once it is done or when the
// setting is empty.
void StepTrainingMap();
