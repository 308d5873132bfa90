#include "Game/Screens/Generic/Menu/CoopQuickMatchScreen.h"

#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/Spinner.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"
#include "Support/WorldRect.h"

#include <string>
#include <vector>

namespace
{
// The lobby over a parent screen with the shipped English texts; no matchmaking server is
// reachable, so its client stays short of the server.
class CoopQuickMatchTest : public EndOfGameTest
{
protected:
    CoopQuickMatchTest() { p.registry.m_pFontManager = &fonts; }
    ~CoopQuickMatchTest() override { p.registry.m_pFontManager = nullptr; }

    CCoopQuickMatchScreen* OpenLobby()
    {
        auto* lobby = Open(new CCoopQuickMatchScreen(&p.registry), nullptr);
        EXPECT_TRUE(RunUntil(*lobby, CPopupScreenBase::POPUP_STATIC));
        return lobby;
    }
    // The language without one of its texts.
    void DropText(uint16_t number)
    {
        const_cast<SLanguage*>(loc.GetCurrentLanguage())->textsByNumber.at(number)->text.clear();
    }
    static size_t SpinnerCount(const CCoopQuickMatchScreen& lobby)
    {
        size_t count = 0;
        for (const CBasePositionableObject& child : lobby.GetMainLayer()->GetChildren())
            count += dynamic_cast<const CSpinner*>(&child) != nullptr;
        return count;
    }
};
} // namespace

// Rows 0 and 1 of both columns start on; a press flips a toggle and its bit, and Play is
// disabled and dimmed while a column has none on.
TEST_F(CoopQuickMatchTest, TogglesMakeTheChoiceMask)
{
    CCoopQuickMatchScreen* lobby = OpenLobby();
    ASSERT_EQ(lobby->GetMapToggles().size(), 4u);
    ASSERT_EQ(lobby->GetGameToggles().size(), 4u);
    EXPECT_EQ(lobby->GetChoiceMask(), 0b11u | (0b11u << 16));
    Press(*lobby, lobby->GetGameToggles()[3]);
    EXPECT_EQ(lobby->GetChoiceMask(), 0b1011u | (0b11u << 16));
    EXPECT_TRUE(lobby->GetGameToggles()[3]->IsToggled());

    for (CToggleButton* toggle : {lobby->GetMapToggles()[0], lobby->GetMapToggles()[1]})
        Press(*lobby, toggle);
    EXPECT_EQ(lobby->GetChoiceMask(), 0b1011u);
    Frame();
    EXPECT_FALSE(lobby->GetPlayButton()->IsActive());
    EXPECT_TRUE(lobby->GetPlayButton()->IsDisabled());
    Press(*lobby, lobby->GetMapToggles()[2]);
    Frame();
    EXPECT_TRUE(lobby->GetPlayButton()->IsActive());
    EXPECT_FALSE(lobby->GetPlayButton()->IsDisabled());
}

// Every label reads beside its own box, clear of every box, and the whole list stays on screen.
TEST_F(CoopQuickMatchTest, LabelsStandBesideTheirBoxes)
{
    CCoopQuickMatchScreen* lobby = OpenLobby();
    std::vector<CToggleButton*> toggles = lobby->GetMapToggles();
    toggles.insert(toggles.end(), lobby->GetGameToggles().begin(), lobby->GetGameToggles().end());
    ASSERT_EQ(toggles.size(), 8u);
    auto labelOf = [](CToggleButton& toggle) -> CTextObject*
    {
        // The label is the toggle's text child; placing it reads its world matrix.
        for (const CBasePositionableObject& child : toggle.GetChildren())
            if (const auto* text = dynamic_cast<const CTextObject*>(&child))
                return const_cast<CTextObject*>(text);
        return nullptr;
    };
    for (CToggleButton* toggle : toggles)
    {
        CTextObject* text = labelOf(*toggle);
        ASSERT_NE(text, nullptr);
        const SWorldRect label = WorldRectOf(*text);
        SCOPED_TRACE(text->GetText());
        EXPECT_TRUE(label.IsOnScreen()) << label;
        EXPECT_GE(label.left, WorldRectOf(*toggle).right);
        for (CToggleButton* box : toggles)
            EXPECT_FALSE(label.Overlaps(WorldRectOf(*box))) << WorldRectOf(*box);
    }
}

// A label the language lacks makes no toggle, and the later toggles of its column take the
// lower bits.
TEST_F(CoopQuickMatchTest, AMissingLabelShiftsTheBits)
{
    DropText(1105);
    DropText(1119);
    CCoopQuickMatchScreen* lobby = OpenLobby();
    ASSERT_EQ(lobby->GetGameToggles().size(), 3u);
    ASSERT_EQ(lobby->GetMapToggles().size(), 3u);
    // Game row 1 (on) is now toggle 0; map row 0 (on) stays toggle 0 and row 1 is gone.
    EXPECT_EQ(lobby->GetChoiceMask(), 0b1u | (0b1u << 16));
    Press(*lobby, lobby->GetGameToggles()[2]);
    EXPECT_EQ(lobby->GetChoiceMask(), 0b101u | (0b1u << 16));
}

// The first Play starts the one search, with the spinner and the state's text under it; a second
// Play and the toggles change nothing while it runs.
TEST_F(CoopQuickMatchTest, PlayTwiceStartsOneSearch)
{
    CCoopQuickMatchScreen* lobby = OpenLobby();
    Press(*lobby, lobby->GetPlayButton());
    EXPECT_TRUE(lobby->IsSearching());
    Press(*lobby, lobby->GetPlayButton());
    Press(*lobby, lobby->GetMapToggles()[3]);
    EXPECT_EQ(lobby->GetChoiceMask(), 0b11u | (0b11u << 16));
    EXPECT_EQ(SpinnerCount(*lobby), 1u);
    ASSERT_NE(lobby->GetStatusText(), nullptr);
    Frame();
    ASSERT_NE(lobby->GetClient(), nullptr);
    EXPECT_EQ(lobby->GetStatusText()->GetText(), loc.GetText(MatchmakingStateText(lobby->GetClient()->GetState())));
    EXPECT_TRUE(lobby->GetPlayButton()->IsDisabled());
}

// Closing before a partner is found drops the client and closes the popup; back does the same
// once the popup stands open.
TEST_F(CoopQuickMatchTest, CloseAndBackLeaveTheSearch)
{
    for (bool back : {false, true})
    {
        SCOPED_TRACE(back ? "back" : "close");
        CCoopQuickMatchScreen* lobby = OpenLobby();
        Press(*lobby, lobby->GetPlayButton());
        if (back)
            lobby->BackButtonPressed();
        else
            Press(*lobby, lobby->GetCloseButton());
        EXPECT_EQ(lobby->GetClient(), nullptr);
        EXPECT_EQ(lobby->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
        EXPECT_TRUE(RunUntilGone(*parent, CCoopQuickMatchScreen::ScreenName));
    }
}
