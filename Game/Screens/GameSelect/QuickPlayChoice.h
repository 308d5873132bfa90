#pragma once

#include "Game/Screens/QuickPlay.h"

class CRandomNumberGenerator;
class CTrackList;
class CPlayerProfileV1;

// The map a new player's first quick play always starts, and every quick play that finds nothing
// else.
inline constexpr const char* FirstQuickPlayMap = "zedezo_lane";

// The game the play menu's balloons start. A new player's first is the first map on Easy. After
// that (or once its Easy medal is won): a random track whose rank the player has and whose medal
// of the difficulty is missing, at the lowest difficulty that still has one, searched group by
// group in list order (a group runs while the track's difficulty group stays the same); when every
// such medal is won, any of those tracks on Hard; when the rank allows no track, the first map on
// Easy. The developer switch "UnlockAll" lifts the rank.
SQuickPlayGame ChooseQuickPlayGame(const CTrackList& tracks, const CPlayerProfileV1& profile,
                                   CRandomNumberGenerator& random);
