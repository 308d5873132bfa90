#pragma once

#include "Graphics/Objects/BasePositionableObject.h"

#include <cstdint>
#include <memory>
#include <string>

class CCompoundSprite;
class CFont;
class CGameSystemPointers;
class CTextObject;

// One reward of a reward list: an icon (a currency symbol, a tower or agent portrait) at half
// size, the amount under it in the builder's format ("%d", "$%d", "x%d"), and optionally a
// rotating glow behind the icon. The glow is attached last but drawn first.
class CRewardItem : public CBasePositionableObject
{
public:
    static constexpr const char* GlowFolder = "Assets/JSON/ScreenDefinitions/MapSelectScreen/";
    static constexpr const char* GlowFile = "unlock_rotating_glow_compoundsprite.json";

    // The item adopts the icon. The colour's components are fractions from 0 to 1.
    CRewardItem(CGameSystemPointers* pointers, CBasePositionableObject* icon,
                const std::shared_ptr<CFont>& font, int32_t amount, const std::string& format,
                SPRITE_ALIGNMENT labelXAlign, float red, float green, float blue, float alpha, bool withGlow);
    ~CRewardItem() override;

    // Draws whatever the item's own visibility: the parts obey their own.
    void Draw(bool drawChildren) override;
    // Advances the glow's animation.
    void Process(const GameTime& time) override;
    // The item processes its parts itself, once a frame.
    void ProcessRecursive(const GameTime& time) override { Process(time); }
    void PreDestroyChildren() override;

    CBasePositionableObject* GetIcon() const { return m_pIcon; }
    CTextObject* GetAmountLabel() const { return m_pAmountLabel; }
    CCompoundSprite* GetGlow() const { return m_pGlow; }
    int32_t GetAmount() const { return m_Amount; }

private:
    CBasePositionableObject* m_pIcon;
    CTextObject* m_pAmountLabel = nullptr;
    CCompoundSprite* m_pGlow = nullptr;
    int32_t m_Amount;
    std::string m_Format;
};
