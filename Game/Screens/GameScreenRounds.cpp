/*
 * Runs one simulation step of the game screen and the actions around it: starting and ending
 * rounds, game speed, rewards, sparkles and co-op messages. ProcessGame drives the work, moving
 * game objects first, then effects, the lives drain, the round end and finally the network tick.
 * ProcessRoundEnd saves progress and either pauses, wins or goes on to StartNextRound. In co-op,
 * player 0 is the host and starts rounds, while other players send requests. Timers count down by
 * the step and are shared through screen members, as are the golden puffet flags, so the order of
 * calls within a step matters.
 */
#include "Game/Screens/GameScreen.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Events/CoopRecords.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/RoundFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/DailyQuestManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Puffets/Abilities/BossStunProjectile.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/CoopMessageReactions.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Game/Screens/Hud/TowerSelectionScreen_Base.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Particles/ParticleModifier.h"
#include "Math/Transitions/Transitions.h"
#include "Platform/Core.h"
#include "Utilities/DebugXml.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace
{
// Speeds of the fast-forward toggle and of fast forward set at a round start.
constexpr float NormalSpeed = 1.0f;
constexpr float ToggledFastSpeed = 3.0f;
// Must stay above 2.0, as must the toggle speed: the toggle code takes a speed above 2.0 for fast
// and one below it for normal.
constexpr float RoundStartFastSpeed = 4.0f;
constexpr float NetTickSeconds = 0.1f;

// Sparkle bursts: a slow random pace, and a fast one while the game celebrates or mourns.
constexpr float SlowSparkleMin = 1.0f;
constexpr float SlowSparkleMax = 2.0f;
constexpr float FastSparkleMin = 0.125f;
constexpr float FastSparkleMax = 0.345f;
constexpr uint32_t ShortSparkleFlag = 1;
constexpr uint32_t BurstSparkles = 100;
constexpr uint32_t PlacementSparkles = 50;
// Emission takes half of this, 0.2 s, and the interval is the full 0.4 s. EmitSparkles also
// advances a new emitter by this much.
constexpr double BurstSeconds = 0.4;
// A burst lands in the outer 40 % of the play area on each axis.
constexpr float BurstEdgeShare = 0.4f;

constexpr CRGBA SparkleColours[] = {{255, 0, 0, 255},     {0, 255, 0, 255},     {0, 0, 255, 255},
                                    {255, 255, 0, 255},   {255, 0, 255, 255},   {0, 255, 255, 255},
                                    {255, 255, 255, 255}, {255, 128, 128, 255}, {128, 255, 128, 255},
                                    {128, 128, 255, 255}, {255, 255, 128, 255}, {255, 128, 255, 255}};

constexpr const char* SmokeFolder = "Assets/JSON/WeaponSprites/";
constexpr const char* SmokeCompound = "white_smoke.json";

constexpr int32_t SeedModulus = 2147483647;

float DegreesToRadians(float degrees)
{
    return degrees * static_cast<float>(M_PI) / 180.0f;
}

// A burst of sparkles flying out over half a circle.
void SetupSparkleEmitter(PARTICLES::CParticleEmitter& emitter, float directionDegrees, uint32_t count,
                         PARTICLES::CFadeWithGrav* modifier, float lifetime, float lifetimeSpread,
                         float speed, float speedSpread)
{
    emitter.ranges.lifetime = {lifetime, lifetimeSpread};
    emitter.ranges.speed = {speed, speedSpread};
    // The second value is the spread, 180 / 2 = 90 degrees or about 1.57 radians, which to either
    // side of the direction makes the half circle.
    emitter.ranges.direction = {DegreesToRadians(directionDegrees), DegreesToRadians(180.0f) / 2.0f};
    emitter.SetFixedDirection(true);
    emitter.SetParticlesPerEmission(count);
    emitter.SetEmitDuration(static_cast<float>(BurstSeconds) / 2.0f);
    emitter.SetEmitInterval(static_cast<float>(BurstSeconds), false);
    if (modifier)
        emitter.AddModifier(modifier);
}

} // namespace

void CGameScreen::ProcessGame(float step)
{
    // The total is read before ProcessGameObjects advances m_TimePlayed, so everything in this
    // step sees the time at its start. With 10.0 s played and a step of 0.1, totalSeconds stays
    // 10.0 while the profile moves on to 10.1.
    GameTime time;
    time.deltaSeconds = step;
    time.totalSeconds = m_pGameProfile ? m_pGameProfile->m_TimePlayed : 0.0;
    ProcessGameObjects(time);
    CRoundManager& rounds = *m_pSystemPointers->m_pRoundManager;
    if (rounds.IsRoundRunning())
    {
        // Counted down before ProcessBossIntro, so that the intro sees the timer with this step
        // already taken off.
        m_fBossIntroTimer -= step;
        ProcessStunProjectiles(time);
        if (m_bBossGame)
            ProcessBossIntro();
        ProcessHuntTimer(step);
    }
    ProcessEffects(time);
    ProcessSparkles();
    if (m_pGameProfile->m_Mode == CGameProfile::Sandbox)
    {
        // Sandbox keeps the round flag on and leaves here, so the lives drain, round end, golden
        // glow, net tick and tower requirements below do not run in that mode.
        rounds.SetRoundRunning(true);
        return;
    }
    ProcessLivesDrain(step);
    ProcessRoundEnd();
    ProcessBossObjects(time);
    if (m_bGoldenHuntActive && m_pGoldenPuffetEffect)
    {
        // A popped puffet is gone: the glow stays where it was.
        if (!m_bGoldenPuffetPopped)
            FollowWithEffect(m_GoldenPuffetAnchor, m_pGoldenPuffet);
        m_pGoldenPuffetEffect->Process(time);
    }
    if (m_Packet.isCoop)
    {
        m_fNetTickTimer -= step;
        if (m_fNetTickTimer <= 0.0f)
        {
            // The timer restarts at the full interval and drops any overshoot, so one call sends
            // at most one tick. With steps of 0.03 s the fourth step reaches -0.02, and ticks come
            // 0.12 s apart rather than 0.1.
            m_fNetTickTimer = NetTickSeconds;
            SendNetTick();
        }
    }
    CheckTowerRequirements();
}

void CGameScreen::ProcessStunProjectiles(const GameTime& time)
{
    // The predicate doubles as the update loop. A projectile is tested before it is processed, so
    // one that finishes now stays in the list until the next step. Process must not add to or
    // remove from this list while it is being walked.
    std::erase_if(m_StunProjectiles,
                  [&](const std::unique_ptr<CBossStunProjectile>& projectile)
                  {
                      if (projectile->IsFinished())
                          return true;
                      projectile->Process(time);
                      return false;
                  });
}

void CGameScreen::ProcessGameObjects(const GameTime& time)
{
    m_pSystemPointers->ProcessGameObjects(time);
    if (m_pMap)
        m_pMap->Update(time);
    // Play time stands still until the profile is ready, though objects and the map are still
    // processed.
    if (m_pGameProfile->m_Ready)
        m_pGameProfile->m_TimePlayed += time.deltaSeconds;
    if (m_pDummyTower)
        m_pDummyTower->Process(time);
}

void CGameScreen::ProcessHuntTimer(float step)
{
    // Called only while a round is running, so the countdown stops between rounds. It also holds
    // until the round number reaches puffetHuntRound, and ends once the puffet has spawned.
    if (!m_bGoldenHuntActive || m_bGoldenPuffetSpawned ||
        m_pSystemPointers->m_pRoundManager->GetRoundNumber() < m_Packet.puffetHuntRound)
        return;
    m_fGoldenPuffetTimer -= step;
    if (m_fGoldenPuffetTimer <= 0.0f)
        SpawnGoldenPuffet();
}

void CGameScreen::ProcessEffects(const GameTime& time)
{
    // Sprites are advanced first and dropped in the same step that ends their animation. The
    // emitters below are tested first, so a spent one goes a step later, and one with live
    // particles stays even after it stops emitting.
    std::erase_if(m_Effects,
                  [&](const std::unique_ptr<CCompoundSprite>& effect)
                  {
                      effect->ProcessRecursive(time);
                      return !IsAnimating(effect.get());
                  });
    std::erase_if(m_SparkleEmitters,
                  [&](const std::unique_ptr<PARTICLES::CParticleEmitter>& emitter)
                  {
                      if (!emitter->IsEmitting() && !emitter->HasLiveParticles())
                          return true;
                      emitter->Process(time.deltaSeconds);
                      return false;
                  });
}

void CGameScreen::ProcessSparkles()
{
    CTransitions* transitions = m_pSystemPointers->m_pTransitions;
    if (!transitions || !transitions->IsValid(m_iSparkleTransition))
        return;
    // The pace is one bit of the flags, so it is masked out and other bits do not affect it.
    const bool fast = (m_uSparkleFlags & ShortSparkleFlag) != 0;
    // A slow wait is left paused at the end of this method. Turning on the fast pace has to resume
    // it, or the transition would not reach its end and no burst would follow.
    if (transitions->IsPaused(m_iSparkleTransition) && fast)
        transitions->ResumeTransition(m_iSparkleTransition);
    if (!transitions->IsEnded(m_iSparkleTransition))
        return;
    SparkleBurst();
    const float duration = fast ? CosmeticUniform(FastSparkleMin, FastSparkleMax)
                                : CosmeticUniform(SlowSparkleMin, SlowSparkleMax);
    transitions->RestartTransition(m_iSparkleTransition, TRANSITION_LINEAR, 0, true, 0.0f, 1.0f, duration);
    // The new wait is set up but held at its start. At the slow pace this method does not resume
    // it; only the fast flag does so above.
    if (!fast)
        transitions->PauseTransition(m_iSparkleTransition);
}

// Maps a unit random number onto the range: for 0.125 to 0.345, a draw of 0.5 gives 0.235. It
// draws from m_CosmeticRandom, not from the round factory's seed that co-op partners share.
float CGameScreen::CosmeticUniform(float low, float high)
{
    return low + (high - low) * m_CosmeticRandom.NextUnit();
}

// Takes lives at intervals while puffets are on the track; the timer holds its value when the
// track is empty. Losing 2 at a time from 5 health gives 3, then 1, which still plays on, then -1,
// which loses the game.
void CGameScreen::ProcessLivesDrain(float step)
{
    if (!m_bLivesDrain || m_pSystemPointers->m_pPuffetManager->GetObjects().empty() ||
        m_pGameProfile->m_Finished)
        return;
    m_fLivesDrainTimer -= step;
    CGameProfile& game = *m_pGameProfile;
    // The health test also keeps the loss from being sent again: once health is below 1, later
    // steps return here.
    if (m_fLivesDrainTimer >= 0.0f || game.m_Health < 1)
        return;
    game.m_Health -= m_pGameRules->LoseLivesAmount;
    if (game.m_Health >= 1)
    {
        m_fLivesDrainTimer = static_cast<float>(m_pGameRules->LoseLivesTimer);
        return;
    }
    m_bHalted = true;
    SendGameEvent(new CLostGameEvent(CLostGameEvent::OutOfLives));
}

// Ends the round when its spawning is complete. With PauseBetweenRounds the track must be empty as
// well; without it, puffets may still be there when the next round begins.
void CGameScreen::ProcessRoundEnd()
{
    CRoundManager& rounds = *m_pSystemPointers->m_pRoundManager;
    const int32_t round = rounds.GetRoundNumber();
    const bool trackEmpty = m_pSystemPointers->m_pPuffetManager->GetObjects().empty();
    if (round < 0 || !rounds.IsRoundComplete() || !rounds.IsRoundRunning() || m_pGameProfile->m_Finished ||
        m_bBossDefeated || (!trackEmpty && m_pGameRules->PauseBetweenRounds))
        return;

    SendGameEvent(new CRoundEndedEvent(round, static_cast<int32_t>(rounds.GetRoundLevel(round))));
    bool saveProfile = !m_bGameOver;
    if (m_Packet.gameType == StandardGame && round == m_pGameRules->BonusTokenRound)
        GiveBonusTokens();
    // The win test sits only in the pausing branch below, so a random game at its target round is
    // sent there even when its rounds otherwise overlap.
    const bool randomTarget = m_Packet.gameType == RandomGame && round == m_pGameRules->TargetRound;
    bool won = false;
    bool nextRoundStarted = false;
    if (!m_pGameRules->PauseBetweenRounds && !randomTarget)
    {
        if (!m_bGameOver)
        {
            StartOverlappingRound();
            nextRoundStarted = true;
        }
    }
    else
    {
        // Clearing the flag makes the check at the top fail on the next step, so this round is not
        // ended again.
        rounds.SetRoundRunning(false);
        won = IsWonAtRoundEnd(round);
        if (won)
        {
            WinGame();
            saveProfile = true;
        }
        // With a target of 63, achievements are checked at rounds 60, 63 and 65, for example.
        // Round 0 also divides by 5 and counts.
        if (round % 5 == 0 || round == m_pGameRules->TargetRound)
            CheckAchievements();
    }
    if (!m_bGameOver)
        SaveGameProgress();
    // Reading the quest change also clears it, so this is asked once and the save must follow. The
    // two saves exclude each other: the quest save takes the place of the plain one, even when
    // saveProfile is false.
    if (TakeQuestProgressChange())
        SavePlayerProfileWithQuests();
    else if (saveProfile)
        SavePlayerProfile();
    // A round already started above is not started twice.
    if (!nextRoundStarted && !won && ShouldStartRoundsItself())
        StartNextRound(false);
}

void CGameScreen::StartOverlappingRound()
{
    if (!m_Packet.isCoop || m_Packet.localPlayerIndex == 0)
    {
        StartNextRound(false);
        return;
    }
    // The guest's round has ended and its next one is the host's to start: it waits with its round
    // ended, so that it ends the round once.
    m_pSystemPointers->m_pRoundManager->SetRoundRunning(false);
    // The flag is cleared before this call, since clearing it afterwards would also stop a held
    // round that had just started. If no held round is started, StartNextRound sends the host a
    // request.
    if (!m_pCoopReactions || !m_pCoopReactions->StartHeldHostRound())
        StartNextRound(false);
}

// Boss games return false first, so neither the target round nor the debug setting can win one
// here. The Odyssey test catches a round beyond the target, such as 31 for a target of 30, which
// equality would miss.
bool CGameScreen::IsWonAtRoundEnd(int32_t round) const
{
    if (m_Packet.gameType == BossGame)
        return false;
    if (round == m_pGameRules->TargetRound)
        return true;
    if (m_pSystemPointers->m_pDebugXml && m_pSystemPointers->m_pDebugXml->GetValue("ForceWinAfterRound"))
        return true;
    if (m_Packet.gameType == OdysseyGame && round > m_pGameRules->TargetRound)
    {
        SKY_LOG("ODYSSEY : Somehow got past the target round, awarding the win!");
        return true;
    }
    return false;
}

bool CGameScreen::ShouldStartRoundsItself() const
{
    return m_Packet.gameMode != CGameProfile::Vuraravori && !m_Packet.isCoop &&
           m_Packet.gameMode != CGameProfile::Sandbox && !m_bBossGame && m_pPlayerProfile &&
           m_pPlayerProfile->AutoRoundOn;
}

void CGameScreen::GiveBonusTokens()
{
    // The multiplier itself is the token count, rounded down. With no valid event or team it is
    // 1.0, which gives one token.
    const double tokens = std::floor(GetEventRewardMultiplier());
    if (!m_pPlayerProfile)
        return;
    m_pPlayerProfile->AddTokens(static_cast<int64_t>(tokens));
    SavePlayerProfile();
}

// Factors multiply together, and the building bonus is a fraction added to 1. A reward of 2.0, a
// bonus of 0.25 and a team factor of 1.5 give 2.0 * 1.25 * 1.5 = 3.75, so GiveBonusTokens pays 3.
double CGameScreen::GetEventRewardMultiplier() const
{
    double multiplier = 1.0;
    const CPreferredZedezoInfo& preferred = *m_pGameProfile->GetPreferredZedezoInfo();
    if (preferred.IsValid())
    {
        multiplier *= preferred.rewardMultiplier;
        if (m_pPlayerProfile && m_pPlayerProfile->HasSpecialty(preferred.preferredBuilding))
            multiplier *= preferred.buildingBonus + 1.0;
    }
    const CZedezoTeamInfo& team = *m_pGameProfile->GetZedezoTeamInfo();
    if (team.IsValid())
        multiplier *= team.rewardMultiplier;
    return multiplier;
}

// Runs each step but does its work only when the number of placed towers has changed, which spares
// the name lookups and the panel update.
void CGameScreen::CheckTowerRequirements()
{
    CTowerManager& towers = *m_pSystemPointers->m_pTowerManager;
    const auto placed = static_cast<int32_t>(towers.CountPlacedTowers());
    if (placed == m_iLastTowerCount)
        return;
    m_iLastTowerCount = placed;
    CPreferredZedezoInfo& preferred = *m_pGameProfile->GetPreferredZedezoInfo();
    if (!preferred.IsValid())
        return;
    // Each entry pairs a tower name with the count needed, and having more than that also passes.
    // An empty list counts as fulfilled, because all_of is true for no elements.
    const bool allBuilt =
        std::all_of(preferred.towers.begin(), preferred.towers.end(),
                    [&](const auto& entry)
                    {
                        const uint64_t type = BitOfName(TowerType::Names, entry.first);
                        return static_cast<int32_t>(towers.CountTowersOfType(type)) >= entry.second;
                    });
    // The flag is set here but not cleared, so a later drop in the tower count does not take it
    // back in this method.
    if (allBuilt)
        m_pGameProfile->m_PreferredZedezoRewardConditionsMet = true;
    if (auto* panel = dynamic_cast<CTowerSelectionScreen_Base*>(
            FindChildScreen(CTowerSelectionScreen_Base::ScreenName)))
        panel->UpdatePreferredZedezoMarks();
}

// For a guest this only asks the host and shows the waiting state; no round starts here, whatever
// skipStart says. For everyone else, skipStart leaves out the round manager and the partner
// message but still clears the golden puffet.
void CGameScreen::StartNextRound(bool skipStart)
{
    if (m_Packet.isCoop && m_Packet.localPlayerIndex != 0)
    {
        SendNetworkEvent(SRequestStartRound{static_cast<int32_t>(m_pGameProfile->m_CurrentRound)});
        if (auto* hud = dynamic_cast<CGameHudScreen_Base*>(GetHud()))
            hud->SetStartRoundWaiting(true);
        return;
    }
    if (!skipStart)
    {
        m_pSystemPointers->m_pRoundManager->StartNextRound();
        if (m_Packet.isCoop)
            ShareRoundStart();
    }
    // A popped puffet no longer exists, so the pointer is dropped before the new round can use it.
    if (m_bGoldenPuffetPopped)
        m_pGoldenPuffet = nullptr;
}

void CGameScreen::ShareRoundStart()
{
    // The partner generates its rounds from the host's seed; the towers' shared seed is the calendar
    // second, which a run on the synthetic clock reads as the same date every time.
    const int64_t now = CCore::GetCalendarTime();
    const double gameTime = m_pGameProfile->m_TimePlayed;
    SendNetworkEvent(SHostStartingARound{m_pSystemPointers->m_pRoundFactory->GetSeed(),
                                         static_cast<int32_t>(now), gameTime});
    for (CBaseTower* tower : m_pSystemPointers->m_pTowerManager->GetLiveTowers())
        tower->SeedFromSource(static_cast<uint32_t>(now));
}

void CGameScreen::ToggleFastForward()
{
    if (m_Packet.isCoop && m_Packet.localPlayerIndex != 0)
    {
        // Asks for the opposite of the present state: true at normal speed, false at 3.0 or 4.0.
        // The guest's own speed is not changed here.
        SendNetworkEvent(SRequestFastForward{m_fGameSpeed < 2.0f});
        return;
    }
    // Any speed above normal goes back to normal, so 1.0 becomes 3.0, while both 3.0 and the round
    // start's 4.0 become 1.0.
    m_fGameSpeed = m_fGameSpeed <= NormalSpeed ? ToggledFastSpeed : NormalSpeed;
    m_bFastForward = m_fGameSpeed > 2.0f;
    SendGameEvent(new CFastForwardUpdated(m_bFastForward));
    SendNetworkEvent(SFastForward{m_bFastForward, true});
}

void CGameScreen::SetFastForward(bool on, bool tellPartner)
{
    m_fGameSpeed = on ? RoundStartFastSpeed : NormalSpeed;
    SendGameEvent(new CFastForwardUpdated(on));
    if (tellPartner)
        SendNetworkEvent(SFastForward{m_fGameSpeed > 2.0f, false});
}

void CGameScreen::SpawnGoldenPuffet()
{
    if (m_pDummyTower)
        for (size_t i = 0; i < m_pDummyTower->GetWeaponSlotCount(); ++i)
            if (CWeapon* weapon = m_pDummyTower->GetWeaponSlot(i)->GetWeapon();
                weapon && weapon->Settings.WeaponType == WeaponType::PuffetHuntDrop)
            {
                // A negative award is raised to 0 before the cast; otherwise -1 would turn into
                // 4294967295 in the unsigned pool.
                weapon->PayoutPool = static_cast<uint32_t>(std::max(m_Packet.puffetHuntMMAward, 0));
                weapon->PayoutRange[0] = m_Packet.puffetHuntMMRangeX;
                weapon->PayoutRange[1] = m_Packet.puffetHuntMMRangeY;
                weapon->Enabled = true;
            }
    const char* name = NameOfBit(PuffetType::Names, static_cast<uint64_t>(m_Packet.puffetHuntType));
    std::unique_ptr<CPuffet> golden =
        name ? m_pSystemPointers->m_pPuffetFactory->InstantiateByName(std::string(name) + ".puffet", 0)
             : nullptr;
    // An unknown type or a failed creation leaves m_bGoldenPuffetSpawned false. The timer is then
    // still at or below zero, so ProcessHuntTimer tries again on the next step.
    if (!golden)
        return;
    // A tenth of the starting health, so 50 health gives steps of 5. It has to be read before
    // release(), which leaves golden null.
    m_fGoldenPuffetDamageStep = golden->Health / 10.0f;
    m_pGoldenPuffet = golden.release();
    m_pSystemPointers->m_pPuffetManager->Add(m_pGoldenPuffet);
    // Reset before the glow is made, because ProcessGame moves the glow with the puffet only while
    // this flag is false.
    m_bGoldenPuffetPopped = false;
    m_bGoldenPuffetSpawned = true;
    CreateGoldenPuffetGlow();
    if (m_pPlayerProfile)
    {
        // Saved straight away, so that the recorded spawn does not depend on the round being
        // finished.
        m_pPlayerProfile->RecordPuffetHuntSpawn(m_Packet.puffetHuntRespawnTime);
        SavePlayerProfile();
    }
}

void CGameScreen::SparkleBurst()
{
    if (!m_pMap)
        return;
    const SPlayArea area = m_pMap->GetPlayArea();
    // Picks an offset within 40 % of the span, then one of the two ends at even odds. On an axis
    // from 0 to 1000 the point falls in 0 to 400 or 600 to 1000, leaving out the middle fifth.
    auto edgePoint = [&](float low, float high)
    {
        const float share = (high - low) * BurstEdgeShare;
        const float offset = CosmeticUniform(0.0f, share);
        return m_CosmeticRandom.NextUnit() < 0.5f ? low + offset : high - offset;
    };
    const float x = edgePoint(area.MinX, area.MaxX);
    const float y = edgePoint(area.MinY, area.MaxY);
    const CRGBA colour = SparkleColours[m_CosmeticRandom.Next() % std::size(SparkleColours)];
    EmitSparkles(CVec2(x, y), -90.0f, BurstSparkles, colour, m_pSparkleSprite, {});
    C_GameSFXManager::GetInstance()->PlayCue(SoundCue::POPS);
}

void CGameScreen::AddPlacementSparkle(const CBasePositionableObject* object)
{
    if (!object)
        return;
    const CVec3 position = object->GetAbsolutePosition();
    EmitSparkles(CVec2(position.x, position.y), 0.0f, PlacementSparkles, CRGBA(255, 255, 255, 255),
                 m_pSparkleSprite, {});
}

void CGameScreen::EmitSparkles(const CVec2& position, float directionDegrees, uint32_t count,
                               const CRGBA& colour, SSpriteInfo* sprite, const SBurstTuning& tuning)
{
    auto emitter = std::make_unique<PARTICLES::CParticleEmitter>(position, sprite, nullptr);
    // The remainder runs from 0 to 2147483646, so adding 1 gives a seed from 1 to 2147483647:
    // never zero, and still within int32_t.
    emitter->SetSeed(static_cast<int32_t>(m_CosmeticRandom.Next() % SeedModulus) + 1);
    // All bursts share one fade modifier, which the screen goes on owning; the emitter gets only a
    // plain pointer.
    SetupSparkleEmitter(*emitter, directionDegrees, count, m_pFadeWithGrav2.get(), tuning.Lifetime,
                        tuning.LifetimeSpread, tuning.Speed, tuning.SpeedSpread);
    emitter->SetColour(colour);
    // Runs the emitter through one full interval before it is stored, so the burst is already
    // under way when ProcessEffects first tests it for removal.
    emitter->Process(BurstSeconds);
    m_SparkleEmitters.push_back(std::move(emitter));
}

void CGameScreen::AddSmokeEffect(const CBaseTower* tower)
{
    CTextureManager* textures = m_pSystemPointers->m_pTextureManager;
    SCompoundSprite* definition =
        textures ? textures->LoadCompound(SmokeFolder, SmokeCompound, false) : nullptr;
    if (!tower || !definition)
        return;
    auto smoke = std::make_unique<CCompoundSprite>(tower->GetXY(), definition, nullptr);
    // Played once and not looped, because ProcessEffects removes the smoke only when its animation
    // has stopped.
    if (CAnimationSystem* animation = smoke->GetAnimation())
        animation->PlayOnce(false);
    m_Effects.push_back(std::move(smoke));
}

// Collects changes from towers and aircraft and sends them with the current cash. A tick with no
// updates and no change in money is not sent, which keeps idle moments off the network.
void CGameScreen::SendNetTick()
{
    SGameNetTick tick;
    tick.Cash = m_pGameProfile->m_Cash;
    m_pSystemPointers->m_pTowerManager->CollectSyncUpdates(tick);
    if (CAircraftManager* aircraft = m_pSystemPointers->m_pAircraftManager)
        aircraft->CollectSyncUpdates(tick);
    if (m_bMoneyDirty || !tick.Towers.empty() || !tick.Aircraft.empty())
        SendNetworkEvent(tick);
    // A set flag has always led to a send just above, so clearing it here loses no change in cash.
    m_bMoneyDirty = false;
}

// Callers here pass a newly allocated event and keep no pointer to it; it is handed on to the
// event manager and not deleted here.
void CGameScreen::SendGameEvent(IEvent* event) const
{
    m_pSystemPointers->m_pEventManager->SendEvent(event);
}

void CGameScreen::SavePlayerProfile() const
{
    if (m_pPlayerProfile)
        m_pPlayerProfile->InternalSave(m_pSystemPointers->m_pFileIO, false, false);
}

bool CGameScreen::TakeQuestProgressChange() const
{
    CDailyQuestManager* quests = m_pSystemPointers->m_pDailyQuestManager;
    // exchange returns the old value and resets the flag in one go, so a second call reports no
    // change until new progress is made. Without a quest manager the answer is false.
    return quests && std::exchange(quests->m_bProgressChanged, false);
}

void CGameScreen::SavePlayerProfileWithQuests() const
{
    if (m_pPlayerProfile)
        m_pPlayerProfile->InternalSave(m_pSystemPointers->m_pFileIO, true, true);
}
