#include "Game/Screens/Popups/MenuPopupData.h"

#include "Utilities/ScreenInfo.h"

float DefaultPromotionPopupWidth()
{
    return static_cast<float>(CScreenInfo::GetInstance()->width) * (5.0f / 6.0f);
}

CMoreGamesData::CMoreGamesData() : popupWidth(DefaultPromotionPopupWidth()) {}

CMoreGamesData::CMoreGamesData(const std::string& title, const std::string& text, const std::string& link,
                               int32_t advertNumber)
    : title(title), text(text), link(link), advertNumber(advertNumber),
      popupWidth(DefaultPromotionPopupWidth())
{
}

CPromoData::CPromoData() : popupWidth(DefaultPromotionPopupWidth()) {}
