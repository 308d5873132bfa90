/*
 * Works out where a rotating event stands on the server's clock, draws its rewards and builds the
 * icons that show them. The time functions measure from the event's start in steps of the cycle
 * length, so index and countdown agree. PopulateCycleRewardsHelper first draws names by seed, then
 * resolves them through GetRewardDataJSONForEvent, which looks names up by cycle and index.
 * SetupRewardsHelper merges rewards, splits them into single items and leaves the icons to
 * AddRewardIcons and CreateRewardItem. Results go into containers and parents that the caller
 * passes in.
 */
#include "Game/Utilities/SpecialTimedEventHelper.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/RewardItem.h"
#include "Game/Profile/GameRewardData.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Math/RandomNumberGenerator.h"
#include "Networking/WMAPI/WMManager.h"
#include "Utilities/Assert.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace SpecialTimedEventHelper
{
namespace
{
// In milliseconds, the unit of the events' start and end too: callers divide differences by 1000
// to get seconds.
uint64_t ServerNow()
{
    return WMManager::GetInstance()->GetServerTime();
}

constexpr const char* TitleFont = "oetztype_16_black_stroke";
constexpr const char* FallbackTitleFont = "oetztype_20_black_stroke";
constexpr const char* ItemFont = "oetztype_22_black_stroke";
constexpr float CurrencyIconScale = 1.67f;
} // namespace

// 1.5 hours give 5,400,000. Zero, negative and NaN hours give 0, which callers must test before
// they divide by the length. The product is taken in double because a float cannot hold every
// millisecond count of a long cycle.
uint64_t CycleLengthMS(float refreshHours)
{
    const double ms = static_cast<double>(refreshHours) * 60.0 * 60 * 1000;
    return ms > 0.0 ? static_cast<uint64_t>(ms) : 0;
}

uint64_t GetSecondsUntilEventEnd(const CSpecialEvents::SpecialEvent* event)
{
    const uint64_t now = ServerNow();
    // The times are unsigned, so the comparison has to come before the subtraction, or an ended
    // event would show a huge time left. Part seconds are dropped: 1999 ms count as 1.
    return event && event->end >= now ? (event->end - now) / 1000 : 0;
}

// With 24-hour cycles and 30 hours gone, the cycle is 1, the next one starts 48 hours after the
// event's start, and 18 hours (64,800 s) remain.
uint64_t GetSecondsUntilNextRefresh(const CSpecialEvents::SpecialEvent* event, float refreshHours)
{
    if (!event)
        return 0;
    const uint64_t now = ServerNow();
    const uint64_t length = CycleLengthMS(refreshHours);
    // Before the start the cycle counts as 0, so the time runs to the end of the first cycle: one
    // hour early, with 24-hour cycles, gives 25 hours. A zero length also gives 0 and avoids the
    // division.
    const uint64_t cycle = length == 0 || now < event->start ? 0 : (now - event->start) / length;
    const uint64_t next = event->start + length * static_cast<uint32_t>(cycle + 1);
    return next >= now ? (next - now) / 1000 : 0;
}

int32_t GetCycleIndex(const CSpecialEvents::SpecialEvent* event, float refreshHours)
{
    if (!event)
        return -1;
    const uint64_t now = ServerNow();
    const uint64_t length = CycleLengthMS(refreshHours);
    // Before the start and for a zero length the index is 0, the same as in the first cycle; only
    // a missing event gives -1. 30 hours into 24-hour cycles gives 1.
    return length == 0 || now < event->start ? 0 : static_cast<int32_t>((now - event->start) / length);
}

// Shows at most the two largest units and drops the rest without rounding: 90,061 s are 1 day and
// 1 hour, and the remaining 61 s are not shown. Without a language table the text is empty.
std::string GetTimeSpanText(uint64_t seconds, const CGameSystemPointers& pointers)
{
    const CLoc* loc = pointers.m_pLoc;
    if (!loc)
        return std::string();
    const int64_t days = static_cast<int64_t>(seconds / 86400);
    // Each smaller unit is the remainder within the next larger one; days have no upper limit.
    const int32_t hours = static_cast<int32_t>(seconds / 3600 % 24);
    const int32_t minutes = static_cast<int32_t>(seconds / 60 % 60);
    const int32_t rest = static_cast<int32_t>(seconds % 60);
    // The patterns come from the language files: only the %d family is filled in.
    if (days >= 1)
        return StringHelper::FormatDataPattern(loc->GetText(22u), static_cast<int32_t>(days), hours);
    if (hours >= 1)
        return StringHelper::FormatDataPattern(loc->GetText(23u), hours, minutes);
    if (minutes >= 1)
        return StringHelper::FormatDataPattern(loc->GetText(14u), minutes);
    return StringHelper::FormatDataPattern(loc->GetText(12u), rest);
}

// The sum wraps as unsigned arithmetic, which is well defined and so the same on every device. The
// step of 10 per cycle keeps an event's seeds apart while a cycle has at most ten draws: cycle 0
// uses 11 to 20 plus the event's part, cycle 1 starts at 21. Changing any term changes the rewards
// players get.
uint32_t CycleRewardSeed(const CSpecialEvents::SpecialEvent& event, uint32_t cycle, uint32_t draw)
{
    return 11u + 10u * cycle + draw + StringHelper::HashDJB2Xor(event.id.c_str()) + static_cast<uint32_t>(event.start);
}

void PopulateCycleRewardsHelper(const CSpecialEvents::SpecialEvent& event, std::vector<std::string>& pool,
                                const std::string& defaultName, uint32_t cycleCount, uint32_t rewardsPerCycle,
                                CGameSystemPointers* pointers, CycleRewardNames& names, CycleRewards& rewards,
                                const json_spirit::mObject& definitions)
{
    // The default name goes into the caller's own pool and stays there; it also keeps the modulo
    // below from dividing by zero.
    if (pool.empty())
    {
        SKY_ASSERT(false, "Reward pool empty, cannot pick a random reward. Mix n match");
        pool.push_back(defaultName);
    }
    for (uint32_t cycle = 0; cycle < cycleCount; ++cycle)
    {
        std::vector<std::string> drawn;
        for (uint32_t draw = 0; draw < rewardsPerCycle; ++draw)
        {
            // A new generator per draw makes a result depend on its seed alone, not on the draws
            // before it. The order and size of the pool still count, because the number picks a
            // position in it. The same name can be drawn twice in a cycle.
            CRandomNumberGenerator random(static_cast<int32_t>(CycleRewardSeed(event, cycle, draw)));
            drawn.push_back(pool[random.Next() % pool.size()]);
        }
        names.push_back(std::move(drawn));
    }
    // Reached with nothing only when no cycle was asked for and the caller's list was empty as
    // well.
    if (names.empty())
    {
        SKY_ASSERT(false, "Reward string pool empty after setup, cannot pick a random reward. Mix n match");
        return;
    }
    // Walks the whole list, so names the caller already had in it are resolved too, and the new
    // cycles are numbered after them.
    for (size_t cycle = 0; cycle < names.size(); ++cycle)
    {
        // A cycle without names gets no entry in rewards, so a lookup by cycle can miss.
        if (names[cycle].empty())
            continue;
        CGameRewardData total;
        for (size_t index = 0; index < names[cycle].size(); ++index)
        {
            const CGameRewardData reward = CGameRewardData::ReadFromJSON(
                GetRewardDataJSONForEvent(&event, static_cast<int32_t>(cycle), static_cast<int32_t>(index), names,
                                          definitions),
                pointers, true);
            if (index == 0)
                total = reward;
            else
                total.Add(reward);
        }
        // Replaces an entry the map already holds for this cycle.
        rewards.insert_or_assign(static_cast<int32_t>(cycle), total);
    }
}

json_spirit::mObject GetRewardDataJSONForEvent(const CSpecialEvents::SpecialEvent* event, int32_t cycle,
                                               int32_t index, const CycleRewardNames& names,
                                               const json_spirit::mObject& definitions)
{
    // The signs are tested before the casts to size_t, and the cycle before its inner list is
    // indexed.
    if (!event || cycle < 0 || static_cast<size_t>(cycle) >= names.size() || index < 0 ||
        static_cast<size_t>(index) >= names[static_cast<size_t>(cycle)].size())
        return {};
    const std::string& name = names[static_cast<size_t>(cycle)][static_cast<size_t>(index)];
    auto found = definitions.find(name);
    if (found == definitions.end())
    {
        SKY_LOG("GetRewardDataJSONForEvent object not found %s...using default", name.c_str());
        // An unknown name falls back to the "default" member. The test below then covers both a
        // missing default and a member that is no object, and either gives an empty object.
        found = definitions.find("default");
    }
    if (found == definitions.end() || found->second.type() != json_spirit::obj_type)
    {
        SKY_ASSERT(false, "Default reward data not found for event");
        return {};
    }
    return found->second.get_obj();
}

// An entry of the list is an array that begins with the difficulty and the map's name. Maps are
// appended to the pools, so a second call on the same pools would list them twice.
void SetupBuiltInTrackLists(MapPools& pools, const CGameSystemPointers& pointers)
{
    const json_spirit::mObject list = CJSONWrapper(pointers.m_pFileIO).ReadObject("Assets/JSON/tracklist.json", false);
    JSON_PropertyReader reader;
    reader.PropertyObject = &list;
    json_spirit::mArray tracks;
    reader.Read(tracks, "Tracks");
    for (const json_spirit::mValue& track : tracks)
    {
        // The type is tested first because the later conditions read the element as an array. An
        // entry of another shape is skipped and the rest still load.
        if (track.type() != json_spirit::array_type || track.get_array().size() < 2 ||
            track.get_array()[0].type() != json_spirit::int_type || track.get_array()[1].type() != json_spirit::str_type)
            continue;
        const int64_t difficulty = track.get_array()[0].get_int64();
        const std::string& map = track.get_array()[1].get_str();
        pools[BuiltInPools[0]].push_back(map);
        // Difficulty 0 goes to "*all_beginner" and 4 to "*all_extreme", one place further on
        // because index 0 is the pool of all maps. A map of any other difficulty is in that pool
        // only.
        if (difficulty >= 0 && difficulty <= 4)
            pools[BuiltInPools[difficulty + 1]].push_back(map);
    }
}

void SetupRewardsHelper(CBasePositionableObject& parent, float width, float height, CGameSystemPointers& pointers,
                        std::vector<CGameRewardData> rewards)
{
    std::shared_ptr<CFont> font = pointers.m_pFontManager ? pointers.m_pFontManager->GetFont(TitleFont) : nullptr;
    // SKY_ASSERT hands back the tested condition, so a missing title font is reported and the
    // fallback is tried. Without a font manager the title gets a null font.
    if (!SKY_ASSERT(font != nullptr, "oetztype_16_black_stroke font not found in mix n match WM") &&
        pointers.m_pFontManager)
        font = pointers.m_pFontManager->GetFont(FallbackTitleFont);
    auto* container = new CBasePositionableObject();
    // The row starts at -0.34375 of the width. The title is added even when there are no rewards
    // to show under it.
    container->SetXY(0.03125f * width + 0.125f * width - 0.5f * width, 0.625f * height);
    parent.AddChild(container);
    const std::string title = pointers.m_pLoc ? pointers.m_pLoc->GetText(TitleText) : std::string();
    auto* text = new CTextObject(CVec2(-0.75f * width, 0.625f * height), font, title);
    text->SetWH(0.375f * width, text->GetH());
    parent.AddChild(text);
    if (rewards.empty())
        return;

    // Merging before splitting gives one icon per kind over all the rewards instead of a set per
    // reward.
    CGameRewardData merged = rewards.front();
    for (size_t i = 1; i < rewards.size(); ++i)
        merged.Add(rewards[i]);
    // Each item carries a single kind, so AddRewardIcons adds at most one icon to a holder. The
    // order is money, tokens, agents, towers.
    std::vector<CGameRewardData> items;
    if (merged.ZedezoMoney != 0)
        items.emplace_back().ZedezoMoney = merged.ZedezoMoney;
    if (merged.Tokens != 0)
        items.emplace_back().Tokens = merged.Tokens;
    for (const auto& [type, count] : merged.Agents)
        items.emplace_back().Agents[type] = count;
    for (const auto& [type, count] : merged.Towers)
        items.emplace_back().Towers[type] = count;
    for (size_t i = 0; i < items.size(); ++i)
    {
        auto* holder = new CBasePositionableObject();
        // Holders stand half a width apart: for a width of 200 at 0, 100, 200 and so on. An item
        // whose icon is missing leaves its place empty.
        holder->SetXY(0.5f * width * static_cast<float>(i), 6.0f);
        container->AddChild(holder);
        AddRewardIcons(items[i], *holder, pointers);
    }
}

// The icons get no position here, so a caller that wants them side by side passes one kind per
// parent, as SetupRewardsHelper does.
void AddRewardIcons(const CGameRewardData& reward, CBasePositionableObject& parent, CGameSystemPointers& pointers)
{
    if (reward.ZedezoMoney != 0)
    {
        // Only money is scaled by the specials' modifier, and only for display: 50 at a modifier
        // of 1.5 shows $75, cut to a whole number. The reward itself is unchanged.
        const float modifier = CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify);
        parent.AddChild(CreateRewardItem("prize_sheet", "prize_money",
                                         static_cast<uint32_t>(static_cast<float>(reward.ZedezoMoney) * modifier), "$%d",
                                         pointers, CurrencyIconScale, MoneyColour));
    }
    if (reward.Tokens != 0)
        parent.AddChild(CreateRewardItem("prize_sheet", "prize_token", static_cast<uint32_t>(reward.Tokens), "%d",
                                         pointers, CurrencyIconScale, TokenColour));
    CTowerFactory* towers = pointers.m_pTowerFactory;
    for (const auto& [type, count] : reward.Agents)
    {
        // The icon is that of the agent the lookup returns, while the count stays that of the
        // rewarded type.
        const uint64_t shown = CGameRewardData::GetProAgentIfUnlocked(type, &pointers);
        const STowerInfo* info = towers ? towers->GetTowerInfo(shown) : nullptr;
        if (!info)
            continue;
        if (info->FE_Avatar.empty())
            SKY_LOG("NO ICON FOUND FOR AGENT %s", towers->FlagToString(0, shown).c_str());
        else
            parent.AddChild(CreateRewardItem("special_agent_hut_avatars_icons", info->FE_Avatar,
                                             static_cast<uint32_t>(count), "x%d", pointers, 1.0f, ItemColour));
    }
    for (const auto& [type, count] : reward.Towers)
    {
        // Towers unknown to the factory are passed over without a log line.
        if (!towers || !towers->GetTowerInfo(type))
            continue;
        const std::string name = towers->FlagToString(0, type);
        if (name.empty())
            SKY_LOG("NO ICON FOUND FOR TOWER %s", name.c_str());
        else
            parent.AddChild(CreateRewardItem("basic_avatars", name + "_avatar", static_cast<uint32_t>(count), "x%d",
                                             pointers, 1.0f, ItemColour));
    }
}

CRewardItem* CreateRewardItem(const std::string& sheet, const std::string& sprite, uint32_t value,
                              const std::string& format, CGameSystemPointers& pointers, float iconScale,
                              const CRGBA& colour)
{
    std::shared_ptr<CFont> font = pointers.m_pFontManager ? pointers.m_pFontManager->GetFont(ItemFont) : nullptr;
    SSpriteInfo* frame = pointers.m_pTextureManager ? pointers.m_pTextureManager->GetSpriteInfoPtr(sheet, sprite) : nullptr;
    auto* icon = new CSprite(frame, false, 0.0f, 0.0f);
    // The colour's 0 to 255 channels become 0 to 1: MoneyColour's green of 214 becomes about 0.84.
    auto* item = new CRewardItem(&pointers, icon, font, static_cast<int32_t>(value), format, SPRITE_ALIGN_LEFT,
                                 colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f, false);
    // Multiplies the scale the icon has by now, so a scale set before this point is kept as a
    // factor.
    icon->SetScale(icon->GetScale().x * iconScale, icon->GetScale().y * iconScale);
    return item;
}
} // namespace SpecialTimedEventHelper
