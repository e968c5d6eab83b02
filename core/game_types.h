// Enumerations shared by the whole game.
#pragma once

#include "platform/base/enum_info.h"

namespace core {

// Kind of mini-game a level template declares (seven have a level controller).
SP_ENUM(Game, RedLight = 0, GlassBridge = 1, CarveCandy = 2, Tug = 3, MarblePlay = 4, DDakji = 5, CupsAndBalls = 6,
        SurvivalPusher = 7, TikTakBoom = 8, ColorSort = 9, BloodyFactory = 10, PartyMatch = 11,
        RockPaperScissors = 12)

SP_ENUM(CharacterRole, None = -1, Hide = 0, Seek = 1, Killer = 2, Infector = 3)

}  // namespace core
