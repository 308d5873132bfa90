/*
 * Shows a number as a text child of the dot sprite; the constructor and SetCount both format the
 * stored count with the same pattern, so text and value stay in step, and zero or a negative count
 * is written out like the rest.
 */
#include "Game/Objects/UI/NotificationDot.h"

#include "Graphics/Objects/TextObject.h"
#include "Utilities/StringHelper.h"

namespace
{
const CRGBA DotCountColour(255, 0, 22, 255);
} // namespace

CNotificationDot::CNotificationDot(int32_t count, CTextureManager*, SSpriteInfo* dotFrame,
                                   const std::shared_ptr<CFont>& font, float x, float y)
    : CSprite(dotFrame, false, x, y), m_Count(count),
      m_pCountText(new CTextObject(CVec2(0.0f, 0.0f), font, StringHelper::Format("%d", count)))
{
    m_pCountText->SetParent(this);
    m_pCountText->SetColour(DotCountColour, 0);
}

CNotificationDot::~CNotificationDot()
{
    DestroyChildren();
}

void CNotificationDot::SetCount(int32_t count)
{
    m_Count = count;
    m_pCountText->SetText(StringHelper::Format("%d", count));
}
