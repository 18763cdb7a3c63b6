#pragma once
// Game rules and player data: one include for everything the game set-up,
// the sing screen and the score screens use.

#include "game/game_mode.h"
#include "game/note_mods.h"
#include "game/players.h"
#include "game/profile.h"
#include "game/scores.h"
#include "game/scoring.h"
