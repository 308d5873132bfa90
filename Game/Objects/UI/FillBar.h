#pragma once

#include "Graphics/Objects/BasePositionableObject.h"

class CSprite;
class CTextureManager;

// A progress bar (the experience bar of the upgrade panel): a background with a fill over it that
// grows to the right from one point inside the background's left edge.
class CFillBar : public CBasePositionableObject
{
public:
    static constexpr const char* BackgroundSheet = "in_game_hud";
    static constexpr const char* BackgroundFrame = "upgrade_xp_box_bg";
    static constexpr const char* FillSheet = "shared_sheet";
    static constexpr const char* FillFrame = "probar_fill";

    explicit CFillBar(CTextureManager* textures);
    ~CFillBar() override;

    // fraction 0 to 1 (values outside are taken to the nearer end); at 1 the fill stops one
    // point short of the background's right edge.
    void SetProgress(float fraction);

    CSprite* GetBackground() const { return m_pBackground; }
    CSprite* GetFill() const { return m_pFill; }

private:
    CSprite* m_pBackground;
    CSprite* m_pFill;
};
