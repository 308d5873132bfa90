#include "Game/Simulation/GameSimulation.h"

#include "BaseApplication/GameTime.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Application/GameSystemPointers.h"
#include "Game/Factories/GameRuleFactory.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraphHelper.h"
#include "Game/Profile/GameProfile.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint64_t FnvOffset = 14695981039346656037ull;
constexpr uint64_t FnvPrime = 1099511628211ull;
// Positions and amounts are hashed in steps of 1/64, so a hash does not hang on the last bits.
constexpr double HashResolution = 64.0;

struct SFnv1a
{
    uint64_t Value = FnvOffset;

    void Add(int64_t number)
    {
        for (int byte = 0; byte < 8; ++byte)
        {
            Value ^= static_cast<uint64_t>(number >> (8 * byte)) & 0xFF;
            Value *= FnvPrime;
        }
    }
    void AddScaled(double number) { Add(std::llround(number * HashResolution)); }
};

std::string LevelPath(const std::string& map)
{
    return "Assets/JSON/LevelDefinitions/" + map + "/" + map;
}

// The first step at or after a time in seconds.
uint64_t StepAt(double seconds)
{
    return static_cast<uint64_t>(std::max(0.0, std::ceil(seconds / CGameSimulation::StepSeconds - 1e-6)));
}
} // namespace

CGameSimulation::CGameSimulation(CBaseFileIO* fileIO) : m_pFileIO(fileIO) {}

CGameSimulation::~CGameSimulation()
{
    CObserver<CPuffetEscapedEvent>::Unsubscribe(&m_Events);
    CObserver<CPuffetPoppedEvent>::Unsubscribe(&m_Events);
    if (m_pRegistry)
        m_pRegistry->ResetGameObjects();
}

bool CGameSimulation::Setup(const SSimulationSetup& setup)
{
    CScreenInfo::GetInstance()->width = ScreenWidth;
    CScreenInfo::GetInstance()->height = ScreenHeight;
    IBasePointers services;
    services.m_pFileIO = m_pFileIO;
    services.m_pEventManager = &m_Events;
    m_pRegistry = BuildGameSystemPointers(services, {});
    m_pRegistry->m_pPuffetManager->CreatePopEffects();
    CObserver<CPuffetEscapedEvent>::Subscribe(&m_Events);
    CObserver<CPuffetPoppedEvent>::Subscribe(&m_Events);

    std::vector<std::string> modes = setup.Modes;
    if (modes.empty())
        modes = {"Default/Default.mode", "Difficulty/" + setup.Difficulty + ".mode",
                 "Maps/" + setup.Map + ".mode"};
    if (!LoadRules(modes) || !LoadPath(setup.Map))
        return false;
    m_pGame = std::make_unique<CGameProfile>(m_pRegistry.get(), 0);
    m_pGame->m_MapName = setup.Map;
    m_pGame->m_CurrentRound = setup.Round;
    ReadStartingValues(modes);
    m_pRegistry->m_pGameProfile = m_pGame.get();
    m_pRegistry->m_pRoundManager->SetRoundNumber(setup.Round);
    return true;
}

bool CGameSimulation::LoadRules(const std::vector<std::string>& modes)
{
    CGameRuleFactory factory;
    factory.AssignServices(m_pRegistry.get(), nullptr, m_pFileIO);
    for (const std::string& mode : modes)
        if (!m_pFileIO->FileExists(factory.GetFolder() + mode, m_pFileIO->AssetPolicy))
            SKY_LOG("Game mode \"%s\" does not exist", mode.c_str());
    m_pRules = factory.Instantiate(factory.Compose(modes), 0);
    m_pRegistry->m_pGameRules = m_pRules.get();
    return m_pRules != nullptr;
}

// Lives and cash until games are set up from the modes' "Setup": the last file that names
// them decides.
void CGameSimulation::ReadStartingValues(const std::vector<std::string>& modes)
{
    CJSONWrapper json(m_pFileIO);
    for (const std::string& mode : modes)
    {
        const json_spirit::mObject file = json.ReadObject(CGameRuleFactory::FolderName + mode, false);
        const auto setup = file.find("Setup");
        if (setup == file.end() || setup->second.type() != json_spirit::obj_type)
            continue;
        for (const auto& [key, value] : setup->second.get_obj())
        {
            if (value.type() != json_spirit::int_type)
                continue;
            if (key == "Health")
                m_pGame->m_Health = value.get_int();
            else if (key == "Money")
                m_pGame->m_Cash = value.get_int();
        }
    }
}

bool CGameSimulation::LoadPath(const std::string& map)
{
    CJSONWrapper json(m_pFileIO);
    if (!CSparseGraphHelper::Load(json, LevelPath(map) + ".path", m_Graph, CVec2(0.0f, 0.0f), false))
    {
        SKY_LOG("Map \"%s\" has no path", map.c_str());
        return false;
    }
    for (uint32_t node = 0; node < m_Graph.GetNodeCount(); ++node)
    {
        if (!(m_Graph.GetNode(node)->flags & GRAPH_NODE_START))
            continue;
        m_pPath = std::make_unique<CPath>(&m_Graph);
        m_pPath->SetNodes(CSparseGraphHelper::FollowFirstLinks(m_Graph, node));
        m_pRegistry->m_pPuffetManager->SetSpawnPath(m_pPath.get());
        return true;
    }
    SKY_LOG("Map \"%s\" has no start node", map.c_str());
    return false;
}

void CGameSimulation::AddWaves(const std::vector<SWaveSpec>& waves)
{
    for (const SWaveSpec& wave : waves)
        for (uint32_t k = 1; k <= wave.Count; ++k)
            m_Pending.push_back({GetTime() + wave.SpawnTime(k), wave.PuffetType, wave.Camo, wave.Regrow});
    std::stable_sort(m_Pending.begin(), m_Pending.end(),
                     [](const SPendingSpawn& a, const SPendingSpawn& b) { return a.Time < b.Time; });
}

void CGameSimulation::Step()
{
    SpawnDue();
    ++m_Steps;
    GameTime time;
    time.deltaSeconds = static_cast<float>(StepSeconds);
    time.totalSeconds = GetTime();
    m_pGame->m_TimePlayed = GetTime();
    m_pRegistry->ProcessGameObjects(time);
}

void CGameSimulation::SpawnDue()
{
    size_t due = 0;
    while (due < m_Pending.size() && StepAt(m_Pending[due].Time) <= m_Steps)
        Spawn(m_Pending[due++]);
    m_Pending.erase(m_Pending.begin(), m_Pending.begin() + static_cast<std::ptrdiff_t>(due));
}

void CGameSimulation::Spawn(const SPendingSpawn& spawn)
{
    CPuffetFactory& factory = *m_pRegistry->m_pPuffetFactory;
    std::unique_ptr<CPuffet> puffet = factory.InstantiateByName(
        std::string(NameOfBit(PuffetType::Names, spawn.PuffetType)) + CPuffetFactory::Extension, 0);
    if (!puffet)
        return;
    if (spawn.Camo)
        CPuffetFactory::ApplyStatusEffect(StatusEffect::Camo, puffet.get());
    if (spawn.Regrow)
        CPuffetFactory::ApplyStatusEffect(StatusEffect::Regen, puffet.get());
    ++m_Tally.Spawned;
    m_pRegistry->m_pPuffetManager->Add(puffet.release());
}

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
    if (puffet.Health <= 0.0f)
        return;
    const auto lives = static_cast<int32_t>(puffet.GetRPE());
    m_pGame->m_Health -= lives;
    m_Tally.LivesLost += lives;
}

void CGameSimulation::HandleEvent(CPuffetPoppedEvent* event)
{
    const CPuffet& puffet = *event->Puffet;
    const uint32_t pops = event->DestroyedOutright ? puffet.GetRPE() : 1;
    m_Tally.Pops += pops;
    if (puffet.GivesCash)
        PayCash(static_cast<float>(pops) * puffet.CashValue);
}

void CGameSimulation::PayCash(float value)
{
    if (!m_pRules->CanEarnMoney)
        return;
    const float modifier =
        m_pRules->GetCashRoundModifier(m_pGame->m_CurrentRound) * m_pRules->CashPerPopModifier;
    m_pGame->m_Cash += static_cast<double>(value * modifier);
}

size_t CGameSimulation::LivePuffets() const
{
    return m_pRegistry->m_pPuffetManager->GetObjects().size();
}

uint64_t CGameSimulation::StateHash() const
{
    SFnv1a hash;
    hash.Add(m_pGame->m_Health);
    hash.AddScaled(m_pGame->m_Cash);
    hash.Add(m_pRegistry->m_pRoundManager->GetRoundNumber());
    for (const CPuffet* puffet : m_pRegistry->m_pPuffetManager->GetObjects())
    {
        hash.Add(puffet->GetType());
        hash.AddScaled(puffet->Health);
        hash.Add(puffet->ActiveEffects);
        hash.AddScaled(puffet->Distance);
    }
    return hash.Value;
}
