/*
 * Applies one upgrade to a tower, or to its aircraft, from the record named in the tower's
 * definition. ApplyUpgrade runs the tower part first and the weapon parts after it, so a weapon
 * the upgrade puts into a slot is there when the weapon parts arrive. The steps share the
 * factory's Reader, whose sources are plain pointers, often to local objects, so each step sets
 * and clears them itself. The weapon caching run uses the same code on throwaway towers, and the
 * steps that launch aircraft or fire are skipped for it.
 */
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/UpgradeFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Registry/GameSystemPointers.h"

#include <algorithm>

namespace
{
// "Weapons" names slots "0" to "34"; higher numbers are never read.
constexpr int32_t LastUpgradeWeaponSlot = 34;
constexpr uint32_t TargetModeCategory = 1;

// The modes that are offered as a set. The value must equal one of them exactly; a combination of
// flags does not count.
bool IsOrderedTargetMode(uint32_t mode)
{
    return mode == TargetMode::First || mode == TargetMode::Last || mode == TargetMode::Close ||
           mode == TargetMode::Strong;
}
} // namespace

// Does not raise the tower's level: BuildUpgradedTower does that after a true result, and the
// replay of earlier upgrades depends on this order. A false result after an exception does not
// mean an unchanged tower, since the steps done before it stay.
bool CTowerFactory::ApplyUpgrade(const STowerInfo* definition, CBaseTower* upgraded, STowerUpgradeId upgrade,
                                 uint32_t weaponPath)
{
    if (!definition || !upgraded)
        return false;
    const STowerInfo& info = *definition;
    CBaseTower& tower = *upgraded;
    // The path is tested first because it indexes UpgradeNames in the second test.
    if (upgrade.Path > 1 || upgrade.Level >= info.UpgradeNames[upgrade.Path].size())
    {
        SKY_LOG("%s has no upgrade %u on path %u", FlagToString(0, tower.m_TowerType).c_str(),
                upgrade.Level + 1, upgrade.Path);
        return false;
    }
    const std::string typeName = FlagToString(0, tower.m_TowerType);
    const SUpgradeInfo* record = GetUpgradeRecord(typeName + CUpgradeFactory::Extension,
                                                  info.UpgradeNames[upgrade.Path][upgrade.Level]);
    if (!record)
        return false;
    try
    {
        // Aircraft upgrades reach the tower's launched aircraft; a tower without any takes nothing.
        const std::vector<CBaseTower*> targets =
            record->IsAircraftUpgrade ? AircraftOf(tower) : std::vector<CBaseTower*>{&tower};
        for (CBaseTower* target : targets)
        {
            if (record->HasTowerUpgrade)
                ApplyTowerUpgrade(*target, info, typeName, record->TowerUpgrade);
            // The -1 leaves the choice of slots to the fragment; the replay passes a slot number
            // instead to reach that slot alone.
            if (record->HasWeaponUpgrade)
                ApplyWeaponUpgrade(*target, record->WeaponUpgrade, weaponPath, -1);
            if (record->HasWeaponUpgrades)
                ApplyWeaponUpgrades(*target, *record, weaponPath, -1);
        }
    }
    // The reader's exceptions, and anything else a fragment raises: a bad upgrade file must
    // never end the weapon caching thread.
    catch (const std::exception& error)
    {
        SKY_LOG("%s%s%s: upgrade \"%s\" stops: %s", CUpgradeFactory::UpgradeFolder, typeName.c_str(),
                CUpgradeFactory::Extension, info.UpgradeNames[upgrade.Path][upgrade.Level].c_str(),
                error.what());
        // The exception may have left the reader pointing at locals of the function it came from,
        // which no longer exist.
        Reader.ClearSources();
        return false;
    }
    Reader.ClearSources();
    return true;
}

void CTowerFactory::ApplyTowerUpgrade(CBaseTower& target, const STowerInfo& info, const std::string& typeName,
                                      const json_spirit::mObject& fragment)
{
    Reader.ClearSources();
    Reader.PropertyObject = &fragment;
    json_spirit::mObject weapons;
    if (Reader.ReadIfPresent(weapons, "Weapons"))
        ApplyUpgradeWeapons(target, info, typeName, weapons);
    // The weapons step leaves the reader on another object, so it is set back to the fragment.
    // Slot enables come after the weapons so that they have the last word over the enabled state a
    // new weapon was created with.
    Reader.ClearSources();
    Reader.PropertyObject = &fragment;
    ApplySlotEnablesOfUpgrade(target);

    json_spirit::mObject replace;
    json_spirit::mObject adjust;
    const bool hasReplace = Reader.ReadIfPresent(replace, "Replace");
    const bool hasAdjust = Reader.ReadIfPresent(adjust, "Adjust");
    Reader.ClearSources();
    if (!hasReplace && !hasAdjust)
        return;
    // Either source may be null, but not both. The flag goes along because several keys act
    // differently when there is only an "Adjust".
    Reader.PropertyObject = hasReplace ? &replace : nullptr;
    Reader.AdjustmentObject = hasAdjust ? &adjust : nullptr;
    ApplyTowerKeys(target, hasReplace);
    Reader.ClearSources();
}

// A weapon made by an upgrade has missed the weapon upgrades bought before it: they are
// replayed on its slot alone, path A first.
void CTowerFactory::ApplyUpgradeWeapons(CBaseTower& target, const STowerInfo& info,
                                        const std::string& typeName, const json_spirit::mObject& weapons)
{
    for (int32_t slot = 0; slot <= LastUpgradeWeaponSlot; ++slot)
    {
        // Set again for each slot, so that the read does not depend on what making the previous
        // weapon left in the shared reader.
        Reader.ClearSources();
        Reader.PropertyObject = &weapons;
        std::string name;
        if (!Reader.ReadIfPresent(name, std::to_string(slot)))
            continue;
        const auto index = static_cast<size_t>(slot);
        // An empty name takes the weapon out of the slot, whereas a missing key leaves the slot as
        // it is.
        if (name.empty())
        {
            if (CWeaponSlot* emptied = target.GetWeaponSlot(index))
                emptied->ReleaseWeapon();
            continue;
        }
        // Slots past the end of the list count as active: with two entries, slot 2 starts enabled.
        const bool enabled = index >= info.ActiveWeaponSlots.size() || info.ActiveWeaponSlots[index];
        // A weapon that cannot be made leaves the slot's old weapon, which has had the upgrades.
        if (CreateWeaponInSlot(info, &target, typeName, name, static_cast<uint32_t>(slot), enabled))
            ReplayWeaponUpgrades(target, info, typeName, slot);
    }
}

// Repeats only the weapon parts, since the tower parts of those upgrades have already changed the
// tower. A tower at levels 2 and 1 replays A1, A2 and B1; the upgrade in progress is not yet
// counted in the level and reaches the weapon afterwards through ApplyUpgrade.
void CTowerFactory::ReplayWeaponUpgrades(CBaseTower& target, const STowerInfo& info,
                                         const std::string& typeName, int32_t slot)
{
    for (uint32_t path = 0; path < 2; ++path)
    {
        // A negative level is raised to 0 before the cast, which would otherwise turn it into a
        // huge count.
        const auto bought = static_cast<size_t>(std::max(target.GetUpgradeLevel(path), 0));
        for (size_t level = 0; level < bought && level < info.UpgradeNames[path].size(); ++level)
        {
            const SUpgradeInfo* earlier =
                GetUpgradeRecord(typeName + CUpgradeFactory::Extension, info.UpgradeNames[path][level]);
            if (!earlier)
                continue;
            if (earlier->HasWeaponUpgrade)
                ApplyWeaponUpgrade(target, earlier->WeaponUpgrade, path, slot);
            if (earlier->HasWeaponUpgrades)
                ApplyWeaponUpgrades(target, *earlier, path, slot);
        }
    }
}

void CTowerFactory::ApplySlotEnablesOfUpgrade(CBaseTower& target)
{
    // Starts at -1 so that slot 0 is enabled only when the key asks for it. Both keys are read,
    // and an upgrade may use them together.
    int32_t slot = -1;
    if (Reader.ReadIfPresent(slot, "EnableSlot") && slot >= 0)
        if (CWeaponSlot* enabled = target.GetWeaponSlot(static_cast<size_t>(slot)))
            enabled->SetEnabled(true);
    std::vector<uint32_t> slots;
    if (Reader.ReadIfPresent(slots, "EnableSlots"))
        for (const uint32_t index : slots)
            if (CWeaponSlot* enabled = target.GetWeaponSlot(index))
                enabled->SetEnabled(true);
}

// Keys read from "Replace" (the reader's property source) combined with "Adjust" (its
// adjustment source), in the order the tower file gives them meaning.
void CTowerFactory::ApplyTowerKeys(CBaseTower& target, bool hasReplace)
{
    STowerProperties& properties = target.m_Properties;
    std::vector<std::string> aircraft;
    if (Reader.ReadIfPresent(aircraft, "Aircraft"))
        ReplaceUpgradeAircraft(target, aircraft, hasReplace);
    ApplyUpgradeTargetMode(target);
    std::vector<std::string> offered;
    if (Reader.ReadIfPresent(offered, "AvailableTargetModes"))
        for (const std::string& name : offered)
            AddTowerTargetMode(target, static_cast<uint32_t>(GetFlagFromString(TargetModeCategory, name)));
    Reader.ReadIfPresent(properties.SkipFirstFrameWhenFiring, "SkipFirstFrameWhenFiring");
    Reader.ReadIfPresent(properties.UseDefaultRangeCircle, "UseDefaultRangeCircle");
    Reader.ReadIfPresent(properties.DrawWeaponsOnTop, "DrawWeaponsOnTop");
    float angle = 0.0f;
    if (Reader.ReadIfPresent(angle, "InitialAngle"))
        target.SetAngle(angle);

    // These start from fixed values, not the tower's, and change the tower only beside a
    // "Replace".
    const struct
    {
        const char* key;
        bool start;
        // A reference into the tower's properties, so the assignment in the loop changes the tower
        // itself.
        bool& field;
    } switches[] = {{"CanTargetCamo", false, properties.CanTargetCamo},
                    {"RotatesToTarget", true, properties.RotatesToTarget},
                    {"FiresWeaponsInSequence", false, properties.FiresWeaponsInSequence},
                    {"DontResetAnimation", false, properties.DontResetAnimation}};
    for (const auto& entry : switches)
    {
        bool value = entry.start;
        if (Reader.ReadIfPresent(value, entry.key) && hasReplace)
            entry.field = value;
    }

    std::vector<uint32_t> placementSlots;
    // The list takes the place of the old sequence as a whole; nothing is appended.
    if (Reader.ReadIfPresent(placementSlots, "PlacementFiringSequence"))
        properties.PlacementFiringSequence = std::move(placementSlots);
    ApplyUpgradeFiringSequence(target, hasReplace);
    if (auto* flying = dynamic_cast<CAircraft*>(&target))
    {
        CAircraft::SFlightSettings& settings = flying->GetFlightSettings();
        Reader.ReadIfPresent(settings.AircraftSpeed, "AircraftSpeed");
        AppendFlightModes(settings.AvailableFlightModes);
    }
}

// A caching run's throwaway towers launch nothing.
void CTowerFactory::ReplaceUpgradeAircraft(CBaseTower& target, const std::vector<std::string>& names,
                                           bool hasReplace)
{
    if (IsCachingWeapons())
        return;
    // With a "Replace" the named aircraft take the place of the old ones; with only an "Adjust"
    // they join them.
    if (hasReplace)
        target.DiscardAircraft();
    // Aircraft of a tower already in play join the game at once, not at a placement.
    const CTowerManager* towers = SystemPointers ? SystemPointers->m_pTowerManager : nullptr;
    // Compares the object as well as the id, so a tower that merely carries the id of a registered
    // one does not count as in play.
    const bool inPlay = towers && towers->FindTowerById(target.GetTowerId()) == &target;
    for (const std::string& name : names)
        if (CAircraft* aircraft = AddAircraft(&target, "", name); aircraft && inPlay)
        {
            // Taken off the pending list before it is added, so that it is not held as both
            // waiting and active.
            SystemPointers->m_pAircraftManager->RemovePending(aircraft);
            SystemPointers->m_pAircraftManager->Add(aircraft);
        }
    target.ResetAircraft();
}

void CTowerFactory::ApplyUpgradeTargetMode(CBaseTower& target)
{
    uint32_t mode = 0;
    if (!Reader.ReadFlagsIfPresent(mode, "TargetingMode", this, TargetModeCategory))
        return;
    // Setting "Close" makes First, Last, Close and Strong selectable and then selects Close; a
    // mode outside this set is offered alone. Either way the mode is offered before it is
    // selected.
    if (IsOrderedTargetMode(mode))
        for (const uint32_t ordered :
             {TargetMode::First, TargetMode::Last, TargetMode::Close, TargetMode::Strong})
            AddTowerTargetMode(target, ordered);
    else
        AddTowerTargetMode(target, mode);
    target.SetTargetMode(mode);
    // A tower built for the weapon cache fires nothing.
    if (!IsCachingWeapons())
        target.FirePlacementSlots(true);
}

// The steps are those of "Replace" followed by those of "Adjust"; steps given only in "Adjust"
// have nothing to be read against and fail the upgrade.
void CTowerFactory::ApplyUpgradeFiringSequence(CBaseTower& target, bool hasReplace)
{
    json_spirit::mArray steps;
    if (!Reader.ReadIfPresent(steps, "FiringSequence"))
        return;
    // The flag must be tested first: without a "Replace" the reader's property source is null.
    const bool replaced = hasReplace && Reader.PropertyObject->count("FiringSequence") != 0;
    // The exception ends the upgrade in ApplyUpgrade's handler. An empty list passes and clears
    // the firing sequence.
    if (!replaced && !steps.empty())
        throw JSON_PropertyException("FiringSequence", "steps given only in \"Adjust\" cannot be read");
    JSON_PropertyReader stepReader;
    stepReader.PropertyArray = &steps;
    // The steps are read into a local list first, so a step that cannot be read leaves the tower's
    // old sequence in place.
    std::vector<std::vector<uint32_t>> sequence(steps.size());
    for (size_t index = 0; index < steps.size(); ++index)
        stepReader.ReadAt(sequence[index], static_cast<int32_t>(index));
    // Each step starts again at position 0, because the old positions belong to the old steps.
    // This must come before the move, which gives away the list whose size is used here.
    target.m_SequencePositions.assign(sequence.size(), 0);
    target.m_Properties.FiringSequence = std::move(sequence);
}

void CTowerFactory::ApplyWeaponUpgrade(CBaseTower& target, const json_spirit::mObject& fragment,
                                       uint32_t path, int32_t slotFilter)
{
    CGameSystemPointers* pointers = target.GetSystemPointers();
    // Player slot 1 has its own weapon factory, and any other slot value uses the first.
    CWeaponFactory* weapons =
        pointers ? pointers->m_pWeaponFactory[target.m_PlayerSlot == 1 ? 1 : 0] : nullptr;
    if (!weapons)
        return;
    // Its own reader: the replay of earlier upgrades runs while the factory's reader is in use.
    JSON_PropertyReader slotReader;
    slotReader.PropertyObject = &fragment;
    std::vector<uint32_t> slots;
    uint32_t slot = 0;
    // "SlotIndex" wins over "SlotIndices", and a fragment with neither changes slot 0.
    if (slotReader.ReadIfPresent(slot, "SlotIndex"))
        slots = {slot};
    else if (!slotReader.ReadIfPresent(slots, "SlotIndices"))
        slots = {0};
    for (const uint32_t selected : slots)
    {
        if (slotFilter != -1 && static_cast<int64_t>(slotFilter) != selected)
            continue;
        const CWeaponSlot* holder = target.GetWeaponSlot(selected);
        if (holder && holder->GetWeapon())
            weapons->ApplyUpgrade(holder->GetWeapon(), fragment, path);
    }
}

void CTowerFactory::ApplyWeaponUpgrades(CBaseTower& target, const SUpgradeInfo& record, uint32_t path,
                                        int32_t slotFilter)
{
    // Applied in the record's order, so a later fragment works on the weapon as the earlier ones
    // left it.
    for (const json_spirit::mObject& fragment : record.WeaponUpgrades)
        ApplyWeaponUpgrade(target, fragment, path, slotFilter);
}

const SUpgradeInfo* CTowerFactory::GetUpgradeRecord(const std::string& fileName,
                                                    const std::string& upgradeName)
{
    // Callers take null as no record: ApplyUpgrade refuses the upgrade, while the replay skips it
    // and goes on.
    CUpgradeFactory* upgrades = SystemPointers ? SystemPointers->m_pUpgradeFactory : nullptr;
    if (!upgrades)
    {
        SKY_LOG("No upgrade factory: upgrade \"%s\" has no record", upgradeName.c_str());
        return nullptr;
    }
    return upgrades->FindUpgrade(fileName, upgradeName);
}

std::string CTowerFactory::GetUpgradeDefinitionName(uint64_t type, STowerUpgradeId upgrade)
{
    const STowerInfo* info = GetTowerInfo(type);
    // Bounded by the path's own list, unlike the text keys, which go by the longer path.
    if (!info || upgrade.Path > 1 || upgrade.Level >= info->UpgradeNames[upgrade.Path].size())
        return EmptyText;
    return info->UpgradeNames[upgrade.Path][upgrade.Level];
}

// The list keeps the order of the calls, and a mode added twice stands in it twice.
void CTowerFactory::AddTowerTargetMode(CBaseTower& tower, uint32_t mode)
{
    tower.m_AvailableTargetModes.push_back(mode);
}

// Returns a separate list of pointers the caller does not own, so walking it does not depend on
// the tower's child list staying unchanged.
std::vector<CBaseTower*> CTowerFactory::AircraftOf(const CBaseTower& tower)
{
    std::vector<CBaseTower*> aircraft;
    for (CBaseTower* child : tower.GetChildTowers())
        if (child->m_Properties.IsAircraft)
            aircraft.push_back(child);
    return aircraft;
}
