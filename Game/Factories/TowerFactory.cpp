/*
 * Reads tower and aircraft definitions into STowerInfo records and builds live towers from them.
 * Create fills a record whose Prototype carries the type's properties; Instantiate copies that
 * prototype, applies the player's loadout, then adds weapons, aircraft and graphics. The reading
 * methods share the Reader member, which is repointed at nested arrays and objects and must be
 * back on the definition before the next key is read. A required key that fails ends the reading
 * but not the creation: the record keeps what was read up to there.
 */
#include "Game/Factories/TowerFactory.h"

#include "Game/Factories/DefinitionLimits.h"
#include "Game/Factories/ReaderPlace.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "IO/File/BaseFileIO.h"

#include <cstring>

namespace
{
// Reads a key whose value is read element by element: a bad element stops reading at the key
// itself, so the log and skylint name the key.
template <typename Read> void ReadWithinKey(const char* key, Read&& read)
{
    try
    {
        read();
    }
    catch (const JSON_PropertyException& error)
    {
        // An error that already names the key goes on unchanged. Any other is rethrown under the
        // key with the inner message as its text, so a bad "Rank" inside "UpgradeGateway" is
        // reported as "UpgradeGateway".
        if (error.GetPropertyName() == key)
            throw;
        throw JSON_PropertyException(key, error.what());
    }
}
} // namespace

CTowerFactory::CTowerFactory(std::shared_ptr<tFactoryData> store) : CBaseFactory(std::move(store))
{
    Folder = TowerFolder;
    RegisterTowerCategories(*this);
}

STowerInfo* CTowerFactory::GetInfo(const std::string& name)
{
    // The cache is asked first, so a definition already loaded costs no file check.
    if (STowerInfo* cached = FindCached(name))
        return cached;
    CBaseFileIO* fileIO = SystemPointers ? SystemPointers->m_pFileIO : nullptr;
    // A missing file is an ordinary null result here, settled before the base class is asked to
    // load it. The empty name is refused because Folder + name would then be the folder itself.
    if (name.empty() || !fileIO || !fileIO->FileExists(Folder + name, fileIO->AssetPolicy))
        return nullptr;
    return CBaseFactory::GetInfo(name);
}

// Maps a tower type bit to its definition file, the type's name followed by Extension. A value
// that has no name in TowerType::Names gives null.
STowerInfo* CTowerFactory::GetTowerInfo(uint64_t type)
{
    const char* name = NameOfBit(TowerType::Names, type);
    if (!name)
        return nullptr;
    // The panels ask for every button every frame: a cached definition is found under its file
    // name spelt out here, with no string made and no look on disk.
    char file[64];
    const size_t length = std::strlen(name);
    const size_t extension = std::strlen(Extension);
    // No terminator is copied, since the string_view carries the length; a name and extension of
    // exactly 64 characters together still fit. Longer ones skip the shortcut and go through
    // GetInfo.
    if (length + extension <= sizeof(file))
    {
        std::memcpy(file, name, length);
        std::memcpy(file + length, Extension, extension);
        if (STowerInfo* cached = FindCached(std::string_view(file, length + extension)))
            return cached;
    }
    return GetInfo(std::string(name) + Extension);
}

// Returns a record even when reading stops early. StopKey then holds the key at fault, and it is
// empty when all keys were read.
std::unique_ptr<STowerInfo> CTowerFactory::Create(const json_spirit::mObject& object)
{
    bool isAircraft = false;
    Reader.ClearSources();
    Reader.PropertyObject = &object;
    // Read ahead of everything else because it decides which class the prototype is, and the later
    // keys are written into that prototype.
    Reader.ReadIfPresent(isAircraft, "IsAircraft");
    auto info = std::make_unique<STowerInfo>();
    StopKey.clear();
    if (isAircraft)
    {
        auto aircraft = std::make_unique<CAircraft>(0);
        ReadFlightSettings(*aircraft);
        info->Prototype = std::move(aircraft);
    }
    else
        info->Prototype = std::make_unique<CBaseTower>(0);
    try
    {
        ReadKeys(*info);
    }
    catch (const JSON_PropertyException& error)
    {
        // Keys read before the failure keep their values and those after it keep their defaults,
        // so the order of the reads in ReadKeys decides how much of a faulty definition survives.
        StopKey = error.GetPropertyName();
        SKY_LOG("%s%s: reading stops at \"%s\": %s", TowerFolder, CurrentFile.c_str(), StopKey.c_str(),
                error.what());
    }
    // The Reader outlives this call but the JSON it points at may not, so its sources are dropped
    // on the normal path and after a caught error alike.
    Reader.ClearSources();
    // Done after reading, also when that stopped early, so the specialties work on the values from
    // the file.
    ApplyOwnedSpecialtiesToPrototype(*info->Prototype);
    return info;
}

// Every key is optional: a missing one, or one of the wrong type, keeps the default.
void CTowerFactory::ReadFlightSettings(CAircraft& aircraft)
{
    CAircraft::SFlightSettings& settings = aircraft.GetFlightSettings();
    uint32_t mode = 0;
    // Whether the key was given is kept beside the value, because the mode alone could not tell a
    // default from a choice. The local keeps InitialFlightMode untouched when the key is absent.
    settings.FlightModeGiven = Reader.ReadFlagsIfPresent(mode, "InitialFlightMode", this, FlightModeCategory);
    if (settings.FlightModeGiven)
        settings.InitialFlightMode = mode;
    Reader.ReadIfPresent(settings.TerminateAtEndOfPath, "TerminateAtEndOfPath");
    Reader.ReadIfPresent(settings.AircraftRadius, "AircraftRadius");
    Reader.ReadIfPresent(settings.AircraftSpeed, "AircraftSpeed");
    Reader.ReadIfPresent(settings.DefaultFlightPath, "DefaultFlightPath");
    AppendFlightModes(settings.AvailableFlightModes);
}

void CTowerFactory::AppendFlightModes(std::vector<uint32_t>& modes)
{
    std::vector<std::string> names;
    // Modes are appended in file order to those the list already holds; they do not replace them.
    if (Reader.ReadIfPresent(names, "AvailableFlightModes"))
        for (const std::string& name : names)
            modes.push_back(static_cast<uint32_t>(GetFlagFromString(FlightModeCategory, name)));
}

// Aircraft have no shop entry, progression or footprint of their own.
void CTowerFactory::ReadKeys(STowerInfo& info)
{
    // The order of the reads matters: the first required key that fails ends this method, and
    // IsAgent has to be known before ReadProgression is called.
    CBaseTower& prototype = *info.Prototype;
    STowerProperties& properties = prototype.m_Properties;
    Reader.ReadIfPresent(properties.IsAgent, "IsAgent");
    std::string typeName;
    Reader.Read(typeName, "TypeName");
    Reader.ReadIfPresent(info.NewTower, "NewTower");
    Reader.ReadIfPresent(info.HideWhenLocked, "HideWhenLocked");
    Reader.ReadIfPresent(info.UnlocksInGame, "UnlocksInGame");
    Reader.ReadFlags(prototype.m_TowerType, "TypeName", this, 0);
    uint64_t mode = 0;
    Reader.ReadFlags(mode, "TargetingMode", this, 1);
    // The flags are read as 64 bits and narrowed here, so a targeting mode has to fit in the lower
    // 32.
    properties.TargetMode = static_cast<uint32_t>(mode);
    Reader.Read(properties.TargetIsWeaponOrigin, "TargetIsWeaponOrigin");
    Reader.ReadIfPresent(properties.Duration, "Duration");
    Reader.ReadIfPresent(properties.DestroyAfterPops, "DestroyAfterPops");
    Reader.Read(info.DefaultWeapons, "DefaultWeapons");
    ReadSlotList(properties.SlotsToFireOnPuffetEscape, "SlotsToFireOnPuffetEscape");
    ReadSlotList(properties.SlotsToFireEveryNShots, "SlotsToFireEveryNShots");
    ReadSlotList(properties.SlotsToFireOnDestroyAfterPops, "SlotsToFireOnDestroyAfterPops");
    Reader.ReadIfPresent(properties.NumberOfShotsToFire, "NumberOfShotsToFire");
    Reader.ReadIfPresent(properties.PlayAllAnimationsOnFire, "PlayAllAnimationsOnFire");
    Reader.ReadIfPresent(properties.CanSpotForTowers, "CanSpotForTowers");
    ReadWeaponSlotLists(info);
    // Skipping the block also spares an aircraft the required keys inside it, such as "Icon" and
    // "CanBePlacedOnLand", whose absence would otherwise stop the reading.
    if (!properties.IsAircraft)
    {
        Reader.Read(info.Icon, "Icon");
        Reader.ReadIfPresent(info.FE_Avatar, "FE_Avatar");
        ReadProgression(info, properties.IsAgent);
        ReadGateways(info);
        Reader.ReadIfPresent(info.AircraftList, "AircraftList");
        ReadPlacement(prototype);
    }
    ReadBehaviour(info, prototype);
    ReadSprites(info);
}

void CTowerFactory::ReadWeaponSlotLists(STowerInfo& info)
{
    json_spirit::mArray slots;
    if (Reader.ReadIfPresent(slots, "ActiveWeaponSlots"))
        ReadWithinKey("ActiveWeaponSlots",
                      [&]
                      {
                          // Brings the Reader back to its former sources when the lambda ends,
                          // also by an exception. Without it the keys after this one would be
                          // looked up with the Reader still on a local array.
                          CReaderPlace place(Reader);
                          Reader.PropertyArray = &slots;
                          for (int32_t i = 0; i < static_cast<int32_t>(slots.size()); ++i)
                          {
                              bool active = false;
                              Reader.ReadAt(active, i);
                              // Disabled slots are stored too, so that the index in the list stays
                              // the slot number.
                              info.ActiveWeaponSlots.push_back(active);
                          }
                      });
    json_spirit::mArray offsets;
    if (Reader.ReadIfPresent(offsets, "WeaponOffsets"))
        ReadWithinKey("WeaponOffsets",
                      [&]
                      {
                          CReaderPlace place(Reader);
                          for (int32_t i = 0; i < static_cast<int32_t>(offsets.size()); ++i)
                          {
                              json_spirit::mArray pair;
                              // Set again on each pass, because the previous one left the Reader
                              // on its own pair. For [[1, 2], [3, 4]] the offsets become (1, 2)
                              // for slot 0 and (3, 4) for slot 1.
                              Reader.PropertyArray = &offsets;
                              Reader.ReadAt(pair, i);
                              Reader.PropertyArray = &pair;
                              CVec2 offset;
                              Reader.ReadAt(offset.x, 0);
                              Reader.ReadAt(offset.y, 1);
                              info.WeaponOffsets.push_back(offset);
                          }
                      });
}

void CTowerFactory::ReadSlotList(std::vector<uint32_t>& out, const char* key)
{
    Reader.ReadIfPresent(out, key);
}

// Price, unlock and upgrade paths: an agent's definition has none of them.
void CTowerFactory::ReadProgression(STowerInfo& info, bool isAgent)
{
    // Leaving before the first read matters, as "BaseCost", "RankToUnlock", "Upgrades" and
    // "UpgradePrices" are required of other towers and would stop an agent's definition.
    if (isAgent)
        return;
    Reader.ReadWithin(info.BaseCost, "BaseCost", 0u, MaxTowerCost);
    Reader.Read(info.RankToUnlock, "RankToUnlock");
    Reader.ReadIfPresent(info.PopsToUnlock, "PopsToUnlock");
    json_spirit::mArray paths;
    Reader.Read(paths, "Upgrades");
    ReadWithinKey("Upgrades", [&] { ReadPathLists(info.UpgradeNames, paths); });
    Reader.Read(paths, "UpgradePrices");
    ReadWithinKey("UpgradePrices",
                  [&]
                  {
                      CReaderPlace place(Reader);
                      Reader.PropertyArray = &paths;
                      // A tower has two upgrade paths, so elements 0 and 1 are read and further
                      // ones are ignored.
                      for (int32_t path = 0; path < 2; ++path)
                          Reader.ReadAt(info.UpgradePrices[path], path);
                  });
    ReadFrames(info.UpgradeIcons, info.UpgradeIconNames, "UpgradeIcons", IconSheet);
    ReadFrames(info.UpgradeAvatars, info.UpgradeAvatarNames, "UpgradeAvatars", AvatarSheet);
}

void CTowerFactory::ReadPathLists(std::array<std::vector<std::string>, 2>& out,
                                  const json_spirit::mArray& paths)
{
    CReaderPlace place(Reader);
    Reader.PropertyArray = &paths;
    for (int32_t path = 0; path < 2; ++path)
        Reader.ReadAt(out[path], path);
}

// Fills two lists in step for each path: the names as written, and the frames they stand for on
// the given sheet.
void CTowerFactory::ReadFrames(std::array<std::vector<const SSpriteInfo*>, 2>& out,
                               std::array<std::vector<std::string>, 2>& names, const char* key,
                               const char* sheet)
{
    json_spirit::mArray paths;
    if (!Reader.ReadIfPresent(paths, key))
        return;
    ReadWithinKey(key, [&] { ReadPathLists(names, paths); });
    // A name without a frame, or a missing texture manager, adds a null pointer instead of being
    // skipped. Thus out[path][i] belongs to names[path][i]: three names with the second unknown
    // give frame, null, frame. Users of the list must expect nulls.
    for (size_t path = 0; path < 2; ++path)
        for (const std::string& name : names[path])
            out[path].push_back(TextureManager && TextureManager->SpriteExists(sheet, name)
                                    ? TextureManager->GetSpriteInfoPtr(sheet, name)
                                    : nullptr);
}

void CTowerFactory::ReadGateways(STowerInfo& info)
{
    json_spirit::mArray paths;
    if (!Reader.ReadIfPresent(paths, "UpgradeGateway"))
        return;
    ReadWithinKey("UpgradeGateway", [&] { ReadGatewayPaths(info, paths); });
}

void CTowerFactory::ReadGatewayPaths(STowerInfo& info, const json_spirit::mArray& paths)
{
    // The loops below move both sources of the Reader, the object one to a gateway that lives for
    // a single pass, so both must be restored on the way out.
    CReaderPlace place(Reader);
    for (int32_t path = 0; path < 2; ++path)
    {
        json_spirit::mArray levels;
        Reader.PropertyArray = &paths;
        // A path that is not there leaves its gateway list empty and does not keep the other path
        // from being read.
        if (!Reader.ReadAtIfPresent(levels, path))
            continue;
        for (int32_t level = 0; level < static_cast<int32_t>(levels.size()); ++level)
        {
            json_spirit::mObject gateway;
            Reader.PropertyArray = &levels;
            Reader.ReadAt(gateway, level);
            Reader.PropertyObject = &gateway;
            STowerUpgradeGateway entry;
            Reader.Read(entry.Rank, "Rank");
            Reader.Read(entry.XP, "XP");
            // Added only after both numbers were read, so a faulty level leaves the earlier ones
            // whole and adds no partial entry.
            info.UpgradeGateways[path].push_back(entry);
        }
    }
}

void CTowerFactory::ReadPlacement(CBaseTower& prototype)
{
    STowerProperties& properties = prototype.m_Properties;
    Reader.Read(properties.CanBePlacedInWater, "CanBePlacedInWater");
    Reader.Read(properties.CanBePlacedOnLand, "CanBePlacedOnLand");
    Reader.Read(properties.CanBePlacedOnPath, "CanBePlacedOnPath");
    Reader.ReadIfPresent(properties.CanBeOverlapped, "CanBeOverlapped");
    Reader.ReadIfPresent(properties.CanBePlacedMultipleTimes, "CanBePlacedMultipleTimes");
    Reader.ReadIfPresent(properties.UseRadiusPlacement, "UseRadiusPlacement");
    // The placement shape decides which keys are required: "PlacementRadius" alone for a radius,
    // otherwise "PlacementW" and "PlacementH". The flag must therefore be read first.
    if (properties.UseRadiusPlacement)
    {
        Reader.Read(properties.PlacementRadius, "PlacementRadius");
        return;
    }
    Reader.Read(properties.PlacementW, "PlacementW");
    Reader.Read(properties.PlacementH, "PlacementH");
}

void CTowerFactory::ReadBehaviour(STowerInfo& info, CBaseTower& prototype)
{
    STowerProperties& properties = prototype.m_Properties;
    Reader.Read(properties.CanTargetCamo, "CanTargetCamo");
    Reader.Read(properties.RotatesToTarget, "RotatesToTarget");
    Reader.ReadIfPresent(properties.FireWeaponAndDestroy, "FireWeaponAndDestroy");
    Reader.ReadIfPresent(properties.FiresWeaponsInSequence, "FiresWeaponsInSequence");
    json_spirit::mArray steps;
    if (Reader.ReadIfPresent(steps, "FiringSequence"))
        ReadWithinKey("FiringSequence",
                      [&]
                      {
                          CReaderPlace place(Reader);
                          Reader.PropertyArray = &steps;
                          for (int32_t i = 0; i < static_cast<int32_t>(steps.size()); ++i)
                          {
                              std::vector<uint32_t> step;
                              Reader.ReadAt(step, i);
                              properties.FiringSequence.push_back(std::move(step));
                              // One position per step, starting at 0. The two lists must keep the
                              // same length, and Instantiate copies both to the new tower.
                              prototype.m_SequencePositions.push_back(0);
                          }
                      });
    ReadSlotList(properties.PlacementFiringSequence, "PlacementFiringSequence");
    Reader.ReadIfPresent(properties.SkipFirstFrameWhenFiring, "SkipFirstFrameWhenFiring");
    Reader.ReadIfPresent(properties.UseDefaultRangeCircle, "UseDefaultRangeCircle");
    Reader.ReadIfPresent(properties.DefaultRangeSize, "DefaultRangeSize");
    Reader.ReadIfPresent(properties.DontResetAnimation, "DontResetAnimation");
    Reader.ReadIfPresent(properties.AnimationWeaponSlotIndex, "AnimationWeaponSlotIndex");
    Reader.ReadIfPresent(properties.DrawWeaponsOnTop, "DrawWeaponsOnTop");
    Reader.ReadIfPresent(properties.ConfirmLevel4FirstUpgrade, "ConfirmLevel4FirstUpgrade");
    // The same key goes to two places: the properties, which are copied into each tower, and the
    // record of the type, which can be asked without a tower.
    Reader.ReadIfPresent(info.ConfirmLevel4FirstUpgrade, "ConfirmLevel4FirstUpgrade");
    float angle = 0.0f;
    Reader.ReadIfPresent(angle, "InitialAngle");
    // Set even when the key is absent, which gives angle 0; Instantiate hands the prototype's
    // angle on to the towers.
    prototype.SetAngle(angle);
}

void CTowerFactory::ReadSprites(STowerInfo& info)
{
    std::string name;
    if (Reader.ReadIfPresent(name, "SpriteUpgradeDefinition"))
    {
        const json_spirit::mObject table = JSONWrapper.ReadObject(SpriteUpgradeFolder + name, false);
        ReadWithinKey("SpriteUpgradeDefinition", [&] { LoadSpriteUpgradeDefinition(table, info); });
        // An upgrade definition takes the place of "DefaultSprite", which is not looked at when
        // both are given.
        return;
    }
    // The one name fills both entries of DefaultSprites.
    if (Reader.ReadIfPresent(name, "DefaultSprite"))
        info.DefaultSprites = {name, name};
}

// Builds a tower from the record's prototype without changing the prototype. The record itself is
// not constant: OfferTargetModes rewrites its list of modes. Null comes back only for a null
// record or one without a prototype.
std::unique_ptr<CBaseTower> CTowerFactory::Instantiate(STowerInfo* info, int32_t playerSlot)
{
    if (!info || !info->Prototype)
        return nullptr;
    const CBaseTower& prototype = *info->Prototype;
    // The prototype's class, not a flag, decides what is built, so an aircraft definition gives a
    // CAircraft behind the base pointer.
    const auto* flying = dynamic_cast<const CAircraft*>(&prototype);
    std::unique_ptr<CBaseTower> tower =
        flying ? std::make_unique<CAircraft>(playerSlot) : std::make_unique<CBaseTower>(playerSlot);
    // Needed before weapons and aircraft are added: CreateWeaponInSlot and AddAircraft return null
    // for a tower without system pointers.
    tower->SetSystemPointers(SystemPointers);
    if (flying)
        static_cast<CAircraft&>(*tower).ApplyFlightSettings(flying->GetFlightSettings());
    tower->m_TowerType = prototype.m_TowerType;
    tower->m_Properties = prototype.m_Properties;
    tower->m_SequencePositions = prototype.m_SequencePositions;
    const CModifierStack::tLevels& levels = prototype.m_ModifierStack.GetLevels();
    // Modifiers go back in at the level they had in the prototype's stack, and in the same order
    // within it.
    for (size_t level = 0; level < levels.size(); ++level)
        for (const CModifierStack::SEntry& entry : levels[level])
            tower->m_ModifierStack.AddModifier(entry.Modifier, static_cast<uint32_t>(level));
    // Specialties, premium upgrades and lab items are applied before the target modes and weapons
    // are worked out, so those steps see the modifiers they bring.
    const STowerLoadout loadout = GetLoadout(*tower);
    ApplyLoadoutSpecialties(*tower, loadout);
    for (const std::string& upgrade : loadout.PremiumUpgrades)
        ApplyPremiumUpgrade(*tower, upgrade);
    for (const auto& [item, experience] : loadout.LabItems)
        ApplyLabItem(*tower, item, experience);
    OfferTargetModes(*info, *tower);
    CreateDefaultWeapons(*info, *tower);
    // The towers of a caching run are throwaways built off the game thread: they fly nothing.
    if (!IsCachingWeapons())
        for (const std::string& aircraft : info->AircraftList)
            AddAircraft(tower.get(), "", aircraft);
    UpdateSpriteGraphic(tower.get(), info);
    tower->SetAngle(prototype.GetAngle());
    // Comes after CreateDefaultWeapons, since slot modifiers need the slots to exist.
    ApplyLoadoutSlotModifiers(*tower, loadout);
    return tower;
}

// The modes offered for the type: the definition's own when a modifier changes it, then the
// four ordered modes together, or the tower's single mode.
void CTowerFactory::OfferTargetModes(STowerInfo& info, CBaseTower& tower)
{
    // The list belongs to the type and is rebuilt for each tower made. If a modifier turns a
    // single mode M into First, it becomes M, First, Last, Close, Strong; an unmodified M gives
    // just M.
    const uint32_t mode = tower.GetTargetMode();
    info.TargetModes.clear();
    const auto modified = static_cast<uint32_t>(tower.m_ModifierStack.ModifyTargetMode(mode));
    if (modified != mode)
    {
        info.TargetModes.push_back(mode);
        tower.SetTargetMode(modified);
    }
    // Asked again, because the branch above may have given the tower another mode.
    const uint32_t current = tower.GetTargetMode();
    const bool ordered = current == TargetMode::First || current == TargetMode::Last ||
                         current == TargetMode::Close || current == TargetMode::Strong;
    if (ordered)
        info.TargetModes.insert(info.TargetModes.end(),
                                {TargetMode::First, TargetMode::Last, TargetMode::Close, TargetMode::Strong});
    else
        info.TargetModes.push_back(current);
}

std::unique_ptr<CAircraft> CTowerFactory::InstantiateAircraft(const std::string& file, int32_t playerSlot)
{
    STowerInfo* info = GetInfo(file);
    // Checked before anything is built, so a definition of an ordinary tower is refused without
    // making one. Instantiate applies the same class test, which is what makes the static_cast
    // below valid.
    if (!info || !dynamic_cast<const CAircraft*>(info->Prototype.get()))
        return nullptr;
    return std::unique_ptr<CAircraft>(static_cast<CAircraft*>(Instantiate(info, playerSlot).release()));
}

// Builds an aircraft, ties it to its parent tower and queues it with the aircraft manager. A
// failure is logged and returns null, and the tower is left with the aircraft it had.
CAircraft* CTowerFactory::AddAircraft(CBaseTower* tower, const std::string& prefix, const std::string& name)
{
    CGameSystemPointers* pointers = tower ? tower->GetSystemPointers() : nullptr;
    if (!pointers || !pointers->m_pAircraftManager)
        return nullptr;
    const std::string file = prefix + name + Extension;
    std::unique_ptr<CAircraft> aircraft = InstantiateAircraft(file, tower->m_PlayerSlot);
    if (!aircraft)
    {
        const std::string own = FlagToString(0, tower->m_TowerType);
        // InstantiateAircraft gives null for a missing definition and for one of the wrong class;
        // asking for the record again tells the two apart for the log.
        if (!GetInfo(file))
            SKY_LOG("%s: no aircraft definition %s%s; the tower has one aircraft fewer", own.c_str(),
                    TowerFolder, file.c_str());
        else
            SKY_LOG("%s: %s%s is %s, not an aircraft; the tower has one aircraft fewer", own.c_str(),
                    TowerFolder, file.c_str(), file == own + Extension ? "the tower itself" : "a tower");
        return nullptr;
    }
    aircraft->SetSystemPointers(pointers);
    aircraft->SetParentTower(tower);
    tower->AddChildTower(aircraft.get());
    pointers->m_pAircraftManager->AddPending(aircraft.get());
    // Ownership leaves the unique_ptr here. The parent tower and the manager were both handed this
    // raw pointer, so it must not be destroyed on the way out, and a caller gets it for use, not
    // to delete.
    return aircraft.release();
}

void CTowerFactory::CreateDefaultWeapons(const STowerInfo& info, CBaseTower& tower)
{
    const std::string typeName = FlagToString(0, tower.m_TowerType);
    for (size_t index = 0; index < info.DefaultWeapons.size(); ++index)
    {
        // An empty name skips its slot without shifting the later ones: with "A", "" and "B", B
        // still goes to slot 2.
        if (info.DefaultWeapons[index].empty())
            continue;
        // Slots beyond the end of ActiveWeaponSlots count as enabled. With [true, false] and three
        // weapons, slots 0 and 2 are on and slot 1 is off.
        const bool enabled = index >= info.ActiveWeaponSlots.size() || info.ActiveWeaponSlots[index];
        CreateWeaponInSlot(info, &tower, typeName, info.DefaultWeapons[index], static_cast<uint32_t>(index),
                           enabled);
    }
}

// Puts a new weapon in slot index, replacing the one in an existing slot or growing the slot list
// as needed. The returned pointer is a view only, as the slot takes the weapon over; null means
// that nothing was changed.
CWeapon* CTowerFactory::CreateWeaponInSlot(const STowerInfo& info, CBaseTower* tower,
                                           const std::string& typeName, const std::string& weaponName,
                                           uint32_t index, bool enabled)
{
    if (!tower || !tower->GetSystemPointers())
        return nullptr;
    // Each side has its own weapon factory: player slot 1 uses the second one, and other values
    // use the first.
    CWeaponFactory* weapons = tower->GetSystemPointers()->m_pWeaponFactory[tower->m_PlayerSlot == 1 ? 1 : 0];
    const std::string file = typeName + "/" + weaponName + CWeaponFactory::Extension;
    std::unique_ptr<CWeapon> made = weapons ? weapons->InstantiateByName(file, tower->m_PlayerSlot) : nullptr;
    if (!made)
    {
        SKY_LOG("%s: no weapon %s%s for slot %u; the slot stays as it was", typeName.c_str(),
                CWeaponFactory::WeaponFolder, file.c_str(), index);
        return nullptr;
    }
    // Kept because made is moved into the slot below, while the caller still needs the pointer.
    CWeapon* weapon = made.get();
    weapon->SetSystemPointers(tower->GetSystemPointers());
    // Towers built during a caching run are throwaways: their weapons hear no round events.
    weapon->SetTower(tower, !IsCachingWeapons());
    // Offsets are optional per slot; a weapon past the end of the list keeps the offset it came
    // with.
    if (index < info.WeaponOffsets.size())
        weapon->WeaponOffset = info.WeaponOffsets[index];
    if (CWeaponSlot* slot = tower->GetWeaponSlot(index))
    {
        slot->SetEnabled(enabled);
        slot->SetWeapon(std::move(made));
        return weapon;
    }
    // Slots are addressed by position, so gaps are filled with weaponless slots first. With one
    // slot present and index 3, slots 1 and 2 are added here and the weapon's slot then lands at
    // 3.
    for (auto missing = static_cast<uint32_t>(tower->GetWeaponSlotCount()); missing < index; ++missing)
        tower->AddWeaponSlot(std::make_unique<CWeaponSlot>(static_cast<int32_t>(missing)));
    auto slot = std::make_unique<CWeaponSlot>(std::move(made), static_cast<int32_t>(index));
    slot->SetEnabled(enabled);
    tower->AddWeaponSlot(std::move(slot));
    return weapon;
}
