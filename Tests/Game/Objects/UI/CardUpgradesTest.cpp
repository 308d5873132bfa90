/*
 * Exercises two-sided cards inside a deck: flipping them, and choosing which of their buttons show
 * and take presses. A flip needs frames to run, and the deck's centred card is the one whose
 * buttons are enabled. Passing a delegate gives a card its strip of card button, toggle and status
 * text; the mode fields on the card then decide which of the three is seen, once a call refreshes
 * them.
 */
#include "CardWorld.h"

#include "Game/Objects/UI/CardUpgrades.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"

#include <gtest/gtest.h>

namespace
{
class ClickRecorder : public IButtonDelegate
{
public:
    void ButtonPressed(CBaseButton* button, SButtonCB&) override { clicks.push_back(button->GetName()); }
    std::vector<std::string> clicks;
};

// Two-sided cards in a deck across the phone, the first one centred, clicks told to a recorder.
class CardUpgradesTest : public CardWorld
{
protected:
    CCardUpgrades* AddCard(IButtonDelegate* delegate)
    {
        auto* card = new CCardUpgrades(nullptr, ui.Font("oetztype_20"), Panel(), &registry, delegate,
                                       "Hangar", "Build", nullptr, nullptr, 0.0f, 0.0f);
        deck.AddItem(card);
        // Scrolls back after each addition so that the first card stays centred, which the tests
        // of enabled buttons depend on.
        deck.SetScrollPosition(0.0f);
        return card;
    }

    // Declared before the deck, so it is destroyed after it and outlives the cards that were given
    // it as their delegate.
    ClickRecorder owner;
    CDeck deck{&registry, 240.0f, 160.0f, 480.0f, 260.0f};
};
} // namespace

TEST_F(CardUpgradesTest, ASecondFlipDuringTheTurnIsIgnoredAndOneAfterItTurnsTheCardBack)
{
    // The turn ends between these two times. At 0.25 s the back already shows but the card is
    // still unfolding, so the second flip is ignored and the back stays; at 0.35 s the card is at
    // rest and turns to its front.
    const struct
    {
        float after;
        bool back;
    } cases[] = {{0.25f, true}, {0.35f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.after);
        // Each case gets its own deck and card, so the side left showing by the first cannot
        // affect the second.
        CDeck own(&registry, 240.0f, 160.0f, 480.0f, 260.0f);
        auto* card = new CCardUpgrades(nullptr, ui.Font("oetztype_20"), Panel(), &registry, &owner, "Hangar",
                                       "Build", nullptr, nullptr, 0.0f, 0.0f);
        own.AddItem(card);
        card->Flip();
        Run(own, c.after);
        EXPECT_TRUE(card->IsShowingBack()) << "the side changes while the card lies flat";
        card->Flip();
        Run(own, 1.0f);
        EXPECT_EQ(card->IsShowingBack(), c.back);
        EXPECT_TRUE(card->IsVisible());
        EXPECT_NEAR(card->GetScale().x, 1.0f, 1e-5f);
    }
}

TEST_F(CardUpgradesTest, OnlyTheCentredCardsBackButtonWorks)
{
    CCardUpgrades* centred = AddCard(&owner);
    CCardUpgrades* side = AddCard(&owner);
    // Both cards are flipped, so their position in the deck is the only difference that can
    // explain the disabled buttons.
    for (CCardUpgrades* card : {centred, side})
        card->Flip();
    Run(deck, 1.0f);
    EXPECT_TRUE(centred->IsShowingBack());
    EXPECT_FALSE(centred->GetBackButton()->IsDisabled());
    EXPECT_TRUE(side->IsShowingBack());
    EXPECT_TRUE(side->GetBackButton()->IsDisabled());
    EXPECT_TRUE(side->GetInfoButton()->IsDisabled());
}

TEST_F(CardUpgradesTest, ACardWithoutAnOwnerHasNoStripButtons)
{
    // Without a delegate the strip getters return null, so callers must check them; the info and
    // back buttons are made either way.
    CCardUpgrades* card = AddCard(nullptr);
    EXPECT_EQ(card->GetCardButton(), nullptr);
    EXPECT_EQ(card->GetToggle(), nullptr);
    EXPECT_EQ(card->GetStatusText(), nullptr);
    ASSERT_NE(card->GetInfoButton(), nullptr);
    ASSERT_NE(card->GetBackButton(), nullptr);
}

TEST_F(CardUpgradesTest, TheStripShowsTheStatusOverTheToggleAndTheCardButton)
{
    CCardUpgrades* card = AddCard(&owner);
    const struct
    {
        bool toggleMode;
        bool status;
        // Just one of the three shows in each row. Status wins in both modes, and toggleMode
        // chooses between the other two only when there is no status.
        bool cardButton, toggle, statusText;
    } cases[] = {{false, false, true, false, false},
                 {true, false, false, true, false},
                 {true, true, false, false, true},
                 {false, true, false, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.toggleMode);
        SCOPED_TRACE(c.status);
        // Setting the field comes first: SetStatusText is the call that brings the visibility up
        // to date with it.
        card->toggleMode = c.toggleMode;
        card->SetStatusText(c.status, "Sold out");
        EXPECT_EQ(card->GetCardButton()->IsVisible(), c.cardButton);
        EXPECT_EQ(card->GetToggle()->IsVisible(), c.toggle);
        EXPECT_EQ(card->GetStatusText()->IsVisible(), c.statusText);
    }
}

TEST_F(CardUpgradesTest, AHiddenCardButtonStaysDisabledAndTheToggleFollowsOnlyInToggleMode)
{
    CCardUpgrades* card = AddCard(&owner);
    card->cardButtonHidden = true;
    // The flag is a plain field, so it needs this call to hide the button.
    card->UpdateButtonsVisibility();
    card->SetButtonsDisabled(false);
    EXPECT_FALSE(card->GetCardButton()->IsVisible());
    EXPECT_TRUE(card->GetCardButton()->IsDisabled());
    // Stepping the deck updates the centred card's buttons, and that must not enable the hidden
    // one either.
    Step(deck);
    EXPECT_TRUE(card->GetCardButton()->IsDisabled());

    card->SetToggleOn(true);
    EXPECT_FALSE(card->GetToggle()->IsToggled()) << "outside toggle mode the toggle stays";
    card->toggleMode = true;
    // The earlier request was dropped, not remembered, so it is made again now that the mode is
    // on.
    card->SetToggleOn(true);
    EXPECT_TRUE(card->GetToggle()->IsToggled());
    Step(deck);
    EXPECT_FALSE(card->GetToggle()->IsDisabled()) << "the centred card's toggle takes presses";
}
