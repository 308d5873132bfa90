#pragma once

#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CLabFactory;
class CPlayerProfileV1;

// The lab items a game is played with: the player's and, in co-op, the partner's, each with its
// experience.
struct SLabLoadout
{
    std::vector<std::pair<std::string, uint32_t>> Player;
    std::vector<std::pair<std::string, uint32_t>> Partner;
    // The hardest difficulty gives no extra lives.
    bool Zarodazeze = false;
};

// The player's active lab items with their experience (never below 0); none without a profile.
std::vector<std::pair<std::string, uint32_t>> ProfileLabItems(CPlayerProfileV1* profile);

// Which composition the adjustments are for: the starting lives adjust the setup only.
enum class eLabTarget
{
    Rules,
    Setup,
};

// The adjustment objects of the loadout's items at their levels, in the player's item order.
// Items the rules do not allow are left out. The two items shared in co-op take the higher of
// the two players' levels once; a partner's level not taken that way follows on its own.
std::vector<json_spirit::mObject>
CollectLabAdjustments(CLabFactory* labs, const SLabLoadout& loadout, eLabTarget target,
                      const std::function<bool(const std::string&)>& allowed);
