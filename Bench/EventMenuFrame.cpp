// One menu frame of the rotating events, as the main menu and the track selection run it: the four
// managers' Update, then the four Get<Kind>Info(0, "") of now. The events are the local server's
// calendar as it serves them on Monday 2026-03-02 at 09:00 (the 35 days either side: 154 events,
// Data/served_events.json, written by the test server's event_calendar.py for that instant), the
// remote settings its live SKU's, and the track list the six shipped tracks and 54 more (60). The
// reference in the same run computes the same four offers from arrays parsed once beforehand: the
// events of now found once, their pools, counts and water flags as indices, the crucible's and
// mix-and-match's cycle tables as flat arrays. It seeds the same generator with the same seeds and
// makes the same draws, and each frame it is checked to give the managers' offers. Counters: the
// median frame and reference in microseconds, their ratio, and the allocations of the four
// Updates per frame, which change nothing after the first.
#include "BaseApplication/BasePointers.h"
#include "BuildPaths.h"
#include "Events/EventManager.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Managers/CycleEventFrame.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/RotatingEvents.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Profile/CycleEventInfo.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Math/RandomNumberGenerator.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Platform/Core.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/StringHelper.h"
#include "Utilities/UTCClock.h"

#include "Support/AllocationCounter.h"
#include "Support/BenchTiming.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The clock is pinned to this instant, so which events run and which cycle each is in are the same
// on every run and the offers can be compared exactly.
constexpr int64_t MenuNowMs = 1'772'442'000'000; // 2026-03-02T09:00:00Z
constexpr int32_t MenuTrackCount = 60;
constexpr int32_t MenuRank = 100;
// The top bit of a 32-bit draw. In Random mode a draw below 2147483648 has it clear and ends the
// offer without a building.
constexpr uint32_t MenuRandomBuildingBit = 0x80000000u;
// The longest pools the reference draws from: tower pools of an event, map pools of the list.
constexpr size_t MenuMostTowers = 32;
// Sizes a stack array that Draw fills. A longer pool would be cut to this many entries, which
// changes the modulus of the draw and so the map it gives; a pool of distinct tracks from the
// 60-track list fits.
constexpr size_t MenuMostMaps = 128;

json_spirit::mValue ReadMenuJSON(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    json_spirit::mValue value;
    json_spirit::read(text.str(), value);
    return value;
}

// The content with its track list replaced by the six shipped tracks and as many more: the other
// files are links to the shipped ones. Removed when done.
class CMenuAssets
{
public:
    // Builds a real directory wherever something inside must differ from the shipped content, and
    // links everything else. Assets and Assets/JSON are therefore made here, and their entries are
    // linked one by one.
    CMenuAssets()
    {
        namespace fs = std::filesystem;
        // mkdtemp replaces the six X characters in this buffer, so the string must be writable and
        // holds the real name afterwards. If it fails, m_Root stays empty, which the destructor
        // takes as nothing to remove.
        std::string pattern = (fs::temp_directory_path() / "event-menu-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_Root = pattern;
        const fs::path content = SKYRALLY_ASSET_ROOT;
        const fs::path shipped = content / "Assets";
        fs::create_directories(m_Root / "Assets" / "JSON");
        for (const fs::directory_entry& entry : fs::directory_iterator(content))
            if (entry.path().filename() != "Assets")
                fs::create_symlink(entry.path(), m_Root / entry.path().filename());
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
            if (entry.path().filename() != "JSON")
                fs::create_symlink(entry.path(), m_Root / "Assets" / entry.path().filename());
        // The track list is left out of the links on purpose: were it linked, the write below
        // would go through the link and overwrite the shipped file.
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped / "JSON"))
            if (entry.path().filename() != CTrackList::SinglePlayerFile)
                fs::create_symlink(entry.path(), m_Root / "Assets" / "JSON" / entry.path().filename());
        json_spirit::mValue list = ReadMenuJSON((shipped / "JSON" / CTrackList::SinglePlayerFile).string());
        json_spirit::mArray& tracks = list.get_obj().at("Tracks").get_array();
        // Numbering goes on from the shipped count, so with six shipped tracks the ids run from
        // bench_track_6 to bench_track_59. A list already at 60 would get none.
        for (int32_t i = static_cast<int32_t>(tracks.size()); i < MenuTrackCount; ++i)
        {
            const std::string id = "bench_track_" + std::to_string(i);
            tracks.push_back(json_spirit::mArray{i % 5, id, "LOC_MAP_" + id, 0, 0, i % 3 == 0, true});
        }
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads the list.
        std::ofstream(m_Root / "Assets" / "JSON" / CTrackList::SinglePlayerFile) << json_spirit::write(list);
    }
    ~CMenuAssets()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        // remove_all deletes symbolic links without following them, so the shipped files they
        // point to stay.
        std::error_code ignored;
        if (!m_Root.empty())
            std::filesystem::remove_all(m_Root, ignored);
    }
    // Two copies would share one directory, and the first to go would remove it under the other.
    CMenuAssets(const CMenuAssets&) = delete;
    CMenuAssets& operator=(const CMenuAssets&) = delete;

    std::string Root() const { return m_Root.string(); }

private:
    std::filesystem::path m_Root;
};

// The four offers of now as the reference has them, in the managers' terms.
struct SMenuOffers
{
    std::map<std::string, int32_t> preferredTowers;
    std::string preferredMap;
    std::string preferredBuilding;
    std::string teamMap;
    CGameRewardData crucibleReward;
    std::string mixMap;
    CGameRewardData mixReward;
};

// An event's cycle arithmetic, parsed once.
struct SFlatCycles
{
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t length = 0;
    uint32_t seedBase = 0; // the id's hash + the start's low 32 bits

    // The sum is unsigned and wraps at 32 bits, which the seed relies on. Each draw then adds its
    // cycle to this base, so the hash is not computed again in a frame.
    explicit SFlatCycles(const CSpecialEvents::SpecialEvent& event, float refreshHours)
        : start(event.start), end(event.end), length(SpecialTimedEventHelper::CycleLengthMS(refreshHours)),
          seedBase(StringHelper::HashDJB2Xor(event.id.c_str()) + static_cast<uint32_t>(event.start))
    {
    }
    SFlatCycles() = default;
    // Counts whole cycles since the start: with start 1000, length 500 and now 2300 it gives 1300
    // / 500 = 2. The subtraction is unsigned, so now must not be before start. A zero length gives
    // cycle 0 instead of a division by zero.
    uint64_t CycleAt(uint64_t now) const { return length == 0 ? 0 : (now - start) / length; }
};

// A map pool as indices of the track list, with the list's water flags.
struct SFlatMaps
{
    std::vector<uint16_t> pool;
    // Points into the owning CMenuReference's m_Water, so a copied or moved reference would leave
    // its pools looking at the old object's flags.
    const std::vector<bool>* water = nullptr;

    // The same draw as the frame's: a map of the pool, with needsWater one with water.
    uint16_t Draw(CRandomNumberGenerator& random, bool needsWater, uint16_t fallback) const
    {
        // Works on a stack copy, since rejected maps are struck out while the pool itself must
        // stay whole for the next frame, and the copy costs no heap allocation.
        std::array<uint16_t, MenuMostMaps> left{};
        size_t count = std::min(pool.size(), left.size());
        std::copy_n(pool.begin(), count, left.begin());
        while (count > 0)
        {
            // From {4, 7, 9} a draw of 5 picks index 5 % 3 = 2, map 9. If water is needed and 9
            // has none, the next draw is taken modulo 2 over {4, 7}.
            const uint16_t candidate = left[random.Next() % count];
            if (!needsWater || (*water)[candidate])
                return candidate;
            // Strikes out every entry equal to the rejected map, so duplicates go together, and
            // keeps the order of the rest, on which the following draws depend.
            count = static_cast<size_t>(std::remove(left.begin(), left.begin() + count, candidate) -
                                        left.begin());
        }
        // Reached when the pool is empty, with no draw made, or when water is needed and no map in
        // the pool has it.
        return fallback;
    }
};

// Parse does the lookups by name and fills the arrays; Offers then needs just the time. Parse
// appends to its vectors, so it is to be called once, and before the first Offers.
class CMenuReference
{
public:
    void Parse(CGameSystemPointers& registry, const CPreferredZedezoManager::PreferredZedezoEvent& preferred,
               const CZedezoTeamManager::ZedezoTeamEvent& team, CTheCrucibleManager& crucible,
               const CTheCrucibleManager::TheCrucibleEvent& crucibleEvent, CMixNMatchManager& mix,
               const CMixNMatchManager::MixNMatchEvent& mixEvent, const CycleEvents::MapPools& pools)
    {
        // The order of this walk defines the map indices used throughout. The names and water
        // flags are filled side by side, and must be complete before IndexOfMap or FlatPool is
        // called.
        for (const auto& [id, track] : registry.m_pTrackList->Tracks)
        {
            m_MapNames.push_back(id);
            m_Water.push_back(track.HasWater);
        }
        m_Fallback = IndexOfMap(CycleEvents::FallbackMap);
        // The preferred event: its pool as indices of sorted names, with water and buildings.
        m_Preferred = SFlatCycles(preferred, preferred.refreshHours);
        m_Counts = preferred.zedezoCounts;
        m_Minimum = preferred.minIndividualZedezos;
        m_Maximum = preferred.maxIndividualZedezos;
        m_Total = preferred.maxTotalZedezos;
        m_BuildingMode = preferred.preferredBuildingMode;
        // Sorted so that comparing two indices is comparing two names. The offer can then order
        // its towers by their small indices without touching the strings.
        m_TowerNames = preferred.towerPool;
        std::sort(m_TowerNames.begin(), m_TowerNames.end());
        for (const std::string& name : m_TowerNames)
        {
            const uint64_t type = CycleEvents::TowerTypeOfName(&registry, name);
            m_TowerWater.push_back(CycleEvents::IsWaterOnlyTower(&registry, type));
            // A tower with no related building gets an empty string, which PreferredOffer reads as
            // a tower to pass over.
            const CSpecialtyInfo* building = registry.m_pSpecialtyFactory->FindByRelatedTower(name);
            m_TowerBuilding.push_back(building ? building->FileName : std::string());
        }
        // Keeps the event's own order, because a draw picks by position in it. A pool of C, A, B
        // sorts to A, B, C and is stored here as 2, 0, 1.
        for (const std::string& name : preferred.towerPool)
            m_Pool.push_back(static_cast<uint8_t>(
                std::lower_bound(m_TowerNames.begin(), m_TowerNames.end(), name) - m_TowerNames.begin()));
        m_PreferredMaps = FlatPool(pools, preferred.mapSelectors, preferred.mapBlacklist);
        // The team: its water rule once, its pool.
        m_Team = SFlatCycles(team, team.refreshHours);
        // One water-only tower in the team is enough to require a map with water; once that is
        // known, the short circuit spares the remaining lookups.
        for (const std::string& name : team.team)
            m_TeamNeedsWater =
                m_TeamNeedsWater ||
                CycleEvents::IsWaterOnlyTower(&registry, CycleEvents::TowerTypeOfName(&registry, name));
        m_TeamMaps = FlatPool(pools, team.mapSelectors, team.mapBlacklist);
        // The crucible and mix-and-match: each whole cycle's reward, and mix-and-match's map
        // drawn as its tables draw it, in flat arrays.
        m_Crucible = SFlatCycles(crucibleEvent, crucibleEvent.refreshHours);
        m_Mix = SFlatCycles(mixEvent, mixEvent.refreshHours);
        const SFlatMaps mixMaps = FlatPool(pools, mixEvent.mapPool, mixEvent.mapBlacklist);
        // Takes a cycle in when the next one starts no later than the event's end. With 4-hour
        // cycles in a 10-hour event, cycles 0 and 1 count and the 2-hour remainder does not, so
        // Offers gives an empty reward for it.
        for (uint32_t cycle = 0; CycleEvents::CycleStart(crucibleEvent, crucibleEvent.refreshHours,
                                                         cycle + 1) <= crucibleEvent.end;
             ++cycle)
            m_CrucibleRewards.push_back(crucible.GetTheCrucibleInfoForCycle(cycle, crucibleEvent.id).reward);
        for (uint32_t cycle = 0;
             CycleEvents::CycleStart(mixEvent, mixEvent.refreshHours, cycle + 1) <= mixEvent.end; ++cycle)
        {
            // The reward is asked of the manager rather than worked out again, so the comparison
            // of rewards tests that both sides choose the same cycle.
            m_MixRewards.push_back(mix.GetMixNMatchInfoForCycle(cycle, mixEvent.id).reward);
            // Mix-and-match spaces its seeds by 100: cycle 0 adds 100 to the base and cycle 2 adds
            // 300. The preferred and team draws add the bare cycle number.
            CRandomNumberGenerator random(static_cast<int32_t>(m_Mix.seedBase + 100u * cycle + 100u));
            const uint32_t draw = random.Next();
            // A single draw decides the map, with no water rule and no second try; an empty pool
            // falls back.
            m_MixMaps.push_back(mixMaps.pool.empty() ? m_Fallback : mixMaps.pool[draw % mixMaps.pool.size()]);
        }
    }

    // Each kind that draws here seeds a generator of its own, so the order of the four offers does
    // not matter. The cycle tables are read by index, and a cycle past their end gives the
    // fallback map and an empty reward.
    void Offers(uint64_t now, SMenuOffers& offers) const
    {
        PreferredOffer(now, offers);
        CRandomNumberGenerator team(
            static_cast<int32_t>(m_Team.seedBase + static_cast<uint32_t>(m_Team.CycleAt(now))));
        offers.teamMap = m_MapNames[m_TeamMaps.Draw(team, m_TeamNeedsWater, m_Fallback)];
        const uint64_t crucibleCycle = m_Crucible.CycleAt(now);
        offers.crucibleReward =
            crucibleCycle < m_CrucibleRewards.size() ? m_CrucibleRewards[crucibleCycle] : CGameRewardData();
        const uint64_t mixCycle = m_Mix.CycleAt(now);
        offers.mixMap = m_MapNames[mixCycle < m_MixMaps.size() ? m_MixMaps[mixCycle] : m_Fallback];
        offers.mixReward = mixCycle < m_MixRewards.size() ? m_MixRewards[mixCycle] : CGameRewardData();
    }

private:
    // A name that is not in the list gives index 0, the first track, so the result can be used as
    // an index without a check as long as the list is not empty.
    uint16_t IndexOfMap(const std::string& id) const
    {
        const auto found = std::find(m_MapNames.begin(), m_MapNames.end(), id);
        return static_cast<uint16_t>(found == m_MapNames.end() ? 0 : found - m_MapNames.begin());
    }

    SFlatMaps FlatPool(const CycleEvents::MapPools& pools, const std::vector<std::string>& selectors,
                       const std::vector<std::string>& blacklist) const
    {
        SFlatMaps maps;
        maps.water = &m_Water;
        // The pool keeps the order CyclePool returns, since the draws pick by position.
        for (const std::string& id : CycleEvents::CyclePool(pools, selectors, blacklist, false))
            maps.pool.push_back(IndexOfMap(id));
        return maps;
    }

    // One generator serves the whole offer, in a fixed order: the number of towers, then each
    // tower and its amount, the map, and last the building. A draw added, dropped or moved shifts
    // all that follow it, and the offers no longer match the managers'.
    void PreferredOffer(uint64_t now, SMenuOffers& offers) const
    {
        CRandomNumberGenerator random(
            static_cast<int32_t>(m_Preferred.seedBase + static_cast<uint32_t>(m_Preferred.CycleAt(now))));
        // With no counts listed the number is 1 and no draw is spent. The next line caps it at the
        // pool's size, since towers are drawn without being put back.
        const uint32_t wanted = m_Counts.empty() ? 1u : m_Counts[random.Next() % m_Counts.size()];
        const int32_t count = static_cast<int32_t>(std::min<size_t>(wanted, m_Pool.size()));
        std::array<uint8_t, MenuMostTowers> left{};
        size_t remaining = std::min(m_Pool.size(), left.size());
        std::copy_n(m_Pool.begin(), remaining, left.begin());
        std::array<std::pair<uint8_t, int32_t>, MenuMostTowers> drawn{};
        size_t drawnCount = 0;
        bool needsWater = false;
        for (int32_t i = 0, sum = 0; i < count; ++i)
        {
            const size_t pick = random.Next() % remaining;
            const uint8_t tower = left[pick];
            // Closes the gap by shifting the rest down, so the order is kept: taking index 0 from
            // {2, 0, 1} leaves {0, 1}. Moving the last entry into the gap would be cheaper but
            // would change the later picks.
            std::copy(left.begin() + static_cast<std::ptrdiff_t>(pick) + 1,
                      left.begin() + static_cast<std::ptrdiff_t>(remaining),
                      left.begin() + static_cast<std::ptrdiff_t>(pick));
            --remaining;
            // Holds back the minimum for each tower still to come. With a total of 6, minimum 1,
            // maximum 4 and three towers, the first has min(4, 6 - 0 - 2) = 4. If it takes 3, the
            // second has min(4, 6 - 3 - 1) = 2.
            int32_t bound = std::min(m_Maximum, m_Total - sum - m_Minimum * (count - i - 1));
            if (bound < 2)
                bound = 1;
            // The bound itself is not reached: minimum 1 and bound 4 give 1 to 3. When the bound
            // is no higher than the minimum it is taken as it is, and no draw is spent.
            const int32_t towers =
                bound > m_Minimum ? m_Minimum + static_cast<int32_t>(random.Next() %
                                                                     static_cast<uint32_t>(bound - m_Minimum))
                                  : bound;
            needsWater = needsWater || m_TowerWater[tower];
            drawn[drawnCount++] = {tower, towers};
            sum += towers;
        }
        // In name order, as the offer's map of towers holds them.
        std::sort(drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(drawnCount));
        // Drawn after all the towers, because any one of them may require water, and before the
        // building, which takes the generator's next values.
        offers.preferredMap = m_MapNames[m_PreferredMaps.Draw(random, needsWater, m_Fallback)];
        // The caller reuses the same offers every frame, so what the last frame left must go
        // first.
        offers.preferredTowers.clear();
        for (size_t i = 0; i < drawnCount; ++i)
            offers.preferredTowers[m_TowerNames[drawn[i].first]] = drawn[i].second;
        offers.preferredBuilding.clear();
        using eMode = CZLT5SpecialEvents::ePreferredBuildingMode;
        // Never returns before the draw on the right is made; Random spends one draw here, and any
        // other mode goes on without one.
        if (m_BuildingMode == eMode::Never ||
            (m_BuildingMode == eMode::Random && (random.Next() & MenuRandomBuildingBit) == 0))
            return;
        while (drawnCount > 0)
        {
            // The pick goes by position in name order, which is why the drawn towers were sorted
            // first. A tower without a building is struck out and another is drawn, until one has
            // a building or none are left.
            const size_t pick = random.Next() % drawnCount;
            const std::string& building = m_TowerBuilding[drawn[pick].first];
            if (!building.empty())
            {
                offers.preferredBuilding = building;
                return;
            }
            std::copy(drawn.begin() + static_cast<std::ptrdiff_t>(pick) + 1,
                      drawn.begin() + static_cast<std::ptrdiff_t>(drawnCount),
                      drawn.begin() + static_cast<std::ptrdiff_t>(pick));
            --drawnCount;
        }
    }

    std::vector<std::string> m_MapNames;
    std::vector<bool> m_Water;
    uint16_t m_Fallback = 0;
    SFlatCycles m_Preferred;
    std::vector<uint32_t> m_Counts;
    int32_t m_Minimum = 1;
    int32_t m_Maximum = 1;
    int32_t m_Total = 6;
    CZLT5SpecialEvents::ePreferredBuildingMode m_BuildingMode =
        CZLT5SpecialEvents::ePreferredBuildingMode::Never;
    std::vector<std::string> m_TowerNames; // sorted
    std::vector<bool> m_TowerWater;
    std::vector<std::string> m_TowerBuilding;
    std::vector<uint8_t> m_Pool; // the event's pool, as indices of the sorted names
    SFlatMaps m_PreferredMaps;
    SFlatCycles m_Team;
    bool m_TeamNeedsWater = false;
    SFlatMaps m_TeamMaps;
    SFlatCycles m_Crucible;
    std::vector<CGameRewardData> m_CrucibleRewards;
    SFlatCycles m_Mix;
    std::vector<uint16_t> m_MixMaps;
    std::vector<CGameRewardData> m_MixRewards;
};

// A reward field not compared here could differ between the two sides without the benchmark
// noticing.
bool SameReward(const CGameRewardData& a, const CGameRewardData& b)
{
    return a.ZedezoMoney == b.ZedezoMoney && a.Tokens == b.Tokens;
}

// The registry over the content with the 60-track list, the served events and the live settings,
// and a player past every gate, at the moment.
struct MenuField
{
    // The clock is set before the events are loaded and the managers first updated, so that the
    // first update already sees the pinned moment.
    MenuField() : clock(MenuNowMs)
    {
        // The writable root is the temporary directory too, so files written through this file
        // layer go there and are removed with it.
        files.SetAssetRoot(assets.Root());
        files.SetWritableRoot(assets.Root());
        WMManager::GetInstance()->Reset();
        clock.Set(MenuNowMs);
        events.LoadSpecialEventList(ReadMenuJSON(SKYRALLY_SOURCE_DIR "/Bench/Data/served_events.json"));
        services.m_pFileIO = &files;
        services.m_pEventManager = &eventManager;
        auto* profile = new CPlayerProfileV1();
        profile->Rank = MenuRank;
        registry = BuildGameSystemPointers(services, {.PlayerProfile = profile});
        registry->CacheStartUpDefinitions();
        WMSKUSettings& settings = *WMSKUSettings::GetInstance();
        settings.Reset();
        int32_t appID = 9;
        int32_t skuID = 902;
        settings.Init(registry.get(), appID, skuID, {}, "Assets", {});
        const json_spirit::mValue live =
            ReadMenuJSON(SKYRALLY_SOURCE_DIR "/Tools/TestServers/published/skusettings/live.json");
        settings.ApplyLocalSettings(json_spirit::mObject{{"settings", live.get_obj().at("settings")}});
        registry->m_pPreferredZedezoManager->SetupBuiltInTrackLists();
        registry->m_pZedezoTeamManager->SetupBuiltInTrackLists();
        registry->m_pMixNMatchManager->SetupBuiltInTrackLists();
        registry->m_pPreferredZedezoManager->SetupSKUData();
        registry->m_pZedezoTeamManager->SetupSKUData();
        registry->m_pCrucibleManager->SetupSKUData();
        registry->m_pMixNMatchManager->SetupSKUData();
        // The first frame takes the events in; the measured ones change nothing.
        RotatingEvents::UpdateManagers(registry.get());
        // The reference gets pools of its own, the built-in lists first and the remote ones
        // appended, since its draws depend on the order of the maps.
        SpecialTimedEventHelper::MapPools pools;
        SpecialTimedEventHelper::SetupBuiltInTrackLists(pools, *registry);
        CycleEvents::AppendRemoteMapPools(pools, CycleEvents::RemoteSettings(), registry->m_pTrackList);
        const auto* preferred = registry->m_pPreferredZedezoManager->GetCurrentEvent(std::string());
        const auto* team = registry->m_pZedezoTeamManager->GetCurrentEvent(std::string());
        const auto* crucible = registry->m_pCrucibleManager->GetCurrentEvent(std::string());
        const auto* mix = registry->m_pMixNMatchManager->GetCurrentEvent(std::string());
        // Parse dereferences all four events, so it runs when each kind has one current; otherwise
        // the benchmark reports an error and measures nothing.
        ready = preferred && team && crucible && mix;
        if (ready)
            reference.Parse(*registry, *preferred, *team, *registry->m_pCrucibleManager, *crucible,
                            *registry->m_pMixNMatchManager, *mix, pools);
    }
    // The settings are a singleton that outlives this object, so they are reset at the end as they
    // were at the start, and the next field does not begin with this one's.
    ~MenuField() { WMSKUSettings::GetInstance()->Reset(); }

    // The menu frame's event work; the offers as the reference holds them.
    void Frame(SMenuOffers& offers, long& updateAllocations)
    {
        // The count is taken around the update alone: the Get calls below build strings and maps,
        // whose allocations are not what this counter is for.
        const long before = AllocationCount();
        RotatingEvents::UpdateManagers(registry.get());
        updateAllocations += AllocationCount() - before;
        const CPreferredZedezoInfo preferred =
            registry->m_pPreferredZedezoManager->GetPreferredZedezoInfo(0, "");
        const CZedezoTeamInfo team = registry->m_pZedezoTeamManager->GetZedezoTeamInfo(0, "");
        const CTheCrucibleInfo crucible = registry->m_pCrucibleManager->GetTheCrucibleInfo(0, "");
        const CMixNMatchInfo mix = registry->m_pMixNMatchManager->GetMixNMatchInfo(0, "");
        // Copying into the shared form is part of the timed frame. The reference writes the same
        // structure within its own time.
        offers.preferredTowers = preferred.towers;
        offers.preferredMap = preferred.mapName;
        offers.preferredBuilding = preferred.preferredBuilding;
        offers.teamMap = team.mapName;
        offers.crucibleReward = crucible.reward;
        offers.mixMap = mix.mapName;
        offers.mixReward = mix.reward;
    }

    static bool Same(const SMenuOffers& a, const SMenuOffers& b)
    {
        return a.preferredTowers == b.preferredTowers && a.preferredMap == b.preferredMap &&
               a.preferredBuilding == b.preferredBuilding && a.teamMap == b.teamMap &&
               SameReward(a.crucibleReward, b.crucibleReward) && a.mixMap == b.mixMap &&
               SameReward(a.mixReward, b.mixReward);
    }

    // Members go in reverse order, so the directory declared first is removed last, after the
    // registry and the file layer that use it. The services' file and event objects likewise
    // outlive the registry.
    CMenuAssets assets;
    CTravellingUTCClock clock;
    CSyntheticClock standing;
    CLinuxFileIO files;
    CEventManager eventManager;
    IBasePointers services;
    CZLT5SpecialEvents events;
    std::unique_ptr<CGameSystemPointers> registry;
    CMenuReference reference;
    bool ready = false;
};

void BM_EventMenuFrame(benchmark::State& state)
{
    // Building the field, with its files, registry and parsing, happens before the loop and enters
    // no measured time.
    MenuField field;
    if (!field.ready)
    {
        state.SkipWithError("the served events hold no running event of each rotating kind");
        return;
    }
    std::vector<double> frames, reference;
    long updateAllocations = 0;
    SMenuOffers offers, flat;
    for (auto _ : state)
    {
        // Frame and reference are timed one after the other in the same iteration, so a slow spell
        // of the machine tends to touch both. The benchmark's own time covers both and the
        // comparison, so the counters are the figures to read.
        auto start = std::chrono::steady_clock::now();
        field.Frame(offers, updateAllocations);
        frames.push_back(Microseconds(start));
        start = std::chrono::steady_clock::now();
        field.reference.Offers(CycleEvents::Now(field.registry.get()), flat);
        reference.push_back(Microseconds(start));
        benchmark::DoNotOptimize(offers);
        benchmark::DoNotOptimize(flat);
        // Compared after both times are taken, so the check costs neither side. One mismatch ends
        // the run, since a ratio against a reference that computes something else means nothing.
        if (!MenuField::Same(offers, flat))
        {
            state.SkipWithError("the reference's offers are not the managers'");
            return;
        }
    }
    const double frameMedian = Median(frames);
    const double referenceMedian = Median(reference);
    state.counters["frame_us"] = frameMedian;
    state.counters["reference_us"] = referenceMedian;
    state.counters["ratio"] = referenceMedian > 0.0 ? frameMedian / referenceMedian : 0.0;
    state.counters["update_allocs_per_frame"] =
        static_cast<double>(updateAllocations) / static_cast<double>(std::max<size_t>(frames.size(), 1));
    // A single allocation in any measured update fails the run. The update that takes the events
    // in ran in MenuField's constructor and is not counted.
    if (updateAllocations != 0)
        state.SkipWithError("the managers' Update allocated while nothing changed");
}
} // namespace

// The fixed count gives both medians 2000 samples and spares the library's trial runs, each of
// which would build the whole field again.
BENCHMARK(BM_EventMenuFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);
