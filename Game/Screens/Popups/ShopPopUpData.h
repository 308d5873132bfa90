#pragma once

#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Math/RGBA.h"

#include <cstdint>

// What "ShopPopUp" opens on; its screen name is "InfoBoxPopUp" once it closes.
struct SShopPopUpData : public SInfoBoxPopUpData
{
    enum eShopKind : int32_t
    {
        ZedezoMoneyShop = 0,
        TokensShop = 1,
        CashAndLivesShop = 2,
    };

    int32_t shopKind = ZedezoMoneyShop;
    bool releaseGameOnClose = false;
    CRGBA colour;
    IButtonDelegate* delegate = nullptr; // not owned
};
