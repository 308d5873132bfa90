/*
 * Runs the game on the engine's application class: Initialise builds the registry, profile, store,
 * ads, scripting and remote settings, Process drives them once a frame, and the destructor takes
 * them down. They meet in the registry m_pSystemPointers, which much of the code tests first
 * because it does not exist until BuildGameServices. The launcher's options in m_Start decide what
 * opens: the splash, a quick-play or event game, or a popup over the main menu. Parts hold plain
 * pointers to one another, so the order of steps matters in both start-up and teardown.
 */
#include "Game/Application/SkyrallyGame.h"

#include "AdServer/AdManager.h"
#include "AdServer/MediationAdInterface.h"
#include "Analytics/JZAnalytics.h"
#include "Analytics/JZAnalytics_Redshift.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/LegacyFeatures.h"
#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Application/CoopLink.h"
#include "Game/Application/GameAnalytics.h"
#include "Game/Application/GameServiceReactions.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Application/GameTimeTravel.h"
#include "Game/Application/GameWebApi.h"
#include "Game/Application/SplashStartUpWork.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/CoopLatencyWindow.h"
#include "Game/Managers/DailyQuestManager.h"
#include "Game/Managers/DailyRewardsManager.h"
#include "Game/Managers/GameMusicManager.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/NewsFeed.h"
#include "Game/Managers/PuffetvasionManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Profile/GameClock.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/StoreProductTable.h"
#include "Game/Screens/CoopHostPrivateGameScreenData.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Generic/Menu/CoopHostPrivateGameScreen.h"
#include "Game/Screens/Generic/Menu/CoopJoinGameScreen.h"
#include "Game/Screens/Generic/Menu/CoopQuickMatchScreen.h"
#include "Game/Screens/Generic/Menu/PlaceholderAdScreen.h"
#include "Game/Screens/MainMenu/MainMenuScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/Scripting/ScriptedScreen.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/AssetBag.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/TimerTrackerGraph.h"
#include "Graphics/Render/RenderSystem.h"
#include "IAP/FamilySharingPopupInterface.h"
#include "IO/File/BaseFileIO.h"
#include "Loc/Loc.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Networking/PrivateGame/InviteCodeInterface.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Networking/WMAPI/WMUniqueDeviceId.h"
#include "Platform/Core.h"
#include "Platform/GameCenter/GameCenterInterface.h"
#include "Platform/GameCenter/GameCenterManager.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Platform/Linux/LocalCloudSave.h"
#include "Platform/Linux/NetworkReachability.h"
#include "Platform/ReplayKitInterface.h"
#include "Platform/ScreenRecorder.h"
#include "Platform/SignIn/AppleSignIn.h"
#include "Scripting/DebugMeasureOverlay.h"
#include "Scripting/ScriptingSystem.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"
#include "Utilities/SecretSettings.h"
#include "Utilities/StringHelper.h"
#include "Utilities/TimerTracker.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace
{
// How long the launcher's event game waits for its event to be known (at 60 frames a second, a
// minute), through the settings' download.
constexpr int32_t EventGameWaitFrames = 3600;

void SendGameEvent(const SAnalyticsEvent& event, eAnalyticsChannel channel = eAnalyticsChannel::Global)
{
    JZAnalytics::GetInstance()->SendEvent(event, true, channel, 2);
}

void LogStartUpStep(const char* step)
{
    SKY_LOG("Start-up: %s", step);
}
} // namespace

// Returns the event it was given, so that calls can be chained; the number is stored as text, 9 as
// "9".
SAnalyticsEvent& SetAnalyticsIntParam(SAnalyticsEvent& event, const std::string& key, int32_t value)
{
    event.AddParameter(key, StringHelper::Format("%d", value));
    return event;
}

CSkyrallyGame::CSkyrallyGame(const SGameStartOptions& start) : m_Start(start)
{
    // Engine switches first, before anything reads them.
    LegacyFeatures::UseLegacyNetworking.Set(true);
    LegacyFeatures::MatchmakingServerProfile.Set(1);
    LegacyFeatures::RecursiveScreenFlags.Set(false);
    LegacyFeatures::DrawOnlyIfAncestorsVisible.Set(true);
    LegacyFeatures::AnimationTimelineWarnings.Set(false);
    LegacyFeatures::UseLegacyTextWrapping.Set(true);
    LegacyFeatures::StripAnalyticsKeyUnderscores.Set(true);
}

// The parts are released by hand, in an order that lets each go before what it points to.
// Initialise may have returned before the registry was built, when the data archive could not be
// mounted, hence the tests of m_pSystemPointers.
CSkyrallyGame::~CSkyrallyGame()
{
    // The screens close first, while the services they hold (the game screen's towers and their
    // weapons) still exist.
    if (m_pScreenManager)
        for (CBaseScreen* screen : std::vector<CBaseScreen*>(m_pScreenManager->GetChildren()))
        {
            // The loop walks a copy of the child list, since removing a screen changes the list
            // itself.
            m_pScreenManager->RemoveChildScreen(screen);
            screen->DestroyScreenTree();
        }
    // A device-id lookup still running posts to the event manager, which goes with the application.
    WMUniqueDeviceId::JoinWorkers();
    // The store lives on for a while after the reactions are destroyed, so it must not keep their
    // pointer.
    if (m_pLocalStore && m_pServiceReactions)
        m_pLocalStore->RemoveDelegate(m_pServiceReactions.get());
    // Its completion callback names this game.
    WMSKUSettings::GetInstance()->Reset();
    // The web API does not outlive this game's request manager.
    StopGameWebApi();
    JZAnalytics::GetInstance()->Shutdown();
    m_pAnalyticsUploader.reset();
    if (m_pSystemPointers)
    {
        m_pSystemPointers->m_pTowerFactory->StopWeaponCaching();
        // A save still waiting for its second would be lost with the process.
        if (m_pSystemPointers->m_pPlayerProfile->HasPendingSave())
            m_pSystemPointers->m_pPlayerProfile->Flush(m_pFileIO);
        // Comes after the flush above, so that purchases whose grants that write now holds can
        // still leave the queue while the store and its reactions exist.
        FinishSavedPurchases();
        // The specials manager is a singleton that outlives this game; Init with null replaces the
        // registry it was given in StartEventServices.
        CSpecialsManager::GetInstance()->Init(nullptr, "");
    }
    m_pServiceReactions.reset();
    if (m_pSystemPointers)
        m_pSystemPointers->m_pNewsFeed = nullptr;
    // The registry's pointer to the feed was cleared just above, since the registry itself lives a
    // few steps longer.
    m_pNewsFeed.reset();
    m_pSpecialEvents.reset();
    // The scripting system was built on the registry, so it goes first.
    m_pScripting.reset();
    m_pSystemPointers.reset();
    // The registry holds plain pointers to the ad manager and the cloud save, so both are released
    // only after it.
    m_pAdManager.reset();
    AdMediationBridge::Shutdown();
    CLocalMediationSdk::Reset();
    // The presenter can go only now: the mediation SDK, which was given its pointer in
    // StartLocalAds, has just been reset.
    m_pAdPresenter.reset();
    // m_pStore is a plain pointer beside the owner m_pLocalStore, so it is cleared before the
    // store is destroyed and cannot dangle.
    m_pStore = nullptr;
    m_pLocalStore.reset();
    if (m_pCloudSave)
        m_pCloudSave->Shutdown();
    m_pCloudSave.reset();
    m_pMeasureOverlay.reset();
    m_pDebugFont.reset();
    m_pAssetBag.reset();
    m_pScreenRecorder = nullptr;
    m_pScreenRecording.reset();
    AppleSignIn::sharedInstance()->Configure(nullptr, "");
    // The render system keeps only the backend's address, so the observer is removed before the
    // backend is destroyed.
    if (m_pRecorderBackend)
        RenderSystem::RemoveFrameObserver(m_pRecorderBackend.get());
    m_pRecorderBackend.reset();
}

// Sets up screen recording and sign-in ahead of the base class's own preparation. The render
// system feeds finished frames to the recorder backend, the backend is wrapped by the recording
// interface, and m_pScreenRecorder is the engine's plain pointer to that interface. A run without
// a window records headless.
void CSkyrallyGame::PreInit()
{
    CScreenRecorder::SSettings recording;
    recording.root = CLinuxFileIO::CacheFolder() + "/recordings";
    recording.refuse = m_Start.refuseRecording;
    recording.headless = !m_Start.windowed;
    m_pRecorderBackend = std::make_unique<CScreenRecorder>(*GetMainThreadQueue(), recording);
    RenderSystem::AddFrameObserver(m_pRecorderBackend.get());
    m_pScreenRecording = std::make_unique<CReplayKitInterface>(m_pRecorderBackend.get());
    m_pScreenRecorder = m_pScreenRecording.get();
    AppleSignIn::sharedInstance()->Configure(GetMainThreadQueue(), m_Start.signInFixture);
    CApp::PreInit();
}

// m_pLocalStore stays the owner; the caller gets a pointer it must not delete.
CStoreInterface* CSkyrallyGame::CreateStoreInterface()
{
    m_pLocalStore = std::make_unique<CLocalStore>(m_pFileIO, m_pEventManager, this);
    return m_pLocalStore.get();
}

// Returns false only when the data archive cannot be mounted. Later steps lean on earlier ones:
// the registry on the engine services, the profile on the registry, the settings on the special
// events and the news feed. A log line marks the end of many stages, so the last one shows how far
// a start came.
bool CSkyrallyGame::Initialise()
{
    // A seed named by the launcher makes the random numbers repeatable; otherwise the current time
    // is used. It is logged, so that a run's sequence can be had again by naming that seed.
    const uint32_t seed = m_Start.seed.value_or(static_cast<uint32_t>(std::time(nullptr)));
    m_StartSeed = seed;
    m_Random = CRandomNumberGenerator(static_cast<int32_t>(seed));
    SKY_LOG("Start-up: seed %u", seed);
    if (!MountDataArchive())
        return false;
    LogStartUpStep("archive mounted");
    CApp::Initialise();
    // Set before the game's services are built, so that they read the chosen instant from the
    // start.
    if (m_Start.clockStartMS)
        m_pTimeTravel = std::make_unique<CGameTimeTravel>(*m_Start.clockStartMS, m_pHttpRequestManager,
                                                          m_Start.serverClockControl);
    LogStartUpStep("engine services");
    BuildGameServices();
    StartScripting();
    SetupSprites();
    m_pAssetBag = std::make_shared<CAssetBag>(*m_pSystemPointers, "Skyrally.cpp");
    m_pAssetBag->StartUsing(CAssetBag::Texture, "error");
    LogStartUpStep("sprites");

    CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    // The file name has to be in place before LoadPlayerProfile, which reads the profile from its
    // file.
    profile->m_fileName = ProfileFileName;
    profile->VersionMajor = m_version.major;
    profile->VersionMinor = m_version.minor;
    profile->VersionPatch = m_version.patch;
    m_pSystemPointers->LoadPlayerProfile();
    LogStartUpStep("profile");
    // Both calls need the loaded profile, so they cannot move above LoadPlayerProfile.
    m_pSystemPointers->m_pPuffetvasionManager->LoadFromProfile();
    m_pSystemPointers->m_pPuffetvasionManager->LoadPendingPrizes();
    SetUpGameServices(m_pHttpRequestManager, m_pFileIO, m_Start.servicesFile);
    m_pAnalyticsUploader = StartGameAnalytics(m_pHttpRequestManager, m_pEventManager, m_pFileIO, m_version);

    SAnalyticsEvent load("gameLoad");
    load.AddParameter("client_version", StringHelper::Format("%s:%i", m_version.text, m_version.GetNumber()));
    load.AddParameter("platform", "iOS");
    load.AddParameter("device", CCore::GetDeviceModel());
    load.AddParameter("device_id", JZAnalytics::GetInstance()->GetDeviceID());
    load.AddParameter("ip_address", "");
    load.AddParameter("os_language", CCore::GetPreferredLanguage());
    SendGameEvent(load);

    SetUpLanguage();
    SetupFonts();
    LogStartUpStep("language and fonts");
    // Fetches the font that the measuring overlay below is built with.
    SetUpDebugFont();
    if (m_Start.measure)
        m_pMeasureOverlay = std::make_unique<CDebugMeasureOverlay>(m_pDebugFont);
    m_pNewsFeed = std::make_unique<CNewsFeed>(m_pFileIO, m_pTextureManager);
    // The registry gets a plain pointer; this class owns the feed, and the destructor clears the
    // pointer before the feed goes.
    m_pSystemPointers->m_pNewsFeed = m_pNewsFeed.get();
    m_pNewsFeed->LoadLocalFeed(m_version.GetNumber());
    LogStartUpStep("news feed");
    // The splash sets up music and effects; a quick-play game opens in its place at the end of the
    // start-up.
    if (!m_Start.quickPlay && m_Start.eventGame.empty() && m_Start.openSplash)
    {
        OpenChildScreen(m_pScreenManager, SplashScreenName, m_pSystemPointers.get(), nullptr, 0, -1.0f);
        LogStartUpStep("splash");
    }
    StartWebApi();
    StartGameService();
    StartInviteCodes();

    SAnalyticsEvent device("DeviceInfo");
    device.AddParameter("game", "skyrally");
    device.AddParameter("devicename", CCore::GetDeviceModel());
    device.AddParameter("OSver", CCore::GetOSVersion());
    device.AddParameter("lang", CCore::GetPreferredLanguage());
    SetAnalyticsIntParam(device, "appID", WebApiAppId);
    SetAnalyticsIntParam(device, "skuID", WebApiSkuId);
    SendGameEvent(device, eAnalyticsChannel::Assert);

    // Makes m_pSpecialEvents, which StartStoreAndSettings passes on to the service reactions as a
    // plain pointer.
    StartEventServices();
    // After the special events of the last run, which the settings' list replaces.
    StartStoreAndSettings();
    m_pSystemPointers->m_pDailyQuestManager->LoadQuestData();
    m_pSystemPointers->m_pDailyRewardsManager->LoadData();

    SAnalyticsEvent run("Game Run");
    run.AddParameter("Game Language", m_Language);
    SendGameEvent(run);
    // Downloads in the cache folder override the shipped files. The weapons' upgraded task trees
    // are built once the file policy is complete: by the splash, or by the quick-play game's
    // start-up work. The run reads sprite sheets and sends slot events through services every frame
    // uses, so both wait for it to end within their frame.
    m_pFileIO->AssetPolicy.AddLocation(eFileLocation::Cache);
    LogStartUpStep("Game Run");
    if (m_Start.quickPlay)
        OpenQuickPlayGame();
    // A count of 0 sets ProcessEventGame going; below 0 it does nothing.
    if (!m_Start.eventGame.empty())
        m_EventGameFrames = 0;
    return true;
}

// Draws from the game's seeded generator, so each call also shifts the numbers drawn after it. An
// application of another type, or a null one, gets the constant 1.
int32_t DrawScreenSeed(CApp* app)
{
    if (auto* game = dynamic_cast<CSkyrallyGame*>(app))
        return static_cast<int32_t>(game->GetRandom().Next());
    return 1;
}

void CSkyrallyGame::StartGameService()
{
    SGameCenterSettings settings;
    settings.inviteFriend = m_Start.inviteFriend;
    settings.acceptInvites = m_Start.acceptInvites;
    if (!m_Start.socialFile.empty())
    {
        // Made absolute first, since a bare "friends.json" has no parent folder: started in
        // /home/run it becomes the folder "/home/run" and the file name "friends.json".
        const std::filesystem::path file = std::filesystem::absolute(m_Start.socialFile);
        CFilePolicy folder("Social");
        folder.AddPath(CFilePolicy::ENTRY_DIRECTORY, file.parent_path().string());
        settings.fileName = file.filename().string();
        settings.folder = std::move(folder);
    }
    m_pGameCenter->Initialise();
    // The settings go in before Authenticate, so that signing in already finds the launcher's
    // social file and invite choices.
    m_pGameCenter->Configure(settings);
    m_pGameCenter->SetApp(this);
    m_pGameCenter->Authenticate(false);
    // Private-game interfaces are kept under their type; StartInviteCodes adds its own to the same
    // table.
    m_PrivateGameInterfaces[CGameCenterManager::Type] = m_pGameCenter->GetManager();
    LogStartUpStep("game service");
}

void CSkyrallyGame::StartInviteCodes()
{
    // The codes draw on a generator of their own, so making one does not shift the seeded sequence
    // of m_Random. The first function captures this game, so the interface must not be used after
    // the game is gone.
    m_pInviteCodes = std::make_unique<InviteCodeInterface>(
        m_pEventManager, [this] { return m_InviteCodeRandom.Next(); },
        [] { return static_cast<uint32_t>(GetGameTime().wallClock); });
    m_PrivateGameInterfaces[InviteCodeInterface::Type] = m_pInviteCodes.get();
}

void CSkyrallyGame::StartScripting()
{
    // Needs the finished registry, so BuildGameServices has to run before this method.
    m_pScripting = std::make_unique<ScriptingSystem>(*m_pSystemPointers);
    // Screens take the record from the screen above them: the application's and the screen
    // manager's carry the system too.
    for (IBasePointers* record :
         std::initializer_list<IBasePointers*>{this, m_pScreenManager, m_pSystemPointers.get()})
        record->m_pScriptingSystem = m_pScripting.get();
    RegisterGameScriptLibraries(m_pScripting->GetState());
    LogStartUpStep("scripting");
}

// A main menu that exists but is not in its running state counts as missing, so a caller waits
// until it can take a popup.
CBaseScreen* CSkyrallyGame::FindRunningMainMenu() const
{
    CBaseScreen* menu = m_pScreenManager->FindScreen(CMainMenuScreen::ScreenName);
    return menu && menu->GetState() == CBaseScreen::STATE_RUNNING ? menu : nullptr;
}

void CSkyrallyGame::OpenLauncherPopupsOverMainMenu()
{
    const bool scripted = !m_Start.scriptedPopup.empty() && !m_bScriptedPopupOpened;
    const bool coopLobby = m_Start.coopLobby != SGameStartOptions::eCoopLobby::None && !m_bCoopLobbyOpened;
    // The menu is looked up only while a popup is still due. Until it runs, the method returns
    // with the flags untouched and the next frame tries again.
    CBaseScreen* menu = scripted || coopLobby ? FindRunningMainMenu() : nullptr;
    if (!menu)
        return;
    if (scripted)
    {
        // Set before the popup is opened, so that it opens once in a run even if the main menu
        // comes back later. The co-op lobby below has a flag of its own, and both popups may open
        // in one frame.
        m_bScriptedPopupOpened = true;
        SKY_LOG("Opening the scripted popup of %s", m_Start.scriptedPopup);
        const ScriptedScreenData data(m_Start.scriptedPopup);
        menu->AddChildScreen(new ScriptedScreen(m_pSystemPointers.get()), &data, 0, -1.0f);
    }
    if (coopLobby)
    {
        m_bCoopLobbyOpened = true;
        OpenCoopLobby(*menu);
    }
}

void CSkyrallyGame::OpenCoopLobby(CBaseScreen& menu)
{
    switch (m_Start.coopLobby)
    {
    case SGameStartOptions::eCoopLobby::QuickMatch:
        SKY_LOG("Opening the co-op quick match over the main menu");
        OpenChildScreen(&menu, CCoopQuickMatchScreen::ScreenName, m_pSystemPointers.get(), nullptr, 0, -1.0f);
        break;
    case SGameStartOptions::eCoopLobby::Join:
        SKY_LOG("Opening the private match's join popup over the main menu");
        OpenChildScreen(&menu, CCoopJoinGameScreen::ScreenName, m_pSystemPointers.get(), nullptr, 0, -1.0f);
        break;
    case SGameStartOptions::eCoopLobby::Host:
    {
        // The game as the game mode screens compose a co-op game.
        SCoopHostPrivateGameScreenData data;
        // The host choice needs coopHostGame set by the launcher as well, since the game's packet
        // is made from it.
        data.gamePacket = *MakeQuickPlayPacket(*m_Start.coopHostGame, m_pSystemPointers.get());
        SKY_LOG("Opening the private match's host popup over the main menu for %s", data.gamePacket.mapName);
        OpenChildScreen(&menu, CCoopHostPrivateGameScreen::ScreenName, m_pSystemPointers.get(), &data, 0,
                        -1.0f);
        break;
    }
    case SGameStartOptions::eCoopLobby::None:
        break;
    }
}

// Opens the launcher's game in place of the splash, and so does the splash's start-up work first.
// With a co-op link named, this only creates the link and returns; ProcessCoopLink opens the game
// in a later frame, once the partner is there.
void CSkyrallyGame::OpenQuickPlayGame()
{
    RunSplashStartUpWork(*m_pSystemPointers);
    const SQuickPlayGame& game = *m_Start.quickPlay;
    SKY_LOG("Start-up: quick play on %s at %s", game.map, GameKindName(GameDifficultyNames, game.difficulty));
    if (!m_Start.coopLink.empty())
    {
        m_pCoopLink =
            std::make_unique<CCoopLink>(m_Start.coopLink, game, m_pLegacyNetworkQueue, m_pEventManager);
        return;
    }
    std::unique_ptr<SGameScreenPacket> packet = MakeQuickPlayPacket(game, m_pSystemPointers.get());
    // Marks a co-op game that starts with no link to a partner; for a solo game the flag stays
    // false.
    packet->coopWithoutLink = packet->isCoop;
    OpenQuickPlayPacket(std::move(packet));
}

// The common way into a game for quick play, the event game and the co-op link. The packet's
// ownership passes to the loading screen call, so the caller has none left afterwards.
void CSkyrallyGame::OpenQuickPlayPacket(std::unique_ptr<SGameScreenPacket> packet)
{
    STransitionScreenData settings;
    settings.targetLoads = true;
    OpenThroughLoadingScreen(m_pScreenManager, m_pSystemPointers.get(), CGameScreen::ScreenName,
                             std::move(packet), std::move(settings));
}

// Waits for the launcher's event over many frames. m_EventGameFrames is the state: below 0 there
// is nothing to do, from 0 up it counts the frames that found no packet. The first miss makes it
// 1, and the miss that makes it 3600 gives up and quits with code 1.
void CSkyrallyGame::ProcessEventGame()
{
    if (m_EventGameFrames < 0)
        return;
    std::unique_ptr<SGameScreenPacket> packet = MakeEventGamePacket();
    if (!packet)
    {
        if (++m_EventGameFrames >= EventGameWaitFrames)
        {
            SKY_LOG("Start-up: no %s event to play", m_Start.eventGame.c_str());
            m_EventGameFrames = -1;
            RequestQuit(1);
        }
        return;
    }
    // Ends the wait before the game opens, or the next frame would open it a second time.
    m_EventGameFrames = -1;
    SKY_LOG("Start-up: %s game on %s", m_Start.eventGame.c_str(), packet->mapName.c_str());
    // The splash was not opened for an event game, so its start-up work is done here.
    RunSplashStartUpWork(*m_pSystemPointers);
    OpenQuickPlayPacket(std::move(packet));
}

// The packet the event's tile would build for the current cycle; null while the event is unknown.
std::unique_ptr<SGameScreenPacket> CSkyrallyGame::MakeEventGamePacket()
{
    // Any name other than "crucible" is taken as the Mix N Match event.
    if (m_Start.eventGame == "crucible")
    {
        CTheCrucibleManager& crucible = *m_pSystemPointers->m_pCrucibleManager;
        crucible.Update();
        const CTheCrucibleInfo info = crucible.GetTheCrucibleInfo(0, std::string());
        // The manager was updated just before, so readiness and cycle belong to this frame. A
        // cycle of -1 gives null and ProcessEventGame goes on waiting, while cycle 0 is a valid
        // one and gives a packet.
        return crucible.IsReady() && info.cycle >= 0 ? crucible.CreateGamePacket(info.cycle) : nullptr;
    }
    CMixNMatchManager& mix = *m_pSystemPointers->m_pMixNMatchManager;
    mix.Update();
    const CMixNMatchInfo info = mix.GetMixNMatchInfo(0, std::string());
    return mix.IsReady() && info.cycle >= 0 ? mix.CreateGamePacket(info.cycle, info.mapName) : nullptr;
}

// Follows the link until it settles. While it is Linking nothing changes; Ready opens the game
// with the link's packet, and Failed quits with code 1.
void CSkyrallyGame::ProcessCoopLink()
{
    if (!m_pCoopLink)
        return;
    const CCoopLink::eState state = m_pCoopLink->Process(GetGameTime());
    if (state == CCoopLink::eState::Ready)
        OpenQuickPlayPacket(m_pCoopLink->MakePacket(m_pSystemPointers.get()));
    else if (state == CCoopLink::eState::Failed)
        RequestQuit(1);
    // Dropped only after MakePacket has been called on it. With the link gone, later frames return
    // at once, so the game is opened a single time.
    if (state != CCoopLink::eState::Linking)
        m_pCoopLink.reset();
}

bool CSkyrallyGame::MountDataArchive()
{
    const std::string path = m_pFileIO->GetFullPath(eFileLocation::Asset, DataArchiveName);
    // The archive manager keeps the opened archive and closes it with the process.
    if (!m_pFileIO->OpenArchive(path, 0, FILE_READ))
    {
        SKY_LOG("Cannot open the data archive '%s'", path);
        return false;
    }
    // Asset lookups search the archive from here on; Initialise adds the cache folder to the same
    // policy at its end.
    m_pFileIO->AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, path);
    return true;
}

// The web API reaches the services the launcher named, and the server's time is asked for.
void CSkyrallyGame::StartWebApi()
{
    StartGameWebApi(m_pFileIO, m_pTextureManager, m_pEventManager);
    LogStartUpStep("web API");
}

// The profile, the cloud save and every manager and factory, in the registry; then the skin lists.
void CSkyrallyGame::BuildGameServices()
{
    // Handed to the registry as a plain pointer; the registry deletes it.
    auto* profile = new CPlayerProfileV1();
    const char* variable = std::getenv(CloudFolderVariable);
    // The launcher's folder wins over the environment variable, and with neither the name stays
    // empty.
    const std::string cloudFolder = !m_Start.cloudFolder.empty() ? m_Start.cloudFolder
                                    : variable                   ? variable
                                                                 : "";
    // A named folder counts as available unless the launcher says otherwise: a folder with no word
    // on availability gives true, a folder with false gives false, and no folder gives false even
    // when the launcher says true, which is logged below.
    const bool cloudAvailable = !cloudFolder.empty() && m_Start.cloudAvailable.value_or(true);
    if (m_Start.cloudAvailable.value_or(false) && cloudFolder.empty())
        SKY_LOG("The cloud save is reported available but no folder is named; it stays unavailable");
    else if (cloudAvailable)
        SKY_LOG("Cloud save: the container %s", cloudFolder);
    else
        SKY_LOG("Cloud save: unavailable");
    m_pCloudSave =
        std::make_unique<CLocalCloudSave>(m_pFileIO, *GetMainThreadQueue(), cloudFolder, cloudAvailable);
    // Made before the registry, which takes its pointer; this class remains the owner, as with the
    // cloud save.
    m_pAdManager = std::make_unique<C_AdManager>(this, m_pEventManager);
    m_pAdManager->m_AppKey = ReadSecretSetting(AdKeySetting, m_pFileIO);
    m_pSystemPointers = BuildGameSystemPointers(
        *this, {.PlayerProfile = profile, .CloudSave = m_pCloudSave.get(), .AdManager = m_pAdManager.get()});
    StartLocalAds();
    LogStartUpStep("registry");
    // Comes after the registry is complete, since the definitions are cached through its members.
    m_pSystemPointers->CacheStartUpDefinitions();
    LogStartUpStep("skins");
}

// The local mediation SDK presents its ads on placeholder screens, with the launcher's fills.
void CSkyrallyGame::StartLocalAds()
{
    // The presenter opens its screens through the registry, so it can be made only after
    // BuildGameSystemPointers.
    m_pAdPresenter = std::make_unique<CPlaceholderAdPresenter>(m_pSystemPointers.get());
    CLocalMediationSdk::SetViewController(m_pAdPresenter.get());
    // Only the ad formats the launcher names are overridden; the others keep the SDK's own fill.
    for (const auto& [format, fill] : m_Start.adFill)
        CLocalMediationSdk::GetInstance().OverrideFill(format, fill);
}

// The profile's language, else the device's, which the profile then keeps.
void CSkyrallyGame::SetUpLanguage()
{
    CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    // On a first run on a German device the profile is empty, so "de" is taken, reported and
    // saved. The next run finds "de" in the profile and keeps it, even if the device has changed
    // its language since.
    if (!profile->LanguageCode.empty())
        m_Language = profile->LanguageCode;
    else
    {
        m_Language = CCore::GetPreferredLanguage();
        // A system that names no language gets the game's own.
        if (m_Language.empty())
            m_Language = CLoc::DefaultLanguageCode;
        SAnalyticsEvent initial("Initial Language Setup");
        initial.AddParameter("Device Language", m_Language);
        SendGameEvent(initial);
        profile->SetLanguage(m_Language);
        // Written at once, so that the next start finds a language and does not send the initial
        // event again.
        profile->InternalSave(m_pFileIO, true, true);
    }
    // A language that fails to load is not made the current one.
    if (m_pLoc->LoadLanguage(m_Language, true))
        m_pLoc->SetLanguage(m_Language, true);
}

void CSkyrallyGame::SetUpDebugFont()
{
    // Without this font there is no timer graph, and no listener is added to the timer tracker.
    m_pDebugFont = m_pFontManager->GetFont(DebugFontName);
    if (!m_pDebugFont)
        return;
    m_timerTrackerGraph = std::make_unique<CTimerTrackerGraph>(m_pDebugFont);
    GetTimerTracker()->AddListener(m_timerTrackerGraph.get());
}

// The cloud save, the specials and the special events of the last run until the server's list
// arrives.
void CSkyrallyGame::StartEventServices()
{
    // The cloud save was created before the registry and can receive it only now.
    m_pCloudSave->Init("CloudSave", m_pSystemPointers.get());
    CSpecialsManager::GetInstance()->Init(m_pSystemPointers.get(), "ZLT5");
    CSpecialsManager::GetInstance()->ApplySubscriptionSpecials();
    m_pSpecialEvents = std::make_unique<CZLT5SpecialEvents>();
    // Without a kept list, as on a first run, the special events stay empty until the server's
    // list comes.
    if (CSpecialEvents::HasCachedEventList(m_pFileIO))
        m_pSpecialEvents->LoadCachedEventList(m_pFileIO);
    LogStartUpStep("cloud save and special events");
}

void CSkyrallyGame::StartStoreAndSettings()
{
    m_pServiceReactions =
        std::make_unique<CGameServiceReactions>(*m_pSystemPointers, m_pSpecialEvents.get(), m_bSaveProfile);
    // The reactions are subscribed and made the store's delegate, and the prompts' answers are
    // set, before the store's Init, so that whatever Init reports already finds its receiver.
    m_pServiceReactions->SubscribeReactions(m_pEventManager);
    m_pLocalStore->AddDelegate(m_pServiceReactions.get());
    if (m_Start.storeParent)
        m_pLocalStore->SetParentAnswer(m_Start.storeParent->first, m_Start.storeParent->second);
    FamilySharingPopupInterface::GetInstance()->SetHeadlessAnswer(
        m_Start.promptCancel ? FamilySharingPopupInterface::eAnswer::Cancel
                             : FamilySharingPopupInterface::eAnswer::Wait);
    m_pLocalStore->Init("");
    std::vector<SProductInfo> products;
    // Turns the game's product table into the store's list. A product is restorable exactly when
    // it is not consumable, so a subscription whose row is not consumable can be restored. The
    // local price and texts start empty.
    for (const SStoreProductInfo& row : GetStoreProducts())
        products.push_back({.m_ProductID = GetStoreProductName(row),
                            .m_PlatformProductID = row.m_PlatformProductID,
                            .m_DefaultPrice = row.m_DefaultPrice,
                            .m_LocalPrice = "",
                            .m_Title = "",
                            .m_Description = "",
                            .m_CurrencyCode = "",
                            .m_PriceDigits = "",
                            .m_Number = static_cast<int32_t>(row.m_Product),
                            .m_bConsumable = row.m_bConsumable,
                            .m_bSubscription = row.m_bSubscription,
                            .m_bRestorable = !row.m_bConsumable});
    m_pLocalStore->SetProductList(products);
    // The launcher's purchase, restore and promotion come after SetProductList, since the store
    // has to know a product before it can act on it.
    if (m_Start.storeBuy)
        m_pLocalStore->Purchase(m_Start.storeBuy->first, m_Start.storeBuy->second);
    if (m_Start.storeRestore)
        m_pLocalStore->RestorePurchases();
    if (!m_Start.storePromote.empty())
        m_pLocalStore->Promote(m_Start.storePromote);

    StartGameFileClient(m_pFileIO, m_pEventManager);
    // The news of the kept event list, whose pictures the file client fetches.
    m_pNewsFeed->RefreshEventNews();
    WMSKUSettings& settings = *WMSKUSettings::GetInstance();
    int32_t appID = WebApiAppId;
    int32_t skuID = WebApiSkuId;
    // The callback goes through m_pServiceReactions, which is why the reactions are made at the
    // top of this method. Its argument is not used: either value reports the settings as ready.
    settings.Init(m_pSystemPointers.get(), appID, skuID, GameSKUNames(m_version), "Assets",
                  [this](bool) { m_pServiceReactions->OnSettingsReady(); });
    if (!m_Start.settingsFile.empty())
        if (std::optional<json_spirit::mObject> local =
                ReadLocalSettingsFile(m_Start.settingsFile, m_pFileIO))
            settings.ApplyLocalSettings(*local);
    LogStartUpStep("store and settings");
}

void CSkyrallyGame::PreProcess()
{
    if (m_pSystemPointers)
        AdvanceGameClock();
}

// Copies the profile's debug time into the frame's time and moves the game clock on by this
// frame's step. The leading colons call the free function, which this method's name would
// otherwise hide.
void CSkyrallyGame::AdvanceGameClock()
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    GameTime& time = GetMutableGameTime();
    time.m_DebugTimeMS = profile.DebugTime;
    time.m_GameClockMS = ::AdvanceGameClock(profile.Timers, profile.m_bClockStarted, time.m_GameClockMS,
                                            time.deltaSeconds, profile.GetClock());
    // The free function above is told false only on the first call of a run. TravelTo reads the
    // same flag: before the first frame a jump goes to the OfflineTimer alone, afterwards to the
    // game clock too.
    profile.m_bClockStarted = true;
}

void CSkyrallyGame::TravelTo(int64_t nowMS)
{
    // Without a clock from the launcher, one is made at the first jump, starting at the present
    // instant. From 1,000,000 ms a travel to 1,060,000 ms then gives a jump of 60,000.
    if (!m_pTimeTravel)
        m_pTimeTravel = std::make_unique<CGameTimeTravel>(GetUTCTimeMS(), m_pHttpRequestManager,
                                                          m_Start.serverClockControl);
    const int64_t jump = m_pTimeTravel->TravelTo(nowMS);
    // Without the registry there is no profile whose timers could move, so only the device clock,
    // and a local server's, has jumped.
    if (!m_pSystemPointers)
        return;
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    JumpGameClock(profile.Timers, profile.m_bClockStarted, GetMutableGameTime().m_GameClockMS, jump,
                  profile.GetClock().IsServerTimeSynced());
}

void CSkyrallyGame::Process()
{
    // The driver's two calls enclose the frame: this one comes before input is handled, AfterFrame
    // once saves and purchases are done. While there is no registry the method returns early and
    // AfterFrame is not called.
    if (m_Start.driver)
        m_Start.driver->BeforeFrame(*this);
    if (m_pInput && m_pInput->ControllerButtonHasFlags(ControllerBackButton, 1))
        BackButtonPressed();
    CApp::Process();
    if (m_pMeasureOverlay && m_pInput)
    {
        m_MeasureDriver.Process(*m_pMeasureOverlay, *m_pInput);
        m_pMeasureOverlay->Draw(true);
    }
    if (!m_pSystemPointers)
        return;
    const float step = GetGameTime().deltaSeconds;
    // The retry gets whether settings have arrived, whether a network can be reached, and a timer
    // this class keeps from frame to frame.
    if (m_pServiceReactions)
        ProcessSettingsRetry(*WMSKUSettings::GetInstance(), m_pServiceReactions->m_bSettingsReceived,
                             GetReachability() != REACHABILITY_NONE, step, m_fSettingsRetryTimer);
    CSpecialsManager::GetInstance()->ProcessReloadWait();
    m_pCloudSave->Process(step);
    m_pGameCenter->Update(GetGameTime());
    C_GameMusicManager::GetInstance()->Update(step);
    m_pLocalStore->Process(step);
    CLocalMediationSdk::GetInstance().Process(step);
    // Comes after the store, the ads and the cloud save, so that events they queue in this frame
    // are delivered in it.
    m_pEventManager->ProcessQueuedEvents();
    PumpCoopMessages();
    ProcessCoopLink();
    ProcessEventGame();
    // The ad manager's timer, about once a second.
    m_fAdSeconds += step;
    if (m_fAdSeconds >= AdUpdateSeconds)
    {
        // Gets the time gathered rather than the last step, so a single frame of 1.5 seconds
        // counts in full. The remainder is not carried over, as the sum restarts at 0.
        m_pAdManager->Update(m_fAdSeconds);
        m_fAdSeconds = 0.0f;
    }
    CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    if (m_bSaveProfile)
    {
        // Cleared before the write, so that a request raised while saving is kept for the next
        // frame. Several requests within one frame lead to a single write.
        m_bSaveProfile = false;
        profile->InternalSave(m_pFileIO, true, true);
    }
    OpenLauncherPopupsOverMainMenu();
    // Saves deferred or failed while any screen is in front are retried here.
    profile->ProcessPendingSave(m_pFileIO);
    // Follows both saves above, so a purchase can be finished in the same frame as the write that
    // holds its grants.
    FinishSavedPurchases();
    if (m_Start.driver)
        m_Start.driver->AfterFrame(*this);
}

// Runs while a loading screen is open too: a co-op loading screen waits for the partner's word
// that it has loaded, which only this delivers.
void CSkyrallyGame::PumpCoopMessages()
{
    CLegacyNetworkQueue* queue = m_pLegacyNetworkQueue;
    if (!queue || !queue->IsConnected())
        return;
    CNetworkMessage message;
    // Empties the queue in one frame, so that messages do not pile up when several arrive between
    // two frames. Each goes on to the event manager.
    while (queue->Receive(message))
        NetworkMessageTranslator(m_pEventManager, message);
    double seconds = 0.0;
    // The latency window changes only when the queue has a sample to give.
    if (queue->GetLatencySample(seconds))
        CCoopLatencyWindow::GetInstance().AddLatencySample(seconds);
}

// A paid purchase leaves the store's queue only once a profile write holds what it granted.
void CSkyrallyGame::FinishSavedPurchases()
{
    // Called from Process, EnterBackground and the destructor, each time after a chance to write
    // the profile. While a grant is still unsaved nothing is finished, and a later call tries
    // again.
    if (m_pLocalStore && m_pServiceReactions && m_pServiceReactions->AreGrantsSaved())
        m_pLocalStore->FinishDeliveredPurchases();
}

void CSkyrallyGame::EnterBackground()
{
    C_GameMusicManager::GetInstance()->SuspendMusic();
    // The system may end a suspended application without notice.
    if (m_pSystemPointers)
    {
        // Writes straight away, without the wait that ProcessPendingSave may leave to later
        // frames, and has to come before the purchases are finished.
        m_pSystemPointers->m_pPlayerProfile->Flush(m_pFileIO);
        FinishSavedPurchases();
    }
    CApp::EnterBackground();
    if (m_pAdManager)
        m_pAdManager->AppEnteredBackground();
    // The device clock can be changed while the game is suspended, which would make a kept offset
    // to the server's time wrong. BecomeActive asks for a new one.
    WMManager::GetInstance()->ClearServerTimeSync();
}

void CSkyrallyGame::EnterForeground()
{
    C_GameMusicManager::GetInstance()->ResumeMusic();
    CApp::EnterForeground();
}

// A system prompt can take the active state away without sending the game to the background. This
// call then comes without EnterForeground, so the music is resumed here as well.
void CSkyrallyGame::BecomeActive()
{
    CApp::BecomeActive();
    C_GameMusicManager::GetInstance()->ResumeMusic();
    if (m_pAdManager)
        m_pAdManager->AppBecameActive();
    WMManager::GetInstance()->SyncServerTime(true);
}

// The warning is only logged; no asset is released in answer to it here.
void CSkyrallyGame::DidReceiveMemoryWarning()
{
    SKY_LOG("Memory Warning!");
}
