#pragma once

#include "AdServer/LocalMediationSdk.h"
#include "BaseApplication/App.h"
#include "Game/Application/GameServiceReactions.h"
#include "Game/Application/MeasureOverlayDriver.h"
#include "Game/Screens/QuickPlay.h"
#include "IAP/LocalStore.h"
#include "Math/RandomNumberGenerator.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>

class C_AdManager;
class CAssetBag;
class CBaseScreen;
class CGameServiceReactions;
class CGameTimeTravel;
class CFont;
class CGameSystemPointers;
class CLocalCloudSave;
class CNewsFeed;
class CReplayKitInterface;
class CScreenRecorder;
class CSkyrallyGame;
class CZLT5SpecialEvents;
class JZAnalytics_Redshift;
class CPlaceholderAdPresenter;
class CCoopLink;
class InviteCodeInterface;
class CDebugMeasureOverlay;
class ScriptingSystem;

struct SAnalyticsEvent;

// The seed of a screen's own generator, drawn from the game's (1 outside the game), so that a
// seeded game's screens draw the same from run to run.
int32_t DrawScreenSeed(CApp* app);

// Adds a whole number to an analytics event as decimal text.
SAnalyticsEvent& SetAnalyticsIntParam(SAnalyticsEvent& event, const std::string& key, int32_t value);

// Plays the game from outside (a script): told at the start of every frame, where the platform's
// input arrives, and at its end.
class IGameDriver
{
public:
    virtual ~IGameDriver() = default;
    virtual void BeforeFrame(CSkyrallyGame& game) {}
    virtual void AfterFrame(CSkyrallyGame& game) = 0;
};

// What the launcher hands the game before it starts.
struct SGameStartOptions
{
    // The game's generator starts from this; without it, from the time.
    std::optional<uint32_t> seed;
    // Opened in the splash's place once the splash's work is done.
    std::optional<SQuickPlayGame> quickPlay;
    // "crucible" or "mixnmatch": the event's current cycle, as its tile starts it, opened in the
    // splash's place once the event list and the settings are in.
    std::string eventGame;
    // Without a quick-play game the splash opens first, unless the launcher opens a screen of its
    // own (a demo, a benchmark's game).
    bool openSplash = true;
    std::shared_ptr<IGameDriver> driver;
    // The local store's test hook: this product bought at start-up, ending as asked.
    std::optional<std::pair<std::string, ePurchaseOutcome>> storeBuy;
    // How the parent answers a deferred payment (approves or not) and after how many seconds of
    // the game's clock; without it a window asks.
    std::optional<std::pair<bool, float>> storeParent;
    // The local store restores the purchases at start-up.
    bool storeRestore = false;
    // The local store offers this product on its own at start-up.
    std::string storePromote;
    // How the deferred-purchase alert is answered without a display ("Cancel" when true).
    bool promptCancel = false;
    // The identity provider's answer to a sign-in: a credential file (none: every sign-in fails).
    std::string signInFixture;
    // Remote settings read from this file in place of a settings server.
    std::string settingsFile;
    // The hosts of the web services (the launcher's --services, or its local server's); without
    // it the documents folder's services file, when there is one.
    std::string servicesFile;
    // A script the scripted popup runs over the main menu once the menu is up (tests, by hand).
    std::string scriptedPopup;
    // The measuring overlay follows the touches (a developer's aid).
    bool measure = false;
    // The game runs in a window, not headless.
    bool windowed = false;
    // The local mediation SDK's fill per ad format, over the settings' (--ad-fill).
    std::map<eAdFormat, eAdFill> adFill;
    // The device clock starts at this UTC instant (ms) in place of the system's (time travel).
    std::optional<int64_t> clockStartMS;
    // The local server's knob route when the launcher started it: its clock travels along.
    std::string serverClockControl;
    // A co-op quick-play game meets its partner first through the private match of this name.
    std::string coopLink;
    // The screen recorder refuses every start (its failure path, by hand and in tests).
    bool refuseRecording = false;
    // The co-op lobby that opens over the main menu once the menu runs: the quick match, the join
    // popup, or the host popup of the game in coopHostGame.
    enum class eCoopLobby
    {
        None,
        QuickMatch,
        Host,
        Join,
    };
    eCoopLobby coopLobby = eCoopLobby::None;
    std::optional<SQuickPlayGame> coopHostGame;
    // The cloud save's container folder; empty: the variable SKYRALLY_CLOUD_FOLDER names it. Without
    // a folder the cloud is unavailable.
    std::string cloudFolder;
    // Whether the platform reports the cloud; unset: available whenever a folder is named.
    std::optional<bool> cloudAvailable;
    // A test's mode (its "Rules" and "Setup") that the menus' quick play reads after the game's
    // own mode files; empty: none.
    json_spirit::mObject quickPlayMode;
    // The game service's file in place of the documents folder's "social.json"; empty: that one.
    std::string socialFile;
    // Without a window: the friend the invite chooser picks (empty: the first), and whether the
    // game service's invitations are accepted.
    std::string inviteFriend;
    bool acceptInvites = false;
};

// The game's application object: the start-up that builds every game service, the game's own
// steps in each frame, the game clock and the life-cycle reactions.
class CSkyrallyGame : public CApp
{
public:
    static constexpr const char* DataArchiveName = "Assets/ZLT5.jet";
    static constexpr const char* ProfileFileName = "Profile.save";
    // A folder shared with the game on other machines, when the launcher names none; without one
    // the cloud save is unavailable.
    static constexpr const char* CloudFolderVariable = "SKYRALLY_CLOUD_FOLDER";
    static constexpr const char* DebugFontName = "oetztype_20_black_stroke";
    static constexpr const char* SplashScreenName = "JZSplashScreen";
    // The controller button that acts as the back button.
    static constexpr int32_t ControllerBackButton = 264;

    explicit CSkyrallyGame(const SGameStartOptions& start = {});
    ~CSkyrallyGame() override;

    std::string GetGameCode() const override { return "zlt5"; }
    void PreInit() override;
    // The game's start-up; false, with nothing built, when the data archive cannot be opened.
    bool Initialise() override;
    // The local store, made with the engine's services so that every screen has it.
    CStoreInterface* CreateStoreInterface() override;
    // The game clock, before the frame's work.
    void PreProcess() override;
    void Process() override;
    void EnterBackground() override;
    void EnterForeground() override;
    void BecomeActive() override;
    void DidReceiveMemoryWarning() override;

    // Null until Initialise.
    CGameSystemPointers* GetSystemPointers() const { return m_pSystemPointers.get(); }
    const std::string& GetLanguage() const { return m_Language; }
    // The game's own generator, seeded once at start-up.
    CRandomNumberGenerator& GetRandom() { return m_Random; }
    // What the game's generator started from.
    uint32_t GetStartSeed() const { return m_StartSeed; }

    CLocalStore* GetLocalStore() const { return m_pLocalStore.get(); }
    CGameServiceReactions* GetServiceReactions() const { return m_pServiceReactions.get(); }
    // The quick-play game waits for its co-op partner.
    bool IsLinkingPartner() const { return m_pCoopLink != nullptr; }
    // The launcher's test mode for the menus' quick-play games; empty: none.
    const json_spirit::mObject& GetQuickPlayMode() const { return m_Start.quickPlayMode; }

    // Sets the device clock to the UTC instant (ms), travelling in time from here on; the server's
    // time and the game clock move with it.
    void TravelTo(int64_t nowMS);

    // Save the player profile at the end of the current frame.
    bool m_bSaveProfile = false;
    // Until the next settings retry of a reachable device.
    float m_fSettingsRetryTimer = SettingsRetryInterval;

private:
    bool MountDataArchive();
    void BuildGameServices();
    void StartWebApi();
    // The invite codes' service, entered in the private-game table under its key.
    void StartInviteCodes();
    // The game service signs the player in without showing anything; its friends service joins
    // the private-game table.
    void StartGameService();
    void SetUpLanguage();
    void SetUpDebugFont();
    void StartEventServices();
    // The store with the game's products and the remote settings.
    void StartStoreAndSettings();
    // The splash's work, then the quick-play game through the loading screen, the game screen loading it.
    void OpenQuickPlayGame();
    void OpenQuickPlayPacket(std::unique_ptr<SGameScreenPacket> packet);
    void AdvanceGameClock();
    void StartLocalAds();
    void FinishSavedPurchases();
    // The one Lua state, reachable through every screen's record, with the game's libraries.
    void StartScripting();
    // The main menu once it runs; null before.
    CBaseScreen* FindRunningMainMenu() const;
    // The launcher's scripted popup and co-op lobby open over the main menu once it runs.
    void OpenLauncherPopupsOverMainMenu();
    // The lobby of the launcher's --coop over the running main menu.
    void OpenCoopLobby(CBaseScreen& menu);
    // The partner's messages to their observers, then one latency sample to the window.
    void PumpCoopMessages();
    // Opens the quick-play game once its co-op link is made; quits with status 1 when it fails.
    void ProcessCoopLink();
    // The launcher's event game, once its manager knows the event's current cycle.
    void ProcessEventGame();
    std::unique_ptr<SGameScreenPacket> MakeEventGamePacket();

    SGameStartOptions m_Start;
    CRandomNumberGenerator m_Random{0};
    uint32_t m_StartSeed = 0;
    std::unique_ptr<CScreenRecorder> m_pRecorderBackend;
    std::unique_ptr<CReplayKitInterface> m_pScreenRecording;
    std::unique_ptr<CLocalCloudSave> m_pCloudSave;
    std::shared_ptr<CAssetBag> m_pAssetBag;
    std::unique_ptr<CGameSystemPointers> m_pSystemPointers;
    std::unique_ptr<ScriptingSystem> m_pScripting;
    std::shared_ptr<CFont> m_pDebugFont;
    std::string m_Language;
    std::unique_ptr<CZLT5SpecialEvents> m_pSpecialEvents;
    // The registry's news feed.
    std::unique_ptr<CNewsFeed> m_pNewsFeed;
    std::unique_ptr<CLocalStore> m_pLocalStore;
    std::unique_ptr<C_AdManager> m_pAdManager;
    static constexpr float AdUpdateSeconds = 1.0f;
    // Game time since the ad manager's last update.
    float m_fAdSeconds = 0.0f;
    std::unique_ptr<CGameServiceReactions> m_pServiceReactions;
    std::unique_ptr<JZAnalytics_Redshift> m_pAnalyticsUploader;
    bool m_bScriptedPopupOpened = false;
    bool m_bCoopLobbyOpened = false;
    std::unique_ptr<CDebugMeasureOverlay> m_pMeasureOverlay;
    std::unique_ptr<CPlaceholderAdPresenter> m_pAdPresenter;
    CMeasureOverlayDriver m_MeasureDriver;
    std::unique_ptr<CGameTimeTravel> m_pTimeTravel;
    std::unique_ptr<CCoopLink> m_pCoopLink;
    // Frames the launcher's event game has waited for its event (-1: none waits).
    int32_t m_EventGameFrames = -1;
    // The codes' last letters differ from run to run whatever the game's seed.
    CRandomNumberGenerator m_InviteCodeRandom{static_cast<int32_t>(std::random_device()())};
    std::unique_ptr<InviteCodeInterface> m_pInviteCodes;
};
