/*
 * Checks both ends of a popup's script data: good JSON becomes a typed packet with the same
 * values, and bad data makes the script parser fail with an exact message.
 */
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Game/Simulation/PlayerScript.h"
#include "Game/Simulation/ScriptedPopups.h"

#include <gtest/gtest.h>

#include <string>

// The chest popup's script data is the claimed reward, as the chest list writes it, and the claim
// flag; a key of the wrong type refuses the script at its step.
TEST(ScriptedChestPopup, TheDataBecomesTheClaimsPacketAndWrongTypesNameTheStep)
{
    json_spirit::mValue data;
    ASSERT_TRUE(json_spirit::read(
        R"({"reward": {"ZedezoMoney": 20, "Tokens": 1, "Agents": [{"Type": "BeeKeeper", "Amount": 2}]},
            "justClaimed": true})",
        data));
    const SScriptPopup* popup = FindScriptPopup("DailyRewardPopup");
    // Both the entry and its maker are needed, since MakeData is called through the pointer below.
    ASSERT_TRUE(popup && popup->MakeData);
    // An empty string is the answer for data that is accepted; otherwise it would hold the error.
    EXPECT_EQ(CheckScriptPopupData("DailyRewardPopup", data.get_obj()), "");
    const std::unique_ptr<IScreenData> packet = popup->MakeData(data.get_obj());
    // The packet comes back as the base type, so the cast also proves that the right kind was
    // made: it gives null for any other.
    const auto* claim = dynamic_cast<const SDailyRewardPopupData*>(packet.get());
    ASSERT_NE(claim, nullptr);
    EXPECT_TRUE(claim->justClaimed);
    EXPECT_EQ(claim->reward.ZedezoMoney, 20);
    EXPECT_EQ(claim->reward.Tokens, 1);
    // The list of agents becomes a map from tower type to amount, so the one entry reads as
    // BeeKeeper to 2.
    EXPECT_EQ(claim->reward.Agents, (std::map<uint64_t, int32_t>{{TowerType::BeeKeeper, 2}}));

    const struct
    {
        // Steps count from one: the first script has a valid wait ahead of the popup, so its error
        // names step 2.
        const char* text;
        const char* error;
    } cases[] = {
        {R"([{"wait": "frames", "frames": 1}, {"open_popup": "DailyRewardPopup", "data": {"reward": 20}}])",
         "step 2: the data key \"reward\" of DailyRewardPopup takes an object"},
        {R"([{"open_popup": "DailyRewardPopup", "data": {"justClaimed": "yes"}}])",
         "step 1: the data key \"justClaimed\" of DailyRewardPopup takes true or false"},
        {R"([{"open_popup": "DailyRewardPopup", "data": {"day": 3}}])",
         "step 1: DailyRewardPopup reads no data key \"day\""},
    };
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_FALSE(ParsePlayerScript(c.text, error));
        EXPECT_EQ(error, c.error);
    }
}
