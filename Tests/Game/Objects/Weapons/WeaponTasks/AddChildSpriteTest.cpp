/*
 * Checks a weapon task that hangs a compound sprite on its tower, from its JSON definition to the
 * moment it fires. The fixture adds a weapon whose one task names a sprite, has the factory build
 * that task and hands it over unfired. A test must then give the task a tower before FireAt if
 * anything is to be attached. Both tests also require that one call to end the task, whether or
 * not a sprite was attached.
 */
#include "Game/Objects/Weapons/WeaponTasks/Effects/AddChildSpriteTask.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Support/LogCapture.h"
#include "Support/ShippedUi.h"
#include "Tests/Game/Objects/Weapons/WeaponWorld.h"

#include <gtest/gtest.h>

namespace
{
// Decorations read from weapon definitions against the shipped tower sprites.
class AddChildSpriteTest : public WeaponWorld
{
protected:
    AddChildSpriteTest()
    {
        registry->m_pTextureManager = ui.Textures();
        factory.AssignServices(registry.get(), ui.Textures(), ui.services.app.m_pFileIO);
    }

    // The weapon's task as its definition made it (the template every firing clones).
    std::unique_ptr<CWeaponTask> MakeTask(const std::string& spriteName)
    {
        CWeapon& weapon =
            AddWeapon("", R"([{"Type": "AddChildSprite", "SpriteName": ")" + spriteName + R"("}])");
        std::vector<std::unique_ptr<CWeaponTask>> made = factory.CreateWeaponTasks(weapon);
        EXPECT_EQ(made.size(), 1u);
        return made.empty() ? nullptr : std::move(made.front());
    }

    ShippedUi ui;
};
} // namespace

TEST_F(AddChildSpriteTest, AClonedTaskHangsItsOwnDecorationOnTheTowerAndEnds)
{
    std::unique_ptr<CWeaponTask> made = MakeTask("bananafarm_0.json");
    auto* source = dynamic_cast<CAddChildSprite*>(made.get());
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->GetDecoration(), nullptr);
    std::unique_ptr<CWeaponTask> clone = source->Clone();
    auto& fired = dynamic_cast<CAddChildSprite&>(*clone);
    // The pointer is taken before firing because the tower holds the decoration afterwards, and
    // its entry is compared with this one.
    CCompoundSprite* own = fired.GetDecoration();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, source->GetDecoration());
    fired.SetTower(&tower);
    fired.FireAt(nullptr, CVec2(), CVec2(1.0f, 0.0f));
    EXPECT_TRUE(fired.IsTerminated());
    ASSERT_EQ(tower.GetDecorations().size(), 1u);
    EXPECT_EQ(tower.GetDecorations().front().get(), own);
    EXPECT_EQ(own->GetParent(), &tower) << "it moves and draws with the tower";
    EXPECT_NE(source->GetDecoration(), nullptr) << "the definition keeps its own";
}

TEST_F(AddChildSpriteTest, WithoutATowerOrADecorationNothingIsAttachedButTheTaskEnds)
{
    LogCapture log;
    // The causes are kept apart: the first row has a loadable sprite but no tower, the other two a
    // tower but a name that yields no sprite.
    const struct
    {
        std::string spriteName;
        bool withTower;
    } cases[] = {{"bananafarm_0.json", false}, {"missing.json", true}, {"../Textures/x.json", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.spriteName);
        std::unique_ptr<CWeaponTask> task = MakeTask(c.spriteName);
        ASSERT_NE(task, nullptr);
        if (c.withTower)
            task->SetTower(&tower);
        task->FireAt(nullptr, CVec2(), CVec2(1.0f, 0.0f));
        EXPECT_TRUE(task->IsTerminated());
        EXPECT_TRUE(tower.GetDecorations().empty());
    }
    EXPECT_TRUE(log.Contains("missing.json was not found"));
    EXPECT_TRUE(log.Contains("is not a file name"));
}
