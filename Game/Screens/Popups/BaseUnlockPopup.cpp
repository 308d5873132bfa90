/*
 * Runs a popup of pages that are stepped through with two arrows or, where enabled, by dragging.
 * Init builds the layers and one reusable transition; the subclass then creates a scroller,
 * appends its pages and adds arrows if it wants them. An arrow press goes through ButtonPressed to
 * StepToPage, which starts the transition, and Process copies its value into the scroller until
 * the target page is centred. Uninit empties the scroller before the base removes the layers.
 */
#include "Game/Screens/Popups/BaseUnlockPopup.h"

#include "Game/Objects/UI/ObjectScrollerItem.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/BaseScrollerItem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr float ArrowTouchScale = 1.5f;
const CVec2 ContentLayerPosition(0.0f, -80.0f);
const CVec2 ArrowHolderPosition(0.0f, 100.0f);
// How far past the first or last page a drag may pull, in pages.
constexpr float PageOverscroll = 0.3f;
constexpr float ArrowPagedGap = 10.0f;
constexpr const char* UILayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* PageFlareLayout = "spinning_flare.json";
const CVec2 PageTitlePosition(0.0f, -80.0f);
constexpr float PageTextWidthShare = 0.8f;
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
    // Created once and restarted for each step; Uninit deletes it.
    m_PageTransition = m_pTransitions->CreateTransition(0, true);
    AddObject(m_pArrowHolder, m_pContentLayer, true, 1);
}

// Both arrows share one picture, and a negative x scale mirrors it. The arrow hangs on the holder,
// so Init must have run first; this class passes input and time to it by hand in ProcessInput and
// UpdatePageArrow.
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
    // Spacing and item length both equal the screen width, so one page fills the view and its
    // neighbours start just outside it.
    scroller->SetItemSpacing(CVec2(width, 0.0f));
    scroller->SetItemLength(width);
    scroller->SetSnapToItems(true);
    scroller->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.0f, PageOverscroll);
    AddObject(scroller, nullptr, true, 1);
    m_pPageScroller = scroller;
    return scroller;
}

CDynamicScroller* CBaseUnlockPopup::CreateArrowPagedScroller()
{
    CDynamicScroller* scroller = CreatePageScroller();
    scroller->SetDragEnabled(false);
    // Only the spacing grows, the item length stays: a scroller 1024 wide puts its pages 1034
    // apart.
    scroller->SetItemSpacing(CVec2(scroller->GetScaledW() + ArrowPagedGap, 0.0f));
    return scroller;
}

// Needs a scroller, so one of the two create methods has to be called before the first page is
// appended.
void CBaseUnlockPopup::AppendClippedPage(CBasePositionableObject* page)
{
    auto* item = new CObjectScrollerItem(page);
    item->clipToScroller = true;
    m_pPageScroller->AddItem(item);
}

CCompoundSprite* CBaseUnlockPopup::MakeUILayout(const char* file, bool looping) const
{
    auto* layout = new CCompoundSprite(
        CVec2(), m_pTextureManager ? m_pTextureManager->LoadCompound(UILayoutFolder, file, false) : nullptr,
        m_pEventManager);
    if (looping)
        layout->PlayLooping(0.0f);
    else if (CAnimationSystem* animation = layout->GetAnimation())
        animation->PlayOnce(true);
    return layout;
}

void CBaseUnlockPopup::UsePageFonts()
{
    StartUsingAsset(CAssetBag::Font, PageTitleFont);
    StartUsingAsset(CAssetBag::Font, PageTextFont);
}

CTextObject* CBaseUnlockPopup::MakePageTitle(const std::string& text, const CRGBA& colour) const
{
    auto* title =
        new CTextObject(PageTitlePosition, m_pFontManager ? m_pFontManager->GetFont(PageTitleFont) : nullptr, text);
    title->SetColour(colour, 0);
    return title;
}

CTextObject* CBaseUnlockPopup::MakePageText(const std::string& text, float y) const
{
    auto* body =
        new CTextObject(CVec2(0.0f, y), m_pFontManager ? m_pFontManager->GetFont(PageTextFont) : nullptr, text);
    body->SetXAlignment(SPRITE_ALIGN_CENTRE);
    body->SetYAlignment(SPRITE_ALIGN_TOP);
    // On a screen 1000 wide the lines wrap at 800.
    body->SetWrapWidth(true, static_cast<float>(CScreenInfo::GetInstance()->width) * PageTextWidthShare);
    return body;
}

CBasePositionableObject* CBaseUnlockPopup::MakeFlaredPage() const
{
    auto* page = new CBasePositionableObject();
    // The flare is the first child, so content that a subclass adds later comes after it.
    page->AddChild(MakeUILayout(PageFlareLayout, true));
    return page;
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
    // The count shrinks with each removal, so taking item 0 until none is left reaches every page;
    // a rising index would skip some.
    if (m_pPageScroller)
        while (m_pPageScroller->GetItemCount() > 0)
            m_pPageScroller->RemoveItem(0);
    CPopupScreenBase::Uninit();
    // The layers took the scroller, the arrows and the holders with them.
    m_pPageScroller = nullptr;
    // These are borrowed pointers to objects that went with the layers. Null makes the checks in
    // Process, ProcessInput and BackButtonPressed's paging path skip them.
    m_pPrevButton = m_pNextButton = nullptr;
    m_pContentLayer = m_pArrowHolder = nullptr;
}

// Back counts as a press of the close button, and only while the popup stands still with its
// buttons shown. It goes through the virtual ButtonPressed, so a subclass that overrides that
// hears it too.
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
    // A popup with a single page may have no arrows, hence the null test.
    for (CSpriteButton* arrow : {m_pPrevButton, m_pNextButton})
        if (arrow)
            arrow->ProcessInput();
}

void CBaseUnlockPopup::UpdatePageArrow(CSpriteButton* arrow, bool atEnd, const GameTime& time)
{
    if (!arrow)
        return;
    arrow->SetAlpha(atEnd ? EndArrowAlpha : uint8_t{255}, AllCorners);
    // At the first or last page the arrow is faded and disabled but still processed, so it stays
    // visible and can be enabled again when the page changes.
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
    // The transition runs in negated scroll positions, see StepToPage, so the sign is turned back
    // here.
    m_pPageScroller->SetScrollPosition(-m_pTransitions->GetValue(m_PageTransition));
    // Snapping is off for this one update; left on, it would pull the scroller to the nearest page
    // and work against the animation.
    m_pPageScroller->SetSnapToItems(false);
    m_pPageScroller->Process(time);
    m_pPageScroller->SetSnapToItems(true);
    // The step ends when the target becomes the centred page, not when the transition runs out.
    // From then on arrow presses are accepted again and snapping settles the page.
    if (m_pPageScroller->GetCentredIndex() == m_iTargetPage)
        m_bPaging = false;
}

// The target must be the index of an existing page, as its item is read without a check;
// ButtonPressed tests the bounds first.
void CBaseUnlockPopup::StepToPage(int32_t target)
{
    m_bPaging = true;
    m_iTargetPage = target;
    const float position = m_pPageScroller->GetScrollPosition();
    // In the scroller's own units (items), as its scroll position.
    const float targetOffset = m_pPageScroller->GetItem(target)->relativeIndex;
    // Starts at the negated current position, so the first frame does not jump. With position -1
    // and a target offset of 1 the value runs from 1 to 2, and the scroller moves from -1 to -2.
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
    // Presses during a step are dropped, so two quick presses of Next on page 0 lead to page 1,
    // not page 2.
    if (!m_pPageScroller || m_bPaging || (name != "Prev" && name != "Next"))
        return;
    const int32_t page = m_pPageScroller->GetCentredIndex();
    if (name == "Prev" && page > 0)
        StepToPage(page - 1);
    else if (name == "Next" && page < m_pPageScroller->GetItemCount() - 1)
        StepToPage(page + 1);
}
