#pragma once

#include "Graphics/Objects/DynamicScroller.h"

#include <cstdint>
#include <memory>
#include <string>

class CBasePositionableObject;
class CPopupScreenBase;
class CInput;
class CSpriteButton;
class CTextureManager;
class IBasePointers;
class IButtonDelegate;
struct GameTime;

// The scroller of a social popup, deleted with its rows.
struct SScrollerTreeDeleter
{
    void operator()(CDynamicScroller* list) const;
};
using SocialListPtr = std::unique_ptr<CDynamicScroller, SScrollerTreeDeleter>;

// The vertical list of the friend and challenge popups: rows rowHeight apart, snapping to and
// stepping by whole rows, from the first row centred (half a row of margin before it) to the last.
SocialListPtr MakeSocialList(IBasePointers* systems, float x, float y, float w, float h, float rowHeight);

// One of the two arrows that step a social list: the shared vertical scroll arrow in dark wood,
// a child of the panel; the next arrow points the other way.
CSpriteButton* MakeSocialListArrow(CInput* input, CTextureManager* textures, IButtonDelegate* delegate,
                                   const std::string& name, float x, float y, bool flipped,
                                   CBasePositionableObject* panel);

// Moves a list to a target row on its own: started by an arrow or a flick, each frame a step
// towards the target (five times its offset per second, never past it) with snapping off for
// that step, until the target is centred; a drag of the list cancels it.
class CSocialListMove
{
public:
    // A release this fast across the list, in points per second, flicks it by one row.
    static constexpr float FlickSpeed = 500.0f;

    bool IsRunning() const { return m_bRunning; }
    int32_t GetTarget() const { return m_Target; }
    void Start(int32_t target);
    void Cancel() { m_bRunning = false; }

    // The arrows: the previous row (towards the first) or the next one, unless a move runs or
    // the list is at that end.
    void StepBack(const CDynamicScroller& list);
    void StepOn(const CDynamicScroller& list);
    // On the frame touch 0 ends over a list at rest (its centred row still the settled one): a
    // release moving right at the flick speed or faster goes back a row, one moving left on. The
    // speed is measured across the list, on x.
    void TakeFlick(const CInput& input, const CDynamicScroller& list, int32_t settledIndex, float speed = FlickSpeed);
    // The row a release at this velocity (points per second) moves a list of count rows to from
    // the centred row; the centred row itself when it is no flick.
    static int32_t FlickTarget(int32_t centred, int32_t count, double velocity, float speed = FlickSpeed);
    // A frame of the list: the move's step while it runs, else the list's own processing.
    void Process(CDynamicScroller& list, const GameTime& time);

private:
    bool m_bRunning = false;
    int32_t m_Target = 0;
};

// Shows and enables an arrow exactly when it can step.
void ShowSocialListArrows(CSpriteButton* back, CSpriteButton* on, const CDynamicScroller* list);

// The text cut at the end to at most maxLength characters, the last three of them "..."; a text
// that is not UTF-8 is logged and cut by bytes.
std::string ShortenSocialText(const std::string& text, uint32_t maxLength);

// The help of the hall of fame and the leaderboards over the popup: texts 80 and 82 over the three
// trophies in a row.
void OpenTrophyHelp(CPopupScreenBase& popup, CTextureManager* textures);
