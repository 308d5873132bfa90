/*
 * Shared parts of the social popups: a vertical list that snaps to rows, the arrows that step it,
 * a timed move between rows, and helpers for names and help. An arrow or a flick sets a target
 * through Start, and CSocialListMove::Process then carries the list there over the following
 * frames. A popup calls that Process in place of the list's own, since it runs the list in either
 * case. One move runs at a time, and steps or flicks made meanwhile are dropped, not queued.
 */
#include "Game/Screens/Social/SocialList.h"

#include "Game/Objects/UI/MainButton.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "BaseApplication/Input.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/BaseScrollerItem.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Math/MathHelper.h"
#include "BaseApplication/GameTime.h"

#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cmath>
#include <exception>
#include <iterator>

namespace
{
constexpr const char* SocialListArrowSheet = "shared_sheet";
constexpr const char* SocialListArrowFrame = "vertical_scroll_arrow_shared";
constexpr CRGBA SocialListArrowColour{23, 15, 13, 255};
constexpr float SocialListMoveRate = 5.0f;
constexpr float SocialListStartMargin = 0.5f;
} // namespace

void SScrollerTreeDeleter::operator()(CDynamicScroller* list) const
{
    // The rows go first, while the list that holds them still exists.
    list->DestroyChildren();
    delete list;
}

SocialListPtr MakeSocialList(IBasePointers* systems, float x, float y, float w, float h, float rowHeight)
{
    SocialListPtr list(new CDynamicScroller(systems, x, y, w, h));
    // Spacing and item length are both the row height, so one step of the index is exactly one
    // row.
    list->SetItemSpacing(CVec2(0.0f, rowHeight));
    list->SetItemLength(rowHeight);
    list->SetSnapToItems(true);
    list->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, SocialListStartMargin, 0.0f);
    return list;
}

CSpriteButton* MakeSocialListArrow(CInput* input, CTextureManager* textures, IButtonDelegate* delegate,
                                   const std::string& name, float x, float y, bool flipped,
                                   CBasePositionableObject* panel)
{
    auto* arrow =
        new CSpriteButton(input, name, textures ? textures->GetSpriteInfoPtr(SocialListArrowSheet, SocialListArrowFrame) : nullptr, true, x, y);
    RegisterButtonTapDelegate(*arrow, delegate);
    arrow->SetColour(SocialListArrowColour, AllCorners);
    // A negative vertical scale mirrors the sprite, so one frame serves both directions.
    if (flipped)
        arrow->SetScaleY(-1.0f);
    if (panel)
        arrow->SetParent(panel);
    return arrow;
}

// The target is not checked here. Process ends the move if the list has no such item.
void CSocialListMove::Start(int32_t target)
{
    m_bRunning = true;
    m_Target = target;
}

void CSocialListMove::StepBack(const CDynamicScroller& list)
{
    const int32_t centred = list.GetCentredIndex();
    // Testing for more than 0 stops at the first row and also covers a centred index of -1.
    if (centred > 0 && !m_bRunning)
        Start(centred - 1);
}

void CSocialListMove::StepOn(const CDynamicScroller& list)
{
    const int32_t centred = list.GetCentredIndex();
    // With no rows and a centred index of -1 the two sides are equal, -1 and 0 - 1, so an empty
    // list does not step.
    if (centred != list.GetItemCount() - 1 && !m_bRunning)
        Start(centred + 1);
}

// What counts is where the touch began, not where it ended, so a swipe may leave the list and
// still flick it. A centred row that differs from settledIndex means the drag has already moved
// the list, and no further row is added.
void CSocialListMove::TakeFlick(const CInput& input, const CDynamicScroller& list, int32_t settledIndex, float speed)
{
    if (!input.TouchHasFlags(0, TOUCH_ENDED) || m_bRunning || list.GetCentredIndex() != settledIndex)
        return;
    const STouchPoint began = input.GetTouchPosition(0, TOUCH_SAMPLE_BEGAN);
    if (!list.IsPointInside(began.x, began.y))
        return;
    // A touch that begins and ends at the same time has no speed, and dividing by zero is avoided.
    const double seconds = input.GetTouchTime(0, TOUCH_SAMPLE_ENDED) - input.GetTouchTime(0, TOUCH_SAMPLE_BEGAN);
    if (seconds <= 0.0)
        return;
    // Moving 60 points right in 0.1 seconds gives 600, which at the default speed of 500 takes row
    // 4 back to row 3.
    const double velocity = (input.GetTouchPosition(0, TOUCH_SAMPLE_ENDED).x - began.x) / seconds;
    const int32_t centred = list.GetCentredIndex();
    const int32_t target = FlickTarget(centred, list.GetItemCount(), velocity, speed);
    if (target != centred)
        Start(target);
}

// Both limits are inclusive, so exactly 500 or -500 is a flick at the default speed. At either end
// of the list the outward flick returns the centred row, which TakeFlick treats as no move.
int32_t CSocialListMove::FlickTarget(int32_t centred, int32_t count, double velocity, float speed)
{
    if (velocity >= speed && centred > 0)
        return centred - 1;
    if (velocity <= -speed && centred < count - 1)
        return centred + 1;
    return centred;
}

void CSocialListMove::Process(CDynamicScroller& list, const GameTime& time)
{
    // Null when no move runs or when the target row has gone, for example after the rows were
    // replaced. Both cases fall back to the list's own processing.
    const CBaseScrollerItem* target = m_bRunning ? list.GetItem(m_Target) : nullptr;
    if (!target)
    {
        m_bRunning = false;
        list.Process(time);
        return;
    }
    const float offset = target->relativeIndex;
    // The scroll position falls as the index rises, hence the minus sign. A target 2 rows on with
    // a frame of 0.02 seconds gives -0.2. A long frame of 0.5 seconds would give -5, which the
    // clamp holds to -2 so that the list does not overshoot.
    const float step = MathHelper::Clamp(-SocialListMoveRate * offset * time.deltaSeconds, -std::fabs(offset), std::fabs(offset));
    list.SetScrollPosition(list.GetScrollPosition() + step);
    // Snapping would pull the list back to the row it is leaving, so it is off for this one step
    // and on again straight after.
    list.SetSnapToItems(false);
    list.Process(time);
    list.SetSnapToItems(true);
    // The move ends as soon as the target is the centred row, even if it is not yet exactly in the
    // middle. Snapping closes the rest.
    if (list.GetCentredIndex() == m_Target)
        m_bRunning = false;
}

// A missing list counts as centred -1 of 0 rows, which fails both tests and hides both arrows. A
// single row, centred 0 of 1, does the same.
void ShowSocialListArrows(CSpriteButton* back, CSpriteButton* on, const CDynamicScroller* list)
{
    const int32_t centred = list ? list->GetCentredIndex() : -1;
    const int32_t count = list ? list->GetItemCount() : 0;
    if (back)
    {
        if (centred > 0)
            back->SetVisibleAndEnabled();
        else
            back->SetInvisibleAndDisabled();
    }
    if (on)
    {
        if (centred != count - 1)
            on->SetVisibleAndEnabled();
        else
            on->SetInvisibleAndDisabled();
    }
}

std::string ShortenSocialText(const std::string& text, uint32_t maxLength)
{
    constexpr int32_t CutAtEnd = 2;
    try
    {
        return StringHelper::TruncateWithEllipsis(text, maxLength, CutAtEnd);
    }
    catch (const std::exception&)
    {
        SKY_LOG("A social name is not UTF-8; it is shown cut by bytes");
        // A limit of 3 or less leaves no room for text before the dots, so the text is simply cut.
        // With a limit of 10, a text of 12 bytes keeps 7 and adds "...".
        return text.size() <= maxLength || maxLength <= 3 ? text.substr(0, maxLength)
                                                          : text.substr(0, maxLength - 3) + "...";
    }
}

// Lays the trophies out from left to right under one parent, so that the popup receives the row as
// a single icon.
void OpenTrophyHelp(CPopupScreenBase& popup, CTextureManager* textures)
{
    constexpr uint32_t HelpTitle = 80;
    constexpr uint32_t HelpText = 82;
    constexpr float TrophyScale = 0.5f;
    constexpr const char* Trophies[] = {"trophy_01", "trophy_03", "trophy_02"};
    // After each trophy, before the next.
    constexpr float Gaps[] = {2.0f, 5.0f};
    auto* row = new CBasePositionableObject();
    row->SetXY(-46.0f, 130.0f);
    float x = 0.0f;
    for (size_t i = 0; i < std::size(Trophies); ++i)
    {
        auto* trophy =
            new CSprite(textures ? textures->GetSpriteInfoPtr("achievements", Trophies[i]) : nullptr, false, x, 0.0f);
        // The scale must be set before the width is read below: a trophy 80 wide counts as 40,
        // which puts the second one at x = 42.
        trophy->SetScale(TrophyScale, TrophyScale);
        trophy->SetParent(row);
        // There is one gap fewer than there are trophies, so the last one must not look one up.
        if (i < std::size(Gaps))
            x += trophy->GetScaledW() + Gaps[i];
    }
    SInfoBoxPopUpData help;
    help.titleLocId = HelpTitle;
    help.textLocId = HelpText;
    help.ExtraIcon = row;
    popup.OpenHelpBox(help);
}
