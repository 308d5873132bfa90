/*
 * Builds upgrade maps from parsed JSON and looks up single entries by file and name. FindUpgrade
 * gets a file's map through GetInfo and turns an exception into a log line and a remembered file
 * name, so its callers deal only with a pointer or null. Create parses with the shared Reader
 * member, which it aims at the file, then by turns at the entry list and at one entry.
 */
#include "Game/Factories/UpgradeFactory.h"

namespace
{
// Reads the key when the object has it, as a required value: unlike the reader's own
// ReadIfPresent, a value of the wrong kind is an error here, not an absence.
template <typename T>
bool ReadUpgradeKeyIfGiven(JSON_PropertyReader& reader, const json_spirit::mObject& object, T& out,
                           const char* key)
{
    // The presence test runs before Read, so false means an absent key alone and leaves out
    // untouched; a value of the wrong kind leaves through Read's exception.
    if (object.find(key) == object.end())
        return false;
    reader.Read(out, key);
    return true;
}
} // namespace

CUpgradeFactory::CUpgradeFactory(std::shared_ptr<tFactoryData> store) : CBaseFactory(std::move(store))
{
    Folder = UpgradeFolder;
}

std::unique_ptr<tUpgradeMap> CUpgradeFactory::Create(const json_spirit::mObject& object)
{
    // The reader must not keep pointing into this file however reading ends.
    struct SClearUpgradeReader
    {
        JSON_PropertyReader& reader;
        ~SClearUpgradeReader() { reader.ClearSources(); }
    } clear{Reader};

    auto upgrades = std::make_unique<tUpgradeMap>();
    Reader.ClearSources();
    Reader.PropertyObject = &object;
    json_spirit::mArray entries;
    Reader.Read(entries, "Upgrades");
    for (int32_t index = 0; index < static_cast<int32_t>(entries.size()); ++index)
    {
        json_spirit::mObject entry;
        // The previous pass left Reader on its own entry, a local that has ended, so the source is
        // set back to entries before the next element is read.
        Reader.ClearSources();
        Reader.PropertyArray = &entries;
        Reader.ReadAt(entry, index);

        Reader.ClearSources();
        Reader.PropertyObject = &entry;
        std::string name;
        Reader.Read(name, "Name");
        SUpgradeInfo record;
        record.HasTowerUpgrade = ReadUpgradeKeyIfGiven(Reader, entry, record.TowerUpgrade, "TowerUpgrade");
        record.HasWeaponUpgrade = ReadUpgradeKeyIfGiven(Reader, entry, record.WeaponUpgrade, "WeaponUpgrade");
        ReadUpgradeKeyIfGiven(Reader, entry, record.IsAircraftUpgrade, "IsAircraftUpgrade");
        json_spirit::mArray weaponUpgrades;
        record.HasWeaponUpgrades = ReadUpgradeKeyIfGiven(Reader, entry, weaponUpgrades, "WeaponUpgrades");
        for (const json_spirit::mValue& fragment : weaponUpgrades)
        {
            // The kind is checked before get_obj. Throwing here drops the whole map, since
            // upgrades is still owned by this call.
            if (fragment.type() != json_spirit::obj_type)
                throw JSON_IncompatibleTypeException("WeaponUpgrades", "");
            record.WeaponUpgrades.push_back(fragment.get_obj());
        }
        (*upgrades)[name] = std::move(record);
    }
    return upgrades;
}

std::unique_ptr<tUpgradeMap> CUpgradeFactory::Instantiate(tUpgradeMap* info, int32_t /*value*/)
{
    return info ? std::make_unique<tUpgradeMap>(*info) : nullptr;
}

const SUpgradeInfo* CUpgradeFactory::FindUpgrade(const std::string& fileName, const std::string& upgradeName)
{
    // Files whose reading threw are in this set. One for which GetInfo returned null is not, so it
    // is asked for and logged again at each look-up.
    if (m_UnreadableFiles.contains(fileName))
        return nullptr;
    const tUpgradeMap* upgrades = nullptr;
    try
    {
        upgrades = GetInfo(fileName);
    }
    catch (const std::exception& error)
    {
        SKY_LOG("%s%s cannot be read: %s", UpgradeFolder, fileName.c_str(), error.what());
        m_UnreadableFiles.insert(fileName);
        return nullptr;
    }
    if (upgrades)
    {
        const auto found = upgrades->find(upgradeName);
        // The result points into the map GetInfo returned, so it is good only while that map
        // lives.
        if (found != upgrades->end())
            return &found->second;
    }
    SKY_LOG("%s%s has no upgrade \"%s\"", UpgradeFolder, fileName.c_str(), upgradeName.c_str());
    return nullptr;
}
