/*
 * Runs a game without its screens: it builds the game's systems, loads rules and map, then plays
 * in fixed steps while tallying what happens. Setup must succeed first, since it makes the rules,
 * map and game profile that the other calls read through the registry. The caller then drives each
 * round: StartRound, Step until IsRoundOver, then EndRound, placing or upgrading towers as it
 * likes. Game objects report back through events, whose handlers move cash and health in the game
 * profile and add to the tally.
 */
#include "Game/Simulation/GameSimulation.h"

#include "BaseApplication/GameTime.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Factories/GameRuleFactory.h"
#include "Game/Factories/GameSetupFactory.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/RoundFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Simulation/GameStateHash.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
// The boot sheets, then the rest (map sheets among them) that a game loads after the splash screen.
constexpr const char* SpriteSheetLists[] = {"Assets/Textures/SpriteInfo.xml",
                                            "Assets/Textures/FullSpriteInfo.xml"};

// The cache key under which a run's own waves are the round file.
constexpr const char* WaveRoundFile = "Simulation/Waves.rounds";

// The player of the setup's profile, for the registry to own; none without a profile.
CPlayerProfileV1* MakePlayerProfile(const SSimulationSetup& setup)
{
    // A null profile has a meaning of its own: PlaceTower and IsUpgradeLocked then treat nothing
    // as locked.
    if (!setup.Profile)
        return nullptr;
    auto* profile = new CPlayerProfileV1();
    profile->ApplyJSON(*setup.Profile);
    return profile;
}
} // namespace

// Keeps only the file access, which stays the caller's and must outlive the simulation. Everything
// else waits for Setup.
CGameSimulation::CGameSimulation(CBaseFileIO* fileIO) : m_pFileIO(fileIO) {}

CGameSimulation::~CGameSimulation()
{
    CObserver<CPuffetEscapedEvent>::Unsubscribe(&m_Events);
    CObserver<CPuffetPoppedEvent>::Unsubscribe(&m_Events);
    CObserver<CPuffetSpawnedEvent>::Unsubscribe(&m_Events);
    // Without a Setup there is no registry to reset. This body runs before the members are
    // destroyed, so objects being reset can still reach the map, rules and game profile held here.
    if (m_pRegistry)
        m_pRegistry->ResetGameObjects();
}

// Returns false when the map is not listed, the rules cannot be composed or the map does not load.
// StartGame is then skipped and no game profile exists, so rounds, steps and tower calls must not
// follow.
bool CGameSimulation::Setup(const SSimulationSetup& setup)
{
    CScreenInfo::GetInstance()->width = ScreenWidth;
    CScreenInfo::GetInstance()->height = ScreenHeight;
    m_pTextureLoader = std::make_unique<CTextureLoader>(m_pFileIO);
    m_pTextures = std::make_unique<CTextureManager>(m_pTextureLoader.get(), m_pFileIO);
    // A pack without sheets (the test pack's are registered by its tests) gives the error sprites.
    for (const char* sheetList : SpriteSheetLists)
        if (m_pFileIO->FileExists(sheetList, m_pFileIO->AssetPolicy))
            m_pTextures->LoadTextureXMLFile(sheetList, false);
    // The registry gets plain pointers here. The texture manager and the event manager stay
    // members of the simulation.
    IBasePointers services;
    services.m_pFileIO = m_pFileIO;
    services.m_pTextureManager = m_pTextures.get();
    services.m_pEventManager = &m_Events;
    m_pRegistry = BuildGameSystemPointers(services, {.PlayerProfile = MakePlayerProfile(setup)});
    m_pRegistry->m_pPuffetManager->CreatePopEffects();
    m_pRegistry->m_pPuffetManager->SetSpritesAnimated(false);
    m_pRegistry->m_pPuffetManager->SetSpritesDrawn(false);
    if (setup.CacheWeapons)
        m_pRegistry->m_pTowerFactory->StartWeaponCaching();
    // As the game's loading: no use of the factories while a caching run has them.
    m_pRegistry->m_pTowerFactory->WaitForWeaponCaching();
    CObserver<CPuffetEscapedEvent>::Subscribe(&m_Events);
    CObserver<CPuffetPoppedEvent>::Subscribe(&m_Events);
    CObserver<CPuffetSpawnedEvent>::Subscribe(&m_Events);
    CObserver<CGiveMoneyEvent>::Subscribe(&m_Events);
    CObserver<CGiveLivesEvent>::Subscribe(&m_Events);

    // A copy, so that default modes can be filled in without touching the caller's setup.
    // StartGame must get this copy, because the original's mode list may be empty.
    SSimulationSetup game = setup;
    if (game.Modes.empty())
        game.Modes = QuickPlayModeFiles(setup.Map, setup.Difficulty);
    // Kept beyond Setup because PlaceTower seeds towers with it.
    m_Seed = setup.Seed;
    // The order matters: the cheap list check comes first, and the rules are in the registry
    // before the map loads. The first failure stops the rest.
    if (!IsOnTrackList(setup.Map) || !LoadRules(setup, game.Modes) || !LoadMap(setup))
        return false;
    StartGame(game);
    return true;
}

// A registry without a track list counts as not having the map.
bool CGameSimulation::IsOnTrackList(const std::string& map) const
{
    const CTrackList* tracks = m_pRegistry->m_pTrackList;
    if (tracks && tracks->HasTrack(map))
        return true;
    SKY_LOG("Map \"%s\" is not on the track list", map.c_str());
    return false;
}

// The profile's lab items reach the rules and the setup as they reach a game's.
SLabLoadout CGameSimulation::ProfileLabLoadout(const SSimulationSetup& setup) const
{
    return {ProfileLabItems(m_pRegistry->m_pPlayerProfile), {}, setup.Difficulty == "Zarodazeze"};
}

// A missing mode file is only logged and composing still goes on; just a null result fails the
// setup. The registry borrows the rules, while m_pRules owns them.
bool CGameSimulation::LoadRules(const SSimulationSetup& setup, const std::vector<std::string>& modes)
{
    for (const std::string& mode : modes)
        if (!m_pFileIO->FileExists(std::string(CGameRuleFactory::FolderName) + mode, m_pFileIO->AssetPolicy))
            SKY_LOG("Game mode \"%s\" does not exist", mode.c_str());
    m_pRules = ComposeGameRules(m_pRegistry.get(), modes, nullptr, ProfileLabLoadout(setup));
    m_pRegistry->m_pGameRules = m_pRules.get();
    return m_pRules != nullptr;
}

bool CGameSimulation::LoadMap(const SSimulationSetup& setup)
{
    m_pMap = std::make_unique<CMap>(m_pRegistry.get());
    // The seed and the registry's map pointer are both set before Load, so whatever loading reads
    // of them already belongs to this map.
    m_pMap->SetModifierSeed(setup.Seed);
    m_pRegistry->m_pMap = m_pMap.get();
    if (m_pMap->Load(setup.Map, false, CVec2(0.0f, 0.0f), setup.Reverse, false))
        return true;
    SKY_LOG("Map \"%s\" did not load", setup.Map.c_str());
    return false;
}

// The tower is built first because the lock, placement and price checks all need a real one. Until
// it is released, a refusal simply destroys it, with cash and tower manager untouched. The refusal
// text is written only on failure.
CBaseTower* CGameSimulation::PlaceTower(const std::string& type, const CVec2& position, std::string& refusal)
{
    std::unique_ptr<CBaseTower> tower = m_pRegistry->m_pTowerFactory->InstantiateByName(type + ".tower", 0);
    if (!tower)
    {
        refusal = "no tower definition";
        return nullptr;
    }
    const CPlayerProfileV1* profile = m_pRegistry->m_pPlayerProfile;
    if (profile && !profile->IsTowerUnlocked(tower->m_TowerType))
    {
        refusal = "locked";
        return nullptr;
    }
    tower->SetXY(position);
    // Towers get the run's seed, not one of their own, so two placed in the same run start from
    // the same seed. The position is set before the placement check below, which judges the tower
    // where it stands.
    tower->SeedRandom(m_Seed);
    const ePlacementRefusal rule = m_pMap->FindPlacementRefusal(tower.get(), nullptr);
    if (rule != ePlacementRefusal::None)
    {
        refusal = PlacementRefusalName(rule);
        return nullptr;
    }
    CTowerManager& towers = *m_pRegistry->m_pTowerManager;
    const int32_t price = towers.GetTowerPrice(*tower);
    if (!CanAfford(price, refusal))
        return nullptr;
    m_pGame->m_Cash -= price;
    // The cast cannot wrap, since CanAfford has already refused a negative price.
    tower->m_MoneySpent = static_cast<uint32_t>(price);
    // From here the unique pointer no longer destroys the tower; the raw pointer serves the
    // remaining steps and the caller.
    CBaseTower* placed = tower.release();
    towers.Add(placed);
    towers.SortTowers();
    if (CAircraftManager* aircraft = m_pRegistry->m_pAircraftManager)
        aircraft->AddPlacedTowerAircraft(*placed);
    return placed;
}

// Cash is taken only after the manager has applied the upgrade, so each refusal leaves it
// unchanged. With cash 500 and price 340, success leaves 160. The price is read before the upgrade
// moves the path's level on.
bool CGameSimulation::UpgradeTower(CBaseTower& tower, uint32_t path, std::string& refusal)
{
    CTowerManager& towers = *m_pRegistry->m_pTowerManager;
    const int32_t price = towers.GetUpgradePrice(tower, path);
    if (price < 0)
    {
        refusal = "no further upgrade";
        return false;
    }
    // The lock is tested before the money, so an upgrade that is both locked and too expensive is
    // refused for its lock.
    if (IsUpgradeLocked(tower, path, refusal) || !CanAfford(price, refusal))
        return false;
    if (!towers.UpgradeTower(&tower, path, true))
    {
        refusal = "not applied";
        return false;
    }
    m_pGame->m_Cash -= price;
    return true;
}

// True means locked, with the reason in the refusal. Without a profile or tower info nothing is
// locked.
bool CGameSimulation::IsUpgradeLocked(const CBaseTower& tower, uint32_t path, std::string& refusal) const
{
    const CPlayerProfileV1* profile = m_pRegistry->m_pPlayerProfile;
    const STowerInfo* info = m_pRegistry->m_pTowerFactory->GetTowerInfo(tower.m_TowerType);
    if (!profile || !info)
        return false;
    const eUpgradeLock lock = CTowerFactory::FindUpgradeLock(*profile, tower, *info, path);
    if (lock == eUpgradeLock::None)
        return false;
    // The current level indexes the gateway of the next upgrade: a path at level 0 reads entry 0.
    const STowerUpgradeGateway& gateway =
        info->UpgradeGateways[path][static_cast<size_t>(tower.GetUpgradeLevel(path))];
    refusal = lock == eUpgradeLock::Rank
                  ? "rank " + std::to_string(gateway.Rank) + " needed"
                  : "experience " + std::to_string(std::lround(gateway.XP)) + " needed";
    return true;
}

// Cash equal to the price is enough, and a negative price is always refused.
bool CGameSimulation::CanAfford(int32_t price, std::string& refusal) const
{
    if (price >= 0 && m_pGame->m_Cash >= price)
        return true;
    // Cash can hold fractions, so it is rounded down for the message: at price 350 and cash 349.75
    // it says 349, where rounding to nearest would show 350 and look affordable.
    refusal = "too expensive (" + std::to_string(price) + ", cash " +
              std::to_string(static_cast<int64_t>(std::floor(m_pGame->m_Cash))) + ")";
    return false;
}

void CGameSimulation::StartGame(const SSimulationSetup& setup)
{
    const CGameRules& rules = *m_pRules;
    // Lab items that the composed rules forbid are filtered out here, so LoadRules must have run.
    const std::vector<json_spirit::mObject> adjustments =
        CollectLabAdjustments(m_pRegistry->m_pLabFactory, ProfileLabLoadout(setup), eLabTarget::Setup,
                              [&rules](const std::string& item) { return rules.IsLabUpgradeAllowed(item); });
    const SGameSetup start = ComposeGameSetup(m_pRegistry.get(), setup.Modes, nullptr, adjustments);
    // A positive start round in the setup wins; zero or less takes the modes' own. Health and
    // money still come from the modes either way.
    m_StartRound = setup.StartRound > 0 ? setup.StartRound : start.StartRound;
    m_pGame = std::make_unique<CGameProfile>(m_pRegistry.get(), 0);
    m_pGame->m_MapName = setup.Map;
    m_pGame->m_Health = start.Health;
    m_pGame->m_Cash = start.Money;
    m_pGame->m_CurrentRound = m_StartRound;
    m_pRegistry->m_pGameProfile = m_pGame.get();

    m_pRegistry->m_pRoundFactory->SetSeed(setup.Seed);
    CRoundManager& rounds = *m_pRegistry->m_pRoundManager;
    rounds.ResetRoundBonuses(true);
    // The run's own waves replace the modes' round files; the two are never mixed.
    if (setup.Waves.empty())
        for (const std::string& file : start.RoundFiles)
            rounds.AddRoundFile(file);
    else
        UseWaveRoundFile(setup.Waves);
    // As when a saved game resumes: the round before the first is set and announced, so the
    // map's path modifiers pick the first round's entrances.
    rounds.SetRoundNumber(m_StartRound - 1);
    m_Events.SendEvent(new CRoundSetEvent(m_StartRound - 1));
    C_GameSFXManager::GetInstance()->StartRecording();
}

// Builds a round file in memory with a single round holding all the waves. It needs m_StartRound
// to be set already.
void CGameSimulation::UseWaveRoundFile(const std::vector<SWaveSpec>& waves)
{
    json_spirit::mArray list;
    for (const SWaveSpec& wave : waves)
        list.emplace_back(
            json_spirit::mObject{{"Puffet", std::string(NameOfBit(PuffetType::Names, wave.PuffetType))},
                                 {"IsCamo", wave.Camo},
                                 {"IsRegen", wave.Regrow},
                                 {"Count", static_cast<int64_t>(wave.Count)},
                                 {"StartTime", static_cast<double>(wave.Start)},
                                 {"Duration", static_cast<double>(wave.Duration)}});
    CRoundManager& rounds = *m_pRegistry->m_pRoundManager;
    const json_spirit::mObject round{{"Round", static_cast<int64_t>(rounds.GetRoundLevel(m_StartRound))},
                                     {"Hint", std::string()},
                                     {"Waves", list}};
    const json_spirit::mObject file{{"Rounds", json_spirit::mArray{round}}};
    // The factory must take in the file under this key before the key is added as a round file, as
    // nothing here writes it to disk.
    m_pRegistry->m_pRoundFactory->GetInfo(file, WaveRoundFile);
    rounds.AddRoundFile(WaveRoundFile);
}

void CGameSimulation::StartRound(int32_t round)
{
    // Set along with the round manager's number because PayCash picks its round modifier from the
    // game profile.
    m_pGame->m_CurrentRound = round;
    m_pRegistry->m_pRoundManager->StartRound(round);
}

bool CGameSimulation::IsRoundOver() const
{
    // Both halves are needed: puffets may still be on the map after the round manager is done.
    return m_pRegistry->m_pRoundManager->IsRoundComplete() && LivePuffets() == 0;
}

// Step does not call this; the caller does once the round is over.
void CGameSimulation::EndRound()
{
    CRoundManager& rounds = *m_pRegistry->m_pRoundManager;
    rounds.SetRoundRunning(false);
    const int32_t round = rounds.GetRoundNumber();
    m_Events.SendEvent(new CRoundEndedEvent(round));
    // With MoneyPerRound 0, round 1 pays 100 and round 20 pays 119.
    if (m_pRules->CanEarnMoney)
        m_pGame->m_Cash += static_cast<double>(m_pRules->MoneyPerRound) + round + 99;
}

void CGameSimulation::Step(IGameStepWatcher* watcher)
{
    ++m_Steps;
    GameTime time;
    time.deltaSeconds = static_cast<float>(StepSeconds);
    time.totalSeconds = GetTime();
    m_pGame->m_TimePlayed = GetTime();
    m_pRegistry->ProcessGameObjects(time, watcher);
    // The tallies come after the objects have moved, so they see the state at the end of the step.
    TallyEffects();
    TallyCues();
}

// Times add up per puffet: three held puffets add three steps' worth in one step. Held and slowed
// exclude each other, but burning, stunned and crippled are counted separately, so one puffet can
// add to several.
void CGameSimulation::TallyEffects()
{
    for (CPuffet* puffet : m_pRegistry->m_pPuffetManager->GetObjects())
    {
        if (puffet->Removed)
            continue;
        // The speed pass of the puffet's own step, without its timing.
        const float ownSpeed = puffet->GetSpeed();
        float speed = ownSpeed;
        bool held = puffet->Held || puffet->PathMoveSuspended;
        for (const auto& [type, effect] : puffet->GetStatusEffects())
        {
            // Each effect works on the speed the one before it left. An own speed of 2 brought to
            // 1 counts as slowed, brought to 0 as held, and raised to 3 as neither.
            speed = effect->ModifySpeed(speed);
            held = held || effect->HoldsInPlace;
        }
        if (held || speed <= 0.0f)
            m_Tally.HeldSeconds += StepSeconds;
        else if (speed < ownSpeed)
            m_Tally.SlowedSeconds += StepSeconds;
        if (puffet->HasStatusEffect(StatusEffect::Napalm))
            m_Tally.BurningSeconds += StepSeconds;
        if (puffet->HasStatusEffect(StatusEffect::Stun))
            m_Tally.StunnedSeconds += StepSeconds;
        if (puffet->HasStatusEffect(StatusEffect::CrippleVAZI))
            m_Tally.CrippledSeconds += StepSeconds;
    }
}

void CGameSimulation::TallyCues()
{
    C_GameSFXManager& sounds = *C_GameSFXManager::GetInstance();
    // The cue number is itself the index into the tally.
    for (const int32_t cue : sounds.TakeRecordedCues())
        ++m_Tally.Cues[static_cast<size_t>(cue)];
    sounds.StartRecording();
}

// False means there was no puffet to hit; it says nothing about how much the damage did.
bool CGameSimulation::DamageFirst(float amount)
{
    CPuffet* first = m_pRegistry->m_pPuffetManager->FindFirst();
    if (!first)
        return false;
    first->ApplyDamage(0, false, amount);
    return true;
}

void CGameSimulation::HandleEvent(CPuffetEscapedEvent* event)
{
    const CPuffet& puffet = *event->Puffet;
    ++m_Tally.Escaped;
    m_Tally.EscapeTimes.push_back(GetTime());
    // A puffet with no health left still counts as escaped, with its time, but costs no lives.
    if (puffet.Health <= 0.0f)
        return;
    const auto lives = static_cast<int32_t>(puffet.GetRPE());
    m_pGame->m_Health -= lives;
    m_Tally.LivesLost += lives;
}

void CGameSimulation::HandleEvent(CPuffetSpawnedEvent*)
{
    ++m_Tally.Spawned;
}

void CGameSimulation::HandleEvent(CPuffetPoppedEvent* event)
{
    const CPuffet& puffet = *event->Puffet;
    // A puffet destroyed outright counts for its whole RPE: with RPE 5 and cash value 1 it gives 5
    // pops and 5 cash before modifiers. Otherwise it is one pop. Pops count even when no cash is
    // given.
    const uint32_t pops = event->DestroyedOutright ? puffet.GetRPE() : 1;
    m_Tally.Pops += pops;
    if (puffet.GivesCash)
        PayCash(static_cast<float>(pops) * puffet.CashValue);
}

// Granted money skips the pop modifiers of PayCash and is tallied in CashGranted, which pop cash
// is not.
void CGameSimulation::HandleEvent(CGiveMoneyEvent* event)
{
    if (!m_pRules->CanEarnMoney || m_pGame->m_Finished)
        return;
    m_pGame->m_Cash += static_cast<double>(event->Amount);
    m_Tally.CashGranted += event->Amount;
}

void CGameSimulation::HandleEvent(CGiveLivesEvent* event)
{
    if (m_pGame->m_Finished)
        return;
    m_pGame->m_Health += event->Amount;
    m_Tally.LivesGranted += event->Amount;
}

uint32_t CGameSimulation::CollectAll()
{
    // Gathered first and collected afterwards, so a Collect that changes the task list cannot
    // upset the loop over it. CanCollect is asked right before each Collect, as an earlier one may
    // have changed the answer.
    std::vector<CCollectableTask*> collectables;
    for (CWeaponTask* task : m_pRegistry->m_pWeaponTaskManager->GetObjects())
        if (task->m_TaskType == TaskType::Collectable)
            collectables.push_back(static_cast<CCollectableTask*>(task));
    uint32_t collected = 0;
    for (CCollectableTask* collectable : collectables)
        if (collectable->CanCollect())
        {
            collectable->Collect();
            ++collected;
        }
    return collected;
}

void CGameSimulation::PayCash(float value)
{
    if (!m_pRules->CanEarnMoney)
        return;
    // Both modifiers multiply: a value of 5 with a round modifier of 0.5 and a pop modifier of 1
    // pays 2.5, which is how cash comes to hold fractions.
    const float modifier =
        m_pRules->GetCashRoundModifier(m_pGame->m_CurrentRound) * m_pRules->CashPerPopModifier;
    m_pGame->m_Cash += static_cast<double>(value * modifier);
}

// Counts the manager's whole list, including puffets marked Removed but not yet taken out, so
// IsRoundOver waits for those too.
size_t CGameSimulation::LivePuffets() const
{
    return m_pRegistry->m_pPuffetManager->GetObjects().size();
}

// Covers the registry and the game profile, not the tally. Both must exist, so call it only after
// a successful Setup.
uint64_t CGameSimulation::StateHash() const
{
    return GameStateHash(*m_pRegistry, *m_pGame);
}
