/*
 * Checks the metadata of calendar events against tables that say which keys an event kind reads
 * and what sort of value some of them need. CheckPublishFolder parses the calendar, finds an
 * entry's schema by its type and gathers its metadata objects. SMetadataCheck then walks such an
 * object, with Check matching the keys and CheckValue the values; the two call each other to go
 * down into nested objects. Invasions get a second pass for their numbered day keys. The schemas
 * are constant and hold no state of a run, so a new key or kind is a matter of the tables alone.
 */
#include "PublishLint.h"

#include "LintJson.h"
#include "common/ToolFiles.h"

#include <algorithm>
#include <map>
#include <string>

namespace
{
using json_spirit::mObject;
using json_spirit::mValue;

// What CheckValue demands of a key's value. Any accepts whatever is there, so with it just the
// spelling of the key is checked.
enum class eValue
{
    Any,
    Unsigned,
    UnsignedList,
    Flags,
    Object,
    ObjectOfObjects, // each member an object of the nested keys
};

// Declared ahead because the two types refer to each other: a key points to the schema of its
// nested object, and a schema holds keys.
struct SSchema;
struct SKey
{
    // Not owned. The tables use string literals; the rule CheckValue builds on the fly borrows the
    // name of a JSON member for the length of one call.
    const char* name;
    eValue value = eValue::Any;
    // Must be set for Object and ObjectOfObjects, where CheckValue dereferences it without a test;
    // the other kinds of value leave it unused. It points to a schema that lives as long as the
    // program.
    const SSchema* nested = nullptr;
};
struct SSchema
{
    // Check takes the first key whose name matches, so of two rules with one name the earlier
    // wins.
    std::vector<SKey> keys;
};

// The keys every special's metadata may carry: the specials list reads them of each kind that
// gives a tile, and the event list reads "targeturl" of every event.
const std::vector<SKey> SpecialKeys{{"UID"}, {"Modifier"}, {"type"}, {"Text"}, {"ids", eValue::Flags},
                                    {"targeturl"}};

// Puts the shared keys after the kind's own, so a kind's own rule for the same name would win. An
// empty list gives a kind that reads the shared keys and nothing else.
SSchema WithSpecialKeys(std::vector<SKey> keys)
{
    keys.insert(keys.end(), SpecialKeys.begin(), SpecialKeys.end());
    return {keys};
}

const SSchema NewsSchema{{{"Title"}, {"Text"}, {"URL"}, {"Image"}, {"ImageContent"}, {"NewsID", eValue::Unsigned}}};
const SSchema RewardDataSchema{{{"reward_levels", eValue::UnsignedList},
                                {"rewardsForDifficulty", eValue::UnsignedList},
                                {"refreshTimeForDifficulty", eValue::UnsignedList},
                                {"rewards"}}};
const SSchema DisplaySchema{{{"titleStringID"}, {"introStringID"}, {"buttonTextID"}, {"valueDescIDSingle"},
                             {"valueDescIDMultiple"}, {"introSheet"}, {"introTexture"}}};
// Nests two levels deep, so an issue's place can read "entry 0
// (zlt5_collectible)/value/rewarddata/reward_levels".
const SSchema CollectibleValueSchema{{{"rewarddata", eValue::Object, &RewardDataSchema},
                                      {"mapsOnDayIndex"},
                                      {"displayData", eValue::Object, &DisplaySchema},
                                      {"uiicon"},
                                      {"mapIcon"},
                                      {"texture"},
                                      {"uiLayoutLocation"},
                                      {"UsesDailyMaps"},
                                      {"canShowInCoop"},
                                      {"ExpiryTimer", eValue::Unsigned}}};
// Applies to the members of "rewardTiers" and not to that object itself, so the tiers may have
// free names while the keys inside them may not.
const SSchema HuntTierSchema{{{"mmMinDrop"}, {"mmMaxDrop"}, {"mmAvailable", eValue::Unsigned}, {"agents"}}};
const SSchema PercentileSchema{{{"Zarodazeze"}, {"Gold"}, {"Silver"}, {"Bronze"}}};

// The metadata each kind reads, by its type key; the invasion's numbered day keys are checked apart.
std::map<std::string, SSchema> MakeKindSchemas()
{
    // The type strings are matched exactly, and an entry whose type is not in this map is reported
    // as unknown. A new kind therefore needs its line here before a calendar may use it.
    std::map<std::string, SSchema> kinds{
        {"zlt5_od", {{{"InitialMap"}, {"Paths"}, {"targeturl"}}}},
        {"zlt5_multiplyMM", WithSpecialKeys({})},
        {"zlt5_multiplyTokens", WithSpecialKeys({})},
        {"zlt5_promo", WithSpecialKeys({})},
        {"zlt5_proAgent", WithSpecialKeys({})},
        {"zlt5_IAPSale", WithSpecialKeys({})},
        {"zlt5_news", {{{"Title"}, {"Text"}, {"URL"}, {"Image"}, {"ImageContent"}, {"NewsID", eValue::Unsigned},
                        {"targeturl"}}}},
        {"zlt5_collectible", {{{"value", eValue::Object, &CollectibleValueSchema}, {"targeturl"}}}},
        {"zlt5_puffetvasion", {{{"track"}, {"extraRules"}, {"targeturl"}}}},
        {"zlt5_boss", {{{"newsData", eValue::Object, &NewsSchema},
                        {"wrapAttackData"},
                        {"wrapRewardsData"},
                        {"timeAvailableInSecs", eValue::Unsigned},
                        {"mapSelection"},
                        {"bossesActive"},
                        {"attackData"},
                        {"rewardsData"},
                        {"targeturl"}}}},
        {"zlt5_puffethunt", {{{"puffetType"},
                              {"rankUnlock", eValue::Unsigned},
                              {"roundRangeMin", eValue::Unsigned},
                              {"roundRangeMax", eValue::Unsigned},
                              {"additionalRules"},
                              {"respawnTimerSecs", eValue::Unsigned},
                              {"mapsRotation"},
                              {"rewardTiers", eValue::ObjectOfObjects, &HuntTierSchema},
                              {"targeturl"}}}},
        {"zlt5_weeklyleaderboard", {{{"Towers", eValue::Flags},
                                     {"Puffets", eValue::Flags},
                                     {"TrackType", eValue::Flags},
                                     {"Difficulty", eValue::Flags},
                                     {"Percentiles", eValue::Object, &PercentileSchema},
                                     {"ZarodazezeRewards"},
                                     {"GoldRewards"},
                                     {"SilverRewards"},
                                     {"BronzeRewards"},
                                     {"targeturl"}}}},
        {"zlt5_preferredzedezo", WithSpecialKeys({{"RankUnlock", eValue::Unsigned},
                                                  {"Map_Selectors"},
                                                  {"Map_Blacklist"},
                                                  {"Random_Preferred_Zedezo_Count", eValue::Flags},
                                                  {"Tower"},
                                                  {"Random_Tower_Pool"},
                                                  {"Add_Preferred_Building"},
                                                  {"Preferred_Zedezo_Discount_Percent"},
                                                  {"Preferred_Zedezo_Upgrades_Discount_Percent"},
                                                  {"Preferred_Building_Bonus_Percent"},
                                                  {"Min_Individual_Required_Zedezos"},
                                                  {"Max_Individual_Required_Zedezos"},
                                                  {"Max_Total_Required_Zedezos"},
                                                  {"Preferred_Zedezo_Refresh_Hours"},
                                                  {"Reward_Multiplier"}})},
        {"zlt5_zedezoteam", WithSpecialKeys({{"rank_unlock", eValue::Unsigned},
                                             {"map_selectors"},
                                             {"map_blacklist"},
                                             {"zedezo_team"},
                                             {"zedezo_discount_percent"},
                                             {"zedezo_upgrades_discount_percent"},
                                             {"map_refresh_hours"},
                                             {"reward_multiplier"}})},
        {"zlt5_thecrucible", WithSpecialKeys({{"The_Crucible_Refresh_Hours"},
                                              {"The_Crucible_Reward_Amount", eValue::Unsigned},
                                              {"The_Crucible_Rewards_Pool"}})},
        {"zlt5_mixnmatch", WithSpecialKeys({{"Mix_N_Match_Refresh_Hours"},
                                            {"Mix_N_Match_Map_Pool"},
                                            {"Mix_N_Match_Map_Blacklist"},
                                            {"Mix_N_Match_Unlock_Rank", eValue::Unsigned},
                                            {"Mix_N_Match_Optional_Settings", eValue::Flags},
                                            {"Mix_N_Match_Reward_Amount", eValue::Unsigned},
                                            {"Mix_N_Match_Rewards_Pool"}})},
    };
    // The skin kind reads what its plain kind reads.
    kinds["zlt5_preferredzedezoskin"] = kinds.at("zlt5_preferredzedezo");
    return kinds;
}

const std::map<std::string, SSchema>& KindSchemas()
{
    // Built at the first call and kept. Callers compare an iterator from one call with the end
    // from another, which is valid because both calls return the same map.
    static const std::map<std::string, SSchema> kinds = MakeKindSchemas();
    return kinds;
}

bool IsUnsigned(const mValue& value)
{
    // The integer test must come first, since get_int64 needs a number of that type. 0 passes and
    // -1 does not.
    return lint::IsInteger(value) && value.get_int64() >= 0;
}

// Carries the file path and the issue list through the recursion. Both are references, so the
// object must not outlive the path and the vector it was made from.
struct SMetadataCheck
{
    const std::string& path;
    std::vector<SLintIssue>& issues;

    void Report(const std::string& where, const std::string& message) const
    {
        issues.push_back({path, where + ": " + message});
    }

    // Goes through the keys that are there and not through the schema, so an absent key gives no
    // issue. The nested calls leave numberedDays false, which means that day keys are accepted at
    // the top of the metadata and nowhere deeper.
    void Check(const mObject& object, const SSchema& schema, const std::string& where,
               bool numberedDays = false) const
    {
        for (const auto& [key, value] : object)
        {
            const auto rule = std::find_if(schema.keys.begin(), schema.keys.end(),
                                           [&key](const SKey& known) { return key == known.name; });
            if (rule == schema.keys.end())
            {
                // A day key passes without a look at its value; CheckInvasionDays judges its
                // number.
                if (!(numberedDays && IsDayKey(key)))
                    Report(where, "\"" + key + "\" is no key this kind reads (spelling and case count)");
                continue;
            }
            // The place grows by one step per level, which keeps issues in nested objects
            // traceable.
            CheckValue(value, *rule, where + "/" + key);
        }
    }

    // The type of the value is tested before it is opened, because the get calls of the JSON
    // library need the matching type. A value of the wrong type gives one issue and is not
    // searched further.
    void CheckValue(const mValue& value, const SKey& rule, const std::string& where) const
    {
        switch (rule.value)
        {
        case eValue::Any:
            break;
        case eValue::Unsigned:
            if (!IsUnsigned(value))
                Report(where, "a whole number of 0 or more, which the kind reads as unsigned");
            break;
        // An empty list passes, as all_of is true for an empty range.
        case eValue::UnsignedList:
            if (!lint::IsArray(value) ||
                !std::all_of(value.get_array().begin(), value.get_array().end(), IsUnsigned))
                Report(where, "a list of whole numbers of 0 or more");
            break;
        // The member names are free here and just the values are checked; an empty object passes.
        case eValue::Flags:
            if (value.type() != json_spirit::obj_type ||
                !std::all_of(value.get_obj().begin(), value.get_obj().end(),
                             [](const auto& member) { return lint::IsBool(member.second); }))
                Report(where, "a flag object: every value true or false");
            break;
        case eValue::Object:
            if (value.type() != json_spirit::obj_type)
                Report(where, "an object");
            else
                Check(value.get_obj(), *rule.nested, where);
            break;
        case eValue::ObjectOfObjects:
            if (value.type() != json_spirit::obj_type)
            {
                Report(where, "an object");
                break;
            }
            // Builds a rule of the kind Object for each member, so the case above does the type
            // test and the descent. The borrowed name stays valid because the parsed value
            // outlives the call.
            for (const auto& [name, member] : value.get_obj())
                CheckValue(member, {name.c_str(), eValue::Object, rule.nested}, where + "/" + name);
            break;
        }
    }

    // True for one of the two prefixes followed by digits alone: "rewards_data_12" is a day key,
    // "rewards_data_" and "rewards_data_1a" are not.
    static bool IsDayKey(const std::string& key)
    {
        for (const char* prefix : {"rewards_data_", "allowed_towers_"})
        {
            const std::string start(prefix);
            // The size test keeps out the bare prefix, which would otherwise pass because all_of
            // is true for no characters. It also makes sure that there is a number to convert
            // later.
            if (key.size() > start.size() && key.starts_with(start) &&
                std::all_of(key.begin() + static_cast<std::ptrdiff_t>(start.size()), key.end(),
                            [](char c) { return c >= '0' && c <= '9'; }))
                return true;
        }
        return false;
    }

    // Days 1 to N, each with both keys, and none beyond: the invasion reads until the first gap.
    void CheckInvasionDays(const mObject& metadata, const std::string& where) const
    {
        // Counts the complete days from 1 up to the first one that lacks a key. With both keys for
        // days 1, 2 and 4 the count is 2, and the loop below then reports both keys of day 4.
        size_t days = 0;
        while (metadata.count("rewards_data_" + std::to_string(days + 1)) &&
               metadata.count("allowed_towers_" + std::to_string(days + 1)))
            ++days;
        if (days == 0)
            Report(where, "an invasion needs \"rewards_data_1\" and \"allowed_towers_1\"");
        // Also catches half a day: with "rewards_data_2" but no "allowed_towers_2" the count stays
        // at 1, so day 2 lies beyond it and is reported.
        for (const auto& [key, value] : metadata)
            if (IsDayKey(key))
            {
                // IsDayKey has made sure that digits alone follow the last underscore.
                const size_t day = std::stoul(key.substr(key.rfind('_') + 1));
                if (day == 0 || day > days)
                    Report(where, "\"" + key + "\" is past the days that run from 1 without a gap (" +
                                      std::to_string(days) + " days with both keys)");
            }
    }
};
} // namespace

void CheckPublishFolder(const std::filesystem::path& folder, std::vector<SLintIssue>& issues)
{
    const std::filesystem::path file = folder / "calendar.json";
    const std::string path = file.generic_string();
    mValue root;
    // The order of the tests matters: at throws for a key that is missing, so Find has to succeed
    // before it is called.
    if (!json_spirit::read(ToolFiles::ReadAll(file), root) || root.type() != json_spirit::obj_type ||
        !lint::Find(root.get_obj(), "entries") || !lint::IsArray(root.get_obj().at("entries")))
    {
        issues.push_back({path, "not an object with an \"entries\" list"});
        return;
    }
    const SMetadataCheck check{path, issues};
    const json_spirit::mArray& entries = root.get_obj().at("entries").get_array();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const std::string where = "entry " + std::to_string(i);
        // A null here stands both for an entry that is no object and for one without a type, so
        // both end in the same issue.
        const mValue* typeValue =
            entries[i].type() == json_spirit::obj_type ? lint::Find(entries[i].get_obj(), "type") : nullptr;
        if (!typeValue || !lint::IsString(*typeValue))
        {
            check.Report(where, "an entry is an object with a \"type\"");
            continue;
        }
        const mObject& entry = entries[i].get_obj();
        const std::string type = typeValue->get_str();
        const auto kind = KindSchemas().find(type);
        if (kind == KindSchemas().end())
        {
            check.Report(where, "\"" + type + "\" is no event type of the game");
            continue;
        }
        // Pairs a metadata object with the label for its issues. The pointers lead into root,
        // which lives until the method ends. An entry may have both "metadata" and "variants", and
        // then both are checked; with neither, nothing is checked and no issue arises.
        std::vector<std::pair<const mValue*, std::string>> metadata;
        if (const mValue* one = lint::Find(entry, "metadata"))
            metadata.emplace_back(one, where + " (" + type + ")");
        // Variants are numbered from 0, as in "entry 2 (zlt5_boss) variant 0".
        if (const mValue* variants = lint::Find(entry, "variants"); variants && lint::IsArray(*variants))
            for (size_t v = 0; v < variants->get_array().size(); ++v)
                metadata.emplace_back(&variants->get_array()[v],
                                      where + " (" + type + ") variant " + std::to_string(v));
        for (const auto& [value, name] : metadata)
        {
            if (value->type() != json_spirit::obj_type)
            {
                check.Report(name, "the metadata is an object");
                continue;
            }
            const bool invasion = type == "zlt5_puffetvasion";
            // The first pass must let the day keys through, since the schema does not list them;
            // the second then checks that they run without a gap.
            check.Check(value->get_obj(), kind->second, name, invasion);
            if (invasion)
                check.CheckInvasionDays(value->get_obj(), name);
        }
    }
}
