/*
 * Takes one game, solo or co-op, from the packet that describes it to its end: setup, restart,
 * resume, pause, drawing and teardown. Init copies the packet into m_Packet, readies sheets, skins
 * and transitions, then StartGame goes through RestartGame or ResumeGame, which share the same
 * spine of BuildGame, StartRounds and CreateHud. A null m_pMap after the build means that no game
 * came up, and the steps that follow it are skipped. m_bCanRestart decides which of the two paths
 * runs and whether a later restart does anything. Uninit undoes the setup in an order that lets
 * the last reports still read the game's objects. A lost game comes back through
 * CContinueAfterLossLoader, which resumes it or refunds the price.
 */
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/CoopMessageReactions.h"

#include "Analytics/JZAnalytics.h"
#include "Events/EventManager.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/GameSetupFactory.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Factories/Vocabulary/MapVocabulary.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/DailyQuestManager.h"
#include "Game/Managers/GameMusicManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/PuffetAbilityManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/SocialLeaderboard.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Puffets/Abilities/BossStunProjectile.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/CrucibleLanding.h"
#include "Game/Screens/Generic/Menu/PuffetHuntInfoScreen.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Particles/ParticleModifier.h"
#include "Graphics/Render/RenderSystem.h"
#include "Loc/Loc.h"
#include "Math/Transitions/Transitions.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Platform/ReplayKitInterface.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

using PARTICLES::CFadeWithGrav;
using PARTICLES::CParticleEmitter;
using PARTICLES::CSnowModifier;

namespace
{
// Sheets every game keeps loaded while it runs (the map's own sheet besides).
constexpr const char* GameSheets[] = {"InGame", "in_game_hud", "upgrade_icons", "upgrades_popup",
                                      "shared_sheet"};
constexpr const char* SparkleSheet = "shared_sheet";
constexpr const char* SparkleSprite = "sparkle_shared";
constexpr const char* HuntSheet = "puffethunt_sheet";
constexpr const char* BossEndSheets[] = {"boss_death", "boss_defeat"};
constexpr const char* BossLayoutFolder = "Assets/JSON/UILayout/";
// The analytics session of a game, and the board of the player's pops.
constexpr const char* SessionName = "Play";
constexpr const char* PopsBoardName = "ZLT5_Popped";
constexpr uint32_t TipGameStart = 4096;
constexpr uint32_t TipAgents = 128;
// The target volume while the game is halted; RestoreMusicVolume and Start set it back to 1.
constexpr float PausedMusicLevel = 0.25f;
constexpr uint32_t SideOverlayText = 269;
constexpr int32_t ContinueLives = 100;
constexpr double ContinueCash = 5000.0;

// The sheets one boss type needs on top of the shared BossEndSheets. A type without an entry gets
// just the shared ones.
struct SBossLook
{
    uint32_t Type;
    std::vector<const char*> Sheets;
};

const std::vector<SBossLook>& BossLooks()
{
    // A function-local static is built on the first call and kept, so the returned reference stays
    // valid for callers that iterate over it.
    static const std::vector<SBossLook> looks = {
        {PuffetType::Vedezidozav, {"vedezidozav_sheet"}},
        {PuffetType::Vurizodivuzido, {"vurizodivuzido_sheet", "vurizodivuzido_fireball_sheet"}},
        {PuffetType::Vortex, {"vortex_sheet"}},
        {PuffetType::Raruzerizev, {"raruzerizev_sheet"}},
    };
    return looks;
}

bool IsTypeOf(int32_t value, int32_t type)
{
    return value == type;
}
} // namespace

CGameScreen::CGameScreen(CGameSystemPointers* pointers) : CPuffetsBaseScreen(ScreenName, pointers)
{
    m_pPlayerProfile = pointers ? pointers->m_pPlayerProfile : nullptr;
}

CGameScreen::~CGameScreen() = default;

// The order matters up to StartGame: a new game runs RestartGame, which restarts the sparkle
// transition and may start the snow, so the transition and the modifiers have to exist by then.
// What follows StartGame reads the map or the game profile and so waits for the map check.
void CGameScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    m_pSystemPointers->m_pGameScreen = this;
    if (CSocialLeaderboard* scores = m_pSystemPointers->m_pSocialLeaderboard)
    {
        scores->ClearCachedScores();
        scores->SetEnabled(false);
    }
    // The cast also gives null when data itself is null, so both a missing packet and one of
    // another type leave m_Packet at its defaults.
    if (const auto* packet = dynamic_cast<const SGameScreenPacket*>(data))
        m_Packet = *packet;
    else
        SKY_LOG("The game screen was opened without a game packet; a default game starts");
    m_bCoopGame = m_Packet.isCoop;
    m_CoopGameKey = m_Packet.privateGameType;
    SetNetworkEventsEnabled(m_bCoopGame);
    // A new game may restart at once, which sends StartGame to RestartGame; a saved one has to go
    // through ResumeGame first.
    m_bCanRestart = m_Packet.isNewGame;
    AddGameAssets();
    CreateSkins();
    if (m_Packet.HasPuffetHunt())
        CreateHuntTransitions();
    m_iSparkleTransition = m_pTransitions->AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 1.0f, 1.0f);
    ResetSparkleTimer();
    m_pSparkleSprite = m_pTextureManager->GetSpriteInfoPtr(SparkleSheet, SparkleSprite);
    m_pFadeWithGrav =
        std::make_unique<CFadeWithGrav>(CVec2(0.0f, static_cast<float>(CScreenInfo::GetInstance()->height)));
    m_pFadeWithGrav2 = std::make_unique<CFadeWithGrav>(CVec2(0.0f, 0.0f));
    m_pSnowModifier =
        std::make_unique<CSnowModifier>(CSnowModifier::SSettings{}, CParticleEmitter::DefaultSeed);

    // Without a map the rest of Init is left out: no overlay, no reactions, no quests and no start
    // analytics. Uninit tests m_pMap in the same way before it sends the end.
    StartGame();
    if (!m_pMap)
        return;
    CreateSideOverlay();
    SubscribeReactions(m_pEventManager);
    if (CDailyQuestManager* quests = m_pSystemPointers->m_pDailyQuestManager)
        quests->SubscribeQuestsToGameEvents(m_Packet.gameMode);
    // Towers the player's rank has reached are announced before the first round: a new player
    // starts with them rather than after the first round's end.
    if (m_pSystemPointers->m_pTowerFactory && m_pPlayerProfile)
        m_pSystemPointers->m_pTowerFactory->CheckTowerUnlocks(
            static_cast<uint64_t>(std::max(m_pPlayerProfile->Rank, 0)));
    if (IsTypeOf(m_Packet.gameType, BossGame))
        CreateBossCompounds();
    m_pEventManager->SendEvent(new CTipPopupEvent(TipGameStart));
    if (m_Packet.gameMode != CGameProfile::Sandbox && m_pGameProfile->HasAgentInInventory())
        m_pEventManager->SendEvent(new CTipPopupEvent(TipAgents));
    if (m_bCoopGame)
        QueuePopup(std::make_unique<CPopupEvent>(CPopupEvent::CoopWelcome));
    // A new hunt game explains the hunt first, until the player turns the explanation off.
    if (m_Packet.isNewGame && m_Packet.HasPuffetHunt() && m_pPlayerProfile &&
        !m_pPlayerProfile->HasViewedScreenHelp(CPuffetHuntInfoScreen::HelpId))
        QueuePopup(std::make_unique<CPopupEvent>(CPopupEvent::PuffetHuntInfo));
    SendStartAnalytics();
    SetRecordingMetadata();
    // The game counts as not ready until IsReadyToReveal sets this flag, which in co-op waits for
    // the partner.
    m_pGameProfile->m_Ready = false;
    m_pGameProfile->AddMoney(0.0);
    if (m_pPlayerProfile)
        m_pPlayerProfile->InternalSave(m_pFileIO, true, false);
}

std::map<std::string, std::string> CGameScreen::TrackAnalyticsParameters() const
{
    // GameKindName may give null for a type it has no name for, and a std::string cannot be made
    // from null, so an empty string takes its place.
    const char* gameType = GameKindName(GameTypeNames, m_Packet.gameType);
    return {{"Rank", std::to_string(m_pPlayerProfile ? m_pPlayerProfile->Rank : 0)},
            {"Map", m_Packet.mapName},
            {"Game Type", gameType ? gameType : ""}};
}

// What a recording of this game is kept with.
void CGameScreen::SetRecordingMetadata() const
{
    CReplayKitInterface* recorder = m_pSystemPointers->m_pScreenRecorder;
    if (!recorder || !recorder->IsAvailable())
        return;
    // The packet's map id stands in when the track is not listed, has no name text, or there is no
    // text table to look it up in.
    std::string map = m_Packet.mapName;
    if (const CTrackList* tracks = m_pSystemPointers->m_pTrackList)
        for (const auto& [id, track] : tracks->Tracks)
            if (id == m_Packet.mapName && !track.NameLocID.empty() && m_pLoc)
                map = m_pLoc->GetText(track.NameLocID);
    const char* gameType = GameKindName(GameTypeNames, m_Packet.gameType);
    std::map<std::string, std::string> metadata{{"map", map}, {"gameMode", gameType ? gameType : ""}};
    if (m_Packet.gameType == StandardGame)
        if (const char* difficulty = GameKindName(GameDifficultyNames, m_Packet.difficulty))
            metadata["difficulty"] = difficulty;
    if (!m_Packet.missionLocId.empty() && m_pLoc)
        metadata["missionName"] = m_pLoc->GetText(m_Packet.missionLocId);
    recorder->SetMetadata(metadata);
}

// The game's session opens with the track's options; "starttrack" says the same.
void CGameScreen::SendStartAnalytics() const
{
    auto yesNo = [](bool on) { return std::string(on ? "Yes" : "No"); };
    const char* difficulty = GameKindName(GameDifficultyNames, m_Packet.difficulty);
    std::map<std::string, std::string> parameters = TrackAnalyticsParameters();
    // insert leaves keys that are already there as they are, so the rank, map and game type from
    // TrackAnalyticsParameters could not be overwritten by an entry of the same name here.
    parameters.insert({{"Difficulty", difficulty ? difficulty : ""},
                       {"FastTrackEnabled", yesNo(m_Packet.fastTrackEnabled)},
                       {"ReverseTrackEnabled", yesNo(m_Packet.reverseEnabled)},
                       {"ClassicModeEnabled", yesNo(m_Packet.classicEnabled)},
                       {"Playing Coop", yesNo(m_bCoopGame)},
                       {"MasteryEnabled", yesNo(m_Packet.masteryEnabled)},
                       {"MasteryLevel", std::to_string(m_Packet.masteryLevel)}});
    JZAnalytics::GetInstance()->GameSessionStarted(SessionName, parameters);
    SendAnalytics("starttrack", parameters);
    SendOfferStartAnalytics(difficulty ? difficulty : "");
}

// A game under a valid preferred-zedezo or zedezo-team offer says so.
void CGameScreen::SendOfferStartAnalytics(const std::string& difficulty) const
{
    const std::string coop = m_bCoopGame ? "1" : "0";
    const CPreferredZedezoInfo& preferred = *m_pGameProfile->GetPreferredZedezoInfo();
    if (preferred.IsValid())
        SendAnalytics("PrefZedezoStart", {{"EventID", preferred.eventID},
                                          {"EventCycle", std::to_string(preferred.cycle)},
                                          {"Coop", coop},
                                          {"Difficulty", difficulty}});
    const CZedezoTeamInfo& team = *m_pGameProfile->GetZedezoTeamInfo();
    if (team.IsValid())
        SendAnalytics("ChallengeZedezoStart", {{"EventID", team.eventID},
                                               {"EventCycle", std::to_string(team.cycle)},
                                               {"Coop", coop},
                                               {"Difficulty", difficulty}});
}

// The session closes, and "endtrack" adds the round reached.
void CGameScreen::SendEndAnalytics() const
{
    // The same three base values as at the start are sent at the end. The round is added to a
    // copy, so the session's own end goes out without it.
    const std::map<std::string, std::string> parameters = TrackAnalyticsParameters();
    JZAnalytics::GetInstance()->GameSessionEnded(SessionName, parameters);
    std::map<std::string, std::string> end = parameters;
    end["Round"] = std::to_string(m_pGameProfile ? m_pGameProfile->m_CurrentRound : 0);
    SendAnalytics("endtrack", end);
}

// RestartGame returns at once unless m_bCanRestart is set, so the flag must still be true when a
// new odyssey or invasion game starts here and may be cleared only afterwards. From then on
// StartLoading has no effect in those two types. A resumed game of another type gains the right to
// restart once it is up.
void CGameScreen::StartGame()
{
    if (m_bCanRestart)
    {
        RestartGame();
    }
    else
    {
        ResumeGame();
        m_bCanRestart = true;
    }
    if (IsTypeOf(m_Packet.gameType, OdysseyGame) || IsTypeOf(m_Packet.gameType, PuffetvasionGame))
        m_bCanRestart = false;
}

void CGameScreen::AddGameAssets()
{
    StartUsingAsset(CAssetBag::Texture, m_Packet.mapName);
    for (const char* sheet : GameSheets)
        StartUsingAsset(CAssetBag::Texture, sheet);
    StartUsingAsset(CAssetBag::Font, OverlayFontName);
    if (IsTypeOf(m_Packet.gameType, BossGame))
    {
        // The boss type is kept for the whole game; the loops below load the sheets of the
        // matching look and then the ones for a boss's end.
        m_uBossType = static_cast<uint32_t>(m_Packet.bossType);
        for (const SBossLook& look : BossLooks())
            if (look.Type == m_uBossType)
                for (const char* sheet : look.Sheets)
                    StartUsingAsset(CAssetBag::Texture, sheet);
        for (const char* sheet : BossEndSheets)
            StartUsingAsset(CAssetBag::Texture, sheet);
    }
    if (m_Packet.HasPuffetHunt())
        StartUsingAsset(CAssetBag::Texture, HuntSheet);
}

// Each player's weapon factory and the tower factory take that player's combined skin.
void CGameScreen::CreateSkins()
{
    // The second co-op player needs a weapon factory of their own because a projectile skin is set
    // on the factory as a whole. It shares the first one's info store. The registry holds a plain
    // pointer while this screen owns the object, and it is made only when the slot is empty, so
    // Uninit empties the slot only if this screen filled it.
    std::array<CWeaponFactory*, 2>& factories = m_pSystemPointers->m_pWeaponFactory;
    if (m_bCoopGame && factories[0] && !factories[1])
    {
        m_pSecondWeaponFactory = std::make_unique<CWeaponFactory>(factories[0]->GetInfoStore());
        m_pSecondWeaponFactory->AssignServices(m_pSystemPointers, m_pTextureManager, m_pFileIO);
        factories[1] = m_pSecondWeaponFactory.get();
    }
    ApplySkins();
}

void CGameScreen::ApplySkins()
{
    // A solo game touches player 0 alone. A player without skin data is passed over and keeps the
    // factories as they are.
    const uint32_t players = m_bCoopGame ? 2 : 1;
    for (uint32_t player = 0; player < players; ++player)
    {
        m_pSkinData[player] = GetSkinData(player);
        if (!m_pSkinData[player])
            continue;
        if (CWeaponFactory* weapons = m_pSystemPointers->m_pWeaponFactory[player])
            weapons->SetProjectileSkin(*m_pSkinData[player]);
        if (m_pSystemPointers->m_pTowerFactory)
            m_pSystemPointers->m_pTowerFactory->ApplyTowerSkin(*m_pSkinData[player], player);
    }
}

void CGameScreen::DropSkins()
{
    // Goes over both slots whatever the kind of game, and must run while the second factory still
    // exists; Uninit therefore calls it before it destroys that factory.
    for (CWeaponFactory* weapons : m_pSystemPointers->m_pWeaponFactory)
        if (weapons)
            weapons->ClearProjectileSkin();
    if (m_pSystemPointers->m_pTowerFactory)
        m_pSystemPointers->m_pTowerFactory->RestoreTowerSkins();
}

// The awarded agent's flight to the HUD and its pulse, both waiting for the award.
void CGameScreen::CreateHuntTransitions()
{
    // Both run for 2 seconds in step. The move holds at 0 for 1.0 s, then goes to 1 in another 1.0
    // s. The scale holds at 1 for 0.7 s and grows to 1.6 by 1.0 s, just as the flight begins; it
    // is back at 1 by 1.6 s, at 0.7 by 1.9 s and ends at 0.5 at 2.0 s. Changing one duration alone
    // breaks that match.
    CTransitions& transitions = *m_pTransitions;
    m_iAgentMoveTransition = transitions.AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 0.0f, 0.0f);
    transitions.AddStep(m_iAgentMoveTransition, TRANSITION_LINEAR, 0.0f, 0.0f, 1.0f);
    transitions.AddStep(m_iAgentMoveTransition, TRANSITION_QUAD_IN_OUT, 0.0f, 1.0f, 1.0f);
    transitions.PauseTransition(m_iAgentMoveTransition);
    m_iAgentScaleTransition = transitions.AddTransition(TRANSITION_LINEAR, 0, true, 1.0f, 1.0f, 0.7f);
    transitions.AddStep(m_iAgentScaleTransition, TRANSITION_QUAD_IN_OUT, 1.0f, 1.6f, 0.3f);
    transitions.AddStep(m_iAgentScaleTransition, TRANSITION_QUAD_IN_OUT, 1.6f, 1.0f, 0.6f);
    transitions.AddStep(m_iAgentScaleTransition, TRANSITION_QUAD_IN_OUT, 1.0f, 0.7f, 0.3f);
    transitions.AddStep(m_iAgentScaleTransition, TRANSITION_QUAD_IN_OUT, 0.7f, 0.5f, 0.1f);
    transitions.PauseTransition(m_iAgentScaleTransition);
    m_bGoldenHuntActive = true;
}

// Between 1 and 2 seconds to the next sparkle, waiting until the game asks for sparkles.
void CGameScreen::ResetSparkleTimer()
{
    m_pTransitions->RestartTransition(m_iSparkleTransition, TRANSITION_LINEAR, 0, true, 0.0f, 1.0f,
                                      1.0f + m_CosmeticRandom.NextUnit());
    m_pTransitions->PauseTransition(m_iSparkleTransition);
}

// Covers the partner's half of the play area; shown only in co-op games.
void CGameScreen::CreateSideOverlay()
{
    // The quad is half the area's width and half its height, centred vertically. For an area of 0
    // to 1000 by 0 to 600 it measures 500 by 300 and starts at y 150; player 0 gets it at x 500
    // and the other player at x 0. Without a map the area is a default one.
    const SPlayArea area = m_pMap ? m_pMap->GetLoadedPlayArea() : SPlayArea{};
    const float width = (area.MaxX - area.MinX) * 0.5f;
    const float height = (area.MaxY - area.MinY) * 0.5f;
    const float left = m_Packet.localPlayerIndex != 0 ? area.MinX : area.MaxX - width;
    m_pSideOverlay = std::make_unique<CColouredQuad>(
        left, area.MinY + (area.MaxY - area.MinY - height) * 0.5f, width, height);
    // Starts fully transparent, so creating the overlay shows nothing yet.
    m_pSideOverlay->SetAlpha(static_cast<uint8_t>(0), CColouredQuad::AllCorners);
    std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(OverlayFontName) : nullptr;
    if (!font)
        return;
    auto text = std::make_unique<CTextObject>(CVec2(width * 0.5f, height * 0.5f), font,
                                              m_pLoc ? m_pLoc->GetText(SideOverlayText) : std::string());
    // A plain pointer is kept for later use while release hands the text to the quad's tree.
    // DeleteOwnedObjects clears this pointer before it destroys the children.
    m_pSideOverlayText = text.get();
    m_pSideOverlay->AddChild(text.release());
}

// Events and quests are cut off first, so none reaches a game that is being taken apart. Skins go
// before the second weapon factory, and the end analytics and the pops score go before
// DeleteOwnedObjects, since they read the game profile and test the map that it deletes.
void CGameScreen::Uninit()
{
    SubscribeReactions(nullptr);
    if (CDailyQuestManager* quests = m_pSystemPointers->m_pDailyQuestManager)
        quests->UnsubscribeQuestsFromGameEvents();
    DropSkins();
    m_pSkinData = {};
    if (m_pSecondWeaponFactory)
    {
        m_pSystemPointers->m_pWeaponFactory[1] = nullptr;
        m_pSecondWeaponFactory.reset();
    }
    C_GameMusicManager::GetInstance()->ResumeMusic();
    if (CReplayKitInterface* recorder = m_pSystemPointers->m_pScreenRecorder)
        recorder->GameEnded();
    // Only a game that started sends its end.
    if (m_pMap)
        SendEndAnalytics();
    // The player's pops for their board, with the profile's count as the game leaves it.
    if (m_pMap && m_pPlayerProfile)
        ReportScore(PopsBoardName, static_cast<int64_t>(m_pPlayerProfile->TotalPuffetsPopped));
    CPuffetsBaseScreen::Uninit();
    m_pSystemPointers->ResetGameObjects();
    if (m_iSparkleTransition >= 0)
        m_pTransitions->DeleteTransition(m_iSparkleTransition);
    m_iSparkleTransition = -1;
    FlushAndReloadPlayerProfile();
    DeleteOwnedObjects();
    C_GameMusicManager::GetInstance()->PlayMusic(C_GameMusicManager::MenuTrack);
    C_GameMusicManager::GetInstance()->m_fTargetVolume = 1.0f;
    C_GameSFXManager::GetInstance()->LoadSounds(eSoundSet::Menu, true);
    CloseCoopConnection();
    EndCoopMatch();
    // Clears the registry entry only if it still names this screen, so a game screen that has
    // registered itself since is not wiped out.
    if (m_pSystemPointers->m_pGameScreen == this)
        m_pSystemPointers->m_pGameScreen = nullptr;
}

void CGameScreen::FlushAndReloadPlayerProfile()
{
    if (!m_pPlayerProfile)
        return;
    // The profile is read back only after a successful write. Loading after a failed one could
    // replace the progress held in memory with whatever the file had before.
    if (m_pPlayerProfile->Flush(m_pFileIO))
        m_pPlayerProfile->Load(m_pFileIO, false);
    else
        SKY_LOG("The profile could not be written as the game closed; it stays as it is in memory");
}

// Each registry pointer to an object owned here is set to null along with the object, so nothing
// else finds a deleted map, rules or profile through it. Cleared pointers and ids make a second
// call harmless.
void CGameScreen::DeleteOwnedObjects()
{
    m_pHudBorder.reset();
    m_pMap.reset();
    m_pSystemPointers->m_pMap = nullptr;
    m_pSystemPointers->m_pGameRules = nullptr;
    m_pGameRules.reset();
    m_pGameSetup.reset();
    m_pSystemPointers->m_pGameProfile = nullptr;
    m_pGameProfile.reset();
    m_pCrucibleLanding.reset();
    m_pDummyTower.reset();
    m_SparkleEmitters.clear();
    m_Effects.clear();
    m_pFadeWithGrav.reset();
    m_pFadeWithGrav2.reset();
    m_pSnowModifier.reset();
    m_pSideOverlayText = nullptr;
    // The text is the quad's child: the tree deletes it.
    if (m_pSideOverlay)
        m_pSideOverlay->DestroyChildren();
    m_pSideOverlay.reset();
    m_pBossIntroCover.reset();
    m_pBossIntro.reset();
    m_pBossCompound.reset();
    m_pBossPopIn.reset();
    m_pBossEffect.reset();
    m_pGoldenPuffetEffect.reset();
    m_StunProjectiles.clear();
    // These ids are created only for a game with a hunt, hence the test; -1 marks a transition as
    // gone so that it is not deleted twice.
    for (int32_t* transition : {&m_iAgentMoveTransition, &m_iAgentScaleTransition})
    {
        if (*transition >= 0)
            m_pTransitions->DeleteTransition(*transition);
        *transition = -1;
    }
}

void CGameScreen::Start()
{
    CPuffetsBaseScreen::Start();
    C_GameMusicManager::GetInstance()->m_fTargetVolume = 1.0f;
}

void CGameScreen::Pause(bool openPauseScreen)
{
    // A game that is already halted stays as it is, so a second call opens no second pause screen
    // and leaves the music level alone.
    if (m_bHalted)
        return;
    if (openPauseScreen)
    {
        // The pause screen is the HUD's: the game halts only once it shows, so a game whose
        // pause screen cannot be made goes on rather than stopping for good.
        auto* hud = dynamic_cast<CGameHudScreen_Base*>(GetHud());
        if (!hud || !hud->OpenPausePopup())
        {
            SKY_LOG("No pause screen could be opened; the game goes on");
            return;
        }
    }
    // Reached either with the pause screen open or, when openPauseScreen is false, directly: the
    // game then halts with no popup from here.
    m_bHalted = true;
    C_GameMusicManager::GetInstance()->m_fTargetVolume = PausedMusicLevel;
}

// The counterpart of Pause: besides the volume it lifts the halt, so calling it for the music
// alone would also let the game run on.
void CGameScreen::RestoreMusicVolume()
{
    m_bHalted = false;
    C_GameMusicManager::GetInstance()->m_fTargetVolume = 1.0f;
}

void CGameScreen::BackButtonPressed()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const bool smallPhone = screen.tablet == 0 && !IsWidePhoneLayout(screen);
    // Only on small phones do the tower and ability panels take the back button. On tablets and
    // wide phones the same panels may be open and back still pauses the game. Popups and the
    // upgrade and placement screens take it on every device, through the base class.
    const bool panelTakesIt = smallPhone && (FindChildScreen("TowerSelectionScreen") ||
                                             FindChildScreen("AbilitiesSelectionScreen"));
    if (!panelTakesIt && !IsInGamePopupOpen() && !FindChildScreen("TowerUpgradeScreen") &&
        !FindChildScreen("TowerPlacementScreen"))
    {
        Pause(true);
        return;
    }
    CPuffetsBaseScreen::BackButtonPressed();
}

void CGameScreen::AppEnteredBackground()
{
    // An open popup keeps this from putting a pause screen on top of it.
    CPuffetsBaseScreen::AppEnteredBackground();
    if (!IsInGamePopupOpen())
        Pause(true);
    // The partner cannot wait for a game the system may end: the co-op game ends here.
    if (m_bCoopGame)
    {
        CloseCoopConnection();
        ReportDisconnect();
    }
}

// Definitions made stale by the meta-game are rebuilt once no caching run reads them.
bool CGameScreen::IsLoadFinished()
{
    // While weapons are being cached the answer is false, so the rebuild waits for a later call.
    // The stale flag is cleared after the rebuild, which makes it happen once per change. Without
    // a tower factory there is nothing to wait for.
    CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    if (!towers)
        return true;
    if (towers->IsCachingWeapons())
        return false;
    if (towers->DefinitionsStale)
    {
        towers->RebuildCache();
        towers->DefinitionsStale = false;
    }
    return true;
}

bool CGameScreen::IsReadyToReveal()
{
    // The partner waits for this side's word as this side waits for the partner's.
    if (m_bCoopGame)
        SendNetworkEvent(SOpponentLoaded{});
    const bool ready = !m_bCoopGame || m_bOpponentLoaded;
    if (m_pGameProfile)
        m_pGameProfile->m_Ready = ready;
    return ready;
}

void CGameScreen::StartLoading()
{
    // Loading this screen again means playing the same packet from the start, and does nothing
    // while m_bCanRestart is false.
    RestartGame();
}

bool CGameScreen::CanSaveGame() const
{
    return m_pGameProfile && m_pGameProfile->CanSave();
}

void CGameScreen::SaveGameProgress()
{
    if (CanSaveGame())
        m_pGameProfile->Save();
}

SPlayArea CGameScreen::GetPlayAreaBounds(int32_t side) const
{
    SPlayArea area = m_pMap ? m_pMap->GetLoadedPlayArea() : SPlayArea{};
    if (!m_bCoopGame)
        return area;
    // In co-op, side 0 keeps the half with the lower x and any other side gets the upper one: for
    // 0 to 1000, side 0 gets 0 to 500 and side 1 gets 500 to 1000. The conditional picks which
    // edge is assigned. In a solo game the side is ignored.
    const float middle = (area.MinX + area.MaxX) * 0.5f;
    (side == 0 ? area.MaxX : area.MinX) = middle;
    return area;
}

void CGameScreen::RestartGame()
{
    if (!m_bCanRestart)
        return;
    // Once the golden puffet has appeared, a restarted game gets a changed hunt type and no hunt
    // round. This has to come before ResetBossAndHunt, which clears the spawned flag, and dropping
    // m_bGoldenHuntActive makes it happen once.
    if (m_bGoldenHuntActive && m_bGoldenPuffetSpawned)
    {
        m_Packet.puffetHuntType = 1;
        m_Packet.puffetHuntRound = -1;
        m_bGoldenHuntActive = false;
    }
    ResetBossAndHunt();
    KillHud();
    m_fGameSpeed = 1.0f;
    m_pEventManager->SendEvent(new CFastForwardUpdated(false));
    // A solo standard game outside sandbox deletes its save here, while the types and modes listed
    // keep theirs. The test reads m_SaveRefused from the profile of the game being left, so it
    // must come before BuildGame; on the very first start there is no profile and that clause is
    // false.
    const bool keepsSave =
        IsTypeOf(m_Packet.gameType, OdysseyGame) || IsTypeOf(m_Packet.gameType, BossGame) ||
        IsTypeOf(m_Packet.gameType, TheCrucibleGame) || IsTypeOf(m_Packet.gameType, MixNMatchGame) ||
        m_Packet.gameMode == CGameProfile::Sandbox || m_Packet.isCoop ||
        // The save there is not this game's: it could not be read when the game began.
        (m_pGameProfile && m_pGameProfile->m_SaveRefused);
    if (!keepsSave)
        CGameProfile::DeleteSave(m_pFileIO, m_Packet.gameType);
    m_pSystemPointers->m_pRoundManager->SetRoundRunning(false);
    m_pSystemPointers->ResetGameObjects();
    // The two co-op sides start counting tower ids from different values, 0 for player 0 and
    // CoopSideOneLastTowerId for the other. It is set before the build, so no tower of the new
    // game is numbered from the old count.
    if (m_Packet.isCoop)
        SetLastTowerId(m_Packet.localPlayerIndex == 0 ? 0 : CoopSideOneLastTowerId);
    if (m_pCoopReactions)
        m_pCoopReactions->ForgetHeldHostRound();
    BuildGame(false);
    if (!m_pMap)
        return;
    // Adds the starting cash to itself, so 650 becomes 1300. ResumeGame has no such step, as a
    // saved game would otherwise be doubled again at each resume.
    if (OwnsDoubleCash())
        m_pGameProfile->AddMoney(m_pGameProfile->m_Cash);
    StartRounds(m_bLoadedFromSave);
    CreateHud(m_Packet);
    m_bHalted = false;
    m_bGameOver = false;
    m_pGameProfile->m_Finished = false;
    m_Effects.clear();
    m_SparkleEmitters.clear();
    ResetSparkleTimer();
    // Clears the lowest bit alone: flags of 5 become 4, and the other bits outlive the restart.
    m_uSparkleFlags &= ~1u;
    ClearBossObjects();
    if (m_pMap->GetEffects() & MapEffect::Snowfall)
        StartSnow();
}

// Takes the same path as RestartGame but asks BuildGame for the saved game. It deletes no save,
// doubles no cash and leaves the boss and hunt state alone, and it does not look at m_bCanRestart.
void CGameScreen::ResumeGame()
{
    KillHud();
    m_pSystemPointers->ResetGameObjects();
    BuildGame(true);
    if (!m_pMap)
        return;
    StartRounds(true);
    CreateHud(m_Packet);
    m_bHalted = false;
    m_bGameOver = false;
    m_pGameProfile->m_Finished = false;
    if (m_pMap->GetEffects() & MapEffect::Snowfall)
        StartSnow();
}

bool CGameScreen::ContinueAfterLoss()
{
    ResumeGame();
    // A game started afresh gets no continue's gifts.
    if (!m_pGameProfile || !m_bLoadedFromSave)
        return false;
    // Lives are added in any odyssey, and elsewhere unless the difficulty is ZarodazezeDifficulty;
    // a game of that difficulty outside the odyssey gets the cash only. With 1 life left, the
    // player goes on with 101.
    if (IsTypeOf(m_Packet.gameType, OdysseyGame) || m_Packet.difficulty != ZarodazezeDifficulty)
        m_pGameProfile->m_Health += ContinueLives;
    m_pGameProfile->AddMoney(ContinueCash);
    return true;
}

ITransitionLoader& CGameScreen::PrepareContinueAfterLoss(uint32_t refund)
{
    // To be called before the loader starts, since it stores what to refund. The returned loader
    // is a member of this screen and lives no longer than it does.
    m_ContinueLoader.Prepare(refund);
    return m_ContinueLoader;
}

void CContinueAfterLossLoader::Prepare(uint32_t refund)
{
    m_Refund = refund;
    // The same loader serves every continue of this game, so the result of an earlier one must not
    // count as finished.
    m_bDone = false;
}

void CContinueAfterLossLoader::StartLoading()
{
    if (!m_Game.ContinueAfterLoss())
    {
        // The save could not be read after all: the continue bought nothing.
        CGameSystemPointers* pointers = m_Game.GetSystemPointers();
        // Refunds exactly the sum given to Prepare and saves the profile right away. Without a
        // profile there is nobody to credit and only the log line remains.
        if (CPlayerProfileV1* profile = pointers ? pointers->m_pPlayerProfile : nullptr)
        {
            profile->RefundZedezoMoney(m_Refund);
            profile->InternalSave(pointers->m_pFileIO, false, false);
        }
        SKY_LOG("The lost game could not be resumed; %u zedezo money refunded", m_Refund);
    }
    // Set after a failure as well, or IsLoadFinished would stay false and the loading would never
    // end.
    m_bDone = true;
}

bool CContinueAfterLossLoader::IsLoadFinished()
{
    return m_bDone && m_Game.IsLoadFinished();
}

void CGameScreen::ResetBossAndHunt()
{
    m_pBossPuffet = nullptr;
    m_fBossIntroTimer = BossIntroSeconds;
    m_fBossOutroTimer = BossOutroSeconds;
    m_bBossEffectOnTop = m_bBossCuePlayed = m_bBossSpawned = m_bBossSpawnQueued = false;
    m_pGoldenPuffet = nullptr;
    m_bGoldenPuffetPopped = false;
    m_bGoldenPuffetSpawned = false;
    m_fGoldenPuffetTimer = GoldenPuffetDelaySeconds;
    // -1 stands for no round and no tower count seen yet, a value that no real count takes.
    m_iOpponentRound = -1;
    m_iLastTowerCount = -1;
    m_bBossGame = IsTypeOf(m_Packet.gameType, BossGame);
    m_bBossDefeated = false;
}

void CGameScreen::KillHud()
{
    // The lookup mark is cleared even when there was no HUD, so that the one created next is
    // searched for afresh.
    if (CBaseScreen* hud = GetHud())
        KillScreen(hud);
    m_bHudLookedUp = false;
}

void CGameScreen::Draw()
{
    // The border does not depend on the map and is drawn even when there is none.
    if (m_pHudBorder)
        m_pHudBorder->Draw(true);
    if (!m_pMap)
        return;
    CGameSystemPointers& registry = *m_pSystemPointers;
    CPuffetManager& puffets = *registry.m_pPuffetManager;
    CWeaponTaskManager& tasks = *registry.m_pWeaponTaskManager;
    const SPlayArea area = m_pMap->GetLoadedPlayArea();
    const float height = static_cast<float>(CScreenInfo::GetInstance()->height);
    // Limits a draw to the play area's width over the full screen height, so puffets beyond the
    // left and right edges do not show. Each push is paired with its pop here, which is why
    // clipped draws go through this helper.
    const auto clipped = [&](const auto& draw)
    {
        RenderSystem::PushScissor(area.MinX, 0.0f, area.MaxX - area.MinX, height);
        draw();
        RenderSystem::PopScissor();
    };
    // What is drawn later covers what came before, so the order of these calls is the depth of the
    // scene. Map prop layers alternate with puffet layers, and the towers stand between weapon
    // task layers 1 and 2. Puffet layer 1 is the one layer drawn without clipping.
    m_pMap->DrawPropLayers1And16();
    // The boss effect is drawn at one of two depths, here under the puffets or near the end over
    // nearly everything. The two tests are opposites, so it appears once per frame.
    if (m_pBossEffect && !m_bBossEffectOnTop)
        m_pBossEffect->Draw(true);
    clipped([&] { puffets.DrawLayers(8); });
    m_pMap->DrawPropLayer2();
    puffets.DrawLayers(1);
    m_pMap->DrawPropLayer4();
    clipped([&] { puffets.DrawLayers(2); });
    tasks.DrawLayer(1);
    registry.m_pTowerManager->Draw();
    tasks.DrawLayer(2);
    m_pMap->DrawPropLayer8();
    registry.m_pPuffetAbilities->DrawEffects();
    if (m_pBossIntro)
        m_pBossIntro->Draw(true);
    registry.m_pPuffetAbilities->Draw();
    clipped(
        [&]
        {
            puffets.DrawLayers(4);
            puffets.DrawPopEffects();
        });
    if (registry.m_pAircraftManager)
        registry.m_pAircraftManager->Draw();
    // The layer argument is a bit mask: 4 | 8 is 12 and draws both layers in one call, above the
    // aircraft.
    tasks.DrawLayer(4 | 8);
    for (const std::unique_ptr<CCompoundSprite>& effect : m_Effects)
        effect->Draw(true);
    for (const std::unique_ptr<CParticleEmitter>& emitter : m_SparkleEmitters)
        emitter->Draw();
    if (m_bCoopGame && m_pSideOverlay)
        m_pSideOverlay->Draw(true);
    // Drawn in list order, so the intro cover hides the boss compound and the pop-in lies over
    // both; those that do not exist are skipped.
    for (CCompoundSprite* boss : {m_pBossCompound.get(), m_pBossIntroCover.get(), m_pBossPopIn.get()})
        if (boss)
            boss->Draw(true);
    if (m_pBossEffect && m_bBossEffectOnTop)
        m_pBossEffect->Draw(true);
    for (const std::unique_ptr<CBossStunProjectile>& projectile : m_StunProjectiles)
        projectile->Draw(true);
    if (m_pGoldenPuffetEffect)
        m_pGoldenPuffetEffect->Draw(true);
    if (m_pAgentIcon)
        m_pAgentIcon->Draw(true);
}
