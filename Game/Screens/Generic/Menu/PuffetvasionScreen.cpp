/*
 * Shows a timed event with its prizes, progress, allowed towers and countdowns, and starts a game
 * of it. Init lays out the fixed parts, then Rebuild fills them, and it runs again whenever the
 * event or its day changes. BuildPrizeDisplay creates the ticks that UpdateProgress shows or
 * animates, so the two must run in that order. Process refreshes the texts about once a second,
 * fills the bar and closes the popup when the event is over. A press on play goes through
 * ButtonPressed to StartGame, which builds the game's packet and hands both to a loading screen.
 */
#include "Game/Screens/Generic/Menu/PuffetvasionScreen.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/Popups/AlertScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/TransitionScreen.h"
#include "Game/Utilities/SpecialTimedEventHelper.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/TransitionHelper.h"
#include "Loc/Loc.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
enum eInvasionText : uint32_t
{
    PlayText = 61,
    TowersText = 228,
    RoundText = 242,
    InvasionTitle = 2940,
    DayLeftText = 2943,
    CooldownText = 2946,
    TowersTextEnglish = 2947,
    NoTowersTitle = 2948,
    NoTowersText = 2949,
    EventLeftText = 2963,
};
// The rounds under the prize slots when the manager has none.
constexpr int32_t PuffetvasionPrizeRounds[] = {5, 10, 15, 20, 25, 35, 50};
// LoadAssets requests the fonts in this list, and the four constants below name the same ones. A
// font changed there has to be changed here too.
constexpr const char* PuffetvasionScreenFonts[] = {"oetztype_30_black_stroke", "oetztype_36",
                                                   "oetztype_22_black_stroke", "oetztype_16_black_stroke"};
constexpr const char* InvasionTitleFont = "oetztype_30_black_stroke";
constexpr const char* InvasionPlayFont = "oetztype_36";
constexpr const char* InvasionTextFont = "oetztype_22_black_stroke";
constexpr const char* InvasionCountFont = "oetztype_16_black_stroke";
constexpr const char* InvasionLayouts = "Assets/JSON/UILayout/";
constexpr const char* InvasionProgressLayouts = "Assets/JSON/UILayout/Puffetvasion/";
const CRGBA InvasionTitleColour(255, 179, 1, 255);
const CRGBA InvasionPlayColour(65, 38, 21, 255);
const CRGBA InvasionCountColour(255, 255, 255, 255);
constexpr int32_t FirstSequenceId = 10000;
// New ticks pop up after 0.5, 0.9, 1.3 seconds and so on. A pop takes 0.25 seconds, less than the
// step of 0.4, so one tick is finished before the next begins.
constexpr float FirstTickDelay = 0.5f;
constexpr float TickDelayStep = 0.4f;
constexpr float TickPopTime = 0.25f;
constexpr uint32_t InvasionAnalyticsFlags = 2;
} // namespace

CPuffetvasionScreen::CPuffetvasionScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
    // Both pointers can be null, and the methods that only display things test them and show less.
    m_pInvasion = pointers ? pointers->m_pPuffetvasionManager : nullptr;
    m_pProfile = pointers ? pointers->m_pPlayerProfile : nullptr;
}

CPuffetvasionScreen::~CPuffetvasionScreen() = default;

void CPuffetvasionScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    for (const char* font : PuffetvasionScreenFonts)
        StartUsingAsset(CAssetBag::Font, font);
    for (const char* sheet : {"newshared", "shared_sheet", "prize_sheet", "quest_icons", "map_select"})
        StartUsingAsset(CAssetBag::Texture, sheet);
}

void CPuffetvasionScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_bInputToLayers = true;
    // Has to exist before Rebuild, because UpdateProgress uses it without a check, as Process
    // does.
    m_pTransitionHelper = std::make_unique<CTransitionHelper>(m_pTransitions, ScreenName, m_pEventManager);
    // These helpers return null or an empty text when their manager is missing, so the layout
    // below is built the same way in either case.
    const auto font = [this](const char* name) { return m_pFontManager ? m_pFontManager->GetFont(name) : nullptr; };
    const auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    const auto sprite = [this](const char* sheet, const char* name)
    { return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(sheet, name) : nullptr; };
    const auto layout = [this](const char* folder, const char* file)
    { return m_pTextureManager ? m_pTextureManager->LoadCompound(folder, file, false) : nullptr; };

    m_pContent = new CBasePositionableObject();
    AddObject(m_pContent, nullptr, true, 1);
    CreateCloseButton("");
    m_pContent->AddChild(new CCompoundSprite(CVec2(), layout(InvasionLayouts, "panel_back_gold.json"), m_pEventManager));
    auto* title = new CTextObject(CVec2(0.0f, -135.0f), font(InvasionTitleFont), text(InvasionTitle));
    title->SetScale(1.2f, 1.2f);
    title->SetColour(InvasionTitleColour, 0);
    m_pContent->AddChild(title);
    for (const float x : {-110.0f, 110.0f})
    {
        auto* icon = new CSprite(sprite("newshared", "puffetvasion_icon"), false, x, -140.0f);
        icon->SetUniformScale(0.9f, false);
        icon->SetXAlignment(x < 0.0f ? SPRITE_ALIGN_RIGHT : SPRITE_ALIGN_LEFT);
        m_pContent->AddChild(icon);
    }
    m_pEventTimeText = new CTextObject(CVec2(0.0f, -120.0f), font(InvasionTextFont), "");
    m_pContent->AddChild(m_pEventTimeText);
    m_pProgressBar = new CCompoundSprite(CVec2(-37.0f, 0.0f), layout(InvasionProgressLayouts, "puffetvasion_progress.json"),
                                         m_pEventManager);
    m_pContent->AddChild(m_pProgressBar);
    m_pDayTimeText = new CTextObject(CVec2(-37.0f, 98.0f), font(InvasionTextFont), "");
    m_pContent->AddChild(m_pDayTimeText);

    // The button's own label stays empty. The text is a child object instead, so UpdateTexts can
    // swap "play" for the cooldown and change its scale without touching the button.
    auto* play = new CMainButton(m_pInput, this, "play", "", sprite("map_select", "gold_title_bar"), nullptr,
                                 m_ButtonStyle);
    play->SetXY(0.0f, 135.0f);
    m_pPlayText = new CTextObject(CVec2(0.0f, -3.0f), font(InvasionPlayFont), "");
    m_pPlayText->SetColour(InvasionPlayColour, 0);
    play->AddChild(m_pPlayText);
    AddButton(play, nullptr);

    // The two panels stay for the popup's life while their children are destroyed and made anew by
    // each Rebuild. The prize panel shares the bar's position of (-37, 0), which keeps the slots
    // lined up with the bar.
    m_pPrizePanel = new CBasePositionableObject();
    m_pPrizePanel->SetXY(-37.0f, 0.0f);
    m_pContent->AddChild(m_pPrizePanel);
    m_pTowerPanel = new CBasePositionableObject();
    m_pTowerPanel->SetXY(145.0f, 0.0f);
    m_pContent->AddChild(m_pTowerPanel);
    // Comes after every text, the bar and both panels are made, since the methods it calls write
    // to them.
    Rebuild();
    // Subscribed last, so a change of event or day finds a finished layout to rebuild.
    CObserver<CPuffetvasionEventChangedEvent>::Subscribe(m_pEventManager);
    CObserver<CPuffetvasionDayChangedEvent>::Subscribe(m_pEventManager);
}

void CPuffetvasionScreen::Rebuild()
{
    // This call refills m_Ticks, which UpdateProgress indexes at the end.
    BuildPrizeDisplay();
    BuildAllowedTowers();
    UpdateTexts();
    UpdateProgress();
}

void CPuffetvasionScreen::HandleEvent(CPuffetvasionEventChangedEvent*)
{
    Rebuild();
}

void CPuffetvasionScreen::HandleEvent(CPuffetvasionDayChangedEvent*)
{
    Rebuild();
}

int32_t CPuffetvasionScreen::PrizeRound(size_t slot) const
{
    const std::vector<int32_t>* rounds = m_pInvasion ? &m_pInvasion->GetPrizeRounds() : nullptr;
    // The emptiness check also protects size() - 1, which would wrap around for an empty list. A
    // slot past the end takes the last round: with rounds 5, 10 and 15, slot 5 shows 15.
    if (rounds && !rounds->empty())
        return (*rounds)[std::min(slot, rounds->size() - 1)];
    return PuffetvasionPrizeRounds[std::min(slot, std::size(PuffetvasionPrizeRounds) - 1)];
}

void CPuffetvasionScreen::BuildPrizeDisplay()
{
    m_pPrizePanel->DestroyChildren();
    // The tick sprites were children of the panel and are gone now, so the pointers to them must
    // go as well.
    m_Ticks.clear();
    // Without a manager or a current event the list is empty, and the slots appear with their
    // rounds but without prizes.
    const std::vector<CGameRewardData> prizes =
        m_pInvasion && m_pInvasion->GetCurrentEvent() ? m_pInvasion->GetRewardDataForCurrentEvent(-1)
                                                      : std::vector<CGameRewardData>();
    const auto sprite = [this](const char* sheet, const char* name)
    { return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(sheet, name) : nullptr; };
    const std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(InvasionTextFont) : nullptr;
    auto* row = new CBasePositionableObject();
    row->SetXY(0.0f, -75.0f);
    m_pPrizePanel->AddChild(row);
    for (size_t slot = 0; slot < PrizeSlots; ++slot)
    {
        const float i = static_cast<float>(slot);
        auto* place = new CBasePositionableObject();
        // The first four slots form the upper row at x -105, -35, 35 and 105. From slot 4 on they
        // form a lower row 70 further down, starting at x -70, then 0 and 70.
        place->SetXY(std::round(slot < 4 ? (-1.5f + i) * 70.0f : (-1.0f + (i - 4.0f)) * 70.0f), slot < 4 ? 0.0f : 70.0f);
        row->AddChild(place);
        place->AddChild(new CSprite(sprite("prize_sheet", "reward_circle"), false, 0.0f, 0.0f));
        auto* plate = new CSprite(sprite("newshared", "newshared_button_wide"), false, 0.0f, 35.0f);
        plate->SetScale(0.45f, 0.5f);
        place->AddChild(plate);
        auto* round = new CTextObject(CVec2(0.0f, 35.0f), font,
                                      StringHelper::FormatDataPattern(m_pLoc ? m_pLoc->GetText(RoundText) : std::string(),
                                                                      PrizeRound(slot)));
        round->SetScale(0.7f, 0.7f);
        const float plateWidth = plate->GetScaledWH().x - 10.0f;
        // Shrinks a label that is wider than its plate less 10. If 70 is free and the label
        // measures 100 at scale 0.7, the new scale is 0.7 * 70 / 100 = 0.49. The first test skips
        // this when the plate has no usable width.
        if (plateWidth > 0.0f && round->GetScaledWH().x > plateWidth)
            round->SetUniformScale(0.7f * plateWidth / round->GetScaledWH().x, false);
        place->AddChild(round);
        // With fewer prizes than slots, the last prize is repeated in the remaining slots.
        if (!prizes.empty() && m_pSystemPointers)
            SpecialTimedEventHelper::AddRewardIcons(prizes[std::min(slot, prizes.size() - 1)], *place, *m_pSystemPointers);
        auto* tick = new CSprite(sprite("shared_sheet", "daily_challenge_complete"), false, 20.0f, 10.0f);
        tick->SetVisible(false);
        place->AddChild(tick);
        // Pushed in slot order, so a tick's place in m_Ticks equals its prize index, which
        // UpdateProgress relies on.
        m_Ticks.push_back(tick);
    }
}

void CPuffetvasionScreen::BuildAllowedTowers()
{
    m_pTowerPanel->DestroyChildren();
    // The count labels went with the panel's children, and GetTowerCounts would otherwise read
    // them.
    m_TowerCounts.clear();
    m_TowerBoxCount = 0;
    const auto sprite = [this](const std::string& sheet, const std::string& name)
    { return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(sheet, name) : nullptr; };
    auto* group = new CBasePositionableObject();
    group->SetXY(0.0f, -63.0f);
    m_pTowerPanel->AddChild(group);
    const bool english = m_pLoc && m_pLoc->GetCurrentLanguageCode() == "en";
    auto* header = new CTextObject(CVec2(0.0f, -27.0f), m_pFontManager ? m_pFontManager->GetFont(InvasionTextFont) : nullptr,
                                   m_pLoc ? m_pLoc->GetText(english ? TowersTextEnglish : TowersText) : std::string());
    // Fits the heading into a width of 60: one that measures 90 is scaled by 60 / 90, about 0.67.
    if (header->GetScaledWH().x > 60.0f)
        header->SetUniformScale(60.0f / header->GetScaledWH().x, false);
    group->AddChild(header);

    // By tower index, each tower once.
    std::map<uint64_t, std::string> towers;
    const std::optional<std::vector<std::string>> allowed =
        m_pInvasion ? m_pInvasion->GetAllowedTowersForCurrentEvent(-1) : std::nullopt;
    // A name whose flag comes back as 0 is left out and takes up no box. A name listed twice finds
    // its key already in the map.
    for (const std::string& name : allowed.value_or(std::vector<std::string>()))
        if (const uint64_t flag = BitOfName(TowerType::Names, name); flag != 0)
            towers.emplace(flag, name);
    auto tower = towers.begin();
    // Fills two columns row by row: box 0 is at (-15, 0), box 1 at (15, 0) and box 2 at (-15, 30).
    // Boxes left over stay empty, and towers beyond the last box are not shown.
    for (size_t i = 0; i < TowerBoxes; ++i)
    {
        auto* box = new CSprite(sprite("newshared", "tower_thumbs_box"), false,
                                (static_cast<float>(i % 2) - 0.5f) * 30.0f, static_cast<float>(i / 2) * 30.0f);
        group->AddChild(box);
        if (tower == towers.end())
            continue;
        const auto [flag, name] = *tower++;
        // Counts boxes that hold a tower, not the empty ones drawn beside them.
        ++m_TowerBoxCount;
        box->AddChild(new CSprite(sprite("quest_icons", "daily_quests_" + StringHelper::ToLower(name)), false, 0.0f, 0.0f));
        const bool unlocked = m_pProfile && m_pProfile->IsTowerUnlocked(flag);
        const uint32_t agents = m_pProfile ? m_pProfile->GetTowerInventoryCount(flag) : 0;
        // A tower falls into one of three cases: unlocked with agents gets a number, unlocked
        // without agents shows its icon alone, and a locked one gets a lock even if the inventory
        // holds some.
        if (unlocked && agents > 0)
        {
            // The box's centre is its origin, so half its size leads to the lower right corner.
            // For a box of 28 by 28 the number goes to (12, 13).
            const CVec2 corner = box->GetScaledWH() * 0.5f - CVec2(2.0f, 1.0f);
            // Numbers stop at three digits: 999 is written out, 1000 becomes "999+".
            auto* count = new CTextObject(corner, m_pFontManager ? m_pFontManager->GetFont(InvasionCountFont) : nullptr,
                                          agents > 999 ? "999+" : StringHelper::Format("%d", agents));
            count->SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_BOTTOM);
            count->SetColour(InvasionCountColour, 0);
            box->AddChild(count);
            m_TowerCounts.push_back(count);
        }
        else if (!unlocked)
        {
            auto* lock = new CSprite(sprite("newshared", "tower_locked"), false, 0.0f, 2.0f);
            lock->SetUniformScale(0.7f, false);
            box->AddChild(lock);
        }
    }
}

void CPuffetvasionScreen::UpdateTexts()
{
    // Without the manager or the translations the texts keep what they had, which after Init is
    // nothing.
    if (!m_pInvasion || !m_pLoc)
        return;
    UpdateTextObject(m_pEventTimeText, StringHelper::Format(m_pLoc->GetText(EventLeftText),
                                                            m_pInvasion->GetTimeRemainingInEventText().c_str()));
    // When the day and the event have the same time left, both lines would count down alike, so
    // the day's line is hidden.
    const bool dayEndsWithEvent =
        m_pInvasion->GetTimeRemainingInEventSeconds() == m_pInvasion->GetTimeRemainingInDaySeconds();
    m_pDayTimeText->SetVisible(!dayEndsWithEvent);
    if (!dayEndsWithEvent)
        UpdateTextObject(m_pDayTimeText, StringHelper::Format(m_pLoc->GetText(DayLeftText),
                                                              m_pInvasion->GetTimeRemainingInDayText().c_str()));
    const bool waiting = m_pInvasion->GetCooldownRemainingSeconds() >= 1;
    // The scale is set on each call, not just while waiting, so the text returns to full size when
    // the cooldown ends.
    m_pPlayText->SetScale(waiting ? 0.65f : 1.0f, waiting ? 0.65f : 1.0f);
    UpdateTextObject(m_pPlayText, waiting ? StringHelper::Format(m_pLoc->GetText(CooldownText),
                                                                 m_pInvasion->GetCooldownRemainingText().c_str())
                                          : m_pLoc->GetText(PlayText));
}

float CPuffetvasionScreen::GetProgressLength() const
{
    const CAnimationSystem* animation = m_pProgressBar ? m_pProgressBar->GetAnimation() : nullptr;
    // The result is always above 0: a missing bar, a missing animation or a length of 0 gives 1,
    // and the shares worked out in UpdateProgress stay usable.
    return animation && animation->GetLength() > 0.0f ? animation->GetLength() : 1.0f;
}

void CPuffetvasionScreen::UpdateProgress()
{
    const float length = GetProgressLength();
    // An index of -1 means no prize yet. The + 1 below turns it into a share of 0, so the bar
    // starts empty.
    const int32_t seen = m_pProfile ? m_pProfile->Puffetvasion.PrizeIndexSeen : -1;
    const int32_t reached = m_pProfile && m_pInvasion ? m_pInvasion->GetPrizeIndexForRound(m_pProfile->Puffetvasion.HighestRound) : -1;
    const float slots = static_cast<float>(PrizeSlots);
    // The bar starts at the prizes already seen and later fills to those reached. With 7 slots and
    // a length of 7 seconds, seen = 1 and reached = 3 give a start of 2 and a target of 4. The
    // minimum keeps an index past the last slot within the animation.
    m_ProgressTime = std::min(length, length / slots * static_cast<float>(seen + 1));
    m_ProgressTarget = std::min(length, length / slots * static_cast<float>(reached + 1));
    if (m_pProgressBar)
    {
        // Paused because the time is set by hand, here and in ProcessProgressBar; a running
        // animation would move the bar past its target.
        if (CAnimationSystem* animation = m_pProgressBar->GetAnimation())
            animation->Pause();
        m_pProgressBar->SetAnimationTime(m_ProgressTime);
    }
    // Cells of the earlier group refer to ticks of an earlier build, so the group is removed
    // before a new one is filled.
    if (m_SequenceId >= 0)
        m_pTransitionHelper->RemoveGroup(m_SequenceId);
    // Each call takes a fresh id, first 10000, then 10001, so new cells do not land under the id
    // just removed.
    m_SequenceId = m_SequenceId < 0 ? FirstSequenceId : m_SequenceId + 1;
    float delay = FirstTickDelay;
    // Turns an index into a count: reached = 2 means three ticks, and -1 means none. The limit
    // keeps the loop inside m_Ticks.
    const int32_t shown = std::min(static_cast<int32_t>(PrizeSlots), reached + 1);
    for (int32_t tick = 0; tick < shown; ++tick)
    {
        CSprite* sprite = m_Ticks[static_cast<size_t>(tick)];
        // Ticks the player has seen stand there at once; newer ones are animated. With seen = 0
        // and reached = 2, tick 0 is visible immediately, tick 1 pops after 0.5 seconds and tick 2
        // after 0.9.
        if (tick <= seen)
        {
            sprite->SetVisible(true);
            continue;
        }
        // The three cells share one delay, so the hidden tick becomes visible just as it starts to
        // grow and fade in.
        m_pTransitionHelper->AddShowCell(m_SequenceId, sprite, delay);
        m_pTransitionHelper->AddScaleCell(m_SequenceId, sprite, TRANSITION_BACK_IN, true, TickPopTime, delay,
                                          CVec2(0.0f, 0.0f), CVec2(1.0f, 1.0f));
        m_pTransitionHelper->AddFadeInCell(m_SequenceId, sprite, false, TRANSITION_LINEAR, true, TickPopTime, delay);
        delay += TickDelayStep;
    }
    m_pTransitionHelper->Start(m_SequenceId, 1.0f);
    // Written as soon as the animation is queued. If Rebuild runs again with the same round
    // reached, the ticks appear at once and the bar starts at its target.
    if (m_pProfile)
        m_pProfile->Puffetvasion.PrizeIndexSeen = reached;
}

void CPuffetvasionScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    m_pTransitionHelper->Process(time);
    if (m_pInvasion)
        m_pInvasion->Update();
    // Time is collected over the frames, and the timer restarts from 0, so the gap between updates
    // is slightly more than a second.
    m_TextTimer += time.deltaSeconds;
    if (m_TextTimer > 1.0f)
    {
        m_TextTimer = 0.0f;
        UpdateTexts();
    }
    // An event that ends while the popup is still opening closes it on the first frame it stands,
    // not in the middle of the movement.
    if (GetPopupState() != POPUP_STATIC)
        return;
    ProcessProgressBar();
    if (!m_pInvasion || !m_pInvasion->IsEventStarted())
        ClosePopup();
}

// The bar fills on to its target once the popup stands, then stops.
void CPuffetvasionScreen::ProcessProgressBar()
{
    if (m_ProgressTime >= m_ProgressTarget)
        return;
    // The animation advances one second per second of game time. The minimum stops it exactly on
    // the target: from 3.98 with a frame of 0.03 and a target of 4, it goes to 4.
    m_ProgressTime = std::min(m_ProgressTarget, m_ProgressTime + CApp::GetGameTime().deltaSeconds);
    if (m_pProgressBar)
        m_pProgressBar->SetAnimationTime(m_ProgressTime);
}

void CPuffetvasionScreen::BackButtonPressed()
{
    // Presses during opening or closing are dropped, so a popup that is already closing is not
    // closed again.
    if (GetPopupState() == POPUP_STATIC)
        ClosePopup();
}

void CPuffetvasionScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    if (button == m_pCloseButton)
    {
        ClosePopup();
        return;
    }
    // The play button is not kept in a member, hence the comparison by name. Leaving here without
    // a manager also matters to StartGame, which uses m_pInvasion unchecked.
    if (button->GetName() != "play" || !m_pInvasion || m_pInvasion->GetCooldownRemainingSeconds() > 0)
        return;
    // Called before StartGame, so the prizes cached are those current at the press.
    m_pInvasion->CacheCurrentPrizes();
    StartGame();
}

void CPuffetvasionScreen::StartGame()
{
    const std::optional<std::vector<std::string>> allowed = m_pInvasion->GetAllowedTowersForCurrentEvent(-1);
    // At least one allowed tower must be unlocked. A missing list or a missing profile counts as
    // not playable, which leads to the alert.
    const bool playable = allowed && m_pProfile &&
                          std::any_of(allowed->begin(), allowed->end(), [this](const std::string& name)
                                      { return m_pProfile->IsTowerUnlocked(BitOfName(TowerType::Names, name)); });
    if (!playable)
    {
        SAlertScreenData alert;
        alert.text = m_pLoc ? m_pLoc->GetText(NoTowersText) : std::string();
        alert.title = m_pLoc ? m_pLoc->GetText(NoTowersTitle) : std::string();
        // The alert is opened first as this popup's child, and then the popup itself closes.
        OpenChildScreen(m_pSystemPointers->m_pScreenManager, CAlertScreen::ScreenName, m_pSystemPointers, &alert, 0, -2.0f);
        ClosePopup();
        return;
    }
    // Placed after the tower check, so a start refused with the alert sends no event.
    SAnalyticsEvent event("PuffetvasionStart");
    event.AddParameter("EventID", m_pInvasion->GetCurrentEventID());
    SetAnalyticsIntParam(event, "DayIndex", m_pInvasion->GetDayIndex());
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, InvasionAnalyticsFlags);
    // The pointer from the factory is owned here until it is moved to the loading screen. If there
    // is no screen, the popup simply stays open.
    std::unique_ptr<CPuffetsBaseScreen> game(GetScreenForParadigm("GameScreen", CurrentParadigm(), m_pSystemPointers));
    if (!game)
        return;
    STransitionScreenData settings;
    settings.targetLoads = true;
    // CreateGamePacket runs as part of this call and also notes the day in the profile. The popup
    // count is reset only if the loading screen really opened.
    if (OpenThroughLoadingScreen(m_pSystemPointers->m_pScreenManager, m_pSystemPointers, std::move(game), CreateGamePacket(),
                                 std::move(settings)))
        ResetOpenPopupCount();
}

std::unique_ptr<SGameScreenPacket> CPuffetvasionScreen::CreateGamePacket()
{
    auto packet = std::make_unique<SGameScreenPacket>();
    packet->modeFiles = {"Default/Default.mode", "Difficulty/Easy.mode", "Modes/Puffetvasion.mode"};
    packet->difficulty = 0;
    packet->gameMode = 0;
    packet->gameType = PuffetvasionGame;
    // Without a manager the packet carries just the mode files and the game type.
    if (!m_pInvasion)
        return packet;
    const CPuffetvasionManager::PuffetvasionEvent* event = m_pInvasion->GetCurrentEvent();
    packet->puffetvasionEventId = m_pInvasion->GetCurrentEventID();
    const std::string track = m_pInvasion->GetCurrentEventTrack();
    // The event's track serves as mission id, text id and map name alike, and the title is
    // emptied.
    packet->missionId = packet->missionLocId = packet->mapName = track;
    packet->missionTitle.clear();
    if (event)
        packet->additionalRules = event->extraRules;
    if (const auto allowed = m_pInvasion->GetAllowedTowersForCurrentEvent(-1))
    {
        // Starting from NonTowerFlags lets the list restrict towers only. Names with the bits 1
        // and 4 give NonTowerFlags | 5. If there is no list, the packet keeps its own default.
        uint64_t towers = NonTowerFlags;
        for (const std::string& name : *allowed)
            towers |= BitOfName(TowerType::Names, name);
        packet->allowedTowers = towers;
    }
    // Records the day on which the attempt starts, taken when the packet is built.
    if (m_pProfile)
        m_pProfile->Puffetvasion.AttemptDayIndex = m_pInvasion->GetDayIndex();
    return packet;
}

std::vector<std::string> CPuffetvasionScreen::GetTowerCounts() const
{
    std::vector<std::string> counts;
    // Follows the order of the boxes. Locked towers and those without agents have no label, so the
    // list can be shorter than CountTowerBoxes says.
    for (const CTextObject* count : m_TowerCounts)
        counts.push_back(count->GetText());
    return counts;
}

size_t CPuffetvasionScreen::CountTowerBoxes() const
{
    return m_TowerBoxCount;
}
