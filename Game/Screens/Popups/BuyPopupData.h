#pragma once

#include "BaseApplication/ScreenData.h"
#include "Math/RGBA.h"

#include <cstdint>
#include <string>

class IButtonDelegate;
struct SSpriteInfo;

// What "BuyPopup" asks: a price and a question; its answers ("BuyYes", "BuyNo", "BuyPopUpOk" while
// unavailable, "AcceptGift" for a gift) are pressed on the caller.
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
    SBuyPopupData(IButtonDelegate* caller, bool closeOnPress, uint32_t titleText, int32_t currency,
                  const std::string& priceText, const SSpriteInfo* currencyIcon, const std::string& body,
                  bool unavailable)
        : caller(caller), closeOnPress(closeOnPress), titleText(titleText), currency(currency),
          priceText(priceText), currencyIcon(currencyIcon), body(body), unavailable(unavailable)
    {
    }

    IButtonDelegate* caller = nullptr; // not owned
    // Any press closes the popup before the caller hears it.
    bool closeOnPress = false;
    uint32_t titleText = 0;
    int32_t currency = ZedezoMoneyCurrency;
    std::string priceText;
    const SSpriteInfo* currencyIcon = nullptr; // beside the price; not owned
    // The body: the text when not empty, else the text of the id.
    std::string body;
    uint32_t bodyText = 0;
    // Only information: no price, an OK button, dimmed colours.
    bool unavailable = false;
    // An item shown in place of the body: its picture, a caption left of it and a value right of
    // it in the value's colour.
    const SSpriteInfo* itemIcon = nullptr; // not owned
    std::string itemValueText;
    CRGBA itemValueColour{0, 0, 0, 0};
    std::string itemCaption;
};
