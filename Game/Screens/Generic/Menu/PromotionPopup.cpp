/*
 * Supplies the steps that promotion popups share: finding a sheet's description, adding a close
 * button and body text, reporting a promotion and closing. Derived screens call the creating
 * helpers while they build themselves. Both the back key and a close press are meant to end in the
 * virtual PressClose, so a derived class can change closing in one place.
 */
#include "Game/Screens/Generic/Menu/PromotionPopup.h"

#include "BaseApplication/Input.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "IO/File/BaseFileIO.h"
#include "Networking/WMAPI/WMManager.h"
#include "Platform/Core.h"

CPromotionPopup::CPromotionPopup(const std::string& name, CGameSystemPointers* pointers)
    : CPopupScreenBase(name, pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
}

void CPromotionPopup::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // A back press does nothing here while a child screen is open or the popup is still moving.
    if (!HasOpenChildScreen() && m_iState == POPUP_STATIC)
        PressClose();
}

bool CPromotionPopup::FindSheetDescription(CTextureManager& textures, const std::string& sheet,
                                           const std::string& sprite)
{
    // The sheet's name becomes part of a file path below, so a name that is not plain is refused
    // before any lookup.
    if (!CBaseFileIO::IsPlainName(sheet))
        return false;
    for (int32_t size = CTextureManager::GetDefaultTextureSize(); size >= TEXTURE_SIZE_LOW; --size)
    {
        if (textures.SpriteExists(sheet, sprite))
            return true;
        const std::string path = std::string("Assets/Textures/") +
                                 TextureSizeToString(static_cast<eTextureSize>(size)) + "/" + sheet + ".xml";
        // A loaded description ends the search at once, without looking the sprite up in it again.
        if (textures.LoadTextureXMLFile(path, false))
            return true;
    }
    return false;
}

void CPromotionPopup::CreatePacketCloseButton(const std::string& sheet, const std::string& sprite, CVec2 position,
                                              CBasePositionableObject* parent)
{
    if (sprite.empty())
    {
        CreateCloseButton("");
        return;
    }
    auto* button = new CSpriteButton(m_pInput, CustomCloseName, FindButtonFrame(sheet, sprite), true, position.x,
                                     position.y);
    button->SetHitAreaScale(CVec2(2.0f, 2.0f));
    RegisterButtonTapDelegate(*button, this);
    AddObject(button, parent, true, 1);
    // ButtonPressed compares this pointer; the name would not do, as PromoScreen's decline button
    // is also called "AdvertNo".
    m_pCloseButton = button;
}

void CPromotionPopup::CreateMovedBodyText(const std::string& text, float width, CVec2 offset)
{
    // Both members are set before CreateBodyText runs, and also when the text is empty.
    m_fBodyTextWidth = width;
    m_fBodyTextSize = 240.0f;
    if (text.empty())
        return;
    CTextObject* body = CreateBodyText(text, CRGBA(255, 255, 255, 255));
    // An offset of (5, 10) moves the text by 5 across and 10 - 40 = -30 down, so 30 up.
    body->SetXY(body->GetX() + offset.x, body->GetY() + offset.y - 40.0f);
}

void CPromotionPopup::SendAttribution(REDuzeduzezur::CrossPromoAction action, const std::string& type,
                                      int32_t targetAppID)
{
    const WMManager& manager = *WMManager::GetInstance();
    REDuzeduzezur::send_cross_promo_vyrn_attribution_event(manager.GetDeviceID(), action, type, manager.GetAppID(),
                                                           manager.GetSkuID(), targetAppID);
}

void CPromotionPopup::OpenAddress(const std::string& url)
{
    CCore::OpenURL(url);
}

void CPromotionPopup::CloseAndResetInput()
{
    ClosePopup();
    if (m_pInput)
        m_pInput->Reset();
}
