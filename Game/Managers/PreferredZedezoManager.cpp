/*
 * Works out the offer of a preferred-zedezo event: its towers, their counts, a map and perhaps a
 * building. SetupSKUData reads the map pools and then settles the current event id, which lookups
 * with an empty id start from. GetPreferredZedezoInfo finds the event and its cycle point for a
 * time, then passes one random generator through all the draws, so adding, removing or reordering
 * a draw changes the results after it. Offers asked for with an empty id are kept in
 * m_CurrentOffer; those for a given id are worked out anew.
 */
#include "Game/Managers/PreferredZedezoManager.h"

#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
constexpr const char* PreferredManagerName = "CPreferredZedezoManager";
constexpr uint32_t RandomBuildingBit = 0x80000000u;
} // namespace

void CPreferredZedezoManager::SetupBuiltInTrackLists()
{
    // The kept offer may name a map from the pools about to be replaced.
    m_CurrentOffer.Forget();
    CycleEvents::SetupBuiltInTrackLists(mapPools, m_pGamePointers, PreferredManagerName);
}

void CPreferredZedezoManager::SetupSKUData()
{
    // Cleared before the pools are read, so the early return below leaves the manager not ready
    // and without an event id.
    ready = false;
    currentEventID.clear();
    m_CurrentOffer.Forget();
    CycleEvents::ReadRemoteMapPools(mapPools, CycleEvents::RemoteSettings(), m_pGamePointers, PreferredManagerName);
    if (mapPools.empty())
    {
        SKY_LOG("PREFERRED ZEDEZO MANAGER : Map selector is empty... events aint gonna work!!!");
        return;
    }
    currentEventID = GetCurrentEventID();
    ready = true;
}

const CPreferredZedezoManager::PreferredZedezoEvent* CPreferredZedezoManager::GetCurrentEvent(
    const std::string& id) const
{
    const PreferredZedezoEvent* event = CycleEvents::FindKindEvent<PreferredZedezoEvent>(
        m_pGamePointers, id, SpecialEventType::Keys[SpecialEventType::PreferredZedezoSkin]);
    // A plain event is tried only when no id was given and no skin event was found. The rank test
    // comes after this choice, so a skin event above the player's rank gives null and does not
    // fall back to a plain one. With rankUnlock 20, rank 19 is refused and rank 20 passes.
    if (!event && id.empty())
        event = CycleEvents::FindKindEvent<PreferredZedezoEvent>(
            m_pGamePointers, id, SpecialEventType::Keys[SpecialEventType::PreferredZedezo]);
    if (!event || CycleEvents::PlayerRank(m_pGamePointers) < static_cast<int32_t>(event->rankUnlock))
        return nullptr;
    return event;
}

std::string CPreferredZedezoManager::GetCurrentEventID() const
{
    return CycleEvents::IdOf(GetCurrentEvent(std::string()));
}

CPreferredZedezoInfo CPreferredZedezoManager::GetPreferredZedezoInfoForCycle(uint32_t cycle, const std::string& id)
{
    const std::optional<uint64_t> start =
        CycleEvents::PlayableCycleStart(id.empty() ? nullptr : GetCurrentEvent(id), cycle);
    return start ? GetPreferredZedezoInfo(*start, id) : CPreferredZedezoInfo();
}

CPreferredZedezoInfo CPreferredZedezoManager::GetPreferredZedezoInfo(uint64_t time, const std::string& id)
{
    // Settled before the kept offer is consulted, since that offer is looked up by time.
    time = CycleEvents::TimeOrNow(time, m_pGamePointers);
    if (const CPreferredZedezoInfo* kept = id.empty() ? m_CurrentOffer.At(time, currentEventID) : nullptr)
        return *kept;
    const std::string eventID =
        CycleEvents::ResolveEventID(currentEventID, id, time, [this] { return GetCurrentEventID(); });
    CPreferredZedezoInfo info(eventID, -1);
    std::optional<CycleEvents::SCyclePoint> point;
    const auto* event = CycleEvents::EventAtTime<PreferredZedezoEvent>(eventID, time, point);
    // This result is not kept, so the next call searches again. Past this point the code relies on
    // EventAtTime having filled the cycle point.
    if (!event)
        return info;
    info.discount = event->discount;
    info.upgradesDiscount = event->upgradesDiscount;
    info.rewardMultiplier = event->rewardMultiplier;
    info.buildingBonus = event->buildingBonus;
    info.isSkinEvent = event->type == SpecialEventType::Keys[SpecialEventType::PreferredZedezoSkin];
    CycleEvents::SetCycle(info, *point);
    CRandomNumberGenerator random = CycleEvents::OfferGenerator(*event, *point);
    bool needsWater = false;
    // Towers come first: the map draw needs needsWater, and the building draw picks from
    // info.towers.
    DrawTowers(*event, random, info, needsWater);
    info.mapName = CycleEvents::DrawCycleMap(random, mapPools, *event, needsWater, m_pGamePointers);
    DrawBuilding(*event, random, info);
    if (id.empty())
        m_CurrentOffer.Keep(info, *event, event->refreshHours);
    return info;
}

const CPreferredZedezoInfo& CPreferredZedezoManager::GetCurrentPreferredZedezoInfo()
{
    return m_CurrentOffer.Current(CycleEvents::Now(m_pGamePointers), currentEventID,
                                  [this](uint64_t now) { return GetPreferredZedezoInfo(now, std::string()); });
}

void CPreferredZedezoManager::DrawTowers(const PreferredZedezoEvent& event, CRandomNumberGenerator& random,
                                         CPreferredZedezoInfo& info, bool& needsWater) const
{
    const uint32_t wanted =
        event.zedezoCounts.empty() ? 1u : event.zedezoCounts[random.Next() % event.zedezoCounts.size()];
    // Towers are drawn without putting them back, so the pool size caps the count; this also keeps
    // the modulo in the loop from dividing by zero.
    const int32_t count = static_cast<int32_t>(std::min<size_t>(wanted, event.towerPool.size()));
    std::vector<std::string> remaining = event.towerPool;
    const int32_t minimum = event.minIndividualZedezos;
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const size_t pick = random.Next() % remaining.size();
        const std::string name = remaining[pick];
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(pick));
        // Reserves the minimum for the towers still to come. With at most 10 each, 15 in total, a
        // minimum of 2 and three towers, the first bound is min(10, 15 - 0 - 4) = 10, giving 2 to
        // 9, as the bound itself is excluded. After a 9 the next bound is min(10, 15 - 9 - 2) = 4,
        // giving 2 or 3.
        int32_t bound = std::min(event.maxIndividualZedezos, event.maxTotalZedezos - sum - minimum * (count - i - 1));
        if (bound < 2)
            bound = 1;
        const int32_t towers =
            bound > minimum ? minimum + static_cast<int32_t>(random.Next() % static_cast<uint32_t>(bound - minimum))
                            : bound;
        const uint64_t type = CycleEvents::TowerTypeOfName(m_pGamePointers, name);
        if (type == 0)
            SKY_ASSERT(false, StringHelper::Format("Invalid tower type: '%s', current vector size: %d", name.c_str(),
                                                   static_cast<int32_t>(remaining.size()))
                                  .c_str());
        else
        {
            needsWater = needsWater || CycleEvents::IsWaterOnlyTower(m_pGamePointers, type);
            info.towers[name] = towers;
        }
        // Counts an unknown tower too: it is left out of the offer but still uses up its share of
        // the total.
        sum += towers;
    }
}

void CPreferredZedezoManager::DrawBuilding(const PreferredZedezoEvent& event, CRandomNumberGenerator& random,
                                           CPreferredZedezoInfo& info) const
{
    using eMode = CZLT5SpecialEvents::ePreferredBuildingMode;
    if (event.preferredBuildingMode == eMode::Never)
        return;
    // Only the random mode spends a draw here. The top bit decides: 0x80000000 goes on to pick a
    // building, 0x7FFFFFFF ends without one.
    if (event.preferredBuildingMode == eMode::Random && (random.Next() & RandomBuildingBit) == 0)
        return;
    const CSpecialtyFactory* specialties = m_pGamePointers ? m_pGamePointers->m_pSpecialtyFactory : nullptr;
    std::vector<std::string> candidates;
    for (const auto& [name, count] : info.towers)
        candidates.push_back(name);
    while (!candidates.empty())
    {
        const size_t pick = random.Next() % candidates.size();
        const CSpecialtyInfo* building = specialties ? specialties->FindByRelatedTower(candidates[pick]) : nullptr;
        if (building)
        {
            info.preferredBuilding = building->FileName;
            return;
        }
        // Dropping a tower without a building makes the loop end: three towers take at most three
        // draws. If none has one, preferredBuilding is left as it was.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
    }
}
