#pragma once

#include "BaseApplication/GameTime.h"
#include "Game/Screens/Hud/TowerSelectionButtons.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "Math/RGBA.h"
#include "Math/Vec2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CDynamicScroller;
class CFont;
class CGameScreen;
class CSprite;
class CSpriteButton;
class CTextObject;
struct SPlacementZone;

// Whether the game's rules let one more tower of the type be placed now: not locked, inside the
// special event's towers, under both caps, and from the game's own stock in a free-towers game.
bool IsTowerAllowedInGame(const CGameSystemPointers& systems, uint64_t towerType);

// What the two tower panels share: the two rows (or columns) and the fixed slot under each,
// filled from the tower order files; the state decision of a tower button; the preferred-zedezo
// marks; the Info and page buttons, the name box; showing a touched tower and handing a dragged
// one to the placement screen. Opened by the HUD as "TowerSelectionScreen" with an
// STowerSelectionData. Main thread only.
class CTowerSelectionScreen_Base : public CPuffetsBaseScreen,
                                   public CDynamicScrollerDelegate,
                                   public IButtonDelegate
{
public:
    static constexpr const char* ScreenName = "TowerSelectionScreen";
    static constexpr const char* OrderFolder = "Assets/JSON/ScreenDefinitions/TowerSelectionScreen/";
    // Appended in place: GCC 12 warns falsely on a temporary string's + at -O1.
    static std::string OrderFilePath(const char* file)
    {
        std::string path(OrderFolder);
        path.append(file);
        return path;
    }
    static constexpr const char* TopOrderFile = "TowerOrderTop.json";
    static constexpr const char* BottomOrderFile = "TowerOrderBottom.json";
    static constexpr const char* FixedTopFile = "FixedTowerTop.json";
    static constexpr const char* FixedBottomFile = "FixedTowerBottom.json";
    static constexpr const char* TowerInfoScreenName = "TowerInfoScreen";
    static constexpr const char* PlacementScreenName = "TowerPlacementScreen";
    static constexpr const char* LabelFontName = "oetztype_22_black_stroke";
    static constexpr const char* NameFontName = "oetztype_24_black_stroke";
    static constexpr const char* PriceFontName = "oetztype_20_black_stroke";
    // Below this much experience a new tower wears the new-tower mark.
    static constexpr float NewTowerXP = 20.0f;
    // Text ids: before any tower is touched, the price of an unavailable tower, the digit-group
    // separator.
    static constexpr uint32_t PickATowerText = 228;
    static constexpr uint32_t UnavailablePriceText = 249;
    static constexpr uint32_t DigitSeparatorText = 2;

    CTowerSelectionScreen_Base(const std::string& name, CGameSystemPointers* pointers);
    ~CTowerSelectionScreen_Base() override;

    // Appends a button to the scroller for each usable entry of the order file. An entry without
    // "Icon" or "FactoryName" is skipped; one naming no tower type or a type without a
    // definition is skipped and logged; a value of the wrong type ends the file, logged, and
    // the buttons read so far stay.
    void LoadTowerOrder(CGameScreen* game, CDynamicScroller* scroller, const std::string& path);
    // Brings the marks of the two rows up to date with the game's preferred-zedezo record.
    void UpdatePreferredZedezoMarks();
    // The world position of the first item of the top row; (0, 0) when it is missing or empty.
    virtual CVec2 GetFirstTowerButtonPosition() const;
    // A tower's list name ("ZodaZuzeve") finds the centre of its button while it is in view.
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    // The state decision of a button, first rule that matches: locked, unavailable, too
    // expensive, available.
    eTowerButtonState GetButtonState(const CTowerSelectionButtons& button) const;
    bool IsTowerAllowed(uint64_t towerType) const;
    bool CanAffordTower(uint64_t towerType) const;
    // The rules' price of the type's definition; -1 without a definition.
    int32_t GetTowerPrice(uint64_t towerType) const;

    CDynamicScroller* GetTopRow() const { return m_pTopRow.get(); }
    CDynamicScroller* GetBottomRow() const { return m_pBottomRow.get(); }
    CDynamicScroller* GetFixedTopSlot() const { return m_pFixedTopSlot.get(); }
    CDynamicScroller* GetFixedBottomSlot() const { return m_pFixedBottomSlot.get(); }
    // The row with more items (the top one on a tie), which the other follows.
    CDynamicScroller* GetLeadingRow() const;
    CSpriteButton* GetInfoButton() const { return m_pInfoButton.get(); }
    CSpriteButton* GetPageBackButton() const { return m_pPageBack.get(); }
    CSpriteButton* GetPageForwardButton() const { return m_pPageForward.get(); }
    CTextObject* GetNameText() const { return m_pNameText.get(); }
    CTextObject* GetPriceText() const { return m_pPriceText.get(); }
    CTowerSelectionButtons* GetTouchedButton() const { return m_pTouchedButton; }
    // The button at the index of a scroller of this panel; null for any other item.
    static CTowerSelectionButtons* ButtonAt(const CDynamicScroller* scroller, int32_t index);

protected:
    // The four scrollers in the order the order files fill them.
    std::array<CDynamicScroller*, 4> Scrollers() const;
    // The layouts' first step: the sheet and fonts, the game from the packet, the box frame.
    void SetupShared(const IScreenData* data);
    // A row, column or fixed slot centred at (x, y) under the parent, items spaced along the
    // axis, snapping to items, telling this panel of sideways drags and touches.
    std::unique_ptr<CDynamicScroller> MakeScroller(CBasePositionableObject* parent, float x, float y, float w,
                                                   float h, const CVec2& spacing) const;
    void LoadOrderFiles();
    // Decides every button's state; applies the look every frame or only on a change.
    void RefreshButtonStates(bool onlyOnChange);
    // Steps both rows by the frame's time (none outside a frame), then the other row takes the
    // leading row's position (the leading one takes a dragged other row's first); the page
    // buttons dim at the ends; the position is kept for the game.
    void SynchroniseRows(int32_t firstCentredIndex, const GameTime& time = GameTime());
    void PageRows(float position);
    void RestoreScrollPosition();
    // A page button of the frame under the parent, told to this panel.
    std::unique_ptr<CSpriteButton> MakeButton(const std::string& name, const char* frame,
                                              CBasePositionableObject* parent, float x, float y);
    // The name box under the parent with the name text (text 228) and an empty price text; the
    // layout places them.
    void MakeNameBox(CBasePositionableObject* parent, bool alignPriceBottom);
    // The name and price of a touched tower, placed in the name box; a locked one changes
    // nothing but the touched button.
    void ShowTouchedTower(CTowerSelectionButtons* button, const CVec2& namePosition,
                          const CVec2& pricePosition);
    // Opens the placement screen for an available button with the panel's no-drop zones; false,
    // changing nothing, for any other.
    bool StartPlacement(CTowerSelectionButtons* button, const std::vector<SPlacementZone>& zones);
    void OpenTowerInfo(uint64_t towerType, bool fromHardPress);
    // The Info button shows only while the tower information screen can be made.
    void ShowInfoButton(bool shown);
    // The game's screen table, which the panel's screens are made from.
    std::span<const SScreenEntry> ScreenTable() const;
    bool IsTowerInfoOpen() const;
    // The rows inside one clip rectangle, then the page buttons, the fixed slots, the texts and
    // the count labels.
    void DrawRowsAndSlots(float clipX, float clipY, float clipW, float clipH, bool clipLabels);
    void ProcessOwnButtons(const GameTime& time);
    void ProcessButtonInput();
    // Name box, texts, buttons and scrollers go; the layouts delete their own parts.
    void DeleteSharedParts();
    float BoxWidth() const;
    float BoxHeight() const;

    CGameScreen* m_pGameScreen = nullptr;
    std::unique_ptr<CDynamicScroller> m_pTopRow;
    std::unique_ptr<CDynamicScroller> m_pBottomRow;
    std::unique_ptr<CDynamicScroller> m_pFixedTopSlot;
    std::unique_ptr<CDynamicScroller> m_pFixedBottomSlot;
    std::unique_ptr<CSpriteButton> m_pInfoButton;
    std::unique_ptr<CSprite> m_pNameBox;
    std::unique_ptr<CTextObject> m_pNameText;
    std::unique_ptr<CTextObject> m_pPriceText;
    std::unique_ptr<CSpriteButton> m_pPageBack;
    std::unique_ptr<CSpriteButton> m_pPageForward;
    CTowerSelectionButtons* m_pTouchedButton = nullptr;
    SSpriteInfo* m_pBoxFrame = nullptr;
    std::shared_ptr<CFont> m_pLabelFont;
    std::shared_ptr<CFont> m_pNameFont;
    std::shared_ptr<CFont> m_pPriceFont;

private:
    void AddTowerButton(CGameScreen* game, CDynamicScroller* scroller, const std::string& icon,
                        const std::string& factoryName, const std::string& shortcut, const std::string& path);
    bool IsPreferredMarkWanted(const std::string& factoryName, uint64_t towerType) const;
    bool IsTowerLocked(uint64_t towerType, const STowerInfo* info) const;
    bool DebugSwitch(const char* name) const;
};
