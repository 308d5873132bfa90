#pragma once

#include "Math/RGBA.h"
#include "Networking/WMAPI/SpecialEvents.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CBasePositionableObject;
class CGameRewardData;
class CGameSystemPointers;
class CRewardItem;

// What the managers of the events that rotate on a cycle of hours share: the time left of an event
// and of its cycle on the server's clock, the cycle index, a time-span text, each cycle's rewards
// drawn the same on every device, the built-in map pools and the row of reward icons of the event
// panels. No state of its own.
namespace SpecialTimedEventHelper
{
// Reward names per cycle (cycle 0 first), each cycle's names in draw order.
using CycleRewardNames = std::vector<std::vector<std::string>>;
using CycleRewards = std::map<int32_t, CGameRewardData>;
using MapPools = std::map<std::string, std::vector<std::string>>;

inline constexpr const char* BuiltInPools[] = {"*all_maps", "*all_beginner", "*all_intermediate", "*all_advanced",
                                                "*all_expert", "*all_extreme"};
inline constexpr uint32_t TitleText = 3177;
inline const CRGBA MoneyColour{94, 214, 0, 255};
inline const CRGBA TokenColour{255, 180, 0, 255};
inline const CRGBA ItemColour{255, 255, 255, 255};

// The cycle's length: the hours in milliseconds, truncated.
uint64_t CycleLengthMS(float refreshHours);
// 0 for no event or one that has ended.
uint64_t GetSecondsUntilEventEnd(const CSpecialEvents::SpecialEvent* event);
// Until the start of the next cycle (which may lie after the event's end); 0 for no event.
uint64_t GetSecondsUntilNextRefresh(const CSpecialEvents::SpecialEvent* event, float refreshHours);
// The cycle the event is in (0 from its start; counting on past its end); -1 for no event.
int32_t GetCycleIndex(const CSpecialEvents::SpecialEvent* event, float refreshHours);
// "1d 1h", "1h 0m", "59m" or "59s" in the language's words (texts 22, 23, 14 and 12).
std::string GetTimeSpanText(uint64_t seconds, const CGameSystemPointers& pointers);

// The seed of draw k of cycle i: 11 + 10 i + k + the id's hash + the start's low 32 bits.
uint32_t CycleRewardSeed(const CSpecialEvents::SpecialEvent& event, uint32_t cycle, uint32_t draw);
// Draws rewardsPerCycle names from the pool for each of cycleCount cycles, each draw from a
// generator of its own seed, and the summed reward of each cycle from the definitions. An empty
// pool draws the default name.
void PopulateCycleRewardsHelper(const CSpecialEvents::SpecialEvent& event, std::vector<std::string>& pool,
                                const std::string& defaultName, uint32_t cycleCount, uint32_t rewardsPerCycle,
                                CGameSystemPointers* pointers, CycleRewardNames& names, CycleRewards& rewards,
                                const json_spirit::mObject& definitions);
// The definition of reward j of cycle i: its name's member, else "default"; empty for none.
json_spirit::mObject GetRewardDataJSONForEvent(const CSpecialEvents::SpecialEvent* event, int32_t cycle,
                                               int32_t index, const CycleRewardNames& names,
                                               const json_spirit::mObject& definitions);
// The built-in pools from the track list, by the maps' difficulty. Throws JSON_PropertyException
// for a list without "Tracks".
void SetupBuiltInTrackLists(MapPools& pools, const CGameSystemPointers& pointers);

// The row of reward icons of an event panel under its title (text 3177).
void SetupRewardsHelper(CBasePositionableObject& parent, float width, float height, CGameSystemPointers& pointers,
                        std::vector<CGameRewardData> rewards);
// The icons of one reward: money, tokens, each agent and each tower.
void AddRewardIcons(const CGameRewardData& reward, CBasePositionableObject& parent, CGameSystemPointers& pointers);
// A reward icon with its value under it, not yet attached.
CRewardItem* CreateRewardItem(const std::string& sheet, const std::string& sprite, uint32_t value,
                              const std::string& format, CGameSystemPointers& pointers, float iconScale,
                              const CRGBA& colour);
} // namespace SpecialTimedEventHelper
