#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Profile/GameRewardData.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <string>
#include <vector>

class CPlayerCurrencyButton;

// The packets of the screens the main menu opens. Every field starts defined; a screen copies
// what it needs in its Init.

// "UpgradeShop": the item (a tower skin) the premium store shows first; empty for none.
struct SUpgradeShopScreenPacket : public IScreenData
{
    SUpgradeShopScreenPacket() = default;
    explicit SUpgradeShopScreenPacket(const std::string& item) : item(item) {}
    std::string item;
};

// The currency fly-in: an amount flying from a point to the top bar's button of its currency.
struct SCurrencyRewardScreenData : public IScreenData
{
    enum eKind : int32_t
    {
        ZedezoMoney = 0,
        Tokens = 1,
    };

    uint32_t amount = 0;
    // Tokens; any other value is zedezo money.
    int32_t currencyKind = ZedezoMoney;
    CVec2 startPosition;
    // The button's place on the screen.
    CVec2 targetPosition;
    CPlayerCurrencyButton* targetDisplay = nullptr; // not owned; may be null
};

// The daily reward popup: the chest's reward, and whether the press that opened the popup
// claimed it.
struct SDailyRewardPopupData : public IScreenData
{
    CGameRewardData reward;
    bool justClaimed = false;
};

// A sprite of the popup's image sheet placed in the popup.
struct SPopupExtraImage
{
    std::string sprite;
    float x = 0.0f;
    float y = 0.0f;
};

// "MoreGames": a title, a text, an image and a link to follow.
struct CMoreGamesData : public IScreenData
{
    // The popup's text box is five sixths of the screen wide unless told otherwise.
    CMoreGamesData();
    CMoreGamesData(const std::string& title, const std::string& text, const std::string& link,
                   int32_t advertNumber);
    // A news item's: its image sheet too, taken only when it is a plain name (it becomes a path).
    CMoreGamesData(const std::string& title, const std::string& text, const std::string& link,
                   int32_t advertNumber, const std::string& imageSheet);

    std::string title;
    std::string text;
    CVec2 textOffset;
    std::string link;
    // A cross-promotion's number, -1 for none.
    int32_t advertNumber = -1;
    std::string imageSheet;
    // Empty: the sprite named like the sheet.
    std::string imageSprite;
    CVec2 imagePosition;
    float popupWidth = 0.0f;
    bool closable = true;
    bool closeAfterLink = true;
    bool separateLinkButton = false;
    std::string linkCaption;
    std::string linkButtonSprite;
    CVec2 linkButtonPosition;
    std::string closeButtonSprite;
    CVec2 closeButtonPosition;
    std::vector<SPopupExtraImage> extraImages;
};

// "BossFightPopUp": the boss event of the id, opened by the start-up popups and the news.
struct SBossFightPopUpData : public IScreenData
{
    SBossFightPopUpData(const std::string& eventId, bool fromNews) : eventId(eventId), fromNews(fromNews) {}

    std::string eventId;
    bool fromNews = false;
};

// "PromoScreen": a downloaded promotion of another game.
struct CPromoData : public IScreenData
{
    // Five sixths of the screen wide, as the more-games popup.
    CPromoData();

    std::string title;
    std::string text;
    CVec2 textOffset;
    std::string link;
    int32_t appId = 0;
    std::string imageTexture;
    // Empty: the texture's name.
    std::string imageSprite;
    CVec2 imagePosition;
    float popupWidth = 0.0f;
    std::string declineLabel;
    std::string acceptLabel;
    std::string closeButtonSprite;
    CVec2 closeButtonPosition;
    std::vector<SPopupExtraImage> extraImages;
};

// Five sixths of the screen's width in points: the more-games and promotion popups' text box.
float DefaultPromotionPopupWidth();
