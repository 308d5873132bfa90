#include "Game/Screens/Popups/BaseUnlockPopup.h"

#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/BaseScrollerItem.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr float ArrowTouchScale = 1.5f;
const CVec2 ContentLayerPosition(0.0f, -80.0f);
const CVec2 ArrowHolderPosition(0.0f, 100.0f);
// How far past the first or last page a drag may pull, in pages.
constexpr float PageOverscroll = 0.3f;
} // namespace

CBaseUnlockPopup::CBaseUnlockPopup(const std::string& screenName, CGameSystemPointers* pointers)
    : CPopupScreenBase(screenName, pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
}

void CBaseUnlockPopup::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_bProcessLayers = true;
    CreateCloseButton("");
    m_pContentLayer = new CBasePositionableObject();
    m_pContentLayer->SetXY(ContentLayerPosition);
    m_pContentLayer->SetParent(m_pMainLayer.get());
    m_pArrowHolder = new CBasePositionableObject();
    m_pArrowHolder->SetXY(ArrowHolderPosition);
    m_PageTransition = m_pTransitions->CreateTransition(0, true);
    AddObject(m_pArrowHolder, m_pContentLayer, true, 1);
}

CSpriteButton* CBaseUnlockPopup::MakePageArrow(const std::string& name, float x, float xScale)
{
    auto* arrow = new CSpriteButton(m_pInput, name,
                                    m_pTextureManager->GetSpriteInfoPtr("newshared", "newshared_blue_arrow"),
                                    true, x, 0.0f);
    arrow->SetScale(xScale, 1.0f);
    arrow->AddDelegate({CPuffetsBaseScreen::ButtonTouchMask, CPuffetsBaseScreen::ButtonEventMask, this});
    arrow->SetHitAreaScale(CVec2(ArrowTouchScale, ArrowTouchScale));
    arrow->SetParent(m_pArrowHolder);
    return arrow;
}

CDynamicScroller* CBaseUnlockPopup::CreatePageScroller()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto width = static_cast<float>(screen.width);
    auto* scroller = new CDynamicScroller(this, 0.0f, 0.0f, width, static_cast<float>(screen.height));
    scroller->AddDelegate(this);
    scroller->SetDragEnabled(true);
    scroller->SetItemSpacing(CVec2(width, 0.0f));
    scroller->SetItemLength(width);
    scroller->SetSnapToItems(true);
    scroller->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.0f, PageOverscroll);
    AddObject(scroller, nullptr, true, 1);
    m_pPageScroller = scroller;
    return scroller;
}

void CBaseUnlockPopup::CreatePageArrows()
{
    m_pPrevButton = MakePageArrow("Prev", -ArrowOffset, 1.0f);
    m_pNextButton = MakePageArrow("Next", ArrowOffset, -1.0f);
}

void CBaseUnlockPopup::Uninit()
{
    m_pTransitions->DeleteTransition(m_PageTransition);
    m_PageTransition = InvalidTransition;
    if (m_pPageScroller)
        while (m_pPageScroller->GetItemCount() > 0)
            m_pPageScroller->RemoveItem(0);
    CPopupScreenBase::Uninit();
    // The layers took the scroller, the arrows and the holders with them.
    m_pPageScroller = nullptr;
    m_pPrevButton = m_pNextButton = nullptr;
    m_pContentLayer = m_pArrowHolder = nullptr;
}

void CBaseUnlockPopup::BackButtonPressed()
{
    if (m_iState == POPUP_STATIC && !m_bButtonsHidden && m_pCloseButton)
    {
        SButtonCB callback;
        ButtonPressed(m_pCloseButton, callback);
    }
}

void CBaseUnlockPopup::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    if (m_pPageScroller)
        m_pPageScroller->ProcessTouches(time);
    for (CSpriteButton* arrow : {m_pPrevButton, m_pNextButton})
        if (arrow)
            arrow->ProcessInput();
}

void CBaseUnlockPopup::UpdatePageArrow(CSpriteButton* arrow, bool atEnd, const GameTime& time)
{
    if (!arrow)
        return;
    arrow->SetAlpha(atEnd ? EndArrowAlpha : uint8_t{255}, AllCorners);
    arrow->SetDisabled(atEnd);
    arrow->Process(time);
}

void CBaseUnlockPopup::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (!m_pPageScroller)
        return;
    const int32_t page = m_pPageScroller->GetCentredIndex();
    const int32_t pages = m_pPageScroller->GetItemCount();
    UpdatePageArrow(m_pPrevButton, page == 0, time);
    UpdatePageArrow(m_pNextButton, page == pages - 1, time);
    if (!m_bPaging)
        return;
    m_pPageScroller->SetScrollPosition(-m_pTransitions->GetValue(m_PageTransition));
    m_pPageScroller->SetSnapToItems(false);
    m_pPageScroller->Process(time);
    m_pPageScroller->SetSnapToItems(true);
    if (m_pPageScroller->GetCentredIndex() == m_iTargetPage)
        m_bPaging = false;
}

void CBaseUnlockPopup::StepToPage(int32_t target)
{
    m_bPaging = true;
    m_iTargetPage = target;
    const float position = m_pPageScroller->GetScrollPosition();
    // In the scroller's own units (items), as its scroll position.
    const float targetOffset = m_pPageScroller->GetItem(target)->relativeIndex;
    m_pTransitions->RestartTransition(m_PageTransition, TRANSITION_BOUNCE_IN_OUT, 0, true, -position,
                                      targetOffset - position, PageStepSeconds);
}

void CBaseUnlockPopup::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    const std::string& name = button->GetName();
    if (button == m_pCloseButton)
    {
        ClosePopup();
        return;
    }
    if (!m_pPageScroller || m_bPaging || (name != "Prev" && name != "Next"))
        return;
    const int32_t page = m_pPageScroller->GetCentredIndex();
    if (name == "Prev" && page > 0)
        StepToPage(page - 1);
    else if (name == "Next" && page < m_pPageScroller->GetItemCount() - 1)
        StepToPage(page + 1);
}
