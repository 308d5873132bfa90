/*
 * Reads the strength tables of boss abilities into records that are looked up by ability flag.
 * Create runs ReadKeys, which takes the keys in a fixed order; lists go through PointAtArray,
 * which notes the key in ReadingKey and aims the shared reader at the array. When a read throws,
 * that note becomes StopKey and the partly filled record is still returned.
 */
#include "Game/Factories/PuffetAbilityFactory.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"

CPuffetAbilityFactory::CPuffetAbilityFactory()
{
    Folder = AbilityFolder;
    RegisterPuffetAbilityCategories(*this);
}

std::unique_ptr<SPuffetAbilityInfo> CPuffetAbilityFactory::Create(const json_spirit::mObject& object)
{
    auto info = std::make_unique<SPuffetAbilityInfo>();
    StopKey.clear();
    try
    {
        ReadKeys(*info, object);
    }
    catch (const JSON_PropertyException&)
    {
        // ReadingKey is set before a key's value is read, so it names the right key even when the
        // failure came from an element read by index.
        StopKey = ReadingKey;
    }
    Reader.ClearSources();
    return info;
}

std::unique_ptr<SPuffetAbilityInfo> CPuffetAbilityFactory::Instantiate(SPuffetAbilityInfo*, int32_t)
{
    SKY_LOG("Don't call CPuffetAbilityFactory::Instantiate() to get an SPuffetAbilityInfo! GetInfo() is "
            "better, as it doesn't need to create a copy.");
    return nullptr;
}

SPuffetAbilityInfo* CPuffetAbilityFactory::GetAbilityInfo(uint32_t abilityFlag)
{
    // Category 4 holds the ability names, the same category the puffet factory uses for
    // "PuffetAbility".
    return GetInfoByFlag(*this, 4, abilityFlag, Extension);
}

// The reader keeps only the address of holder, so the caller has to keep that array alive until
// its elements are read.
bool CPuffetAbilityFactory::PointAtArray(const json_spirit::mObject& object, const char* key,
                                         json_spirit::mArray& holder)
{
    ReadingKey = key;
    Reader.ClearSources();
    Reader.PropertyObject = &object;
    if (!object.contains(key))
        return false;
    Reader.Read(holder, key);
    Reader.ClearSources();
    Reader.PropertyArray = &holder;
    return true;
}

template <typename T>
void CPuffetAbilityFactory::ReadList(std::vector<T>& out, const json_spirit::mObject& object, const char* key)
{
    json_spirit::mArray values;
    if (!PointAtArray(object, key, values))
        return;
    for (size_t i = 0; i < values.size(); ++i)
    {
        // Read into a local first: if the element is of the wrong kind, the throw comes before
        // push_back and the list gains no default value.
        T value{};
        Reader.ReadAt(value, static_cast<int32_t>(i));
        out.push_back(value);
    }
}

void CPuffetAbilityFactory::ReadKeys(SPuffetAbilityInfo& info, const json_spirit::mObject& object)
{
    Reader.ClearSources();
    Reader.PropertyObject = &object;
    ReadingKey = "NumSections";
    if (object.contains("NumSections"))
        Reader.Read(info.NumSections, "NumSections");
    ReadSpawns(info, object);
    ReadList(info.SlowModifer, object, "SlowModifer");
    ReadList(info.RadiusIncrease, object, "RadiusIncrease");
    ReadList(info.Cooldown, object, "Cooldown");
    ReadList(info.RegenPercentages, object, "RegenPercentages");
}

// A level's list that is not finished when reading stops is dropped.
void CPuffetAbilityFactory::ReadSpawns(SPuffetAbilityInfo& info, const json_spirit::mObject& object)
{
    json_spirit::mArray levels;
    if (!PointAtArray(object, "PuffetSpawns", levels))
        return;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        // The inner loop leaves the reader on the previous level's names, so it is aimed at the
        // outer array again for each level.
        Reader.ClearSources();
        Reader.PropertyArray = &levels;
        json_spirit::mArray names;
        Reader.ReadAt(names, static_cast<int32_t>(i));
        Reader.ClearSources();
        Reader.PropertyArray = &names;
        std::vector<uint32_t> types;
        for (size_t j = 0; j < names.size(); ++j)
        {
            std::string name;
            Reader.ReadAt(name, static_cast<int32_t>(j));
            types.push_back(static_cast<uint32_t>(GetFlagFromString(0, name)));
        }
        info.PuffetSpawns.push_back(std::move(types));
    }
}
