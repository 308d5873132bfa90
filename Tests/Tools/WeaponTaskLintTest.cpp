/*
 * Gives the weapon task checks one weapon or upgrade file at a time and compares the complete list
 * of issues. TaskIssues builds the surroundings that the text under test can refer to, two
 * compound files and two sheets, and returns "path: message" lines. The tests are tables of file,
 * text and expected lines, where an empty list means that the text has to pass.
 */
#include "skylint/WeaponTaskLint.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// The file path is relative to the pack and decides which kind the text is: a .weapon file holds
// "Tasks" directly, a .upgrades file holds them as steps under "TaskUpgrade".
std::vector<std::string> TaskIssues(const std::string& file, const std::string& text)
{
    TempFolder root;
    // The compounds lie in different folders so that the tests can tell a bare name, looked up in
    // WeaponSprites, from a full path, which is taken as written. Aura.json exists under
    // TowerSprites and not under WeaponSprites.
    root.Write("Assets/JSON/WeaponSprites/Explosion.json", "{}");
    root.Write("Assets/JSON/TowerSprites/aura.json", "{}");
    root.Write(file, text);
    // "slug" is a real frame, but of another sheet, which lets a row show that a task picture has
    // to be in 'InGame'.
    const CSkyLint::SheetIndex sheets = {{"InGame", {"pin", "shell"}}, {"in_game_hud", {"slug"}}};
    std::vector<SLintIssue> issues;
    CheckWeaponTasks(root.Path(), sheets, issues);
    std::vector<std::string> messages;
    for (const SLintIssue& issue : issues)
        messages.push_back(issue.path + ": " + issue.message);
    return messages;
}
} // namespace

TEST(WeaponTaskLintTest, TaskPicturesMustExist)
{
    const std::string weapon = "Assets/JSON/WeaponDefinitions/BombTower/BombTower.weapon";
    const std::string upgrades = "Assets/JSON/UpgradeDefinitions/BombTower.upgrades";
    // Several rows put the picture in a task within a task, as "pop" in an Effect inside a
    // MultiFire, so the check has to go down the tree. The upgrade row has its wrong name in an
    // "Adjust" step.
    const struct
    {
        std::string file;
        std::string text;
        // Complete lines with the path in front, compared exactly, so one issue too many fails as
        // well.
        std::vector<std::string> expected;
    } cases[] = {
        {weapon,
         R"({"Tasks": [{"Type": "Projectile", "GraphicName": "shell", "Tasks": [
            {"Type": "Effect", "SpriteFile": "Explosion.json"},
            {"Type": "Effect", "SpriteFile": "Assets/JSON/TowerSprites/aura.json"},
            {"Type": "Effect", "Graphic": "pin"}]}]})",
         {}},
        {weapon,
         R"({"Tasks": [{"Type": "Projectile", "GraphicName": "slug"}]})",
         {weapon + ": \"GraphicName\" \"slug\" is not a frame of sheet 'InGame'"}},
        {weapon,
         R"({"Tasks": [{"Type": "MultiFire", "Tasks": [{"Type": "Effect", "Graphic": "pop"}]}]})",
         {weapon + ": \"Graphic\" \"pop\" is not a frame of sheet 'InGame'"}},
        {weapon,
         R"({"Tasks": [{"Type": "Effect", "SpriteFile": "Explosoin.json"}]})",
         {weapon + ": \"SpriteFile\" \"Explosoin.json\": compound Assets/JSON/WeaponSprites/Explosoin.json "
                   "does not exist"}},
        {weapon,
         R"({"Tasks": [{"Type": "Effect", "SpriteFile": "Assets/JSON/WeaponSprites/aura.json"}]})",
         {weapon + ": \"SpriteFile\" \"Assets/JSON/WeaponSprites/aura.json\": compound "
                   "Assets/JSON/WeaponSprites/aura.json does not exist"}},
        {upgrades,
         R"({"Upgrades": [{"Name": "BombTower_B3", "WeaponUpgrade": {"TaskUpgrade": [
            {"Operation": "SelectByType", "Type": "Projectile"}, {"Operation": "Adjust", "GraphicName": "shel"}]}}]})",
         {upgrades + ": \"GraphicName\" \"shel\" is not a frame of sheet 'InGame'"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TaskIssues(c.file, c.text), c.expected);
    }
}

TEST(WeaponTaskLintTest, AShredNeedsARateOfZeroOrMore)
{
    const std::string weapon = "Assets/JSON/WeaponDefinitions/Puffetchipper/Puffetchipper.weapon";
    const std::string upgrades = "Assets/JSON/UpgradeDefinitions/Puffetchipper.upgrades";
    const std::string refused = "a \"ShredPuffet\" task needs a \"DamageRate\" of 0 or more";
    // The rate 0.5 passes and -1 is refused. The third row gives "Status" as a list and has no
    // rate at all, which is refused too. The upgrade row has two steps, an "Adjust" without a rate
    // and a "Replace" with -0.5, and expects a single issue.
    const struct
    {
        std::string file;
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        {weapon, R"({"Tasks": [{"Type": "StatusEffect", "Status": "ShredPuffet", "DamageRate": 0.5}]})", {}},
        {weapon,
         R"({"Tasks": [{"Type": "StatusEffect", "Status": "ShredPuffet", "DamageRate": -1}]})",
         {weapon + ": " + refused}},
        {weapon,
         R"({"Tasks": [{"Type": "StatusEffect", "Status": ["ShredPuffet"]}]})",
         {weapon + ": " + refused}},
        {upgrades,
         R"({"Upgrades": [{"Name": "A1", "WeaponUpgrade": {"TaskUpgrade": [
            {"Operation": "Adjust", "Status": "ShredPuffet"}, {"Operation": "Replace", "Status": "ShredPuffet",
            "DamageRate": -0.5}]}}]})",
         {upgrades + ": " + refused}},
    };
    for (const auto& c : cases)
    {
        // The text is the trace, as two of the rows expect the very same message.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TaskIssues(c.file, c.text), c.expected);
    }
}
