#pragma once

#include "Events/Observer.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Screens/MainMenu/MainMenuScreen.h"
#include "Game/Screens/MainMenu/VillageLayout.h"
#include "Game/Screens/Popups/PopupHost.h"
#include "Graphics/Objects/BaseButton.h"
#include "Math/CollisionDetection/CollisionDetection.h"
#include "Math/RandomNumberGenerator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CBuildingName;
class CColouredButton;
class CNewSashNotification;
class CQuickPlayPuffets;
struct SCompoundSprite;
struct SVillageBuilding;
struct SVillageSubItem;

// The main menu as a village: buildings on a hill path under a sky, with parallax scenery behind.
// The player drags or flicks the village sideways, or taps the arrows; it always comes to rest
// with a building in the middle, and a tap in the middle opens that building. The village has no
// ends: after the last building the first comes round again. The same screen plays the opening
// (a fade, the intro over the sky, then the village rising and the top bar popping in) when the
// splash opens it.
//
// Every scenery layer moves by one offset and is drawn at most twice (once more a lap away when
// it wraps); buildings are drawn at most once, at whichever copy is on screen; what lies off the
// screen is culled as it is drawn (the fills stretched across every lap cut to the screen's width);
// everything is built once in Init, so a frame of the village allocates nothing.
class CMainMenuScreen_Phone : public CMainMenuScreen,
                              public CObserver<CTowerUnlockedEvent>,
                              public CObserver<SProfileRefreshedEvent>,
                              public IPopupHost
{
public:
    static constexpr const char* SkyFile = "main_menu_sky.json";
    static constexpr const char* FarHillsFile = "main_menu_bg_hills.json";
    static constexpr const char* HillBaseFile = "main_menu_hill_base_compoundsprite.json";
    static constexpr const char* PathFile = "main_menu_village_path.json";
    static constexpr const char* QuickPlayFile = "main_menu_puffets.json";
    static constexpr const char* IntroFile = "intro.json";
    static constexpr const char* CentralButtonName = "Building";
    static constexpr const char* PreviousArrowName = "PrevBuilding";
    static constexpr const char* NextArrowName = "NextBuilding";
    static constexpr const char* QuickPlayName = "QuickPlay";
    static constexpr const char* SharedSheetName = "shared_sheet";
    static constexpr const char* NewSharedSheetName = "newshared";
    static constexpr int32_t CloudCount = 7;
    // Buildings within this many points of the screen's edges are drawn.
    static constexpr float CullMargin = 20.0f;
    // The opening's fade from black.
    static constexpr float FadeSeconds = 0.75f;

    explicit CMainMenuScreen_Phone(CGameSystemPointers* pointers);
    ~CMainMenuScreen_Phone() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    void RefreshSpecialtyBuilding() override;
    void OnPopupShown() override;
    void OnPopupHidden() override;
    // What the popups opened over the menu tell it.
    void PopupOpened() override { OnPopupShown(); }
    void PopupClosing() override { OnPopupHidden(); }
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void BuildBuildings() override;
    void DrawBuildings() override;
    bool ShowSpecial(const SSpecial* special) override;
    void HandleEvent(CTowerUnlockedEvent* event) override;
    void HandleEvent(SProfileRefreshedEvent* event) override;
    using CMainMenuScreen::HandleEvent;

    // Moves the village (and every layer by its own rate) dx points to the right.
    void ScrollBy(float dx);
    // The building nearest a screen x: index -1..n (the wrapped copies) and the signed distance.
    SNearestBuilding FindNearestBuilding(float x) const;

    // The scroll position the next menu opens at, kept for the life of the process.
    static float GetSavedScrollX();
    static void SetSavedScrollX(float x);

    bool HasVillage() const { return m_VillageWidth > 0.0f; }
    float GetScrollX() const { return m_VillageLayer.GetX(); }
    float GetVillageWidth() const { return m_VillageWidth; }
    float GetVillageDip() const { return m_VillageLayer.GetY(); }
    bool IsSnapping() const { return m_bSnapping; }
    int32_t GetSnapTarget() const { return m_SnapTarget; }
    int32_t GetCurrentIndex() const { return m_CurrentIndex; }
    int32_t GetNearestIndex() const { return m_NearestIndex; }
    float GetFadeTime() const { return m_FadeTime; }
    const std::vector<std::unique_ptr<CCompoundSpriteButton>>& GetBuildings() const { return m_Buildings; }
    const std::vector<std::unique_ptr<CBuildingName>>& GetTitles() const { return m_Titles; }
    CColouredButton* GetCentralButton() const { return m_pCentralButton.get(); }
    CSpriteButton* GetPreviousArrow() const { return m_pPreviousArrow.get(); }
    CSpriteButton* GetNextArrow() const { return m_pNextArrow.get(); }
    CQuickPlayPuffets* GetQuickPlayButton() const { return m_pQuickPlay.get(); }
    CPlayerCurrencyButton* GetTokensButton() const { return m_pTokensButton.get(); }
    CPlayerCurrencyButton* GetZedezoMoneyButton() const { return m_pZedezoMoneyButton.get(); }
    CSprite* GetRankBar() const { return m_pRankBar.get(); }
    CTextObject* GetRankText() const { return m_pRankText; }
    CNewSashNotification* GetGameSelectionSash() const { return m_pGameSelectionSash; }
    CCompoundSprite* GetIntro() const { return m_pIntro.get(); }
    CCompoundSprite* GetSky() const { return m_pSky.get(); }
    CCompoundSprite* GetFarHills() const { return m_pFarHills.get(); }
    CBasePositionableObject* GetTrees() const { return m_pTrees.get(); }
    CCompoundSprite* GetHillBase() const { return m_pHillBase.get(); }
    CBasePositionableObject* GetHilltops() const { return m_pHilltops.get(); }
    CBasePositionableObject* GetPathLayer() const { return m_pPathLayer.get(); }
    const std::vector<std::unique_ptr<CSprite>>& GetClouds() const { return m_Clouds; }
    // The distance after which the layer's picture repeats; 0 for a layer that does not drift.
    float GetWrap(const CBasePositionableObject* layer) const;
    // The top of the hill base's opaque ground where it spans the view, else the view's bottom:
    // nothing drawn before the hill base shows beneath it.
    float GroundTop(const CollisionDetection::SRectBounds& view) const;

private:
    bool HasRunningChildScreen() const;
    // A scenery object and how it drifts; objects without drift stay centred.
    struct SScenery
    {
        CBasePositionableObject* object = nullptr;
        SParallaxLayer parallax;
        bool drifts = false;
    };
    struct SSubItemButton
    {
        CColouredButton* button = nullptr; // a child of the central button
        CCompoundSprite* sprite = nullptr; // a child of its building
    };

    // The screen's size in points; the halves are whole points, as layouts place by them.
    static float ScreenWidth();
    static float ScreenHeight();
    static float HalfWidth();
    static float HalfHeight();
    SButtonDelegateInfo TapDelegate() { return {ButtonTouchMask, ButtonEventMask, this}; }

    // Scenery and controls (MainMenuVillage.cpp).
    void BuildScenery();
    void BuildControls();
    void CreateQuickPlayButton();
    void AddParallaxFromOptions(CCompoundSprite* sprite);
    void AddParallax(CBasePositionableObject* object, const SParallaxLayer& parallax);
    SScenery* FindScenery(const CBasePositionableObject* object);
    const SScenery* FindScenery(const CBasePositionableObject* object) const;
    // The entry of a layer in a scenery list, const or not.
    template <typename Scenery> static auto* FindIn(Scenery& scenery, const CBasePositionableObject* object);
    void ApplyParallax(CBasePositionableObject* object, float dx);
    void BuildClouds();
    void PositionLayers(bool skipClouds, bool fixedRates, float dip);
    void UpdateVillageHeight();
    void StepSnap(float dt);
    // Where DrawWrapped draws the object's second copy; none for an object that does not drift.
    std::optional<float> WrappedCopyShift(const CBasePositionableObject* object) const;
    void DrawWrapped(CBasePositionableObject* object);
    // The screen areas a layer draws fully opaque, both its copies as DrawWrapped draws them.
    SOpaqueAreas OpaqueAreas(CBasePositionableObject* layer) const;
    // The hill base's ground picture while it is shown.
    const CSprite* FindGround() const;
    // How far down the sky is drawn, from the bottom its layers are drawn to: it stops where the far
    // hills' opaque rows cover the view down to that bottom.
    float SkyBottom(const CollisionDetection::SRectBounds& view, float bottom) const;
    // The rows of the ground the hilltops' opaque rows cover across the view, where the ground can be
    // cut around them; none otherwise.
    std::optional<SRowRun> GroundBeneathHilltops(const CollisionDetection::SRectBounds& view) const;
    void DrawHillBase(const CollisionDetection::SRectBounds& view);
    void ProcessVillageInput(const GameTime& time);
    void ProcessButtonPass(const GameTime& time);
    void ProcessCentring();
    void ProcessQuickPlay();
    void OpenCentralBuilding();
    void SnapTo(int32_t target);
    void UpdateScreenPositions();
    void DeleteVillage();

    // Buildings (MainMenuVillageBuildings.cpp).
    bool AddBuilding(const SVillageBuilding& record);
    void AddSubItem(CCompoundSpriteButton* building, const SVillageSubItem& record);
    void AddSash(CCompoundSpriteButton* building);
    void OpenSubItemScreen(const std::string& subItem, const std::string& building);
    void SetPresentsShown(bool shown);
    void HideViewedAgentSash();

    // The opening and the top bar (MainMenuOpening.cpp).
    void BuildTopBar();
    void SetUpOpening();
    void ProcessOpening(const GameTime& time);
    void ProcessOpeningInput();
    void StartLift();
    void PopInTopBar();
    void FinishOpening();

    std::unique_ptr<CCompoundSprite> m_pSky;
    std::vector<std::unique_ptr<CSprite>> m_Clouds;
    std::unique_ptr<CCompoundSprite> m_pFarHills;
    std::unique_ptr<CBasePositionableObject> m_pTrees;
    std::unique_ptr<CCompoundSprite> m_pHillBase;
    std::unique_ptr<CBasePositionableObject> m_pHilltops;
    std::unique_ptr<CCompoundSprite> m_pPathDefinition;
    std::unique_ptr<CBasePositionableObject> m_pPathLayer;
    std::vector<SScenery> m_Scenery;
    // The buildings' parent: its x is the scroll position, its y the village's dip.
    CBasePositionableObject m_VillageLayer;
    float m_VillageWidth = 0.0f;
    std::vector<CVec2> m_Anchors;
    CVec2 m_LastTouch;
    bool m_bSnapping = false;
    int32_t m_SnapTarget = 0;
    // The touch now down began while the village was gliding.
    bool m_bTouchCaughtGlide = false;
    std::vector<std::unique_ptr<CCompoundSpriteButton>> m_Buildings;
    // The buildings' screen x and local y, kept in step with the scroll for the searches.
    std::vector<float> m_ScreenX;
    std::vector<float> m_PlaceY;
    std::vector<std::unique_ptr<CBuildingName>> m_Titles;
    int32_t m_CurrentIndex = 0;
    int32_t m_NearestIndex = 0;
    // The current title is on its way out, for another building's to follow.
    bool m_bTitleHiding = false;
    std::unique_ptr<CColouredButton> m_pCentralButton;
    std::vector<SSubItemButton> m_SubItems;
    std::unique_ptr<CSpriteButton> m_pPreviousArrow;
    std::unique_ptr<CSpriteButton> m_pNextArrow;
    std::unique_ptr<CQuickPlayPuffets> m_pQuickPlay;
    // Children of their buildings.
    CNewSashNotification* m_pGameSelectionSash = nullptr;
    CNewSashNotification* m_pTowerInfoSash = nullptr;
    CNewSashNotification* m_pAgentSash = nullptr;
    bool m_bPressedThisPass = false;
    bool m_bOpening = false;
    float m_FadeTime = 0.0f;
    // The clouds' places and the balloons' pops are cosmetic: a generator of their own keeps play
    // reproducible.
    CRandomNumberGenerator m_CosmeticRandom{1};
};
