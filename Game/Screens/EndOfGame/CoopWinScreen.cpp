/*
 * Presents the result of a won co-op game and then hands over to the freeplay vote. Init copies
 * the win packet, works an event bonus into a second packet, and builds picture, subtitle, buttons
 * and reward items. Process then drives the show: it starts the first reward, lets each one that
 * has appeared start the next, and wakes the replay button when a recording turns up. The boosted
 * amounts are for display alone.
 */
#include "Game/Screens/EndOfGame/CoopWinScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/EveryplayPopup.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/EndOfGame/WinRewardItem.h"
#include "Game/Screens/EndOfGame/WinScreen.h"
#include "Game/Screens/GameSelect/QuickPlayPuffets.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Platform/ReplayKitInterface.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

namespace
{
const CRGBA CoopWinBlue(65, 175, 248, 255);
const CRGBA CoopWinWhite(255, 255, 255, 255);
const CRGBA CoopWinYellow(255, 204, 0, 255);
constexpr const char* CoopRewardsSheet = "congrats_rewards_popup";
constexpr const char* CoopMedalSheet = "medal_icons";
constexpr float CoopPictureY = -85.0f;
constexpr float CoopBonusDrop = 10.0f;
constexpr float CoopItemStep = 100.0f;
constexpr float CoopPuffetsX = 162.0f;
// The clusters' pops are cosmetic: seeds of their own keep the game's draws alone.
constexpr int32_t CoopPuffetSeeds[] = {3, 4};

enum eCoopWinText : uint32_t
{
    CoopQuitLabel = 263,
    CoopVictoryTitle = 365,
    CoopRandomInfo = 368,
    CoopSpecialInfo = 369,
    CoopStandardInfo = 381,
    CoopPreferredText = 2979,
    CoopOtherText = 2986,
};

// Pairs one medal flag with its sprite. The flags are single bits, but the lookup wants an exact
// match: 4 gives silver, while 5 (1 and 4 together) gives null and so no medal item.
struct SCoopMedal
{
    uint32_t flag;
    const char* sprite;
};
constexpr SCoopMedal CoopMedals[] = {{1, "bronze_coop_medal"},
                                     {4, "silver_coop_medal"},
                                     {8, "gold_coop_medal"},
                                     {32, "zarodazeze_coop_medal"},
                                     {64, "classic_coop_medal"}};

const char* CoopMedalSprite(uint32_t flag)
{
    for (const SCoopMedal& medal : CoopMedals)
        if (medal.flag == flag)
            return medal.sprite;
    return nullptr;
}

// Must agree with GetRewardSprite about which sheet holds a sprite. The three medal kinds share
// the default case.
const char* RewardSheet(CCoopWinScreen::eCoopReward reward)
{
    switch (reward)
    {
    case CCoopWinScreen::ZedezoMoneyReward:
    case CCoopWinScreen::TokensReward:
        return "shared_sheet";
    case CCoopWinScreen::XPReward:
        return CoopRewardsSheet;
    default:
        return CoopMedalSheet;
    }
}
} // namespace

CCoopWinScreen::CCoopWinScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    m_flags |= FLAG_HOLD_INPUT;
}

CCoopWinScreen::~CCoopWinScreen() = default;

void CCoopWinScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, CoopRewardsSheet);
    StartUsingAsset(CAssetBag::Texture, CoopMedalSheet);
    StartUsingAsset(CAssetBag::Font, "oetztype_30");
}

std::string CCoopWinScreen::Text(uint32_t id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

void CCoopWinScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_pFont = m_pFontManager ? m_pFontManager->GetFont("oetztype_30") : nullptr;
    SetAnimationGroupSettings(1, false, false, -1.0f);
    m_ButtonRowLayout.perRow = 5;
    m_ButtonRowLayout.centre = CVec2(0.0f, 130.0f);
    m_ButtonRowLayout.spacing = CVec2(130.0f, 95.0f);
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = CoopRewardsSheet;
    m_ButtonStyle.colour = CoopWinWhite;
    if (const auto* packet = dynamic_cast<const SWinScreenData*>(data))
        m_Shown = *packet;
    if (m_Shown.PhoneLayout)
        m_flags |= FLAG_HIDE_BENEATH;
    // Needs m_Shown filled, and must precede the picture, subtitle and items below, whose content
    // and positions depend on HasBonus.
    ApplyBonus();
    m_pGroup = new CBasePositionableObject();
    m_pGroup->SetXY(0.0f, -80.0f);
    m_pMainLayer->AddChild(m_pGroup);
    AddToAnimationGroup(m_pGroup, 1);
    CreateTitleFromLoc(CoopVictoryTitle);
    CTextureManager* textures = m_pTextureManager;
    // One cluster per side, at -162 and 162, each with its own seed. Without a texture manager the
    // entries stay null, which ButtonPressed allows for.
    for (size_t side = 0; side < m_Puffets.size() && textures; ++side)
    {
        auto* puffets = new CQuickPlayPuffets(
            m_pInput, "CoopWinPuffets", m_pTransitions,
            textures->LoadCompound(CTransitionScreen::LayoutFolder, "congrats_rewards_puffets.json", false),
            nullptr, nullptr, FindButtonFrame(CoopRewardsSheet, "main_menu_pop"), CoopPuffetSeeds[side]);
        puffets->SetXY(side == 0 ? -CoopPuffetsX : CoopPuffetsX, 0.0f);
        puffets->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
        puffets->AnimateIn();
        m_pGroup->AddChild(puffets);
        m_Puffets[side] = puffets;
    }
    CreatePicture();
    CreateSubtitle();
    const CReplayKitInterface* recorder = m_pSystemPointers ? m_pSystemPointers->m_pScreenRecorder : nullptr;
    if (recorder && recorder->IsAvailable())
    {
        m_pReplayButton = AddAnimatedButton("Replay", "newshared_button", "camera_icon", "", 0.0f, 0.0f);
        // The button exists wherever recording is available but stays inactive until there is
        // something to play; Process switches it on later.
        m_pReplayButton->SetActive(recorder->HasRecording());
    }
    m_pQuitButton = AddAnimatedButton("Quit", "newshared_button", "", Text(CoopQuitLabel), 0.0f, 0.0f);
    CreateItems();
    ArrangeButtons();
    if (CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr)
    {
        ++profile->GamePlaysSinceAd;
        SavePlayerProfileOf(m_pSystemPointers);
    }
}

// The packet's preferred multiplier already holds the specialty building's extra (the game screen
// multiplies it in when the player owns the building).
void CCoopWinScreen::ApplyBonus()
{
    double multiplier = 1.0;
    // The preferred multiplier wins over the team's and the two are not combined: 1.5 and 2.0 give
    // 1.5 and the preferred badge. A value of 1.0 or less counts as no bonus.
    if (m_Shown.TokenMultiplier > 1.0)
    {
        m_bPreferredBonus = true;
        multiplier = m_Shown.TokenMultiplier;
    }
    else if (m_Shown.TeamMultiplier > 1.0)
    {
        m_bOtherBonus = true;
        multiplier = m_Shown.TeamMultiplier;
    }
    if (!HasBonus())
        return;
    // The whole packet is copied first so that the medals are the same in both; the three amounts
    // are then replaced. Without a bonus m_Boosted keeps its defaults, and CreateItems does not
    // read it.
    m_Boosted = m_Shown;
    // The outer cast drops the fraction: 75 at 1.5 is 112.5 and becomes 112.
    auto boost = [multiplier](uint32_t value)
    { return static_cast<uint32_t>(static_cast<double>(static_cast<float>(value)) * multiplier); };
    m_Boosted.ZedezoMoney = boost(m_Shown.ZedezoMoney);
    m_Boosted.Tokens = boost(m_Shown.Tokens);
    m_Boosted.Experience = boost(m_Shown.Experience);
}

void CCoopWinScreen::CreatePicture()
{
    CTextureManager* textures = m_pTextureManager;
    if (!textures)
        return;
    const CVec2 at(0.0f, CoopPictureY);
    // Without a bonus a single money picture fills the place. With one, a looping flare and a
    // badge share the same point, and the badge text stands 30 lower, at -55.
    if (!HasBonus())
    {
        auto* money =
            new CSprite(textures->GetSpriteInfoPtr("shared_sheet", "coop_zedezo_03"), false, at.x, at.y);
        m_pMainLayer->AddChild(money);
        AddToAnimationGroup(money, 1);
        return;
    }
    auto* flare = new CCompoundSprite(
        at, textures->LoadCompound(CTransitionScreen::LayoutFolder, "spinning_flare.json", false),
        m_pEventManager);
    flare->SetUniformScale(0.6f, false);
    flare->PlayLooping(0.0f);
    m_pMainLayer->AddChild(flare);
    auto* badge =
        new CSprite(textures->GetSpriteInfoPtr("newshared", m_bPreferredBonus ? "preferred_zedezo_icon"
                                                                              : "challenge_zedezo_icon"),
                    false, at.x, at.y);
    badge->SetUniformScale(0.75f, false);
    m_pMainLayer->AddChild(badge);
    auto* badgeText = new CTextObject(at + CVec2(0.0f, 30.0f), m_pMainFont,
                                      Text(m_bPreferredBonus ? CoopPreferredText : CoopOtherText));
    badgeText->SetUniformScale(0.6f, false);
    badgeText->SetColour(CoopWinYellow, 0);
    m_pMainLayer->AddChild(badgeText);
}

void CCoopWinScreen::CreateSubtitle()
{
    const CGameProfile* record = m_pSystemPointers ? m_pSystemPointers->m_pGameProfile : nullptr;
    const std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont("oetztype_24") : nullptr;
    // A bonus moves the subtitle from -30 to -20, away from the badge text above it; the reward
    // items drop by the same 10.
    m_pSubtitle = new CTextObject(CVec2(0.0f, -30.0f + (HasBonus() ? CoopBonusDrop : 0.0f)), font, "");
    m_pSubtitle->SetColour(CoopWinBlue, 0);
    m_pMainLayer->AddChild(m_pSubtitle);
    AddToAnimationGroup(m_pSubtitle, 1);
    // With no game record the switch gets -1, which is meant for the default case and leaves the
    // subtitle empty.
    switch (record ? record->m_GameType : -1)
    {
    case SpecialGame:
        m_pSubtitle->SetText(Text(CoopSpecialInfo));
        break;
    case RandomGame:
        m_pSubtitle->SetText(Text(CoopRandomInfo));
        break;
    case StandardGame:
    {
        const char* name = GameKindName(GameDifficultyNames, record->m_Difficulty);
        // A difficulty with no name gives the bare key LOC_GM_, since a std::string must not be
        // built from null.
        const std::string difficulty =
            m_pLoc ? m_pLoc->GetText("LOC_GM_" + std::string(name ? name : "")) : "";
        m_pSubtitle->SetText(StringHelper::Format(Text(CoopStandardInfo), record->m_PartnerName, difficulty));
        m_pSubtitle->SetWrapWidth(true, static_cast<float>(CScreenInfo::GetInstance()->width) / 2.0f);
        // The difficulty is coloured as a part of the subtitle, so SetText has to come first; an
        // empty one has nothing to colour.
        if (!difficulty.empty())
            m_pSubtitle->SetSubstringColour(CoopWinWhite, difficulty);
        break;
    }
    default:
        break;
    }
}

// Null does double duty: it also tells CreateItems that the packet holds nothing of this kind, so
// no item is made. An amount of 0 counts as nothing.
const char* CCoopWinScreen::GetRewardSprite(const SWinScreenData& packet, eCoopReward reward)
{
    switch (reward)
    {
    case MedalReward:
        return CoopMedalSprite(packet.MedalFlags);
    case ZedezoMoneyReward:
        return packet.ZedezoMoney != 0 ? "zedezo_money_icon_shared" : nullptr;
    case XPReward:
        return packet.Experience != 0 ? "xp_icon" : nullptr;
    case TokensReward:
        return packet.Tokens != 0 ? "tokens_icon_shared" : nullptr;
    case ReverseMedalReward:
        return packet.ReverseMedal ? "reverse_coop_medal" : nullptr;
    case ClassicMedalReward:
        return packet.ClassicMedal ? "classic_coop_medal" : nullptr;
    default:
        return nullptr;
    }
}

std::string CCoopWinScreen::GetRewardText(const SWinScreenData& packet, eCoopReward reward) const
{
    // The co-op rewards say what the one-player ones say.
    constexpr CWinScreen::eRewardType WinRewards[] = {
        CWinScreen::MedalReward,  CWinScreen::ZedezoMoneyReward,  CWinScreen::XPReward,
        CWinScreen::TokensReward, CWinScreen::ReverseMedalReward, CWinScreen::ClassicMedalReward};
    // WinRewards is indexed by the co-op kind, so its order must follow eCoopReward. The range
    // check keeps the index within its six entries and gives empty text for CoopRewardCount or a
    // value outside.
    return reward >= 0 && reward < CoopRewardCount
               ? CWinScreen::GetRewardText(packet, WinRewards[reward], m_pLoc)
               : std::string();
}

void CCoopWinScreen::CreateItems()
{
    SSpriteInfo* sparkle =
        m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(CoopRewardsSheet, "sparkle") : nullptr;
    size_t count = 0;
    // Six kinds compete for five places in enum order, so a packet holding all six shows no item
    // for ClassicMedalReward. Kinds without a sprite are skipped and the rest packed from index 0
    // without gaps, which DriveItems relies on to pass the start along.
    for (int32_t kind = 0; kind < CoopRewardCount && count < MaxItems; ++kind)
    {
        const auto reward = static_cast<eCoopReward>(kind);
        const char* sprite = GetRewardSprite(m_Shown, reward);
        if (!sprite)
            continue;
        auto* icon = new CSprite(
            m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(RewardSheet(reward), sprite) : nullptr,
            false, 0.0f, 0.0f);
        auto* item = new CWinRewardItem(m_pSystemPointers, icon, m_pFont, GetRewardText(m_Shown, reward),
                                        HasBonus() ? GetRewardText(m_Boosted, reward) : std::string(),
                                        sparkle, InvalidTransition, 1.0f, 1.15f, false);
        m_pMainLayer->AddChild(item);
        AddToAnimationGroup(item, 1);
        m_Items[count++] = item;
    }
    // Centres the row with items 100 apart: three stand at -100, 0 and 100, two at -50 and 50.
    // With none the loop does not run, so 1 is never subtracted from a count of 0.
    for (size_t i = 0; i < count; ++i)
        m_Items[i]->SetXY(CoopItemStep * static_cast<float>(i) - 50.0f * static_cast<float>(count - 1),
                          20.0f + (HasBonus() ? CoopBonusDrop : 0.0f));
}

void CCoopWinScreen::Process(const GameTime& time)
{
    // Null until a replay has been asked for; from then on the preview gets its updates here.
    if (m_pPreview)
        m_pPreview->Update(m_pSystemPointers);
    CPopupScreenBase::Process(time);
    DriveItems();
    if (!m_bStarted)
    {
        // Starts the chain once, on the first call after Init; DriveItems takes it from there.
        m_bStarted = true;
        if (m_Items[0] && !m_Items[0]->IsStarted())
            m_Items[0]->Start();
    }
    const CReplayKitInterface* recorder = m_pSystemPointers ? m_pSystemPointers->m_pScreenRecorder : nullptr;
    // This popup stops the recording only when it becomes static, so a recording may turn up after
    // Init looked for one.
    if (m_pReplayButton && !m_pReplayButton->IsActive() && recorder && recorder->HasRecording())
        m_pReplayButton->SetActive(true);
}

void CCoopWinScreen::DriveItems()
{
    for (size_t i = 0; i < MaxItems; ++i)
    {
        CWinRewardItem* item = m_Items[i];
        if (!item)
            continue;
        CWinRewardItem* next = i + 1 < MaxItems ? m_Items[i + 1] : nullptr;
        // An item that has appeared starts its neighbour. Testing both states of the neighbour
        // keeps one that is under way or has already appeared from being started again.
        if (item->HasAppeared() && next && !next->IsStarted() && !next->HasAppeared())
            next->Start();
    }
}

void CCoopWinScreen::SetPopupState(int32_t state)
{
    CPopupScreenBase::SetPopupState(state);
    if (state == POPUP_STATIC)
        StopRunningRecording(m_pSystemPointers);
}

void CCoopWinScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    // Both clusters carry the same name, so they are recognised by address. One whose pop has
    // finished is not popped again, but the press still ends here.
    for (CQuickPlayPuffets* puffets : m_Puffets)
        if (puffets && button == static_cast<CBaseButton*>(puffets))
        {
            if (!puffets->IsPopFinished())
                puffets->Pop();
            return;
        }
    if (button->GetName() == "Quit")
        Quit();
    else if (m_pReplayButton && button->GetName() == "Replay")
        ShowRecordingPreview(m_pSystemPointers, m_pPreview, CEveryplayPopup::WinSheets);
}

void CCoopWinScreen::Quit()
{
    // The vote is shown what was granted, not the boosted amounts.
    if (CBaseScreen* parent = GetParent())
        OpenInGamePopup(parent, m_ScreenTable, "CoopFreeplayChoice", m_pSystemPointers, &m_Shown);
    // The vote was opened on the parent because this popup goes away; without a parent the popup
    // just closes.
    ClosePopup();
}

void CCoopWinScreen::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    if (GetPopupState() == POPUP_STATIC && !HasOpenChildScreen() && !AreButtonsHidden())
        Quit();
}

void CCoopWinScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    m_Items = {};
    m_Puffets = {};
    m_pGroup = nullptr;
    m_pSubtitle = nullptr;
    m_pQuitButton = m_pReplayButton = nullptr;
    if (m_pInput)
        m_pInput->Reset();
}
