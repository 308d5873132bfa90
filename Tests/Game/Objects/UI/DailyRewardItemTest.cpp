/*
 * Checks what a daily reward item builds from the contents of a reward: which icons, in which
 * order, with which amounts, scales, places and colours. Each test constructs items over the
 * registry and font of a content world, then reads the sprite and text back out of the icon nodes
 * through the helpers. The item is read straight after construction, so a change to the profile or
 * to the specials is made before the item that should show it is built. The specials manager is a
 * singleton shared by the whole process, and the world takes the money special out of it at the
 * end.
 */
#include "Game/Objects/UI/DailyRewardItem.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/SpecialsManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/ContentRegistryWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// The two parts found under one icon, borrowed from the tree: they dangle once the item's children
// are destroyed, and stay null where the icon has no such child.
struct RewardItemIcon
{
    const CSprite* sprite = nullptr;
    const CTextObject* text = nullptr;
};

// Sorts the direct children by dynamic type, text first. With two of a kind the later one wins,
// and deeper descendants are not looked at.
RewardItemIcon PartsOfRewardIcon(const CBasePositionableObject& node)
{
    RewardItemIcon parts;
    for (const CBasePositionableObject& child : node.GetChildren())
    {
        if (const auto* text = dynamic_cast<const CTextObject*>(&child))
            parts.text = text;
        else if (const auto* sprite = dynamic_cast<const CSprite*>(&child))
            parts.sprite = sprite;
    }
    return parts;
}

// Gives one entry per icon in the item's order, with an empty string for an icon without text, so
// the result is as long as the icon list.
std::vector<std::string> RewardIconTexts(const CDailyRewardItem& item)
{
    std::vector<std::string> texts;
    for (const CBasePositionableObject* icon : item.GetIcons())
    {
        const RewardItemIcon parts = PartsOfRewardIcon(*icon);
        texts.push_back(parts.text ? parts.text->GetText() : "");
    }
    return texts;
}

CGameRewardData ChestReward(int32_t money, int32_t tokens, int32_t multiplier = 1,
                            std::map<uint64_t, int32_t> agents = {})
{
    CGameRewardData reward;
    reward.ZedezoMoney = money;
    reward.Tokens = tokens;
    reward.MultiplyZedezoMoney_Multiplier = multiplier;
    // A multiplier of 3 comes with 2 hours, the default of 1 with none.
    reward.MultiplyZedezoMoney_Hours = multiplier > 1 ? 2 : 0;
    reward.Agents = std::move(agents);
    return reward;
}

struct RewardItemWorld : ContentRegistryWorld
{
    // The singleton outlives the world, so a special left behind would change the money amounts
    // that later tests expect.
    ~RewardItemWorld() { CSpecialsManager::GetInstance()->RemoveSpecial(CSpecialsManager::ZedezoMoneyModify); }
    std::shared_ptr<CFont> Font() { return fonts.GetFont("oetztype_30_black_stroke"); }
};
} // namespace

// One icon sits full size in the centre, two shrink to 0.7 and three to 0.6. A zero amount gets no
// icon and neither does a multiplier of 1, so the last case expects an empty item.
TEST(DailyRewardItem, LaysOutOneTwoOrThreeIconsWithTheirAmounts)
{
    RewardItemWorld world;
    struct SCase
    {
        const char* name;
        CGameRewardData reward;
        std::vector<std::string> texts;
        float scale;
        std::vector<CVec2> positions;
    } cases[] = {
        {"money", ChestReward(50, 0), {"$50"}, 1.0f, {{0, 0}}},
        {"money and tokens", ChestReward(20, 5), {"$20", "5"}, 0.7f, {{-10, -10}, {10, 10}}},
        {"money, tokens and an agent",
         ChestReward(20, 5, 1, {{TowerType::BeeKeeper, 2}}),
         {"$20", "5", "x2"},
         0.6f,
         {{0, -10}, {-15, 15}, {15, 15}}},
        {"a multiplier", ChestReward(0, 0, 3), {"x3"}, 1.0f, {{0, 0}}},
        {"a multiplier of 1", ChestReward(0, 0, 1), {}, 1.0f, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDailyRewardItem item(world.registry.get(), world.Font(), c.reward);
        EXPECT_EQ(RewardIconTexts(item), c.texts);
        // The loop indexes the icons by the expected count, so a wrong size has to stop the test
        // here.
        ASSERT_EQ(item.GetIcons().size(), c.positions.size());
        for (size_t k = 0; k < c.positions.size(); ++k)
        {
            EXPECT_EQ(item.GetIcons()[k]->GetXY(), c.positions[k]);
            EXPECT_EQ(item.GetIcons()[k]->GetScale().x, c.scale);
            const RewardItemIcon parts = PartsOfRewardIcon(*item.GetIcons()[k]);
            ASSERT_TRUE(parts.sprite && parts.text);
            EXPECT_EQ(parts.sprite->GetScale().x, 0.8f);
            EXPECT_EQ(parts.text->GetXY(), CVec2(-24, 24));
        }
        item.DestroyChildren();
    }
}

TEST(DailyRewardItem, MoneyShowsTheSpecialsRateAndColoursFollowThePart)
{
    RewardItemWorld world;
    SSpecial special;
    special.modifier = 2.0f;
    // Added before the item is built: 50 at a modifier of 2 shows as $100, while the single token
    // stays 1.
    CSpecialsManager::GetInstance()->AddSpecial(special, CSpecialsManager::ZedezoMoneyModify);
    CDailyRewardItem item(world.registry.get(), world.Font(), ChestReward(50, 1));
    ASSERT_EQ(RewardIconTexts(item), (std::vector<std::string>{"$100", "1"}));
    EXPECT_EQ(PartsOfRewardIcon(*item.GetIcons()[0]).text->GetTopColour(), CRGBA(94, 214, 0, 255));
    EXPECT_EQ(PartsOfRewardIcon(*item.GetIcons()[1]).text->GetTopColour(), CRGBA(255, 180, 0, 255));
    item.DestroyChildren();
}

TEST(DailyRewardItem, AnAgentShowsItsProAvatarOnceEarnedAndAnUnknownOneIsLeftOut)
{
    RewardItemWorld world;
    CTextureManager& textures = *world.registry->m_pTextureManager;
    const auto avatarOf = [&](const CDailyRewardItem& item)
    { return item.GetIcons().empty() ? nullptr : PartsOfRewardIcon(*item.GetIcons()[0]).sprite->GetSpriteInfo(); };
    const CGameRewardData squirrel = ChestReward(0, 0, 1, {{TowerType::AngrySquirrel, 1}});
    CDailyRewardItem plain(world.registry.get(), world.Font(), squirrel);
    EXPECT_EQ(avatarOf(plain), textures.GetSpriteInfoPtr("special_agent_hut_avatars_icons", "angrysquirrel_avatar"));
    plain.DestroyChildren();

    // The XP is keyed by the agent's name, the reward by its tower type. A second item is built
    // afterwards to show the new avatar.
    world.registry->m_pPlayerProfile->TowerXP["AngrySquirrel"] = 1.0e9f;
    CDailyRewardItem pro(world.registry.get(), world.Font(), squirrel);
    EXPECT_EQ(avatarOf(pro), textures.GetSpriteInfoPtr("special_agent_hut_avatars_icons", "angrysquirrelpro_avatar"));
    pro.DestroyChildren();

    // The capture starts before the item exists, as the message is expected while the item is
    // being built.
    LogCapture log;
    CDailyRewardItem unknown(world.registry.get(), world.Font(), ChestReward(0, 0, 1, {{TowerType::TestTower, 1}}));
    EXPECT_TRUE(unknown.GetIcons().empty());
    EXPECT_TRUE(log.Contains("agent not found for daily reward display!"));
}
