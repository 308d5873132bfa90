/*
 * Builds a popup around one on/off toggle and holds the toggle's state while the popup is up. Init
 * reads the packet and creates the title, the close button, the picture or body text and then the
 * toggle; SetToggled can run only after CreateToggleButton, because it writes to the icon and
 * label made there. Later presses arrive in ButtonPressed, which closes the popup or flips the
 * state first and then passes the press on to the packet's delegate.
 */
#include "Game/Screens/Generic/Menu/ToggleUnlockPopup.h"

#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/ScreenInfo.h"

namespace
{
// These names are used twice, in LoadAssets and again where the texts are made, so a further font
// needs both.
constexpr const char* ToggleLabelFont = "oetztype_30_black_stroke";
constexpr const char* ToggleNoteFont = "oetztype_20_black_stroke";
constexpr const char* ToggleCaptionFont = "oetztype_44";
// Entries of the shared colour table: the highlight, the labels' gold and the body's white.
const CRGBA ToggleHighlightColour(72, 185, 255, 255);
const CRGBA ToggleLabelColour(255, 204, 0, 255);
const CRGBA ToggleBodyColour(255, 255, 255, 255);
constexpr float ToggleIconGap = 5.0f;
} // namespace

CToggleUnlockPopup::CToggleUnlockPopup(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
    // The toggle takes input beside the close button.
    m_bInputToLayers = true;
    m_bProcessLayers = true;
}

void CToggleUnlockPopup::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    for (const char* font : {ToggleLabelFont, ToggleNoteFont, ToggleCaptionFont})
        StartUsingAsset(CAssetBag::Font, font);
}

void CToggleUnlockPopup::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // Null or a packet of another type gives null here, and the popup is then built from the
    // defaults: no delegate, toggle off and unlocked, empty texts.
    const auto* packet = dynamic_cast<const SToggleUnlockPopupData*>(data);
    const SToggleUnlockPopupData defaults;
    const SToggleUnlockPopupData& setup = packet ? *packet : defaults;
    m_pDelegate = setup.delegate;
    m_TitleColour = ToggleHighlightColour;
    // On a screen 640 high the row's centre is at y = 192.
    m_ButtonRowLayout.centre = CVec2(0.0f, 0.3f * static_cast<float>(CScreenInfo::GetInstance()->height));
    m_ButtonRowLayout.spacing = CVec2(0.0f, 70.0f);
    CreateTitle(setup.title);
    CreateCloseButton("");
    if (setup.picture)
        CreatePicture(setup);
    else
        m_pBody = CreateBodyText(setup.body, ToggleBodyColour);
    CreateToggleButton();
    // Fills in the label, which is created empty, and picks the icon for the packet's state.
    SetToggled(setup.toggled);
    m_pToggleButton->SetDisabled(setup.locked);
    AddButton(m_pToggleButton, m_pButtonLayer);
    ArrangeButtons();
}

void CToggleUnlockPopup::CreatePicture(const SToggleUnlockPopupData& packet)
{
    m_pPicture = new CSprite(packet.picture, false, -50.0f, -4.0f);
    AddObject(m_pPicture, nullptr, true, 1);
    // For a picture 200 wide and 100 high the note is placed at (-120, -50) and the caption at
    // (103, 0).
    const float halfWidth = m_pPicture->GetScaledW() / 2.0f;
    auto* note = new CTextObject(CVec2(-halfWidth - 20.0f, -m_pPicture->GetScaledH() / 2.0f),
                                 m_pFontManager ? m_pFontManager->GetFont(ToggleNoteFont) : nullptr, packet.note);
    note->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
    note->SetWrapWidth(true, 80.0f);
    note->SetColour(ToggleLabelColour, 0);
    m_pPicture->AddChild(note);
    auto* caption = new CTextObject(CVec2(halfWidth + 3.0f, 0.0f),
                                    m_pFontManager ? m_pFontManager->GetFont(ToggleCaptionFont) : nullptr,
                                    packet.caption);
    caption->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    caption->SetColour(packet.captionColour, 0);
    m_pPicture->AddChild(caption);
}

void CToggleUnlockPopup::CreateToggleButton()
{
    m_pToggleButton =
        new CSpriteButton(m_pInput, ToggleName, FindButtonFrame("newshared", "newshared_button_wide"), true, 0.0f, 0.0f);
    RegisterButtonTapDelegate(*m_pToggleButton, this);
    m_pStateIcon = new CSprite(FindButtonFrame("shared_sheet", "off_icon_shared"), false, 0.0f, 0.0f);
    // The icon is held by its right edge and the label by its left, so SetToggled positions both
    // from the gap between them.
    m_pStateIcon->SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_CENTRE);
    m_pToggleButton->AddChild(m_pStateIcon);
    m_pStateLabel =
        new CTextObject(CVec2(0.0f, 0.0f), m_pFontManager ? m_pFontManager->GetFont(ToggleLabelFont) : nullptr, "");
    m_pStateLabel->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    m_pToggleButton->AddChild(m_pStateLabel);
}

// Changes state and looks only; the delegate is not told, so a caller other than ButtonPressed
// must do that itself.
void CToggleUnlockPopup::SetToggled(bool toggled)
{
    m_bToggled = toggled;
    m_pStateIcon->SetSpriteInfo(FindButtonFrame("shared_sheet", toggled ? "on_icon_shared" : "off_icon_shared"), true);
    // The text has to be set before the label is measured below, since the two words can differ in
    // width.
    m_pStateLabel->SetText(m_pLoc ? m_pLoc->GetText(toggled ? OnText : OffText) : "");
    // Icon and label centred together on the button.
    const float iconWidth = m_pStateIcon->GetScaledW();
    const float total = m_pStateLabel->GetScaledW() + ToggleIconGap + iconWidth;
    // With an icon 40 wide and a label 95 wide the total is 140 and the icon's right edge is at
    // -30: the icon covers -70 to -30, the label -25 to 70.
    const float iconRight = iconWidth - total / 2.0f;
    m_pStateIcon->SetXY(iconRight, 0.0f);
    m_pStateLabel->SetXY(iconRight + ToggleIconGap, 0.0f);
}

void CToggleUnlockPopup::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    if (!button)
        return;
    if (button == m_pCloseButton)
        ClosePopup();
    else if (button->GetName() == ToggleName)
        SetToggled(!m_bToggled);
    // Comes after the flip, so a delegate that asks IsToggled gets the new state. The close
    // button's press is passed on as well, after ClosePopup.
    if (m_pDelegate)
        m_pDelegate->ButtonPressed(button, callback);
}
