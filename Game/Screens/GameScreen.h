#pragma once

#include "Events/Observer.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Events/RewardEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Events/WeaponEvents.h"
#include "Game/Objects/Puffets/Abilities/BossEmitters.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Math/RandomNumberGenerator.h"
#include "Math/Vec2.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CCrucibleLanding;
class CBaseButton;
class CBossStunProjectile;
class CCoopMessageReactions;
class CGameScreen;
class CScreenInfo;
class CWeaponFactory;
class CBaseTower;
class CColouredQuad;
class CCompoundSprite;
class CGameProfile;
class CGameRules;
class CMap;
class CPlayerProfileV1;
class CPuffet;
class CTextObject;
struct SButtonCB;
struct SGameSetup;
struct SProjectileSkinInfo;
struct SSpriteInfo;
struct GameTime;
class IEvent;
class CRGBA;

namespace PARTICLES
{
class CFadeWithGrav;
class CParticleEmitter;
class CSnowModifier;
} // namespace PARTICLES

// The HUD's packet: the game it shows.
struct SGameHudData : public IScreenData
{
    CGameScreen* GameScreen = nullptr;
    const SGameScreenPacket* Packet = nullptr;
};

// Where a game's play area sits on the screen.
struct SGameLayout
{
    float OffsetX = 0.0f;
    bool SideBackground = false; // the side HUD's background, on wide phones
    bool WoodenBorder = false;   // around the map on other screens wider than it
};

// What a won game pays before the event multiplier, and the medals it wrote.
struct SGameRewards
{
    uint32_t Experience = 0;
    uint32_t ZedezoMoney = 0;
    uint32_t Tokens = 0;
    uint32_t Collectibles = 0;
    uint32_t MedalFlags = 0;
};

// An achievement's progress as a game sees it: complete at 100 percent or more.
struct SAchievementProgress
{
    std::string Id;
    double Percent = 0.0;
};

// The continue after a loss, behind a loading screen: the game is rebuilt from its save while the
// screen covers it (the HUD and the popup that asked go with the old game), and the cover lifts only
// once that is done. Owned by the game screen, which outlives the loading screen.
class CContinueAfterLossLoader : public ITransitionLoader
{
public:
    explicit CContinueAfterLossLoader(CGameScreen& game) : m_Game(game) {}
    // What the player paid: given back when the save cannot be read.
    void Prepare(uint32_t refund);
    bool IsLoadFinished() override;
    void StartLoading() override;

private:
    CGameScreen& m_Game;
    uint32_t m_Refund = 0;
    bool m_bDone = false;
};

// "GameScreen": one game from its start packet to a win or a loss. It owns the game's map, rules,
// setup and record (the last three published in the registry while it runs), steps the game in
// fixed steps, drives the rounds and queues the in-game popups. The HUD and the popups are screens
// of their own that read it. The loading screen uses it as its loader. Main thread only.
class CGameScreen : public CPuffetsBaseScreen,
                    public IButtonDelegate,
                    public CObserver<CRoundStartedEvent>,
                    public CObserver<CRoundEndedEvent>,
                    public CObserver<CPuffetPoppedEvent>,
                    public CObserver<CPuffetDamagedEvent>,
                    public CObserver<CPuffetEscapedEvent>,
                    public CObserver<CGiveMoneyEvent>,
                    public CObserver<CGiveLivesEvent>,
                    public CObserver<CGiveZedezoMoneyEvent>,
                    public CObserver<CGiveAgentEvent>,
                    public CObserver<CMoneyUpdatedEvent>,
                    public CObserver<CTowerUnlockedEvent>,
                    public CObserver<CTowerLeveledUpEvent>,
                    public CObserver<CTipPopupEvent>,
                    public CObserver<CTowerPurchaseAgentEvent>,
                    public CObserver<CDisconnectGameEvent>,
                    public CObserver<CLostGameEvent>,
                    public CObserver<CWonGameEvent>,
                    public CObserver<CPuffetStunProjectileEvent>,
                    public ITransitionLoader
{
public:
    static constexpr const char* ScreenName = "GameScreen";
    static constexpr const char* HudScreenName = "GameHudScreen";
    static constexpr const char* OverlayFontName = "oetztype_30_black_stroke";
    static constexpr const char* DummyTowerName = "GameDummy.tower";
    static constexpr const char* OfflinePlayerName = "PLAYER";
    static constexpr float DefaultTickLength = 1.0f / 60.0f;
    // The accumulator keeps at most this many steps of time.
    static constexpr int32_t MaxStepsPerFrame = 6;
    static constexpr float BossIntroSeconds = 20.0f;
    static constexpr float BossOutroSeconds = 3.0f;
    static constexpr float GoldenPuffetDelaySeconds = 20.0f;

    explicit CGameScreen(CGameSystemPointers* pointers);
    ~CGameScreen() override;

    // Copies the packet (the opener keeps it) and starts the game.
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void AppEnteredBackground() override;
    void BackButtonPressed() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime&) override {}
    void Draw() override;

    // Reactions to the game's news; none consumes its event. Those about the game in progress
    // change nothing once it is lost.
    void HandleEvent(CRoundStartedEvent* event) override;
    void HandleEvent(CRoundEndedEvent* event) override;
    void HandleEvent(CPuffetPoppedEvent* event) override;
    void HandleEvent(CPuffetDamagedEvent* event) override;
    void HandleEvent(CPuffetEscapedEvent* event) override;
    void HandleEvent(CGiveMoneyEvent* event) override;
    void HandleEvent(CGiveLivesEvent* event) override;
    void HandleEvent(CGiveZedezoMoneyEvent* event) override;
    void HandleEvent(CGiveAgentEvent* event) override;
    void HandleEvent(CMoneyUpdatedEvent* event) override;
    // Reactions that queue a popup or end the game.
    void HandleEvent(CTowerUnlockedEvent* event) override;
    void HandleEvent(CTowerLeveledUpEvent* event) override;
    void HandleEvent(CTipPopupEvent* event) override;
    void HandleEvent(CTowerPurchaseAgentEvent* event) override;
    void HandleEvent(CDisconnectGameEvent* event) override;
    void HandleEvent(CLostGameEvent* event) override;
    void HandleEvent(CWonGameEvent* event) override;
    // A boss's fireball at a tower: only a picture, the stun is the ability's.
    void HandleEvent(CPuffetStunProjectileEvent* event) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    // Loader of the loading screen.
    bool IsLoadFinished() override;
    bool IsReadyToReveal() override;
    void StartLoading() override;

    // A new game from the packet; only while a restart is allowed.
    void RestartGame();
    // The saved game of the packet's game type.
    void ResumeGame();
    // The saved game again with extra lives and cash, after a loss; false when no save could be
    // read and the game started afresh.
    bool ContinueAfterLoss();
    // The loader that continues the game behind a loading screen, ready for one continue.
    ITransitionLoader& PrepareContinueAfterLoss(uint32_t refund);
    // Halts the game (music lowered) and, when asked, has the HUD open its pause screen.
    void Pause(bool openPauseScreen);
    void RestoreMusicVolume();
    // An overlay over the game (the shop popup, the tower information) halts its step as the
    // pause does, without the pause popup, until it clears the flag.
    void SetOverlayPause(bool paused) { m_bOverlayPause = paused; }
    // A shop popup stands over the game: the game halts and leaves its agent tip to the popup
    // until RestoreMusicVolume.
    void SetPopupOpen() { m_bHalted = true; }
    bool IsOverlayPaused() const { return m_bOverlayPause; }
    // Writes the game record unless this kind of game is never saved.
    void SaveGameProgress();
    bool CanSaveGame() const;
    // The map's play area; in co-op side 0 the left half, any other side the right half.
    SPlayArea GetPlayAreaBounds(int32_t side) const;
    // A popup that holds the game shows.
    bool IsInGamePopupOpen() const;
    // Joins the event manager for every reaction (Init does); null leaves it.
    void SubscribeReactions(CEventManager* events);
    // Queues a popup; the queue keeps the lowest popup type in front.
    void QueuePopup(std::unique_ptr<CPopupEvent> popup);
    // Opens the front popup of the queue unless a popup already shows; once a frame.
    void ProcessPopUps();
    // The HUD screen, looked up once per HUD; null without one.
    CBaseScreen* GetHud() const;
    // The golden puffet took damage: every full step of it fires the hunt's drops once.
    void AddGoldenPuffetDamage(float damage);
    // Cash one pop of the puffet pays (before the co-op half and the rules' pop modifier).
    float GetPopCashValue(const CPuffet& puffet, uint32_t pops) const;
    // The path a round end's auto-upgrade raises for levels (A, B); -1 for none.
    static int32_t AutoUpgradePath(int32_t levelA, int32_t levelB);
    // Where the play area starts on a screen, with the side HUD background's width.
    static SGameLayout ComputeLayout(const CScreenInfo& screen, float sideBackgroundWidth);

    // Set-up of a start, restart or resume, in this order.
    void SetupMap(const std::string& mapName, bool resuming, bool reverseTrack, bool classicMode);
    // A game seed from the calendar second, never 0.
    static uint32_t CalendarSeed();
    void SetupRules(const SGameScreenPacket& packet);
    void SetupGameProfile(const SGameScreenPacket& packet);
    void SetupGameSetup(const SGameScreenPacket& packet, bool resuming);
    // The odyssey whose map the packet plays, while one runs; null otherwise.
    const COdysseyManager* RunningOdyssey(const SGameScreenPacket& packet) const;
    void CreateHud(const SGameScreenPacket& packet);
    void StartGameAudio();
    void ClearBossObjects();
    void StartSnow();
    // The player's combined projectile skin: owned products (the partner's for the other side)
    // that name a skin, and the preferred-zedezo towers' skins.
    std::unique_ptr<SProjectileSkinInfo> GetSkinData(uint32_t player) const;
    void ReloadSkins();
    std::string GetLocalPlayerName() const;

    // One fixed step of the game.
    void ProcessGame(float step);
    void StartNextRound(bool skipStart);
    void ToggleFastForward();
    void SetFastForward(bool on, bool tellPartner);
    void SpawnBoss();
    void SpawnGoldenPuffet();
    void SparkleBurst();
    void SendNetTick();
    void AddSmokeEffect(const CBaseTower* tower);
    void AddPlacementSparkle(const CBasePositionableObject* object);

    // The end of a won game: rewards, medals, track progress, the win popup.
    void WinGame();
    void BossEnd();
    // An invasion game won, lost or quit: the prizes of its rounds granted, its cooldown started
    // and its end reported. Nothing for another game.
    void EndPuffetvasionAttempt(bool won);
    void CheckAchievements();
    bool IsAchievementQueued(const std::string& id) const;
    void MoveAchievementsToTableIds();
    void RecordTrackProgress(int32_t round);
    void SubmitModeScore();
    SGameRewards CalculateRewards(float multiplier);

    void ContinueAloneAfterDisconnect();
    // Tells the game (this screen, the HUD and the votes) that the partner is gone.
    void ReportDisconnect();
    // The host part of a server address: "127.0.0.1" for "127.0.0.1:5000", "::1" for "[::1]:5000".
    static std::string ServerLabel(const std::string& address);
    void QuitHuntToTrackSelection();
    // Not a co-op game, no round of it started yet, or the partner has completed this game's round.
    bool IsPartnerCaughtUp() const;
    // Game time at which an action of this player takes effect on both devices.
    double GetCoopActionTime() const;
    // The one way co-op messages leave, to the partner's queue and into the log of sent records
    // when there is one; nothing is sent while sending is off (SetNetworkEventsEnabled).
    template <typename R> void SendNetworkEvent(const R& record)
    {
        if (!AreNetworkEventsEnabled())
            return;
        ::SendNetworkEvent(record, m_pLegacyNetworkQueue);
        if (m_pSentNetworkMessages)
            m_pSentNetworkMessages->push_back(WriteCoopRecord(record));
    }
    // From now on the records this screen sends are kept in its own log, unless a log is set.
    void KeepSentRecords()
    {
        if (!m_pSentNetworkMessages)
            m_pSentNetworkMessages = &m_SentNetworkMessageLog;
    }
    // The player's track record of this game: the map name, "_coop" or "_mastery" after it.
    std::string GetTrackProgressKey() const;
    // Every achievement with its progress now.
    std::vector<SAchievementProgress> BuildAchievementList() const;

    const SGameScreenPacket& GetPacket() const { return m_Packet; }
    CGameProfile* GetGameProfile() const { return m_pGameProfile.get(); }
    CGameRules* GetGameRules() const { return m_pGameRules.get(); }
    const SGameSetup* GetGameSetup() const { return m_pGameSetup.get(); }
    CMap* GetMap() const { return m_pMap.get(); }
    CBaseTower* GetDummyTower() const { return m_pDummyTower.get(); }
    // The boss of a boss game while it is on the track; null before it comes and once it is gone.
    const CPuffet* GetBossPuffet() const { return m_pBossPuffet; }
    CBasePositionableObject* GetHudBorder() const { return m_pHudBorder.get(); }
    float GetPlayAreaOffsetX() const { return m_fPlayAreaOffsetX; }
    const std::vector<std::unique_ptr<PARTICLES::CParticleEmitter>>& GetSparkleEmitters() const
    {
        return m_SparkleEmitters;
    }
    bool IsHalted() const { return m_bHalted; }
    bool IsCoopGame() const { return m_bCoopGame; }

    bool m_bCanRestart = false;
    bool m_bReverseTrack = false;
    bool m_bClassicMode = false;
    bool m_bCoopGame = false;
    // The private-game service the co-op match was made through, told when the game ends.
    int32_t m_CoopGameKey = 0;
    CPuffet* m_pBossPuffet = nullptr;
    bool m_bBossGame = false;
    bool m_bBossDefeated = false;
    float m_fBossIntroTimer = BossIntroSeconds;
    float m_fBossOutroTimer = BossOutroSeconds;
    CPuffet* m_pGoldenPuffet = nullptr;
    // Follows the golden puffet through its anchor.
    std::unique_ptr<CBossTrailEmitter> m_pGoldenPuffetEffect;
    CBasePositionableObject m_GoldenPuffetAnchor;
    std::unique_ptr<CBasePositionableObject> m_pAgentIcon;
    int32_t m_iAgentMoveTransition = -1;
    int32_t m_iAgentScaleTransition = -1;
    std::array<CVec2, 4> m_AgentPath{};
    uint64_t m_AwardedAgent = 0;
    bool m_bGoldenHuntActive = false;
    bool m_bGoldenPuffetPopped = false;
    bool m_bGoldenPuffetSpawned = false;
    float m_fGoldenPuffetTimer = GoldenPuffetDelaySeconds;
    float m_fGoldenPuffetDamage = 0.0f;
    float m_fGoldenPuffetDamageStep = 10.0f;
    SGameScreenPacket m_Packet;
    float m_fPlayAreaOffsetX = 0.0f;
    std::unique_ptr<CColouredQuad> m_pSideOverlay;
    CTextObject* m_pSideOverlayText = nullptr; // a child of the overlay
    float m_fTickLength = DefaultTickLength;
    float m_fTickAccumulator = 0.0f;
    float m_fGameSpeed = 1.0f;
    bool m_bHalted = false;
    bool m_bOverlayPause = false;
    bool m_bFastForward = false;
    bool m_bGameOver = false;
    bool m_bLivesDrain = false;
    float m_fLivesDrainTimer = 0.0f;
    bool m_bFirstPopupShown = false;
    std::unique_ptr<CBasePositionableObject> m_pHudBorder;
    std::unique_ptr<CMap> m_pMap;
    std::unique_ptr<CGameRules> m_pGameRules;
    std::unique_ptr<SGameSetup> m_pGameSetup;
    std::unique_ptr<CGameProfile> m_pGameProfile;
    std::unique_ptr<CCompoundSprite> m_pBossIntroCover;
    std::unique_ptr<CCompoundSprite> m_pBossIntro;
    std::unique_ptr<CCompoundSprite> m_pBossCompound;
    std::unique_ptr<CCompoundSprite> m_pBossPopIn;
    // Follows the boss through its anchor.
    std::unique_ptr<CBossTrailEmitter> m_pBossEffect;
    CBasePositionableObject m_BossAnchor;
    bool m_bBossEffectOnTop = false;
    bool m_bBossCuePlayed = false;
    bool m_bBossSpawned = false;
    bool m_bBossSpawnQueued = false;
    uint32_t m_uBossType = 1;
    std::vector<std::unique_ptr<CBossStunProjectile>> m_StunProjectiles;
    // Off the map; carries the game-wide weapons.
    std::unique_ptr<CBaseTower> m_pDummyTower;
    // Hands towers landing in the crucible area to the crucible.
    std::unique_ptr<CCrucibleLanding> m_pCrucibleLanding;
    CPlayerProfileV1* m_pPlayerProfile = nullptr;
    std::array<std::unique_ptr<SProjectileSkinInfo>, 2> m_pSkinData;
    std::vector<std::unique_ptr<CCompoundSprite>> m_Effects;
    std::vector<std::unique_ptr<PARTICLES::CParticleEmitter>> m_SparkleEmitters;
    std::unique_ptr<PARTICLES::CFadeWithGrav> m_pFadeWithGrav;
    std::unique_ptr<PARTICLES::CFadeWithGrav> m_pFadeWithGrav2;
    std::unique_ptr<PARTICLES::CSnowModifier> m_pSnowModifier;
    SSpriteInfo* m_pSparkleSprite = nullptr;
    bool m_bOpponentLoaded = false;
    int32_t m_iOpponentRound = 0;
    float m_fNetTickTimer = 0.1f;
    bool m_bMoneyDirty = true;
    int32_t m_iSparkleTransition = -1;
    uint32_t m_uSparkleFlags = 0;
    int32_t m_iLastTowerCount = -1;
    // A min-heap by popup type (std::push_heap with PopupAfter); the front shows first.
    std::vector<std::unique_ptr<CPopupEvent>> m_PopupQueue;
    CContinueAfterLossLoader m_ContinueLoader{*this};
    // The co-op records sent while sending is on, oldest first, kept only once someone watches
    // them: the screen's own log (KeepSentRecords) or another log a test hands it. A game nobody
    // watches keeps none, so a long co-op game does not grow with its ticks.
    std::vector<CNetworkMessage> m_SentNetworkMessageLog;
    std::vector<CNetworkMessage>* m_pSentNetworkMessages = nullptr;
    // The answers to the partner's messages; subscribed with the other reactions.
    std::unique_ptr<CCoopMessageReactions> m_pCoopReactions;
    // Sparkles and their timing: a generator of their own keeps the game's draws reproducible.
    CRandomNumberGenerator m_CosmeticRandom{1};

private:
    void StartGame();
    void AddGameAssets();
    void CreateSkins();
    void ApplySkins();
    void DropSkins();
    void CreateHuntTransitions();
    void CreateSideOverlay();
    // Map, rules, record and setup from the packet, then the record filled and the dummy tower.
    void BuildGame(bool resuming);
    void LeaveForMainMenu(const std::string& mapName);
    // The play-area offset and the side HUD's background or the wooden border.
    void LayoutPlayArea();
    void CreateDummyTower();
    void PlaceSetupTowers();
    void StartRounds(bool resumed);
    void ResetBossAndHunt();
    void KillHud();
    void ResetSparkleTimer();
    // The player profile is written before it is read back, so nothing set in memory is lost; a
    // profile that cannot be written stays as it is in memory.
    void FlushAndReloadPlayerProfile();
    void DeleteOwnedObjects();

    // The fixed steps of a frame and what one step runs.
    void RunFixedSteps(float frameStep);
    void ProcessGameObjects(const GameTime& time);
    void CreateBossCompounds();
    std::unique_ptr<CCompoundSprite> MakeBossCompound(const char* file, const CVec2& at) const;
    void CreateBossEffect();
    void CreateGoldenPuffetGlow();
    static void FollowWithEffect(CBasePositionableObject& anchor, const CPuffet* puffet);
    static bool IsAnimating(const CCompoundSprite* sprite);
    void ProcessBossIntro();
    void ProcessVortexIntroCue(float timer);
    void ProcessVortexIntroEnd(float timer);
    static void StartBossAnimation(CCompoundSprite* sprite);
    void ProcessHuntTimer(float step);
    void ProcessEffects(const GameTime& time);
    void ProcessSparkles();
    void ProcessLivesDrain(float step);
    void ProcessRoundEnd();
    // The next round of rules without a pause between rounds, started as a round ends: on a co-op
    // guest through the host.
    void StartOverlappingRound();
    bool IsWonAtRoundEnd(int32_t round) const;
    // Auto-round: the next round starts when the last one ends.
    bool ShouldStartRoundsItself() const;
    void GiveBonusTokens();
    // The preferred-zedezo and zedezo-team multipliers of this game's rewards.
    double GetEventRewardMultiplier() const;
    void ProcessBossObjects(const GameTime& time);
    void ProcessStunProjectiles(const GameTime& time);
    void CheckTowerRequirements();
    void ShareRoundStart();
    // A burst's particle life and speed, each with its spread.
    struct SBurstTuning
    {
        float Lifetime = 0.5f;
        float LifetimeSpread = 0.2f;
        float Speed = 200.0f;
        float SpeedSpread = 50.0f;
    };
    void EmitSparkles(const CVec2& position, float directionDegrees, uint32_t count, const CRGBA& colour,
                      SSpriteInfo* sprite, const SBurstTuning& tuning);
    float CosmeticUniform(float low, float high);
    void ProcessAgentIcon();
    void ApplySurvivorSkin(size_t survivor);
    void SendGameEvent(IEvent* event) const;
    void SavePlayerProfile() const;
    // Clears the daily quests' progress mark; true when it was set.
    bool TakeQuestProgressChange() const;
    // A save that also writes the daily quests' records.
    void SavePlayerProfileWithQuests() const;
    static void SendAnalytics(const std::string& name, const std::map<std::string, std::string>& parameters);
    // "Rank", "Map" and "Game Type", which every track event carries.
    std::map<std::string, std::string> TrackAnalyticsParameters() const;
    void SendStartAnalytics() const;
    void SendOfferStartAnalytics(const std::string& difficulty) const;
    void SetRecordingMetadata() const;
    void SendEndAnalytics() const;
    void ReportScore(const std::string& leaderboard, int64_t score) const;

    bool OwnsDoubleCash() const;

    // The popup queue's parts.
    bool OpenPopupScreen(const std::string& name, const IScreenData* data, float priority);
    void ShowStartOfGameHint();
    void ShowTowerUnlock(const CTowerUnlockedEvent& unlock);
    void ShowLevelUps();
    void ShowDisconnect(const CDisconnectGameEvent& disconnect);
    // The partner is reported gone once the co-op link has ended: the report ends the co-op game.
    void WatchCoopConnection();
    // Ends the link to the partner when one is open.
    void CloseCoopConnection();
    // The private-game service under m_CoopGameKey hears that the co-op game has ended.
    void EndCoopMatch();
    void ShowWin(const CWonGameEvent& won);
    void ShowLoss(const CLostGameEvent& lost);
    void ShowHint(const CHintEvent& hint);
    void ShowTip(const CTipPopupEvent& tip);
    std::unique_ptr<CPopupEvent> TakeFrontPopup();

    // The reactions' parts.
    void ApplyRoundEndSpeed();
    void AgeTowers();
    void ConsumeMostExpensiveTower(int32_t round);
    void AutoUpgradeTowers();
    void AddHealthyBananaLives();
    void PayRoundBonus(int32_t round);
    void QueueRoundStartTips(int32_t round);
    void PopBoss();
    void PopGoldenPuffet(CPuffet& puffet);
    void BookPop(const CPuffet& puffet, uint32_t pops);
    void DefeatBoss(CPuffet& puffet);
    void LoseGoldenPuffet();
    void EndHunt(bool victory);
    void EndGameIfOutOfLives();
    void FireDummyTowerWeapons(uint32_t weaponType, CPuffet* target, uint32_t shots);
    void TellDummyTowerOfEscape(const CPuffet& puffet);
    void SendEndAnalytics(bool won);
    void SendBossEndAnalytics();
    void RecordEventCompletion();

    // The win's parts.
    void RecordMissionWin();
    void SettleTrackWin(double& experience, double& money, double& tokens, uint32_t& medals);
    uint32_t SettleMedals(double& experience, double& money, double& tokens);
    uint32_t CollectCollectibles();
    void AddLabAchievements(std::vector<SAchievementProgress>& list) const;
    double CountMedalledTracks() const;
    std::optional<bool> OwnsEveryAgent() const;
    void AddTrackAchievements(std::vector<SAchievementProgress>& list) const;

    // The record was read from its save: it keeps its lives, cash, round and towers.
    bool m_bLoadedFromSave = false;
    // The HUD as last looked up; the look-up is done again once the HUD is made or killed.
    mutable CBaseScreen* m_pHudScreen = nullptr;
    mutable bool m_bHudLookedUp = false;
    // The partner's weapons in a co-op game, published in the registry's second slot.
    std::unique_ptr<CWeaponFactory> m_pSecondWeaponFactory;
};
