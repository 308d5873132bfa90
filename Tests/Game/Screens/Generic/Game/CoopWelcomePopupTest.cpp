#include "Game/Screens/Generic/Game/CoopWelcomePopup.h"

#include "Game/Factories/GameRuleFactory.h"
#include "Game/Profile/TrackKeys.h"
#include "Game/Screens/InGamePopupData.h"
#include "Graphics/Objects/TextObject.h"
#include "Game/Managers/SpecialsManager.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <string>
#include <vector>

namespace
{
// The welcome popup over a game whose mode pays the reward a test writes.
class CoopWelcomeTest : public EndOfGameTest
{
protected:
    CoopWelcomeTest()
    {
        p.registry.m_pFontManager = &fonts;
        CSpecialsManager::GetInstance()->ClearSpecials();
        packet.mapName = "w";
        packet.modeFiles = {"Maps/w.mode"};
        record.m_LocalPlayerName = "ME";
        record.m_PartnerName = "YOU";
    }
    ~CoopWelcomeTest() override { p.registry.m_pFontManager = nullptr; }

    void PayReward(uint32_t reward)
    {
        p.t.folder.Write(TestFileIO::AssetFolder() + CGameRuleFactory::FolderName + "Maps/w.mode",
                         R"({"Rules":{"Reward":{"ZedezoMoney":)" + std::to_string(reward) + "}}}");
    }
    CCoopWelcomePopup* OpenWelcome()
    {
        SCoopWelcomePopup data;
        data.Packet = &packet;
        auto* popup = Open(new CCoopWelcomePopup(&p.registry), &data);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    // The texts of the popup's main layer with their group's x, left to right as added.
    std::vector<std::pair<float, std::string>> Texts(const CCoopWelcomePopup& popup) const
    {
        std::vector<std::pair<float, std::string>> texts;
        for (const CBasePositionableObject& group : popup.GetMainLayer()->GetChildren())
            for (const CBasePositionableObject& child : group.GetChildren())
                if (auto* text = dynamic_cast<const CTextObject*>(&child))
                    texts.emplace_back(group.GetX(), text->GetText());
        return texts;
    }
    bool Shows(const CCoopWelcomePopup& popup, float x, const std::string& text) const
    {
        for (const auto& [at, shown] : Texts(popup))
            if (at == x && shown == text)
                return true;
        return false;
    }

    SGameScreenPacket packet;
};
} // namespace

// A co-op medal of the difficulty already won pays 0.4 of the reward, truncated; the amount is
// written with the language's separator.
TEST_F(CoopWelcomeTest, AWonMedalShowsTheSmallerReward)
{
    const struct
    {
        const char* name;
        uint32_t reward;
        int32_t difficulty;
        SMapProgress record;
        const char* amount;
    } cases[] = {
        {"gold at hard", 1000, 2, {.HasGold = true}, "$400"},
        {"no medal at hard", 1000, 2, {.HasBronze = true, .HasSilver = true}, "$1,000"},
        {"seven with the medal", 7, 0, {.HasBronze = true}, "$2"},
        {"impoppable", 1000, 3, {.HasZarodazeze = true}, "$400"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PayReward(c.reward);
        packet.difficulty = c.difficulty;
        p.Profile().GetOrCreateMapProgress(GetCoopTrackName("w")) = c.record;
        CCoopWelcomePopup* popup = OpenWelcome();
        EXPECT_TRUE(Shows(*popup, 0.0f, StringHelper::Format(loc.GetText(219), std::string(c.amount))));
        popup->BackButtonPressed();
        EXPECT_TRUE(RunUntilGone(*parent, CCoopWelcomePopup::ScreenName));
    }
}

// A difficulty outside 0 to 3 is logged and pays the whole reward; a map never played in co-op
// pays it too.
TEST_F(CoopWelcomeTest, AnUnknownDifficultyShowsTheWholeReward)
{
    PayReward(1000);
    p.Profile().GetOrCreateMapProgress(GetCoopTrackName("w")) = {.HasGold = true};
    packet.difficulty = 9;
    CCoopWelcomePopup welcome(&p.registry);
    EXPECT_EQ(welcome.GetShownReward(packet), 1000u);
    EXPECT_TRUE(log.Contains("Unknown game difficulty: 9"));
    packet.difficulty = 2;
    packet.mapName = "never_played";
    EXPECT_EQ(welcome.GetShownReward(packet), 1000u);
}

// Both devices show the host on the left: the joiner's left name is the partner's.
TEST_F(CoopWelcomeTest, TheHostStandsOnTheLeft)
{
    PayReward(10);
    for (int32_t side : {0, 1})
    {
        SCOPED_TRACE(side);
        packet.localPlayerIndex = side;
        CCoopWelcomePopup* popup = OpenWelcome();
        EXPECT_TRUE(Shows(*popup, -120.0f, side == 0 ? "ME" : "YOU"));
        EXPECT_TRUE(Shows(*popup, 120.0f, side == 0 ? "YOU" : "ME"));
        Press(*popup, popup->GetOkButton());
        EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
        EXPECT_TRUE(RunUntilGone(*parent, CCoopWelcomePopup::ScreenName));
    }
}

// A tap on "OK" closes the popup.
TEST_F(CoopWelcomeTest, ATapOnOkClosesIt)
{
    PayReward(10);
    CCoopWelcomePopup* popup = OpenWelcome();
    Frame();
    const std::optional<CVec2> centre = popup->GetOkButton()->GetScreenCentre();
    ASSERT_TRUE(centre.has_value());
    Tap(*centre);
    Frame();
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}
