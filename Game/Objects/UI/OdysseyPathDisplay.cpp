/*
 * Builds one path's strip of map cards plus a closing chest card inside a scroller, and drives
 * their pop animations and the darkening around the chest. The constructor copies the path and
 * sets ticks and labels once, with the cards at scale zero until ShowItems runs. Process then
 * feeds transition values into the card scales and the fade quad, while touches arrive separately
 * through ProcessScrollerInput and leave as events from ItemTapped. The dark layer depends on two
 * calls: SetCurrentMap with the chest's index turns it on, and FocusChest sets its strength.
 */
#include "Game/Objects/UI/OdysseyPathDisplay.h"

#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Game/Objects/UI/OdysseyTrackInfoScrollerItem.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Loc/Loc.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

namespace
{
constexpr uint32_t StartLabelText = 298;
constexpr float FadeWidth = 1000.0f;
constexpr float ScrollerX = 90.0f;
constexpr float ScrollerHeight = 140.0f;
constexpr float CardPopTime = 0.15f;
constexpr float CardPopStagger = 0.1f;
constexpr float FadeTime = 0.5f;
} // namespace

COdysseyPathDisplay::COdysseyPathDisplay(CGameSystemPointers* game, IBasePointers* systems, int32_t pathIndex,
                                         const std::shared_ptr<CFont>& labelFont)
    : m_pGame(game), m_pTransitions(systems ? systems->m_pTransitions : nullptr)
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // The quad is not added as a child; Draw paints it explicitly, so that it can come between the
    // strip and the chest.
    m_pFade = std::make_unique<CColouredQuad>(static_cast<float>(screen.width / 2),
                                              static_cast<float>(screen.height / 2), FadeWidth,
                                              static_cast<float>(screen.height));
    SetFadeAlpha(0.0f);
    const COdysseyManager* odyssey = game ? game->m_pOdysseyManager : nullptr;
    // The clamped value indexes the paths, the badge layouts and the progress alike, so an index
    // of -1 shows path 0 instead of reading outside the arrays.
    const int32_t path = std::clamp(pathIndex, 0, COdysseyManager::PathCount - 1);
    // This is a copy, so later changes in the manager do not reach this strip; a new one has to be
    // built to show them.
    if (odyssey)
        m_Path = odyssey->Paths[static_cast<size_t>(path)];
    const auto maps = static_cast<int32_t>(m_Path.Maps.size());

    m_pScroller = new CDynamicScroller(systems, ScrollerX, 0.0f, static_cast<float>((maps + 1) * Spacing),
                                       ScrollerHeight);
    m_pScroller->SetScrollLimits(SCROLL_LIMIT_VISIBLE_AREA, 0.5f, 0.0f);
    m_pScroller->SetSnapToItems(true);
    m_pScroller->SetWheel(0.0f, true);
    m_pScroller->SetTouchEnabled(true);
    m_pScroller->AddDelegate(this);
    m_pScroller->SetItemSpacing(CVec2(static_cast<float>(Spacing), 0.0f));
    m_pScroller->SetItemLength(static_cast<float>(Spacing));
    m_pScroller->SetX(0.0f);

    // Cards alternate above and below the centre line, and the chest continues the pattern: three
    // maps sit at 50, -50 and 50, which puts the chest at -50.
    float y = CardY;
    for (const SOdysseyPathMap& map : m_Path.Maps)
    {
        auto* card = new COdysseyTrackInfoScrollerItem(
            systems, COdysseyManager::CreateMapThumbnail(game, map.MapName), 0.0f, y);
        m_pScroller->AddItem(card);
        m_Cards.push_back(card);
        card->SetScale(0.0f, 0.0f);
        y = -y;
    }
    m_pChestCard = new COdysseyTrackInfoScrollerItem(systems, COdysseyManager::LayoutFolder,
                                                     COdysseyManager::OdysseyPathBadgeLayouts[path], 0.0f, y);
    m_pChestCard->SetScale(0.0f, 0.0f);
    m_pScroller->AddItem(m_pChestCard);
    m_Cards.push_back(m_pChestCard);

    const int32_t progress = odyssey ? odyssey->Progress[static_cast<size_t>(path)] : 0;
    const int32_t status = odyssey ? odyssey->Status : OdysseyNotStarted;
    const CLoc* loc = game ? game->m_pLoc : nullptr;
    // With progress 2 on a three-map path, cards 0 and 1 are marked completed and card 2 may take
    // the map-name label. At progress 3 the chest, index 3, is still not marked completed.
    for (int32_t j = 0; j < static_cast<int32_t>(m_Cards.size()); ++j)
    {
        COdysseyTrackInfoScrollerItem& card = *m_Cards[static_cast<size_t>(j)];
        card.BuildParts();
        card.completed = j < progress;
        if (j == 0 && status <= OdysseyNotStarted)
            card.SetTopLabel(labelFont, loc ? loc->GetText(StartLabelText) : std::string());
        // The test against the map count keeps the chest out, since it has no entry in the path's
        // map list to take a name from.
        if (j == progress && status <= OdysseyInProgress && j < maps)
            card.SetBottomLabel(labelFont,
                                loc ? loc->GetText(StringHelper::Format(
                                          "LOC_MAP_%s", m_Path.Maps[static_cast<size_t>(j)].MapName.c_str()))
                                    : std::string());
    }
    m_pScroller->SetScrollPosition(0.0f);
    AddChild(m_pScroller);
}

COdysseyPathDisplay::~COdysseyPathDisplay()
{
    // The card and fade transitions live in the shared transitions object rather than in this one,
    // so they are deleted by id here.
    DestroyChildren();
    DeleteCardTransitions();
    if (m_pTransitions && m_FadeTransition != InvalidTransition)
        m_pTransitions->DeleteTransition(m_FadeTransition);
}

void COdysseyPathDisplay::SetFadeAlpha(float alpha)
{
    for (int32_t corner = 0; corner < 4; ++corner)
        m_pFade->SetColour(corner, 0.0f, 0.0f, 0.0f, alpha);
}

void COdysseyPathDisplay::Draw(bool drawChildren)
{
    // The labels, quad and chest below are drawn outside the base call, so visibility has to be
    // checked here as well.
    if (!IsVisible())
        return;
    CBasePositionableObject::Draw(drawChildren);
    // Labels get their own pass after the cards, so a neighbouring card cannot cover them.
    for (COdysseyTrackInfoScrollerItem* card : m_Cards)
        card->DrawLabels();
    if (m_bChestFocus)
    {
        // The quad covers the whole strip, chest included, so the chest is drawn a second time on
        // top of it.
        m_pFade->Draw(true);
        m_pChestCard->Draw(true);
    }
}

void COdysseyPathDisplay::Process(const GameTime& time)
{
    // Transition i belongs to card i, so scales are only read when both lists have the same
    // length.
    const bool animate = m_CardAnimation != 0 && m_CardTransitions.size() == m_Cards.size() && m_pTransitions;
    bool allEnded = true;
    for (size_t i = 0; i < m_Cards.size(); ++i)
    {
        m_Cards[i]->Process(time);
        if (!animate)
            continue;
        // The value is applied before the end is tested, so the cards take their closing scale in
        // the same pass that clears the animation state.
        const float scale = m_pTransitions->GetValue(m_CardTransitions[i]);
        m_Cards[i]->SetScale(scale, scale);
        allEnded = allEnded && m_pTransitions->IsEnded(m_CardTransitions[i]);
    }
    if (animate && allEnded)
        m_CardAnimation = 0;
    if (m_bChestFocus && m_pTransitions && m_FadeTransition != InvalidTransition &&
        !m_pTransitions->IsEnded(m_FadeTransition))
        SetFadeAlpha(m_pTransitions->GetValue(m_FadeTransition));
}

void COdysseyPathDisplay::ProcessScrollerInput(const GameTime& time)
{
    m_pScroller->ProcessTouches(time);
}

void COdysseyPathDisplay::ItemTapped(CDynamicScroller* scroller, int32_t index)
{
    if (scroller)
        scroller->StopScrollTransition();
    CPressedMapEvent event(index);
    if (CEventManager* events = m_pGame ? m_pGame->m_pEventManager : nullptr)
        events->SendEvent(event);
}

// An index outside the strip, such as -1, leaves no card current and turns the chest focus off.
// With three maps there are four cards, so index 3 selects the chest.
void COdysseyPathDisplay::SetCurrentMap(int32_t index, bool animate)
{
    for (size_t i = 0; i < m_Cards.size(); ++i)
        m_Cards[i]->current = static_cast<int32_t>(i) == index;
    if (index >= 0 && static_cast<size_t>(index) < m_Cards.size())
        m_Cards[static_cast<size_t>(index)]->SetAsCurrent(animate);
    m_bChestFocus = static_cast<int32_t>(m_Cards.size()) == index + 1;
}

int32_t COdysseyPathDisplay::GetDisplayWidth() const
{
    // The width spans the gaps between cards plus a fixed 160: three maps and the chest give 3 *
    // 112 + 160 = 496.
    return (static_cast<int32_t>(m_Cards.size()) - 1) * Spacing + 160;
}

// Opens the chest and either darkens the screen at once or fades it from clear to FocusAlpha.
// Process advances the fade only while the chest has the focus; without a transitions object the
// chest opens with the quad left clear.
void COdysseyPathDisplay::FocusChest(bool immediate)
{
    m_pChestCard->OpenChest(immediate);
    if (immediate)
    {
        SetFadeAlpha(FocusAlpha);
        return;
    }
    SetFadeAlpha(0.0f);
    if (!m_pTransitions)
        return;
    // The old transition goes first, because its id is overwritten below and could not be deleted
    // afterwards.
    if (m_FadeTransition != InvalidTransition)
        m_pTransitions->DeleteTransition(m_FadeTransition);
    m_FadeTransition = m_pTransitions->AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, FocusAlpha, FadeTime);
    m_pTransitions->SetDelay(m_FadeTransition, TRANSITION_DELAY_TIMED, 0.0f);
}

bool COdysseyPathDisplay::IsChestBusy() const
{
    return m_pChestCard->IsAnimating();
}

void COdysseyPathDisplay::DeleteCardTransitions()
{
    if (m_pTransitions)
        for (TRANS_ID id : m_CardTransitions)
            m_pTransitions->DeleteTransition(id);
    m_CardTransitions.clear();
}

// Replaces any running pop with a new one for the whole strip, snapping the cards to the start
// scale first. Delays grow by 0.1 while each pop lasts 0.15, so neighbours overlap: four cards
// start at 0, 0.1, 0.2 and 0.3, and the last ends at 0.45.
void COdysseyPathDisplay::StartCardTransitions(int32_t state, float from, float to, TRANSITION_TYPE easing)
{
    m_CardAnimation = state;
    DeleteCardTransitions();
    float delay = 0.0f;
    for (COdysseyTrackInfoScrollerItem* card : m_Cards)
    {
        card->SetScale(from, from);
        if (!m_pTransitions)
            continue;
        const TRANS_ID id = m_pTransitions->AddTransition(easing, 0, true, from, to, CardPopTime);
        m_pTransitions->SetDelay(id, TRANSITION_DELAY_TIMED, delay);
        m_CardTransitions.push_back(id);
        delay += CardPopStagger;
    }
}

void COdysseyPathDisplay::ShowItems()
{
    // Back-out easing overshoots full size briefly before settling. The sign of the state tells
    // showing from hiding, though the code here only tests it against zero.
    StartCardTransitions(1, 0.0f, 1.0f, TRANSITION_BACK_OUT);
}

void COdysseyPathDisplay::HideItems()
{
    // Back-in easing makes each card swell slightly before it shrinks away.
    StartCardTransitions(-1, 1.0f, 0.0f, TRANSITION_BACK_IN);
}
