#pragma once

#include "Game/Screens/Popups/InfoBoxPopUp.h"

#include <cstdint>

// The packet of the shop popup ("ShopPopUp"): an information box on one page of the shop.
struct SShopPopUpData : public SInfoBoxPopUpData
{
    enum eCurrency : int32_t
    {
        ZedezoMoneyShop = 0,
        TokensShop = 1,
        CashAndLivesShop = 2, // in game
    };

    int32_t currency = ZedezoMoneyShop;
    // The shop halts the game under it while it shows; with this set it lets it go on when it
    // closes.
    bool releaseGameOnClose = false;
};
