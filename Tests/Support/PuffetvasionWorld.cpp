/*
 * Sets up an invasion event around a real manager and lets a test move the clock, the settings and
 * the event list. The constructor links the manager and registry and sets the clock before
 * anything is loaded. Start then supplies the event and any selectors still needed, and Update
 * lets the manager react to both.
 */
#include "Support/PuffetvasionWorld.h"

#include "Game/Screens/GameScreen.h"
#include "Networking/WMAPI/WMSKUSettings.h"

using namespace json_spirit;

mObject InvasionEventJson(const SInvasionEventSpec& spec)
{
    mObject metadata{{"track", spec.track}};
    mArray prizes(spec.prizes.begin(), spec.prizes.end());
    mArray towers(spec.towers.begin(), spec.towers.end());
    // Day keys count from 1: the default 7 days give rewards_data_1 to rewards_data_7, with the
    // same prizes each day. The event's end comes from lengthMs alone, whatever the number of
    // days.
    for (int32_t day = 1; day <= spec.days; ++day)
    {
        metadata["rewards_data_" + std::to_string(day)] = prizes;
        metadata["allowed_towers_" + std::to_string(day)] = towers;
    }
    return mObject{{"type", "zlt5_puffetvasion"},
                   {"id", spec.id},
                   {"start", InvasionStartMs},
                   {"end", InvasionStartMs + spec.lengthMs},
                   {"rewards", mArray()},
                   {"metadata", metadata}};
}

mObject InvasionRewardSelectors()
{
    mObject selectors{{"default", mObject{{"ZedezoMoney", 1000}}}};
    // Powers of two keep sums unambiguous: p0 and p2 add 1 + 4 = 5, and all seven add 127, well
    // below the default's 1000.
    for (int32_t k = 0; k < 7; ++k)
        selectors["p" + std::to_string(k)] = mObject{{"ZedezoMoney", 1 << k}};
    return selectors;
}

PuffetvasionWorld::PuffetvasionWorld()
{
    world.registry.m_pPuffetvasionManager = &invasion;
    invasion.SetSystemPointers(&world.registry);
    At(9);
    WMSKUSettings::GetInstance()->Reset();
    world.UseShippedTexts();
    world.UseShippedModeFiles();
    invasion.LoadFromProfile();
    invasion.LoadPendingPrizes();
}

PuffetvasionWorld::~PuffetvasionWorld()
{
    // Members are destroyed in reverse order, game and invasion before world, so the registry lets
    // go of both first.
    world.registry.m_pGameScreen = nullptr;
    world.registry.m_pPuffetvasionManager = nullptr;
    WMSKUSettings::GetInstance()->Reset();
}

void PuffetvasionWorld::Settings(const mObject& selectors, const mObject& data)
{
    WMSKUSettings& settings = *WMSKUSettings::GetInstance();
    // Once settings have downloaded, Init is skipped and the new values are simply applied.
    if (!settings.HasDownloaded())
    {
        int32_t appID = 9;
        int32_t skuID = 902;
        settings.Init(&world.registry, appID, skuID, {}, "Assets", [](bool) {});
    }
    settings.ApplyLocalSettings(
        mObject{{"settings", mObject{{"globalRewardSelectors", selectors}, {"puffetvasionData", data}}}});
    invasion.SetupSKUData();
}

void PuffetvasionWorld::Start(const SInvasionEventSpec& spec)
{
    events.LoadSpecialEventList(mArray{InvasionEventJson(spec)});
    // Selectors a test supplied earlier through Settings are kept.
    if (!invasion.AreSelectorsLoaded())
        Settings(InvasionRewardSelectors());
    invasion.Update();
}

void PuffetvasionWorld::At(int64_t hours, int64_t extraSeconds)
{
    // At(25, 30) adds 90,000,000 + 30,000 ms, which is 01:00:30 on the second day.
    world.clock.serverTimeMs = InvasionStartMs + hours * InvasionHourMs + extraSeconds * 1000;
}

void PuffetvasionWorld::GameRunning(bool running)
{
    // The screen is built once and kept; passing false clears just the registry's pointer, so a
    // later true brings back the same screen.
    if (running && !game)
        game = std::make_unique<CGameScreen>(&world.registry);
    world.registry.m_pGameScreen = running ? game.get() : nullptr;
}
