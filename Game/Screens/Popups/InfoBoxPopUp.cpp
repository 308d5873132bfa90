/*
 * Builds an information popup from one packet and decides what closes it. Init makes the parts in
 * order, with the text settings ahead of the body text that reads them. Taps arrive in
 * ButtonPressed, back is turned into the same call, and a match on the close name leads to
 * Dismiss, which callers may also use directly.
 */
#include "Game/Screens/Popups/InfoBoxPopUp.h"

#include "BaseApplication/Input.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"

CInfoBoxPopUp::CInfoBoxPopUp(CGameSystemPointers* pointers) : CInfoBoxPopUp(ScreenName, pointers) {}

CInfoBoxPopUp::CInfoBoxPopUp(const std::string& name, CGameSystemPointers* pointers)
    : CPopupScreenBase(name, pointers)
{
    // The public constructor delegates to this one, so derived popups get the flag too.
    m_flags |= FLAG_HOLD_INPUT;
}

void CInfoBoxPopUp::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    const auto* packet = dynamic_cast<const SInfoBoxPopUpData*>(data);
    if (!packet)
    {
        SKY_LOG("%s opened without its packet", GetName());
        return;
    }
    for (const std::string& sheet : packet->textureSheets)
        StartUsingAsset(CAssetBag::Texture, sheet);
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    if (packet->hasActionButton)
        MakeActionButton(*packet);
    // Text 0 is the word for an unknown thing, not "no title".
    auto localised = [this](int32_t id)
    { return m_pLoc && id != 0 ? m_pLoc->GetText(static_cast<uint32_t>(id)) : std::string(); };
    CreateTitle(packet->title.empty() ? localised(packet->titleLocId) : packet->title);
    CreateCloseButton(packet->closeButtonName);
    // The action button may have joined group 1 already; this changes the group's settings and
    // keeps its objects.
    SetAnimationGroupSettings(1, false, false, -1.0f);
    // CreateBodyText reads the width and the alignment while it builds the text, so both have to
    // be set before it.
    if (packet->textWidth != 0)
        m_fBodyTextWidth = static_cast<float>(packet->textWidth);
    m_fBodyTextSize = packet->textSize;
    m_iBodyTextAlignX = packet->textAlignment;
    CTextObject* body = CreateBodyText(packet->text.empty() ? localised(packet->textLocId) : packet->text,
                                       packet->textColour);
    // The text already stands at m_BodyTextPosition, and the packet's offset moves it from there.
    body->MoveXY(packet->textOffsetX, packet->textOffsetY);
    PlaceIcons(*packet);
}

void CInfoBoxPopUp::MakeActionButton(const SInfoBoxPopUpData& packet)
{
    auto* button = new CSpriteButton(m_pInput, packet.actionButtonName,
                                     FindButtonFrame("newshared", "newshared_button_wide"), true,
                                     packet.actionButtonX, packet.actionButtonY);
    // The popup listens as well, so an action button named "Close" would also dismiss it. With any
    // other name ButtonPressed here ignores it.
    button->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
    if (packet.buttonDelegate)
        button->AddDelegate({ButtonTouchMask, ButtonEventMask, packet.buttonDelegate});
    button->AddChild(new CTextObject(CVec2(0.0f, 0.0f), m_pMainFont, packet.actionButtonText));
    // A null parent means the main layer. ArrangeButtons moves children of the button layer, so
    // this button keeps the packet's position.
    AddButton(button, nullptr);
    m_pActionButton = button;
}

void CInfoBoxPopUp::PlaceIcons(const SInfoBoxPopUpData& packet)
{
    if (!packet.vectorExtraIcons.empty() && packet.ExtraIcon)
        SKY_ASSERT(false,
                   "Setting values in 'vectorExtraIcons' and also setting single value in 'ExtraIcon', "
                   "choose one or the other!");
    for (CBasePositionableObject* icon : packet.vectorExtraIcons)
        AddObject(icon, nullptr, true, 1);
    // Placed even beside the others: the popup is its owner once opened.
    if (packet.ExtraIcon)
        AddObject(packet.ExtraIcon, nullptr, true, 1);
}

void CInfoBoxPopUp::Uninit()
{
    CPopupScreenBase::Uninit();
    // The layer owned the button; this was just a pointer to it.
    m_pActionButton = nullptr;
}

void CInfoBoxPopUp::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // Back stands for a tap on the close button, so it needs that button to exist and to be
    // showing.
    if (HasOpenChildScreen() || m_iState != POPUP_STATIC || m_bButtonsHidden || !m_pCloseButton)
        return;
    SButtonCB callback;
    callback.event = BUTTON_EVENT_TAPPED;
    // Goes through the same name check as a tap: if the packet gave the close button another name,
    // back doesn't dismiss the popup here. The call is virtual, so a derived popup can answer it
    // differently.
    ButtonPressed(m_pCloseButton, callback);
}

void CInfoBoxPopUp::ChildScreenClosed(const std::string& name, bool hidden)
{
    // Showing buttons that never hid would grow the whole popup in again.
    if (!hidden && m_bButtonsHidden)
        ShowAllButtons();
}

void CInfoBoxPopUp::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    if (button->GetName() == CloseName)
        Dismiss();
}

void CInfoBoxPopUp::Dismiss()
{
    ClosePopup();
    if (m_pInput)
        m_pInput->Reset();
}
