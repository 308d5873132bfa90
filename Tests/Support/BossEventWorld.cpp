/*
 * Builds a world for boss event tests: JSON for events and settings, a small track list, a ranked
 * profile and a clock set by hand. Start turns specs into an event list, loads the standard
 * settings if no selectors are there yet, and updates the manager once. The manager hangs in the
 * registry, and the settings are a shared singleton, so construction and destruction both reset
 * them.
 */
#include "Support/BossEventWorld.h"

#include "Game/Factories/TrackList.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Loc/Loc.h"
#include "Networking/WMAPI/WMSKUSettings.h"

using namespace json_spirit;

namespace
{
mArray BossNameList(const std::vector<std::string>& names)
{
    mArray list;
    for (const std::string& name : names)
        list.push_back(name);
    return list;
}
} // namespace

mObject BossEventJson(const SBossEventSpec& spec)
{
    mObject metadata{{"bossesActive", BossNameList(spec.bosses)}, {"attackData", BossNameList(spec.attacks)},
                     {"rewardsData", BossNameList(spec.rewards)}, {"mapSelection", spec.mapSelection},
                     {"wrapAttackData", spec.wrapAttacks},       {"wrapRewardsData", spec.wrapRewards},
                     {"abilitiesEnabled", spec.abilities}};
    // Zero leaves the key out, so a test can cover an event without a time limit entry.
    if (spec.timeAvailableInSecs != 0)
        metadata["timeAvailableInSecs"] = spec.timeAvailableInSecs;
    return mObject{{"type", "zlt5_boss"},
                   {"id", spec.id},
                   {"start", BossWeekStartMs},
                   {"end", BossWeekStartMs + 7 * 24 * BossHourMs},
                   {"rewards", mArray()},
                   {"metadata", metadata}};
}

mObject BossDataJson()
{
    // a0 has no "bossHealth", unlike a1 to a4, which lets a test see what an attack without one
    // gets.
    mObject attacks{{"default", mObject{{"bossLevel", 9}}},
                    {"a0", mObject{{"bossLevel", 1}, {"difficultyStr", "Hard"}}}};
    for (int32_t i = 1; i < 5; ++i)
        attacks["a" + std::to_string(i)] = mObject{{"bossHealth", 1000.0 * i}, {"bossLevel", i + 1}};
    mObject rewards{{"default", mObject{{"ZedezoMoney", 5}}}};
    for (int32_t i = 0; i < 3; ++i)
        rewards["r" + std::to_string(i)] = mObject{{"ZedezoMoney", 100 * (i + 1)}};
    return mObject{{"mapSelectors", mObject{{"default", mArray{"zedezo_lane"}},
                                            {"three", mArray{"map_a", "map_b", "map_c"}},
                                            {"stray", mArray{"map_a", "../secret"}}}},
                   {"attackSelectors", attacks},
                   {"rewardSelectors", rewards}};
}

BossEventWorld::BossEventWorld()
{
    world.registry.m_pBossManager = &bosses;
    bosses.SetSystemPointers(&world.registry);
    world.Profile().Rank = 25;
    At(9);
    world.t.folder.Write(TestFileIO::AssetFolder() + CTrackList::Folder + CTrackList::SinglePlayerFile,
                         R"({"DifficultyColours": [[10, 20, 30], [40, 50, 60], [70, 80, 90]],
                             "Tracks": [[0, "zedezo_lane", "A", 0, 0, false, true],
                                        [0, "map_a", "A", 0, 0, false, true],
                                        [1, "map_b", "B", 0, 0, false, true],
                                        [2, "map_c", "C", 0, 0, false, true]]})");
    // The file must be written before this load, which reads it through the same test folder.
    world.registry.m_pTrackList->Load(world.t.io.get(), CTrackList::SinglePlayerFile);
    WMSKUSettings::GetInstance()->Reset();
    world.UseShippedTexts();
}

BossEventWorld::~BossEventWorld()
{
    // Members go in reverse order, so the manager dies before the world; clearing the pointer
    // keeps the registry from holding a dead manager meanwhile.
    world.registry.m_pBossManager = nullptr;
    WMSKUSettings::GetInstance()->Reset();
}

void BossEventWorld::Settings(const mObject& bossData)
{
    WMSKUSettings& settings = *WMSKUSettings::GetInstance();
    // Init runs only while the singleton reports nothing downloaded, so calling Settings again
    // just applies new data over it.
    if (!settings.HasDownloaded())
    {
        int32_t appID = 9;
        int32_t skuID = 902;
        settings.Init(&world.registry, appID, skuID, {}, "Assets", [](bool) {});
    }
    settings.ApplyLocalSettings(mObject{{"settings", mObject{{"bossData", bossData}}}});
    // The manager reads the settings here, so this has to follow ApplyLocalSettings or it would
    // see the previous data.
    bosses.SetupSKUData();
}

void BossEventWorld::Start(const std::vector<SBossEventSpec>& specs)
{
    mArray list;
    for (const SBossEventSpec& spec : specs)
        list.push_back(BossEventJson(spec));
    events.LoadSpecialEventList(list);
    // Selectors that a test loaded through Settings before Start are kept; the standard ones only
    // fill the gap.
    if (!bosses.selectorsLoaded)
        Settings(BossDataJson());
    bosses.Update();
}

void BossEventWorld::At(int64_t hoursAfterWeekStart, int64_t extraSeconds)
{
    // At(9) gives 1,772,409,600,000 + 32,400,000 = 1,772,442,000,000 ms; negative hours give a
    // time before the event.
    world.clock.serverTimeMs = BossWeekStartMs + hoursAfterWeekStart * BossHourMs + extraSeconds * 1000;
}

std::string BossEventWorld::Text(const std::string& id)
{
    return world.texts ? world.texts->GetText(id) : std::string();
}
