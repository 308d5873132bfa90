/*
 * Fills a CTowerStatModifier from the "Modifier" object of a JSON definition and, when asked, a
 * targeting filter from the "TargetingFilter" object beside it. CTowerFactory::ReadStatModifier is
 * the way in; ReadModifierObject then hands one reader through the helpers, and those that meet
 * nested arrays set up readers of their own. A reader only points at the JSON it reads, so the
 * local object or array behind it has to outlive it. Malformed stat numbers and overrides are
 * logged and passed over, while a short placement element throws JSON_PropertyException to the
 * caller.
 */
#include "Game/Factories/TargetingFilterReader.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <string>

namespace
{
constexpr const char* StatModifierSpriteFolder = "Assets/JSON/TowerSprites/";

struct SStatKey
{
    const char* Key;
    // Count is no stat here: it marks a key read as one number into DoublePierceChance instead of
    // as a pair.
    eTowerStat Stat;
};

// In the order the keys are read.
constexpr SStatKey StatModifierKeys[] = {
    {"Cost", eTowerStat::Cost},
    {"TargetRange", eTowerStat::TargetRange},
    {"FireDelay", eTowerStat::FireDelay},
    {"Cooldown", eTowerStat::Cooldown},
    {"ProjectileLifetime", eTowerStat::ProjectileLifetime},
    {"ProjectileCutOff", eTowerStat::ProjectileCutOff},
    {"StatusDuration", eTowerStat::StatusDuration},
    {"StatusSpeedScale", eTowerStat::StatusSpeedScale},
    {"WeaponTargetingArc", eTowerStat::WeaponTargetingArc},
    {"CashPerPop", eTowerStat::CashPerPop},
    {"Damage", eTowerStat::Damage},
    {"MotionCurveLoops", eTowerStat::MotionCurveLoops},
    {"FireCount", eTowerStat::FireCount},
    {"AbilityCooldown", eTowerStat::AbilityCooldown},
    {"PoppingPower", eTowerStat::PoppingPower},
    {"DoublePierceChance", eTowerStat::Count}, // a chance, not a pair
    {"AircraftSpeed", eTowerStat::AircraftSpeed},
    {"ProjectileSpeed", eTowerStat::ProjectileSpeed},
};

// The first count numbers of an array; false (logged) when it holds fewer or other values.
bool ReadStatNumbers(const json_spirit::mArray& values, float* out, int32_t count, std::string_view source,
                     const char* key)
{
    // A short array is turned into the same exception that a value of the wrong type raises, so
    // both end in the one log line below.
    try
    {
        // Numbers past count are ignored: with count 2, [1, 2, 3] yields 1 and 2. The output is
        // written as the loop goes, so a failure at index 1 leaves out[0] already changed; a
        // caller that wants all or nothing must pass a scratch buffer.
        for (int32_t index = 0; index < count; ++index)
            if (!GetValueFromArray(&values, out[index], index))
                throw JSON_PropertyException(key, "is too short");
        return true;
    }
    catch (const JSON_PropertyException&)
    {
        SKY_LOG("%s: \"%s\" needs %d numbers; left as it was", std::string(source), key, count);
        return false;
    }
}

// Sets the stats whose keys are present and leaves the others with what the modifier already held.
// For example, "Damage": [1, 2] makes Stat(eTowerStat::Damage) equal to {1, 2}, while a lone [1]
// is logged and changes nothing.
void ReadStatPairs(JSON_PropertyReader& reader, CTowerStatModifier& modifier, std::string_view source)
{
    for (const SStatKey& key : StatModifierKeys)
    {
        json_spirit::mArray values;
        if (!reader.ReadIfPresent(values, key.Key))
            continue;
        // The marker has to be caught before modifier.Stat below, which takes real stats only.
        // Writing straight into the member works because a single number cannot be left half read.
        if (key.Stat == eTowerStat::Count)
        {
            ReadStatNumbers(values, &modifier.DoublePierceChance, 1, source, key.Key);
            continue;
        }
        // Scratch space, so that a list whose second number is bad does not leave the stat with a
        // new first number and an old second one.
        float pair[2] = {};
        if (ReadStatNumbers(values, pair, 2, source, key.Key))
            modifier.Stat(key.Stat) = {pair[0], pair[1]};
    }
}

// Reads a two-element array: whether the override is set, then the value it forces. So [true,
// false] forces false, while [false, false] forces nothing.
void ReadOverride(JSON_PropertyReader& reader, CTowerStatModifier::SOverride& out, const char* key,
                  std::string_view source)
{
    json_spirit::mArray values;
    if (!reader.ReadIfPresent(values, key))
        return;
    // Both are read into locals first, so out changes only once the two of them have been
    // obtained.
    bool sets = false;
    bool value = false;
    try
    {
        // A false return and an exception come to the same thing: both fall through to the log
        // line after the try block.
        if (GetValueFromArray(&values, sets, 0) && GetValueFromArray(&values, value, 1))
        {
            out = {sets, value};
            return;
        }
    }
    catch (const JSON_PropertyException&)
    {
    }
    SKY_LOG("%s: \"%s\" needs [set, value] booleans; left as it was", std::string(source), key);
}

// Reads element index of the reader's array as a list of at least two numbers.
void ReadPlacementPair(JSON_PropertyReader& reader, int32_t index, SStatPair& out)
{
    std::vector<double> numbers;
    reader.ReadAt(numbers, index);
    // Must come before the indexing below, which has no bounds check. Numbers after the second are
    // ignored.
    if (numbers.size() < 2)
        throw JSON_PropertyException("PlacementRect",
                                     "needs two numbers in element " + std::to_string(index));
    out = {static_cast<float>(numbers[0]), static_cast<float>(numbers[1])};
}

// Element 0 is the width pair and element 1 the height pair: [[1, 5], [1, 10]] gives
// PlacementWidth {1, 5} and PlacementHeight {1, 10}. If element 1 is too short, the exception
// leaves with the width already stored.
void ReadPlacementRect(JSON_PropertyReader& reader, CTowerStatModifier& modifier)
{
    json_spirit::mArray rect;
    if (!reader.ReadIfPresent(rect, "PlacementRect"))
        return;
    // A separate reader, so that the caller's one keeps pointing at the modifier object for the
    // keys read after this.
    JSON_PropertyReader elements;
    elements.PropertyArray = &rect;
    ReadPlacementPair(elements, 0, modifier.Stat(eTowerStat::PlacementWidth));
    ReadPlacementPair(elements, 1, modifier.Stat(eTowerStat::PlacementHeight));
}

// Each element of the key's array, as an array, handed to readEntry with a reader over it;
// false when the key is absent or not an array.
template <typename ReadEntry>
bool ReadEntries(JSON_PropertyReader& reader, const char* key, ReadEntry&& readEntry)
{
    json_spirit::mArray entries;
    if (!reader.ReadIfPresent(entries, key))
        return false;
    JSON_PropertyReader outer;
    outer.PropertyArray = &entries;
    // An empty array makes no call to readEntry but still returns true, which lets a caller tell
    // an empty list from an absent key.
    for (int32_t index = 0; index < static_cast<int32_t>(entries.size()); ++index)
    {
        // The entry lives for one pass only, so readEntry must copy out what it needs and not keep
        // the reader.
        json_spirit::mArray entry;
        outer.ReadAt(entry, index);
        JSON_PropertyReader inner;
        inner.PropertyArray = &entry;
        readEntry(inner);
    }
    return true;
}

// Gives null when there is no texture manager, the key is absent or the compound cannot be loaded.
// Callers take null to mean that the present display stays.
std::shared_ptr<CCompoundSprite> ReadDisplay(JSON_PropertyReader& reader, const char* key,
                                             CTextureManager* textures)
{
    std::string name;
    if (!textures || !reader.ReadIfPresent(name, key))
        return nullptr;
    SCompoundSprite* compound = textures->LoadCompound(StatModifierSpriteFolder, name, false);
    return compound ? std::make_shared<CCompoundSprite>(CVec2(0.0f, 0.0f), compound, nullptr) : nullptr;
}

void ReadModifierObject(JSON_PropertyReader& reader, CTowerStatModifier& modifier, CTextureManager* textures,
                        std::string_view source)
{
    ReadStatPairs(reader, modifier, source);
    reader.ReadFlagsIfPresent(modifier.TargetMode, "TargetMode", &TowerCategoryNames(), 1);
    ReadOverride(reader, modifier.CamoOverride, "CanTargetCamo", source);
    ReadOverride(reader, modifier.PopAllOverride, "CanPopAllPuffets", source);
    ReadPlacementRect(reader, modifier);
    // An entry is [slot, path, enabled]: [2, [0, 1], true] sets the rule for slot 2 and path {0,
    // 1} to enabled. The result is ignored because an absent key simply adds no rule.
    ReadEntries(reader, "EnabledSubtasks",
                [&modifier](JSON_PropertyReader& entry)
                {
                    uint32_t slot = 0;
                    std::vector<uint32_t> path;
                    bool enabled = false;
                    entry.ReadAt(slot, 0);
                    entry.ReadAt(path, 1);
                    entry.ReadAt(enabled, 2);
                    modifier.SetSubtaskRule({static_cast<int32_t>(slot), {0, {path.begin(), path.end()}}}, enabled);
                });
    // Assigned only when a sprite was made, so a failed load does not wipe a display set earlier.
    if (std::shared_ptr<CCompoundSprite> display = ReadDisplay(reader, "Display", textures))
        modifier.Display = std::move(display);
    if (std::shared_ptr<CCompoundSprite> display = ReadDisplay(reader, "BaseDisplay", textures))
        modifier.BaseDisplay = std::move(display);
    // Gathered aside and moved in as a whole: the new list replaces the old rules instead of
    // adding to them, and an exception halfway leaves the old ones in place.
    std::vector<SSlotRule> slotRules;
    const bool readSlots = ReadEntries(reader, "ActiveWeapon",
                                       [&slotRules](JSON_PropertyReader& entry)
                                       {
                                           uint32_t slot = 0;
                                           bool active = false;
                                           entry.ReadAt(slot, 0);
                                           entry.ReadAt(active, 1);
                                           slotRules.push_back({static_cast<int32_t>(slot), active});
                                       });
    // True for an empty "ActiveWeapon" array as well, which therefore clears the rules; an absent
    // key keeps them.
    if (readSlots)
        modifier.SlotRules = std::move(slotRules);
}
} // namespace

void CTowerFactory::ReadStatModifier(const json_spirit::mObject& object, CTowerStatModifier& modifier,
                                     CTargetingFilter* filter, CTextureManager* textures,
                                     std::string_view source)
{
    JSON_PropertyReader reader;
    reader.PropertyObject = &object;
    json_spirit::mObject modifierObject;
    if (reader.ReadIfPresent(modifierObject, "Modifier"))
    {
        // From here the reader looks inside "Modifier", whose copy stays alive in modifierObject
        // until the function ends.
        reader.PropertyObject = &modifierObject;
        ReadModifierObject(reader, modifier, textures, source);
    }
    // Reads from the outer object, because "TargetingFilter" stands next to "Modifier" and not
    // inside it. It is therefore read even when there is no "Modifier"; a null filter skips it.
    if (filter)
        ReadTargetingFilterObject(object, *filter);
}
