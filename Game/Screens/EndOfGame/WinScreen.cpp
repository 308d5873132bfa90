/*
 * Runs the popup shown after a won game. Init copies the packet, works out the bonus amounts, then
 * builds the decorations, the info text, the buttons and the reward items, in an order that
 * matters because some steps change what later ones read. Once the popup stands still, Process
 * starts the items one after another and then lets the buttons pop in; a touch or key brings the
 * buttons early. Leaving maps the kind of game to a target screen, a save to delete and the data
 * that screen is opened with.
 */
#include "Game/Screens/EndOfGame/WinScreen.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Managers/PuffetvasionManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/EveryplayPopup.h"
#include "Game/Screens/EndOfGame/WinRewardItem.h"
#include "Game/Screens/GameSelect/QuickPlayPuffets.h"
#include "Game/Screens/Generic/Menu/MissionSelectData.h"
#include "Game/Screens/Generic/Menu/OdysseyContinueData.h"
#include "Game/Screens/TrackSelect/TrackSelectData.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "IO/File/BaseFileIO.h"
#include "Loc/Loc.h"
#include "Math/Transitions/Transitions.h"
#include "Networking/WMAPI/WMManager.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace
{
const CRGBA WinBlue(65, 175, 248, 255);
const CRGBA WinWhite(255, 255, 255, 255);
const CRGBA WinYellow(255, 204, 0, 255);
constexpr const char* RewardsSheet = "congrats_rewards_popup";
constexpr const char* MedalSheet = "medal_icons";
// The beaten boss attack's reward, under the game's text.
constexpr float BossRewardScale = 0.5f;
constexpr float BossRewardY = 40.0f;
constexpr const char* OdysseyShipLayout = "congrats_rewards_odyssey_ship_icon.json";
constexpr float OdysseyNoteY = 130.0f;

enum eWinText : uint32_t
{
    VictoryTitle = 365,
    StandardInfo = 366,
    MasteryInfo = 367,
    RandomInfo = 368,
    SpecialInfo = 369,
    ChallengeInfo = 370,
    BossInfo = 2956,
    ReverseMedalText = 371,
    ClassicMedalText = 378,
    HeaderText = 379,
    FreeplayLabel = 380,
    OdysseyContinueLabel = 301,
    OdysseyPathDoneTitle = 329,
    OdysseyPathDoneInfo = 330,
    OdysseyPathDoneNote = 331,
    OdysseyMapDoneInfo = 332,
    OdysseyMapDoneNote = 333,
    EventContinueLabel = 263,
    PreferredBadgeText = 2979,
    TeamBadgeText = 2986,
};

struct SMedal
{
    uint32_t flag;
    const char* sprite;
    const char* masterySprite;
    uint32_t text;
};
// Rows are found by comparing the whole flag value, not by testing bits: 4 finds the silver row,
// while 5 (1 and 4 together) finds none.
constexpr SMedal Medals[] = {{1, "bronze_medal", "mastery_bronze_medal", 374},
                             {4, "silver_medal", "mastery_silver_medal", 375},
                             {8, "gold_medal", "mastery_gold_medal", 376},
                             {32, "zarodazeze_medal", "mastery_zarodazeze_medal", 377},
                             {64, "classic_medal", "mastery_classic_medal", 378}};

constexpr const char* WinBalloonLayout = "congrats_rewards_puffets.json";
constexpr const char* WinMasteryIconLayout = "victory_mastery_icon.json";
constexpr float WinDecorationX = 170.0f;
constexpr float WinDecorationY = 10.0f;
// The balloons' pops are cosmetic: seeds of their own keep the game's draws alone.
constexpr int32_t WinBalloonSeeds[] = {1, 2};
constexpr float ItemColumnStep = 100.0f;
constexpr float ItemRowStep = 80.0f;
constexpr float BonusDrop = 35.0f;
constexpr float FadeShown = 3.0f;
constexpr float FadeStep = 0.25f;
constexpr float PopInWait = 0.25f;
constexpr float PopInGrow = 0.2f;
// The sixth item fades in turns with a new medal once it has appeared.
constexpr size_t FadingItem = 5;

// Makes a paused loop of 6.5 seconds: 3 at the first value, 0.25 crossing over, 3 at the second
// value and 0.25 back. Cycles made with 1 and 0 mirror each other as long as they are resumed
// together.
TRANS_ID MakeFadeCycle(CTransitions& transitions, float first)
{
    const float second = 1.0f - first;
    const TRANS_ID id = transitions.CreateTransition(0, true);
    transitions.AddStep(id, TRANSITION_LINEAR, first, first, FadeShown);
    transitions.AddStep(id, TRANSITION_LINEAR, first, second, FadeStep);
    transitions.AddStep(id, TRANSITION_LINEAR, second, second, FadeShown);
    transitions.AddStep(id, TRANSITION_LINEAR, second, first, FadeStep);
    transitions.SetLooping(id, true);
    transitions.PauseTransition(id);
    return id;
}
} // namespace

CWinScreen::CWinScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CWinScreen::~CWinScreen() = default;

void CWinScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, RewardsSheet);
    StartUsingAsset(CAssetBag::Texture, MedalSheet);
    StartUsingAsset(CAssetBag::Font, "oetztype_30");
}

void CWinScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // The name must match the font asked for in LoadAssets.
    m_pFont = m_pFontManager ? m_pFontManager->GetFont("oetztype_30") : nullptr;
    m_bInputToLayers = true;
    m_ButtonRowLayout.centre = CVec2(0.0f, 130.0f);
    m_ButtonRowLayout.spacing = CVec2(130.0f, 95.0f);
    m_ButtonRowLayout.perRow = 5;
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = RewardsSheet;
    m_ButtonStyle.colour = WinWhite;
    m_pRewardsContainer = new CBasePositionableObject();
    // Children of this container sit 80 higher than their own Y says. The reward items hang on the
    // main layer instead, so a header at 60 here lies at -20 in the items' coordinates.
    m_pRewardsContainer->SetXY(0.0f, -80.0f);
    m_pMainLayer->AddChild(m_pRewardsContainer);
    SetAnimationGroupSettings(1, false, false, -1.0f);

    // The cast gives null both for missing data and for data of another type; m_Packet then keeps
    // the values it had.
    if (const auto* packet = dynamic_cast<const SWinScreenData*>(data))
        m_Packet = *packet;
    else
        SKY_LOG("The win popup was opened without its packet; no reward is shown");
    // The bonus packet starts as a full copy, so rewards that are not multiplied produce the same
    // text in both packets, and the item hides the repeated one.
    m_BonusPacket = m_Packet;
    double multiplier = 1.0;
    // The multipliers do not add up: the token multiplier goes first and the team one counts only
    // without it. With 1.5 and 2.0 the amounts are multiplied by 1.5. A multiplier of 1 or less
    // gives no bonus.
    if (m_Packet.TokenMultiplier > 1.0)
    {
        m_bPreferredBonus = true;
        multiplier = m_Packet.TokenMultiplier;
    }
    else if (m_Packet.TeamMultiplier > 1.0)
    {
        m_bTeamBonus = true;
        multiplier = m_Packet.TeamMultiplier;
    }
    if (HasBonus())
    {
        // The fraction is cut off, not rounded: 25 at 1.5 is 37.5 and pays 37. The cast to float
        // keeps whole numbers exact up to 16,777,216.
        m_BonusPacket.ZedezoMoney =
            static_cast<uint32_t>(static_cast<float>(m_Packet.ZedezoMoney) * multiplier);
        m_BonusPacket.Tokens = static_cast<uint32_t>(static_cast<float>(m_Packet.Tokens) * multiplier);
        m_BonusPacket.Experience =
            static_cast<uint32_t>(static_cast<float>(m_Packet.Experience) * multiplier);
    }
    ApplyCycleEventReward();
    const int32_t gameType = GetGameType();
    if (gameType == BossGame || gameType == PuffetvasionGame || gameType == TheCrucibleGame ||
        gameType == MixNMatchGame)
    {
        // LayoutRewards and CreateHeader read this flag, so it has to be set before CreateRewards
        // runs.
        m_bShowHeader = false;
        if (gameType == BossGame)
            StartUsingAsset(CAssetBag::Texture, "boss_images");
        // AddPrizeItem takes the avatars of agents and towers from these two sheets.
        StartUsingAsset(CAssetBag::Texture, "special_agent_hut_avatars_icons");
        StartUsingAsset(CAssetBag::Texture, "basic_avatars");
    }
    if (m_Packet.PhoneLayout)
        m_flags |= FLAG_HIDE_BENEATH;
    // The odyssey is asked here, before AdvanceOdyssey below moves it on from the map just won.
    CreateTitleFromLoc(IsOdysseyPathDone() ? OdysseyPathDoneTitle : VictoryTitle);
    CreateCloseButton("");
    if (m_pCloseButton)
        m_pCloseButton->SetDisabled(true);
    CreateDecorations();
    CreateGameInfo();
    if (gameType == StandardGame)
        m_pFreeplayButton =
            AddAnimatedButton("Freeplay", "newshared_button_wide", "", Text(FreeplayLabel), 0.0f, 0.0f);
    else if (gameType == OdysseyGame)
        m_pContinueButton = AddAnimatedButton("Continue", "newshared_button_wide", "",
                                              Text(OdysseyContinueLabel), 0.0f, 0.0f);
    else if (gameType == BossGame || gameType == PuffetvasionGame || gameType == TheCrucibleGame ||
             gameType == MixNMatchGame)
        m_pContinueButton =
            AddAnimatedButton("Continue", "newshared_button_wide", "", Text(EventContinueLabel), 0.0f, 0.0f);
    // Kinds of game that get neither button have a null here for both and are left through the
    // close button.
    for (CMainButton* button : {m_pFreeplayButton, m_pContinueButton})
        if (button)
            button->SetDisabled(true);
    // This has to follow CreateGameInfo, which for an invasion replaces the packet's money and
    // tokens and collects the prizes turned into items here.
    CreateRewards();
    ArrangeButtons();
    m_pReplayButton = AddReplayButton(*this, m_pSystemPointers);
    // The progress moves on only after the title and the info text are built, since both describe
    // the map just won.
    if (gameType == OdysseyGame)
        AdvanceOdyssey();
    if (CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr)
    {
        // The count rises once for each popup opened with a profile, whatever the kind of game,
        // and is saved at once.
        ++profile->GamePlaysSinceAd;
        SavePlayerProfileOf(m_pSystemPointers);
    }
    AddToAnimationGroup(m_pRewardsContainer, 1);
}

// Puts one decoration on each side of the popup: a looping icon after a mastery game, else
// balloons that can be popped. Only balloons are kept in m_Balloons, so its entries stay null
// after a mastery game and the loops over them must test for that.
void CWinScreen::CreateDecorations()
{
    CTextureManager* textures = m_pTextureManager;
    if (!textures)
        return;
    const bool mastery = GetGameRecord() && GetGameRecord()->m_Mastery;
    for (size_t side = 0; side < m_Balloons.size(); ++side)
    {
        const float x = side == 0 ? -WinDecorationX : WinDecorationX;
        if (mastery)
        {
            auto* icon = new CCompoundSprite(
                CVec2(x, WinDecorationY),
                textures->LoadCompound(CTransitionScreen::LayoutFolder, WinMasteryIconLayout, false),
                m_pEventManager);
            if (CAnimationSystem* animation = icon->GetAnimation())
            {
                animation->PlayLooping(false);
                // The two icons run out of step.
                if (side == 1)
                    animation->SetTime(animation->GetLength() * 0.5f, false);
            }
            m_pRewardsContainer->AddChild(icon);
            continue;
        }
        auto* balloons = new CQuickPlayPuffets(
            m_pInput, "WinBalloons", m_pTransitions,
            textures->LoadCompound(CTransitionScreen::LayoutFolder, WinBalloonLayout, false), nullptr, nullptr,
            FindButtonFrame(RewardsSheet, "main_menu_pop"), WinBalloonSeeds[side]);
        balloons->SetXY(x, WinDecorationY);
        // The popup listens to the balloons as it does to buttons; ButtonPressed tells them apart
        // by their pointers.
        balloons->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
        balloons->AnimateIn();
        m_pRewardsContainer->AddChild(balloons);
        m_Balloons[side] = balloons;
    }
}

CGameProfile* CWinScreen::GetGameRecord() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pGameProfile : nullptr;
}

// Without a game record the win is treated as one of a standard game.
int32_t CWinScreen::GetGameType() const
{
    return GetGameRecord() ? GetGameRecord()->m_GameType : StandardGame;
}

// Gives null for any other kind of game, so a caller needs one test to know both that this is an
// odyssey and that its manager exists.
COdysseyManager* CWinScreen::Odyssey() const
{
    return GetGameType() == OdysseyGame && m_pSystemPointers ? m_pSystemPointers->m_pOdysseyManager : nullptr;
}

bool CWinScreen::IsOdysseyPathDone() const
{
    const COdysseyManager* odyssey = Odyssey();
    return odyssey && odyssey->IsOnLastMapOfPath();
}

// The won map's lives stay with the odyssey, which moves on to its next map; the map's save goes.
void CWinScreen::AdvanceOdyssey()
{
    if (COdysseyManager* odyssey = Odyssey())
    {
        if (const CGameProfile* record = GetGameRecord())
            odyssey->Health = record->m_Health;
        odyssey->AdvanceProgress();
    }
    // The save is deleted even when no odyssey manager was found. GetLeave therefore names no save
    // to delete for this kind of game.
    if (m_pSystemPointers && m_pSystemPointers->m_pFileIO)
        CGameProfile::DeleteSave(m_pSystemPointers->m_pFileIO, OdysseyGame);
}

// The path's name when its last map was won, else the maps done; and the ship sailing on.
void CWinScreen::CreateOdysseyInfo(std::string& text)
{
    const COdysseyManager* odyssey = Odyssey();
    const SOdysseyPath* path = odyssey ? odyssey->ChosenPath() : nullptr;
    // Without a chosen path the text stays as the caller passed it, and neither note nor ship is
    // made.
    if (!path)
        return;
    const bool done = odyssey->IsOnLastMapOfPath();
    // The indices count from 0 and the texts from 1: PathIndex 0 reads LOC_ODYSSEY_PATH_1, and a
    // progress of 2 on a path of 7 maps gives 3 and 7. The second holds because AdvanceOdyssey has
    // not run yet.
    if (done)
        text = StringHelper::Format(
            Text(OdysseyPathDoneInfo),
            m_pLoc ? m_pLoc->GetText(StringHelper::Format("LOC_ODYSSEY_PATH_%d", odyssey->PathIndex + 1))
                   : "");
    else
        text = StringHelper::FormatDataPattern(Text(OdysseyMapDoneInfo), odyssey->ChosenProgress() + 1,
                                               static_cast<int32_t>(path->Maps.size()));
    auto* note = new CTextObject(CVec2(0.0f, OdysseyNoteY), m_pFont,
                                 Text(done ? OdysseyPathDoneNote : OdysseyMapDoneNote));
    note->SetWrapWidth(true, 280.0f);
    note->SetColour(WinBlue, 0);
    m_pRewardsContainer->AddChild(note);
    SCompoundSprite* ship =
        m_pTextureManager
            ? m_pTextureManager->LoadCompound(CTransitionScreen::LayoutFolder, OdysseyShipLayout, false)
            : nullptr;
    if (!ship)
    {
        SKY_LOG("WinScreen: no \"%s\"; the odyssey's win shows no ship", OdysseyShipLayout);
        return;
    }
    auto* icon = new CCompoundSprite(CVec2(0.0f, 10.0f), ship, m_pEventManager);
    icon->PlayNestedLooping(0.0f);
    m_pMainLayer->AddChild(icon);
}

std::string CWinScreen::Text(uint32_t id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

// Writes the sentence under the title and adds what belongs to the kind of game. For an invasion
// it also changes m_Packet, so it must run before the rewards are created.
void CWinScreen::CreateGameInfo()
{
    const CGameProfile* record = GetGameRecord();
    // The record's difficulty goes before the packet's. A difficulty without a name gives an empty
    // string.
    const int32_t difficulty = record ? record->m_Difficulty : m_Packet.Difficulty;
    const char* difficultyName = GameKindName(GameDifficultyNames, difficulty);
    const std::string name = difficultyName ? difficultyName : "";
    std::string text;
    std::string highlight;
    switch (GetGameType())
    {
    case StandardGame:
        // The localised name is kept apart so that it can be coloured white inside the blue
        // sentence below. The challenge case puts in the plain name and leaves it blue.
        highlight = m_pLoc ? m_pLoc->GetText("LOC_GM_" + name) : name;
        text =
            StringHelper::Format(Text(record && record->m_Mastery ? MasteryInfo : StandardInfo), highlight);
        break;
    case RandomGame:
        text = Text(RandomInfo);
        break;
    case SpecialGame:
    case PuffetvasionGame:
        text = Text(SpecialInfo);
        break;
    case ChallengeGame:
        text = StringHelper::Format(Text(ChallengeInfo), name);
        break;
    case BossGame:
        text = Text(BossInfo);
        break;
    case TheCrucibleGame:
    case MixNMatchGame:
        text = Text(GetCycleEventLook().text);
        break;
    case OdysseyGame:
        CreateOdysseyInfo(text);
        break;
    default:
        break;
    }
    m_pGameInfo = new CTextObject(CVec2(0.0f, 5.0f), m_pFont, text);
    m_pGameInfo->SetWrapWidth(true, 280.0f);
    m_pGameInfo->SetColour(WinBlue, 0);
    // Only the standard case fills the highlight; with an empty one there is nothing to colour.
    if (!highlight.empty())
        m_pGameInfo->SetSubstringColour(WinWhite, highlight);
    m_pRewardsContainer->AddChild(m_pGameInfo);
    if (GetGameType() == BossGame)
        CreateBossReward();
    else if (GetGameType() == PuffetvasionGame)
        TakeInvasionPrizes();
    AddCycleEventImage();
}

// The invasion's prizes newly reached, from the first the invasion popup has not shown won to the
// one of the day's highest round: the popup shows their money and tokens in place of its own.
void CWinScreen::TakeInvasionPrizes()
{
    const CPuffetvasionManager* invasion = m_pSystemPointers ? m_pSystemPointers->m_pPuffetvasionManager : nullptr;
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // Leaving here keeps the money and tokens the packet came with; they are set to zero only once
    // the prizes can be read.
    if (!invasion || !profile)
        return;
    const SPuffetvasionRecord& record = profile->Puffetvasion;
    const std::vector<CGameRewardData> prizes = invasion->GetRewardDataForCurrentEvent(record.AttemptDayIndex);
    const CSpecialsManager* specials = CSpecialsManager::GetInstance();
    const float modifier = specials ? specials->GetModifier(CSpecialsManager::ZedezoMoneyModify) : 1.0f;
    m_Packet.ZedezoMoney = 0;
    m_Packet.Tokens = 0;
    const int32_t last = invasion->GetPrizeIndexForRound(record.HighestRound);
    // With PrizeIndexSeen at 3 and a last index of 5, prizes 4 and 5 are added. A value of -1
    // starts at 0, and the max keeps lower values from giving a negative index. The profile is
    // only read here; PrizeIndexSeen does not move.
    for (int32_t i = std::max(record.PrizeIndexSeen + 1, 0); i <= last && !prizes.empty(); ++i)
    {
        // Indices past the end repeat the last prize: with 10 prizes, index 12 takes the one at 9.
        const CGameRewardData& prize = prizes[std::min(static_cast<size_t>(i), prizes.size() - 1)];
        // Each prize is cut to a whole number before it is added, so the sum can be lower than the
        // modified total. Negative amounts count as 0, as they could not be converted to an
        // unsigned value.
        m_Packet.ZedezoMoney += static_cast<uint32_t>(std::max(static_cast<float>(prize.ZedezoMoney) * modifier, 0.0f));
        m_Packet.Tokens += static_cast<uint32_t>(std::max(prize.Tokens, 0));
        m_InvasionPrizes.push_back(prize);
    }
}

// The prizes' agents (as Pro agents when the player has those) and towers, after the standard
// rewards, until the items are full.
void CWinScreen::CreatePrizeItems(size_t& count, SSpriteInfo* sparkle)
{
    // The count is shared with CreateRewards and goes on from the slots already filled there.
    CTowerFactory* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;
    if (!towers)
        return;
    for (const CGameRewardData& prize : m_InvasionPrizes)
    {
        for (const auto& [agent, amount] : prize.Agents)
        {
            // Name, avatar and info are all looked up for the agent actually shown, which may be
            // the Pro one.
            const uint64_t shown = CGameRewardData::GetProAgentIfUnlocked(agent, m_pSystemPointers);
            const STowerInfo* info = towers->GetTowerInfo(shown);
            if (!info)
                continue;
            // An agent without an avatar is logged and takes up no slot, so later prizes move
            // forward.
            if (info->FE_Avatar.empty())
            {
                const char* name = NameOfBit(TowerType::Names, shown);
                SKY_LOG("NO ICON FOUND FOR AGENT %s", name ? name : "?");
            }
            else if (!AddPrizeItem(count, sparkle, "special_agent_hut_avatars_icons", info->FE_Avatar, amount))
                return;
        }
        for (const auto& [tower, amount] : prize.Towers)
        {
            // The sprite's name is built from the tower's name. Towers the factory does not know
            // are passed over.
            const char* name = towers->GetTowerInfo(tower) ? NameOfBit(TowerType::Names, tower) : nullptr;
            if (name && !AddPrizeItem(count, sparkle, "basic_avatars", std::string(name) + "_avatar", amount))
                return;
        }
    }
}

// Returns false only when the items are full, which tells CreatePrizeItems to stop. The amount 3
// is shown as "X3".
bool CWinScreen::AddPrizeItem(size_t& count, SSpriteInfo* sparkle, const char* sheet, const std::string& sprite,
                              int32_t amount)
{
    if (count >= MaxItems)
        return false;
    auto* icon = new CSprite(m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(sheet, sprite) : nullptr, false,
                             0.0f, 0.0f);
    // These icons grow to 0.7 and then pulse between 0.6 and 0.7, where the standard rewards use
    // 1.0 and 1.15. They have no bonus text and no fade cycle.
    auto* item = new CWinRewardItem(m_pSystemPointers, icon, m_pFont, StringHelper::Format("X%d", amount), "",
                                    sparkle, InvalidTransition, 0.6f, 0.7f, false);
    m_pMainLayer->AddChild(item);
    m_Items[count++] = item;
    return true;
}

// The reward of the boss attack just beaten (the win has already moved the event on).
void CWinScreen::CreateBossReward()
{
    const CBossManager* bosses = m_pSystemPointers ? m_pSystemPointers->m_pBossManager : nullptr;
    // An index of 0 or less has no completed attack before it, so there is no reward to show.
    if (!bosses || bosses->attackIndex <= 0)
        return;
    CBasePositionableObject* reward = CGameRewardData::CreateRewardDisplay(
        BossRewardScale, bosses->GetRewardDataForJustCompletedEvent(), m_pSystemPointers, m_pFont);
    reward->SetXY(0.0f, BossRewardY);
    m_pRewardsContainer->AddChild(reward);
}

const char* CWinScreen::GetMedalSprite(uint32_t medalFlag, bool mastery)
{
    for (const SMedal& medal : Medals)
        if (medal.flag == medalFlag)
            return mastery ? medal.masterySprite : medal.sprite;
    return nullptr;
}

// Returns 0 when no row matches, which GetRewardText turns into an empty string.
uint32_t CWinScreen::GetMedalText(uint32_t medalFlag)
{
    for (const SMedal& medal : Medals)
        if (medal.flag == medalFlag)
            return medal.text;
    return 0;
}

// Decides whether a reward is shown at all: a zero amount, an unset medal or an unknown flag gives
// null, and CreateRewards then skips that kind. Otherwise the caller receives a new sprite, which
// the reward item adopts.
CSprite* CWinScreen::GetRewardIcon(eRewardType type, bool mastery) const
{
    const char* sheet = MedalSheet;
    const char* sprite = nullptr;
    switch (type)
    {
    case MedalReward:
        sprite = GetMedalSprite(m_Packet.MedalFlags, mastery);
        break;
    case ZedezoMoneyReward:
        sheet = "shared_sheet";
        sprite = m_Packet.ZedezoMoney != 0 ? "zedezo_money_icon_shared" : nullptr;
        break;
    case XPReward:
        sheet = RewardsSheet;
        sprite = m_Packet.Experience != 0 ? "xp_icon" : nullptr;
        break;
    case CollectibleReward:
        return m_Packet.Collectibles != 0 ? GetCollectibleIcon() : nullptr;
    case TokensReward:
        sheet = "shared_sheet";
        sprite = m_Packet.Tokens != 0 ? "tokens_icon_shared" : nullptr;
        break;
    case ReverseMedalReward:
        sprite = m_Packet.ReverseMedal ? (mastery ? "mastery_reverse_medal" : "reverse_medal") : nullptr;
        break;
    case ClassicMedalReward:
        sprite = m_Packet.ClassicMedal ? (mastery ? "mastery_classic_medal" : "classic_medal") : nullptr;
        break;
    default:
        break;
    }
    if (!sprite || !m_pTextureManager)
        return nullptr;
    return new CSprite(m_pTextureManager->GetSpriteInfoPtr(sheet, sprite), false, 0.0f, 0.0f);
}

// The event the player last saw the collectible popup of, else the collectible event running now.
const CZLT5SpecialEvents::CollectibleEvent* CWinScreen::FindCollectibleEvent() const
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    const CSpecialEvents::SpecialEvent* event = nullptr;
    if (events && profile && !profile->LastCollectibleEventPopup.empty())
        event = events->FindEventByID(profile->LastCollectibleEventPopup);
    // The search also comes here when the profile names an event that can no longer be found.
    if (events && !event)
        event = events->FindActiveEvent(SpecialEventType::Keys[SpecialEventType::Collectible],
                                        WMManager::GetInstance()->GetServerTime());
    const auto* collectible = dynamic_cast<const CZLT5SpecialEvents::CollectibleEvent*>(event);
    // The assertion reports the problem, but null is still returned, so callers have to check the
    // result.
    if (!collectible)
        SKY_ASSERT(false, "Collectible event not found!!!");
    return collectible;
}

// The event's reward icon, from its layout folder (a plain name only).
CSprite* CWinScreen::GetCollectibleIcon() const
{
    const CZLT5SpecialEvents::CollectibleEvent* event = FindCollectibleEvent();
    if (!event || !m_pTextureManager)
        return nullptr;
    // The name becomes part of a file path below, so anything but a plain name is refused.
    if (!CBaseFileIO::IsPlainName(event->uiLayoutLocation))
    {
        SKY_LOG("The collectible event %s names no plain layout folder ('%s')", event->id, event->uiLayoutLocation);
        return nullptr;
    }
    const std::string folder = std::string(CollectibleLayoutRoot) + event->uiLayoutLocation + "/";
    // A missing file is only logged here; whether there is an icon depends on what LoadCompound
    // returns.
    if (m_pFileIO && !m_pFileIO->FileExists(folder + CollectibleIconFile, m_pFileIO->AssetPolicy))
        SKY_LOG("Couldnt find a sprite image for this reward amount (%s)", folder + CollectibleIconFile);
    SCompoundSprite* layout = m_pTextureManager->LoadCompound(folder, CollectibleIconFile, false);
    if (!layout)
        return nullptr;
    auto* icon = new CCompoundSprite(CVec2(0.0f, 0.0f), layout, m_pEventManager);
    icon->GetAnimation()->PlayLooping(true);
    return icon;
}

// Called once with the won amounts and, when there is a bonus, again with the multiplied ones. The
// same wording for both is what lets the item compare them and hide a bonus that changes nothing.
std::string CWinScreen::GetRewardText(const SWinScreenData& packet, eRewardType type, const CLoc* loc,
                                      const CZLT5SpecialEvents::CollectibleEvent* collectible)
{
    auto text = [loc](uint32_t id) { return loc && id ? loc->GetText(id) : std::string(); };
    switch (type)
    {
    case MedalReward:
        return text(GetMedalText(packet.MedalFlags));
    case ZedezoMoneyReward:
        return SRewardTexts::ZedezoMoney(packet.ZedezoMoney, loc);
    case XPReward:
        return SRewardTexts::Experience(packet.Experience, loc);
    case TokensReward:
        return SRewardTexts::Tokens(packet.Tokens, loc);
    case CollectibleReward:
        // Without the event or the texts, the plain number is shown.
        if (collectible && loc)
            return collectible->GetValueDescription(packet.Collectibles, *loc);
        return StringHelper::Format("%llu", static_cast<unsigned long long>(packet.Collectibles));
    case ReverseMedalReward:
        return text(ReverseMedalText);
    case ClassicMedalReward:
        return text(ClassicMedalText);
    default:
        return {};
    }
}

void CWinScreen::CreateRewards()
{
    // Items appear through transitions, so without them neither items nor header are made.
    if (!m_pTransitions)
        return;
    // Cycle A starts visible and goes to a new medal; cycle B starts invisible and goes to the
    // sixth item. While one is shown, the other is faded out.
    m_FadeCycleA = MakeFadeCycle(*m_pTransitions, 1.0f);
    m_FadeCycleB = MakeFadeCycle(*m_pTransitions, 0.0f);
    const bool mastery = GetGameRecord() && GetGameRecord()->m_Mastery;
    SSpriteInfo* sparkle =
        m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(RewardsSheet, "sparkle") : nullptr;
    size_t count = 0;
    // The order of the reward types is the order on screen. Kinds without an icon use no slot, so
    // m_Items fills up from the front without gaps, which LayoutRewards and DriveItems depend on.
    for (int32_t kind = 0; kind < RewardTypeCount && count < MaxItems; ++kind)
    {
        const auto type = static_cast<eRewardType>(kind);
        CSprite* icon = GetRewardIcon(type, mastery);
        if (!icon)
            continue;
        const CZLT5SpecialEvents::CollectibleEvent* collectible =
            type == CollectibleReward ? FindCollectibleEvent() : nullptr;
        const std::string text = GetRewardText(m_Packet, type, m_pLoc, collectible);
        const std::string bonus =
            HasBonus() ? GetRewardText(m_BonusPacket, type, m_pLoc, collectible) : std::string();
        CWinRewardItem* item = nullptr;
        // The sixth item always follows its cycle, so it stays invisible while that is paused at
        // 0. It gets no sparkle, and so lands without burst or sound.
        if (count == FadingItem)
            item = new CWinRewardItem(m_pSystemPointers, icon, m_pFont, text, bonus, nullptr, m_FadeCycleB,
                                      1.0f, 1.15f, true);
        else
        {
            const bool newMedal = type == MedalReward && m_Packet.MedalFlags != 0;
            // The medal does not follow its cycle until that runs, so it appears at full alpha
            // first. Its partner is the sixth item.
            item = new CWinRewardItem(m_pSystemPointers, icon, m_pFont, text, bonus, sparkle,
                                      newMedal ? m_FadeCycleA : InvalidTransition, 1.0f, 1.15f, false);
        }
        m_pMainLayer->AddChild(item);
        m_Items[count++] = item;
    }
    CreatePrizeItems(count, sparkle);
    // The places depend on the total number, so the layout waits until the prize items have been
    // added.
    LayoutRewards();
    CreateHeader(count);
}

std::pair<int32_t, int32_t> CWinScreen::GetItemRows(int32_t count)
{
    // Up to 5 items share one row; more are split in halves, at most 5 to a row. So 5 gives 5 in 1
    // row, 7 gives 4 in 2 rows and 11 gives 5 in 3 rows. A count of 0 gives 0 rows without
    // dividing by zero.
    const int32_t perRow = count < 6 ? count : std::min((count + 1) / 2, 5);
    const int32_t rows = perRow < 1 ? 0 : (count + perRow - 1) / perRow;
    return {perRow, rows};
}

void CWinScreen::LayoutRewards()
{
    const auto count = static_cast<int32_t>(GetItemCount());
    const auto [perRow, rows] = GetItemRows(count);
    // With a bonus the rows move down by 35, and CreateHeader moves the header by the same amount,
    // which leaves room for the badge.
    const float baseY = (m_bShowHeader ? 20.0f : 28.0f) + (HasBonus() ? BonusDrop : 0.0f);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t row = i / perRow;
        const int32_t column = i - row * perRow;
        // Every row is centred by the number of items it really holds. Seven items put the first
        // four at -150, -50, 50 and 150 and the last three at -100, 0 and 100. With the header and
        // no bonus, those two rows lie at -20 and 60.
        const int32_t inRow = std::min(count - row * perRow, perRow);
        m_Items[static_cast<size_t>(i)]->SetXY(
            (static_cast<float>(column) - static_cast<float>(inRow - 1) * 0.5f) * ItemColumnStep,
            baseY + (static_cast<float>(row) - static_cast<float>(rows - 1) * 0.5f) * ItemRowStep);
        m_Items[static_cast<size_t>(i)]->SetVisible(true);
    }
}

void CWinScreen::CreateHeader(size_t count)
{
    if (count == 0 || !m_bShowHeader)
        return;
    m_pHeader = new CTextObject(CVec2(0.0f, 60.0f), m_pFont, Text(HeaderText));
    m_pHeader->SetColour(WinBlue, 0);
    AddObject(m_pHeader, m_pRewardsContainer, true, 1);
    if (!HasBonus())
        return;
    // The header goes from 60 to 95; the flare and badge at 50 and the badge's text at 80 take the
    // space above it.
    m_pHeader->SetY(m_pHeader->GetY() + BonusDrop);
    CTextureManager* textures = m_pTextureManager;
    SCompoundSprite* flareDefinition =
        textures ? textures->LoadCompound(CTransitionScreen::LayoutFolder, "spinning_flare.json", false)
                 : nullptr;
    auto* flare = new CCompoundSprite(CVec2(0.0f, 50.0f), flareDefinition, m_pEventManager);
    flare->SetUniformScale(0.6f, false);
    flare->PlayLooping(0.0f);
    m_pRewardsContainer->AddChild(flare);
    auto* badge = new CSprite(
        textures ? textures->GetSpriteInfoPtr("newshared", m_bPreferredBonus ? "preferred_zedezo_icon"
                                                                             : "challenge_zedezo_icon")
                 : nullptr,
        false, 0.0f, 50.0f);
    badge->SetUniformScale(0.75f, false);
    m_pRewardsContainer->AddChild(badge);
    auto* badgeText = new CTextObject(CVec2(0.0f, 80.0f), m_pMainFont,
                                      Text(m_bPreferredBonus ? PreferredBadgeText : TeamBadgeText));
    badgeText->SetUniformScale(0.6f, false);
    badgeText->SetColour(WinYellow, 0);
    m_pRewardsContainer->AddChild(badgeText);
}

size_t CWinScreen::GetItemCount() const
{
    return static_cast<size_t>(
        std::count_if(m_Items.begin(), m_Items.end(), [](auto* item) { return item; }));
}

void CWinScreen::Process(const GameTime& time)
{
    if (m_pRecordingLoader)
        m_pRecordingLoader->Update(m_pSystemPointers);
    CPopupScreenBase::Process(time);
    RefreshReplayButton(m_pReplayButton, m_pSystemPointers);
    for (CQuickPlayPuffets* balloons : m_Balloons)
        if (balloons)
            balloons->Process(time);
    // Items do not start while the popup is still moving in or out.
    if (GetPopupState() == POPUP_STATIC)
        DriveItems();
    // The buttons are hidden again on each frame, after the base class has run, until ShowButtons
    // sets the flag. DriveItems comes first, so buttons shown on this frame are not hidden again.
    if (!m_bButtonsShown)
        for (CSpriteButton* button :
             {static_cast<CSpriteButton*>(m_pCloseButton), static_cast<CSpriteButton*>(m_pFreeplayButton),
              static_cast<CSpriteButton*>(m_pContinueButton)})
            if (button)
                button->SetVisible(false);
    UpdateButtonTransitions();
    // Running the items after DriveItems lets one that was just started be processed on the same
    // frame.
    for (CWinRewardItem* item : m_Items)
        if (item && GetPopupState() == POPUP_STATIC)
            item->ProcessRecursive(time);
}

// Starts the items as a chain: the first on the first frame, each later one when the item before
// it has appeared. At 0.6 seconds for each, six items take about 3.6 seconds before the buttons
// follow.
void CWinScreen::DriveItems()
{
    if (!m_bFirstFrameDone)
    {
        m_bFirstFrameDone = true;
        if (m_Items[0] && !m_Items[0]->IsStarted())
            m_Items[0]->Start();
    }
    // This starts out true, so a win without items shows its buttons on the first frame.
    bool allAppeared = true;
    for (size_t i = 0; i < MaxItems; ++i)
    {
        CWinRewardItem* item = m_Items[i];
        if (!item)
            continue;
        if (!item->HasAppeared())
        {
            allAppeared = false;
            continue;
        }
        CWinRewardItem* next = i + 1 < MaxItems ? m_Items[i + 1] : nullptr;
        if (next && !next->IsStarted() && !next->HasAppeared())
            next->Start();
        else if (i == FadingItem && m_pTransitions)
            for (TRANS_ID cycle : {m_FadeCycleA, m_FadeCycleB})
                if (m_pTransitions->IsPaused(cycle))
                    m_pTransitions->ResumeTransition(cycle);
    }
    if (allAppeared && !m_bButtonsShown)
        ShowButtons();
}

// Both callers check m_bButtonsShown first, so a button never gets two pop-ins. Items that have
// not appeared yet carry on in their own time.
void CWinScreen::ShowButtons()
{
    for (CSpriteButton* button :
         {static_cast<CSpriteButton*>(m_pFreeplayButton), static_cast<CSpriteButton*>(m_pCloseButton),
          static_cast<CSpriteButton*>(m_pContinueButton)})
        if (button)
            StartButtonTransition(button);
    m_bButtonsShown = true;
}

void CWinScreen::StartButtonTransition(CSpriteButton* button)
{
    button->SetUniformScale(0.0f, false);
    button->SetVisible(true);
    if (!m_pTransitions)
        return;
    // The button waits 0.25 seconds at scale 0 and grows for 0.2, so it can be pressed 0.45
    // seconds after this call.
    const TRANS_ID popIn = m_pTransitions->CreateTransition(0, true);
    m_pTransitions->AddStep(popIn, TRANSITION_LINEAR, 0.0f, 0.0f, PopInWait);
    m_pTransitions->AddStep(popIn, TRANSITION_BACK_OUT, 0.0f, 1.0f, PopInGrow);
    m_ButtonPopIns.emplace_back(button, popIn);
}

void CWinScreen::UpdateButtonTransitions()
{
    if (!m_pTransitions)
        return;
    for (auto popIn = m_ButtonPopIns.begin(); popIn != m_ButtonPopIns.end();)
    {
        popIn->first->SetUniformScale(m_pTransitions->GetValue(popIn->second), false);
        // The last value is applied above before the transition is deleted, and only now does the
        // button accept presses. Erasing gives the next entry, so the loop steps forward only in
        // the other branch.
        if (m_pTransitions->HasJustEnded(popIn->second))
        {
            popIn->first->SetDisabled(false);
            m_pTransitions->DeleteTransition(popIn->second);
            popIn = m_ButtonPopIns.erase(popIn);
        }
        else
            ++popIn;
    }
}

// The won game's recording ends when the popup stands.
void CWinScreen::SetPopupState(int32_t state)
{
    CPopupScreenBase::SetPopupState(state);
    if (state == POPUP_STATIC)
        StopRunningRecording(m_pSystemPointers);
}

void CWinScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    if (m_bButtonsShown || !m_pInput)
        return;
    // Any touch or key skips the wait for the items. The buttons are still disabled while they pop
    // in, so the same touch does not press one of them.
    if (m_pInput->TouchHasFlags(0, TOUCH_BEGAN) || m_pInput->AnyKeyHasFlags(KEY_PRESSED))
        ShowButtons();
}

void CWinScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    // Buttons this kind of game does not have are null members; without this test a null button
    // would match one of them below.
    if (!button)
        return;
    for (CQuickPlayPuffets* balloons : m_Balloons)
        if (balloons && button == static_cast<CBaseButton*>(balloons))
        {
            // A balloon that has already burst still ends the handling here, without a second pop.
            if (!balloons->IsPopFinished())
                balloons->Pop();
            return;
        }
    if (button == m_pCloseButton || button == m_pContinueButton)
        Leave();
    else if (button == m_pReplayButton)
        ShowRecordingPreview(m_pSystemPointers, m_pRecordingLoader, CEveryplayPopup::WinSheets);
    else if (button == m_pFreeplayButton)
        ClosePopup();
}

// Gives the target screen, the kind of game whose save is deleted, the mission's number and the
// mission's id. A value of -1 in the second place keeps the saves.
SWinLeave CWinScreen::GetLeave(int32_t gameType, const std::string& missionId)
{
    switch (gameType)
    {
    case StandardGame:
        return {"TrackSelectionScreen", StandardGame, -1, ""};
    case RandomGame:
    {
        int32_t mission = -1;
        const char* end = missionId.data() + missionId.size();
        const auto parsed = std::from_chars(missionId.data(), end, mission);
        // The whole id has to be a number that fits: "12" gives 12, while "12a", an empty id or an
        // overflow gives -1.
        if (parsed.ec != std::errc() || parsed.ptr != end)
            mission = -1;
        return {"MissionSelectionScreen", RandomGame, mission, ""};
    }
    case SpecialGame:
        return {"SpecialMissionSelectionScreen", SpecialGame, -1, missionId};
    case ChallengeGame:
        return {"MainMenuScreen", ChallengeGame, -1, ""};
    case OdysseyGame:
        return {"OdysseyPathSelectionScreen", -1, -1, ""};
    case PuffetvasionGame:
        return {"TrackSelectionScreen", -1, -1, ""};
    default:
        return {"MainMenuScreen", -1, -1, ""};
    }
}

void CWinScreen::Leave()
{
    const CGameProfile* record = GetGameRecord();
    const SWinLeave leave = GetLeave(GetGameType(), record ? record->m_MissionId : std::string());
    if (leave.DeletedSave >= 0 && m_pSystemPointers && m_pSystemPointers->m_pFileIO)
        CGameProfile::DeleteSave(m_pSystemPointers->m_pFileIO, leave.DeletedSave);
    CBaseScreen* root = m_pSystemPointers ? m_pSystemPointers->m_pScreenManager : nullptr;
    // Screens the game cannot make yet give the main menu (logged by the loading screen's opener).
    if (!root || !OpenThroughLoadingScreen(root, m_pSystemPointers, leave.Target, MakeLeaveData(leave),
                                           STransitionScreenData()))
        SKY_LOG("Nowhere to go after the win (%s)", leave.Target);
}

// The data has to suit the screen GetLeave chose for the same kind of game, so the two switches
// must be changed together. Kinds without data of their own get null from MakeTrackSelectData.
std::unique_ptr<IScreenData> CWinScreen::MakeLeaveData(const SWinLeave& leave) const
{
    switch (GetGameType())
    {
    case RandomGame:
        return std::make_unique<CMissionSelectData>(leave.Mission, true);
    case SpecialGame:
        return std::make_unique<CSpecialMissionSelectData>(leave.MissionId, true);
    case OdysseyGame:
        return std::make_unique<COdysseyContinueData>(true);
    default:
        return MakeTrackSelectData();
    }
}

std::unique_ptr<IScreenData> CWinScreen::MakeTrackSelectData() const
{
    const int32_t gameType = GetGameType();
    const CGameProfile* record = GetGameRecord();
    if ((gameType != StandardGame && gameType != PuffetvasionGame) || !record)
        return nullptr;
    auto data = std::make_unique<CTrackSelectData>();
    data->TargetMap = record->m_MapName;
    // An invasion also returns to the track selection, but its medals are not reported as new
    // there.
    if (gameType == StandardGame)
    {
        if (m_Packet.MedalFlags != 0)
            data->NewMedals.push_back(static_cast<int32_t>(m_Packet.MedalFlags));
        if (m_Packet.ReverseMedal)
            data->NewMedals.push_back(static_cast<int32_t>(SMapProgress::ReverseMedal));
        if (m_Packet.ClassicMedal)
            data->NewMedals.push_back(static_cast<int32_t>(SMapProgress::ClassicMedal));
    }
    // The unsigned count is capped before the cast so that it cannot turn negative: 3,000,000,000
    // becomes 2,147,483,647.
    data->CollectiblesWon = static_cast<int32_t>(std::min<uint32_t>(m_Packet.Collectibles, INT32_MAX));
    data->PuffetHuntWon = m_Packet.GoldenPuffetPopped;
    return data;
}

void CWinScreen::BackButtonPressed()
{
    // The back button does the same as the close button, but not while the popup is moving.
    if (GetPopupState() == POPUP_STATIC && !AreButtonsHidden())
        Leave();
}

void CWinScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    m_Items = {};
    m_Balloons = {};
    m_pHeader = nullptr;
    m_pGameInfo = nullptr;
    m_pFreeplayButton = m_pContinueButton = m_pReplayButton = nullptr;
    m_pRecordingLoader.reset();
    m_pRewardsContainer = nullptr;
    m_pCycleEventImage = nullptr;
    if (m_pTransitions)
    {
        // The items delete their own two transitions but not the fade cycles given to them, so the
        // popup has to delete those.
        for (TRANS_ID cycle : {m_FadeCycleA, m_FadeCycleB})
            if (cycle != InvalidTransition)
                m_pTransitions->DeleteTransition(cycle);
        // Finished pop-ins were deleted and erased in UpdateButtonTransitions, so only those still
        // running are left to delete here.
        for (const auto& popIn : m_ButtonPopIns)
            m_pTransitions->DeleteTransition(popIn.second);
    }
    m_ButtonPopIns.clear();
    if (m_pInput)
        m_pInput->Reset();
}
