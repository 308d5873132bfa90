#pragma once

#include "Graphics/Objects/BasePositionableObject.h"

#include <cstdint>
#include <memory>

class CCompoundSprite;
class CFont;
class CTextObject;
class CTextureManager;

// A "new" sash with a count of new items that a short animation reveals: a star plays over the
// sash, and past its middle the count shows with a flare. Owners ask IsWaitingToReveal before
// PlayReveal so that a sash is revealed once.
class CNewSashNotification : public CBasePositionableObject
{
public:
    static constexpr const char* LayoutFolder = "Assets/JSON/UILayout/";
    static constexpr const char* FlareFile = "padlock_unlock_flare.json";
    static constexpr const char* StarFile = "new_sash_star_animation.json";
    // The sash art writes "NEW" on its left; the count stands on the free tail to its right.
    static constexpr CVec2 CountPosition{17.0f, -1.0f};

    CNewSashNotification(CTextureManager* textures, const std::shared_ptr<CFont>& font,
                         const uint32_t& count);

    void Process(const GameTime& time) override;
    void PreDestroyChildren() override;

    // Now for a delay of exactly 0, else once that much frame time has passed; a second call
    // replaces the remaining time.
    void PlayReveal(const float& delay);
    // The star stands visible and stopped before its middle: the reveal has not happened.
    bool IsWaitingToReveal() const;

    CCompoundSprite* GetStarAnimation() const { return m_pStarAnimation; }
    CTextObject* GetCountText() const { return m_pCountText; }
    CCompoundSprite* GetFlare() const { return m_pFlare; }
    float GetRevealTimer() const { return m_RevealTimer; }

private:
    // Without its animation file the star reveals the count at once.
    void PlayStar();
    void Reveal();

    CCompoundSprite* m_pStarAnimation = nullptr;
    CTextObject* m_pCountText = nullptr;
    CCompoundSprite* m_pFlare = nullptr;
    float m_RevealTimer = 0.0f;
};
