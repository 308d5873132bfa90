/*
 * Builds a purchase or information popup from one SBuyPopupData packet and passes its button
 * presses to the packet's caller. LoadAssets has to have requested the fonts before Init fetches
 * them by the same names. Init then creates the title, the content, the buttons and an analytics
 * event in that order; without a packet it stops early and no buy button exists. Taps and the back
 * key both end in ButtonPressed, which may close the popup before the caller hears of the press.
 * The look chosen at construction decides layout, button names and back key behaviour.
 */
#include "Game/Screens/Generic/Menu/BuyPopup.h"

#include "Analytics/JZAnalytics.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Objects/UI/MainButton.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"

#include <array>
#include <cmath>

namespace
{
constexpr const char* BuySmallFontName = "oetztype_20_black_stroke";
constexpr const char* BuyPriceFontName = "oetztype_30_black_stroke";
constexpr const char* BuyItemFontName = "oetztype_44";
constexpr const char* BuyCardFontName = "oetztype_24";
constexpr const char* BuyCardLayout = "wooden_card.json";
constexpr uint32_t BuyYesLabelText = 213;
constexpr uint32_t BuySpendTokensLabelText = 214;
constexpr uint32_t BuyOkLabelText = 215;
constexpr float BuyInfoOnlyDimming = 0.7f;

constexpr CRGBA BuyGold(255, 204, 0, 255);
// SendAnalytics indexes this directly with the packet's currencyType, so the order must follow the
// values of the currency constants.
constexpr std::array<const char*, 5> BuyCurrencyNames = {"?", "Cash", "MM", "Tokens", "GiftedMM"};

CRGBA DimmedBy(const CRGBA& colour, float factor)
{
    // The cast truncates: 255 at 0.7 gives 178. Alpha is scaled as well, so a dimmed colour is
    // also more transparent, while a factor of 1 changes nothing.
    auto channel = [factor](uint8_t value) { return static_cast<int>(static_cast<float>(value) * factor); };
    return CRGBA(channel(colour.r), channel(colour.g), channel(colour.b), channel(colour.a));
}

bool IsGiftPacket(const SBuyPopupData& packet)
{
    // Information mode wins over the currency: an info-only packet in the gifted currency is not
    // treated as a gift.
    return !packet.infoOnly && packet.currencyType == SBuyPopupData::GiftedZedezoMoneyCurrency;
}
} // namespace

CBuyPopupBase::CBuyPopupBase(CGameSystemPointers* pointers, eLook look)
    : CPopupScreenBase(ScreenName, pointers), m_Look(look)
{
    m_flags |= FLAG_HOLD_INPUT;
}

void CBuyPopupBase::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    for (const char* font : {BuyItemFontName, BuySmallFontName, BuyPriceFontName})
        StartUsingAsset(CAssetBag::Font, font);
    // Init asks for the card font under this same condition; the two have to stay in step.
    if (m_Look == CardLook)
        StartUsingAsset(CAssetBag::Font, BuyCardFontName);
}

void CBuyPopupBase::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    const auto* packet = dynamic_cast<const SBuyPopupData*>(data);
    if (!packet)
    {
        // Leaving here means no title, content or buttons were made and the caller is still unset,
        // which is why later handlers check their pointers.
        SKY_LOG("%s opened without its packet", GetName());
        return;
    }
    if (m_pFontManager)
    {
        m_pSmallFont = m_pFontManager->GetFont(BuySmallFontName);
        m_pPriceFont = m_pFontManager->GetFont(BuyPriceFontName);
        m_pItemFont = m_pFontManager->GetFont(BuyItemFontName);
        if (m_Look == CardLook)
            m_pCardFont = m_pFontManager->GetFont(BuyCardFontName);
    }
    m_bInputToLayers = true;
    // Set before the title and buttons are created, since none of those calls is handed the style.
    m_ButtonStyle.font = m_pPriceFont;
    m_ButtonStyle.buttonSheet = "newshared";
    // Kept for every later press, so the caller has to outlive the popup.
    m_pCaller = packet->caller;
    m_bCloseOnAnyButton = packet->closeOnAnyButton;

    CreateTitle(m_pLoc ? m_pLoc->GetText(packet->titleID) : std::string());
    if (m_Look == CardLook)
    {
        CCompoundSprite* card = LoadLayout(BuyCardLayout);
        card->SetXY(0.0f, 10.0f);
        // The card starts at zero scale and nothing else here enlarges it, so it depends on the
        // animation group to become visible.
        card->SetScale(0.0f, 0.0f);
        AddToAnimationGroup(card, 1);
    }
    BuildContent(*packet);
    BuildBuyButton(*packet);
    SendAnalytics(*packet);
}

void CBuyPopupBase::Uninit()
{
    // The base tears down first; these pointers are then cleared so that GetBuyButton returns null
    // instead of a stale button.
    CPopupScreenBase::Uninit();
    m_pBuyButton = nullptr;
    m_pPrice = nullptr;
    m_pPriceLabel = nullptr;
}

std::string CBuyPopupBase::BuyButtonName(const SBuyPopupData& packet) const
{
    if (packet.infoOnly)
        return OkName;
    // The caller can tell a gift from a purchase by the button name, but only in the popup look.
    // On a card a gift still reports BuyName.
    return m_Look == PopupLook && IsGiftPacket(packet) ? AcceptGiftName : BuyName;
}

void CBuyPopupBase::BuildContent(const SBuyPopupData& packet)
{
    // An icon takes precedence: the packet's body text is then ignored.
    if (packet.itemIcon)
    {
        BuildItem(packet);
        return;
    }
    // Ready-made text wins over the text ID, which is looked up only when bodyText is empty.
    const std::string body = !packet.bodyText.empty() ? packet.bodyText
                             : m_pLoc                 ? m_pLoc->GetText(packet.bodyTextID)
                                                      : std::string();
    if (m_Look == PopupLook)
    {
        // CreateBodyText takes no layout arguments, so width and alignment must be set before the
        // call.
        m_fBodyTextWidth = 300.0f;
        m_iBodyTextAlignX = SPRITE_ALIGN_CENTRE;
        m_iBodyTextAlignY = SPRITE_ALIGN_TOP;
        CreateBodyText(body, GameColours::White);
        return;
    }
    auto* text = new CTextObject(CVec2(0.0f, -40.0f), m_pCardFont, body);
    text->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
    text->SetWrapWidth(true, 100.0f);
    text->SetColour(BuyGold, 0);
    AddObject(text, nullptr, true, 1);
}

void CBuyPopupBase::BuildItem(const SBuyPopupData& packet)
{
    auto* item = new CBasePositionableObject();
    item->SetXY(-50.0f, 0.0f);
    // The packet's frames belong to the texture manager, which hands them out for drawing.
    auto* icon = new CSprite(const_cast<SSpriteInfo*>(packet.itemIcon), false, 0.0f, -4.0f);
    item->AddChild(icon);
    const float halfWidth = icon->GetScaledW() * 0.5f;
    // Caption and value are placed from the icon's scaled size, relative to the item. For an icon
    // 60 wide and 40 high, the caption is centred at x -50 with its top at y -20, and the value
    // starts at x 33.
    auto* caption = new CTextObject(CVec2(-(20.0f + halfWidth), -icon->GetScaledH() * 0.5f), m_pSmallFont,
                                    packet.itemCaption);
    caption->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
    caption->SetWrapWidth(true, 80.0f);
    caption->SetColour(GameColours::Gold, 0);
    item->AddChild(caption);
    auto* value = new CTextObject(CVec2(halfWidth + 3.0f, 0.0f), m_pItemFont, packet.itemText);
    value->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    value->SetColour(packet.itemTextColour, 0);
    item->AddChild(value);
    AddObject(item, nullptr, true, 1);
}

void CBuyPopupBase::BuildBuyButton(const SBuyPopupData& packet)
{
    const bool gift = IsGiftPacket(packet);
    if (m_Look == CardLook)
        CreateCloseButton(CloseName);
    const std::string name = BuyButtonName(packet);
    m_pBuyButton =
        m_Look == CardLook
            ? CreateLockableButton(m_pMainLayer.get(), name, "newshared_button_wide", "", "", 0.0f, 100.0f)
            : AddLockableButton(name, "newshared_button_wide", "", "", 0.0f, 100.0f);
    // In information mode the price stays empty but is still created, because the label hangs from
    // it and is positioned by its width.
    m_pPrice = m_pBuyButton->AddText(m_pPriceFont, packet.infoOnly ? std::string() : packet.costText,
                                     GameColours::White, 0.0f, 0.0f);
    m_pPrice->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);

    std::string label;
    if (packet.infoOnly)
        label = m_pLoc ? m_pLoc->GetText(BuyOkLabelText) : std::string();
    else if (gift && m_Look == PopupLook)
        label = "MM";
    else if (m_pLoc)
        label = m_pLoc->GetText(packet.currencyType == SBuyPopupData::TokensCurrency ? BuySpendTokensLabelText
                                                                                     : BuyYesLabelText);
    m_pPriceLabel = new CTextObject(CVec2(m_pPrice->GetScaledW() + 5.0f, 0.0f), m_pPriceFont, label);
    m_pPriceLabel->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    m_pPrice->AddChild(m_pPriceLabel);
    // A gift in the popup look gets no close button, so the back key falls through to accepting
    // it. An info-only popup does get one beside OK.
    if (m_Look == PopupLook && !gift)
        CreateCloseButton(CloseName);

    // Width of price, gap and label together, used to centre the row. With price 40 and label 50
    // it is 95, so without an icon the text starts at -47.5.
    const float priceWidth = m_pPrice->GetScaledW() + 5.0f + m_pPriceLabel->GetScaledW();
    CSprite* currencyIcon = nullptr;
    if (packet.currencyIcon && !packet.infoOnly)
    {
        currencyIcon = m_pBuyButton->AddSprite(const_cast<SSpriteInfo*>(packet.currencyIcon),
                                               SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE, 0.0f, 0.0f);
        const float iconWidth = currencyIcon->GetScaledW();
        // The price moves under the icon, so its position is now relative to it. With an icon 30
        // wide and a text width of 95, the icon sits at -63.5 and the text runs from -31.5 to
        // 63.5.
        m_pPrice->SetParent(currencyIcon);
        m_pPrice->SetXY(iconWidth + 2.0f, 0.0f);
        currencyIcon->SetXY(-(iconWidth + 2.0f + priceWidth) / 2.0f, 0.0f);
    }
    else
        m_pPrice->SetXY(-priceWidth / 2.0f, 0.0f);
    ColourPrice(packet, currencyIcon);
}

void CBuyPopupBase::ColourPrice(const SBuyPopupData& packet, CSprite* currencyIcon)
{
    const float dimming = packet.infoOnly ? BuyInfoOnlyDimming : 1.0f;
    CRGBA price = GameColours::White;
    CRGBA icon = GameColours::White;
    switch (packet.currencyType)
    {
    case SBuyPopupData::CashCurrency:
        price = icon = GameColours::LightBlue;
        break;
    case SBuyPopupData::ZedezoMoneyCurrency:
    case SBuyPopupData::GiftedZedezoMoneyCurrency:
        price = GameColours::Green;
        break;
    case SBuyPopupData::TokensCurrency:
        price = GameColours::Gold;
        break;
    // An unknown currency is only logged; the price and icon stay white and the popup remains
    // usable.
    default:
        SKY_LOG("%s: Unhandled currency type: %d.",
                m_Look == CardLook ? "virtual void CBuyPopupCard::Init(IScreenData *)"
                                   : "virtual void CBuyPopup::Init(IScreenData *)",
                packet.currencyType);
        break;
    }
    m_pPrice->SetColour(DimmedBy(price, dimming), 0);
    // In information mode the label is the only text on the button, and it keeps its full light
    // blue while the empty price takes the dimmed colour.
    m_pPriceLabel->SetColour(packet.infoOnly ? GameColours::LightBlue : DimmedBy(price, dimming), 0);
    if (currencyIcon)
        currencyIcon->SetColour(DimmedBy(icon, dimming), 4);
}

void CBuyPopupBase::SendAnalytics(const SBuyPopupData& packet) const
{
    SAnalyticsEvent event("BuyPopup");
    // The range is checked before the cast to size_t, which would turn a negative type into a huge
    // index. Values such as -1 or 5 are reported as "?".
    const bool named =
        packet.currencyType >= 0 && packet.currencyType < static_cast<int32_t>(BuyCurrencyNames.size());
    event.AddParameter("Currency", named ? BuyCurrencyNames[static_cast<size_t>(packet.currencyType)] : "?");
    event.AddParameter("Cost", packet.costText);
    // The title is looked up in the default language, so the description does not vary with the
    // player's language. If that language is unavailable it is sent empty.
    const SLanguage* english = m_pLoc ? m_pLoc->GetLanguage(CLoc::DefaultLanguageCode, false) : nullptr;
    event.AddParameter("Description", english ? m_pLoc->GetText(packet.titleID, english) : std::string());
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, 2);
}

void CBuyPopupBase::ChildScreenClosed(const std::string& name, bool hidden)
{
    if (!hidden && m_bButtonsHidden)
        ShowAllButtons();
}

void CBuyPopupBase::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    // Closing comes first, yet the button is still handed to the caller afterwards, so ClosePopup
    // must leave it alive. The caller receives close presses too.
    if (button->GetName() == CloseName || m_bCloseOnAnyButton)
        ClosePopup();
    if (m_pCaller)
        m_pCaller->ButtonPressed(button, callback);
}

void CBuyPopupBase::PressForBackKey(CBaseButton* button)
{
    if (!button)
        return;
    // The back key is turned into an ordinary tap, so the caller cannot tell it from a touch. A
    // null button, as after Init without a packet, does nothing.
    SButtonCB callback;
    callback.event = BUTTON_EVENT_TAPPED;
    ButtonPressed(button, callback);
}

void CBuyPopup::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // Only a popup at rest reacts, so a back press during its opening or closing animation does
    // not reach the caller.
    if (HasOpenChildScreen() || m_iState != POPUP_STATIC || m_bButtonsHidden)
        return;
    PressForBackKey(m_pCloseButton ? static_cast<CBaseButton*>(m_pCloseButton) : GetBuyButton());
}

void CBuyPopupCard::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    if (HasOpenChildScreen() || m_iState != POPUP_STATIC)
        return;
    // No fallback to the buy button is needed, as BuildBuyButton gives every card a close button.
    PressForBackKey(m_pCloseButton);
}
