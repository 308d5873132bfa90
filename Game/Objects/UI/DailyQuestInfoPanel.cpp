/*
 * Shows one daily quest in a window with texts, progress bar, cup, reward icons and collect
 * button, and animates showing, hiding and collecting. BuildLayout creates the lasting parts once,
 * Refresh fills them from m_pQuest and rebuilds the reward icons, and Process drives what moves.
 * CollectReward claims the reward and starts the slams; when the last one lands on a quest that is
 * no longer active, the window bounces, the texts hide and a quest left by SetQuest is swapped in.
 * m_bCollecting and the paused state of m_ShowHide keep these phases apart. Without a CTransitions
 * object Process runs only its base.
 */
#include "Game/Objects/UI/DailyQuestInfoPanel.h"

#include "Game/Managers/DailyQuestManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/DailyQuests/DailyQuest.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/ScissorObject.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <utility>

using ZLT5::CScissorObject;

namespace
{
constexpr const char* QuestSheet = "daily_quests";
constexpr const char* IconSheet = "quest_icons";
constexpr const char* SharedSheet = "shared_sheet";
constexpr float TitleScale = 0.8f;
constexpr float DescriptionWidth = 210.0f;
constexpr float DescriptionScale = 0.9f;
constexpr float LongDescriptionWidth = 250.0f;
constexpr float LongDescriptionScale = 0.8f;
constexpr float GoldCupX = -158.0f;
constexpr float SilverCupX = -159.0f;
constexpr float IncompleteAlpha = 0.5f;
constexpr float LockScale = 0.7f;
constexpr float MoneyIconX = 16.0f;
constexpr float IconStep = 66.0f;
constexpr float FillHeight = 14.0f;
constexpr float BounceShrinkPoint = 0.8f;
const CRGBA TitleColour(72, 185, 255, 255);
const CRGBA TimeLeftColour(255, 234, 1, 255);
const CRGBA CollectColour(94, 214, 0, 255);
const CRGBA ProgressColour(0, 0, 0, 255);
const CRGBA FillStart(255, 121, 0, 255);
const CRGBA FillMiddle(255, 220, 0, 255);
const CRGBA FillEnd(115, 255, 3, 255);

// Corners 0 and 3 take the left colour and 1 and 2 the right one, which makes a horizontal
// gradient.
void ShadeQuad(CColouredQuad& quad, const CRGBA& left, const CRGBA& right)
{
    quad.SetColour(left, 0);
    quad.SetColour(right, 1);
    quad.SetColour(right, 2);
    quad.SetColour(left, 3);
}
} // namespace

CDailyQuestInfoPanel::CDailyQuestInfoPanel(CTransitions* transitions, CDailyQuest* quest,
                                           std::shared_ptr<CFont> titleFont, std::shared_ptr<CFont> textFont,
                                           IButtonDelegate* delegate, CGameSystemPointers* systems)
    : m_pSystems(systems), m_pTitleFont(std::move(titleFont)), m_pTextFont(std::move(textFont)), m_pQuest(quest),
      m_pTransitions(transitions)
{
    // The order matters: Refresh writes into the parts BuildLayout creates, and CreateTransitions
    // needs the number of reward icons that Refresh sets up.
    BuildLayout(delegate);
    Refresh();
    UpdateCollectButton();
    UpdateTimeLeft();
    // Hidden by scale until ScaleParts grows it with the other parts. BuildLayout has already
    // stored the button's full width, which could not be measured from a button scaled to zero.
    if (m_pCollectButton)
        m_pCollectButton->SetUniformScale(0.0f, false);
    CreateTransitions();
}

CDailyQuestInfoPanel::~CDailyQuestInfoPanel()
{
    if (!m_pTransitions)
        return;
    // The transitions live in the shared CTransitions object, so they would outlast the panel if
    // they were not deleted by id here.
    for (TRANS_ID id : m_Slams)
        m_pTransitions->DeleteTransition(id);
    m_pTransitions->DeleteTransition(m_WindowBounce);
    m_pTransitions->DeleteTransition(m_ShowHide);
}

std::string CDailyQuestInfoPanel::Text(uint32_t number) const
{
    return m_pSystems && m_pSystems->m_pLoc ? m_pSystems->m_pLoc->GetText(number) : std::string();
}

// Returns null for an unknown sprite or a missing texture manager, which lets CreateRewardIcon
// test the result and log the missing name.
SSpriteInfo* CDailyQuestInfoPanel::Frame(const char* sheet, const std::string& sprite) const
{
    CTextureManager* textures = m_pSystems ? m_pSystems->m_pTextureManager : nullptr;
    return textures && textures->SpriteExists(sheet, sprite) ? textures->GetSpriteInfoPtr(sheet, sprite) : nullptr;
}

CBuildingName* CDailyQuestInfoPanel::MakeLabel(const std::shared_ptr<CFont>& font, CBasePositionableObject* parent,
                                               float x, float y)
{
    auto* label = new CBuildingName(font, m_pTransitions, 0.0f);
    label->SetXY(x, y);
    label->SetParent(parent);
    // Labels start hidden because ShowTexts refuses to show them unless the title is fully hidden.
    label->HideImmediately();
    return label;
}

void CDailyQuestInfoPanel::BuildLayout(IButtonDelegate* delegate)
{
    CTextureManager* textures = m_pSystems ? m_pSystems->m_pTextureManager : nullptr;
    const auto compound = [&](const char* folder, const char* file)
    { return textures ? textures->LoadCompound(folder, file, false) : nullptr; };
    m_pWindow = new CCompoundSprite(CVec2(0.0f, 10.0f), compound(LayoutFolder, "daily_quest_window.json"), nullptr);
    m_pWindow->SetParent(this);
    m_pContent = new CBasePositionableObject();
    m_pContent->SetXY(-120.0f, -26.0f);
    m_pContent->SetParent(m_pWindow);
    m_pTitleLabel = MakeLabel(m_pTitleFont, m_pContent, 4.0f, 5.0f);
    m_pTitleLabel->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    m_pTitleLabel->SetColour(TitleColour, 0);
    m_pDescriptionLabel = MakeLabel(m_pTextFont, m_pContent, 6.0f, 18.0f);
    m_pDescriptionLabel->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    m_pRewardRow = new CBasePositionableObject();
    m_pRewardRow->SetXY(0.0f, 55.0f);
    m_pRewardRow->SetParent(m_pContent);

    m_pFillBar = new CCompoundSprite(CVec2(34.0f, -33.0f), compound(LayoutFolder, "fill_bar_window.json"), nullptr);
    m_pFillBar->SetParent(m_pWindow);
    BuildFillBar();
    m_pProgressLabel = MakeLabel(m_pTextFont, m_pFillBar, 0.0f, -2.0f);
    m_pProgressLabel->SetColour(ProgressColour, 0);

    m_pFlare = new CCompoundSprite(CVec2(-160.0f, -8.0f), compound("Assets/JSON/UILayout/", "spinning_flare.json"),
                                   nullptr);
    m_pFlare->SetUniformScale(0.0f, false);
    m_pFlare->SetParent(m_pWindow);
    m_pCup = new CCompoundSprite(CVec2(SilverCupX, -8.0f), compound(LayoutFolder, "silver_cup.json"), nullptr);
    m_pCup->SetUniformScale(0.0f, false);
    m_pCup->SetParent(m_pWindow);
    m_pTimeLeftLabel = MakeLabel(m_pTextFont, m_pWindow, -155.0f, 32.0f);
    m_pTimeLeftLabel->SetColour(TimeLeftColour, 0);
    m_pTimeLeftLabel->SetUniformScale(0.9f, false);

    m_pCollectButton = new CSpriteButton(m_pSystems ? m_pSystems->m_pInput : nullptr,
                                         "Collect_" + (m_pQuest ? m_pQuest->GetId() : std::string()),
                                         Frame(QuestSheet, "daily_quests_button"), false, 0.0f, 0.0f);
    // Measured while the button still has its full size. UpdateCollectButton later fits the
    // caption into this width, whatever scale the button has by then.
    m_fButtonWidth = m_pCollectButton->GetScaledW();
    m_pCollectButton->SetXY(m_pWindow->GetScaledW() - m_fButtonWidth - 30.0f, 42.0f);
    m_pCollectButton->SetParent(m_pContent);
    if (delegate)
        m_pCollectButton->AddDelegate({15, 8, delegate});
    m_pCollectText = new CTextObject(CVec2(0.0f, 0.0f), m_pTitleFont, "");
    m_pCollectText->SetColour(CollectColour, 0);
    m_pCollectText->SetParent(m_pCollectButton);
    m_pLockSprite = new CSprite(Frame(SharedSheet, "padlock_shared"), false, m_fButtonWidth / 2.0f - 10.0f, 10.0f);
    m_pLockSprite->SetUniformScale(LockScale, false);
    m_pLockSprite->SetParent(m_pCollectButton);
}

// Builds a two-part gradient that is always full length; progress is shown by the scissor object
// around it, which ShowProgress resizes.
void CDailyQuestInfoPanel::BuildFillBar()
{
    m_fBarLength = m_pFillBar->GetScaledW() - 1.0f;
    m_pClip = new CScissorObject();
    m_pClip->SetParent(m_pFillBar);
    m_pFill = new CBasePositionableObject();
    m_pFill->SetUniformScale(0.0f, false);
    m_pFill->SetParent(m_pClip);
    const float half = m_fBarLength / 2.0f;
    // The second quad is a child of the first and begins where the first ends. With a bar length
    // of 200 the first runs from -99 to 1 and the second from 1 to 101, and they share FillMiddle
    // at the seam so that no colour step shows.
    auto* first = new CColouredQuad(1.0f - half, -FillHeight / 2.0f, half, FillHeight);
    first->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    ShadeQuad(*first, FillStart, FillMiddle);
    first->SetParent(m_pFill);
    auto* second = new CColouredQuad(half, 0.0f, half, FillHeight);
    second->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    ShadeQuad(*second, FillMiddle, FillEnd);
    second->SetParent(first);
}

void CDailyQuestInfoPanel::CreateTransitions()
{
    if (!m_pTransitions)
        return;
    CTransitions& t = *m_pTransitions;
    // Keeps the window at full size for a while before it bounces, longer when there are more
    // rewards: two icons give 0.6 + 0.4 * 3 = 1.8 seconds. The extra one stands for the tick on
    // the collect button.
    const float hold = 0.6f + 0.4f * static_cast<float>(m_RewardIcons.size() + 1);
    m_WindowBounce = t.AddTransition(TRANSITION_LINEAR, 0, true, 1.0f, 1.0f, hold);
    // Shrinks to 0.6, overshoots to 1.1 and settles at 1. On the way down the value passes
    // BounceShrinkPoint, which is where Process starts hiding the old quest.
    t.AddStep(m_WindowBounce, TRANSITION_QUAD_IN, 1.0f, 0.6f, 0.3f);
    t.AddStep(m_WindowBounce, TRANSITION_QUAD_IN, 0.6f, 1.1f, 0.1f);
    t.AddStep(m_WindowBounce, TRANSITION_QUAD_IN, 1.1f, 1.0f, 0.05f);
    t.PauseTransition(m_WindowBounce);
    m_ShowHide = t.AddTransition(TRANSITION_QUAD_IN, 0, true, 0.0f, 1.0f, 0.3f);
    t.PauseTransition(m_ShowHide);
    EnsureSlams(std::max(SlamCount, m_RewardIcons.size() + 1));
}

// Grows the list to at least count and never shrinks it, so a quest with fewer rewards leaves
// spare slams that ProcessSlams and CollectReward skip. Position in the list sets the delay, so
// the slams land one after another, SlamSpacing apart.
void CDailyQuestInfoPanel::EnsureSlams(size_t count)
{
    if (!m_pTransitions)
        return;
    while (m_Slams.size() < count)
    {
        const float hold = 0.1f + SlamSpacing * static_cast<float>(m_Slams.size());
        // Holds the target at normal size until its turn; the next step then jumps to five times
        // the size and drops back to 1 in 0.3 seconds.
        const TRANS_ID slam = m_pTransitions->AddTransition(TRANSITION_LINEAR, 0, true, 1.0f, 1.0f, hold);
        m_pTransitions->AddStep(slam, TRANSITION_QUAD_IN, 5.0f, 1.0f, 0.3f);
        m_pTransitions->PauseTransition(slam);
        m_Slams.push_back(slam);
    }
}

// Rewrites the parts for m_pQuest and leaves the labels it changes hidden and the cup, flare and
// icons at scale zero, ready for ShowTexts and ScaleParts to bring them in. Without a quest or a
// quest manager nothing changes. The collect button is not covered, so callers run
// UpdateCollectButton as well.
void CDailyQuestInfoPanel::Refresh()
{
    CDailyQuestManager* quests = m_pSystems ? m_pSystems->m_pDailyQuestManager : nullptr;
    if (!m_pQuest || !quests)
        return;
    m_pTitleLabel->SetText(quests->GetQuestDisplayName(m_pQuest));
    m_pTitleLabel->SetUniformScale(TitleScale, false);
    // Shrinks a long title to fit: one that measures 1.25 times TitleWidth at scale 0.8 ends at
    // 0.8 / 1.25 = 0.64.
    if (m_pTitleLabel->GetScaledW() > TitleWidth)
        m_pTitleLabel->SetUniformScale(TitleScale * TitleWidth / m_pTitleLabel->GetScaledW(), false);

    m_pDescriptionLabel->SetWrapWidth(false, DescriptionWidth);
    m_pDescriptionLabel->SetText(quests->GetQuestDescription(m_pQuest));
    m_pDescriptionLabel->SetUniformScale(DescriptionScale, false);
    // A description of more than two lines is laid out again with a wider wrap and a smaller
    // scale. The text is set again after the wrap width so that it is wrapped to the new value.
    if (m_pDescriptionLabel->GetLineCount() > 2)
    {
        m_pDescriptionLabel->SetWrapWidth(false, LongDescriptionWidth);
        m_pDescriptionLabel->SetText(quests->GetQuestDescription(m_pQuest));
        m_pDescriptionLabel->SetUniformScale(LongDescriptionScale, false);
    }

    ShowProgress();

    const bool complete = m_pQuest->IsComplete();
    CTextureManager* textures = m_pSystems->m_pTextureManager;
    const char* cupFile = m_pQuest->IsLong() ? "gold_cup.json" : "silver_cup.json";
    if (textures)
        m_pCup->SetCompound(textures->LoadCompound(LayoutFolder, cupFile, false), true, false);
    m_pCup->SetAlpha(complete ? 1.0f : IncompleteAlpha, CColouredQuad::AllCorners);
    m_pCup->SetXY(m_pQuest->IsLong() ? GoldCupX : SilverCupX, -8.0f);
    m_pCup->SetUniformScale(0.0f, false);
    if (complete)
    {
        m_pCup->PlayLooping(0.0f);
        m_pFlare->PlayLooping(0.0f);
        m_pFlare->SetVisible(true);
        m_pFlare->SetUniformScale(0.0f, false);
    }
    else
    {
        if (CAnimationSystem* animation = m_pFlare->GetAnimation())
            animation->Pause();
        m_pFlare->SetVisible(false);
    }

    m_pTitleLabel->HideImmediately();
    m_pDescriptionLabel->HideImmediately();
    m_pProgressLabel->HideImmediately();
    // The list holds plain pointers, so it has to be emptied once the icons are deleted; otherwise
    // ScaleParts and ProcessSlams would reach freed objects.
    for (CBasePositionableObject* icon : m_RewardIcons)
    {
        icon->DestroyChildren();
        delete icon;
    }
    m_RewardIcons.clear();
    SetupRewardIcons();
    UpdateTimeLeft();
}

// Needs a quest; Refresh and SetQuest check for one before they call it.
void CDailyQuestInfoPanel::ShowProgress()
{
    const int32_t goal = m_pQuest->GetGoal();
    // Progress beyond the goal is capped, so 7 of 5 reads "5 / 5". A goal of zero or less fills
    // the whole bar and avoids the division.
    const int32_t shown = std::min(m_pQuest->GetProgress(), goal);
    const float clipWidth = goal > 0 ? m_fBarLength * static_cast<float>(shown) / static_cast<float>(goal) : m_fBarLength;
    const float left = -m_fBarLength / 2.0f;
    m_pClip->SetWH(clipWidth, static_cast<float>(CScreenInfo::GetInstance()->height));
    // Moving the clip would carry the fill with it, so the fill gets the opposite offset and stays
    // centred on the bar. With a length of 200 and progress 3 of 4 the clip is 150 wide at x =
    // -25, covering -100 to 50, and the fill sits at +25 inside it.
    m_pClip->SetXY(left + clipWidth / 2.0f, 0.0f);
    m_pFill->SetXY(-(left + clipWidth / 2.0f), 0.0f);
    m_pProgressLabel->SetText(StringHelper::Format("%d / %d", shown, goal));
}

void CDailyQuestInfoPanel::SetupRewardIcons()
{
    const CGameRewardData reward = m_pQuest->GetReward();
    CPlayerProfileV1* profile = m_pSystems ? m_pSystems->m_pPlayerProfile : nullptr;
    // Each icon takes the next free slot, so the first one is at 16 whatever its kind, followed by
    // 82 and 148. Money comes first, then agents, then towers.
    float x = MoneyIconX;
    if (reward.ZedezoMoney > 0)
    {
        double amount = reward.ZedezoMoney;
        const bool booster = profile && profile->HasPremiumUpgrade(CSpecialsManager::BoosterSubscription);
        // The booster applies the profile's multiplier even when that is not active, and adds half
        // on top. With a multiplier of 2, 100 becomes 300 with the booster and 200 without it. The
        // cast below drops fractions, and only the displayed figure is changed here.
        if (profile && (booster || profile->IsRewardZedezoMoneyMultiplierActive()))
            amount *= profile->GetRewardZedezoMoneyMultiplier() * (booster ? 1.5 : 1.0);
        CBasePositionableObject* icon =
            CreateRewardIcon("daily_quests_money", StringHelper::Format("$%d", static_cast<int32_t>(amount)), "");
        icon->SetXY(x, 0.0f);
        x += IconStep;
    }
    for (const auto* counts : {&reward.Agents, &reward.Towers})
        for (const auto& [tower, count] : *counts)
        {
            const std::string name = StringHelper::ToLower(TowerCategoryNames().FlagToString(0, tower));
            CBasePositionableObject* icon = CreateRewardIcon("daily_quests_" + name,
                                                             StringHelper::Format("%d", count), "plus_icon");
            icon->SetXY(x, 0.0f);
            x += IconStep;
        }
    // One slam for each icon and one more for the tick. A new quest may bring more rewards than
    // the panel has had so far.
    EnsureSlams(m_RewardIcons.size() + 1);
}

// Builds the icon at the start of the reward row and at scale zero; the caller moves it to its
// slot. It is also added to m_RewardIcons, whose order decides which slam hits it. A missing
// sprite is logged and leaves the prize frame without a picture.
CBasePositionableObject* CDailyQuestInfoPanel::CreateRewardIcon(const std::string& sprite, const std::string& text,
                                                                const std::string& prefix)
{
    auto* icon = new CSprite(Frame(QuestSheet, "daily_quests_prize"), false, 0.0f, 0.0f);
    if (SSpriteInfo* frame = Frame(IconSheet, sprite))
        (new CSprite(frame, false, 0.0f, 0.0f))->SetParent(icon);
    else
        SKY_LOG("Couldnt find the icon for the daily quest reward (%s)!!", sprite.c_str());
    if (!text.empty())
    {
        float x = 16.0f;
        if (!prefix.empty())
        {
            if (SSpriteInfo* frame = Frame(IconSheet, prefix))
            {
                (new CSprite(frame, false, 16.0f, 2.0f))->SetParent(icon);
                // Makes room for the prefix sprite. If that sprite is missing, the text stays at
                // 16 and leaves no gap.
                x = 26.0f;
            }
            else
                SKY_LOG("Couldnt find the icon prefix for the daily quest reward (%s)!!", prefix.c_str());
        }
        auto* label = new CTextObject(CVec2(x, 0.0f), m_pTextFont, text);
        label->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
        label->SetParent(icon);
    }
    icon->SetUniformScale(0.0f, false);
    icon->SetParent(m_pRewardRow);
    m_RewardIcons.push_back(icon);
    return icon;
}

void CDailyQuestInfoPanel::UpdateCollectButton()
{
    if (!m_pQuest || !m_pCollectButton)
        return;
    // Back to full scale first, because the fitting below measures the text and would otherwise
    // build on the previous shrink.
    m_pCollectText->SetUniformScale(1.0f, false);
    const bool complete = m_pQuest->IsComplete();
    const bool claimed = m_pQuest->m_bClaimed;
    float alpha = IncompleteAlpha;
    if (complete && claimed)
    {
        m_pCollectButton->SetDisabled(true);
        m_pCollectText->SetText(Text(CollectedText));
        // The scale is left alone here because ProcessSlams drives it while the reward is being
        // collected.
        m_pLockSprite->SetSpriteInfo(Frame(SharedSheet, "daily_challenge_complete"), true);
        m_pLockSprite->SetVisible(true);
    }
    else if (complete)
    {
        m_pCollectButton->SetDisabled(false);
        m_pCollectText->SetText(Text(CollectText));
        m_pLockSprite->SetVisible(false);
        alpha = 1.0f;
    }
    else
    {
        m_pCollectButton->SetDisabled(true);
        m_pCollectText->SetText(Text(CollectText));
        m_pLockSprite->SetSpriteInfo(Frame(SharedSheet, "padlock_shared"), true);
        m_pLockSprite->SetVisible(true);
        // A slam may have left this sprite at scale 1, so the padlock gets its own size back.
        m_pLockSprite->SetUniformScale(LockScale, false);
    }
    const float room = m_fButtonWidth - 10.0f;
    // With a button 100 wide the room is 90, so a caption measuring 120 is scaled by 0.75.
    if (m_pCollectText->GetScaledW() > room && m_pCollectText->GetScaledW() > 0.0f)
        m_pCollectText->SetUniformScale(room / m_pCollectText->GetScaledW(), false);
    m_pCollectButton->SetAlpha(alpha, CColouredQuad::AllCorners);
    m_pCollectText->SetAlpha(alpha);
}

// Process reaches this only when it swaps quests, so a running countdown needs its own calls.
void CDailyQuestInfoPanel::UpdateTimeLeft()
{
    CDailyQuestManager* quests = m_pSystems ? m_pSystems->m_pDailyQuestManager : nullptr;
    if (quests && m_pQuest)
        m_pTimeLeftLabel->SetText(quests->GetTimeLeftText(m_pQuest));
}

// Starts showing or hiding the labels and restarts m_ShowHide, which scales the other parts along
// with them. The title stands for all four labels: a request is ignored unless the title has fully
// finished the opposite move, so repeated calls do not restart the animation. The delay counts
// only when showing.
void CDailyQuestInfoPanel::ShowTexts(bool show, float scale, float delay)
{
    CBuildingName* labels[] = {m_pTitleLabel, m_pDescriptionLabel, m_pTimeLeftLabel, m_pProgressLabel};
    if (show)
    {
        if (scale <= 0.0f || !m_pTitleLabel->IsFullyHidden())
            return;
        // Staggers the labels in the order of the array above: a delay of 0.3 gives 0.4 for the
        // title, 0.5 for the description and 0.7 for time left and progress.
        const float delays[] = {delay + 0.1f, delay + 0.2f, delay + 0.4f, delay + 0.4f};
        for (size_t k = 0; k < std::size(labels); ++k)
        {
            labels[k]->SetShowDelay(delays[k]);
            labels[k]->Show();
        }
        m_bHiding = false;
    }
    else
    {
        if (scale > 1.0f || !m_pTitleLabel->IsFullyShown())
            return;
        for (CBuildingName* label : labels)
        {
            label->SetShowDelay(0.0f);
            label->Hide();
        }
        m_bHiding = true;
    }
    if (m_pTransitions)
    {
        m_pTransitions->RewindTransition(m_ShowHide);
        m_pTransitions->ResumeTransition(m_ShowHide);
    }
}

// The flag does double duty: it goes to the base call and also chooses between showing (true) and
// hiding (false) the contents. Showing at scale 0 or below and hiding at a scale above 1 only
// resize the panel.
void CDailyQuestInfoPanel::SetUniformScale(float scale, bool flag)
{
    CBasePositionableObject::SetUniformScale(scale, flag);
    ShowTexts(flag, scale, 0.0f);
}

void CDailyQuestInfoPanel::ScaleParts(float scale)
{
    for (CBasePositionableObject* part : {static_cast<CBasePositionableObject*>(m_pCup),
                                          static_cast<CBasePositionableObject*>(m_pFlare),
                                          static_cast<CBasePositionableObject*>(m_pCollectButton), m_pFill})
        part->SetUniformScale(scale, false);
    for (CBasePositionableObject* icon : m_RewardIcons)
        icon->SetUniformScale(scale, false);
}

// Needs m_pTransitions, which Process checks first. Slam k belongs to reward icon k, and the one
// after the last icon belongs to the sprite on the collect button, called the tick here. Since it
// has the longest delay, its end marks the end of the whole series.
void CDailyQuestInfoPanel::ProcessSlams()
{
    CTransitions& t = *m_pTransitions;
    for (size_t k = 0; k < m_Slams.size() && k <= m_RewardIcons.size(); ++k)
    {
        if (t.IsPaused(m_Slams[k]))
            continue;
        const bool tick = k == m_RewardIcons.size();
        CBasePositionableObject* target = tick ? static_cast<CBasePositionableObject*>(m_pLockSprite) : m_RewardIcons[k];
        target->SetUniformScale(t.GetValue(m_Slams[k]), false);
        if (!t.IsEnded(m_Slams[k]))
            continue;
        // Done after the last value has been applied. The paused test at the top of the loop has
        // to skip this slam on later frames, so it depends on the rewind.
        t.RewindTransition(m_Slams[k]);
        if (!tick)
            continue;
        if (m_pQuest && !m_pQuest->m_bActive)
        {
            t.RewindTransition(m_WindowBounce);
            t.ResumeTransition(m_WindowBounce);
        }
        else
            // The quest stays: no bounce will end the collecting, so the tick does.
            m_bCollecting = false;
    }
}

void CDailyQuestInfoPanel::Process(const GameTime& time)
{
    CBasePositionableObject::Process(time);
    if (!m_pTransitions)
        return;
    CTransitions& t = *m_pTransitions;
    // Slams come first: while they run, neither the show and hide scaling nor a quest swap may
    // touch the same parts.
    if (m_bCollecting)
        ProcessSlams();
    else if (t.IsPaused(m_ShowHide))
    {
        if (m_pPendingQuest)
        {
            m_pQuest = std::exchange(m_pPendingQuest, nullptr);
            if (m_pCollectButton)
                m_pCollectButton->SetName("Collect_" + m_pQuest->GetId());
            // Refresh has to come before ShowTexts, since it hides the title at once and ShowTexts
            // does nothing while the title is still visible.
            Refresh();
            UpdateCollectButton();
            ShowTexts(true, 1.0f, 0.3f);
        }
    }
    else
    {
        const float value = t.GetValue(m_ShowHide);
        // The same rising value serves both directions: at 0.25 the parts are at 0.25 when showing
        // and at 0.75 when hiding.
        ScaleParts(m_bHiding ? 1.0f - value : value);
        // Rewound only after the final value has reached the parts. The swap of a pending quest
        // waits until m_ShowHide reads as paused again.
        if (t.IsEnded(m_ShowHide))
            t.RewindTransition(m_ShowHide);
    }
    // The ended state is handled too, so that the window receives the closing value of 1 before
    // the transition is rewound.
    if (t.IsRunning(m_WindowBounce) || t.IsEnded(m_WindowBounce))
    {
        const float value = t.GetValue(m_WindowBounce);
        m_pWindow->SetUniformScale(value, false);
        // The value is below 0.8 for several frames, both shrinking and growing back; clearing
        // m_bCollecting makes the hiding start only once. It also lets the next Process call take
        // up the m_ShowHide run started here.
        if (value < BounceShrinkPoint && m_bCollecting)
        {
            m_bCollecting = false;
            ShowTexts(false, 1.0f, 1.0f);
        }
        if (t.IsEnded(m_WindowBounce))
            t.RewindTransition(m_WindowBounce);
    }
}

// Ignored while an earlier collection is still playing, so a second tap cannot claim again during
// the animation. The claim comes before the slams, and ProcessSlams looks at the quest's m_bActive
// only when the tick lands, to decide whether the panel bounces and hides or simply stays.
void CDailyQuestInfoPanel::CollectReward()
{
    CDailyQuestManager* quests = m_pSystems ? m_pSystems->m_pDailyQuestManager : nullptr;
    if (!quests || !m_pQuest || m_bCollecting)
        return;
    quests->ClaimReward(m_pQuest);
    m_bCollecting = true;
    if (!m_pTransitions)
        return;
    for (size_t k = 0; k <= m_RewardIcons.size() && k < m_Slams.size(); ++k)
    {
        m_pTransitions->RewindTransition(m_Slams[k]);
        m_pTransitions->ResumeTransition(m_Slams[k]);
    }
}

// The quest already on show is updated in place, without animation. Another quest is only stored,
// and Process swaps it in once nothing is collecting, showing or hiding; a later call before then
// replaces it. Null drops a stored quest and keeps the one on show.
void CDailyQuestInfoPanel::SetQuest(CDailyQuest* quest)
{
    // The shown quest may have moved on meanwhile (a claim counts toward an earning quest).
    if (quest == m_pQuest && m_pQuest)
    {
        ShowProgress();
        UpdateCollectButton();
    }
    else
        m_pPendingQuest = quest;
}

// The name carries the quest id and changes when Process swaps quests, so ask for it again instead
// of keeping a copy.
std::string CDailyQuestInfoPanel::GetCollectButtonName() const
{
    return m_pCollectButton ? m_pCollectButton->GetName() : "NOTFOUND";
}
