#pragma once

#include "Game/Objects/UI/Card.h"

#include <array>
#include <cstdint>
#include <memory>

class CFont;
class CSprite;
class CSpriteButton;
class CTextObject;
class IButtonDelegate;
struct SSpriteInfo;
struct STowerInfo;

// One card of the tower almanac's upgrades deck: the level-up of upgrade path A at one level in
// its upper half and that of path B in its lower half, each with its icon, name and description,
// dimmed under a padlock while the player has not unlocked it.
class CTowerUpgradeItem : public CCard
{
public:
    static constexpr const char* InfoButtonName = "InfoButton";
    // Lifted into the almanac's upgrades layer, the card is drawn this much lower.
    static constexpr float LiftedY = 38.0f;
    // A name and description block taller than this many pixels draws its description smaller.
    static constexpr float TallBlockPixels = 200.0f;
    static constexpr float TallDescriptionScale = 0.85f;

    CTowerUpgradeItem(CBasePositionableObject* content, CGameSystemPointers* systems,
                      const std::shared_ptr<CFont>& nameFont, const std::shared_ptr<CFont>& descriptionFont,
                      IButtonDelegate* delegate);

    void Draw(bool drawChildren) override;
    // Shows the tower's level (0-3) of both paths, replacing what an earlier call showed.
    void Setup(uint64_t towerType, STowerInfo* towerInfo, uint32_t level);

    CSprite* GetIcon(uint32_t path) const { return m_Icons[path]; }
    CSprite* GetPadlock(uint32_t path) const { return m_Padlocks[path]; }
    CTextObject* GetName(uint32_t path) const { return m_Names[path]; }
    CTextObject* GetDescription(uint32_t path) const { return m_Descriptions[path]; }
    uint32_t GetLevel() const { return m_Level; }

private:
    // The icon of the path's upgrade at the level, from the almanac's sheet; null when none.
    SSpriteInfo* AlmanacIcon(const STowerInfo* towerInfo, uint32_t path, uint32_t level) const;
    void PlaceTexts(uint32_t path, float top);
    void ShowLock(uint32_t path, bool unlocked);

    STowerInfo* m_pTowerInfo = nullptr; // not owned
    uint32_t m_Level = 0;
    std::array<CBasePositionableObject*, 2> m_Anchors{};
    std::array<CSprite*, 2> m_Icons{};
    std::array<CSprite*, 2> m_Padlocks{};
    std::array<CTextObject*, 2> m_Names{};
    std::array<CTextObject*, 2> m_Descriptions{};
    CSpriteButton* m_pInfoButton = nullptr;
};
