#pragma once

#include "Events/Observer.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Game/Screens/Upgrade/AbilityIconTables.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CAbilitySelectionButton;
class CBaseTower;
class CDynamicScroller;
class CFont;
class CGameScreen;
class CSprite;
class CSpriteButton;
class CTowerSelectionButtons;
class CWeapon;
struct SPlacementZone;
struct SSpriteInfo;

// What the abilities bar and the abilities side panel share: the agents list (the agents the
// player owns or the game holds, in tower-list order, and last the button that opens the agent
// shop) and the abilities list (one button per hand-fired weapon type whose slot is enabled);
// agent availability; firing an ability, placing an agent with a tap or dragging it onto the map;
// paging; the info popup; the list positions kept in the game record. Either list is rebuilt when
// a tower or a hand-fired weapon goes, so no button keeps a weapon that has gone; a bought agent
// is listed at once. Sandbox games have no agents list. Opened by the HUD as
// "AbilitiesSelectionScreen" with an STowerSelectionData. Main thread only.
class CAbilitiesSelectionScreen_Base : public CPuffetsBaseScreen,
                                       public IButtonDelegate,
                                       public CDynamicScrollerDelegate,
                                       public CObserver<CTowerPurchaseAgentEvent>,
                                       public CObserver<CTowerRemovedEvent>,
                                       public CObserver<CTowerRemovedManualWeaponEvent>
{
public:
    static constexpr const char* ScreenName = "AbilitiesSelectionScreen";
    static constexpr const char* Sheet = "in_game_hud";
    static constexpr const char* BuyMoreName = "add_agent_icon";
    static constexpr const char* ShopPopupName = "SpecialAgentPopup";
    static constexpr const char* PlacementScreenName = "TowerPlacementScreen";
    static constexpr const char* InfoName = "Info";
    static constexpr const char* LabelFontName = "oetztype_24_black_stroke";
    static constexpr const char* ButtonFontName = "oetztype_22_black_stroke";
    static constexpr const char* ListBackground = "special_bg_box";
    static constexpr const char* PrevArrowFrame = "scroll_arrow_left_small";
    static constexpr const char* NextArrowFrame = "scroll_arrow_right_small";
    static constexpr uint32_t InfoTitleText = 92;
    static constexpr uint32_t InfoText = 93;
    static constexpr float SidewaysToleranceDegrees = 20.0f;
    static constexpr uint8_t DimmedArrowAlpha = 128;

    enum eList : int32_t
    {
        AgentList = 0,
        AbilityList = 1,
    };

    CAbilitiesSelectionScreen_Base(CGameSystemPointers* pointers);
    ~CAbilitiesSelectionScreen_Base() override;

    void Uninit() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;
    void ItemDraggedSideways(CDynamicScroller* scroller, int32_t index) override;
    // The scripted player names an agent by its tower type ("MeerkatSpy"), the shop button by
    // "add_agent_icon", an ability by its weapon type, and the buttons by their names.
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    void HandleEvent(CTowerPurchaseAgentEvent* event) override;
    void HandleEvent(CTowerRemovedEvent* event) override;
    void HandleEvent(CTowerRemovedManualWeaponEvent* event) override;

    void FillAgentList();
    // Leaves out the weapons of the tower or the weapon that is going (either may be null).
    void FillAbilityList(const CBaseTower* goingTower = nullptr, const CWeapon* goingWeapon = nullptr);
    void RefreshAgentAvailability();
    bool IsAgentAvailable(uint64_t towerType) const;
    bool IsSandbox() const;
    // Moves the list a page back or on: the page's first item stands in the list's first slot.
    void PageList(eList list, bool forward);

    CDynamicScroller* GetList(eList list) const { return m_Lists[list].get(); }
    CSpriteButton* GetArrow(eList list, bool next) const { return m_Arrows[list][next ? 1 : 0].get(); }
    CSpriteButton* GetInfoButton() const { return m_pInfoButton.get(); }
    CTowerSelectionButtons* GetAgentButton(int32_t index) const;
    CAbilitySelectionButton* GetAbilityButton(int32_t index) const;
    const std::vector<SPlacementZone>& GetLastNoDropZones() const { return m_LastNoDropZones; }

protected:
    // Items a page moves; how many the list shows around its centre slot.
    virtual int32_t PageSize() const = 0;
    virtual int32_t HalfWindow() const = 0;
    // The arrow has nothing further to show: it is dimmed.
    virtual bool IsArrowAtEnd(bool next, int32_t centred, int32_t count) const = 0;
    virtual std::vector<SPlacementZone> NoDropZones() const = 0;
    // After an agent was placed with a tap, and after one was dragged out.
    virtual void AgentPlacedAtOnce() = 0;
    virtual void AgentDraggedOut() = 0;

    // The sheet and fonts, the game from the packet, the icon tables, the observers.
    void SetupShared(const IScreenData* data);
    // A list under the parent centred at (x, y), items spaced along the axis, limited to whole
    // items with the start margin of its window; the agent list lets an item be dragged out.
    void MakeList(eList list, CBasePositionableObject* parent, float x, float y, float w, float h,
                  const CVec2& spacing, float dragAllowance);
    // Fills both lists, puts them where the record keeps them and gives each shown list its two
    // page arrows, which the layout then places.
    using tPlaceArrows = void (*)(CDynamicScroller& list, CSpriteButton& previous, CSpriteButton& next);
    void FillListsAndMakeArrows(tPlaceArrows place);
    std::unique_ptr<CSpriteButton> MakeButton(const std::string& name, const char* frame,
                                              CBasePositionableObject* parent, float x, float y);
    // The shown lists' arrows and positions: dimmed at the ends, positions kept in the record.
    void ProcessLists(const GameTime& time);
    void ProcessListInput();
    void DrawAgentCounts();
    bool HasAgentList() const { return !IsSandbox() && m_Lists[AgentList]; }
    float& SavedPosition(eList list) const;

    CGameScreen* m_pGameScreen = nullptr;
    std::array<std::unique_ptr<CDynamicScroller>, 2> m_Lists;
    std::array<std::array<std::unique_ptr<CSpriteButton>, 2>, 2> m_Arrows;
    std::array<std::unique_ptr<CSprite>, 2> m_ListBackgrounds;
    std::unique_ptr<CSpriteButton> m_pInfoButton;
    std::shared_ptr<CFont> m_pLabelFont;
    std::shared_ptr<CFont> m_pButtonFont;
    std::shared_ptr<CFont> m_pAbilityFont; // the button font unless a layout chooses another
    SSpriteInfo* m_pBoxFrame = nullptr;
    AgentIconTable m_AgentIcons;
    AbilityIconTable m_AbilityIcons;

private:
    void ClearList(eList list);
    void TapAbility(CAbilitySelectionButton& button);
    void TapAgent(CTowerSelectionButtons& button);
    void OpenAgentShop();
    void OpenInfo();
    // The placement screen for the agent; null, logged, when it cannot be made.
    bool OpenPlacement(const CTowerSelectionButtons& button, float x, float y, bool atOnce,
                       const std::vector<SPlacementZone>& zones);
    std::span<const SScreenEntry> ScreenTable() const;

    std::vector<SPlacementZone> m_LastNoDropZones;
};
