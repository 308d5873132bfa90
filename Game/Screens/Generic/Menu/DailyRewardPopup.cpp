/*
 * Shows the daily chest as a row of boxes, the last claimed reward first and the coming ones after
 * it. It grants nothing itself: the opener passes in the reward and whether it was claimed just
 * now, and m_bJustClaimed then chooses between a celebration and the time left until the next
 * chest. Init builds everything but leaves the texts empty and the transitions paused. Start sets
 * the reveal going; when it ends, Process fills in the texts and, after a claim, starts the pulse
 * of the first item, which ends with the tick.
 */
#include "Game/Screens/Generic/Menu/DailyRewardPopup.h"

#include "Analytics/JZAnalytics.h"
#include "Game/Managers/DailyRewardsManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/DailyRewardItem.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

namespace
{
constexpr const char* ChestRewardLabelFont = "oetztype_20_black_stroke";
constexpr const char* ChestRewardItemFont = "oetztype_30_black_stroke";
constexpr const char* ChestRewardLargeFont = "oetztype_44";
constexpr const char* ChestRewardSheets[] = {"special_agent_hut_avatars_icons", "basic_avatars", "quest_icons"};
constexpr const char* ChestRewardLayoutFolder = "Assets/JSON/UILayout/";
constexpr uint32_t ChestTimeLeftText = 52;
constexpr uint32_t ChestDayText = 53;
constexpr uint32_t ChestClaimedTodayText = 55;
constexpr uint32_t ChestCollectedTodayText = 56;
constexpr uint32_t ChestTitleText = 57;
constexpr float ChestDayLabelY = -48.0f;
constexpr float ChestRewardTextY = 50.0f;
constexpr float ChestTextWidthShare = 0.7f;
constexpr uint32_t ChestRewardAnalyticsFlags = 2;
const CRGBA ChestLabelWhite(255, 255, 255, 255);
} // namespace

CDailyRewardPopup::CDailyRewardPopup(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CDailyRewardPopup::~CDailyRewardPopup()
{
    if (m_pTransitions)
    {
        // The popup holds only the ids; the transitions themselves live in m_pTransitions and
        // would stay there if they were not deleted here.
        m_pTransitions->DeleteTransition(m_RevealTransition);
        m_pTransitions->DeleteTransition(m_ClaimTransition);
    }
}

void CDailyRewardPopup::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    for (const char* font : {ChestRewardLargeFont, ChestRewardLabelFont, ChestRewardItemFont})
        StartUsingAsset(CAssetBag::Font, font);
    for (const char* sheet : ChestRewardSheets)
        StartUsingAsset(CAssetBag::Texture, sheet);
}

std::string CDailyRewardPopup::Text(uint32_t id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

uint32_t CDailyRewardPopup::ClaimedCount() const
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // Counts as 0 without a profile, so the day labels then start from 1.
    return profile ? profile->Chest.ChestRewardIndex : 0;
}

CCompoundSprite* CDailyRewardPopup::AddBox(const std::string& layout, float x)
{
    SCompoundSprite* definition =
        m_pTextureManager ? m_pTextureManager->LoadCompound(ChestRewardLayoutFolder, layout, false) : nullptr;
    // A layout that cannot be loaded costs only its own picture: the popup carries on, and a
    // caller that wants to use the box has to check for null.
    if (!definition)
    {
        SKY_LOG("%s: no layout %s", GetName(), layout.c_str());
        return nullptr;
    }
    auto* box = new CCompoundSprite(CVec2(x, 0.0f), definition, m_pEventManager);
    AddObject(box, nullptr, true, 1);
    return box;
}

CBuildingName* CDailyRewardPopup::AddDayLabel(float x)
{
    // Made without a text: UpdateDayLabels sets and shows it once the reveal has ended.
    // m_pLabelFont must be set by now, which is why Init fetches the fonts first.
    auto* label = new CBuildingName(m_pLabelFont, m_pTransitions, 0.0f);
    label->SetXY(x, ChestDayLabelY);
    label->SetColour(ChestLabelWhite, 0);
    m_pMainLayer->AddChild(label);
    return label;
}

void CDailyRewardPopup::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_pLabelFont = m_pFontManager ? m_pFontManager->GetFont(ChestRewardLabelFont) : nullptr;
    m_pItemFont = m_pFontManager ? m_pFontManager->GetFont(ChestRewardItemFont) : nullptr;
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    // The cast yields null both for no data and for data of another type; in either case the
    // reward and the claimed flag keep their initial values.
    if (const auto* claim = dynamic_cast<const SDailyRewardPopupData*>(data))
    {
        m_Reward = claim->reward;
        m_bJustClaimed = claim->justClaimed;
    }
    else
        SKY_LOG("%s opened without its data: nothing was claimed", GetName());
    CreateTitle(Text(ChestTitleText));
    CreateCloseButton(CloseName);
    // Objects added later are drawn over earlier ones, so the flare goes in before the first box
    // to shine from behind it, and the highlight goes in after the box to lie on top.
    if (m_bJustClaimed)
    {
        m_pFlare = AddBox("spinning_flare.json", FirstBoxX);
        if (m_pFlare)
            m_pFlare->PlayLooping(0.0f);
    }
    AddBox("daily_reward_box.json", FirstBoxX);
    if (m_bJustClaimed)
        m_pHighlight = AddBox("daily_reward_box_highlight.json", FirstBoxX);
    m_DayLabels[0] = AddDayLabel(FirstBoxX);

    const CDailyRewardsManager* rewards = m_pSystemPointers ? m_pSystemPointers->m_pDailyRewardsManager : nullptr;
    for (size_t box = 1; box < BoxCount; ++box)
    {
        const float x = FirstBoxX + BoxSpacing * static_cast<float>(box);
        AddBox("daily_reward_box.json", x);
        // Box 0 is the claimed reward, so the coming ones are counted from the next box: box 1
        // shows upcoming reward 0. The items are only created here; the loop further down adds
        // them, in reverse.
        m_Items[box] = new CDailyRewardItem(m_pSystemPointers, m_pItemFont,
                                            rewards ? rewards->GetUpcomingReward(static_cast<int32_t>(box) - 1)
                                                    : CGameRewardData());
        m_Items[box]->SetXY(x, 0.0f);
        m_DayLabels[box] = AddDayLabel(x);
    }
    m_pRewardText = new CTextObject(CVec2(0.0f, ChestRewardTextY), m_pItemFont, "");
    m_pRewardText->SetAlignment(static_cast<SPRITE_ALIGNMENT>(m_iBodyTextAlignX),
                                static_cast<SPRITE_ALIGNMENT>(m_iBodyTextAlignY));
    // Wraps at 70 percent of the screen's width, 716.8 on a screen 1024 wide.
    m_pRewardText->SetWrapWidth(true, ChestTextWidthShare * static_cast<float>(CScreenInfo::GetInstance()->width));
    AddObject(m_pRewardText, nullptr, true, 1);

    // Taken from the manager and not from m_Reward, so the first box is also filled when the popup
    // is opened later in the day without a new claim.
    m_Items[0] = new CDailyRewardItem(m_pSystemPointers, m_pItemFont,
                                      rewards ? rewards->GetLastClaimedReward() : CGameRewardData());
    m_Items[0]->SetXY(FirstBoxX, 0.0f);
    // The first box's item is drawn over the others.
    for (size_t box = BoxCount; box-- > 0;)
        AddObject(m_Items[box], nullptr, true, 1);

    // Made after the items so that it lies over the first one. After a fresh claim it stays hidden
    // until the pulse has ended; otherwise it is there from the start.
    m_pTick = new CSprite(FindButtonFrame("shared_sheet", "daily_challenge_complete"), false, FirstBoxX, 0.0f);
    m_pTick->SetVisible(!m_bJustClaimed);
    m_pMainLayer->AddChild(m_pTick);
    SetBackgroundCornerSprite("newshared", "newshared_vines", CornerTopLeft, 1, 1, 0);
    SetBackgroundCornerSprite("newshared", "newshared_vines", CornerTopRight, 1, 1, 1);

    if (m_pTransitions)
    {
        // Serves as a timer: Process asks only whether it has ended and does not read its value.
        // It is paused until Start, so the time spent loading and building does not count.
        m_RevealTransition = m_pTransitions->AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 1.0f, RevealSeconds);
        m_pTransitions->PauseTransition(m_RevealTransition);
    }
    // What follows belongs to a fresh claim, so opening the popup just to look at the time left
    // sends no event and creates no pulse.
    if (!m_bJustClaimed)
        return;
    SAnalyticsEvent event("ChestReward");
    event.AddParameter("Day", StringHelper::Format("%u", ClaimedCount()));
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, ChestRewardAnalyticsFlags);
    CreateClaimTransition();
}

void CDailyRewardPopup::CreateClaimTransition()
{
    if (!m_pTransitions)
        return;
    m_ClaimTransition = m_pTransitions->CreateTransition(0, true);
    struct SStep
    {
        TRANSITION_TYPE type;
        float start;
        float end;
        float seconds;
    };
    // Scales of the first item over 0.8 seconds in all: a short wait, a swell to three times its
    // size and back, a small bounce to 1.3, and a rest of 0.2 before the tick appears. Each step
    // starts at the value where the one before ended; a mismatch would show as a jump.
    constexpr SStep Steps[] = {{TRANSITION_LINEAR, 1.0f, 1.0f, 0.1f},  {TRANSITION_QUAD_IN, 1.0f, 3.0f, 0.3f},
                               {TRANSITION_QUAD_IN, 3.0f, 1.0f, 0.1f}, {TRANSITION_QUAD_IN, 1.0f, 1.3f, 0.05f},
                               {TRANSITION_QUAD_IN, 1.3f, 1.0f, 0.05f}, {TRANSITION_LINEAR, 1.0f, 1.0f, 0.2f}};
    for (const SStep& step : Steps)
        m_pTransitions->AddStep(m_ClaimTransition, 1, step.type, step.start, step.end, step.seconds);
    // Waits here until Process sees the end of the reveal.
    m_pTransitions->PauseTransition(m_ClaimTransition);
}

void CDailyRewardPopup::Start()
{
    CPopupScreenBase::Start();
    if (m_pTransitions)
        m_pTransitions->ResumeTransition(m_RevealTransition);
}

void CDailyRewardPopup::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (!m_pTransitions)
        return;
    // While the pulse waits or once it is over it is paused, and the item's scale is left alone.
    if (m_ClaimTransition != InvalidTransition && !m_pTransitions->IsPaused(m_ClaimTransition))
    {
        const float scale = m_pTransitions->GetValue(m_ClaimTransition);
        if (m_Items[0])
            m_Items[0]->SetScale(scale, scale);
        // Checked after the scale is set, so the last value, 1.0, still reaches the item. Pausing
        // then closes the branch above for the frames that follow.
        if (m_pTransitions->HasJustEnded(m_ClaimTransition))
        {
            m_pTransitions->PauseTransition(m_ClaimTransition);
            m_pTick->SetVisible(true);
        }
    }
    // Stands after the pulse's block, so a pulse resumed here is first read in the next frame.
    if (m_pTransitions->HasJustEnded(m_RevealTransition))
    {
        UpdateRewardText();
        UpdateDayLabels();
        if (m_bJustClaimed)
            m_pTransitions->ResumeTransition(m_ClaimTransition);
    }
}

void CDailyRewardPopup::UpdateRewardText()
{
    if (m_bJustClaimed)
    {
        m_pRewardText->SetText(CGameRewardData::GetRewardText(m_Reward, m_pSystemPointers, true));
        return;
    }
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // The next chest may already be due: with NextTime at 1000 and the clock at 1090 the
    // difference is -90, which the check below turns into 0. Without a profile it is 0 too.
    int64_t secondsLeft = profile ? profile->Chest.NextTime - profile->GetGameClockSeconds() : 0;
    if (secondsLeft < 1)
        secondsLeft = 0;
    // Falls back in two steps: plain seconds without a text table, and the bare time span when the
    // pattern is empty.
    const std::string span = m_pLoc ? m_pLoc->FormatTimeSpan(secondsLeft) : std::to_string(secondsLeft);
    const std::string pattern = Text(ChestTimeLeftText);
    m_pRewardText->SetText(pattern.empty() ? span : StringHelper::Format(pattern, span));
}

void CDailyRewardPopup::UpdateDayLabels()
{
    m_DayLabels[0]->SetText(Text(m_bJustClaimed ? ChestClaimedTodayText : ChestCollectedTodayText));
    m_DayLabels[0]->Show();
    const std::string pattern = Text(ChestDayText);
    for (size_t box = 1; box < BoxCount; ++box)
    {
        // Days continue from the claims so far: after 4 claims box 1 is labelled with day 5.
        const uint32_t day = ClaimedCount() + static_cast<uint32_t>(box);
        m_DayLabels[box]->SetText(pattern.empty() ? std::to_string(day) : StringHelper::Format(pattern, day));
        m_DayLabels[box]->Show();
    }
}

void CDailyRewardPopup::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button || button->GetName() != CloseName)
        return;
    // Labels and tick are taken away before the popup starts to close.
    for (CBuildingName* label : m_DayLabels)
        label->Hide();
    m_pTick->SetVisible(false);
    ClosePopup();
}

void CDailyRewardPopup::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // Back works only when the popup stands still with its buttons showing and no child screen
    // over it.
    if (m_iState == POPUP_STATIC && !m_bButtonsHidden && !HasOpenChildScreen())
        ClosePopup();
}

void CDailyRewardPopup::ChildScreenClosed(const std::string&, bool hidden)
{
    // As long as the child is merely hidden the buttons stay away, since it may return.
    if (!hidden)
        ShowAllButtons();
}
