/*
 * Shows the private matches handed to it as a scrolling row of cards and passes the chosen one to
 * the join popup that is its parent screen. Init copies the matches out of its data, then either
 * adds a line of text or has BuildDeck make the cards. ButtonPressed turns a press back into a
 * match by the card's position in the deck, so the deck and m_Games must keep the same order and
 * length for as long as the deck exists.
 */
#include "Game/Screens/Generic/Menu/CoopAvailableGameScreen.h"

#include "BaseApplication/Input.h"
#include "Utilities/ScreenInfo.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Generic/Menu/CoopJoinGameScreen.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Management/TextureManager.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"

#include <cmath>

namespace
{
constexpr uint32_t AvailableNoGamesText = 440;
constexpr uint32_t AvailableJoinText = 439;
constexpr const char* AvailableCardLayout = "wooden_card_w_large_parch.json";
constexpr const char* AvailableLayoutFolder = "Assets/JSON/UILayout/";
constexpr float AvailableCardStep = 180.0f;
// Part of the screen height given to the deck: on a screen 1000 high it is 600 tall.
constexpr float AvailableDeckHeightShare = 0.6f;
const CRGBA AvailableTextColour{72, 185, 255, 255};
} // namespace

CAvailableGameCard::CAvailableGameCard(CBasePositionableObject* icon, const std::shared_ptr<CFont>& font,
                                       CBasePositionableObject* content, CGameSystemPointers* systems,
                                       IButtonDelegate* delegate, const std::string& name, const std::string& caption)
    : CCardUpgrades(icon, font, content, systems, delegate, name, caption, nullptr, font, 0.0f, -40.0f)
{
    // The info button of the base card has no use on this card. The base may also have none, hence
    // the test.
    if (CSpriteButton* info = GetInfoButton())
        info->SetInvisibleAndDisabled();
}

CCoopAvailableGameScreen::CCoopAvailableGameScreen(CGameSystemPointers* pointers)
    : CPopupScreenBase(ScreenName, pointers)
{
    m_bInputToLayers = true;
    m_bProcessLayers = true;
}

void CCoopAvailableGameScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // The cast gives null for missing data as well as for data of another type. Either way m_Games
    // keeps what it had, which is empty on a first Init, and the text below is shown instead of a
    // deck.
    if (const auto* list = dynamic_cast<const SCoopAvailableGameScreenData*>(data))
        m_Games = list->games;
    else
        SKY_LOG("The invited games were opened without their list; none is shown");
    m_ButtonRowLayout = {.centre = {0.0f, 40.0f}, .spacing = {160.0f, 100.0f}, .perRow = 1};
    CreateTitleFromLoc(434);
    CreateCloseButton("");
    if (m_Games.empty())
    {
        auto* text = new CTextObject(GetMainFont(), m_pLoc ? m_pLoc->GetText(AvailableNoGamesText) : std::string());
        text->SetColour(AvailableTextColour, 0);
        AddObject(text, GetButtonLayer(), true, 1);
    }
    else
        BuildDeck();
    ArrangeButtons();
}

void CCoopAvailableGameScreen::BuildDeck()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // Below the title, as tall as the screen leaves.
    m_pDeck = new CDeck(m_pSystemPointers, 0.0f, 0.0f, static_cast<float>(screen.width),
                        static_cast<float>(screen.height) * AvailableDeckHeightShare);
    m_pDeck->SetItemSpacing({AvailableCardStep, 0.0f});
    // The length of the spacing vector (180, 0), which is 180. If the cards ever step in y as
    // well, that part belongs under the root too.
    m_pDeck->SetItemLength(std::sqrt(AvailableCardStep * AvailableCardStep));
    m_pDeck->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.0f, 0.5f);
    SCompoundSprite* layout =
        m_pTextureManager ? m_pTextureManager->LoadCompound(AvailableLayoutFolder, AvailableCardLayout, false) : nullptr;
    // A missing layout is only logged: the cards are still made, each with a null layout.
    if (!layout)
        SKY_LOG("The invited game's card %s%s is missing", AvailableLayoutFolder, AvailableCardLayout);
    SSpriteInfo* icon = FindButtonFrame("shared_sheet", "coop_zedezo_03");
    const std::string caption = m_pLoc ? m_pLoc->GetText(AvailableJoinText) : std::string();
    // Item i of the deck is made from m_Games[i]. ButtonPressed relies on this, so don't skip or
    // sort entries here alone.
    for (const SPrivateGamePlayer& game : m_Games)
        m_pDeck->AddItem(new CAvailableGameCard(new CSprite(icon, false, 0.0f, 0.0f), GetMainFont(),
                                                new CCompoundSprite(CVec2(0.0f, 0.0f), layout, nullptr),
                                                m_pSystemPointers, this, game.name, caption));
    m_pDeck->SetScrollPosition(0.0f);
    AddObject(m_pDeck, GetButtonLayer(), true, 1);
    m_pDeck->CreateArrowButtons(this);
}

void CCoopAvailableGameScreen::Uninit()
{
    // The deck was handed over with AddObject, so the pointer is dropped here and not deleted. The
    // other methods test it for null.
    m_pDeck = nullptr;
    CPopupScreenBase::Uninit();
}

void CCoopAvailableGameScreen::ScreenResized()
{
    if (m_pDeck)
        m_pDeck->ScreenSizeChanged();
    CPopupScreenBase::ScreenResized();
}

void CCoopAvailableGameScreen::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    if (!button)
        return;
    // The deck sees each press first, whichever button it came from; the checks below then decide
    // whether the screen acts on it too.
    if (m_pDeck)
        m_pDeck->HandleButtonPressed(button, callback);
    if (button == GetCloseButton())
    {
        if (m_pInput)
            m_pInput->Reset();
        ClosePopup();
        return;
    }
    if (button->GetName() != CCardUpgrades::CardButtonName || !m_pDeck)
        return;
    // CBaseButton gives no access to the parent chain, so the button is cast across to its
    // positionable side. From there the loop climbs to the card that holds it, or ends at null.
    auto* pressed = dynamic_cast<CBasePositionableObject*>(button);
    CBasePositionableObject* node = pressed ? pressed->GetParent() : nullptr;
    while (node && !dynamic_cast<CCardUpgrades*>(node))
        node = node->GetParent();
    // The position in the deck is the index into m_Games: a press on the third card gives 2 and
    // picks m_Games.at(2). Nothing is written if no card was found or the parent is not the join
    // popup, but the list closes all the same.
    for (int32_t index = 0; node && index < m_pDeck->GetItemCount(); ++index)
        if (m_pDeck->GetItem(index) == node)
            if (auto* join = dynamic_cast<CCoopJoinGameScreen*>(GetParent()))
                join->SetChosenGame(m_Games.at(static_cast<size_t>(index)));
    if (m_pInput)
        m_pInput->Reset();
    ClosePopup();
}
