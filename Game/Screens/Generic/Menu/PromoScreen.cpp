/*
 * Builds and runs a popup that advertises another game from a CPromoData packet. Init copies the
 * packet, checks the picture's name, then creates the box before the parts that hang on it or
 * measure it. Whether a picture name remains decides the layout: a lone Go button outside the box,
 * or a hidden picture with an open and a decline button inside it. Process later reveals the
 * picture when its texture is ready, while ProcessInput feeds the buttons and ButtonPressed tells
 * them apart by pointer.
 */
#include "Game/Screens/Generic/Menu/PromoScreen.h"

#include "BaseApplication/Input.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr const char* PromoButtonSheet = "newshared";
constexpr const char* PromoButtonSprite = "newshared_button_wide";
constexpr const char* PromoLayouts = "Assets/JSON/UILayout/";
const CRGBA PromoWhite(255, 255, 255, 255);
constexpr CVec2 PromoBoxPosition(0.0f, 15.0f);
} // namespace

CPromoScreen::CPromoScreen(CGameSystemPointers* pointers) : CPromotionPopup(ScreenName, pointers) {}

CPromoScreen::~CPromoScreen() = default;

void CPromoScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // Null data or data of another type leaves m_Data at its defaults, and the popup is still
    // built from those.
    if (const auto* packet = dynamic_cast<const CPromoData*>(data))
        m_Data = *packet;
    if (!m_Data.imageTexture.empty() && !CBaseFileIO::IsPlainName(m_Data.imageTexture))
    {
        SKY_LOG("The promotion's picture \"%s\" is no plain name; the popup shows none", m_Data.imageTexture);
        // Clearing the name sends the rest of Init down the path without a picture, so a link
        // still gets its Go button.
        m_Data.imageTexture.clear();
    }
    if (!m_Data.imageTexture.empty())
    {
        if (m_Data.imageSprite.empty())
            m_Data.imageSprite = m_Data.imageTexture;
        StartUsingAsset(CAssetBag::Texture, m_Data.imageTexture);
    }
    // ProcessInput hands input to the open and decline buttons itself, once the popup stands.
    m_bInputToLayers = false;
    m_bProcessLayers = true;
    m_ButtonStyle.buttonSheet = PromoButtonSheet;
    m_ButtonStyle.colour = PromoWhite;
    m_ButtonStyle.labelOffset = CVec2(0.0f, -2.0f);
    CreateBox();
    // Without a picture a button appears only if there is a link to open. With one, both buttons
    // are made even for an empty link.
    if (m_Data.imageTexture.empty())
    {
        if (!m_Data.link.empty())
            CreateGoButton();
    }
    else
        CreatePictureAndButtons();
    if (!m_Data.title.empty())
        CreateTitle(m_Data.title);
    CreatePacketCloseButton(m_Data.imageTexture, m_Data.closeButtonSprite, m_Data.closeButtonPosition, nullptr);
    CreateMovedBodyText(m_Data.text, m_Data.popupWidth, m_Data.textOffset);
    for (const SPopupExtraImage& image : m_Data.extraImages)
        AddObject(new CSprite(FindButtonFrame(m_Data.imageTexture, image.sprite), false, image.x, image.y), nullptr,
                  true, 1);
    // Sent last because CreateGoButton and CreatePictureAndButtons set m_TargetAppID; with neither
    // a picture nor a link it is still -1 here.
    SendAttribution(REDuzeduzezur::Viewed, AttributionType, m_TargetAppID);
}

void CPromoScreen::CreateBox()
{
    // A null layout still gives a box object, which the picture and buttons need as their parent.
    SCompoundSprite* layout = m_pTextureManager ? m_pTextureManager->LoadCompound(PromoLayouts, BoxLayout, false) : nullptr;
    m_pBox = new CCompoundSprite(PromoBoxPosition, layout, nullptr);
    m_pBox->CalculateBounds(false);
    AddObject(m_pBox, nullptr, true, 1);
}

void CPromoScreen::CreateGoButton()
{
    m_URL = m_Data.link;
    m_TargetAppID = m_Data.appId;
    CMainButton* go = MakeButton(GoName, m_Data.acceptLabel);
    // On a screen 320 high with a button 40 high, y is 160 - 60 = 100 and the button is set at 60.
    const float y = static_cast<float>(CScreenInfo::GetInstance()->height) / 2.0f - 60.0f;
    go->SetXY(0.0f, y - go->GetScaledH());
    AddButton(go, nullptr);
    m_pOpenButton = go;
}

void CPromoScreen::CreatePictureAndButtons()
{
    m_URL = m_Data.link;
    m_TargetAppID = m_Data.appId;
    m_pPictureTexture = m_pTextureManager ? m_pTextureManager->GetTexture(m_Data.imageTexture) : nullptr;
    m_pPictureInfo = MakePictureInfo();
    // The packet gives the position relative to the layer, but the picture is a child of the box.
    // The box's own position is taken off: (10, 40) becomes (10, 25).
    const CVec2 at(m_Data.imagePosition.x - PromoBoxPosition.x, m_Data.imagePosition.y - PromoBoxPosition.y);
    m_pPicture = new CSprite(m_pPictureInfo.get(), false, at.x, at.y);
    m_pPicture->SetVisible(false);
    m_pBox->AddChild(m_pPicture);
    m_pOpenButton = CreateBoxButton(ImageLinkName, m_Data.acceptLabel, 80.0f);
    m_pDeclineButton = CreateBoxButton(DeclineName, m_Data.declineLabel, -80.0f);
}

CMainButton* CPromoScreen::MakeButton(const char* name, const std::string& label)
{
    return new CMainButton(m_pInput, this, name, label, FindButtonFrame(PromoButtonSheet, PromoButtonSprite), nullptr,
                           m_ButtonStyle);
}

CMainButton* CPromoScreen::CreateBoxButton(const char* name, const std::string& label, float x)
{
    // With a box 240 high and a button 40 high, y becomes 120 - 27 - 40 = 53 in the box's
    // coordinates.
    CMainButton* button = MakeButton(name, label);
    // The box still grows from scale 0 here: its own height places the buttons.
    button->SetXY(x, m_pBox->GetH() / 2.0f - 27.0f - button->GetScaledH());
    m_pBox->AddChild(button);
    return button;
}

std::unique_ptr<SSpriteInfo> CPromoScreen::MakePictureInfo() const
{
    // A width of 0 counts as a size not known yet; ShowPictureOnceLoaded asks again later.
    if (!m_pPictureTexture || m_pPictureTexture->m_width == 0)
        return nullptr;
    const CTexture& texture = *m_pPictureTexture;
    const float scale = CTextureManager::GetSpriteScale(texture.m_sizeClass);
    auto info = std::make_unique<SSpriteInfo>(MakeSpriteInfo(texture.m_width, texture.m_height, 0.0f, 0.0f,
                                                             static_cast<float>(texture.m_width),
                                                             static_cast<float>(texture.m_height), scale, scale,
                                                             0, 0, 0, 0));
    info->texture = m_pPictureTexture;
    return info;
}

void CPromoScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    // Presses on these buttons are ignored while the popup is still opening or already closing.
    if (m_iState != POPUP_STATIC)
        return;
    for (CSpriteButton* button : {m_pOpenButton, m_pDeclineButton})
        if (button)
            button->ProcessInput();
}

void CPromoScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    ShowPictureOnceLoaded();
}

void CPromoScreen::ShowPictureOnceLoaded()
{
    // The picture's visibility doubles as the "done" mark: once it is shown, the texture's state
    // is no longer asked for.
    if (!m_pPicture || m_pPicture->IsVisible() || !m_pTextureManager ||
        m_pTextureManager->GetTextureState(m_Data.imageTexture) != TEXTURE_STATE_READY)
        return;
    m_pPictureTexture = m_pTextureManager->GetTexture(m_Data.imageTexture);
    // The assignment destroys the previous record, and the sprite was given a raw pointer to it.
    // Hand over the new pointer right after, and keep m_pPictureInfo alive as long as the sprite
    // uses it.
    m_pPictureInfo = MakePictureInfo();
    m_pPicture->SetSpriteInfo(m_pPictureInfo.get(), true);
    m_pPicture->SetVisible(true);
}

void CPromoScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    // This check must come first: m_pOpenButton and m_pDeclineButton can be null, so a null button
    // would match one of them below.
    if (!button)
        return;
    if (button == m_pOpenButton)
        PressOpen();
    else if (button == m_pDeclineButton || button == m_pCloseButton)
        PressClose();
}

void CPromoScreen::PressOpen()
{
    SendAttribution(REDuzeduzezur::Clicked, AttributionType, m_TargetAppID);
    // An empty address opens nothing.
    OpenAddress(m_URL);
    CloseAndResetInput();
}
