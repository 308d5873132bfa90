#pragma once

#include "BaseApplication/ScreenData.h"

#include <cstdint>
#include <string>

class IButtonDelegate;

// What "BuyPopup" asks: a price and a question; its answers "BuyYes" and "BuyNo" are pressed on
// the caller.
struct SBuyPopupData : public IScreenData
{
    enum eCurrency : int32_t
    {
        CashCurrency = 0,
        TokensCurrency = 1,
        ZedezoMoneyCurrency = 2,
    };

    IButtonDelegate* caller = nullptr; // not owned
    int32_t quantity = 0;
    uint32_t titleText = 0;
    int32_t currency = ZedezoMoneyCurrency;
    std::string priceText;
    const void* item = nullptr; // not owned
    uint32_t bodyText = 0;
    bool flag = false;
};
