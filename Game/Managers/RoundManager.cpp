/*
 * Builds and runs the current round and hands out tower bonuses. ResetRoundBonuses prepares two
 * maps, bonuses by period from the player's specialty buildings and free towers by round number,
 * which the Apply methods read later. StartRound has the factory make a round at the level the
 * rules give, Process advances it, and IsRoundComplete tells when it is over. Reset drops the
 * round, its files and the periodic bonuses.
 */
#include "Game/Managers/RoundManager.h"

#include "Events/EventManager.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/RoundFactory.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/RoundBonus.h"
#include "Game/Objects/Rounds/Round.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Math/Saturating.h"
#include "Utilities/Logger.h"

#include <algorithm>

namespace
{
// With free towers, one agent of each of these types arrives every second round, from the
// second round of the mode on.
constexpr uint64_t FirstFreeTower = TowerType::TackTower;
// SetupFreeTowers walks from the first type to this one by shifting a bit, so both ends must be
// single bits with the first one lower.
constexpr uint64_t LastFreeTower = TowerType::VuduzuVod;
constexpr uint64_t NeverFreeTowers = TowerType::RoadSpikes | TowerType::ExplodingPineapple;
constexpr uint32_t FreeTowerRoundStep = 2;
} // namespace

CRoundManager::CRoundManager(CGameSystemPointers* systemPointers) : m_pSystemPointers(systemPointers) {}

CRoundManager::~CRoundManager() = default;

// A name is kept once, at its first place, because BuildRound tries the files in this order.
void CRoundManager::AddRoundFile(const std::string& name)
{
    if (std::find(m_RoundFiles.begin(), m_RoundFiles.end(), name) == m_RoundFiles.end())
        m_RoundFiles.push_back(name);
}

uint32_t CRoundManager::GetRoundLevel(int32_t round) const
{
    const CGameRules* rules = m_pSystemPointers ? m_pSystemPointers->m_pGameRules : nullptr;
    const float step = rules ? rules->RoundStep : 1.0f;
    // Round 1 is level 1 with any step. A step of 2 puts round 5 at level 9; a step of 1.5 puts
    // round 4 at 5.5, cut to 5.
    return SaturatingTruncate<uint32_t>(step * static_cast<float>(round - 1) + 1.0f);
}

void CRoundManager::StartRound(int32_t round)
{
    if (round < 0)
        return;
    CRoundFactory* factory = m_pSystemPointers ? m_pSystemPointers->m_pRoundFactory : nullptr;
    if (factory)
    {
        // The level has to be set before BuildRound, which is given no round number itself.
        factory->RoundIndex = GetRoundLevel(round);
        m_pCurrentRound = BuildRound(*factory);
        m_RoundNumber = round;
    }
    else
    {
        SKY_LOG("No round factory to build round %d; round %d goes on", round, m_RoundNumber);
    }
    m_RoundRunning = true;
    // Sends the stored number and not the argument: without a factory the former round goes on
    // under its own number.
    if (CEventManager* events = m_pSystemPointers ? m_pSystemPointers->m_pEventManager : nullptr)
        events->SendEvent(new CRoundStartedEvent(m_RoundNumber, GetRoundDuration()));
}

// The random mode ignores the round files. Otherwise the first file the factory can make a round
// from wins, and a freeplay round is the last resort. StartRound reached the factory through the
// system pointers, so they are not null here.
std::unique_ptr<CRound> CRoundManager::BuildRound(CRoundFactory& factory)
{
    const CGameProfile* game = m_pSystemPointers->m_pGameProfile;
    if (game && game->m_Mode == CGameProfile::Vuraravori)
        return factory.GenerateRandomRound();
    for (const std::string& file : m_RoundFiles)
        if (std::unique_ptr<CRound> round = factory.InstantiateByName(file, 0))
            return round;
    return factory.GenerateFreeplayRound();
}

void CRoundManager::Process(const GameTime& time)
{
    const CGameProfile* game = m_pSystemPointers ? m_pSystemPointers->m_pGameProfile : nullptr;
    // A finished game freezes its round, so the round's state stays as it was at the end.
    if ((game && game->m_Finished) || !m_pCurrentRound)
        return;
    m_pCurrentRound->Process(time);
}

bool CRoundManager::IsRoundComplete() const
{
    // No round counts as complete, so a caller waiting for the end is not held up before the first
    // one.
    return !m_pCurrentRound || m_pCurrentRound->IsComplete();
}

float CRoundManager::GetRoundDuration() const
{
    return m_pCurrentRound ? m_pCurrentRound->GetDuration() : 0.0f;
}

int32_t CRoundManager::GetStrengthTotal() const
{
    return m_pCurrentRound ? m_pCurrentRound->GetStrengthTotal() : 0;
}

void CRoundManager::ResetRoundBonuses(bool newGame)
{
    if (CRoundFactory* factory = m_pSystemPointers ? m_pSystemPointers->m_pRoundFactory : nullptr)
        factory->ClearCache();
    SetupRoundBonuses(newGame);
}

// The round bonuses are made afresh, so a mode with another start offset gets none of the last
// game's rounds.
void CRoundManager::SetupRoundBonuses(bool newGame)
{
    SetupSpecialtyBonuses(newGame);
    m_RoundBonuses.clear();
    SetupFreeTowers(newGame);
}

// The inventory bonuses of the active tiers of each specialty building the player owns, at its
// level: those given at the start of a new game at once, the periodic ones stored by period (of
// two with one period, the last read stays).
void CRoundManager::SetupSpecialtyBonuses(bool newGame)
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    CSpecialtyFactory* specialties = m_pSystemPointers ? m_pSystemPointers->m_pSpecialtyFactory : nullptr;
    if (!profile || !specialties)
        return;
    for (const std::string& building : profile->GetSpecialtyBuildings())
    {
        CSpecialtyInfo* info = specialties->GetInfo(building);
        const int32_t level = profile->GetSpecialtyLevel(building);
        // Level 0 or less has no active tiers, and a negative one would become huge in the cast
        // below.
        if (!info || level < 1)
            continue;
        for (const SSpecialtyTier* tier :
             CTowerFactory::GetActiveSpecialtyTiers(*info, static_cast<uint32_t>(level)))
        {
            // Applied on the spot and never stored, so setting up again with newGame false does
            // not give them twice.
            if (newGame)
                for (const SSpecialtyInventoryBonus& bonus : tier->GameStartBonuses)
                    MakeInventoryBonus(bonus)->Apply();
            for (const auto& [period, bonus] : tier->RoundBonuses)
                SetPeriodicBonus(period, MakeInventoryBonus(bonus));
        }
    }
}

std::unique_ptr<CRoundBonus> CRoundManager::MakeInventoryBonus(const SSpecialtyInventoryBonus& bonus) const
{
    // A negative count becomes 0; cast as it is, it would ask for billions of agents.
    return std::make_unique<CInventoryTowerRoundBonus>(m_pSystemPointers, bonus.TowerTypes,
                                                       static_cast<uint32_t>(std::max(bonus.Count, 0)));
}

void CRoundManager::SetupFreeTowers(bool newGame)
{
    const CGameRules* rules = m_pSystemPointers ? m_pSystemPointers->m_pGameRules : nullptr;
    if (!rules || !rules->FreeTowersSecondRound)
        return;
    if (newGame)
        CInventoryTowerRoundBonus(m_pSystemPointers, TowerType::ZodaZuzeve, 1).Apply();
    // With a start offset of 0 the towers come in rounds 2, 4, 6 and so on. A skipped type does
    // not use up a round, as the loop moves on before the round is raised.
    auto round = static_cast<uint32_t>(rules->StartRoundOffset) + FreeTowerRoundStep;
    for (uint64_t tower = FirstFreeTower; tower <= LastFreeTower; tower <<= 1)
    {
        if (tower & NeverFreeTowers)
            continue;
        SetRoundBonus(round, std::make_unique<CInventoryTowerRoundBonus>(m_pSystemPointers, tower, 1));
        round += FreeTowerRoundStep;
    }
}

void CRoundManager::ApplyRoundBonus(uint32_t round)
{
    const CGameRules* rules = m_pSystemPointers ? m_pSystemPointers->m_pGameRules : nullptr;
    if (!rules || !rules->FreeTowersSecondRound)
        return;
    // The bonus stays in the map, so a second call for the same round gives it again.
    const auto bonus = m_RoundBonuses.find(round);
    if (bonus != m_RoundBonuses.end())
        bonus->second->Apply();
}

void CRoundManager::ApplyPeriodicBonuses(uint32_t round)
{
    // Period 0 means round 0 alone and must be tested first, as a remainder by 0 is undefined.
    // Period 5 fits rounds 0, 5 and 10; round 0 fits all periods.
    for (const auto& [period, bonus] : m_PeriodicBonuses)
        if (period == 0 ? round == 0 : round % period == 0)
            bonus->Apply();
}

void CRoundManager::SetPeriodicBonus(uint32_t period, std::unique_ptr<CRoundBonus> bonus)
{
    if (bonus)
        m_PeriodicBonuses[period] = std::move(bonus);
}

void CRoundManager::SetRoundBonus(uint32_t round, std::unique_ptr<CRoundBonus> bonus)
{
    // A later bonus for the same round replaces the earlier one; they do not add up.
    if (bonus)
        m_RoundBonuses[round] = std::move(bonus);
}

void CRoundManager::Reset()
{
    m_pCurrentRound.reset();
    m_RoundFiles.clear();
    m_RoundRunning = false;
    m_RoundNumber = 0;
    // Periodic bonuses are emptied here alone, while SetupRoundBonuses empties those stored by
    // round.
    m_PeriodicBonuses.clear();
}
