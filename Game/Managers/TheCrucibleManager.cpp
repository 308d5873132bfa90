/*
 * Runs the crucible event in two respects. On the reward side it finds the event, works out the
 * cycle for a given time, looks up that cycle's map and reward, and builds the packet that starts
 * a game; the offer of the current event is kept in m_CurrentOffer between calls. In play it
 * follows tower events to put a trial modifier on a tower carried over the crucible, and
 * PlaceTowerInCrucible performs the real placement. SetupSKUData must run first, since it reads
 * the reward selectors and subscribes to the tower events. previewTower and appliedModifierID
 * change together and describe the single preview.
 */
#include "Game/Managers/TheCrucibleManager.h"

#include "Analytics/JZAnalytics.h"
#include "Events/EventManager.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Maps/PropManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/ApplyTowerModifierTask.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Utilities/Assert.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

namespace
{
constexpr const char* CrucibleManagerName = "CTheCrucibleManager";
constexpr uint32_t CrucibleAnalyticsFlags = 2; // sent and forwarded to the log
constexpr const char* CrucibleModeFile = "special_missions/the_crucible.mode";

// What the shared base class needs to know about this kind of event: its key, the name and
// messages for the log, and the player profile members that hold and clear its progress.
const SCycleRewardKind CrucibleKind{SpecialEventType::Keys[SpecialEventType::TheCrucible],
                                    CrucibleManagerName,
                                    "Cycle count for the Crucible is <=0. Returning...",
                                    "Default reward data not found for the crucible event",
                                    "The Crucible current cycle is larger than the last cycle that the rewards have "
                                    "been assigned to.",
                                    &CPlayerProfileV1::CurrentTheCrucibleEvent,
                                    &CPlayerProfileV1::ClearTheCrucibleProgress};

// Types past the last one the crucible takes, and those it never takes.
bool CrucibleTakes(uint64_t type)
{
    // The upper bound relies on the order of the TowerType values: a type added after BananaFarmer
    // is refused until this test changes.
    return type <= TowerType::BananaFarmer && type != TowerType::RoadSpikes && type != TowerType::ExplodingPineapple &&
           type != TowerType::PuffetberryBushPro && type != TowerType::PuffetberryBush;
}
} // namespace

CTheCrucibleManager::CTheCrucibleManager() : CCycleRewardEventManager(CrucibleKind) {}

void CTheCrucibleManager::SetupSKUData()
{
    // The rewards are about to be read again, so an offer computed from the earlier data must not
    // be served.
    m_CurrentOffer.Forget();
    try
    {
        ReadRewardSelectors();
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("JSON Error : %s : %s", CrucibleManagerName, error.what());
    }
    // A read error alone does not stop the setup; what counts is whether any selectors are there.
    // Without them ready is not set and no tower events are subscribed to here.
    if (globalRewardSelectors.empty())
    {
        SKY_LOG("THE CRUCIBLE MANAGER : Reward selector is empty... events aint gonna work!!!");
        return;
    }
    currentEventID = GetCurrentEventID();
    currentCycle = GetCurrentCycle();
    ready = true;
    CEventManager* events = m_pGamePointers ? m_pGamePointers->m_pEventManager : nullptr;
    // The setup can run again, and the flag keeps a repeat from subscribing twice. If there was no
    // event manager the flag stays false, so a later run can still subscribe.
    if (events && !subscribed)
    {
        CObserver<CTowerMovedEvent>::Subscribe(events);
        CObserver<CTowerSpawnedEvent>::Subscribe(events);
        CObserver<CTowerRemovedEvent>::Subscribe(events);
        subscribed = true;
    }
}

const CTheCrucibleManager::TheCrucibleEvent* CTheCrucibleManager::GetCurrentEvent(const std::string& id) const
{
    // Without a player profile no event is reported, even if one is active.
    if (!m_pGamePointers || !m_pGamePointers->m_pPlayerProfile)
        return nullptr;
    return CycleEvents::FindKindEvent<TheCrucibleEvent>(m_pGamePointers, id,
                                                        SpecialEventType::Keys[SpecialEventType::TheCrucible]);
}

const CSpecialEvents::SpecialEvent* CTheCrucibleManager::FindCurrentEvent(const std::string& id) const
{
    return GetCurrentEvent(id);
}

float CTheCrucibleManager::RefreshHoursOf(const CSpecialEvents::SpecialEvent& event) const
{
    // An event of another class fails the cast and gives 0 hours; BuildTables likewise returns
    // empty tables for one.
    const auto* crucible = dynamic_cast<const TheCrucibleEvent*>(&event);
    return crucible ? crucible->refreshHours : 0.0f;
}

SCycleTables CTheCrucibleManager::BuildTables(const CSpecialEvents::SpecialEvent& event) const
{
    SCycleTables tables;
    if (const auto* crucible = dynamic_cast<const TheCrucibleEvent*>(&event))
        FillRewardTables(event, crucible->refreshHours, crucible->rewardsPool, crucible->rewardAmount, tables);
    return tables;
}

CTheCrucibleInfo CTheCrucibleManager::GetTheCrucibleInfoForCycle(uint32_t cycle, const std::string& id)
{
    // An empty id is not resolved to the current event here, unlike in GetTheCrucibleInfo; it is
    // passed on as a null event.
    const std::optional<uint64_t> start =
        CycleEvents::PlayableCycleStart(id.empty() ? nullptr : GetCurrentEvent(id), cycle);
    return start ? GetTheCrucibleInfo(*start, id) : CTheCrucibleInfo();
}

CTheCrucibleInfo CTheCrucibleManager::GetTheCrucibleInfo(uint64_t time, const std::string& id)
{
    time = CycleEvents::TimeOrNow(time, m_pGamePointers);
    // The kept offer answers for the current event alone, so it is consulted just when no id was
    // given. A named event is computed on each call.
    if (const CTheCrucibleInfo* kept = id.empty() ? m_CurrentOffer.At(time, currentEventID) : nullptr)
        return *kept;
    const std::string eventID = ResolveEventID(id, time);
    // Cycle -1 marks "no event at this time": the caller gets the resolved id but no map or
    // reward.
    CTheCrucibleInfo info(eventID, -1);
    std::optional<CycleEvents::SCyclePoint> point;
    const auto* event = CycleEvents::EventAtTime<TheCrucibleEvent>(eventID, time, point);
    if (!event)
        return info;
    CycleEvents::SetCycle(info, *point);
    info.mapName = event->eventName;
    info.reward = RewardOfCycle(TablesFor(*event), info.cycle);
    // The same condition as for the lookup above: storing a named event's info would make it pass
    // for the current offer.
    if (id.empty())
        m_CurrentOffer.Keep(info, *event, event->refreshHours);
    return info;
}

const CTheCrucibleInfo& CTheCrucibleManager::GetCurrentTheCrucibleInfo()
{
    // The callback asks with an empty id, so a freshly computed offer takes the path in
    // GetTheCrucibleInfo that also keeps it.
    return m_CurrentOffer.Current(CycleEvents::Now(m_pGamePointers), currentEventID,
                                  [this](uint64_t now) { return GetTheCrucibleInfo(now, std::string()); });
}

CGameRewardData CTheCrucibleManager::GetRewardDataForJustCompletedCycle(int32_t cycle)
{
    // -1 asks for the cycle running now.
    if (cycle == -1)
        cycle = GetCurrentCycle();
    const SCycleTables* tables = TablesFor(currentEventID);
    // The sign is tested before the cast, which would turn a negative cycle into a huge index.
    // With five rewards, cycles 0 to 4 are answered, while 5 asserts and returns an empty reward.
    if (cycle < 0 || !tables || static_cast<size_t>(cycle) >= tables->cycleRewards.size())
    {
        SKY_ASSERT(false, "Reward data requested for that cycle hasnt been completed");
        return {};
    }
    return RewardOfCycle(tables, cycle);
}

CGameRewardData CTheCrucibleManager::GetRewardDataForCurrentGame()
{
    const CGameProfile* game = m_pGamePointers ? m_pGamePointers->m_pGameProfile : nullptr;
    if (!game)
        return RewardForRecord(CGameRewardData(), std::string(), -1);
    // Reward, event and cycle come from the record in the game profile, not from the event active
    // now, so the current cycle moving on during a game does not change what is passed.
    const CTheCrucibleInfo& record = *game->GetTheCrucibleInfo();
    return RewardForRecord(record.reward, record.eventID, record.cycle);
}

std::unique_ptr<SGameScreenPacket> CTheCrucibleManager::CreateGamePacket(int32_t cycle) const
{
    // Looked up directly instead of through GetCurrentEvent, so a game can be started without the
    // player profile that GetCurrentEvent insists on.
    const TheCrucibleEvent* event = CycleEvents::FindKindEvent<TheCrucibleEvent>(
        m_pGamePointers, std::string(), SpecialEventType::Keys[SpecialEventType::TheCrucible]);
    if (!event)
    {
        SKY_LOG("The Crucible: no active event to start a game of");
        return nullptr;
    }
    auto packet = MakeGamePacket(TheCrucibleGame, event->eventName, CrucibleModeFile);
    // Event and cycle travel with the packet to tie the game to them. The cycle is taken as given,
    // without a check against the event.
    packet->theCrucibleEventId = event->id;
    packet->theCrucibleEventCycle = cycle;
    return packet;
}

uint32_t CTheCrucibleManager::CrucibleWeaponType(int32_t gameType)
{
    // The crucible event's own game uses one weapon type and all other game types the generic one.
    // Preview and placement both ask here, so they look for the same weapon.
    return gameType == TheCrucibleGame ? WeaponType::CrucibleBoost : WeaponType::GenericCrucibleBoost;
}

bool CTheCrucibleManager::CrucibleRulesOn() const
{
    // The map is part of the test because the move handler dereferences it straight afterwards.
    return m_pGamePointers && m_pGamePointers->m_pGameRules && m_pGamePointers->m_pGameRules->WaterToCrucible &&
           m_pGamePointers->m_pMap;
}

void CTheCrucibleManager::HandleEvent(CTowerMovedEvent* event)
{
    // The preview is for a tower still being carried, so moves of placed towers are ignored.
    if (!CrucibleRulesOn() || event->Placed || !event->Tower)
        return;
    CBaseTower& tower = *event->Tower;
    if (!m_pGamePointers->m_pMap->IsTowerInCrucible(&tower, nullptr))
    {
        // Other towers may move outside the crucible while a preview is on; only the tower that
        // holds it loses it.
        if (previewTower == &tower)
            RemovePreview(tower);
        return;
    }
    // Move events repeat while the tower hovers over the crucible. Without this test each of them
    // would stack another modifier, and the ids of the earlier ones would be lost.
    if (appliedModifierID == -1)
        ApplyPreview(tower);
}

// Does not ask CrucibleRulesOn, so a preview is taken off even if the rules or the map have gone
// since it was applied.
void CTheCrucibleManager::HandleEvent(CTowerSpawnedEvent* event)
{
    // Landing ends the preview, wherever and whatever the tower is.
    if (event->Tower && previewTower == event->Tower)
        RemovePreview(*event->Tower);
}

// The preview must end while the tower still exists: afterwards previewTower would dangle, and a
// new tower at the same address could be mistaken for it.
void CTheCrucibleManager::HandleEvent(CTowerRemovedEvent* event)
{
    if (event->Tower && previewTower == event->Tower)
        RemovePreview(*event->Tower);
}

void CTheCrucibleManager::ForgetPreview()
{
    // Drops the record without touching the tower, so a modifier still on its stack stays there.
    // RemovePreview takes the modifier off first and then comes here.
    appliedModifierID = -1;
    previewTower = nullptr;
}

void CTheCrucibleManager::ApplyPreview(CBaseTower& tower)
{
    // The screen's dummy tower carries the crucible weapon, and the modifier to preview is taken
    // from that weapon's tasks.
    const CGameScreen* screen = m_pGamePointers->m_pGameScreen;
    const CBaseTower* dummy = screen ? screen->GetDummyTower() : nullptr;
    const CGameProfile* game = m_pGamePointers->m_pGameProfile;
    CWeaponFactory* weapons = m_pGamePointers->m_pWeaponFactory[0];
    if (!dummy || !weapons)
        return;
    const uint32_t weaponType = CrucibleWeaponType(game ? game->m_GameType : StandardGame);
    // The id doubles as the stop condition: the break below leaves just the task loop, and a set
    // id ends the search through the slots.
    for (size_t i = 0; i < dummy->GetWeaponSlotCount() && appliedModifierID == -1; ++i)
    {
        const CWeapon* weapon = dummy->GetWeaponSlot(i) ? dummy->GetWeaponSlot(i)->GetWeapon() : nullptr;
        if (!weapon || weapon->Settings.WeaponType != weaponType)
            continue;
        // The listed tasks are the factory's to make and ours to free once the modifier is copied.
        for (const std::unique_ptr<CWeaponTask>& task : weapons->CreateWeaponTasks(*weapon))
        {
            const auto* modifier = dynamic_cast<const CApplyTowerModifierTask*>(task.get());
            // Both the class and the task type must match; other tasks of the weapon are passed
            // over.
            if (!modifier || task->m_TaskType != TaskType::TowerModifier)
                continue;
            // The id is needed to take this very modifier off again, and RemovePreview must pass
            // the same 0 that is given here. It is kept signed so that -1 can mean "no preview".
            appliedModifierID = static_cast<int32_t>(tower.GetModifierStack().AddModifier(modifier->Modifier, 0));
            previewTower = &tower;
            break;
        }
    }
}

void CTheCrucibleManager::RemovePreview(CBaseTower& tower)
{
    if (appliedModifierID != -1)
        tower.GetModifierStack().RemoveModifier(0, static_cast<uint32_t>(appliedModifierID));
    ForgetPreview();
}

CWeapon* CTheCrucibleManager::FindReadyCrucibleWeapon(const CBaseTower& dummyTower) const
{
    const CGameProfile* game = m_pGamePointers->m_pGameProfile;
    const uint32_t weaponType = CrucibleWeaponType(game ? game->m_GameType : StandardGame);
    for (size_t i = 0; i < dummyTower.GetWeaponSlotCount(); ++i)
    {
        CWeapon* weapon = dummyTower.GetWeaponSlot(i) ? dummyTower.GetWeaponSlot(i)->GetWeapon() : nullptr;
        // A weapon in cooldown is accepted as well as a ready one; any other state, or a disabled
        // weapon, is passed over. m_pGamePointers is used unchecked above, so the caller must have
        // tested it.
        if (weapon && weapon->Settings.WeaponType == weaponType && weapon->Enabled &&
            (weapon->GetState() == CWeapon::STATE_COOLDOWN || weapon->GetState() == CWeapon::STATE_READY))
            return weapon;
    }
    return nullptr;
}

void CTheCrucibleManager::PlaceTowerInCrucible(CBaseTower* tower, CBaseTower* dummyTower)
{
    if (!tower || !dummyTower || !m_pGamePointers)
        return;
    CWeapon* weapon = FindReadyCrucibleWeapon(*dummyTower);
    // Both refusals come before the first change, so a tower that is not taken keeps its flags and
    // the weapon does not fire.
    if (!weapon || !CrucibleTakes(tower->m_TowerType))
        return;
    // It is the dummy tower's weapon that fires, so the dummy is aimed at the placed tower before
    // Fire is called.
    dummyTower->SetTargetPosition(tower->GetX(), tower->GetY());
    tower->m_IsInCrucible = true;
    tower->m_OnCruciblePlinth = true;
    // Child towers get the same two flags as their parent; the list may hold null entries.
    for (CBaseTower* child : tower->GetChildTowers())
        if (child)
        {
            child->m_IsInCrucible = true;
            child->m_OnCruciblePlinth = true;
        }
    weapon->Fire();
    weapon->StartCooldown();
    // The exact middle counts as left: on a screen 1024 wide, x = 512 is left and 513 is right.
    // The side selects the plinth props and is reported in the analytics.
    const bool left = tower->GetX() <= static_cast<float>(CScreenInfo::GetInstance()->width / 2);
    LightPlinth(*tower, left);
    const CTowerFactory* towers = m_pGamePointers->m_pTowerFactory;
    const CGameProfile* game = m_pGamePointers->m_pGameProfile;
    SAnalyticsEvent placed("TheCrucibleTowerPlaced");
    // The event is sent even without a factory or a game profile, with an empty tower name or
    // round 0.
    placed.AddParameter("Tower", towers ? towers->FlagToString(0, tower->m_TowerType) : std::string());
    placed.AddParameter("Round", StringHelper::Format("%d", game ? game->m_CurrentRound : 0));
    placed.AddParameter("Side", left ? "Left" : "Right");
    JZAnalytics::GetInstance()->SendEvent(placed, true, eAnalyticsChannel::Global, CrucibleAnalyticsFlags);
}

void CTheCrucibleManager::LightPlinth(const CBaseTower& tower, bool left)
{
    CMap* map = m_pGamePointers->m_pMap;
    if (!map)
        return;
    CPropManager& props = map->GetProps();
    const char* icons = left ? "the_crucible_plinth_icons_left.json" : "the_crucible_right_plinth_icons.json";
    const char* glowIcons = left ? "the_crucible_icons_glow_left.json" : "the_crucible_icons_glow_right.json";
    const char* glow = left ? "the_crucible_left_plinth_glow.json" : "the_crucible_plinth_glow_right.json";
    // Icon and glow icon are both set to the tower's type so that they match, and then the
    // plinth's glow is shown.
    props.SetPropFrameForTowerType(icons, tower.m_TowerType);
    props.SetPropFrameForTowerType(glowIcons, tower.m_TowerType);
    props.ShowProp(glow);
}
