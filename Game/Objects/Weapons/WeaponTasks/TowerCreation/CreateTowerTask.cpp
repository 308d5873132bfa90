/*
 * Builds a tower through the tower factory, queues it on the tower manager and may stay alive to
 * end it after a set time. FireAt makes the tower and launches the sub-tasks beside it; without a
 * lifetime the task terminates there. With one, Process counts the time down, and a removal event
 * ends the task early. While m_pCreatedTower is set the task holds a counted reference to it,
 * which Terminate and the destructor give back.
 */
#include "Game/Objects/Weapons/WeaponTasks/TowerCreation/CreateTowerTask.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <vector>

namespace
{
constexpr uint32_t CreatedTowerNameCategory = 0; // the tower-name list of the tower categories

void LaunchCreateTowerChildren(const CWeaponTask& task, CPuffet* target, CVec2 position, CVec2 direction)
{
    for (std::unique_ptr<CWeaponTask>& child : MakeChildTasks(task))
        LaunchChildTask(task, std::move(child), target, position, direction);
}
} // namespace

// The held tower and the event subscription are left out, so a clone starts without a tower and
// owes no reference.
CCreateTowerTask::CCreateTowerTask(const CCreateTowerTask& source)
    : CWeaponTask(source), CObserver<CTowerRemovedEvent>(), TowerType(source.TowerType),
      HasLifetime(source.HasLifetime), Lifetime(source.Lifetime), HasParentTower(source.HasParentTower),
      UseParentTowerUpgradeLevel(source.UseParentTowerUpgradeLevel), TowerColour(source.TowerColour)
{
}

CCreateTowerTask::~CCreateTowerTask()
{
    // Covers a task destroyed without Terminate; after Terminate the pointer is already null and
    // this does nothing.
    ReleaseCreatedTower();
}

void CCreateTowerTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    reader.ReadFlags(TowerType, "TowerType", &TowerCategoryNames(), CreatedTowerNameCategory);
    // The key alone turns the time limit on, whatever its value, so a lifetime of 0 ends the tower
    // on the first Process during a round.
    if (reader.ReadIfPresent(Lifetime, "TowerLifetime"))
        HasLifetime = true;
    reader.ReadIfPresent(HasParentTower, "HasParentTower");
    reader.ReadIfPresent(UseParentTowerUpgradeLevel, "UseParentTowerUpgradeLevel");
    // Required in a definition; an upgrade without it keeps the colour.
    std::vector<uint32_t> colour;
    if (!reader.ReadIfPresent(colour, "TowerColour"))
    {
        reader.Read(colour, "TowerColour");
        return;
    }
    if (colour.size() == 4)
        TowerColour = CRGBA(static_cast<uint8_t>(colour[0]), static_cast<uint8_t>(colour[1]),
                            static_cast<uint8_t>(colour[2]), static_cast<uint8_t>(colour[3]));
    else
        SKY_LOG("%s: \"TowerColour\" needs [r, g, b, a]; the tower stays untinted", context.Definition);
}

std::unique_ptr<CWeaponTask> CCreateTowerTask::Clone() const
{
    return std::make_unique<CCreateTowerTask>(*this);
}

void CCreateTowerTask::FireAt(CPuffet* target, CVec2 position, CVec2 direction)
{
    CBaseTower* own = GetTower();
    if (HasParentTower && (!own || own->IsDying()))
    {
        Terminate();
        return;
    }
    CBaseTower* tower = MakeTower(position, direction);
    if (!tower)
    {
        Terminate();
        return;
    }
    LaunchCreateTowerChildren(*this, target, tower->GetXY(), direction);
    // Without a time limit nothing is left to watch: the task drops its reference and the tower
    // stays with the manager.
    if (!HasLifetime)
        Terminate();
}

CBaseTower* CCreateTowerTask::MakeTower(CVec2 position, CVec2 offset)
{
    CGameSystemPointers* registry = GetSystemPointers();
    CTowerFactory* factory = registry ? registry->m_pTowerFactory : nullptr;
    CTowerManager* towers = registry ? registry->m_pTowerManager : nullptr;
    const char* name = NameOfBit(TowerType::Names, TowerType);
    CBaseTower* own = GetTower();
    // The name is tested before the call because building a std::string from a null pointer is
    // undefined. A task without a tower makes its new tower for player slot 0.
    std::unique_ptr<CBaseTower> made =
        factory && towers && name
            ? factory->InstantiateByName(std::string(name) + ".tower", own ? own->m_PlayerSlot : 0)
            : nullptr;
    if (!made)
    {
        SKY_LOG("CreateTower: no tower of type %s could be made (no factory, manager or definition)",
                name ? name : "(none)");
        return nullptr;
    }
    CBaseTower* tower = made.release();
    tower->SetSystemPointers(registry);
    tower->m_Colour = TowerColour;
    // The fire direction serves as an offset, not as a heading: position (100, 50) with direction
    // (30, 0) puts the tower at (130, 50).
    tower->SetXY(position + offset);
    tower->SetRangeColour(CRGBA(0, 0, 0, 64));
    if (HasParentTower)
        tower->SetParentTower(own);
    // Each path is raised one level at a time: a firing tower at levels 2 and 3 leads to five
    // UpgradeTower calls.
    if (UseParentTowerUpgradeLevel && own)
        for (uint32_t path = 0; path < 2; ++path)
            for (int32_t level = 0; level < own->GetUpgradeLevel(path); ++level)
                towers->UpgradeTower(tower, path, false);
    tower->m_CanUpgradeInMenu = false;
    tower->m_CreatedByTask = true;
    tower->m_ModifiersDirty = true;
    // The registry cannot be null here, since a tower is made only with the factory and manager
    // found through it.
    if (registry->m_pGameScreen && registry->m_pGameScreen->IsCoopGame())
        tower->m_CanBeSold = false;
    if (HasLifetime)
        tower->SetLifetime(Lifetime);
    tower->AddReference();
    m_pCreatedTower = tower;
    if (registry->m_pEventManager)
        CObserver<CTowerRemovedEvent>::Subscribe(registry->m_pEventManager);
    towers->AddDeferred(tower);
    towers->SetAddDeferred(true);
    return tower;
}

void CCreateTowerTask::Process(const GameTime& time)
{
    if (IsTerminated() || !HasLifetime || !m_pCreatedTower)
        return;
    CGameSystemPointers* registry = GetSystemPointers();
    const CRoundManager* rounds = registry ? registry->m_pRoundManager : nullptr;
    // Time between rounds does not count against the tower's lifetime.
    if (!rounds || !rounds->IsRoundRunning())
        return;
    Lifetime -= time.deltaSeconds;
    if (Lifetime > 0.0f)
        return;
    m_pCreatedTower->SetDying();
    // The position must be read before Terminate, which clears m_pCreatedTower.
    LaunchCreateTowerChildren(*this, nullptr, m_pCreatedTower->GetXY(), CVec2(1.0f, 0.0f));
    Terminate();
}

void CCreateTowerTask::HandleEvent(CTowerRemovedEvent* event)
{
    if (m_pCreatedTower && event->Tower == m_pCreatedTower)
        Terminate();
}

void CCreateTowerTask::Terminate()
{
    ReleaseCreatedTower();
    CWeaponTask::Terminate();
}

void CCreateTowerTask::ReleaseCreatedTower()
{
    if (!m_pCreatedTower)
        return;
    m_pCreatedTower->RemoveReference();
    m_pCreatedTower = nullptr;
}
