/*
 * Turns the achievements file into a looping deck of cards and routes taps, scroller events and
 * game-service replies to it. Init builds the buttons and then the deck. ReadEntries filters the
 * file, MakeCard builds a card for each entry it kept, and the card goes into both m_Cards and the
 * deck at the same index, so an index from the deck also addresses m_Cards. The branches of
 * ButtonPressed that open help or the leaderboards hide the buttons first, and ChildScreenClosed
 * brings them back. Uninit drops the pointers, which is why the callbacks test them for null.
 */
#include "Game/Screens/Social/HallOfFameScreen.h"

#include "BaseApplication/App.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Factories/AchievementTypes.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/SocialScrollerItems.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Social/FriendSelectionScreen.h"
#include "Game/Screens/Social/HallOfFameLeaderboardsScreen.h"
#include "Game/Screens/Social/SocialList.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Loc/Loc.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr const char* HallSheets[] = {"achievements", "achievements_background", "shared_sheet"};
constexpr const char* HallFonts[] = {"oetztype_22_black_stroke", "oetztype_24", "oetztype_24_black_stroke"};
constexpr const char* HallLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* HallCardLayout = "wooden_card_w_large_parch.json";
constexpr const char* HallMeasureLayout = "wooden_card_w_med_parch.json";
constexpr const char* HallTitleFont = "oetztype_24";
constexpr const char* HallBarFont = "oetztype_24_black_stroke";
constexpr int32_t HallDeckGroup = 1;

// Gives the text of a key, or the key itself marked "LocID:" when there is no text or no
// localiser: an untranslated key "ABC" shows as "LocID:ABC" instead of an empty label.
std::string LocalisedKey(const CLoc* loc, const std::string& key)
{
    std::string text = loc ? loc->GetText(key) : "";
    return text.empty() ? "LocID:" + key : text;
}
} // namespace

CHallOfFameScreen::CHallOfFameScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers) {}

CHallOfFameScreen::~CHallOfFameScreen()
{
    // The registration made in Init lasts until here, because Uninit leaves it in place. Without
    // this the service would keep a pointer to a destroyed screen.
    if (m_pGameCenter)
        m_pGameCenter->RemoveDelegate(this);
}

void CHallOfFameScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    for (const char* sheet : HallSheets)
        StartUsingAsset(CAssetBag::Texture, sheet);
    for (const char* font : HallFonts)
        StartUsingAsset(CAssetBag::Font, font);
}

// A bad entry costs just itself, while a file without the list gives an empty vector and so a deck
// without cards.
std::vector<SHallOfFameEntry> CHallOfFameScreen::ReadEntries(CBaseFileIO* fileIO)
{
    std::vector<SHallOfFameEntry> entries;
    // The parsed object stays in a local because the list iterator and the property reader below
    // point into it.
    const json_spirit::mObject file = CJSONWrapper(fileIO).ReadObject(File, false);
    const auto list = file.find("Achievements");
    if (list == file.end() || list->second.type() != json_spirit::array_type)
    {
        SKY_LOG("%s has no list \"Achievements\"", File);
        return entries;
    }
    for (const json_spirit::mValue& value : list->second.get_array())
    {
        if (value.type() != json_spirit::obj_type)
        {
            SKY_LOG("%s lists an achievement that is not an object; it is left out", File);
            continue;
        }
        JSON_PropertyReader reader;
        reader.PropertyObject = &value.get_obj();
        SHallOfFameEntry entry;
        // A key that cannot be read throws, and the half-filled entry is dropped with this pass of
        // the loop, so the entries after it are still read.
        try
        {
            reader.Read(entry.type, "Type");
            reader.Read(entry.icon, "Icon");
            reader.Read(entry.completedIcon, "CompletedIcon");
            reader.Read(entry.titleKey, "BackupTitle");
            reader.Read(entry.unachievedKey, "BackupDescriptionUnAchieved");
            reader.Read(entry.achievedKey, "BackupDescriptionAchieved");
            reader.Read(entry.replayable, "Replayable");
        }
        catch (const JSON_PropertyException& error)
        {
            SKY_LOG("%s: an achievement is left out: %s", File, error.what());
            continue;
        }
        // MakeCard turns the type into the identifier used to look up progress, so a type without
        // an index must not get that far.
        if (AchievementTypes::IndexOf(entry.type) < 0)
        {
            SKY_LOG("Unknown achievement info: %s", entry.type);
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The order matters here: the row layout and button style are set before the buttons are made, and
// the cards exist before the deck is scrolled to one of them.
void CHallOfFameScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // The row's centre lies 30 units inside the screen's edge, measured from the middle: a height
    // of 640 gives y = 290.
    m_ButtonRowLayout.centre = CVec2(0.0f, static_cast<float>(screen.height) / 2.0f - 30.0f);
    m_ButtonRowLayout.spacing = CVec2(150.0f, 80.0f);
    m_ButtonRowLayout.perRow = 3;
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = "achievements";
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    // Pairs with TakeFirstHelp in Process, which opens the help on a later frame and not during
    // Init.
    WaitForFirstHelp();
    CreateCurtains();
    CreateTitleFromLoc(TitleText);
    CreateCloseButton("");
    m_pHelpButton = CreateHelpButton(this, "Help");
    CreateButtons();
    // Added before LoadReceivedChallenges is called below, so the delegate is in place when the
    // request starts.
    if (m_pGameCenter)
        m_pGameCenter->AddDelegate(this);
    SCompoundSprite* spinner =
        m_pTextureManager ? m_pTextureManager->LoadCompound(HallLayoutFolder, "loading_spinner.json", false) : nullptr;
    m_pSpinner = new CCompoundSprite(CVec2(0.0f, 0.0f), spinner, m_pEventManager);
    m_pSpinner->PlayLooping(0.0f);
    m_pSpinner->SetVisible(false);
    m_pForegroundLayer->AddChild(m_pSpinner);
    CreateAchievements();
    if (m_pGameCenter)
        m_pGameCenter->LoadReceivedChallenges();
    // The cast gives null for missing data or another kind of packet, and the deck then stays on
    // its first card. This has to follow CreateAchievements, which fills m_Cards and resets the
    // scroll position to 0.
    if (const auto* packet = dynamic_cast<const SHallOfFameScreenData*>(data))
        ScrollToAchievement(packet->achievementId);
    ArrangeButtons();
    // Called by hand so that the card centred at the start gets its buttons set without waiting
    // for the deck to report a change.
    if (m_pDeck)
        CentredItemChanged(m_pDeck, m_pDeck->GetCentredIndex());
}

void CHallOfFameScreen::CreateCurtains()
{
    for (int32_t corner : {CornerTopLeft, CornerTopRight})
    {
        CSprite* curtain = SetForegroundCornerSprite("achievements_background", "curtains_01", corner, 1, 1,
                                                     corner == CornerTopRight ? 1 : 0);
        if (!curtain || !m_pTextureManager)
            continue;
        // The lower piece is a child of the curtain, placed at the curtain's own scaled height so
        // that it joins on: a curtain 120 high puts it at y = 120.
        auto* drop = new CSprite(m_pTextureManager->GetSpriteInfoPtr("achievements_background", "curtains_02"), false,
                                 0.0f, curtain->GetScaledH());
        drop->SetAlignment(SPRITE_ALIGNMENT(1), SPRITE_ALIGNMENT(3));
        drop->SetParent(curtain);
    }
}

// Each button is made just when its conditions hold at this moment. The tests for an existing
// button keep a repeated call from adding a second one, and Uninit clears the pointers so that a
// new Init can build them again.
void CHallOfFameScreen::CreateButtons()
{
    const bool signedIn = m_pGameCenter && m_pGameCenter->IsAuthenticated();
    if (signedIn && m_pGameCenter->HasPlatformButton() && !m_pAchievementsViewButton)
        m_pAchievementsViewButton = AddLockableButton("AchievementsView", "newshared_button_mid",
                                                      m_pGameCenter->GetPlatformButtonSprite(), "", 0.0f, 0.0f);
    // The leaderboards also need a connection, unlike the platform's achievements button above.
    const bool reachable = m_pApp && m_pApp->GetReachability() != 0;
    if (signedIn && m_pGameCenter->CanUseLeaderboards() && !m_pLeaderboardButton && reachable)
        m_pLeaderboardButton = AddLockableButton("Leaderboard", "newshared_button_wide", "",
                                                 m_pLoc ? m_pLoc->GetText(LeaderboardText) : "", 0.0f, 0.0f);
}

// Fills the deck and m_Cards in step. The deck is stored in m_pDeck before items are added, and
// this screen is its delegate from the start.
void CHallOfFameScreen::CreateAchievements()
{
    m_pDeck = CDeck::MakeScreenWide(m_pSystemPointers, HallLayoutFolder, HallMeasureLayout);
    m_pDeck->AddDelegate(this);
    m_pDeck->CreateArrowButtons(this);
    m_pDeck->SetRepeatMode(true);
    AddObject(m_pDeck, nullptr, true, HallDeckGroup);
    int32_t index = 0;
    for (const SHallOfFameEntry& entry : ReadEntries(m_pFileIO))
    {
        // The index counts kept entries, not entries of the file: if the second of three is left
        // out, the others get 0 and 1, matching their places in m_Cards.
        CAchievementScrollerItem* card = MakeCard(entry, index++);
        m_Cards.push_back(card);
        m_pDeck->AddItem(card);
    }
    m_pDeck->SetScrollPosition(0.0f);
}

// Builds the card's parts first and then the item that joins them. A missing texture manager, font
// manager or profile is tolerated: the layouts and fonts are then null and the progress is 0.
CAchievementScrollerItem* CHallOfFameScreen::MakeCard(const SHallOfFameEntry& entry, int32_t index)
{
    SAchievementDescription description;
    description.identifier = AchievementTypes::IdOf(entry.type);
    description.title = LocalisedKey(m_pLoc, entry.titleKey);
    description.unachievedDescription = LocalisedKey(m_pLoc, entry.unachievedKey);
    description.achievedDescription = LocalisedKey(m_pLoc, entry.achievedKey);
    SCompoundSprite* background =
        m_pTextureManager ? m_pTextureManager->LoadCompound(HallLayoutFolder, HallCardLayout, false) : nullptr;
    auto* card = new CCompoundSprite(CVec2(0.0f, 0.0f), background, m_pEventManager);
    SCompoundSprite* iconLayout =
        m_pTextureManager ? m_pTextureManager->LoadCompound(IconFolder, entry.completedIcon + ".json", false) : nullptr;
    auto* icon = new CCompoundSprite(CVec2(0.0f, 0.0f), iconLayout, m_pEventManager);
    // Moves the icon by half its scaled height, so one 80 high sits at y = 40.
    icon->SetY(icon->GetScaledH() / 2.0f);
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    const float progress = profile ? profile->GetAchievementProgress(description.identifier) : 0.0f;
    // Progress is a percentage and counts as achieved from 100 up: 99.5 keeps the unachieved text,
    // while 120 is passed on as 100 with the achieved text.
    const bool achieved = progress >= 100.0f;
    const auto titleFont = m_pFontManager ? m_pFontManager->GetFont(HallTitleFont) : nullptr;
    const auto barFont = m_pFontManager ? m_pFontManager->GetFont(HallBarFont) : nullptr;
    auto* item = new CAchievementScrollerItem(icon, description, description.title, titleFont, card, m_pSystemPointers,
                                              nullptr, achieved ? 100.0f : progress, index, barFont);
    item->SetDescription(achieved ? description.achievedDescription : description.unachievedDescription, 0.0f, 0.0f);
    // Either button may be absent. Those that exist report their taps to this screen's
    // ButtonPressed.
    for (CSpriteButton* side : {item->GetInfoButton(), item->GetBackButton()})
        if (side)
            RegisterButtonTapDelegate(*side, this);
    return item;
}

// Card i is centred at scroll position -i, so the fourth card needs -3. An identifier that no card
// has leaves the deck where it is.
void CHallOfFameScreen::ScrollToAchievement(const std::string& achievementId)
{
    if (!m_pDeck)
        return;
    for (size_t i = 0; i < m_Cards.size(); ++i)
        if (m_Cards[i]->GetDescription().identifier == achievementId)
            m_pDeck->SetScrollPosition(-static_cast<float>(i));
}

void CHallOfFameScreen::ShowHelp()
{
    OpenTrophyHelp(*this, m_pTextureManager);
}

// The deck sees each press first, because its arrow buttons report to this screen too. The pointer
// comparisons below cannot match a button that was not created, since button is not null by then.
void CHallOfFameScreen::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    if (!button)
        return;
    if (m_pDeck)
        m_pDeck->HandleButtonPressed(button, callback);
    const std::string& name = button->GetName();
    if (button == m_pCloseButton)
        ClosePopup();
    else if (button == m_pHelpButton)
    {
        HideAllButtons(nullptr);
        ShowHelp();
    }
    else if (name == CCardUpgrades::InfoButtonName && !AreButtonsHidden() && m_pDeck)
        ItemTapped(m_pDeck, m_pDeck->GetCentredIndex());
    else if (button == m_pLeaderboardButton)
    {
        HideAllButtons(nullptr);
        OpenInGamePopup(this, m_ScreenTable, CHallOfFameLeaderboardsScreen::ScreenName, m_pSystemPointers, nullptr);
    }
    else if (button == m_pAchievementsViewButton && m_pGameCenter)
        m_pGameCenter->ShowAchievements();
}

// Turns the centred card and ignores taps on its neighbours. The range check comes before m_Cards
// is indexed, as the deck's index may be negative or the list empty.
void CHallOfFameScreen::ItemTapped(CDynamicScroller*, int32_t index)
{
    if (!m_pDeck || index != m_pDeck->GetCentredIndex() || index < 0 || index >= static_cast<int32_t>(m_Cards.size()))
        return;
    CAchievementScrollerItem* card = m_Cards[index];
    if (card->IsBusy())
        return;
    // A touch that caught the deck while it was moving set this flag, so its tap is used up here
    // without turning the card. The next tap turns it as usual.
    if (m_bSuppressNextTurn)
        m_bSuppressNextTurn = false;
    else
        card->Flip();
}

void CHallOfFameScreen::ItemTouched(CDynamicScroller*, int32_t)
{
    if (m_pDeck && (m_pDeck->IsScrollAnimationRunning() || m_pDeck->IsPaging()))
        m_bSuppressNextTurn = true;
}

// Disables the buttons of all cards first and then enables those of the centred one, so that a
// card leaving the centre cannot keep live buttons. While the deck is hidden or animating they all
// stay disabled.
void CHallOfFameScreen::CentredItemChanged(CDynamicScroller*, int32_t index)
{
    if (!m_pDeck || index < 0)
        return;
    m_pDeck->SetCardButtonsDisabled(true);
    if (m_pDeck->IsVisible() && !m_pDeck->IsAnimating() && index < static_cast<int32_t>(m_Cards.size()))
        m_Cards[index]->SetButtonsDisabled(false);
}

void CHallOfFameScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (TakeFirstHelp())
        ShowHelp();
    if (m_pSpinner)
        m_pSpinner->Process(time);
    // Asked every frame, but a new download starts only when none is running.
    if (m_pGameCenter && !m_pGameCenter->IsDownloadingAvatars())
        m_pGameCenter->DownloadFriendAvatars();
}

void CHallOfFameScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
}

// Passes the found players on to the friend selection. The spinner may be null here, because the
// delegate stays registered after Uninit.
void CHallOfFameScreen::OnAchievementChallengePlayersFound(const std::vector<std::string>& playerIds,
                                                           const SAchievementInfo& achievement)
{
    if (m_pSpinner)
        m_pSpinner->SetVisible(false);
    SFriendSelectionScreenData packet;
    packet.friendIds = playerIds;
    packet.achievement = achievement;
    packet.releaseAvatarsOnClose = true;
    OpenInGamePopup(this, m_ScreenTable, CFriendSelectionScreen::ScreenName, m_pSystemPointers, &packet);
}

void CHallOfFameScreen::OnChallengePlayersFailed()
{
    if (m_pSpinner)
        m_pSpinner->SetVisible(false);
    // No child screen opens on this path, so ChildScreenClosed will not follow to show the
    // buttons.
    ShowAllButtons();
}

// Acts as a tap on the close button, so both ways out share one path. It does nothing more than
// the base class while a child or loading screen is present, the popup is not at rest, or the
// buttons are hidden.
void CHallOfFameScreen::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    const CBaseScreen* loading = m_pScreenManager ? m_pScreenManager->FindChildScreen("LoadingScreen") : nullptr;
    if (HasOpenChildScreen() || loading || m_iState != POPUP_STATIC || AreButtonsHidden() || !m_pCloseButton)
        return;
    SButtonCB tap;
    tap.event = BUTTON_EVENT_TAPPED;
    ButtonPressed(m_pCloseButton, tap);
}

void CHallOfFameScreen::ScreenResized()
{
    if (m_pDeck)
        m_pDeck->ScreenSizeChanged();
    CPopupScreenBase::ScreenResized();
}

void CHallOfFameScreen::ChildScreenClosed(const std::string&, bool hidden)
{
    // A child that is merely hidden changes nothing. When OpenAfterFirstHelp returns true, the
    // buttons are not shown here.
    if (!hidden && !OpenAfterFirstHelp())
        ShowAllButtons();
}

// The deck owns the cards, so the pointers are just forgotten here, not deleted.
void CHallOfFameScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    m_pDeck = nullptr;
    m_Cards.clear();
    m_pHelpButton = nullptr;
    m_pLeaderboardButton = nullptr;
    m_pAchievementsViewButton = nullptr;
    m_pSpinner = nullptr;
}
