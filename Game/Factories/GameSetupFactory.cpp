/*
 * Builds the state a game starts from by layering mode files, the start's own object and lab
 * adjustments. Each layer is read into a copy of the record CurrentInfo points at, so CurrentInfo
 * has to move to the new record before the next layer is read; adjustments come last and change
 * that record directly. The section readers share one Reader, whose source pointers aim at local
 * JSON values: each reader points it at its own list and hands it back aimed at the setup object.
 * ComposeGameSetup runs the whole sequence and returns a copy that outlives the factory.
 */
#include "Game/Factories/GameSetupFactory.h"

#include "Game/Factories/DefinitionLimits.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"

#include <algorithm>

using json_spirit::mArray;
using json_spirit::mObject;

CGameSetupFactory::CGameSetupFactory()
{
    Folder = FolderName;
}

SGameSetup* CGameSetupFactory::GetInfo(mObject object, const std::string& key)
{
    // Set before the base call, so that a message logged while reading names this source and not
    // the previous one.
    m_Source = key;
    return CBaseFactory::GetInfo(std::move(object), key);
}

SGameSetup* CGameSetupFactory::GetInfo(const std::string& name)
{
    m_Source = name;
    return CBaseFactory::GetInfo(name);
}

std::unique_ptr<SGameSetup> CGameSetupFactory::Create(const mObject& object)
{
    // CurrentInfo itself is left alone, so a failed or unwanted record does not disturb the layers
    // below it.
    auto target = CurrentInfo ? std::make_unique<SGameSetup>(*CurrentInfo) : std::make_unique<SGameSetup>();
    ReadSetup(*target, object);
    return target;
}

std::unique_ptr<SGameSetup> CGameSetupFactory::Instantiate(SGameSetup* info, int32_t)
{
    if (!info)
    {
        SKY_LOG("Instantiate given NULL pointer");
        return nullptr;
    }
    return std::make_unique<SGameSetup>(*info);
}

SGameSetup* CGameSetupFactory::ApplyAdjustments(const mObject& adjustment)
{
    if (!CurrentInfo)
        return nullptr;
    m_Source = "adjustment";
    // The mode has to be set before ReadSetup, because UseObject picks the reader's slot by it.
    // ReadSetup catches standard exceptions, so a bad value in the adjustment still reaches the
    // two resets below and later files are read in the normal mode. Applying the same adjustment
    // twice adds it twice.
    m_Adjusting = true;
    Reader.Optional = true;
    ReadSetup(*CurrentInfo, adjustment);
    Reader.Optional = false;
    m_Adjusting = false;
    return CurrentInfo;
}

SGameSetup* CGameSetupFactory::Compose(const std::vector<std::string>& modeNames)
{
    for (const std::string& name : modeNames)
        if (SGameSetup* info = GetInfo(name))
            CurrentInfo = info;
    return modeNames.empty() ? nullptr : CurrentInfo;
}

void CGameSetupFactory::UseObject(const mObject* object)
{
    (m_Adjusting ? Reader.AdjustmentObject : Reader.PropertyObject) = object;
}

void CGameSetupFactory::ReadSetup(SGameSetup& target, const mObject& object)
{
    Reader.ClearSources();
    try
    {
        UseObject(&object);
        mObject setup;
        // Without a "Setup" member the record stays as it was, for a new file a plain copy of the
        // previous layer.
        if (Reader.ReadIfPresent(setup, "Setup"))
        {
            UseObject(&setup);
            Reader.ReadWithinIfPresent(target.Health, "Health", 1, MaxStartingLives);
            Reader.ReadWithinIfPresent(target.Money, "Money", 0.0f, MaxStartingMoney);
            Reader.ReadWithinIfPresent(target.StartRound, "StartRound", 1, MaxGameRound);
            ReadInventory(target, setup);
            ReadTowers(target, setup);
            ReadRoundFiles(target, setup);
        }
    }
    catch (const std::exception& error)
    {
        // What was read before the bad value stays in the record and the sections after it are not
        // read: a fault in "Towers" keeps the new health and inventory but leaves out this file's
        // round files.
        SKY_LOG("Game mode \"%s\", \"Setup\": %s", m_Source.c_str(), error.what());
    }
    // Reached after a failure too, when the reader may still point at a setup object or list that
    // no longer exists.
    Reader.ClearSources();
}

// The file's entries go in front of the earlier files' once the whole list has been read.
void CGameSetupFactory::ReadInventory(SGameSetup& target, const mObject& setup)
{
    mArray list;
    if (!Reader.ReadIfPresent(list, "Inventory"))
        return;
    Reader.ClearSources();
    Reader.PropertyArray = &list;
    // Collected apart from the record, so an exception midway leaves the earlier files' inventory
    // unchanged.
    std::vector<SInventoryEntry> entries;
    for (size_t i = 0; i < list.size(); ++i)
    {
        mObject element;
        // The previous element went out of scope with its iteration, so the pointer to it is
        // dropped before the next read.
        Reader.PropertyObject = nullptr;
        Reader.ReadAt(element, static_cast<int32_t>(i));
        Reader.PropertyObject = &element;
        std::string type;
        int32_t amount = 0;
        if (!Reader.ReadIfPresent(type, "Type") || !Reader.ReadIfPresent(amount, "Amount"))
            continue;
        const std::string form = EarnedForm(type);
        // The lookup comes after EarnedForm, so the stored bit is that of the Pro form when the
        // player has earned it.
        const uint64_t bit = BitOfName(TowerType::Names, form);
        if (!bit)
            SKY_LOG("Game mode \"%s\": \"Inventory\" names no tower type: \"%s\"", m_Source.c_str(),
                    form.c_str());
        // An unknown name is logged but still takes its place in the list, with type 0. An amount
        // of -3 is stored as 0.
        entries.push_back({bit, std::max(amount, 0)});
    }
    // The file's own order is kept: C, D read over A, B gives C, D, A, B.
    target.Inventory.insert(target.Inventory.begin(), entries.begin(), entries.end());
    Reader.ClearSources();
    UseObject(&setup);
}

void CGameSetupFactory::ReadTowers(SGameSetup& target, const mObject& setup)
{
    mArray list;
    if (!Reader.ReadIfPresent(list, "Towers"))
        return;
    Reader.ClearSources();
    Reader.PropertyArray = &list;
    for (size_t i = 0; i < list.size(); ++i)
    {
        mObject element;
        Reader.PropertyObject = nullptr;
        Reader.ReadAt(element, static_cast<int32_t>(i));
        Reader.PropertyObject = &element;
        STowerPlacement placement;
        Reader.Read(placement.Type, "Type");
        Reader.Read(placement.Position, "Position");
        Reader.Read(placement.Upgrades, "Upgrades");
        // Appended one by one, so placements before a bad one stay in the record.
        target.Towers.push_back(std::move(placement));
    }
    Reader.ClearSources();
    UseObject(&setup);
}

void CGameSetupFactory::ReadRoundFiles(SGameSetup& target, const mObject& setup)
{
    mArray list;
    if (!Reader.ReadIfPresent(list, "RoundFiles"))
        return;
    Reader.ClearSources();
    Reader.PropertyArray = &list;
    std::vector<std::string> names(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        Reader.ReadAt(names[i], static_cast<int32_t>(i));
    // Inserted as a block once all names are read: "b", "c" over "a" gives "b", "c", "a".
    target.RoundFiles.insert(target.RoundFiles.begin(), names.begin(), names.end());
    Reader.ClearSources();
    UseObject(&setup);
}

std::string CGameSetupFactory::EarnedForm(const std::string& type) const
{
    const CPlayerProfileV1* profile = SystemPointers ? SystemPointers->m_pPlayerProfile : nullptr;
    CBaseFileIO* files = SystemPointers ? SystemPointers->m_pFileIO : nullptr;
    // The file test uses the plain name plus "Pro", so an empty name would ask for "Pro.tower".
    // Without a profile or file access the type stays as written.
    if (type.empty() || !profile || !files ||
        !files->FileExists(std::string(TowerFolder) + type + "Pro.tower", files->AssetPolicy))
        return type;
    const uint64_t bit = BitOfName(TowerType::Names, type);
    if (!profile->HasMaxTowerXP(bit))
        return type;
    const char* pro = NameOfBit(TowerType::Names, TowerType::ProVersion(bit));
    if (!pro)
    {
        SKY_LOG("Attempting to get pro version of unsupported tower: %s.", type.c_str());
        return type;
    }
    return pro;
}

SGameSetup ComposeGameSetup(CGameSystemPointers* systemPointers, const std::vector<std::string>& modeNames,
                            const mObject* additionalRules, const std::vector<mObject>& adjustments)
{
    CGameSetupFactory factory;
    factory.AssignServices(systemPointers, systemPointers ? systemPointers->m_pTextureManager : nullptr,
                           systemPointers ? systemPointers->m_pFileIO : nullptr);
    factory.Compose(modeNames);
    if (additionalRules)
        factory.CurrentInfo = factory.GetInfo(*additionalRules, CGameRuleFactory::AdditionalRulesKey);
    SGameSetup blank;
    // With no record read, the adjustments still need one to add to; they then start from zeros
    // and empty lists.
    if (!factory.CurrentInfo)
        factory.CurrentInfo = &blank;
    for (const mObject& adjustment : adjustments)
        factory.ApplyAdjustments(adjustment);
    // The copy is made before the factory and the records it owns are destroyed.
    return *factory.CurrentInfo;
}

std::vector<std::string> QuickPlayModeFiles(const std::string& map, const std::string& difficultyName)
{
    // Later files override earlier ones, so the order matters. Map "Glade" at "Hard" gives
    // "Default/Default.mode", "Difficulty/Hard.mode" and "Maps/Glade.mode".
    return {"Default/Default.mode", "Difficulty/" + difficultyName + ".mode", "Maps/" + map + ".mode"};
}
