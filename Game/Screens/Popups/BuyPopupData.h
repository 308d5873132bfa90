#pragma once

#include "BaseApplication/ScreenData.h"
#include "Math/RGBA.h"

#include <cstdint>
#include <string>

class IButtonDelegate;
struct SSpriteInfo;

// What "BuyPopup" asks: a price and a question; its answers ("BuyYes", "BuyNo", "BuyPopUpOk" in
// information mode, "AcceptGift" for a gift) are pressed on the caller.
struct SBuyPopupData : public IScreenData
{
    enum eCurrency : int32_t
    {
        CashCurrency = 1,
        ZedezoMoneyCurrency = 2,
        TokensCurrency = 3,
        GiftedZedezoMoneyCurrency = 4,
    };

    SBuyPopupData() = default;
    SBuyPopupData(IButtonDelegate* caller, bool closeOnAnyButton, uint32_t titleID, int32_t currencyType,
                  const std::string& costText, const SSpriteInfo* currencyIcon, const std::string& bodyText,
                  bool infoOnly)
        : caller(caller), closeOnAnyButton(closeOnAnyButton), titleID(titleID), costText(costText),
          currencyType(currencyType), currencyIcon(currencyIcon), infoOnly(infoOnly), bodyText(bodyText)
    {
    }
    SBuyPopupData(IButtonDelegate* caller, bool closeOnAnyButton, uint32_t titleID, int32_t currencyType,
                  const std::string& costText, const SSpriteInfo* currencyIcon, const SSpriteInfo* itemIcon,
                  const std::string& itemText, const CRGBA& itemTextColour, const std::string& itemCaption,
                  bool infoOnly)
        : caller(caller), closeOnAnyButton(closeOnAnyButton), titleID(titleID), costText(costText),
          currencyType(currencyType), currencyIcon(currencyIcon), infoOnly(infoOnly), itemIcon(itemIcon),
          itemText(itemText), itemTextColour(itemTextColour), itemCaption(itemCaption)
    {
    }

    IButtonDelegate* caller = nullptr; // not owned
    // Any press closes the popup before the caller hears it.
    bool closeOnAnyButton = false;
    uint32_t titleID = 0;
    std::string costText;
    int32_t currencyType = ZedezoMoneyCurrency;
    const SSpriteInfo* currencyIcon = nullptr; // beside the price; not owned
    // Only information: no price, an OK button, dimmed colours.
    bool infoOnly = false;
    // The body: the text when not empty, else the text of the id.
    std::string bodyText;
    uint32_t bodyTextID = 0;
    // An item shown in place of the body: its picture, a caption left of it and a text right of
    // it in the text's colour.
    const SSpriteInfo* itemIcon = nullptr; // not owned
    std::string itemText;
    CRGBA itemTextColour{0, 0, 0, 0};
    std::string itemCaption;
};
