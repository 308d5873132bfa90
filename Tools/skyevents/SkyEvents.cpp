/*
 * Shows a game's timed events, specials, rotating offers, news and odyssey as they stand at one
 * chosen moment. RunSkyEvents fixes the clock, gives file access a scratch folder and has
 * ReadEventList fill two values, the event list and the inner settings, from a file or a local
 * server. The command then picks the printers, which write one line per item. Several helpers take
 * no time argument, so the clock has to be set before anything is printed. The settings, server
 * time and specials managers are process-wide singletons that are handed pointers to local
 * objects, so each route detaches or resets what it set up before those locals go.
 */
#include "SkyEvents.h"

#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Application/GameWebApi.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Utilities/SpecialTimedEventHelper.h"
#include "Loc/Loc.h"
#include "Networking/Http/CurlHttpRequestManager.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Platform/Core.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Platform/Linux/LocalWebServices.h"
#include "Utilities/Logger.h"
#include "Utilities/UTCClock.h"
#include "Utilities/VersionNumber.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <thread>

namespace
{
// Measured on the steady clock, so it is real waiting time and does not depend on the moment being
// shown.
constexpr auto MaxSettingsWait = std::chrono::minutes(5);
constexpr double LocalServerMaxSeconds = 3600.0;
// The rank the offers are shown for: past every kind's gate.
constexpr int32_t OfferRank = 100;

// Milliseconds are dropped, not rounded: 1772884800999 gives 2026-03-07T12:00:00Z. That text is 20
// characters, well within the buffer.
std::string UTCText(uint64_t ms)
{
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The settings' event list as the game downloads it: one settings cycle against the server.
bool DownloadEventList(const std::string& servicesFile, CBaseFileIO& fileIO, json_spirit::mValue& events,
                       json_spirit::mValue& remote, std::ostream& out)
{
    // The request manager is handed to the game services first, and the web API and file client
    // are started before the settings are initialised, since that begins the download awaited
    // below.
    CCurlHttpRequestManager http;
    SetUpGameServices(&http, &fileIO, servicesFile);
    StartGameWebApi(&fileIO, nullptr, nullptr);
    StartGameFileClient(&fileIO, nullptr);
    CEventManager eventManager;
    IBasePointers pointers;
    pointers.m_pFileIO = &fileIO;
    pointers.m_pEventManager = &eventManager;
    WMSKUSettings& settings = *WMSKUSettings::GetInstance();
    int32_t appID = WebApiAppId;
    int32_t skuID = WebApiSkuId;
    settings.Init(&pointers, appID, skuID,
                  GameSKUNames(SVersionNumber(SVersionNumber::ParseVersionText(SKYRALLY_VERSION))), "Assets",
                  {});
    const auto deadline = std::chrono::steady_clock::now() + MaxSettingsWait;
    // Waits for the settings and for any pending server time request. Requests move forward
    // through Update, so without that call the loop would run to its deadline. The deadline only
    // ends the wait; HasDownloaded decides the outcome.
    while ((settings.IsDownloading() || WMManager::GetInstance()->IsServerTimeRequestPending()) &&
           std::chrono::steady_clock::now() < deadline)
    {
        http.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Queued events are handled while the event manager and the request manager are still alive.
    eventManager.ProcessQueuedEvents();
    const bool downloaded = settings.HasDownloaded();
    if (downloaded)
    {
        // Both values are copied out to the caller before the web API is stopped.
        events = settings.GetValue("events", false);
        remote = settings.GetValue("settings", false);
    }
    else
        out << "no settings from the server\n";
    // Reached on success and failure alike, so the web API is stopped before its local request
    // manager goes away. A return added above would skip this.
    StopGameWebApi();
    http.Shutdown();
    return downloaded;
}

bool ReadEventList(const SSkyEventsOptions& options, CLinuxFileIO& fileIO, json_spirit::mValue& events,
                   json_spirit::mValue& remote, std::ostream& out)
{
    if (!options.localServer)
    {
        const std::optional<json_spirit::mObject> settings =
            ReadLocalSettingsFile(options.settingsFile, &fileIO);
        // Only a file that yields no settings object is a failure. An object lacking "events" or
        // "settings" leaves that value null and still succeeds; the caller then reports that there
        // are no events.
        if (!settings)
        {
            out << options.settingsFile << ": not a JSON object of settings\n";
            return false;
        }
        const auto list = settings->find("events");
        events = list == settings->end() ? json_spirit::mValue() : list->second;
        const auto inner = settings->find("settings");
        remote = inner == settings->end() ? json_spirit::mValue() : inner->second;
        return true;
    }
    // The server is a local object and stays up until the download has returned. It is given the
    // same moment as the tool, so its idea of the time matches the one shown.
    CLocalWebServices server;
    std::string error;
    if (!server.StartForThisRun(&fileIO, LocalServerMaxSeconds, error,
                                {"--time-ms", std::to_string(options.nowMS)}))
    {
        out << "local server: " << error << "\n";
        return false;
    }
    return DownloadEventList(server.GetServicesFile(), fileIO, events, remote, out);
}

// The active events of every type, by type, each with its dates and the time it has left.
void PrintActiveEvents(const CSpecialEvents& events, uint64_t now, const CGameSystemPointers& registry,
                       std::ostream& out)
{
    // The order of the type keys sets the order of output. The time left comes from a helper that
    // is not given the moment, so it agrees with the list only because the clock has been set to
    // it.
    for (const char* type : SpecialEventType::Keys)
        for (const CSpecialEvents::SpecialEvent* event : events.GetActiveEventsOfType(type, now))
            out << "event " << type << " " << event->id << " " << UTCText(event->start) << " "
                << UTCText(event->end) << " left=\""
                << SpecialTimedEventHelper::GetTimeSpanText(
                       SpecialTimedEventHelper::GetSecondsUntilEventEnd(event), registry)
                << "\"\n";
}

void PrintSpecials(std::ostream& out)
{
    const CSpecialsManager& specials = *CSpecialsManager::GetInstance();
    // Codes are looked up in this order, and one without a special is passed over. A special that
    // is not displayed is still printed, marked "no". The specials must have been loaded before
    // this runs.
    for (const int32_t code : {101, 111, 112, 113, 150, 151, 152, 153, 200, 201, 202, 203, 204, 205, 206})
        if (const std::optional<SSpecial> special = specials.GetSpecial(code))
            out << "special " << code << " modifier=" << special->modifier
                << " displayed=" << (CSpecialsManager::IsDisplayedSpecial(*special) ? "yes" : "no")
                << " icon=" << special->icon << " text=\"" << special->text << "\"\n";
}

// The rotating kinds' cycles: the index and the time to the next one.
void PrintCycles(const CSpecialEvents& events, uint64_t now, const CGameSystemPointers& registry,
                 std::ostream& out)
{
    // Prints nothing when no event of the type is active. The hours are the length of one cycle,
    // from which the helper works out the index and the time to the next refresh.
    auto print = [&](const char* type, float hours)
    {
        const CSpecialEvents::SpecialEvent* event = events.FindActiveEvent(type, now);
        if (!event)
            return;
        out << "cycle " << type << " " << event->id << " hours=" << hours
            << " index=" << SpecialTimedEventHelper::GetCycleIndex(event, hours) << " next=\""
            << SpecialTimedEventHelper::GetTimeSpanText(
                   SpecialTimedEventHelper::GetSecondsUntilNextRefresh(event, hours), registry)
            << "\"\n";
    };
    using Kinds = CZLT5SpecialEvents;
    // The pointer argument only carries the event class and is null at each call, so it is never
    // dereferenced. The cast gives null both when no event is active and when the event is of
    // another class, and either way no line is printed.
    auto hoursOf = [&](auto* kind, const char* type)
    {
        using Kind = std::remove_pointer_t<decltype(kind)>;
        if (const auto* event = dynamic_cast<const Kind*>(events.FindActiveEvent(type, now)))
            print(type, event->refreshHours);
    };
    // Each call pairs an event class with the key of its kind. A wrong pairing would not fail to
    // compile; the cast would give null and the line would be absent.
    hoursOf(static_cast<Kinds::PreferredZedezoEvent*>(nullptr),
            SpecialEventType::Keys[SpecialEventType::PreferredZedezo]);
    hoursOf(static_cast<Kinds::ZedezoTeamEvent*>(nullptr),
            SpecialEventType::Keys[SpecialEventType::ZedezoTeam]);
    hoursOf(static_cast<Kinds::TheCrucibleEvent*>(nullptr),
            SpecialEventType::Keys[SpecialEventType::TheCrucible]);
    hoursOf(static_cast<Kinds::MixNMatchEvent*>(nullptr),
            SpecialEventType::Keys[SpecialEventType::MixNMatch]);
}

// Money and tokens are printed even when zero, while agents and towers appear only if listed. With
// 500 money, 3 tokens and one tower of type 2 the text is "money=500 tokens=3 tower2x1".
std::string RewardText(const CGameRewardData& reward)
{
    std::string text =
        "money=" + std::to_string(reward.ZedezoMoney) + " tokens=" + std::to_string(reward.Tokens);
    for (const auto& [type, count] : reward.Agents)
        text += " agent" + std::to_string(type) + "x" + std::to_string(count);
    for (const auto& [type, count] : reward.Towers)
        text += " tower" + std::to_string(type) + "x" + std::to_string(count);
    return text;
}

// Each rotating kind's current cycle and the two after it, as the managers offer them.
void PrintOffers(CGameSystemPointers& registry, uint64_t now, std::ostream& out)
{
    constexpr uint32_t Shown = 3;
    CPreferredZedezoManager& preferred = *registry.m_pPreferredZedezoManager;
    // Asks which cycle is running now. A negative cycle means there is none, so the loop does not
    // start and the cast to unsigned below sees no negative number. From cycle 7 the loop asks for
    // 7, 8 and 9, each with the current event's ID so that they belong to the same event.
    const CPreferredZedezoInfo current = preferred.GetPreferredZedezoInfo(now, std::string());
    for (uint32_t n = 0; current.cycle >= 0 && n < Shown; ++n)
    {
        const CPreferredZedezoInfo offer = preferred.GetPreferredZedezoInfoForCycle(
            static_cast<uint32_t>(current.cycle) + n, current.eventID);
        // Towers are joined as name:count with commas, so two entries read like "a:2,b:1".
        std::string towers;
        for (const auto& [name, count] : offer.towers)
            towers += (towers.empty() ? "" : ",") + name + ":" + std::to_string(count);
        out << "offer preferred " << offer.eventID << " cycle=" << offer.cycle << " towers=" << towers
            << " map=" << offer.mapName << " building=" << offer.preferredBuilding
            << " next=" << UTCText(offer.nextRefreshTime) << "\n";
    }
    // Follows the same pattern as the offers above, but a team lists its towers by name without
    // counts.
    CZedezoTeamManager& team = *registry.m_pZedezoTeamManager;
    const CZedezoTeamInfo currentTeam = team.GetZedezoTeamInfo(now, std::string());
    for (uint32_t n = 0; currentTeam.cycle >= 0 && n < Shown; ++n)
    {
        const CZedezoTeamInfo offer =
            team.GetZedezoTeamInfoForCycle(static_cast<uint32_t>(currentTeam.cycle) + n, currentTeam.eventID);
        std::string towers;
        for (const std::string& name : offer.teamTowers)
            towers += (towers.empty() ? "" : ",") + name;
        out << "offer team " << offer.eventID << " cycle=" << offer.cycle << " towers=" << towers
            << " map=" << offer.mapName << " next=" << UTCText(offer.nextRefreshTime) << "\n";
    }
    CTheCrucibleManager& crucible = *registry.m_pCrucibleManager;
    // This manager and the next are updated before they are asked for their current cycle, unlike
    // the two above.
    crucible.Update();
    const CTheCrucibleInfo currentCrucible = crucible.GetTheCrucibleInfo(now, std::string());
    for (uint32_t n = 0; currentCrucible.cycle >= 0 && n < Shown; ++n)
    {
        const CTheCrucibleInfo offer = crucible.GetTheCrucibleInfoForCycle(
            static_cast<uint32_t>(currentCrucible.cycle) + n, currentCrucible.eventID);
        out << "offer crucible " << offer.eventID << " cycle=" << offer.cycle << " map=" << offer.mapName
            << " " << RewardText(offer.reward) << " next=" << UTCText(offer.nextRefreshTime) << "\n";
    }
    CMixNMatchManager& mix = *registry.m_pMixNMatchManager;
    mix.Update();
    const CMixNMatchInfo currentMix = mix.GetMixNMatchInfo(now, std::string());
    for (uint32_t n = 0; currentMix.cycle >= 0 && n < Shown; ++n)
    {
        const CMixNMatchInfo offer =
            mix.GetMixNMatchInfoForCycle(static_cast<uint32_t>(currentMix.cycle) + n, currentMix.eventID);
        out << "offer mixnmatch " << offer.eventID << " cycle=" << offer.cycle << " map=" << offer.mapName
            << " " << RewardText(offer.reward) << " next=" << UTCText(offer.nextRefreshTime) << "\n";
    }
}

// The cycles' offers with the game's registry over the content, for a player of any rank.
void PrintCycleOffers(CLinuxFileIO& fileIO, const json_spirit::mValue& remote, uint64_t now,
                      std::ostream& out)
{
    CEventManager eventManager;
    IBasePointers services;
    services.m_pFileIO = &fileIO;
    services.m_pEventManager = &eventManager;
    auto* profile = new CPlayerProfileV1();
    // The rank is set before the registry is built with the profile, so nothing built there sees a
    // new player's rank.
    profile->Rank = OfferRank;
    std::unique_ptr<CGameSystemPointers> registry =
        BuildGameSystemPointers(services, {.PlayerProfile = profile});
    registry->CacheStartUpDefinitions();
    WMSKUSettings& settings = *WMSKUSettings::GetInstance();
    // The singleton may still hold what the download left in it, so it is emptied before it is
    // initialised for this registry.
    settings.Reset();
    int32_t appID = WebApiAppId;
    int32_t skuID = WebApiSkuId;
    settings.Init(registry.get(), appID, skuID, {}, "Assets", {});
    // ReadEventList took the inner object out of "settings", so it is wrapped under that key again
    // to regain the shape of a full settings object.
    settings.ApplyLocalSettings(json_spirit::mObject{{"settings", remote}});
    // The four managers set up their data only now, after the settings have been applied, and
    // before any offer is asked for.
    registry->m_pPreferredZedezoManager->SetupSKUData();
    registry->m_pZedezoTeamManager->SetupSKUData();
    registry->m_pCrucibleManager->SetupSKUData();
    registry->m_pMixNMatchManager->SetupSKUData();
    PrintOffers(*registry, now, out);
    // The settings were initialised with a pointer to this registry, which is freed on return, so
    // the singleton is reset first.
    settings.Reset();
}

// The event news, highest NewsID first: the news events and the boss's news.
void PrintNews(const CSpecialEvents& events, uint64_t now, std::ostream& out)
{
    struct SNews
    {
        int64_t id;
        std::string title;
        std::string source;
    };
    std::vector<SNews> news;
    // An item counts only if it has a whole-number NewsID and a string Title. Anything else is
    // dropped without a message, and the type tests come first because reading a JSON value as the
    // wrong type throws.
    auto add = [&news](const json_spirit::mObject& item, const std::string& source)
    {
        const auto id = item.find("NewsID");
        const auto title = item.find("Title");
        if (id != item.end() && id->second.type() == json_spirit::int_type && title != item.end() &&
            title->second.type() == json_spirit::str_type)
            news.push_back({id->second.get_int64(), title->second.get_str(), source});
    };
    for (const CSpecialEvents::SpecialEvent* event :
         events.GetActiveEventsOfType(SpecialEventType::Keys[SpecialEventType::News], now))
        add(event->metadata, event->id);
    // At most one boss event is taken, and its news sits in a member of its own and not in the
    // metadata. The cast gives null when no boss event is active.
    if (const auto* boss = dynamic_cast<const CZLT5SpecialEvents::BossEvent*>(
            events.FindActiveEvent(SpecialEventType::Keys[SpecialEventType::Boss], now)))
        add(boss->newsData, boss->id);
    // The sort is stable, so equal IDs keep the order they were added in, the boss's news last.
    // IDs 5 and 9 from news events and 5 from the boss print as 9, 5, then the boss's 5.
    std::stable_sort(news.begin(), news.end(), [](const SNews& a, const SNews& b) { return a.id > b.id; });
    for (const SNews& item : news)
        out << "news " << item.id << " " << item.source << " " << item.title << "\n";
}
} // namespace

// A path's maps, each with the difficulty it is played at ("Easy", or "path" for the path's own).
std::string OdysseyPathText(const SOdysseyPath& path)
{
    // Maps are separated by spaces, so a path of two may read "MapA:Easy MapB:path". A difficulty
    // without a name gives null, which becomes "path".
    std::string text;
    for (const SOdysseyPathMap& map : path.Maps)
    {
        const char* difficulty = GameKindName(GameDifficultyNames, map.Difficulty);
        text += (text.empty() ? "" : " ") + map.MapName + ":" + (difficulty ? difficulty : "path");
    }
    return text;
}

// The week's generated odyssey (its seed on local calendar time, its 3 + 4 + 5 maps and its end),
// then the odyssey event running now, each path with its lives and the reward totals it grants.
void PrintOdyssey(CGameSystemPointers& registry, std::ostream& out)
{
    // A profile in memory only: nothing here is saved.
    CPlayerProfileV1 profile;
    // The registry borrows this local profile, and the odyssey manager is given the registry only
    // after the profile is in place.
    registry.m_pPlayerProfile = &profile;
    COdysseyManager odyssey;
    odyssey.SetSystemPointers(&registry);
    odyssey.GenerateWeeklyOdyssey();
    // The end time is signed, so a negative one is raised to zero before the cast. It then prints
    // as 1970-01-01T00:00:00Z and not as a date far in the future.
    out << "odyssey weekly seed=" << odyssey.RandomSeed << " id=" << odyssey.CurrentID << " ends "
        << UTCText(static_cast<uint64_t>(std::max<int64_t>(odyssey.GetEndTimeMs(), 0))) << "\n";
    for (int32_t i = 0; i < COdysseyManager::PathCount; ++i)
        out << "odyssey weekly path " << i << " maps=" << odyssey.Paths[static_cast<size_t>(i)].Maps.size()
            << " " << OdysseyPathText(odyssey.Paths[static_cast<size_t>(i)]) << "\n";
    // The same manager now loads the event and its paths are read from the same array, so the
    // weekly odyssey has to be printed before this call.
    if (odyssey.LoadActiveOdyssey())
    {
        out << "odyssey event " << odyssey.CurrentID << " ends "
            << UTCText(static_cast<uint64_t>(std::max<int64_t>(odyssey.GetEndTimeMs(), 0))) << "\n";
        for (int32_t i = 0; i < COdysseyManager::PathCount; ++i)
        {
            const SOdysseyPath& path = odyssey.Paths[static_cast<size_t>(i)];
            // An event path without maps is skipped and its number is left out, while the weekly
            // listing above prints each path.
            if (path.Maps.empty())
                continue;
            // The lives and totals are read from the manager and not from the path, so the path is
            // selected and updated before its line is printed.
            odyssey.PathIndex = i;
            odyssey.UpdateStartingLives();
            out << "odyssey event path " << i << " lives=" << odyssey.GetStartingLives()
                << " money=" << odyssey.MoneyTotal << " tokens=" << odyssey.TokensTotal
                << " xp=" << odyssey.XPTotal << " agents=" << odyssey.AgentCount
                << " towers=" << odyssey.TowerCount << " " << OdysseyPathText(path) << "\n";
        }
    }
    else
        out << "odyssey event none\n";
    // Clears the borrowed pointer before the local profile is destroyed, as the registry outlives
    // this call.
    registry.m_pPlayerProfile = nullptr;
}

bool ParseSkyEventsArguments(const std::vector<std::string>& arguments, SSkyEventsOptions& options,
                             std::string& error)
{
    // Kept apart from the time itself because zero is a valid instant and could not mark a missing
    // option.
    bool haveNow = false;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // An option that lacks its value matches none of the branches that need one and ends up
        // reported as an unknown argument.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--local-server")
            options.localServer = true;
        else if (argument == "--settings" && hasValue)
            options.settingsFile = arguments[++i];
        else if (argument == "--asset-root" && hasValue)
            options.assetRoot = arguments[++i];
        else if (argument == "--now" && hasValue)
        {
            // The index moves to the value here, so the message below quotes the text that could
            // not be read as a time.
            const std::optional<int64_t> now = ParseUTCTimeText(arguments[++i]);
            if (!now)
            {
                error = "--now takes a UTC instant such as 2026-03-07T12:00:00Z, not " + arguments[i];
                return false;
            }
            options.nowMS = *now;
            haveNow = true;
        }
        else if ((argument == "show" || argument == "odyssey" || argument == "cycles") &&
                 options.command.empty())
            options.command = argument;
        else
        {
            error = "unknown argument " + argument;
            return false;
        }
    }
    // True when both sources are given or neither is: both compare true with true, neither
    // compares false with false. Exactly one source passes. An empty file name counts as not
    // given.
    if (options.localServer == !options.settingsFile.empty())
        error = "give --local-server or --settings FILE";
    else if (options.command.empty())
        error = "give a command";
    else if (!haveNow)
        error = options.command + " needs --now";
    // The result depends on the error text being empty on entry, since this function sets it but
    // does not clear it.
    return error.empty();
}

std::string SkyEventsUsage()
{
    return "Usage: skyevents (--local-server | --settings FILE) (show | odyssey | cycles) --now "
           "YYYY-MM-DDThh:mm:ssZ\n"
           "  --local-server   start the local web services with their clock at --now and read their\n"
           "                   settings as the game does\n"
           "  --settings FILE  read the settings object of FILE\n"
           "  --asset-root DIR where the game's texts are (default: the build's content)\n"
           "  show             the events active at --now by kind with the time they have left, the\n"
           "                   specials (displayed or not), the rotating kinds' cycles and the news in "
           "order\n"
           "  odyssey          the week's generated odyssey (seed on local time, maps, end) and the odyssey\n"
           "                   event running at --now with each path's lives and reward totals\n"
           "  cycles           each rotating kind's current cycle and the two after it: towers and counts,\n"
           "                   map, building, rewards and the next refresh\n";
}

namespace
{
// The tool's documents and cache: a folder of its own, removed when it ends. The managers save the
// tool's player profile as the game would, and that profile is never the user's.
class CScratchFolders
{
public:
    explicit CScratchFolders(CLinuxFileIO& fileIO)
    {
        // An unset and an empty TMPDIR both fall back to /tmp. The call below creates the folder
        // and writes its name over the six X characters in place, so the text must end with them
        // and be writable.
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/skyevents-XXXXXX";
        if (!mkdtemp(pattern.data()))
        {
            SKY_LOG("skyevents: no folder of its own under %s; documents and cache go nowhere", pattern);
            // With no folder made, the writable root is pointed at a path meant not to exist, so
            // the usual writable location is still not used. The stored name stays empty, which
            // tells the destructor that there is nothing to remove.
            pattern = "/nonexistent/skyevents";
        }
        else
            m_Folder = pattern;
        // Runs on both branches, so file access has its writable root replaced whether or not the
        // folder could be made.
        fileIO.SetWritableRoot(pattern);
    }
    ~CScratchFolders()
    {
        // The overload with an error code reports a failed removal there instead of throwing, as
        // an exception leaving a destructor would end the program.
        std::error_code ignored;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, ignored);
    }
    // A copy would remove the same folder when it ended, while the first object might still be
    // using it.
    CScratchFolders(const CScratchFolders&) = delete;
    CScratchFolders& operator=(const CScratchFolders&) = delete;

private:
    std::string m_Folder;
};
} // namespace

int RunSkyEvents(const SSkyEventsOptions& options, std::ostream& out)
{
    // The device clock (and so the server's time, offset or not) reads the moment asked for.
    CTravellingUTCClock clock(options.nowMS);
    CLinuxFileIO fileIO;
    fileIO.SetAssetRoot(options.assetRoot);
    // Set up before the settings are read, so whatever that saves lands in the scratch folder.
    // Locals declared later, such as the registry, are destroyed earlier, so the folder outlasts
    // them.
    const CScratchFolders scratch(fileIO);
    json_spirit::mValue list;
    json_spirit::mValue remote;
    // The reason has already been written to the output by the reader, so only the status is
    // returned.
    if (!ReadEventList(options, fileIO, list, remote, out))
        return 1;
    // Everything is shown at the moment itself: the clock stands there, with no server offset.
    WMManager::GetInstance()->Reset();
    CSyntheticClock standing;
    // Set a second time because reading the settings may have taken real time; what follows starts
    // from the exact moment asked for.
    clock.Set(options.nowMS);
    CZLT5SpecialEvents events;
    events.LoadSpecialEventList(list);
    // A list that is not an array is reported but does not stop the run: the chosen command still
    // prints what it can and the status stays 0.
    if (list.type() != json_spirit::array_type)
        out << "no events\n";

    CEventManager eventManager;
    IBasePointers services;
    services.m_pFileIO = &fileIO;
    services.m_pEventManager = &eventManager;
    // This registry is made directly and given only the services and the texts. The cycle offers
    // need the game's managers, so PrintCycleOffers builds a full registry of its own.
    CGameSystemPointers registry(services, {});
    CLoc loc(&fileIO);
    // The texts are declared after the registry and so are destroyed before it. Each way out below
    // clears this pointer first.
    registry.m_pLoc = &loc;
    CSpecialsManager& specials = *CSpecialsManager::GetInstance();
    // The specials manager is a singleton that outlives this function, so each route out
    // initialises it again with null to let go of the local registry. A new command needs the same
    // two lines of clean-up.
    specials.Init(&registry, "ZLT5");
    specials.LoadSpecialsFromEvents();

    // The time is taken from the server time manager, which was reset above, and this one value is
    // passed to the printers so that they agree on the moment.
    const uint64_t now = WMManager::GetInstance()->GetServerTime();
    out << "now " << UTCText(now) << "\n";
    if (options.command == "odyssey")
    {
        PrintOdyssey(registry, out);
        specials.Init(nullptr, "");
        registry.m_pLoc = nullptr;
        return 0;
    }
    if (options.command == "cycles")
    {
        // Detached before the offers are printed, not after, because that step works with its own
        // registry and needs neither the specials nor these texts from here.
        specials.Init(nullptr, "");
        registry.m_pLoc = nullptr;
        PrintCycleOffers(fileIO, remote, now, out);
        return 0;
    }
    // Anything other than the two commands above arrives here; the parser lets through only "show"
    // besides them.
    PrintActiveEvents(events, now, registry, out);
    PrintSpecials(out);
    PrintCycles(events, now, registry, out);
    PrintNews(events, now, out);
    specials.Init(nullptr, "");
    registry.m_pLoc = nullptr;
    return 0;
}
