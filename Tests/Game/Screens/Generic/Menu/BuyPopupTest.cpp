/*
 * Drives the buy popup and its card variant through their public calls and checks the button
 * texts, colours, analytics and answers that come out. Each test builds an SBuyPopupData, opens
 * the popup with it and runs frames until it is static, then presses buttons or the back key.
 * Answers are collected in the fixture's parent and analytics events in a recorder; both keep
 * growing within one test, so a test that opens several popups has to clear them or count on from
 * before. The texts are read by walking the button's children: the price is a child of the button,
 * and the label is the first child of the price.
 */
#include "Game/Screens/Generic/Menu/BuyPopup.h"

#include "Game/Objects/UI/BuildingName.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/AnalyticsRecorder.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Returns the first text among the button's direct children, or null when it has none; deeper
// levels are not searched.
const CTextObject* PriceOf(const CMainButton& button)
{
    for (const CBasePositionableObject& child : button.GetChildren())
        if (const auto* text = dynamic_cast<const CTextObject*>(&child))
            return text;
    return nullptr;
}

// The price must have at least one child, since front() is taken without a check. The result is
// null if that child is not a text.
const CTextObject* LabelOf(const CTextObject& price)
{
    return dynamic_cast<const CTextObject*>(&price.GetChildren().front());
}

struct BuyPopupTest : PopupTest
{
    template <typename Popup> Popup* OpenStatic(const SBuyPopupData& data)
    {
        auto* popup = Open(new Popup(nullptr), &data);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be
        // used in a function that returns a pointer.
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    // Hands the popup a tap directly, so no touch position or hit test is involved.
    void Press(CBuyPopupBase& popup, CBaseButton* button)
    {
        SButtonCB tap;
        tap.event = BUTTON_EVENT_TAPPED;
        popup.ButtonPressed(button, tap);
    }
    AnalyticsRecorder analytics;
};
} // namespace

// Information mode shows no price, only the OK text in full light blue, and still reports the
// cost it was given.
TEST_F(BuyPopupTest, InformationModeHidesThePriceButReportsTheCost)
{
    const SBuyPopupData data(parent, true, 174, SBuyPopupData::TokensCurrency, "$500", nullptr, "No store",
                             true);
    auto* popup = OpenStatic<CBuyPopup>(data);
    ASSERT_NE(popup->GetBuyButton(), nullptr);
    EXPECT_EQ(popup->GetBuyButton()->GetName(), CBuyPopupBase::OkName);
    const CTextObject* price = PriceOf(*popup->GetBuyButton());
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->GetText(), "");
    EXPECT_EQ(LabelOf(*price)->GetText(), loc.GetText(215));
    // Light blue although the currency is tokens: the OK label does not follow the currency's
    // colour.
    EXPECT_EQ(LabelOf(*price)->GetTopColour(), CRGBA(72, 185, 255, 255));
    // The empty price still carries the token colour: 255, 180, 0, 255 times 0.7 is 178.5, 126, 0,
    // 178.5, cut to whole numbers.
    EXPECT_EQ(price->GetTopColour(), CRGBA(178, 126, 0, 178)) << "amber dimmed to 0.7, alpha too";
    // ASSERT, because the next line indexes the first event.
    ASSERT_EQ(analytics.queuedEvents.size(), 1u);
    const SAnalyticsEvent& event = analytics.queuedEvents[0];
    EXPECT_EQ(event.name, "BuyPopup");
    EXPECT_EQ(event.parameters.at("Cost"), "$500");
    EXPECT_EQ(event.parameters.at("Currency"), "Tokens");
    // The description is the text of id 174 given in the data, not the message "No store".
    EXPECT_EQ(event.parameters.at("Description"), loc.GetText(174));
    EXPECT_NE(popup->GetCloseButton(), nullptr);
}

// The price and its label by currency; an unknown currency keeps white and is logged.
TEST_F(BuyPopupTest, ThePriceTakesTheColourOfItsCurrency)
{
    struct SCase
    {
        int32_t currency;
        CRGBA colour;
        uint32_t label;
        const char* analytics;
    };
    const SCase cases[] = {
        {SBuyPopupData::CashCurrency, CRGBA(72, 185, 255, 255), 213, "Cash"},
        {SBuyPopupData::ZedezoMoneyCurrency, CRGBA(94, 214, 0, 255), 213, "MM"},
        {SBuyPopupData::TokensCurrency, CRGBA(255, 180, 0, 255), 214, "Tokens"},
        {7, CRGBA(255, 255, 255, 255), 213, "?"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.currency);
        // Opening a popup queues an event, so without this at(0) below would still read the first
        // case's currency.
        analytics.queuedEvents.clear();
        const SBuyPopupData data(parent, true, 0, c.currency, "$300", nullptr, "Buy it?", false);
        auto* popup = OpenStatic<CBuyPopup>(data);
        const CTextObject* price = PriceOf(*popup->GetBuyButton());
        EXPECT_EQ(price->GetText(), "$300");
        EXPECT_EQ(price->GetTopColour(), c.colour);
        EXPECT_EQ(LabelOf(*price)->GetText(), loc.GetText(c.label));
        EXPECT_EQ(LabelOf(*price)->GetTopColour(), c.colour);
        // Price, a gap of 5 and label are laid out as one row that starts half its width left of
        // the origin. With widths of 60 and 35 the price would sit at -(60 + 5 + 35) / 2 = -50.
        EXPECT_FLOAT_EQ(price->GetX(), -(price->GetScaledW() + 5.0f + LabelOf(*price)->GetScaledW()) / 2.0f);
        EXPECT_EQ(analytics.queuedEvents.at(0).parameters.at("Currency"), c.analytics);
        popup->ClosePopup();
    }
    EXPECT_TRUE(log.Contains("virtual void CBuyPopup::Init(IScreenData *): Unhandled currency type: 7."));
}

// A gift has no way out but taking it; the card keeps its close button and a plain buy button.
TEST_F(BuyPopupTest, AGiftIsAcceptedWithTheBackKeyAndTheCardKeepsItsCloseButton)
{
    // The same data opens both classes below, so every difference between them comes from the
    // class and not from the currency.
    const SBuyPopupData gift(parent, true, 0, SBuyPopupData::GiftedZedezoMoneyCurrency, "$50", nullptr,
                             "For you", false);
    auto* popup = OpenStatic<CBuyPopup>(gift);
    EXPECT_EQ(popup->GetCloseButton(), nullptr);
    EXPECT_EQ(popup->GetBuyButton()->GetName(), CBuyPopupBase::AcceptGiftName);
    EXPECT_EQ(LabelOf(*PriceOf(*popup->GetBuyButton()))->GetText(), "MM");
    // With no close button to stand for, the back key answers as the accept button does and also
    // starts the closing.
    popup->BackButtonPressed();
    EXPECT_EQ(parent->answers, std::vector<std::string>{"AcceptGift"});
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);

    auto* card = OpenStatic<CBuyPopupCard>(gift);
    EXPECT_EQ(std::string(card->GetName()), "BuyPopup");
    ASSERT_NE(card->GetCloseButton(), nullptr);
    EXPECT_EQ(card->GetCloseButton()->GetName(), CBuyPopupBase::CloseName);
    EXPECT_EQ(card->GetBuyButton()->GetName(), CBuyPopupBase::BuyName);
    EXPECT_EQ(LabelOf(*PriceOf(*card->GetBuyButton()))->GetText(), loc.GetText(213));
    // The gift's answer is still in the list, and the check below compares the whole list.
    parent->answers.clear();
    card->BackButtonPressed();
    EXPECT_EQ(parent->answers, std::vector<std::string>{"BuyNo"});
}

// Without closeOnAnyButton the caller decides when the popup goes; "BuyNo" always closes it. A
// popup without a caller is a plain notice.
TEST_F(BuyPopupTest, PressesGoToTheCallerAfterThePopupsOwnClose)
{
    // The second argument is closeOnAnyButton; false leaves the popup static after "BuyYes".
    const SBuyPopupData stay(parent, false, 0, SBuyPopupData::ZedezoMoneyCurrency, "$300", nullptr, "Buy?",
                             false);
    auto* popup = OpenStatic<CBuyPopup>(stay);
    Press(*popup, popup->GetBuyButton());
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    Press(*popup, popup->GetCloseButton());
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    // The closing press is reported too, after the earlier one, so the caller sees both in order.
    EXPECT_EQ(parent->answers, (std::vector<std::string>{"BuyYes", "BuyNo"}));

    const SBuyPopupData notice(nullptr, true, 0, SBuyPopupData::ZedezoMoneyCurrency, "", nullptr, "Hello",
                               true);
    auto* plain = OpenStatic<CBuyPopup>(notice);
    Press(*plain, plain->GetBuyButton());
    EXPECT_EQ(plain->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    // Still the two answers of the first popup: the notice has no caller and must not reach this
    // parent.
    EXPECT_EQ(parent->answers.size(), 2u);
    // A press must not ask for a close twice; a second request would come when the popup is
    // already closing and be logged.
    EXPECT_FALSE(log.Contains("Trying to close popup thats not static"));
}

// The item layout replaces the body, and the back key waits while the buttons are hidden.
TEST_F(BuyPopupTest, TheBackKeyWaitsWhileTheButtonsAreHidden)
{
    SSpriteInfo* icon =
        services.app.m_pTextureManager->GetSpriteInfoPtr("shared_sheet", "zedezo_money_icon_shared");
    const SBuyPopupData item(parent, false, 0, SBuyPopupData::CashCurrency, "$500", icon, icon, "$10,000",
                             CRGBA(255, 222, 0, 255), "Cash", false);
    auto* popup = OpenStatic<CBuyPopup>(item);
    popup->HideAllButtons([](int32_t) {});
    // Waits for the static state first, so that the back key below is ignored because of the
    // hidden buttons and not because the popup is still moving.
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    ASSERT_TRUE(popup->AreButtonsHidden());
    popup->BackButtonPressed();
    EXPECT_TRUE(parent->answers.empty());
    // Called by hand, with no such child opened: the report of the closed shop is what brings the
    // buttons back.
    popup->ChildScreenClosed("ShopPopUp", false);
    EXPECT_FALSE(popup->AreButtonsHidden());
}
