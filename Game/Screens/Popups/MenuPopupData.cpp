/*
 * Constructs popup packets whose text box width is worked out from the screen at the moment the
 * packet is made.
 */
#include "Game/Screens/Popups/MenuPopupData.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

float DefaultPromotionPopupWidth()
{
    // A screen 960 wide gives 800. A packet keeps its number when the screen changes size later.
    return static_cast<float>(CScreenInfo::GetInstance()->width) * (5.0f / 6.0f);
}

CMoreGamesData::CMoreGamesData() : popupWidth(DefaultPromotionPopupWidth()) {}

CMoreGamesData::CMoreGamesData(const std::string& title, const std::string& text, const std::string& link,
                               int32_t advertNumber)
    : title(title), text(text), link(link), advertNumber(advertNumber),
      popupWidth(DefaultPromotionPopupWidth())
{
}

CMoreGamesData::CMoreGamesData(const std::string& title, const std::string& text, const std::string& link,
                               int32_t advertNumber, const std::string& imageSheet)
    : CMoreGamesData(title, text, link, advertNumber)
{
    // The parameter hides the field, hence "this". A refused name leaves the field empty, just as
    // if no sheet had been given.
    if (imageSheet.empty() || CBaseFileIO::IsPlainName(imageSheet))
        this->imageSheet = imageSheet;
    else
        SKY_LOG("The news image sheet \"%s\" is no plain name; the popup shows none", imageSheet);
}

CPromoData::CPromoData() : popupWidth(DefaultPromotionPopupWidth()) {}
