/*
 * Builds a promotional popup from a CMoreGamesData packet: an optional picture, title and text,
 * and at most one control that opens the packet's address. Init copies the packet into m_Data and
 * settles the picture sheet before anything else is made, because the layout choice, the close
 * button and the extra images all read the sheet name that survives that check. Taps arrive in
 * ButtonPressed, which compares pointers, not names, and hands over to PressOpen or PressClose. An
 * advert number of -1 means that nothing is reported.
 */
#include "Game/Screens/Generic/Menu/MoreGamesScreen.h"

#include "BaseApplication/Input.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "IO/File/BaseFileIO.h"
#include "Loc/Loc.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr const char* MoreGamesButtonSheet = "newshared";
constexpr const char* MoreGamesGoSprite = "newshared_button_wide";
const CRGBA MoreGamesWhite(255, 255, 255, 255);
} // namespace

CMoreGamesScreen::CMoreGamesScreen(CGameSystemPointers* pointers) : CPromotionPopup(ScreenName, pointers) {}

void CMoreGamesScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // Copied, since the press handlers read the packet's settings long after Init has returned.
    // Any other packet, or none, leaves the defaults of m_Data in use.
    if (const auto* packet = dynamic_cast<const CMoreGamesData*>(data))
        m_Data = *packet;
    FindPictureSheet();
    // The open button gets its input from this class's own ProcessInput instead.
    m_bInputToLayers = false;
    m_bProcessLayers = true;
    m_ButtonStyle.buttonSheet = MoreGamesButtonSheet;
    CreatePictureAndOpenButton();
    if (!m_Data.title.empty())
        CreateTitle(m_Data.title);
    // Has to follow the picture: DecorationParent hangs the close button and the extra images on
    // it when there is one.
    CreatePacketCloseButton(m_Data.imageSheet, m_Data.closeButtonSprite, m_Data.closeButtonPosition,
                            DecorationParent());
    CreateMovedBodyText(m_Data.text, m_Data.popupWidth, m_Data.textOffset);
    CreateExtraImages();
    if (m_Data.advertNumber != -1)
        SendAttribution(REDuzeduzezur::Viewed, AttributionType, m_Data.advertNumber);
}

void CMoreGamesScreen::FindPictureSheet()
{
    if (m_Data.imageSheet.empty())
        return;
    // A packet may name the sheet alone; the sprite then has the sheet's name, so sheet "abc"
    // looks up sprite "abc".
    if (m_Data.imageSprite.empty())
        m_Data.imageSprite = m_Data.imageSheet;
    // Checked before the name is used for any lookup or load. Clearing both names is how the later
    // steps learn that there is no picture to show.
    if (!CBaseFileIO::IsPlainName(m_Data.imageSheet))
    {
        SKY_LOG("The more-games sheet \"%s\" is no plain name; the popup shows no picture", m_Data.imageSheet);
        m_Data.imageSheet.clear();
        m_Data.imageSprite.clear();
        return;
    }
    if (!m_pTextureManager || !FindSheetDescription(*m_pTextureManager, m_Data.imageSheet, m_Data.imageSprite))
    {
        SKY_ASSERT(false, "CMoreGamesScreen : Image not found for MoreGames Screen");
        m_Data.imageSheet.clear();
        m_Data.imageSprite.clear();
        return;
    }
    StartUsingAsset(CAssetBag::Texture, m_Data.imageSheet);
}

// Picks one of three layouts, the first match winning: a link button sprite gives a plain picture
// with its own button; no sheet, or separateLinkButton, gives the "Go" button; anything else makes
// the picture itself pressable. A packet with a sheet, no link sprite and separateLinkButton false
// thus ends in the last branch, where m_pPicture stays null.
void CMoreGamesScreen::CreatePictureAndOpenButton()
{
    const bool hasSheet = !m_Data.imageSheet.empty();
    if (!m_Data.linkButtonSprite.empty())
    {
        // The picture is only shown; its own button, with an optional caption, opens the address.
        m_pPicture = CreatePlainPicture();
        m_pOpenButton =
            new CSpriteButton(m_pInput, ImageLinkName, FindButtonFrame(m_Data.imageSheet, m_Data.linkButtonSprite),
                              true, m_Data.linkButtonPosition.x, m_Data.linkButtonPosition.y);
        RegisterButtonTapDelegate(*m_pOpenButton, this);
        m_pPicture->AddChild(m_pOpenButton);
        if (!m_Data.linkCaption.empty())
            m_pOpenButton->AddChild(new CTextObject(CVec2(0.0f, 0.0f), m_pButtonFont, m_Data.linkCaption));
        m_URL = m_Data.link;
    }
    else if (!hasSheet || m_Data.separateLinkButton)
    {
        if (hasSheet)
            m_pPicture = CreatePlainPicture();
        // Without an address there is no open button at all, so m_pOpenButton may stay null and
        // its users test it.
        if (!m_Data.link.empty())
            CreateGoButton();
    }
    else
    {
        // The picture itself is the open button.
        m_pOpenButton = new CSpriteButton(m_pInput, ImageLinkName,
                                          FindButtonFrame(m_Data.imageSheet, m_Data.imageSprite), true,
                                          m_Data.imagePosition.x, m_Data.imagePosition.y);
        RegisterButtonTapDelegate(*m_pOpenButton, this);
        AddButton(m_pOpenButton, nullptr);
        m_URL = m_Data.link;
    }
}

void CMoreGamesScreen::CreateGoButton()
{
    m_URL = m_Data.link;
    SButtonStyle style = m_ButtonStyle;
    style.colour = MoreGamesWhite;
    m_pOpenButton = new CMainButton(m_pInput, this, GoName, m_pLoc ? m_pLoc->GetText(GoText) : "",
                                    FindButtonFrame(MoreGamesButtonSheet, MoreGamesGoSprite), nullptr, style);
    // The button must exist first, because its scaled height enters the position: a screen height
    // of 640 and a button height of 80 give 320 - 60 - 80 = 180.
    const float y = static_cast<float>(CScreenInfo::GetInstance()->height) / 2.0f - 60.0f;
    m_pOpenButton->SetXY(0.0f, y - m_pOpenButton->GetScaledH());
    AddButton(m_pOpenButton, nullptr);
}

// The layer receives an empty container with the sprite inside it; the caller gets the sprite
// itself, to hang further children on.
CSprite* CMoreGamesScreen::CreatePlainPicture()
{
    auto* container = new CBasePositionableObject();
    auto* picture = new CSprite(FindButtonFrame(m_Data.imageSheet, m_Data.imageSprite), false,
                                m_Data.imagePosition.x, m_Data.imagePosition.y);
    container->AddChild(picture);
    AddObject(container, nullptr, true, 1);
    return picture;
}

CBasePositionableObject* CMoreGamesScreen::DecorationParent() const
{
    // m_pPicture is also null when the picture is the open button, so decorations go to the main
    // layer in that layout too.
    return m_pPicture ? static_cast<CBasePositionableObject*>(m_pPicture) : GetMainLayer();
}

void CMoreGamesScreen::CreateExtraImages()
{
    for (const SPopupExtraImage& image : m_Data.extraImages)
        AddObject(new CSprite(FindButtonFrame(m_Data.imageSheet, image.sprite), false, image.x, image.y),
                  DecorationParent(), true, 1);
}

void CMoreGamesScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    // In any other popup state the open button is not polled, so a tap on it does nothing.
    if (m_iState == POPUP_STATIC && m_pOpenButton)
        m_pOpenButton->ProcessInput();
}

void CMoreGamesScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    // Also keeps a null button from matching an m_pOpenButton or m_pCloseButton that was never
    // made.
    if (!button)
        return;
    if (button == m_pOpenButton)
        PressOpen();
    else if (button == m_pCloseButton)
        PressClose();
}

// Opens the address first, then reports the click. The popup goes away only if it is closable and
// closeAfterLink is set; otherwise it stays and the button can be pressed again.
void CMoreGamesScreen::PressOpen()
{
    OpenAddress(m_URL);
    if (m_Data.advertNumber != -1)
        SendAttribution(REDuzeduzezur::Clicked, AttributionType, m_Data.advertNumber);
    if (m_Data.closable && m_Data.closeAfterLink)
        ClosePopup();
    if (m_pInput)
        m_pInput->Reset();
}

// The input is reset even when the popup may not be closed and stays open.
void CMoreGamesScreen::PressClose()
{
    if (m_Data.closable)
        ClosePopup();
    if (m_pInput)
        m_pInput->Reset();
}
