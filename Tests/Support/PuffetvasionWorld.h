#pragma once

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Managers/PuffetvasionManager.h"
#include "Support/ProfileRegistry.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGameScreen;

inline constexpr int64_t InvasionHourMs = 3'600'000;
// 2026-03-16T00:00:00Z, the Monday an invasion week starts.
inline constexpr int64_t InvasionStartMs = 1'773'619'200'000;

// An invasion event of the list: its days, each with the prize ids p0..p6 and the towers given.
struct SInvasionEventSpec
{
    std::string id = "invasion_week";
    int32_t days = 7;
    int64_t lengthMs = 7 * 24 * InvasionHourMs;
    std::string track = "zedezo_lane";
    std::vector<std::string> prizes{"p0", "p1", "p2", "p3", "p4", "p5", "p6"};
    std::vector<std::string> towers{"ZodaZuzeve", "TackTower"};
};
json_spirit::mObject InvasionEventJson(const SInvasionEventSpec& spec);

// "globalRewardSelectors" where prize p<k> pays 2^k zedezo money and "default" 1000, so the money
// a grant adds names the prizes it granted.
json_spirit::mObject InvasionRewardSelectors();

// A profile at 09:00 on the event's first day, the invasion manager loaded from it, the shipped
// English texts and mode files, an event list and the remote settings.
struct PuffetvasionWorld
{
    PuffetvasionWorld();
    ~PuffetvasionWorld();

    // The remote settings' "globalRewardSelectors" and "puffetvasionData", read by the manager.
    void Settings(const json_spirit::mObject& selectors, const json_spirit::mObject& data = {});
    // The event list holds the event; the settings the standard selectors; one Update.
    void Start(const SInvasionEventSpec& spec = {});
    // The server clock at hours (and seconds) after the event's start.
    void At(int64_t hours, int64_t extraSeconds = 0);
    // A game screen stands in the registry, as while a game runs; or none.
    void GameRunning(bool running);
    SPuffetvasionRecord& Record() { return world.Profile().Puffetvasion; }
    int64_t Money() { return world.Profile().ZedezoMoney; }

    ProfileRegistry world;
    CZLT5SpecialEvents events;
    CPuffetvasionManager invasion;
    std::unique_ptr<CGameScreen> game;
};
