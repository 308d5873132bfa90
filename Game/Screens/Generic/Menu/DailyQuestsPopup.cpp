/*
 * Runs the quest list: it builds a card for each active quest, keeps the time left on the cards
 * current and passes a press on Collect to the right card. Init fills m_Panels from the quest
 * manager's slots, and Process, ButtonPressed and HandleEvent all work on that list until Uninit
 * empties it. The popup listens for quest updates from its constructor to its destructor, longer
 * than it has cards, so HandleEvent checks the popup's state first. Both ways of closing go
 * through Close.
 */
#include "Game/Screens/Generic/Menu/DailyQuestsPopup.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Objects/DailyQuests/DailyQuest.h"
#include "Game/Objects/UI/DailyQuestInfoPanel.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/MainMenu/MainMenuScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr const char* PopupTitleFont = "oetztype_24_black_stroke";
constexpr const char* PopupMenuFont = "main_menu_font";
constexpr const char* CardTitleFont = "oetztype_30_black_stroke";
constexpr const char* CardTextFont = "oetztype_24";
constexpr int32_t SlotCount = static_cast<int32_t>(CDailyQuestManager::SlotCount);
} // namespace

CDailyQuestsPopup::CDailyQuestsPopup(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
    if (pointers)
        Subscribe(pointers->m_pEventManager);
    if (CDailyQuestManager* quests = Quests())
        quests->m_bUpdated = false;
}

CDailyQuestsPopup::~CDailyQuestsPopup()
{
    // Undoes the constructor's subscription; without it the event manager would be left with a
    // pointer to a destroyed popup.
    if (m_pSystemPointers)
        Unsubscribe(m_pSystemPointers->m_pEventManager);
}

CDailyQuestManager* CDailyQuestsPopup::Quests() const
{
    // Null without system pointers or without a quest manager, so each caller tests the result
    // before using it.
    return m_pSystemPointers ? m_pSystemPointers->m_pDailyQuestManager : nullptr;
}

void CDailyQuestsPopup::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Font, PopupTitleFont);
    StartUsingAsset(CAssetBag::Font, PopupMenuFont);
    StartUsingAsset(CAssetBag::Texture, "daily_quests");
    StartUsingAsset(CAssetBag::Texture, "quest_icons");
}

void CDailyQuestsPopup::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    CDailyQuestManager* quests = Quests();
    // Must run before the slots are read, or the cards would be built from quests that are out of
    // date. An update event sent from here finds m_Panels still empty, so it changes no card.
    if (quests)
        quests->UpdateQuests(false);
    const auto font = [&](const char* name)
    { return m_pFontManager ? m_pFontManager->GetFont(name) : std::shared_ptr<CFont>(); };
    const std::shared_ptr<CFont> titleFont = font(CardTitleFont);
    const std::shared_ptr<CFont> textFont = font(CardTextFont);
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    SetAnimationGroupSettings(1, false, false, -1.0f);
    CreateTitleFromLoc(TitleText);
    CreateCloseButton("");

    // A quarter of the screen above the centre, as negative y is up: -192 on a screen 768 high.
    const float top = -static_cast<float>(CScreenInfo::GetInstance()->height / 4);
    for (int32_t slot = 0; slot < SlotCount; ++slot)
    {
        CDailyQuest* quest = quests ? quests->GetActiveQuest(slot) : nullptr;
        if (!quest)
        {
            SKY_LOG("Quest not found!!");
            continue;
        }
        // An empty slot is logged as unexpected, while an inactive quest is passed over silently;
        // neither gets a card.
        if (!quest->m_bActive)
            continue;
        auto* panel = new CDailyQuestInfoPanel(m_pTransitions, quest, titleFont, textFont, this, m_pSystemPointers);
        // Placed by the number of cards so far and not by slot, so a skipped slot leaves no gap.
        // With top at -192 the cards stand at -192, -102 and so on, even if the first slot was
        // passed over.
        panel->SetXY(0.0f, top + CardSpacing * static_cast<float>(m_Panels.size()));
        m_Panels.push_back(panel);
    }
    // The first card is drawn on top.
    for (auto panel = m_Panels.rbegin(); panel != m_Panels.rend(); ++panel)
        AddObject(*panel, m_pMainLayer.get(), true, 0);

    SetBackgroundCornerSprite("newshared", "newshared_vines", 0, 1, 1, 0);
    SetBackgroundCornerSprite("newshared", "newshared_vines", 1, 1, 1, 1);
    SetBackgroundCornerSprite("daily_quests", "daily_quests_envelopes", 2, 1, 1, 0);
    SetBackgroundCornerSprite("daily_quests", "daily_quests_envelopes", 3, 1, 1, 1);
}

void CDailyQuestsPopup::Start()
{
    CPopupScreenBase::Start();
    // The cast gives null when the main menu is not among the screens, so the popup also works
    // when opened from elsewhere.
    if (auto* menu = dynamic_cast<CMainMenuScreen*>(
            m_pScreenManager ? m_pScreenManager->FindScreen(CMainMenuScreen::ScreenName) : nullptr))
        menu->OnPopupShown();
}

void CDailyQuestsPopup::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    m_fTimeSinceRefresh += time.deltaSeconds;
    // The first refresh comes in the first frame past 60 seconds. The counter then restarts at 0
    // and drops the remainder, so the gap is a minute plus up to a frame, which is close enough
    // for a text.
    if (m_fTimeSinceRefresh <= TimeLeftRefreshSeconds)
        return;
    for (CDailyQuestInfoPanel* panel : m_Panels)
        panel->UpdateTimeLeft();
    m_fTimeSinceRefresh = 0.0f;
}

void CDailyQuestsPopup::Close()
{
    if (m_pInput)
        m_pInput->Reset();
    ClosePopup();
}

void CDailyQuestsPopup::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    // The close button is recognised by its pointer, while the cards' buttons below are recognised
    // by name.
    if (button == GetCloseButton())
    {
        Close();
        return;
    }
    // The loop does not stop at the first match, so the cards' button names have to differ; two
    // cards sharing a name would both collect on one press.
    for (CDailyQuestInfoPanel* panel : m_Panels)
        if (panel->GetCollectButtonName() == button->GetName())
            panel->CollectReward();
}

void CDailyQuestsPopup::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // Back is ignored while the popup opens or closes, while its buttons are hidden and while a
    // child screen is on top.
    if (m_iState == POPUP_STATIC && !AreButtonsHidden() && !HasOpenChildScreen())
        Close();
}

void CDailyQuestsPopup::ChildScreenClosed(const std::string& name, bool hidden)
{
    // The confirmation screen is singled out by its name: when it closes, the buttons are left as
    // they are. Renaming that screen without changing this string would bring them back.
    if (hidden || name == "ConfirmationScreen")
        return;
    ShowAllButtons();
}

void CDailyQuestsPopup::HandleEvent(CDailyQuestsUpdated*, bool&)
{
    // Updates count only while the popup opens or stands still. Once it is closing, the cards keep
    // the quests they show.
    if (m_iState != POPUP_OPENING && m_iState != POPUP_STATIC)
        return;
    CDailyQuestManager* quests = Quests();
    for (int32_t slot = 0; slot < SlotCount && quests; ++slot)
    {
        CDailyQuest* quest = quests->GetActiveQuest(slot);
        if (!quest)
        {
            SKY_LOG("Quest not found!!");
            continue;
        }
        if (static_cast<size_t>(slot) < m_Panels.size())
            m_Panels[static_cast<size_t>(slot)]->SetQuest(quest);
    }
}

void CDailyQuestsPopup::Uninit()
{
    CPopupScreenBase::Uninit();
    if (m_pSystemPointers && m_pSystemPointers->m_pPlayerProfile)
        m_pSystemPointers->m_pPlayerProfile->InternalSave(m_pSystemPointers->m_pFileIO, true, true);
    // Cleared before the menu updates its marks below, so the menu does not find progress still
    // flagged that the player has just looked at.
    if (CDailyQuestManager* quests = Quests())
        quests->m_bProgressChanged = false;
    if (auto* menu = dynamic_cast<CMainMenuScreen*>(
            m_pScreenManager ? m_pScreenManager->FindScreen(CMainMenuScreen::ScreenName) : nullptr))
        menu->UpdateQuestMarks();
    // The list does not own the cards. Emptying it keeps a later update event, which can arrive
    // until the destructor unsubscribes, from reaching cards that are gone.
    m_Panels.clear();
}
