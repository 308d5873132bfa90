/*
 * Checks the vocabularies that turn names into numbers and back. Each owner registers numbered
 * categories with a convertor, and a category is one of two kinds: in a bit category the name at
 * position n stands for 1 << n, in an index category for n itself. The expected counts and values
 * pin the order of the names, so inserting or moving one tends to show up here.
 */
#include "Game/Factories/Vocabulary/MapVocabulary.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{
template <size_t N> bool NamesAreUnique(const char* const (&names)[N])
{
    return std::set<std::string>(names, names + N).size() == N;
}
} // namespace

TEST(Vocabularies, EveryCategoryOfEveryOwner)
{
    CFlagStringConvertor tower, weapon, puffet, ability, map;
    RegisterTowerCategories(tower);
    RegisterWeaponCategories(weapon);
    RegisterPuffetCategories(puffet);
    RegisterPuffetAbilityCategories(ability);
    RegisterMapEffectCategories(map);
    for (const CFlagStringConvertor* convertor : {&tower, &weapon, &puffet, &ability, &map})
        EXPECT_TRUE(convertor->ValidateState());

    struct Count
    {
        const CFlagStringConvertor* convertor;
        uint32_t category;
        size_t names;
        int32_t kind;
    };
    const int32_t bits = CFlagStringConvertor::CATEGORY_BITS, index = CFlagStringConvertor::CATEGORY_INDEX;
    // Columns are the convertor, the category number, how many names it has and its kind. 204
    // weapon names cannot each have a bit of a 64-bit value, so that category has to be an index
    // one; 60 tower names still fit.
    const Count counts[] = {
        {&tower, 0, 60, bits},   {&tower, 1, 11, bits},  {&tower, 2, 1, bits},     {&tower, 3, 6, bits},
        {&tower, 4, 60, bits},   {&tower, 5, 60, bits},  {&weapon, 0, 204, index}, {&weapon, 1, 8, bits},
        {&weapon, 2, 35, index}, {&weapon, 3, 3, bits},  {&weapon, 4, 4, bits},    {&weapon, 5, 9, bits},
        {&weapon, 6, 4, bits},   {&weapon, 7, 3, bits},  {&weapon, 8, 7, bits},    {&puffet, 0, 20, bits},
        {&puffet, 1, 29, bits},  {&puffet, 2, 4, bits},  {&puffet, 3, 3, bits},    {&puffet, 4, 4, bits},
        {&ability, 0, 20, bits}, {&ability, 4, 4, bits}, {&map, 0, 3, bits}};
    for (const Count& c : counts)
    {
        const CFlagStringConvertor::tCategory* category = c.convertor->GetCategoryPtr(c.category);
        ASSERT_NE(category, nullptr) << c.category;
        EXPECT_EQ(category->Names.size(), c.names) << c.category;
        EXPECT_EQ(category->Kind, c.kind) << c.category;
    }
    // Category numbers may have gaps: abilities use 0 and 4, and 1 answers null.
    EXPECT_EQ(ability.GetCategoryPtr(1), nullptr);
}

TEST(Vocabularies, NamesAndValues)
{
    CFlagStringConvertor tower, weapon, puffet;
    RegisterTowerCategories(tower);
    RegisterWeaponCategories(weapon);
    RegisterPuffetCategories(puffet);

    // ZodaZuzeve is at position 1, so 1 << 1 = 2. Look-ups respect case and answer 0 when nothing
    // matches.
    EXPECT_EQ(tower.GetFlagFromString(0, "ZodaZuzeve"), 2u);
    EXPECT_EQ(tower.GetFlagFromString(0, "zodazuzeve"), 0u);
    EXPECT_EQ(tower.FlagToString(0, 2), "ZodaZuzeve");
    // 6 is 4 | 2, two towers at once; the convertor names the higher one here, whereas NameOfBit
    // below answers null for the same value.
    EXPECT_EQ(tower.FlagToString(0, 6), "TackTower");
    EXPECT_EQ(tower.FlagToString(0, TowerType::GameDummy), "GameDummy");
    EXPECT_EQ(TowerType::GameDummy, uint64_t(1) << 59);
    // Submerge is the last of 11 names, 1 << 10, and Pursuit the last of 6, 1 << 5, so a name
    // added or lost before them would change the value.
    EXPECT_EQ(tower.GetFlagFromString(1, "Submerge"), 1024u);
    EXPECT_EQ(tower.GetFlagFromString(3, "Pursuit"), 32u);
    // The same lookups straight on a name table, for code without a convertor.
    EXPECT_STREQ(NameOfBit(TowerType::Names, TowerType::GameDummy), "GameDummy");
    EXPECT_EQ(NameOfBit(TowerType::Names, 0), nullptr);
    EXPECT_EQ(NameOfBit(TowerType::Names, 6), nullptr);
    EXPECT_EQ(NameOfBit(TowerType::Names, uint64_t(1) << 63), nullptr);
    EXPECT_EQ(BitOfName(TowerType::Names, "TackTower"), 4u);
    EXPECT_EQ(BitOfName(TowerType::Names, "FutureTower"), 0u);

    EXPECT_EQ(weapon.FlagToString(0, 203), "BossWeaken");
    // 204 names have indexes 0 to 203, so 204 is the first one out of range.
    EXPECT_EQ(weapon.FlagToString(0, 204), "INVALID");
    EXPECT_EQ(weapon.FlagToString(0, 0x80000000u), "INVALID");
    EXPECT_EQ(weapon.GetFlagFromString(0, "TestWeapon"), 0u);
    EXPECT_EQ(weapon.GetFlagFromString(2, "TowerBoost"), uint64_t(TaskType::TowerBoost));
    EXPECT_EQ(TaskType::TowerBoost, 34u);
    EXPECT_EQ(weapon.GetFlagFromString(1, "Foam"), 128u);
    EXPECT_EQ(weapon.GetFlagFromString(8, "RemoveOnLastApply"), 64u);
    // The two lists order these two differently.
    EXPECT_EQ(WeaponType::RoadSpikes, 18u);
    EXPECT_EQ(WeaponType::HeliPilot, 19u);
    EXPECT_EQ(TowerType::Index::HeliPilot, 18u);
    EXPECT_EQ(TowerType::Index::RoadSpikes, 19u);

    EXPECT_EQ(puffet.GetFlagFromString(1, "DamageMultiplier"), uint64_t(1) << 28);
    EXPECT_EQ(puffet.GetFlagFromString(1, "Camo"), 0x400u);
    EXPECT_EQ(puffet.GetFlagFromString(0, "Ceramic"), 0x800u);
    EXPECT_EQ(puffet.GetFlagFromString(0, "VAZI"), 0x2000u);
    EXPECT_EQ(puffet.GetFlagFromString(4, "ShieldAbility"), 8u);

    // A name look-up gives one value, so a name used twice in a table would leave its second
    // position unreachable by name.
    for (bool unique : {NamesAreUnique(TowerType::Names), NamesAreUnique(WeaponType::Names),
                        NamesAreUnique(TaskType::Names), NamesAreUnique(PuffetType::Names),
                        NamesAreUnique(StatusEffect::Names)})
        EXPECT_TRUE(unique);
}

TEST(Vocabularies, ProStatusAndCounterpartsFollowTheAgentPairs)
{
    CFlagStringConvertor tower;
    RegisterTowerCategories(tower);
    for (uint32_t i = 0; i < TowerType::Count; ++i)
    {
        // Positions 24 to 47 are agents in pairs, even for the plain one and odd for its Pro. So
        // 24 expects "NonPro" and counterpart 25, 25 expects "Pro" and 24, and 23 expects "NA" and
        // itself.
        const bool agent = i >= 24 && i <= 47;
        const std::string status = !agent ? "NA" : (i % 2 == 0 ? "NonPro" : "Pro");
        EXPECT_EQ(tower.FlagToString(4, uint64_t(1) << i), status) << i;
        const uint32_t counterpart = !agent ? i : (i % 2 == 0 ? i + 1 : i - 1);
        EXPECT_EQ(tower.FlagToString(5, uint64_t(1) << i), TowerType::Names[counterpart]) << i;
    }
    EXPECT_EQ(tower.GetFlagFromString(4, "NA"), 1u); // the first of the repeated names
    EXPECT_EQ(tower.FlagToString(5, TowerType::MeerkatSpy), "MeerkatSpyPro");
    EXPECT_EQ(tower.FlagToString(5, TowerType::WexmoorPro), "Wexmoor");
}

TEST(Vocabularies, ProVersionOfAgentsOnly)
{
    // A Pro tower gives itself, unlike the counterpart category, which leads back to the plain
    // one.
    EXPECT_EQ(TowerType::ProVersion(TowerType::MeerkatSpy), TowerType::MeerkatSpyPro);
    EXPECT_EQ(TowerType::ProVersion(TowerType::MeerkatSpyPro), TowerType::MeerkatSpyPro);
    EXPECT_EQ(TowerType::ProVersion(TowerType::Wexmoor), TowerType::WexmoorPro);
    // These cover towers outside the pairs, no bit at all, two agents together and a bit past the
    // last name.
    for (uint64_t notAgent : {uint64_t(TowerType::ZodaZuzeve), uint64_t(TowerType::WizardLord), uint64_t(0),
                              uint64_t(TowerType::MeerkatSpy | TowerType::Wexmoor), uint64_t(1) << 63})
        EXPECT_EQ(TowerType::ProVersion(notAgent), 0u) << notAgent;
}
