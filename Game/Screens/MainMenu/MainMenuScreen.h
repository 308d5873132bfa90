#pragma once

#include "Events/Observer.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Screens/MainMenu/MainMenuScreenData.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Math/Transitions/Transitions.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Utilities/Tasks.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

class CChest;
class CColouredQuad;
class CCompoundSprite;
class CCompoundSpriteButton;
class CNewsBuilding;
class CPlayerCurrencyButton;
class CSprite;
class CSpriteButton;
class CTextObject;
class CTexture;
class CTextureManager;
struct SInfoBoxPopUpData;

// The front end's hub, "MainMenuScreen": opened by the splash at launch and returned to between
// games. This base owns what every layout of the menu shares: the life cycle, the per-frame jobs
// (profile save retries, the offer banner, promoted purchases, the offer countdown), the top
// bar's reactions to currency and rank changes, the back button's quit question, the building
// opener and factory, the offer banner and the holiday look. A layout (the village) derives from
// it, builds the scenery, the buildings and the top bar into the members below, and supplies the
// pure operations. Main thread only.
class CMainMenuScreen : public CPuffetsBaseScreen,
                        public IButtonDelegate,
                        public CObserver<CZedezoMoneyUpdated>,
                        public CObserver<CTokensUpdated>,
                        public CObserver<CRankUpdated>,
                        public CObserver<CMoveToTopBarEvent>,
                        public CObserver<WMSKUSettingsAvailableEvent>,
                        public CObserver<WMSKUSettingsUpdatedEvent>
{
public:
    static constexpr const char* ScreenName = "MainMenuScreen";
    static constexpr const char* GameSelectionName = "GameSelectionScreen";
    static constexpr const char* UpgradeShopName = "UpgradeShop";
    static constexpr const char* OfferButtonName = "OfferButton";
    static constexpr const char* OfferFontName = "oetztype_22_grey_stroke";
    // The welcome of this version: the help id it marks and the sheet of its pictures.
    static constexpr const char* WelcomeHelpName = "WelcomePopup4.5";
    static constexpr const char* WelcomeSheetName = "welcome_sheet";

    // The opening's states; a menu opened without the opening runs from the start.
    enum eIntroState : int32_t
    {
        IntroFade = 0,
        IntroPlaying = 1,
        IntroLift = 3,
        IntroRunning = 4,
    };

    explicit CMainMenuScreen(CGameSystemPointers* pointers);
    ~CMainMenuScreen() override;

    // The screen base.
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    // Back goes to an open child screen; with none, it asks whether to quit (once while asked).
    void BackButtonPressed() override;
    // The buy question's answer leads to the shop; the play menu's close lets the menu run again.
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void Process(const GameTime& time) override;
    // The offer banner's button.
    void ProcessInput(const GameTime& time) override;
    // The layout draws.
    void Draw() override {}

    // The menu's own operations.
    // The specialty plot's look after the profile changed.
    virtual void RefreshSpecialtyBuilding() = 0;
    // A popup opened over the menu, or closed again.
    virtual void OnPopupShown() {}
    virtual void OnPopupHidden() {}
    // Hides the banner and asks for the specials again; the first frame they are in, one is shown.
    virtual void RefreshSpecials();
    // The medal counts of the track list for the game service's statistics.
    virtual void SubmitMedalStatistics();
    // The menu's buttons and the answers of the popups it opened, by name.
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    // Opens what a building's name says; nothing for an empty name.
    virtual void OpenBuilding(CCompoundSpriteButton* building);
    virtual void BuildBuildings() = 0;
    virtual void DrawBuildings() = 0;
    void HandleEvent(CZedezoMoneyUpdated* event) override;
    void HandleEvent(CTokensUpdated* event) override;
    void HandleEvent(CRankUpdated* event) override;
    void HandleEvent(CMoveToTopBarEvent* event) override;
    void HandleEvent(WMSKUSettingsAvailableEvent* event) override;
    void HandleEvent(WMSKUSettingsUpdatedEvent* event) override;
    // Puts the special (null for none, which only hides the banner) on the offer banner; true
    // when it shows. A layout places the banner's parts after this answered true.
    virtual bool ShowSpecial(const SSpecial* special);

    // A new building button of the kind named name on the layout's compound file: "Compound" a plain
    // one, "Specialty" the specialty plot, "Chest" the money chest, any other kind a news building; the
    // caller owns it. Null, logged, for a kind the menu cannot build or a file that is missing.
    CCompoundSpriteButton* CreateBuilding(const std::string& spriteFile, const std::string& type,
                                          const std::string& name);
    // Builds the offer banner's members, hidden; the layout calls it from its Init.
    void CreateOfferButton();
    // A sale whose every product the player already owns.
    bool IsSaleAlreadyOwned(const SSpecial& special) const;
    // Whether the start-of-menu work may go on: false while the remote settings demand a newer
    // version of the game, which then opens the forced update once per minimum.
    bool CheckMinimumVersion();
    // The forced-update check's process-wide state, as at launch (tests).
    static void ResetForcedUpdateCheck();
    bool IsVersionAccepted() const { return m_bVersionAccepted; }
    // At most one popup about something new each time the menu becomes interactive.
    void ShowStartupPopups(bool afterIntro);
    // The currency fly-ins to the top bar's buttons.
    void FlyZedezoMoneyToTopBar(int32_t amount, float x, float y);
    void FlyTokensToTopBar(int32_t amount, float x, float y);
    // The daily-quest building's two marks.
    void UpdateQuestMarks();

    // The holiday season, 2 December to 7 January, as it was when first asked in the process (or
    // on the date given to SetHolidayDate).
    static bool IsChristmas();
    // Decides the season for this date from now on; nothing: for the date when next asked.
    static void SetHolidayDate(std::optional<std::time_t> date);
    // Whether the local time falls in the holiday season.
    static bool IsHolidaySeasonAt(std::time_t now);
    // The season's sheets and layouts are taken only where the game ships them: where the texture
    // manager knows the holiday menu sheet. Until it is noted, the plain look is taken.
    static void NoteHolidayLookShipped(CTextureManager& textures);
    // The holiday look: the season, shipped.
    static bool UsesHolidayLook();
    static const char* GetMenuSheet();
    static const char* GetIntroSheet();
    static const char* GetLayoutFolder();
    // Every nested compound sprite of the sprite, recursively, from its start: looping, or played
    // once to rest on its last frame.
    static void RestartAnimations(CCompoundSprite* sprite, bool loop);
    // Draws the object with its children dx further right, then puts it back.
    static void DrawShifted(CBasePositionableObject* object, float dx);

    bool IsProcessingEnabled() const { return m_bProcessingEnabled; }
    int32_t GetIntroState() const { return m_IntroState; }
    bool IsQuitConfirmationShown() const { return m_bQuitConfirmationShown; }
    int32_t GetShownSpecialType() const { return m_ShownSpecialType; }
    CBasePositionableObject* GetOfferGroup() const { return m_pOfferGroup.get(); }
    CSpriteButton* GetOfferButton() const { return m_pOfferButton; }

protected:
    // Cleared by opening the play menu's building, set again when the play menu closes; while
    // clear the menu's per-frame work (the layout's too) stands still.
    bool m_bProcessingEnabled = true;

    // The opening, run by the layout; the base deletes what it owns in Uninit.
    int32_t m_IntroState = IntroRunning;
    std::unique_ptr<CCompoundSprite> m_pIntro;
    std::unique_ptr<CColouredQuad> m_pFadeQuad;
    TRANS_ID m_LiftTransition = InvalidTransition;
    TRANS_ID m_RiseTransition = InvalidTransition;
    std::array<TRANS_ID, 4> m_PopTransitions{InvalidTransition, InvalidTransition, InvalidTransition,
                                             InvalidTransition};
    // The start-up jobs of this menu: built and started on its first frame, polled on the later ones.
    std::shared_ptr<TaskBase> m_pStartUpTasks;

    // The specialty plot's sign, with its children.
    std::unique_ptr<CBasePositionableObject> m_pSpecialtySign;
    // The top bar: the rank bar, with its fill and the rank text as its children, and the two
    // currency buttons.
    std::unique_ptr<CSprite> m_pRankBar;
    CSprite* m_pRankFill = nullptr;
    CTextObject* m_pRankText = nullptr;
    std::unique_ptr<CPlayerCurrencyButton> m_pZedezoMoneyButton;
    std::unique_ptr<CPlayerCurrencyButton> m_pTokensButton;
    // On the daily-quest building, owned by it.
    CCompoundSprite* m_pNewQuestsMark = nullptr;
    CCompoundSprite* m_pRewardReadyMark = nullptr;

    // The offer banner (CreateOfferButton): the group owns the rest through its children.
    std::unique_ptr<CBasePositionableObject> m_pOfferGroup;
    CSpriteButton* m_pOfferButton = nullptr;
    CBasePositionableObject* m_pOfferIcon = nullptr;
    CBasePositionableObject* m_pOfferTextGroup = nullptr;
    CTextObject* m_pOfferLabel = nullptr;
    CTextObject* m_pOfferCountdown = nullptr;
    uint64_t m_OfferEndTime = 0;
    CCompoundSprite* m_pOfferGlow = nullptr;
    TRANS_ID m_OfferPulse = InvalidTransition;
    float m_OfferScale = 1.0f;
    int32_t m_ShownSpecialType = 0;
    bool m_bSpecialsPending = false;
    bool m_bBuyConfirmed = false;

    // Textures the layout loaded for the menu alone, unloaded once loaded.
    std::map<std::string, CTexture*> m_TexturesToUnload;
    // Unloads the table's textures that have finished loading and takes them off it; the others stay.
    void ReleaseLoadedMenuTextures();
    bool m_bQuitConfirmationShown = false;
    // The building whose screen is the upgrade shop; promoted purchases open it.
    CCompoundSpriteButton* m_pUpgradeShopBuilding = nullptr;
    bool m_bVersionAccepted = false;

    // The screen of the name from the table, added as a child with the packet; false, logged,
    // when the table makes none.
    bool OpenMenuChild(const std::string& name, const IScreenData* data);
    // A child screen that is not on its way out.
    bool HasOpenChild() const;

private:
    std::string ActiveCollectibleEventSheet() const;
    bool IsShopAvailable() const;
    void OpenSkinShop(const std::string& tower);
    void DismissInfoBox();
    void OpenThroughLoading(const std::string& name);
    void OpenNews(const CNewsBuilding* news);
    void OpenChest(CChest& chest);
    void FlyToTopBar(int32_t amount, int32_t kind, float x, float y, CPlayerCurrencyButton* button);
    void OfferSpecial();
    CBasePositionableObject* MakeOfferIcon(const std::string& name) const;
    void OfferAction();
    void OfferSale(const SSpecial& sale);
    void OpenMultiplierBuyPopup(int32_t multiplier);
    // The start-up task queue: made and started on the first frame, polled on every later one.
    void RunStartUpTasks();
    void ShowOfferCountdown();
    void ProcessPendingPurchases();
    // The first partner a private-game service queued, kept for the join popup, opens it once
    // the menu is idle and no popup is up; one that was not kept is dropped.
    void OpenCoopJoinRequest();
    void DestroyOfferBanner();
    void DeleteOwnedObjects();
    void UnloadMenuTextures();
    // The first owned specialty building's picture, loaded on demand by the village's plot.
    void UnloadSpecialtyBuildingTexture();
    // The start-up popups' cases in their order, each true once it opened its popup. A case
    // whose screen the table cannot make writes no marks and lets the next one try.
    bool ShowWelcome();
    bool ShowNewerVersionNotice();
    bool ShowOdysseyExpiryWarning();
    bool ShowEventPopups(bool afterIntro);
    bool ShowPreferredZedezoEnded(bool afterIntro, bool& restart);
    bool ShowCloudPrompt();
    bool ShowPromotion();
    // Opens the information popup with the packet; its icons are deleted when none opens.
    bool OpenInfoBox(SInfoBoxPopUpData& packet);

    std::shared_ptr<CFont> m_pOfferFont;
};
