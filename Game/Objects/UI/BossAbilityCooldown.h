#pragma once

#include "Graphics/Objects/BasePositionableObject.h"

#include <cstdint>

class CGameSystemPointers;
class CSprite;
struct SSpriteInfo;
namespace ZLT5
{
class CScissorObject;
}

// The cooldown of one boss ability over its button: the ability's icon in grey, clipped to a
// height that grows as the cooldown runs down and drops to nothing once the ability is ready,
// with the currency icon beside it when the ability has a price. Main thread only.
class CBossAbilityCooldown : public CBasePositionableObject
{
public:
    static constexpr const char* Shader = "saturation_default_alpha";
    static constexpr const char* PriceIconFrame = "boss_currency_icon";
    static constexpr float ClipWidth = 50.0f;

    // A set flag keeps the overlay 2 points off the icon's edges, a clear one (the HUD's) 4.
    CBossAbilityCooldown(CGameSystemPointers* pointers, SSpriteInfo* iconFrame, uint32_t price, bool tight);
    ~CBossAbilityCooldown() override;

    // The share of the cooldown still to run, 0 (ready) to 1 (just fired).
    void SetCooldownFraction(float remaining);
    void SetPriceIconVisible(bool visible);
    // The grey look comes from the shader's saturation, set to 0 before the children draw.
    void Draw(bool drawChildren) override;

    float GetOverlayHeight() const { return m_fHeight; }
    ZLT5::CScissorObject* GetClipBox() const { return m_pClipBox; }
    // Null for an ability without a price.
    CSprite* GetPriceIcon() const { return m_pPriceIcon; }

private:
    ZLT5::CScissorObject* m_pClipBox = nullptr;
    CSprite* m_pIcon = nullptr;
    CSprite* m_pPriceIcon = nullptr;
    float m_fHeight = 0.0f;
};
