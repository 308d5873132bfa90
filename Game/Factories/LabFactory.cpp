/*
 * Turns the JSON of one lab item into a shared definition and works out which level an amount of
 * experience reaches. Create points the inherited reader at the item's object, ReadKeys fills the
 * record key by key, and ReadLevel turns one upgrade entry into a level. All of them share that
 * one reader, whose source moves from the item to the upgrade array and on to a level, so a read
 * depends on the source set just before it.
 */
#include "Game/Factories/LabFactory.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Objects/TargetingFilter.h"

#include <algorithm>

uint32_t SLabInfo::GetLevel(uint32_t experience) const
{
    // With ascending thresholds, the position of the first one above the experience is the number
    // already reached. For 100, 300 and 600, experience 50 gives 0, exactly 300 gives 2, and 600
    // or more gives 3.
    const auto above = std::find_if(LevelGateway.begin(), LevelGateway.end(),
                                    [experience](uint32_t threshold) { return threshold > experience; });
    return static_cast<uint32_t>(above - LevelGateway.begin());
}

CLabFactory::CLabFactory(std::shared_ptr<tFactoryData> store) : CBaseFactory(std::move(store))
{
    Folder = LabFolder;
}

std::unique_ptr<SLabInfo> CLabFactory::Create(const json_spirit::mObject& object)
{
    auto info = std::make_unique<SLabInfo>();
    Reader.ClearSources();
    Reader.PropertyObject = &object;
    try
    {
        ReadKeys(*info);
    }
    catch (const std::exception& error)
    {
        SKY_LOG("%s%s: reading stops: %s", LabFolder, CurrentFile.c_str(), error.what());
    }
    // By now the sources may point at arrays and objects local to ReadKeys, which are gone, so
    // they are dropped after success and failure alike.
    Reader.ClearSources();
    return info;
}

std::unique_ptr<SLabInfo> CLabFactory::Instantiate(SLabInfo* /*info*/, int32_t /*value*/)
{
    return nullptr;
}

void CLabFactory::ReadKeys(SLabInfo& info)
{
    Reader.Read(info.Name, "Name");
    Reader.Read(info.Description, "Description");
    Reader.ReadIfPresent(info.LevelDescription, "LevelDescription");
    Reader.Read(info.Icon, "Icon");
    Reader.Read(info.LevelGateway, "LevelGateway");
    json_spirit::mArray levels;
    Reader.Read(levels, "Upgrades");
    for (int32_t index = 0; index < static_cast<int32_t>(levels.size()); ++index)
    {
        json_spirit::mObject levelObject;
        // ReadLevel left the reader on the previous entry's object, so the array has to become the
        // source again on every pass.
        Reader.PropertyObject = nullptr;
        Reader.PropertyArray = &levels;
        Reader.ReadAt(levelObject, index);
        info.Upgrades.push_back(ReadLevel(levelObject));
    }
}

SLabLevel CLabFactory::ReadLevel(const json_spirit::mObject& levelObject)
{
    Reader.PropertyArray = nullptr;
    Reader.PropertyObject = &levelObject;
    SLabLevel level;
    Reader.ReadIfPresent(level.DisplayValueString, "DisplayValueString");
    Reader.ReadIfPresent(level.FactoryData, "FactoryData");
    json_spirit::mObject modifier;
    level.HasModifier = Reader.ReadIfPresent(modifier, "TowerModifier");
    if (level.HasModifier)
    {
        // Lab bonuses apply to every tower: the filter is read and dropped.
        CTowerTargetingFilter unused;
        CTowerFactory::ReadStatModifier(modifier, level.Modifier, &unused, TextureManager,
                                        Folder + CurrentFile);
    }
    return level;
}
