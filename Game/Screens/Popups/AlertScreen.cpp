/*
 * Fills a popup from its packet with a close button, a body text and, when given, a title and a
 * scene object.
 */
#include "Game/Screens/Popups/AlertScreen.h"

#include "Utilities/Logger.h"

CAlertScreen::CAlertScreen(CGameSystemPointers* pointers) : CAnsweringPopup(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

void CAlertScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    const auto* packet = dynamic_cast<const SAlertScreenData*>(data);
    if (!packet)
    {
        SKY_LOG("%s opened without its packet", GetName());
        return;
    }
    m_pDelegate = packet->delegate;
    // The sheet is requested before the extra object is added, since that object may draw from it.
    if (!packet->textureSheet.empty())
        StartUsingAsset(CAssetBag::Texture, packet->textureSheet);
    CreateCloseButton("");
    if (!packet->title.empty())
        CreateTitle(packet->title);
    if (packet->extraObject)
        AddObject(packet->extraObject, nullptr, true, 1);
    CreateBodyText(packet->text, CRGBA(255, 255, 255, 255));
}
