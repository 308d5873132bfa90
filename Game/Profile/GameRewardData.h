#pragma once

#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CBasePositionableObject;
class CFont;
class CGameSystemPointers;
class CPlayerProfileV1;

// One reward: zedezo money, tokens, a zedezo-money multiplier for some hours, a special item,
// agents and towers for the player's inventory. A copyable value.
class CGameRewardData
{
public:
    // Reads a reward object; every key is optional and a key of the wrong type is logged and left
    // out. Agents and towers are [{"Type": tower name, "Amount": count}, ...]; a name without a
    // tower definition is logged and left out. Negative amounts read as 0. With applyDoubling the
    // zedezo money is doubled while the store cannot sell.
    static CGameRewardData ReadFromJSON(const json_spirit::mObject& object, CGameSystemPointers* pointers,
                                        bool applyDoubling);
    // The Pro form of an agent when the player has earned it, else the type itself.
    static uint64_t GetProAgentIfUnlocked(uint64_t type, CGameSystemPointers* pointers);
    // "100 zedezo money, 5 tokens", with details also the agents and towers and the multiplier.
    static std::string GetRewardText(const CGameRewardData& reward, CGameSystemPointers* pointers,
                                     bool details);
    // A row of the reward's amounts, centred on the object: each an icon of the shared sheet over
    // its text ("$200" zedezo money, "5" tokens, "x2" the multiplier while it has hours). The
    // caller owns it (DestroyChildren, then delete, unless a parent destroys it).
    static CBasePositionableObject* CreateRewardDisplay(float scale, const CGameRewardData& reward,
                                                        CGameSystemPointers* pointers,
                                                        const std::shared_ptr<CFont>& font);

    // Grants the reward to the profile (money as earned money) and tells the screens; the caller
    // saves the profile.
    void AwardToProfile(CPlayerProfileV1* profile, CGameSystemPointers* pointers) const;
    // Sums the amounts, hours and counts and keeps the larger multiplier; a special item stays
    // unless this reward has none.
    void Add(const CGameRewardData& other);
    // No money, tokens, agents or towers.
    bool IsEmpty() const;

    int32_t ZedezoMoney = 0;
    int32_t Tokens = 0;
    int32_t MultiplyZedezoMoney_Multiplier = 1;
    int32_t MultiplyZedezoMoney_Hours = 0;
    int32_t SpecialItem = -1;           // none
    std::map<uint64_t, int32_t> Agents; // tower type: count
    std::map<uint64_t, int32_t> Towers;
};
