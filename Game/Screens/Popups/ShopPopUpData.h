#pragma once

#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Math/RGBA.h"

#include <cstdint>

class IButtonDelegate;

// The packet of the shop popup ("ShopPopUp"): an information box on one page of the shop.
struct SShopPopUpData : public SInfoBoxPopUpData
{
    enum eShopKind : int32_t
    {
        ZedezoMoneyShop = 0,
        TokensShop = 1,
        CashAndLivesShop = 2, // in game
    };

    int32_t shopKind = ZedezoMoneyShop;
    // The shop halts the game while it shows; with this set it lets it go on when it closes.
    bool releaseGameOnClose = false;
    CRGBA colour{94, 214, 0, 255};
    // Hears the shop's answers; not owned.
    IButtonDelegate* delegate = nullptr;
};
