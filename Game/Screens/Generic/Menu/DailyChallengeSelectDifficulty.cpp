/*
 * Turns the profile's daily challenge records into a popup with one button per difficulty and
 * opens the challenge for the button pressed. Init does the building in a single pass over the
 * difficulties, which also adds up the week's wins for the total below. Presses come back through
 * ButtonPressed and are matched by button name, the index of the match being the difficulty. The
 * buttons are hidden while a challenge opens and shown again if that fails or once the child
 * screen has closed. Without a profile, font manager or text table the popup is still built, from
 * default records, null fonts and empty strings.
 */
#include "Game/Screens/Generic/Menu/DailyChallengeSelectDifficulty.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Generic/Menu/DailyChallengeDraw.h"
#include "Game/Screens/Generic/Menu/DailyChallengeScreen.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

namespace
{
constexpr const char* ChoiceTitleStrokeFont = "oetztype_30_black_stroke";
constexpr const char* ChoicePlainFont = "oetztype_30";
constexpr const char* ChoiceLabelFont = "oetztype_24_black_stroke";
constexpr const char* ChoiceCaptionFont = "oetztype_22_black_stroke";
// Indexed by difficulty in the order of ButtonNames. Nothing checks the length, so a further
// difficulty needs an icon here, or AddDifficultyButton reads past the end.
constexpr const char* ChoiceDifficultyIcons[] = {"dc_easy_icon_shared", "dc_medium_icon_shared", "dc_hard_icon_shared",
                                           "dc_zarodazeze_icon_shared"};
constexpr uint32_t ChoiceFirstLabelText = 1105; // 1105 to 1108 by difficulty
constexpr uint32_t ChoiceWeekCaptionText = 487;
constexpr uint32_t ChoiceTitleText = 493;
constexpr uint32_t ChoiceCalendarCaptionText = 357;
constexpr uint32_t ChoiceWeekTotalText = 353;
constexpr int32_t ChoiceDaysPerWeek = 7;
const CRGBA ChoiceLightBlue(72, 185, 255, 255);
const CRGBA ChoiceGold(255, 204, 0, 255);
const CRGBA ChoiceGreen(94, 214, 0, 255);
const CRGBA ChoiceBlack(0, 0, 0, 255);
} // namespace

CDailyChallengeSelectDifficulty::CDailyChallengeSelectDifficulty(CGameSystemPointers* pointers)
    : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

void CDailyChallengeSelectDifficulty::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    // These are the fonts that the rest of the popup asks for by name; a new one used below
    // belongs in this list too.
    for (const char* font : {ChoiceTitleStrokeFont, ChoicePlainFont, ChoiceLabelFont, ChoiceCaptionFont})
        StartUsingAsset(CAssetBag::Font, font);
}

std::shared_ptr<CFont> CDailyChallengeSelectDifficulty::Font(const char* name) const
{
    return m_pFontManager ? m_pFontManager->GetFont(name) : nullptr;
}

std::string CDailyChallengeSelectDifficulty::Text(uint32_t id) const
{
    // Empty when there is no text table, which is why AddWeekTotal tests its pattern before
    // formatting with it.
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

void CDailyChallengeSelectDifficulty::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    // With two to a row the four buttons make two rows, columns 200 and rows 100 apart. Layout and
    // style are filled in before the loop so that they are in place when the first button is made.
    m_ButtonRowLayout.centre = CVec2(-20.0f, -10.0f);
    m_ButtonRowLayout.spacing = CVec2(200.0f, 100.0f);
    m_ButtonRowLayout.perRow = 2;
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = "shared_sheet";
    m_ButtonStyle.font = Font(ChoiceLabelFont);
    m_ButtonStyle.labelOffset = CVec2(0.0f, 35.0f);

    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // Has to run before the loop, which copies the records. A reset after that would leave
    // yesterday's ticks and prizes, or last week's counts, on the buttons.
    if (profile)
        profile->UpdateDailyChallengeDay();
    // Read once, so that all the prizes on the popup are worked out with the same factor.
    const float modifier = CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify);
    int32_t weekTotal = 0;
    for (size_t difficulty = 0; difficulty < DifficultyCount; ++difficulty)
    {
        const SDailyChallengeRecord::SDifficulty record =
            profile ? profile->DailyChallenge.Difficulties[difficulty] : SDailyChallengeRecord::SDifficulty{};
        AddDifficultyButton(difficulty, record.Completed, record.ThisWeek, modifier);
        weekTotal += record.ThisWeek;
    }
    CreateTitle(Text(ChoiceTitleText));
    AddCalendar();
    AddWeekTotal(weekTotal);
    CreateCloseButton(CloseName);
    // Comes last because the buttons must exist before they can be put in their places.
    ArrangeButtons();
}

void CDailyChallengeSelectDifficulty::AddDifficultyButton(size_t difficulty, bool completed, int32_t weekCount,
                                                          float modifier)
{
    // The label ids follow each other by difficulty: difficulty 2 gets text 1105 + 2 = 1107.
    CMainButton* button = AddLockableButton(ButtonNames[difficulty], "newshared_button", ChoiceDifficultyIcons[difficulty],
                                            Text(ChoiceFirstLabelText + static_cast<uint32_t>(difficulty)), -300.0f, -50.0f);
    // Stored even when null. The return below then leaves both text pointers of this difficulty
    // null as well, so users of the getters have to check.
    m_DifficultyButtons[difficulty] = button;
    if (!button)
        return;
    // The 7 is part of the format string and does not follow ChoiceDaysPerWeek; the two have to be
    // changed together.
    m_WeekTexts[difficulty] =
        button->AddText(Font(ChoiceLabelFont), StringHelper::Format("%i/7", weekCount), ChoiceLightBlue, 50.0f, -15.0f);
    if (m_WeekTexts[difficulty])
        m_WeekTexts[difficulty]->SetScale(1.1f, 1.1f);
    button->AddText(Font(ChoiceCaptionFont), Text(ChoiceWeekCaptionText), ChoiceGold, 60.0f, -1.0f);
    button->AddSprite(FindButtonFrame("shared_sheet", "2x_money_icon"), SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE, 50.0f,
                      20.0f);
    // The base prize depends on the difficulty and on whether today's challenge of it is already
    // won, so the same button can show another sum later in the day. The money modifier is applied
    // on top of that base.
    const uint32_t prize =
        DailyChallenge::PrizeAt(DailyChallenge::PrizeBase(static_cast<int32_t>(difficulty), completed), modifier);
    m_PrizeTexts[difficulty] = button->AddText(
        Font(ChoiceCaptionFont), "$" + StringHelper::FormatNumberWithSeparator(prize, ThousandsSeparator()), ChoiceGreen, 70.0f,
        15.0f);
    // Offsets count from the button's centre: for a button 200 wide and 80 high the tick sits at
    // -100, -20, on the left edge and halfway up to the top.
    button->AddOverlaySprite(CompletedSlot, FindButtonFrame("shared_sheet", "daily_challenge_complete"),
                             -button->GetHalfW(), -button->GetHalfH() / 2.0f);
    // The tick is added to each button and only its visibility depends on the record, so showing
    // it later needs no new sprite.
    button->SetOverlayVisible(CompletedSlot, completed);
}

void CDailyChallengeSelectDifficulty::AddCalendar()
{
    SSpriteInfo* frame = FindButtonFrame("shared_sheet", "daily_challenge_calendar");
    auto* calendar = new CSprite(frame, false, 0.0f, 0.0f);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float width = calendar->GetHalfW() * 2.0f;
    const float height = calendar->GetHalfH() * 2.0f;
    // Coordinates start at the screen's centre, so this is the lower left corner. On a 1024 by 768
    // screen an 80 by 80 calendar gets x = 80 - 512 + 20 = -412 and y = 384 - 80 - 10 = 294.
    calendar->SetXY(width - static_cast<float>(screen.width / 2) + 20.0f,
                    static_cast<float>(screen.height / 2) - height - 10.0f);
    AddObject(calendar, nullptr, true, 1);

    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    int32_t weekday = 0;
    if (profile)
        weekday = profile->GetClock().ToLocalTime(profile->GetClock().GetDeviceUtcSeconds()).tm_wday;
    // tm_wday runs from 0 for Sunday to 6 for Saturday, so the calendar shows 7 on Sunday, 6 on
    // Monday and 1 on Saturday, today included. It cannot reach 0, and without a profile it shows
    // 7. The day is the one on the device's clock in local time.
    m_pDaysLeft = new CTextObject(CVec2(0.0f, -2.0f), Font(ChoicePlainFont), StringHelper::Format("%i", ChoiceDaysPerWeek - weekday));
    m_pDaysLeft->SetColour(ChoiceBlack, 0);
    m_pDaysLeft->SetScale(2.2f, 2.2f);
    calendar->AddChild(m_pDaysLeft);
    auto* caption = new CTextObject(CVec2(0.0f, 25.0f), Font(ChoiceLabelFont), Text(ChoiceCalendarCaptionText));
    caption->SetColour(ChoiceLightBlue, 0);
    calendar->AddChild(caption);
}

void CDailyChallengeSelectDifficulty::AddWeekTotal(int32_t total)
{
    const std::string pattern = Text(ChoiceWeekTotalText);
    // Without a pattern the bare number is shown, so the total stays readable when the text is not
    // there.
    m_pWeekTotal = new CTextObject(CVec2(0.0f, 120.0f), Font(ChoiceTitleStrokeFont),
                                   pattern.empty() ? std::to_string(total) : StringHelper::Format(pattern, total));
    m_pWeekTotal->SetWrapWidth(true, 300.0f);
    m_pWeekTotal->SetColour(ChoiceLightBlue, 0);
    AddObject(m_pWeekTotal, nullptr, true, 1);
}

void CDailyChallengeSelectDifficulty::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // Back does nothing while a child screen is open, while the popup is still moving, or while
    // the buttons are hidden because a challenge is being opened.
    if (HasOpenChildScreen() || m_iState != POPUP_STATIC || m_bButtonsHidden || !m_pCloseButton)
        return;
    // Back is turned into a tap on the close button, so both ways out share one path, including
    // the input reset. ButtonPressed does not read the callback; it is filled in to match a real
    // tap.
    SButtonCB callback;
    callback.event = BUTTON_EVENT_TAPPED;
    ButtonPressed(m_pCloseButton, callback);
}

void CDailyChallengeSelectDifficulty::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    if (name == CloseName)
    {
        if (m_pInput)
            m_pInput->Reset();
        ClosePopup();
        return;
    }
    // A name that is in neither place, such as that of a button added later, falls through without
    // effect.
    for (size_t difficulty = 0; difficulty < DifficultyCount; ++difficulty)
        if (name == ButtonNames[difficulty])
        {
            // Hiding must come before opening: when the screen cannot open, OpenChallengeScreen
            // shows the buttons again, and hiding them afterwards would leave the popup with
            // nothing to press.
            HideAllButtons(nullptr);
            OpenChallengeScreen(static_cast<int32_t>(difficulty));
            return;
        }
}

void CDailyChallengeSelectDifficulty::ChildScreenClosed(const std::string&, bool hidden)
{
    // A child that is merely hidden can come back, so the buttons wait for a real close.
    if (!hidden)
        ShowAllButtons();
}

bool CDailyChallengeSelectDifficulty::OpenChallengeScreen(int32_t difficulty)
{
    // The data is moved into the loading screen call, so the difficulty has to be set before it
    // and the pointer is empty afterwards.
    auto data = std::make_unique<SDailyChallengeScreenData>();
    data->difficulty = difficulty;
    STransitionScreenData settings;
    if (OpenThroughLoadingScreen(m_pSystemPointers ? m_pSystemPointers->m_pScreenManager : nullptr,
                                 m_pSystemPointers, CDailyChallengeScreen::ScreenName, std::move(data),
                                 std::move(settings)))
        return true;
    SKY_LOG("%s: \"%s\" cannot open; the popup shows its buttons again", GetName(), CDailyChallengeScreen::ScreenName);
    ShowAllButtons();
    return false;
}
