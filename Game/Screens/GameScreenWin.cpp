/*
 * Settles a won game and keeps the achievements up to date. WinGame gets the rewards from
 * CalculateRewards, which hands track wins to SettleTrackWin and SettleMedals, credits the profile
 * and saves it; then the mission is recorded, analytics are sent and a CWonGameEvent goes out. The
 * order matters, because whether a win is a first or a repeat is read from the profile before this
 * win is written there. CheckAchievements is a separate path that derives percentages from the
 * profile, stores and reports them, and queues popups for completed achievements not yet viewed.
 * Both paths share m_pPlayerProfile.
 */
#include "Game/Screens/GameScreen.h"

#include "Analytics/JZAnalytics.h"
#include "Events/EventManager.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/LabFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Profile/TrackKeys.h"
#include "Game/Screens/Hud/AchievementTables.h"
#include "Platform/GameCenter/GameCenterInterface.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace
{
// Zedezo money rewards are doubled through this factor while the store cannot sell; there is no
// store in this build, so it always sells.
constexpr double RewardMoneyFactor = 1.0;
// A repeated win pays these shares.
constexpr double RepeatMoneyShare = 0.4;
// Applied without rounding, since CalculateRewards truncates the experience afterwards: 99 becomes
// 19.8 and is then cut to 19.
constexpr double RepeatXPShare = 0.2;
// This and the next are fixed sums that replace the 0.4 share when their mission is repeated. The
// event multiplier still applies to them.
constexpr uint32_t FastUpgradesRepeatMoney = 30;
constexpr uint32_t VaziMadnessRepeatMoney = 5;
constexpr double FullPercent = 100.0;
// Each of the Easy, Medium and Hard medals of the current track counts this much.
constexpr double TrackMedalPercent = 33.4;
// Tracks counted toward the track-medal achievement, from the top of the track list.
constexpr size_t TrackStarTracks = 22;
constexpr int32_t TopSpecialtyLevel = 4;

// Progress toward target as a percent (more than 100 once past it).
double PercentOf(double value, double target)
{
    // 1250 of 5000 gives 25 and 6000 of 5000 gives 120; CheckAchievements caps the result. The
    // target must not be 0.
    return value / target * FullPercent;
}

// An unlisted difficulty gives 0, which matches no stored medal. SettleMedals then treats the win
// as a first one, with full money but 0 tokens and no difficulty medal written.
uint32_t MedalOfDifficulty(int32_t difficulty)
{
    switch (difficulty)
    {
    case EasyDifficulty:
        return SMapProgress::EasyMedal;
    case MediumDifficulty:
        return SMapProgress::MediumMedal;
    case HardDifficulty:
        return SMapProgress::HardMedal;
    case ZarodazezeDifficulty:
        return SMapProgress::ZarodazezeMedal;
    default:
        return 0;
    }
}

// Expects a single flag, because each line tests for equality: Easy and Medium combined would set
// nothing. The |= only adds, so a medal already won is not cleared.
void WriteMedal(SMapProgress& progress, uint32_t medal)
{
    progress.HasBronze |= medal == SMapProgress::EasyMedal;
    progress.HasSilver |= medal == SMapProgress::MediumMedal;
    progress.HasGold |= medal == SMapProgress::HardMedal;
    progress.HasZarodazeze |= medal == SMapProgress::ZarodazezeMedal;
    progress.HasReverse |= medal == SMapProgress::ReverseMedal;
    progress.HasClassic |= medal == SMapProgress::ClassicMedal;
}

uint32_t TokensOfDifficulty(const CGameRules& rules, int32_t difficulty)
{
    switch (difficulty)
    {
    case EasyDifficulty:
        return rules.TokensEasy;
    case MediumDifficulty:
        return rules.TokensMedium;
    case HardDifficulty:
        return rules.TokensHard;
    case ZarodazezeDifficulty:
        return rules.TokensZarodazeze;
    default:
        return 0;
    }
}

uint32_t TruncateToUnsigned(double value)
{
    return value > 0.0 && std::isfinite(value) ? static_cast<uint32_t>(std::min(value, 4294967295.0)) : 0;
}

// Achievement progress goes to the game service, which clamps it and keeps the best.
void ReportAchievement(CGameCenterInterface* service, const std::string& id, double percent)
{
    if (!service)
        return;
    SAchievementInfo achievement;
    achievement.identifier = id;
    achievement.percentComplete = static_cast<float>(percent);
    service->SubmitAchievement(achievement);
}

// Achievement id and lab item. AddLabAchievements adds the file extension to find the definition
// but uses the bare name as the key into LabXP.
const char* const LabAchievements[][2] = {
    {"ZLT5_Moneybags", "StartingCash"},     {"ZLT5_PointyBits", "DoublePierce"},
    {"ZLT5_FastandFurious", "AttackSpeed"}, {"ZLT5_ZedezoTycoon", "SellAmount"},
    {"ZLT5_LongLived", "StartingLives"},    {"ZLT5_VAZIMauler", "BigPuffetSabotage"},
    {"ZLT5_AlwaysOn", "AbilityCooldown"},
};

// Achievement id and the number of missions it needs. The number is text that goes through
// std::stod, which throws if an entry does not start with a number.
const char* const RandomMissionAchievements[][2] = {
    {"ZLT5_SomewhatRandom", "10"},   {"ZLT5_IncreasinglyRandom", "50"}, {"ZLT5_PersistentlyRandom", "100"},
    {"ZLT5_AmazinglyRandom", "200"}, {"ZLT5_EntirelyRandom", "250"},
};

const char* const SpecialtyBuildings[] = {"AcePrivateHangar.json",
                                          "BombingRange.json",
                                          "BoomerangDojo.json",
                                          "DartlingAmmoDump.json",
                                          "DartTrainingFacility.json",
                                          "GlueSupplyDepot.json",
                                          "HeloHangar.json",
                                          "IceFortress.json",
                                          "MageSpire.json",
                                          "MortarEmplacement.json",
                                          "ZodizAcademy.json",
                                          "PirateCove.json",
                                          "RifleRange.json",
                                          "SpikesRUs.json",
                                          "SuperZedezoLair.json",
                                          "TackResearchCenter.json"};
} // namespace

void CGameScreen::SendAnalytics(const std::string& name, const std::map<std::string, std::string>& parameters)
{
    SAnalyticsEvent event(name);
    for (const auto& [key, value] : parameters)
        event.AddParameter(key, value);
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, 2);
}

// Medals and track results are stored under this key, so that co-op and mastery wins can be kept
// apart from plain ones. Co-op is tested first: a co-op game with mastery enabled uses the co-op
// key.
std::string CGameScreen::GetTrackProgressKey() const
{
    if (m_Packet.isCoop)
        return GetCoopTrackName(m_Packet.mapName);
    if (m_Packet.masteryEnabled)
        return GetMasteryTrackName(m_Packet.mapName);
    return m_Packet.mapName;
}

void CGameScreen::WinGame()
{
    double multiplier = 1.0;
    const CPreferredZedezoInfo& preferred = *m_pGameProfile->GetPreferredZedezoInfo();
    if (preferred.IsValid())
        m_pPlayerProfile->SetLastCompletedPreferredZedezo(preferred.eventID, preferred.cycle);
    const CZedezoTeamInfo& team = *m_pGameProfile->GetZedezoTeamInfo();
    if (team.IsValid())
        m_pPlayerProfile->SetLastCompletedZedezoTeam(team.eventID, team.cycle);
    multiplier = GetEventRewardMultiplier();

    // Must run before RecordMissionWin. SettleTrackWin asks the profile whether the special
    // mission is already completed; with the win recorded first, a first win would look like a
    // repeat, paying a fifth of the experience and no tokens.
    const SGameRewards rewards = CalculateRewards(static_cast<float>(multiplier));
    RecordMissionWin();

    uint32_t weeklyChallenges = 0;
    // The difficulty is used as an array index, hence the bounds check. CalculateRewards has
    // already passed this win to RecordDailyChallengeWin, so the number read is the one after it.
    // Other game types send 0.
    if (m_Packet.gameType == ChallengeGame && m_Packet.difficulty >= 0 &&
        static_cast<size_t>(m_Packet.difficulty) < SDailyChallengeRecord::DifficultyCount)
        weeklyChallenges = static_cast<uint32_t>(
            m_pPlayerProfile->DailyChallenge.Difficulties[static_cast<size_t>(m_Packet.difficulty)].ThisWeek);
    // The name may be null for an unknown value, and a std::string cannot be built from null, so
    // an empty string is sent instead.
    const char* difficulty = GameKindName(GameDifficultyNames, m_Packet.difficulty);
    const char* gameType = GameKindName(GameTypeNames, m_Packet.gameType);
    SendAnalytics("Won", {{"Map", m_Packet.mapName},
                          {"Game Type", gameType ? gameType : ""},
                          {"ChallengesCompletedThisWeek", std::to_string(weeklyChallenges)},
                          {"Difficulty", difficulty ? difficulty : ""},
                          {"Collectibles", std::to_string(rewards.Collectibles)},
                          {"TimePlayed", std::to_string(static_cast<int64_t>(m_pGameProfile->m_TimePlayed))},
                          {"Round", std::to_string(m_pGameProfile->m_CurrentRound)}});

    auto* won = new CWonGameEvent();
    // Experience and tokens are the amounts before the event multiplier, while ZedezoMoney is what
    // AddZedezoMoney returned for the multiplied sum.
    won->Experience = rewards.Experience;
    won->Tokens = rewards.Tokens;
    won->ZedezoMoney = rewards.ZedezoMoney;
    // Reverse and Classic travel as booleans, so they are masked out here. A first Easy win that
    // also earns Reverse sends the Easy flag and ReverseMedal true.
    won->MedalFlags = rewards.MedalFlags & ~(SMapProgress::ReverseMedal | SMapProgress::ClassicMedal);
    won->Collectibles = rewards.Collectibles;
    won->ReverseMedal = (rewards.MedalFlags & SMapProgress::ReverseMedal) != 0;
    won->ClassicMedal = (rewards.MedalFlags & SMapProgress::ClassicMedal) != 0;
    SendGameEvent(won);
}

void CGameScreen::RecordMissionWin()
{
    switch (m_Packet.gameType)
    {
    case SpecialGame:
        m_pPlayerProfile->AddSpecialMissionCompleted(m_Packet.missionId);
        break;
    case RandomGame:
    {
        int32_t number = 0;
        const std::string& id = m_Packet.missionId;
        // from_chars reads the leading number and ignores what follows, so "12a" records mission
        // 12. An empty id, one that starts with a letter or a number too large for int32_t is
        // logged instead.
        if (std::from_chars(id.data(), id.data() + id.size(), number).ec == std::errc())
            m_pPlayerProfile->AddRandomMissionCompleted(number);
        else
            SKY_LOG("Random mission \"%s\" is not a number", id.c_str());
        break;
    }
    case OdysseyGame:
        // The won map's lives are the odyssey's; the win screen moves it on.
        if (COdysseyManager* odyssey = m_pSystemPointers->m_pOdysseyManager)
            odyssey->RecordGameLives(m_pGameProfile->m_Health);
        break;
    default:
        break;
    }
}

// Works in doubles, lets the game type adjust the figures, then credits the profile. MixNMatchGame
// and TheCrucibleGame award a reward object of their own and leave money and tokens at 0, but the
// experience from the rules is still paid.
SGameRewards CGameScreen::CalculateRewards(float multiplier)
{
    const CGameRules& rules = *m_pGameRules;
    SGameRewards rewards;
    double experience = static_cast<double>(rules.XPMultiplier) * rules.ModeXPMultiplier * rules.XP;
    double money = 0.0;
    double tokens = 0.0;
    switch (m_Packet.gameType)
    {
    // The manager's reward is used when there is a manager, otherwise the one kept in the game
    // record. The next case does the same.
    case MixNMatchGame:
        (m_pSystemPointers->m_pMixNMatchManager
             ? m_pSystemPointers->m_pMixNMatchManager->GetRewardDataForCurrentGame()
             : m_pGameProfile->GetMixNMatchInfo()->reward)
            .AwardToProfile(m_pPlayerProfile, m_pSystemPointers);
        break;
    case TheCrucibleGame:
        (m_pSystemPointers->m_pCrucibleManager
             ? m_pSystemPointers->m_pCrucibleManager->GetRewardDataForCurrentGame()
             : m_pGameProfile->GetTheCrucibleInfo()->reward)
            .AwardToProfile(m_pPlayerProfile, m_pSystemPointers);
        break;
    default:
        // Truncated once here, before a repeat share is taken: multipliers of 1.5 and 1 on 25 give
        // 37.5, which counts as 37.
        money = std::trunc(static_cast<double>(rules.ZedezoMoneyMultiplier) * RewardMoneyFactor *
                           rules.ModeZedezoMoneyMultiplier * rules.ZedezoMoney);
        // A boss game's win is the boss attack's: its reward, and the event moves on.
        if (m_Packet.gameType != BossGame)
            SettleTrackWin(experience, money, tokens, rewards.MedalFlags);
        else if (m_pSystemPointers->m_pBossManager)
            m_pSystemPointers->m_pBossManager->AwardCurrentAttack();
        break;
    }
    experience = std::trunc(experience);
    rewards.Collectibles = CollectCollectibles();
    rewards.Experience = TruncateToUnsigned(experience);
    rewards.Tokens = TruncateToUnsigned(tokens);

    // The multiplier comes after the truncations, and the casts drop the new fraction: 39 at 1.5
    // is 58.5, passed on as 58. Rank experience is passed as a float and keeps its fraction.
    rewards.ZedezoMoney = m_pPlayerProfile->AddZedezoMoney(static_cast<int64_t>(money * multiplier), true);
    m_pPlayerProfile->AddTokens(static_cast<int64_t>(tokens * multiplier));
    m_pPlayerProfile->AddRankXP(static_cast<float>(experience * multiplier));
    SavePlayerProfile();
    return rewards;
}

// Adjusts the caller's figures in place. medals is written for a StandardGame in Standard mode; in
// other cases it keeps the value it came with.
void CGameScreen::SettleTrackWin(double& experience, double& money, double& tokens, uint32_t& medals)
{
    SendGameEvent(new CTrackCompletedEvent(m_Packet.gameType, m_Packet.difficulty,
                                           m_pGameProfile->m_MapDifficultyClass));
    CPlayerProfileV1& profile = *m_pPlayerProfile;
    switch (m_Packet.gameType)
    {
    case ChallengeGame:
        // The call both records the win and tells a first from a repeat. A repeat turns 99 money
        // into 39.6 and then 39, while the experience stays whole.
        if (!profile.RecordDailyChallengeWin(m_Packet.difficulty))
            money = std::trunc(money * RepeatMoneyShare);
        break;
    case SpecialGame:
        // A repeat pays less experience and money and leaves tokens at 0. A first win keeps the
        // full amounts and gains the tokens of the rules.
        if (profile.IsSpecialMissionCompleted(m_Packet.missionId))
        {
            experience *= RepeatXPShare;
            if (m_Packet.missionId == "fast_upgrades")
                money = FastUpgradesRepeatMoney;
            else if (m_Packet.missionId == "vazi_madness")
                money = VaziMadnessRepeatMoney;
            else
                money = std::trunc(money * RepeatMoneyShare);
        }
        else
            tokens = m_pGameRules->Tokens;
        break;
    case StandardGame:
        if (m_Packet.gameMode == CGameProfile::Standard)
            medals = SettleMedals(experience, money, tokens);
        break;
    default:
        break;
    }
    // Comes after SettleMedals, so the repeat test there does not see what RecordTrackResult
    // writes for this game.
    RecordTrackProgress(m_pGameProfile->m_CurrentRound);
}

// Returns just the medals this win added, so a repeat gives 0 unless Reverse or Classic is new.
// progress is a reference into the profile, so WriteMedal changes the stored record itself.
uint32_t CGameScreen::SettleMedals(double& experience, double& money, double& tokens)
{
    SMapProgress& progress = m_pPlayerProfile->GetOrCreateMapProgress(GetTrackProgressKey());
    uint32_t written = 0;
    const uint32_t medal = MedalOfDifficulty(m_Packet.difficulty);
    // Repeats are judged per difficulty: with Easy already held, another Easy win pays 40% of the
    // money and 20% of the experience, while a first Medium win under the same key pays in full
    // and adds tokens.
    if (progress.GetMedals() & medal)
    {
        money = std::trunc(money * RepeatMoneyShare);
        experience *= RepeatXPShare;
    }
    else
    {
        tokens = std::trunc(static_cast<double>(m_pGameRules->ModeTokensMultiplier) *
                            TokensOfDifficulty(*m_pGameRules, m_Packet.difficulty));
        WriteMedal(progress, medal);
        written |= medal;
    }
    // Judged apart from the difficulty medal, so a repeated Easy win can still add Reverse. These
    // two medals leave the pay as it is.
    for (const auto& [option, optionMedal] : {std::pair{m_Packet.reverseEnabled, SMapProgress::ReverseMedal},
                                              std::pair{m_Packet.classicEnabled, SMapProgress::ClassicMedal}})
        if (option && !(progress.GetMedals() & optionMedal))
        {
            WriteMedal(progress, optionMedal);
            written |= optionMedal;
        }
    return written;
}

// Pays the collectibles noted in the game record if the event they belong to is still the one
// found active by server time. If it has ended or another has taken its place, the result is 0 and
// nothing is recorded.
uint32_t CGameScreen::CollectCollectibles()
{
    const std::string& eventId = m_pGameProfile->m_CollectibleEventID;
    const int32_t count = m_pGameProfile->m_CollectibleReward;
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    if (eventId.empty() || count <= 0 || !events)
        return 0;
    const int64_t now = m_pPlayerProfile->GetClock().GetServerTimeMs();
    // The lookup takes an unsigned time, so a negative clock is raised to 0; -1 would become
    // 18446744073709551615. The cast gives null both for no event and for one of another type.
    const auto* event = dynamic_cast<const CZLT5SpecialEvents::CollectibleEvent*>(
        events->FindActiveEvent(SpecialEventType::Keys[SpecialEventType::Collectible],
                                static_cast<uint64_t>(std::max<int64_t>(now, 0))));
    if (!event || event->id != eventId)
        return 0;
    m_pPlayerProfile->RecordCollectibleWin(*event, static_cast<uint32_t>(count), m_Packet.mapName,
                                           m_Packet.difficulty);
    return static_cast<uint32_t>(count);
}

void CGameScreen::RecordTrackProgress(int32_t round)
{
    if (!m_Packet.puffetvasionEventId.empty())
    {
        SPuffetvasionRecord& record = m_pPlayerProfile->Puffetvasion;
        // The round counts when the profile's record is for the same event as the game. A record
        // for another event is left untouched.
        if (record.EventID == m_Packet.puffetvasionEventId)
            record.HighestRound = std::max(record.HighestRound, round);
    }
    // The same condition that guards SettleMedals, so challenge and special games leave no track
    // result.
    if (m_Packet.gameType == StandardGame && m_Packet.gameMode == CGameProfile::Standard)
        m_pPlayerProfile->RecordTrackResult(GetTrackProgressKey(), m_Packet.difficulty, round,
                                            m_pGameRules->TargetRound);
}

void CGameScreen::BossEnd()
{
    WinGame();
    SavePlayerProfile();
    // Read after WinGame, which calls AwardCurrentAttack in a boss game, so the index and attempt
    // are sent as that call left them.
    const SBossRecord& boss = m_pPlayerProfile->Bosses;
    SendAnalytics("BossEnd",
                  {{"Victory", "1"},
                   {"Event", boss.EventID},
                   {"Index", std::to_string(boss.BossIndex)},
                   {"Attempt", std::to_string(boss.BossAttempt)},
                   {"TimePlayed", std::to_string(static_cast<int64_t>(m_pGameProfile->m_TimePlayed))}});
}

// Scores go to the game service, which keeps the player's best on each board.
void CGameScreen::ReportScore(const std::string& leaderboard, int64_t score) const
{
    if (!m_pGameCenter)
        return;
    SScoreInfo info;
    info.leaderboardId = leaderboard;
    info.value = score;
    m_pGameCenter->SubmitScore(info);
}

// Two modes of the standard game have a board, and the score is the round in the game record.
// Other modes and game types send nothing.
void CGameScreen::SubmitModeScore()
{
    if (m_Packet.gameType != StandardGame)
        return;
    if (m_Packet.gameMode == CGameProfile::Deflation)
        ReportScore("ZLT5_deflation", m_pGameProfile->m_CurrentRound);
    else if (m_Packet.gameMode == CGameProfile::Vuraravori)
        ReportScore("ZLT5_apopalypse", m_pGameProfile->m_CurrentRound);
}

void CGameScreen::CheckAchievements()
{
    ReportScore("ZLT5_Popped", static_cast<int64_t>(m_pPlayerProfile->TotalPuffetsPopped));
    // Comes before the loop, which looks up progress by table id and would miss values still
    // stored under the old keys.
    MoveAchievementsToTableIds();
    for (const SAchievementProgress& entry : BuildAchievementList())
    {
        // Read before the new value is stored. Read afterwards, an achievement completed just now
        // would already show 100 and its completion would not be sent. One that stood at 100
        // before is not sent again.
        const bool reported = m_pPlayerProfile->GetAchievementProgress(entry.Id) >= FullPercent;
        const double percent = std::min(entry.Percent, FullPercent);
        // Kept in the profile until the platform's service takes the reports.
        m_pPlayerProfile->RecordAchievementProgress(entry.Id, static_cast<float>(percent));
        if (!reported)
            ReportAchievement(m_pGameCenter, entry.Id, percent);
    }
    // Every completed achievement is announced until the achievement popup has shown it, so one
    // completed while there was no popup, in this game or an earlier one, is announced later.
    std::vector<std::string> unviewed;
    // Ids are gathered first and queued in a second loop, so the Achievements map is not being
    // iterated while QueuePopup runs.
    for (const auto& [id, percent] : m_pPlayerProfile->Achievements)
        if (percent >= FullPercent && !m_pPlayerProfile->HasViewedAchievement(id) && !IsAchievementQueued(id))
            unviewed.push_back(id);
    for (const std::string& id : unviewed)
        QueuePopup(std::make_unique<CAchievementUnlockedEvent>(id, static_cast<float>(FullPercent)));
}

// Keeps a repeated check from queueing an id again while its popup still waits. The cast gives
// null for other popup types, which then do not match.
bool CGameScreen::IsAchievementQueued(const std::string& id) const
{
    return std::any_of(m_PopupQueue.begin(), m_PopupQueue.end(),
                       [&](const std::unique_ptr<CPopupEvent>& popup)
                       {
                           const auto* unlocked = dynamic_cast<const CAchievementUnlockedEvent*>(popup.get());
                           return unlocked && unlocked->Id == id;
                       });
}

// Progress recorded under a track's or a special mission's own name moves to the id the tables
// give it, keeping the larger value.
void CGameScreen::MoveAchievementsToTableIds()
{
    CPlayerProfileV1& profile = *m_pPlayerProfile;
    const auto move = [&profile](const SAchievementPair* rows, int32_t count)
    {
        for (const SAchievementPair& row : std::span(rows, static_cast<size_t>(count)))
        {
            const auto old = profile.Achievements.find(row.Key);
            if (old == profile.Achievements.end())
                continue;
            // Copied before the erase, which invalidates the iterator. With the old key gone, a
            // later call finds nothing left to move.
            const float percent = old->second;
            profile.Achievements.erase(old);
            profile.RecordAchievementProgress(row.AchievementId, percent);
            // The viewed mark moves along with the progress; otherwise CheckAchievements would
            // announce an achievement the player has already seen under its new id.
            if (profile.HasViewedAchievement(row.Key))
            {
                profile.SetAchievementViewed(row.Key, false);
                profile.SetAchievementViewed(row.AchievementId, true);
            }
        }
    };
    move(GetTrackAchievements(), GetTrackAchievementCount());
    move(GetSpecialMissionAchievements(), GetSpecialMissionAchievementCount());
}

// Makes entries from the profile without changing it. Percentages may pass 100 here, and
// achievements that are simply met or not met use 0 or 100. Where the data to judge one is absent,
// its entry is left out or stands at 0.
std::vector<SAchievementProgress> CGameScreen::BuildAchievementList() const
{
    const CPlayerProfileV1& profile = *m_pPlayerProfile;
    std::vector<SAchievementProgress> list = {
        {"ZLT5_VAZIAssassin", PercentOf(static_cast<double>(profile.TotalDIVAdPopped), 5000)},
        {"ZLT5_DOZBrawler", PercentOf(static_cast<double>(profile.TotalDOZsPopped), 2000)},
        {"ZLT5_DADEinator", PercentOf(static_cast<double>(profile.TotalDADEsPopped), 1000)},
        {"ZLT5_Steeley", PercentOf(static_cast<double>(profile.TotalLeadPuffetsPopped), 250000)},
        {"ZLT5_HardBaked", PercentOf(static_cast<double>(profile.TotalCeramicPuffetsPopped), 250000)},
        {"ZLT5_Infrared", PercentOf(static_cast<double>(profile.TotalCamoPuffetsPopped), 250000)},
        {"ZLT5_Zarodazeze", PercentOf(static_cast<double>(profile.TotalPuffetsPopped), 50000000)},
        {"ZLT5_TokenAffection", PercentOf(static_cast<double>(profile.TotalTokensEarned), 50)},
    };
    AddLabAchievements(list);
    const double randomMissions = profile.GetRandomMissionsCompletedCount();
    // With 120 missions completed, the targets 10, 50, 100, 200 and 250 give 1200, 240, 120, 60
    // and 48 percent.
    for (const auto& [id, target] : RandomMissionAchievements)
        list.push_back({id, PercentOf(randomMissions, std::stod(target))});
    list.push_back({"ZLT5_TrackStar", PercentOf(CountMedalledTracks(), TrackStarTracks)});
    // An empty result means there is nothing to judge, so no entry is made; false makes an entry
    // at 0.
    if (const auto agents = OwnsEveryAgent())
        list.push_back({"ZLT5_UltimateAgent", *agents ? FullPercent : 0.0});
    // One building below the top level keeps the entry at 0, with no partial credit.
    const bool allBuildings = std::all_of(
        std::begin(SpecialtyBuildings), std::end(SpecialtyBuildings),
        [&](const char* building) { return profile.GetSpecialtyLevel(building) >= TopSpecialtyLevel; });
    list.push_back({"ZLT5_UltimateSpecialist", allBuildings ? FullPercent : 0.0});
    // These entries are made in special games alone. Completion is read from the profile, so the
    // mission just won counts once RecordMissionWin has stored it.
    if (m_Packet.gameType == SpecialGame)
    {
        for (const SAchievementPair& row : std::span(
                 GetSpecialMissionAchievements(), static_cast<size_t>(GetSpecialMissionAchievementCount())))
            if (row.Key == m_Packet.missionId)
                list.push_back(
                    {row.AchievementId, profile.IsSpecialMissionCompleted(row.Key) ? FullPercent : 0.0});
        list.push_back({"ZLT5_MissionAccomplished", PercentOf(profile.GetSpecialMissionsCompletedCount(),
                                                              GetSpecialMissionAchievementCount())});
    }
    // One track with this medal completes the first entry, while the second grows up to 25 tracks:
    // 5 give 20 percent.
    const int32_t zarodazezeTracks = profile.GetMedalCount(SMapProgress::ZarodazezeMedal);
    list.push_back({"ZLT5_Poppable", zarodazezeTracks >= 1 ? FullPercent : 0.0});
    list.push_back({"ZLT5_NighZarodazeze", PercentOf(zarodazezeTracks, 25)});
    AddTrackAchievements(list);
    return list;
}

void CGameScreen::AddLabAchievements(std::vector<SAchievementProgress>& list) const
{
    CLabFactory* labs = m_pSystemPointers->m_pLabFactory;
    if (!labs)
        return;
    for (const auto& [id, item] : LabAchievements)
    {
        const SLabInfo* info = labs->GetInfo(std::string(item) + CLabFactory::Extension);
        // An empty gateway list has size 0, so level 0 would pass the test below with no
        // experience at all. Such items are left out.
        if (!info || info->LevelGateway.empty())
            continue;
        const auto it = m_pPlayerProfile->LabXP.find(item);
        const float xp = it == m_pPlayerProfile->LabXP.end() ? 0.0f : it->second;
        // The top level equals the number of gateways: with three gateways, level 3 is needed.
        // Lower levels report 0.
        const bool top = info->GetLevel(TruncateToUnsigned(xp)) >= info->LevelGateway.size();
        list.push_back({id, top ? FullPercent : 0.0});
    }
}

// Tracks of the top of the track list with an Easy, Medium or Hard medal.
double CGameScreen::CountMedalledTracks() const
{
    const CTrackList* tracks = m_pSystemPointers->m_pTrackList;
    if (!tracks)
        return 0.0;
    constexpr uint32_t Medals = SMapProgress::EasyMedal | SMapProgress::MediumMedal | SMapProgress::HardMedal;
    // Bounded by the list's size, so begin + count stays in range. Medals are looked up under the
    // plain track name, not GetTrackProgressKey, whatever game is being played.
    const size_t count = std::min(tracks->Tracks.size(), TrackStarTracks);
    return static_cast<double>(std::count_if(
        tracks->Tracks.begin(), tracks->Tracks.begin() + count,
        [&](const auto& track) { return (m_pPlayerProfile->GetMapMedals(track.first) & Medals) != 0; }));
}

// Every agent the tower definitions name, in its plain or Pro form; none when no agent is defined.
std::optional<bool> CGameScreen::OwnsEveryAgent() const
{
    CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    if (!towers)
        return std::nullopt;
    bool anyAgent = false;
    for (size_t bit = 0; bit < std::size(TowerType::Names); ++bit)
    {
        // A tower type is one bit, at the index of its name. The shifted 1 is 64 bits wide because
        // shifting a 32-bit int by 32 or more is undefined.
        const uint64_t type = uint64_t(1) << bit;
        // Pro types are passed over because each is checked together with its plain type below;
        // visiting them too would demand both forms.
        const STowerInfo* info = CTowerFactory::IsProVersion(type) ? nullptr : towers->GetTowerInfo(type);
        if (!info || !info->IsAgent())
            continue;
        anyAgent = true;
        const uint64_t pro = CTowerFactory::GetProVersion(type);
        // Owning either form is enough, and a type without a Pro form (0) must be owned plain. One
        // agent missing in both forms settles the answer.
        if (m_pPlayerProfile->GetTowerInventoryCount(type) == 0 &&
            (pro == 0 || m_pPlayerProfile->GetTowerInventoryCount(pro) == 0))
            return false;
    }
    return anyAgent ? std::optional<bool>(true) : std::nullopt;
}

void CGameScreen::AddTrackAchievements(std::vector<SAchievementProgress>& list) const
{
    const CPlayerProfileV1& profile = *m_pPlayerProfile;
    const uint32_t medals = profile.GetMapMedals(GetTrackProgressKey());
    // Four of a kind: the four difficulty medals of the current track.
    int32_t difficultyMedals = 0;
    // A value in this range without a medal of its own yields 0 and adds nothing. Three of the
    // four medals give 75 percent.
    for (int32_t difficulty = EasyDifficulty; difficulty <= ZarodazezeDifficulty; ++difficulty)
        difficultyMedals += (medals & MedalOfDifficulty(difficulty)) ? 1 : 0;
    list.push_back({"ZLT5_4OfAKind", PercentOf(difficultyMedals, 4)});
    int32_t weekly = 0;
    for (const SDailyChallengeRecord::SDifficulty& difficulty : profile.DailyChallenge.Difficulties)
        weekly += difficulty.ThisWeek;
    // Sums this week's wins over the difficulties and measures them against 28: 21 wins give 75
    // percent.
    list.push_back({"ZLT5_PerfectWeek", std::min(PercentOf(weekly, 28), FullPercent)});
    // The total is used as the percentage itself, one point per win: 37 gives 37, and 100
    // completes it.
    list.push_back({"ZLT5_Centurion", std::min<double>(profile.DailyChallenge.TotalEver, FullPercent)});
    // The Zarodazeze medal does not count here. Three medals give 3 × 33.4 = 100.2, which
    // CheckAchievements caps at 100; a share of 33.3 would stop at 99.9 and not complete.
    int32_t trackMedals = 0;
    for (uint32_t medal : {SMapProgress::EasyMedal, SMapProgress::MediumMedal, SMapProgress::HardMedal})
        trackMedals += (medals & medal) ? 1 : 0;
    // A track without a row of its own reports nothing.
    if (const std::string id = GetTrackAchievement(m_Packet.mapName + (m_Packet.isCoop ? "_coop" : ""));
        !id.empty())
        list.push_back({id, trackMedals * TrackMedalPercent});
    list.push_back({"ZLT5_Reverse", (medals & SMapProgress::ReverseMedal) ? FullPercent : 0.0});
}
