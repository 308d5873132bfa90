#pragma once

#include "Graphics/Objects/SpriteButton.h"
#include "Math/RGBA.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <string>

class CFont;
class CGameSystemPointers;
class CTextObject;
class CScreenInfo;

// A sprite button with a second sprite drawn behind it (it follows the button), an amount text
// under the button's sprite, and a place in a top corner of the screen worked out from the
// screen metrics. A disabled button draws nothing at all.
class CSpriteButtonExtra : public CSpriteButton
{
public:
    // The press look (shrink while pressed) when pressLook is set; never the hover look.
    CSpriteButtonExtra(CGameSystemPointers* pointers, CInput* input, const std::string& name,
                       SSpriteInfo* frame, bool pressLook, float x, float y);
    ~CSpriteButtonExtra() override;

    void Draw(bool drawChildren) override;
    void Process(const GameTime& time) override;

    // Once per button: the sprite behind, at the button's position plus the offset.
    void SetExtraSprite(SSpriteInfo* frame, float offsetX, float offsetY, float scaleX, float scaleY);
    void SetupAmountText(const std::shared_ptr<CFont>& font, const std::string& text, const CRGBA& colour,
                         SPRITE_ALIGNMENT xAlign, SPRITE_ALIGNMENT yAlign, float x, float y);
    // Nothing before SetupAmountText.
    void SetAmountText(const std::string& text);
    // side 0 the top-left corner, any other the top-right; alignToScreenEdge measures from the
    // full view width instead of the usable width. Places the button.
    void SetCorner(int32_t side, bool alignToScreenEdge);
    void CalculatePosition();
    // The corner position for a sprite of the half size on a screen.
    static CVec2 CornerPosition(const CScreenInfo& screen, int32_t side, bool alignToScreenEdge,
                                float halfWidth, float halfHeight);
    void SetButtonScale(bool includeExtra, float scaleX, float scaleY);
    void SetExtraScale(float scaleX, float scaleY);
    // The button and the sprite behind it.
    void SetVisible(bool visible);

    CSprite* GetExtraSprite() const { return m_pExtraSprite.get(); }
    CTextObject* GetAmountText() const { return m_pAmountText; }
    int32_t GetSide() const { return m_Side; }

protected:
    CGameSystemPointers* m_pPointers;

private:
    std::unique_ptr<CSprite> m_pExtraSprite;
    std::shared_ptr<CFont> m_pAmountFont;
    CTextObject* m_pAmountText = nullptr;
    CVec2 m_ExtraOffset;
    int32_t m_Side = 0;
    bool m_AlignToScreenEdge = false;
};

// The zedezo-money and tokens buttons of the menu screens' top corners, with an optional group of
// add marks (a plus on a small badge) that says the shop can be opened from it.
class CPlayerCurrencyButton : public CSpriteButtonExtra
{
public:
    using CSpriteButtonExtra::CSpriteButtonExtra;

    // The group of add marks, a node under the button (the scene graph owns it).
    void SetAddSymbolGroup(CBasePositionableObject* group) { m_pAddSymbolGroup = group; }
    CBasePositionableObject* GetAddSymbolGroup() const { return m_pAddSymbolGroup; }
    // Shows or hides the add marks; nothing without a group.
    void SetAddSymbolVisible(bool visible);

private:
    CBasePositionableObject* m_pAddSymbolGroup = nullptr;
};
