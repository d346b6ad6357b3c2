#pragma once
// What code below the loading thread reads of the level: the records the level loader makes and
// the lists that own them, with the level flags.
#include "game/leveldata/BombSite.h"
#include "game/leveldata/ControlDevice.h"
#include "game/leveldata/ControlPoint.h"
#include "game/leveldata/ControlPointState.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/ObjectSpawn.h"
#include "game/leveldata/PlayerSpawn.h"
