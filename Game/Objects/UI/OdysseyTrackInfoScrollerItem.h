#pragma once

#include "Graphics/Objects/BaseScrollerItem.h"

#include <memory>
#include <string>

class CBuildingName;
class CCompoundSprite;
class CFont;
class CSprite;
class IBasePointers;

// One card of the odyssey path strip: a map's thumbnail on an island, or the path's reward chest
// at the end. Around it a trail to the next card, a tick once the map is won, a ship that sails
// in when the card becomes the current one, a looping glow under the current card and up to two
// labels that pop in with the ship. The strip says which card is completed or current.
class COdysseyTrackInfoScrollerItem : public CBaseScrollerItem
{
public:
    static constexpr const char* Sheet = "odyssey_assets";
    static constexpr const char* IslandSprite = "odyssey_map_island";
    static constexpr const char* TickSprite = "odyssey_tick";

    // A map card: the thumbnail is its main picture.
    COdysseyTrackInfoScrollerItem(IBasePointers* systems, CBasePositionableObject* thumbnail, float x,
                                  float y);
    // The chest card, built from a layout.
    COdysseyTrackInfoScrollerItem(IBasePointers* systems, const std::string& layoutFolder,
                                  const std::string& layoutFile, float x, float y);
    ~COdysseyTrackInfoScrollerItem() override;

    // The layouts of a card's trail and ship by its place in the strip.
    static const char* TrailLayout(bool secondToLast);
    static const char* ShipLayout(bool first, bool last);

    // Needs the card in its scroller: it reads its index and the item count.
    void BuildParts();
    void SetTopLabel(const std::shared_ptr<CFont>& font, const std::string& text);
    void SetBottomLabel(const std::shared_ptr<CFont>& font, const std::string& text);
    void SetAsCurrent(bool animate);
    // The chest animation's end time; 0 on a map card.
    float OpenChest(bool immediate);
    bool IsAnimating() const;
    void DrawLabels();

    void Draw(bool drawChildren) override;
    void Process(const GameTime& time) override;

    bool current = false;
    bool completed = false;

    CBasePositionableObject* GetMainObject() const { return m_pMain; }
    CCompoundSprite* GetChest() const { return m_pChest; }
    CSprite* GetIsland() const { return m_pIsland; }
    CCompoundSprite* GetTrail() const { return m_pTrail; }
    CCompoundSprite* GetShip() const { return m_pShip; }
    CCompoundSprite* GetGlow() const { return m_pGlow; }
    CSprite* GetTick() const { return m_pTick; }
    CBuildingName* GetTopLabel() const { return m_pTopLabel; }
    CBuildingName* GetBottomLabel() const { return m_pBottomLabel; }
    bool IsShipShown() const { return m_bShipShown; }
    float GetCardY() const { return m_Y; }

private:
    void SetPosition();
    CCompoundSprite* MakeCompound(const char* layout, float x, float y);
    void ReplaceLabel(CBuildingName*& label, float y, const std::shared_ptr<CFont>& font,
                      const std::string& text);
    // The card's own animations' length less a hair, so that a play to it stops on the last frame.
    static float EndTimeOf(const CCompoundSprite* sprite);

    IBasePointers* m_pSystems = nullptr;
    CBuildingName* m_pTopLabel = nullptr;
    CBuildingName* m_pBottomLabel = nullptr;
    CBasePositionableObject* m_pContainer = nullptr;
    CBasePositionableObject* m_pMain = nullptr;
    CCompoundSprite* m_pChest = nullptr;
    CSprite* m_pIsland = nullptr;
    CCompoundSprite* m_pTrail = nullptr;
    CCompoundSprite* m_pShip = nullptr;
    CCompoundSprite* m_pGlow = nullptr;
    CSprite* m_pTick = nullptr;
    bool m_bFirst = false;
    bool m_bLast = false;
    bool m_bSecondToLast = false;
    bool m_bShipShown = false;
    float m_X = 0.0f;
    float m_Y = 0.0f;
};
