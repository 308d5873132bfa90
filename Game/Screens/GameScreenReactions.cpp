// The game screen's reactions to rounds, pops, escapes and rewards: what they change in the game
// record and the player profile, and the news and popups that follow.
#include "Game/Screens/CoopMessageReactions.h"
#include "Game/Screens/GameScreen.h"

#include "Analytics/JZAnalytics.h"
#include "Events/EventManager.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/MapVocabulary.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/PuffetvasionManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/PopEffectPool.h"
#include "Game/Objects/Puffets/Abilities/BossStunProjectile.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/GameRewardData.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Math/Transitions/Transitions.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
constexpr const char* HealthyBananas = "zlt5healthybananas";
constexpr const char* DoubleCashProduct = "zlt5doublecashmode";
constexpr const char* DoubleCashSubscription = "zlt5doublecash_sub";

// Co-op messages of the reactions.

// Pops and tower experience from this round on count less.
constexpr int32_t LateRound = 70;
constexpr float LatePopExperience = 0.3f;
constexpr double RoundBonusBase = 99.0;
constexpr float CoopCashShare = 0.5f;
constexpr uint32_t RaruzerizevBossType = 0x80000;
constexpr uint32_t VedezidozavBossType = 0x10000;
// Escapes of the thirteen lowest puffet types fire the game's escape weapons.
constexpr uint32_t EscapeWeaponTypes = 0x2000;
constexpr int32_t MaxUpgradeLevel = 4;
constexpr uint32_t AgentTip = 128;
constexpr uint32_t FreeplayTip = 2048;
// Round 1 of an odyssey's first map.
constexpr uint32_t OdysseyTip = 262144;
constexpr uint32_t HuntDrops = 5;
constexpr float AgentIconScale = 0.8f;
constexpr float AgentFallbackInset = 30.0f;
constexpr uint32_t FastSparkleFlag = 1;

constexpr const char* HuntDropSheet = "puffethunt_sheet";
constexpr const char* BossDeathFolder = "Assets/JSON/PuffetSprites/";
constexpr const char* BossDeathCompound = "boss_death.json";

// Tips of the rounds that bring something new.
struct SRoundTip
{
    int32_t Round;
    uint32_t Tip;
};
constexpr SRoundTip RoundTips[] = {{20, 1}, {28, 2}, {24, 4}, {17, 8}, {40, 16}, {46, 32}, {85, 64}};

uint32_t TipOfRound(int32_t round)
{
    for (const SRoundTip& entry : RoundTips)
        if (entry.Round == round)
            return entry.Tip;
    return 0;
}

std::string DifficultyName(int32_t difficulty)
{
    const char* name = GameKindName(GameDifficultyNames, difficulty);
    return name ? name : "";
}
} // namespace

void CGameScreen::SubscribeReactions(CEventManager* events)
{
    CObserver<CRoundStartedEvent>::Subscribe(events);
    CObserver<CRoundEndedEvent>::Subscribe(events);
    CObserver<CPuffetPoppedEvent>::Subscribe(events);
    CObserver<CPuffetDamagedEvent>::Subscribe(events);
    CObserver<CPuffetEscapedEvent>::Subscribe(events);
    CObserver<CGiveMoneyEvent>::Subscribe(events);
    CObserver<CGiveLivesEvent>::Subscribe(events);
    CObserver<CGiveZedezoMoneyEvent>::Subscribe(events);
    CObserver<CGiveAgentEvent>::Subscribe(events);
    // Cash news, sent on every pop, only matters to a co-op game's sync; a game turns co-op only
    // as it starts.
    CObserver<CMoneyUpdatedEvent>::Subscribe(m_bCoopGame ? events : nullptr);
    CObserver<CTowerUnlockedEvent>::Subscribe(events);
    CObserver<CTowerLeveledUpEvent>::Subscribe(events);
    CObserver<CTipPopupEvent>::Subscribe(events);
    CObserver<CTowerPurchaseAgentEvent>::Subscribe(events);
    CObserver<CDisconnectGameEvent>::Subscribe(events);
    CObserver<CLostGameEvent>::Subscribe(events);
    CObserver<CWonGameEvent>::Subscribe(events);
    CObserver<CPuffetStunProjectileEvent>::Subscribe(events);
    if (events && !m_pCoopReactions)
        m_pCoopReactions = std::make_unique<CCoopMessageReactions>(*this, *m_pSystemPointers);
    if (m_pCoopReactions)
        m_pCoopReactions->Subscribe(events);
}

bool CGameScreen::IsPartnerCaughtUp() const
{
    // Before this game's first round the current round is the one about to start, which neither
    // side has completed: the partner is not behind then.
    const bool roundPlayed =
        m_pSystemPointers->m_pRoundManager->GetRoundNumber() >= m_pGameProfile->m_CurrentRound;
    return !m_bCoopGame || !roundPlayed || m_iOpponentRound >= m_pGameProfile->m_CurrentRound;
}

bool CGameScreen::OwnsDoubleCash() const
{
    return m_pPlayerProfile &&
           m_pPlayerProfile->HasRegisteredAnyPremiumProduct({DoubleCashProduct, DoubleCashSubscription});
}

void CGameScreen::HandleEvent(CRoundStartedEvent* /*event*/)
{
    CRoundManager& rounds = *m_pSystemPointers->m_pRoundManager;
    const bool autoRound = m_pPlayerProfile && m_pPlayerProfile->AutoRoundOn;
    if (m_bCoopGame)
    {
        if (m_Packet.localPlayerIndex == 0)
            SetFastForward(m_bFastForward, true);
        else if (m_bFastForward)
            SetFastForward(true, false);
    }
    else if (m_bFastForward && (m_pGameProfile->m_Mode == CGameProfile::Sandbox || !autoRound))
        SetFastForward(true, false);
    m_uSparkleFlags &= ~FastSparkleFlag;
    SaveGameProgress();
    SavePlayerProfile();
    const int32_t round = rounds.GetRoundNumber();
    rounds.ApplyPeriodicBonuses(static_cast<uint32_t>(std::max(round, 0)));
    m_pGameProfile->m_CurrentRound = round;
    JZAnalytics::GetInstance()->SetCustomValue("Game Round", std::to_string(round));
    m_fLivesDrainTimer =
        static_cast<float>(m_pGameRules->LoseLivesGracePeriod + m_pGameRules->LoseLivesTimer);
    QueueRoundStartTips(round);
    if (!m_Packet.puffetvasionEventId.empty() && m_pPlayerProfile)
        m_pPlayerProfile->Puffetvasion.LastAttempt = m_pPlayerProfile->GetClock().GetServerTimeMs();
}

void CGameScreen::QueueRoundStartTips(int32_t round)
{
    const COdysseyManager* odyssey = m_pSystemPointers->m_pOdysseyManager;
    if (m_Packet.gameType == OdysseyGame && round == 1 && odyssey && odyssey->ChosenProgress() <= 0)
        SendGameEvent(new CTipPopupEvent(OdysseyTip));
    if (m_Packet.gameMode != CGameProfile::Standard || m_Packet.gameType != StandardGame)
        return;
    SendGameEvent(new CTipPopupEvent(TipOfRound(round)));
    if (round == m_pGameRules->TargetRound + 1)
        SendGameEvent(new CTipPopupEvent(FreeplayTip));
}

void CGameScreen::HandleEvent(CRoundEndedEvent* event)
{
    if (m_bGameOver)
        return;
    const int32_t round = event->Round;
    CRoundManager& rounds = *m_pSystemPointers->m_pRoundManager;
    SubmitModeScore();
    RecordTrackProgress(rounds.GetRoundNumber());
    ApplyRoundEndSpeed();
    AgeTowers();
    ConsumeMostExpensiveTower(round);
    rounds.ApplyRoundBonus(static_cast<uint32_t>(std::max(round, 0)));
    AutoUpgradeTowers();
    AddHealthyBananaLives();
    m_pSystemPointers->m_pTowerManager->DistributeExperience(
        round, static_cast<uint32_t>(std::max(rounds.GetStrengthTotal(), 0)));
    PayRoundBonus(round);
    if (m_pSystemPointers->m_pTowerFactory && m_pPlayerProfile)
        m_pSystemPointers->m_pTowerFactory->CheckTowerUnlocks(
            static_cast<uint64_t>(std::max(m_pPlayerProfile->Rank, 0)));
    if (m_Packet.gameMode == CGameProfile::Standard && m_Packet.gameType == StandardGame &&
        !m_pGameRules->DisableHints && m_pPlayerProfile && m_pPlayerProfile->ShowHints)
        QueuePopup(std::make_unique<CHintEvent>(round));
    if (COdysseyManager* odyssey =
            m_Packet.gameType == OdysseyGame ? m_pSystemPointers->m_pOdysseyManager : nullptr)
        odyssey->RecordGameLives(m_pGameProfile->m_Health);
    SendNetworkEvent(SOpponentRoundComplete{static_cast<int32_t>(m_pGameProfile->m_CurrentRound)});
}

void CGameScreen::ApplyRoundEndSpeed()
{
    if (m_Packet.gameMode == CGameProfile::Vuraravori)
        return;
    const bool autoRound = m_pPlayerProfile && m_pPlayerProfile->AutoRoundOn;
    if (m_bCoopGame || m_pGameProfile->m_Mode == CGameProfile::Sandbox || !autoRound)
    {
        m_fGameSpeed = 1.0f;
        SendGameEvent(new CFastForwardUpdated(false));
    }
}

void CGameScreen::AgeTowers()
{
    const int32_t lifespan = m_pGameRules->TowerLifespan;
    if (lifespan == -1)
        return;
    const std::vector<CBaseTower*> towers = m_pSystemPointers->m_pTowerManager->GetLiveTowers();
    for (CBaseTower* tower : towers)
        if (++tower->m_Age >= lifespan)
        {
            AddSmokeEffect(tower);
            tower->SetDying();
        }
}

void CGameScreen::ConsumeMostExpensiveTower(int32_t round)
{
    const int32_t period = m_pGameRules->ConsumeMostExpensiveTowerRounds;
    // A period of 0 or below consumes nothing (as -1, the rule's off value).
    if (period <= 0 || round % period != 0)
        return;
    CBaseTower* dearest = nullptr;
    for (CBaseTower* tower : m_pSystemPointers->m_pTowerManager->GetLiveTowers())
        if (tower->m_TowerType != TowerType::WizardLord && !tower->GetParentTower() &&
            (!dearest || tower->m_MoneySpent > dearest->m_MoneySpent))
            dearest = tower;
    if (dearest)
    {
        AddSmokeEffect(dearest);
        dearest->SetDying();
        return;
    }
    m_bHalted = true;
    SendGameEvent(new CLostGameEvent(CLostGameEvent::NoTowerToConsume));
}

int32_t CGameScreen::AutoUpgradePath(int32_t levelA, int32_t levelB)
{
    int32_t path = levelB > levelA ? 1 : 0;
    if (levelA == MaxUpgradeLevel || levelB == MaxUpgradeLevel)
        path = levelA == MaxUpgradeLevel ? 1 : 0;
    const int32_t chosen = path == 0 ? levelA : levelB;
    const int32_t other = path == 0 ? levelB : levelA;
    if (chosen > 3 || (other >= 3 && chosen >= 2))
        return -1;
    return path;
}

void CGameScreen::AutoUpgradeTowers()
{
    if (!m_pGameRules->TowersAutoUpgrade)
        return;
    CTowerManager& manager = *m_pSystemPointers->m_pTowerManager;
    const std::vector<CBaseTower*> towers = manager.GetLiveTowers();
    for (CBaseTower* tower : towers)
    {
        if (tower->m_Properties.IsAgent)
            continue;
        const int32_t path = AutoUpgradePath(tower->GetUpgradeLevel(0), tower->GetUpgradeLevel(1));
        if (path >= 0)
            manager.UpgradeTower(tower, static_cast<uint32_t>(path), false);
    }
}

void CGameScreen::AddHealthyBananaLives()
{
    int32_t lives = 0;
    if (m_pPlayerProfile && m_pPlayerProfile->HasRegisteredPremiumProduct(HealthyBananas) &&
        m_pGameProfile->m_Difficulty != ZarodazezeDifficulty)
        for (const CBaseTower* tower : m_pSystemPointers->m_pTowerManager->GetLiveTowers())
            if (tower->m_TowerType == TowerType::BananaFarm)
                lives += tower->GetUpgradeLevel(0) + tower->GetUpgradeLevel(1) + 1;
    // Only a change is told: both devices end each round, and two unchanged totals sent at once
    // would cross on the wire, each side taking the other's older count of escapes.
    if (lives == 0)
        return;
    m_pGameProfile->m_Health += lives;
    SendNetworkEvent(SOpponentSyncRetrieved{static_cast<int32_t>(m_pGameProfile->m_Health)});
}

void CGameScreen::PayRoundBonus(int32_t round)
{
    if (!m_pGameRules->CanEarnMoney || m_Packet.gameMode == CGameProfile::Vuraravori)
        return;
    double bonus = m_pGameRules->MoneyPerRound + static_cast<int32_t>(round + RoundBonusBase);
    if (OwnsDoubleCash())
        bonus *= 2.0;
    m_pGameProfile->AddMoney(bonus);
}

void CGameScreen::HandleEvent(CPuffetPoppedEvent* event)
{
    if (m_bGameOver || !event->Puffet)
        return;
    CPuffet& puffet = *event->Puffet;
    if (&puffet == m_pBossPuffet)
        PopBoss();
    if (&puffet == m_pGoldenPuffet && !m_bGoldenPuffetPopped)
        PopGoldenPuffet(puffet);
    const uint32_t pops = event->DestroyedOutright ? puffet.GetRPE() : 1;
    if (m_pGameProfile->m_Mode != CGameProfile::Sandbox)
        BookPop(puffet, pops);
    if (puffet.IsBoss)
        DefeatBoss(puffet);
}

void CGameScreen::PopBoss()
{
    C_GameSFXManager& sounds = *C_GameSFXManager::GetInstance();
    if (m_pBossPuffet->GetType() == VedezidozavBossType)
        sounds.PlayCue(SoundCue::SWAMP_DEATH);
    sounds.PlayCue(SoundCue::BOSS_DEATH);
    m_pBossPuffet = nullptr;
    if (m_pBossEffect)
        m_pBossEffect->SetEmitting(false);
}

void CGameScreen::PopGoldenPuffet(CPuffet& puffet)
{
    const CVec2 position = puffet.Position();
    if (m_pDummyTower)
        m_pDummyTower->SetTargetPosition(position.x, position.y);
    m_bGoldenPuffetPopped = true;
    if (m_pGoldenPuffetEffect)
        m_pGoldenPuffetEffect->SetEmitting(false);
    CTextureManager* textures = m_pSystemPointers->m_pTextureManager;
    const CRGBA white(255, 255, 255, 255);
    if (textures && textures->SpriteExists(HuntDropSheet, "golden_puffet_sparkle"))
        EmitSparkles(position, -90.0f, 100, white,
                     textures->GetSpriteInfoPtr(HuntDropSheet, "golden_puffet_sparkle"),
                     {0.5f, 0.2f, 150.0f, 50.0f});
    if (textures && textures->SpriteExists(HuntDropSheet, "golden_puffet_glow"))
        EmitSparkles(position, -90.0f, 20, white,
                     textures->GetSpriteInfoPtr(HuntDropSheet, "golden_puffet_glow"),
                     {0.7f, 0.2f, 200.0f, 70.0f});
    FireDummyTowerWeapons(WeaponType::AgentDrop, &puffet, 1);
    FireDummyTowerWeapons(WeaponType::PuffetHuntDrop, &puffet, HuntDrops);
    EndHunt(true);
}

void CGameScreen::FireDummyTowerWeapons(uint32_t weaponType, CPuffet* target, uint32_t shots)
{
    if (!m_pDummyTower)
        return;
    for (size_t i = 0; i < m_pDummyTower->GetWeaponSlotCount(); ++i)
    {
        CWeapon* weapon = m_pDummyTower->GetWeaponSlot(i)->GetWeapon();
        if (!weapon || weapon->Settings.WeaponType != weaponType)
            continue;
        weapon->CurrentTarget = target;
        if (weaponType == WeaponType::PuffetHuntDrop && shots > 1)
            weapon->PayoutCount = static_cast<int32_t>(shots);
        for (uint32_t shot = 0; shot < shots; ++shot)
            weapon->Fire();
    }
}

float CGameScreen::GetPopCashValue(const CPuffet& puffet, uint32_t pops) const
{
    if (m_bBossGame)
    {
        if (m_uBossType != RaruzerizevBossType)
            return 1.0f;
        const CBossManager* bosses = m_pSystemPointers->m_pBossManager;
        const float level = static_cast<float>(bosses ? bosses->GetBossLevel() : 1);
        return level < 10.0f ? 1.5f : std::max(1.0f, (20.0f - 0.5f * level) / 10.0f);
    }
    float value = puffet.CashValue * static_cast<float>(pops) *
                  m_pGameRules->GetCashRoundModifier(m_pGameProfile->m_CurrentRound);
    if (OwnsDoubleCash())
        value *= 2.0f;
    return value;
}

void CGameScreen::BookPop(const CPuffet& puffet, uint32_t pops)
{
    if (puffet.GivesCash && m_pGameRules->CanEarnMoney)
        m_pGameProfile->AddMoney((m_bCoopGame ? CoopCashShare : 1.0f) * m_pGameRules->CashPerPopModifier *
                                 GetPopCashValue(puffet, pops));
    if (!m_pPlayerProfile)
        return;
    const float perPop = m_pGameProfile->m_CurrentRound < LateRound ? 1.0f : LatePopExperience;
    if (m_pPlayerProfile->AddRankXP(perPop * static_cast<float>(pops)))
        SendGameEvent(new CRankUpEvent(m_pPlayerProfile->Rank));
    m_pPlayerProfile->RecordPop(puffet.GetType(), puffet.ActiveEffects, pops);
}

void CGameScreen::DefeatBoss(CPuffet& puffet)
{
    m_bBossDefeated = true;
    m_pGameProfile->m_Finished = true;
    if (m_pBossCompound)
    {
        m_pBossCompound->SetVisible(true);
        if (CAnimationSystem* animation = m_pBossCompound->GetAnimation())
            animation->PlayLooping(false);
        m_pBossCompound->SetXY(puffet.Position());
        m_pBossCompound->SetAngle(puffet.GetAngle());
    }
    CTextureManager* textures = m_pSystemPointers->m_pTextureManager;
    if (SCompoundSprite* death =
            textures ? textures->LoadCompound(BossDeathFolder, BossDeathCompound, false) : nullptr)
    {
        m_pBossIntroCover = std::make_unique<CCompoundSprite>(puffet.Position(), death, nullptr);
        StartBossAnimation(m_pBossIntroCover.get());
    }
    m_fGameSpeed = 1.0f;
    SendGameEvent(new CFastForwardUpdated(false));
    if (CBaseScreen* hud = GetHud())
        hud->SetFlags(hud->GetFlags() | CBaseScreen::FLAG_NO_INPUT | CBaseScreen::FLAG_HOLD_INPUT);
}

void CGameScreen::HandleEvent(CPuffetDamagedEvent* event)
{
    if (!event->Puffet)
        return;
    if (event->Puffet->IsBoss)
        m_pGameProfile->AddMoney((m_bCoopGame ? CoopCashShare : 1.0f) * m_pGameRules->CashPerPopModifier *
                                 static_cast<float>(m_pGameRules->BossDamageCash));
    if (m_bGoldenHuntActive && event->Puffet == m_pGoldenPuffet)
        AddGoldenPuffetDamage(event->Amount);
}

void CGameScreen::AddGoldenPuffetDamage(float damage)
{
    m_fGoldenPuffetDamage += damage;
    const CGameSystemPointers& registry = *m_pSystemPointers;
    if (m_pGoldenPuffet && registry.m_pPuffetManager->GetPopEffects())
        registry.m_pPuffetManager->GetPopEffects()->AddPop(m_pGoldenPuffet->Position());
    // A step of 0 would drop for ever.
    if (m_fGoldenPuffetDamageStep <= 0.0f)
        return;
    while (m_fGoldenPuffetDamage >= m_fGoldenPuffetDamageStep)
    {
        if (m_pDummyTower && m_pGoldenPuffet)
            m_pDummyTower->SetTargetPosition(m_pGoldenPuffet->Position().x, m_pGoldenPuffet->Position().y);
        FireDummyTowerWeapons(WeaponType::PuffetHuntDrop, m_pGoldenPuffet, 1);
        m_fGoldenPuffetDamage -= m_fGoldenPuffetDamageStep;
    }
}

void CGameScreen::HandleEvent(CPuffetEscapedEvent* event)
{
    if (!event->Puffet)
        return;
    const CPuffet& puffet = *event->Puffet;
    if (m_bCoopGame && m_Packet.localPlayerIndex != 0)
    {
        TellDummyTowerOfEscape(puffet);
        return;
    }
    if (&puffet == m_pBossPuffet)
    {
        m_pGameProfile->m_Health = 0;
        m_pBossPuffet = nullptr;
        if (m_pBossEffect)
            m_pBossEffect->SetEmitting(false);
    }
    const bool golden = &puffet == m_pGoldenPuffet;
    if (golden)
        LoseGoldenPuffet();
    if (m_pGameProfile->m_Mode == CGameProfile::Sandbox)
        return;
    if (!golden)
    {
        TellDummyTowerOfEscape(puffet);
        if (puffet.Health > 0.0f)
            m_pGameProfile->m_Health -= static_cast<int32_t>(puffet.GetRPE());
    }
    // A lost game's lives stay at 0, which the partner has been told: telling it again could reach
    // a partner that has already restarted.
    const bool lostBefore = m_bGameOver;
    EndGameIfOutOfLives();
    if (!lostBefore)
        SendNetworkEvent(SOpponentSyncRetrieved{static_cast<int32_t>(m_pGameProfile->m_Health)});
}

void CGameScreen::TellDummyTowerOfEscape(const CPuffet& puffet)
{
    if (!m_pDummyTower || puffet.GetType() >= EscapeWeaponTypes)
        return;
    for (uint32_t index : m_pDummyTower->m_Properties.SlotsToFireOnPuffetEscape)
        if (CWeaponSlot* slot = m_pDummyTower->GetWeaponSlot(index); slot && slot->GetWeapon())
            slot->GetWeapon()->Fire();
}

void CGameScreen::LoseGoldenPuffet()
{
    m_pGoldenPuffet = nullptr;
    if (m_pGoldenPuffetEffect)
        m_pGoldenPuffetEffect->SetEmitting(false);
    EndHunt(false);
}

// The hunt is over with the golden puffet popped (a victory) or escaped; the record forgets it.
void CGameScreen::EndHunt(bool victory)
{
    const char* huntName = NameOfBit(PuffetType::Names, static_cast<uint64_t>(m_Packet.puffetHuntType));
    SendAnalytics("PuffetHunt",
                  {{"Victory", victory ? "1" : "0"},
                   {"Map", m_Packet.mapName},
                   {"Round", std::to_string(m_pGameProfile->m_CurrentRound)},
                   {"Type", huntName ? huntName : ""},
                   {"TimePlayed", std::to_string(static_cast<int32_t>(m_pGameProfile->m_TimePlayed))}});
    m_pGameProfile->ClearHuntEvent();
    m_pGameProfile->Save();
}

void CGameScreen::EndGameIfOutOfLives()
{
    if (m_pGameProfile->m_Health > 0)
        return;
    m_pGameProfile->m_Health = 0;
    if (COdysseyManager* odyssey =
            m_Packet.gameType == OdysseyGame ? m_pSystemPointers->m_pOdysseyManager : nullptr)
        odyssey->Health = 0;
    if (m_bGameOver)
        return;
    RecordTrackProgress(std::max(m_pGameProfile->m_CurrentRound - 1, 0));
    SendGameEvent(new CLostGameEvent(CLostGameEvent::OutOfLives));
    if (m_bBossGame)
        SendBossEndAnalytics();
}

void CGameScreen::HandleEvent(CGiveMoneyEvent* event)
{
    if (m_bGameOver || !m_pGameRules->CanEarnMoney)
        return;
    double amount = event->Amount;
    if (OwnsDoubleCash())
        amount *= 2.0;
    m_pGameProfile->AddMoney(amount);
    SendGameEvent(new SCollectedCashEvent(static_cast<uint32_t>(amount), event->TowerType, event->FromBank));
}

void CGameScreen::HandleEvent(CGiveLivesEvent* event)
{
    if (m_bGameOver || m_pGameProfile->m_Mode == CGameProfile::Sandbox ||
        m_pGameProfile->m_Difficulty == ZarodazezeDifficulty)
        return;
    m_pGameProfile->m_Health += event->Amount;
    // Lives taken away end the game as escapes do.
    EndGameIfOutOfLives();
    SendNetworkEvent(SOpponentSyncRetrieved{static_cast<int32_t>(m_pGameProfile->m_Health)});
}

void CGameScreen::HandleEvent(CGiveZedezoMoneyEvent* event)
{
    if (m_bGameOver || m_pGameProfile->m_Mode == CGameProfile::Sandbox || !m_pPlayerProfile)
        return;
    m_pPlayerProfile->AddZedezoMoney(event->Amount, true);
    SendGameEvent(new CZedezoMoneyUpdated(m_pPlayerProfile->ZedezoMoney));
}

void CGameScreen::HandleEvent(CGiveAgentEvent* event)
{
    m_AwardedAgent = CGameRewardData::GetProAgentIfUnlocked(m_Packet.puffetHuntAgentAward, m_pSystemPointers);
    if (m_pPlayerProfile)
        m_pPlayerProfile->AddToTowerInventory(m_AwardedAgent);
    // The icon flies to the HUD's abilities button, or to where it would stand.
    const auto* hud = dynamic_cast<const CGameHudScreen_Base*>(GetHud());
    const CVec2 target =
        hud ? hud->GetAbilitiesButtonPosition()
            : CVec2(AgentFallbackInset,
                    static_cast<float>(CScreenInfo::GetInstance()->height) - AgentFallbackInset);
    const CVec2 drop(event->X, event->Y);
    m_AgentPath = {drop, CVec2(drop.x, drop.y - 30.0f), CVec2(drop.x, drop.y - 10.0f), target};
    m_pAgentIcon = std::make_unique<CBasePositionableObject>();
    m_pAgentIcon->SetXY(drop);
    CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    const STowerInfo* info = towers ? towers->GetTowerInfo(m_AwardedAgent) : nullptr;
    CTextureManager* textures = m_pSystemPointers->m_pTextureManager;
    if (info && textures && textures->SpriteExists("in_game_hud", info->Icon))
    {
        auto* icon = new CSprite(textures->GetSpriteInfoPtr("in_game_hud", info->Icon), false, 0.0f, 0.0f);
        icon->SetScale(CVec2(AgentIconScale, AgentIconScale));
        m_pAgentIcon->AddChild(icon);
    }
    if (CTransitions* transitions = m_pSystemPointers->m_pTransitions)
        for (int32_t transition : {m_iAgentMoveTransition, m_iAgentScaleTransition})
        {
            transitions->ResetTransition(transition);
            transitions->ResumeTransition(transition);
        }
}

void CGameScreen::HandleEvent(CMoneyUpdatedEvent* /*event*/)
{
    if (m_bCoopGame)
        m_bMoneyDirty = true;
}

void CGameScreen::HandleEvent(CTowerUnlockedEvent* event)
{
    CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    const STowerInfo* info = towers ? towers->GetTowerInfo(event->TowerType) : nullptr;
    if (info && info->HideWhenLocked && event->Path == 0 && event->Level == 0)
        return;
    QueuePopup(std::make_unique<CTowerUnlockedEvent>(event->TowerType, event->Path, event->Level));
}

void CGameScreen::HandleEvent(CTowerLeveledUpEvent* event)
{
    QueuePopup(std::make_unique<CTowerLeveledUpEvent>(event->TowerType, event->Path, event->Level));
}

void CGameScreen::HandleEvent(CTipPopupEvent* event)
{
    QueuePopup(std::make_unique<CTipPopupEvent>(event->TipValue));
}

void CGameScreen::HandleEvent(CTowerPurchaseAgentEvent* /*event*/)
{
    const bool hasAgent = (m_pGameProfile && m_pGameProfile->HasAgentInInventory()) ||
                          (m_pPlayerProfile && m_pPlayerProfile->HasAgentInTowerInventory());
    if (hasAgent && !m_bHalted)
        SendGameEvent(new CTipPopupEvent(AgentTip));
}

void CGameScreen::HandleEvent(CDisconnectGameEvent* event)
{
    QueuePopup(std::make_unique<CDisconnectGameEvent>(event->Message));
    m_bCoopGame = false;
    if (m_pGameProfile)
        m_pGameProfile->m_AllyFreeplayDecision = 2;
}

void CGameScreen::HandleEvent(CLostGameEvent* event)
{
    QueuePopup(std::make_unique<CLostGameEvent>(event->Reason));
    m_bFastForward = false;
    m_fGameSpeed = 1.0f;
    SendGameEvent(new CFastForwardUpdated(false));
    m_bGameOver = true;
    m_pGameProfile->m_Finished = true;
    CheckAchievements();
    if (m_pMap && (m_pMap->GetEffects() & MapEffect::Fireworks))
        m_uSparkleFlags |= FastSparkleFlag;
    SendEndAnalytics(false);
}

void CGameScreen::HandleEvent(CWonGameEvent* event)
{
    auto copy = std::make_unique<CWonGameEvent>(*event);
    QueuePopup(std::move(copy));
    if (m_pMap && (m_pMap->GetEffects() & MapEffect::Fireworks))
        m_uSparkleFlags |= FastSparkleFlag;
    RecordEventCompletion();
    SendEndAnalytics(true);
}

void CGameScreen::RecordEventCompletion()
{
    if (!m_pPlayerProfile)
        return;
    const CTheCrucibleInfo& crucible = *m_pGameProfile->GetTheCrucibleInfo();
    if (!m_Packet.theCrucibleEventId.empty() && !crucible.eventID.empty())
        m_pPlayerProfile->SetLastCompletedTheCrucible(crucible.eventID, crucible.cycle);
    const CMixNMatchInfo& mix = *m_pGameProfile->GetMixNMatchInfo();
    if (!m_Packet.mixNMatchEventId.empty() && !mix.eventID.empty())
        m_pPlayerProfile->SetLastCompletedMixNMatch(mix.eventID, mix.cycle);
}

void CGameScreen::EndPuffetvasionAttempt(bool won)
{
    if (m_Packet.puffetvasionEventId.empty() || !m_pPlayerProfile || !m_pGameProfile)
        return;
    if (CPuffetvasionManager* invasion = m_pSystemPointers->m_pPuffetvasionManager)
        invasion->AwardPendingPrizes();
    SPuffetvasionRecord& record = m_pPlayerProfile->Puffetvasion;
    record.LastAttempt = m_pPlayerProfile->GetClock().GetServerTimeMs();
    SendAnalytics("PuffetvasionEnd",
                  {{"Won", won ? "1" : "0"},
                   {"EventID", record.EventID},
                   {"DayIndex", std::to_string(record.AttemptDayIndex)},
                   {"Round", std::to_string(m_pGameProfile->m_CurrentRound)},
                   {"TimePlayed", std::to_string(static_cast<int32_t>(m_pGameProfile->m_TimePlayed))}});
    SavePlayerProfile();
}

// The end of a game reported for the special events that ran in it.
void CGameScreen::SendEndAnalytics(bool won)
{
    const std::string round = std::to_string(m_pGameProfile->m_CurrentRound);
    const std::string timePlayed = std::to_string(static_cast<int32_t>(m_pGameProfile->m_TimePlayed));
    const std::string result = won ? "1" : "0";
    EndPuffetvasionAttempt(won);
    const std::string coop = m_bCoopGame ? "1" : "0";
    const CPreferredZedezoInfo& preferred = *m_pGameProfile->GetPreferredZedezoInfo();
    if (preferred.IsValid())
    {
        const bool specialty = !preferred.preferredBuilding.empty();
        const bool owned =
            specialty && m_pPlayerProfile && m_pPlayerProfile->HasSpecialty(preferred.preferredBuilding);
        SendAnalytics("PrefZedezoEnd", {{"Won", result},
                                        {"RewardConditionsMet",
                                         m_pGameProfile->m_PreferredZedezoRewardConditionsMet ? "1" : "0"},
                                        {"PrefSpecialtyAvailable", specialty ? "1" : "0"},
                                        {"PrefSpecialtyActive", owned ? "1" : "0"},
                                        {"EventID", preferred.eventID},
                                        {"EventCycle", std::to_string(preferred.cycle)},
                                        {"Round", round},
                                        {"TimePlayed", timePlayed},
                                        {"Coop", coop},
                                        {"Difficulty", DifficultyName(m_pGameProfile->m_Difficulty)}});
    }
    const CZedezoTeamInfo& team = *m_pGameProfile->GetZedezoTeamInfo();
    if (team.IsValid())
        SendAnalytics("ChallengeZedezoEnd", {{"Won", result},
                                             {"EventID", team.eventID},
                                             {"EventCycle", std::to_string(team.cycle)},
                                             {"Round", round},
                                             {"TimePlayed", timePlayed},
                                             {"Coop", coop},
                                             {"Difficulty", DifficultyName(m_pGameProfile->m_Difficulty)}});
}

void CGameScreen::SendBossEndAnalytics()
{
    if (!m_pPlayerProfile)
        return;
    const SBossRecord& boss = m_pPlayerProfile->Bosses;
    SendAnalytics("BossEnd",
                  {{"Victory", "0"},
                   {"Event", boss.EventID},
                   {"Index", std::to_string(boss.BossIndex)},
                   {"Attempt", std::to_string(boss.BossAttempt)},
                   {"TimePlayed", std::to_string(static_cast<int32_t>(m_pGameProfile->m_TimePlayed))}});
}

void CGameScreen::HandleEvent(CPuffetStunProjectileEvent* event)
{
    m_StunProjectiles.push_back(std::make_unique<CBossStunProjectile>(
        m_pSystemPointers, event->From.x, event->From.y, event->To.x, event->To.y));
}
