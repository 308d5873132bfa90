/*
 * Parses a command line and prints tower and weapon definitions, tower unlock announcements or
 * hashes of upgraded task trees as plain text. ParseSkyDefArguments fills the options; RunSkyDef
 * builds one SDefinitionWorld for the run and hands it to the printer for the command. That world
 * owns the file access and event manager the registry is built over, and the printers reach the
 * factories through it. Weapons come by two routes, by name from the weapon factory or from a
 * tower built with upgrades, and both end in DescribeTaskTree, whose text is printed or hashed.
 */
#include "SkyDef.h"

#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/Compression/ZipArchive.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>

namespace
{
constexpr const char* SkyDefArchive = "Assets/ZLT5.jet";

// The asset root's data archive in front of its loose files, as the game mounts it.
void MountSkyDefArchive(CLinuxFileIO& files)
{
    // An asset root without the archive is no error: nothing is mounted and the loose files serve
    // alone. The path joins the asset policy only after the archive has opened.
    const std::string archive = files.GetFullPath(eFileLocation::Asset, SkyDefArchive);
    if (std::filesystem::is_regular_file(archive) && files.OpenArchive(archive, 0, FILE_READ))
        files.AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, archive);
}

// The registry the game would make, over the asset root, with a new profile.
struct SDefinitionWorld
{
    explicit SDefinitionWorld(const std::string& assetRoot)
    {
        // The root is set before mounting because the archive's full path is looked up as an
        // asset.
        files.SetAssetRoot(assetRoot);
        MountSkyDefArchive(files);
        IBasePointers services;
        // The services object is gone when the constructor returns, but the file access and event
        // manager it points to are members and live as long as the registry.
        services.m_pFileIO = &files;
        services.m_pEventManager = &events;
        registry = BuildGameSystemPointers(services, {.PlayerProfile = new CPlayerProfileV1()});
    }
    CTowerFactory& Towers() { return *registry->m_pTowerFactory; }
    CWeaponFactory& Weapons() { return *registry->m_pWeaponFactory[0]; }

    // The order of these members matters: they are destroyed last to first, so the registry goes
    // before the event manager and file access it was built over.
    CLinuxFileIO files;
    CEventManager events;
    std::unique_ptr<CGameSystemPointers> registry;
};

// Joins with commas and no spaces: 200 and 350 give "200,350", and an empty list gives empty text.
// Testing the text for emptiness finds the first element, since a number never prints as nothing.
std::string JoinNames(const std::vector<uint32_t>& values)
{
    std::string text;
    for (uint32_t value : values)
        text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

// A template's own keys with the values it holds: its kind's reader replayed over no sources,
// with a listener, on a copy.
std::vector<std::pair<std::string, json_spirit::mValue>> TaskKeyValues(CWeaponFactory& weapons,
                                                                       const CWeaponTask& task, int32_t type)
{
    // Collects keys in the order the reader first reports them. A key reported again keeps its
    // place and takes the later value: a=1, b=2, a=3 ends as a=3, b=2.
    struct SKeyList : JSON_PropertyReader::IListener
    {
        void OnProperty(const std::string& key, const json_spirit::mValue& value) override
        {
            const auto same = [&](const auto& entry) { return entry.first == key; };
            if (const auto found = std::ranges::find_if(values, same); found != values.end())
                found->second = value;
            else
                values.emplace_back(key, value);
        }
        std::vector<std::pair<std::string, json_spirit::mValue>> values;
    } keys;
    // No key can be found in this empty object, so the reader has to treat keys as optional. The
    // reader holds pointers to it and to the listener, so both must stay alive until ReadKeys is
    // done.
    const json_spirit::mObject nothing;
    JSON_PropertyReader reader;
    reader.Optional = true;
    reader.AdjustmentObject = &nothing;
    reader.Listener = &keys;
    // Reading in Adjust mode works on a task it may change, and this one belongs to a definition's
    // tree, so a clone takes any change and is dropped on return.
    const std::unique_ptr<CWeaponTask> copy = task.Clone();
    try
    {
        CWeaponTaskKinds::Get().ReadKeys(*copy, {&weapons, &reader, eTaskReadMode::Adjust, "skydef"});
    }
    catch (const std::exception& error)
    {
        // An exception ends the reading but not the listing: the keys gathered before it are still
        // returned, and the log tells which kind of task was cut short.
        SKY_LOG("skydef: the keys of a %s task stop early: %s",
                weapons.FlagToString(CWeaponFactory::TaskTypeCategory, static_cast<uint64_t>(type)).c_str(),
                error.what());
    }
    return keys.values;
}

// Reals are cut to six significant digits, so a float 0.1 that widened to 0.10000000149 prints as
// 0.1, and 1.0 prints as 1. Strings come without quotes, and other types as their JSON text.
std::string KeyValueText(const json_spirit::mValue& value)
{
    if (value.type() == json_spirit::real_type)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value.get_real());
        return text;
    }
    return value.type() == json_spirit::str_type ? value.get_str() : json_spirit::write(value);
}

// Each task by its address in the tree ([i,j,k]: child k of child j of top-level task i), each
// followed by its keys and values.
std::string DescribeTaskTree(CWeaponFactory& weapons, const SWeaponTaskNode& node)
{
    std::string text;
    // Only the children are printed, so the root handed in gets no line of its own. Recursion goes
    // depth first, parent before child, and the indent is the same at each depth: the address
    // alone shows the nesting, as a path of 0 then 2 prints as [0,2].
    for (const std::unique_ptr<SWeaponTaskNode>& child : node.Children)
    {
        std::string address;
        for (uint32_t index : child->Address.Path)
            address += (address.empty() ? "" : ",") + std::to_string(index);
        // A negative type is caught before the cast to unsigned, which would turn it into a huge
        // flag value.
        const std::string kind = child->TaskType < 0
                                     ? "none"
                                     : weapons.FlagToString(CWeaponFactory::TaskTypeCategory,
                                                            static_cast<uint64_t>(child->TaskType));
        text += "  task [" + address + "] " + kind + (child->Task ? "" : " (no task)") + "\n";
        // A node without a task has no keys to list, but its children are still walked below.
        if (child->Task)
            for (const auto& [key, value] : TaskKeyValues(weapons, *child->Task, child->TaskType))
                text += "    " + key + " " + KeyValueText(value) + "\n";
        text += DescribeTaskTree(weapons, *child);
    }
    return text;
}

// The weapon as the game's weapon factory reads it: distances scaled, the task tree addressed.
void PrintWeapon(SDefinitionWorld& world, const std::string& tower, size_t slot, const std::string& weapon,
                 std::FILE* out)
{
    CWeaponFactory& weapons = world.Weapons();
    // The factory's key is the tower's name, a slash, the weapon's name and the extension. A
    // weapon that is not found, or has no prototype, gets a "missing" line and the tower's listing
    // goes on, so the exit status does not change.
    const SWeaponInfo* info = weapons.GetInfo(tower + "/" + weapon + CWeaponFactory::Extension);
    if (!info || !info->Prototype)
    {
        std::fprintf(out, "slot %zu %s missing\n", slot, weapon.c_str());
        return;
    }
    const SWeaponSettings& settings = info->Prototype->Settings;
    std::fprintf(out, "slot %zu %s type %s range %.1f cooldown %.2f fire_delay %.2f\n", slot, weapon.c_str(),
                 weapons.FlagToString(0, settings.WeaponType).c_str(), settings.TargetRange,
                 settings.CooldownTime, settings.FireDelayTime);
    std::fputs(DescribeTaskTree(weapons, *info->Tasks).c_str(), out);
}

// The tree the weapon's shots clone from; build makes it as the first shot would when it is not
// built yet, otherwise null then.
const SWeaponTaskNode* UpgradedTreeOf(CWeaponFactory& weapons, const CWeapon& weapon, bool build)
{
    // Trees are kept on the weapon's definition, keyed by the weapon's two upgrade levels. Without
    // build this is a plain lookup and leaves the definition as it is. A weapon that has no
    // definition gives null.
    SWeaponInfo* definition = weapon.GetDefinition();
    if (!definition)
        return nullptr;
    if (build)
        weapons.CreateWeaponTasks(weapon);
    return definition->UpgradedTrees.Find(static_cast<uint32_t>(weapon.UpgradeLevels[0]),
                                          static_cast<uint32_t>(weapon.UpgradeLevels[1]));
}

// The tower built with its upgrades up to the pair: its levels, then each weapon with its
// upgraded values and tree.
void PrintUpgradedWeapons(SDefinitionWorld& world, STowerInfo* info, const std::array<uint32_t, 2>& pair,
                          std::FILE* out)
{
    CWeaponFactory& weapons = world.Weapons();
    // The tower is owned here and dies on return; the weapon pointers below are borrowed from it.
    // The line after prints the pair asked for beside the levels the tower reports, so a
    // difference between them is visible.
    const std::unique_ptr<CBaseTower> tower = world.Towers().BuildUpgradedTower(info, pair[0], pair[1]);
    std::fprintf(out, "upgrades %u/%u levels %d/%d\n", pair[0], pair[1], tower->GetUpgradeLevel(0),
                 tower->GetUpgradeLevel(1));
    for (size_t slot = 0; slot < tower->GetWeaponSlotCount(); ++slot)
    {
        const CWeapon* weapon = tower->GetWeaponSlot(slot)->GetWeapon();
        // An empty slot prints nothing, but the numbering still counts it, so printed slot numbers
        // may have gaps.
        if (!weapon)
            continue;
        const SWeaponSettings& settings = weapon->Settings;
        // These are the weapon's own settings after the upgrades, not the prototype's. The two
        // task_upgrades numbers are the levels that pick the tree in UpgradedTreeOf.
        std::fprintf(out, "slot %zu type %s range %.1f cooldown %.2f fire_delay %.2f task_upgrades %d/%d\n",
                     slot, weapons.FlagToString(0, settings.WeaponType).c_str(), settings.TargetRange,
                     settings.CooldownTime, settings.FireDelayTime, weapon->UpgradeLevels[0],
                     weapon->UpgradeLevels[1]);
        if (const SWeaponTaskNode* tree = UpgradedTreeOf(weapons, *weapon, true))
            std::fputs(DescribeTaskTree(weapons, *tree).c_str(), out);
    }
}

// FNV-1a, 64 bits.
uint64_t TreeTextHash(const std::string& text)
{
    // Starts from the offset basis, which is also the result for empty text. Each byte is XORed in
    // before the multiplication, and the product wraps modulo 2^64, which unsigned arithmetic
    // defines. Reading the characters as unsigned keeps bytes from 0x80 up from being
    // sign-extended.
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// Per cached type, pair and weapon slot, a hash of the slot's upgraded tree ("none" when it is
// not built): after a caching run, or (lazy) with each tree built as a first shot builds it.
int PrintWeaponCache(SDefinitionWorld& world, bool lazy, std::FILE* out)
{
    CTowerFactory& towers = world.Towers();
    CWeaponFactory& weapons = world.Weapons();
    // The trees are looked up only after the wait, when the caching run has finished. The lookups
    // below then build nothing themselves, so a tree the run did not make shows as "none".
    if (!lazy)
    {
        towers.StartWeaponCaching();
        towers.WaitForWeaponCaching();
    }
    // Both ends of the range are included, and a type is the single bit at its index: index 3 is
    // type 8.
    for (uint32_t index = CTowerFactory::FirstCachedIndex; index <= CTowerFactory::LastCachedIndex; ++index)
    {
        const uint64_t type = uint64_t{1} << index;
        STowerInfo* info = towers.GetTowerInfo(type);
        // A type without a definition ends this loop at once and prints no lines.
        for (uint32_t a = 0; info && a <= CTowerFactory::TopCachedLevel; ++a)
            for (uint32_t b = 0; b <= CTowerFactory::TopCachedLevel; ++b)
            {
                // A pair that is not cached leaves the tower null, which stops the slot loop
                // before its first step.
                const std::unique_ptr<CBaseTower> tower =
                    CTowerFactory::IsCachedPair(a, b) ? towers.BuildUpgradedTower(info, a, b) : nullptr;
                for (size_t slot = 0; tower && slot < tower->GetWeaponSlotCount(); ++slot)
                    if (const CWeapon* weapon = tower->GetWeaponSlot(slot)->GetWeapon())
                    {
                        const SWeaponTaskNode* tree = UpgradedTreeOf(weapons, *weapon, lazy);
                        // Room for 16 hex digits and the terminator; the text stays "none" unless
                        // a tree is found.
                        char hash[24] = "none";
                        // The hash covers the printed form: addresses, kinds, keys and values. Two
                        // trees that print alike hash alike, so a change in a real beyond its
                        // sixth significant digit does not show.
                        if (tree)
                            std::snprintf(hash, sizeof hash, "%016llx",
                                          static_cast<unsigned long long>(
                                              TreeTextHash(DescribeTaskTree(weapons, *tree))));
                        std::fprintf(out, "cache %s %u/%u slot %zu %s\n", NameOfBit(TowerType::Names, type),
                                     a, b, slot, hash);
                    }
            }
    }
    return 0;
}

// Joins the allowed surfaces with plus signs, then adds the footprint. Land and water with a
// radius of 20 give "land+water radius 20.0"; no surface and a 30 by 40 rectangle give "nowhere
// rect 30.0x40.0".
std::string Placement(const STowerProperties& p)
{
    std::string where;
    for (const auto& [allowed, name] :
         {std::pair{p.CanBePlacedOnLand, "land"}, std::pair{p.CanBePlacedInWater, "water"},
          std::pair{p.CanBePlacedOnPath, "path"}})
        if (allowed)
            where += (where.empty() ? "" : "+") + std::string(name);
    char size[64];
    if (p.UseRadiusPlacement)
        std::snprintf(size, sizeof size, " radius %.1f", p.PlacementRadius);
    else
        std::snprintf(size, sizeof size, " rect %.1fx%.1f", p.PlacementW, p.PlacementH);
    return (where.empty() ? "nowhere" : where) + size;
}

int PrintTower(SDefinitionWorld& world, const std::string& name,
               const std::optional<std::array<uint32_t, 2>>& pair, std::FILE* out)
{
    // An unknown name gives no bit, and the factory is then not asked. Both failures share one
    // message on stderr, which keeps the output stream free of anything but definitions.
    const uint64_t type = BitOfName(TowerType::Names, name);
    STowerInfo* info = type ? world.Towers().GetTowerInfo(type) : nullptr;
    if (!info)
    {
        std::fprintf(stderr, "skydef: %s has no tower definition\n", name.c_str());
        return 1;
    }
    const CBaseTower& prototype = *info->Prototype;
    const STowerProperties& p = prototype.m_Properties;
    const char* mode = NameOfBit(TargetMode::Names, p.TargetMode);
    std::fprintf(out, "tower %s\n", name.c_str());
    std::fprintf(out, "price %u\nrank %u\npops %u\n", info->BaseCost, info->RankToUnlock, info->PopsToUnlock);
    std::fprintf(out, "placement %s\n", Placement(p).c_str());
    std::fprintf(out, "mode %s\n", mode ? mode : "none");
    std::fprintf(out, "camo %s\n", p.CanTargetCamo ? "yes" : "no");
    // Levels are counted from the upgrade names and prices come from a list of their own, so the
    // two can be compared in the output.
    for (size_t path = 0; path < 2; ++path)
        std::fprintf(out, "path %c levels %zu prices %s\n", path == 0 ? 'A' : 'B',
                     info->UpgradeNames[path].size(), JoinNames(info->UpgradePrices[path]).c_str());
    std::fprintf(out, "slots %zu\n", info->DefaultWeapons.size());
    // With a pair the weapons come from a built tower and show upgraded values; without one each
    // default weapon is read by name. Slots with an empty name are skipped but keep their number.
    if (pair)
        PrintUpgradedWeapons(world, info, *pair, out);
    else
        for (size_t slot = 0; slot < info->DefaultWeapons.size(); ++slot)
            if (!info->DefaultWeapons[slot].empty())
                PrintWeapon(world, name, slot, info->DefaultWeapons[slot], out);
    const std::string& stop = world.Towers().GetStopKey();
    std::fprintf(out, "stop %s\n", stop.empty() ? "none" : stop.c_str());
    return 0;
}

// Every announcement a check makes, in the order it makes them.
struct SUnlockListener : CObserver<CTowerUnlockedEvent>,
                         CObserver<CTowerLeveledUpEvent>,
                         CObserver<CTipPopupEvent>
{
    // Subscribe exists once per observed event type, so each call names its base class; an
    // unqualified call would be ambiguous. The stream is set before the first subscription, so a
    // handler finds it ready.
    SUnlockListener(CEventManager& events, std::FILE* out) : Out(out)
    {
        CObserver<CTowerUnlockedEvent>::Subscribe(&events);
        CObserver<CTowerLeveledUpEvent>::Subscribe(&events);
        CObserver<CTipPopupEvent>::Subscribe(&events);
    }
    void HandleEvent(CTowerUnlockedEvent* e) override { Print("unlock", e->TowerType, e->Path, e->Level); }
    void HandleEvent(CTowerLeveledUpEvent* e) override { Print("levelup", e->TowerType, e->Path, e->Level); }
    void HandleEvent(CTipPopupEvent* e) override { std::fprintf(Out, "tip %u\n", e->TipValue); }
    void Print(const char* what, uint64_t type, int32_t path, int32_t level)
    {
        // A type without a name prints as "?", since a null must not reach the format.
        const char* name = NameOfBit(TowerType::Names, type);
        std::fprintf(Out, "%s %s path %d level %d\n", what, name ? name : "?", path, level);
    }
    std::FILE* Out;
};

int PrintUnlocks(SDefinitionWorld& world, uint32_t rank, std::FILE* out)
{
    // The rank goes both into the profile and into the check, so the two agree. The listener has
    // to subscribe before the check runs to see its announcements, and as a local it is destroyed
    // before the world it listens to.
    world.registry->m_pPlayerProfile->Rank = static_cast<int32_t>(rank);
    SUnlockListener listener(world.events, out);
    world.Towers().CheckTowerUnlocks(rank);
    return 0;
}
// "A/B": two levels 0-4.
bool ParseUpgradePair(const std::string& text, std::array<uint32_t, 2>& pair)
{
    // Accepts "2/3" and refuses "2", "/3", "2/", "2/3x" and "5/0". The number parser takes no
    // spaces or signs, and the end is tested before the slash is read. On failure the pair may
    // already hold a first value, so callers must go by the result.
    const char* end = text.data() + text.size();
    auto [slash, first] = std::from_chars(text.data(), end, pair[0]);
    if (first != std::errc() || slash == end || *slash != '/')
        return false;
    auto [last, second] = std::from_chars(slash + 1, end, pair[1]);
    return second == std::errc() && last == end && pair[0] <= CTowerFactory::TopCachedLevel &&
           pair[1] <= CTowerFactory::TopCachedLevel;
}
} // namespace

bool ParseSkyDefArguments(const std::vector<std::string>& arguments, SSkyDefOptions& options,
                          std::string& error)
{
    // Plain words are gathered and judged after the loop, so options may stand before or after the
    // command. On failure the options may be partly filled.
    std::vector<std::string> words;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        const bool takesValue = argument == "--asset-root" || argument == "--rank" || argument == "--pair";
        // This check covers the three options that step to the next argument below, so those steps
        // stay in range. The comma in the return sets the reason and yields false.
        if (takesValue && i + 1 >= arguments.size())
            return error = argument + " needs a value", false;
        if (argument == "--asset-root")
            options.AssetRoot = arguments[++i];
        else if (argument == "--rank")
        {
            const std::string& text = arguments[++i];
            const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), options.Rank);
            // The whole text must be used up: "12x" stops at the x and is refused. So are "-1", as
            // the rank is unsigned, and a number too large for it.
            if (status != std::errc() || end != text.data() + text.size())
                return error = "--rank needs a whole number, not \"" + text + "\"", false;
        }
        else if (argument == "--pair")
        {
            // The pair is created zeroed and then filled in place, so it is set even when parsing
            // fails. The index has already moved on, so the message quotes the value and not the
            // option.
            if (!ParseUpgradePair(arguments[++i], options.Pair.emplace()))
                return error = "--pair needs two levels 0-4 as A/B, not \"" + arguments[i] + "\"", false;
        }
        else if (argument == "--lazy")
            options.Lazy = true;
        else if (argument.rfind("--", 0) == 0)
            return error = "unknown option " + argument, false;
        else
            words.push_back(argument);
    }
    // "tower" without a name falls through to the error, as one word is enough only for the other
    // two commands. With no words the size test decides before the first word is touched.
    if (words.size() == 2 && words[0] == "tower")
        options.Tower = words[1];
    else if (words.size() != 1 || (words[0] != "unlocks" && words[0] != "cache"))
        return error = "give \"tower NAME\", \"unlocks --rank R\" or \"cache\"", false;
    options.Command = words[0];
    return true;
}

int RunSkyDef(const SSkyDefOptions& options, std::FILE* out)
{
    // Each run gets a fresh world. A command other than "tower" or "cache" falls through to the
    // unlock check, which relies on the parser having refused unknown ones.
    SDefinitionWorld world(options.AssetRoot);
    if (options.Command == "tower")
        return PrintTower(world, options.Tower, options.Pair, out);
    if (options.Command == "cache")
        return PrintWeaponCache(world, options.Lazy, out);
    return PrintUnlocks(world, options.Rank, out);
}
