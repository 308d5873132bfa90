/*
 * Shows the current boss event and starts its fight. Init takes the event from the boss manager,
 * opens the attack window and builds the pictures, texts, rewards and fight area; Process then
 * refreshes the remaining time and the fight button at intervals. A press on "Fight" ends in
 * BuildGamePacket, which counts the attempt, makes the game screen and sends it with its packet
 * through the loading screen. The build and update helpers use the boss manager without testing
 * it, because Init goes on to them only once it has found an event there.
 */
#include "Game/Screens/Generic/Menu/BossFightPopUp.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/RewardItem.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/NewGamePacket.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/TransitionScreen.h"
#include "Game/Utilities/SpecialTimedEventHelper.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace
{
constexpr const char* BossTitleFont = "oetztype_30_black_stroke";
constexpr const char* BossSmallFont = "oetztype_20_black_stroke";
constexpr const char* BossInfoFont = "oetztype_20";
constexpr const char* BossPopupSheets[] = {"map_select",  "boss_images",
                                           "random_mission_map_thumbs", "boss_defeat",
                                           "special_agent_hut_avatars_icons", "basic_avatars"};
constexpr uint32_t BossTitleText = 2950;
constexpr uint32_t BossFightText = 2951;
constexpr uint32_t BossWaitingText = 2966;
constexpr uint32_t BossFirstDifficultyText = 1123; // 1123 to 1127 by track difficulty
constexpr float BossPictureY = -95.0f;
constexpr float BossRewardY = 65.0f;
constexpr float BossButtonAreaY = 110.0f;
constexpr float BossRewardSpacing = 80.0f;
constexpr uint32_t BossAnalyticsFlags = 2; // sent and forwarded to the log
} // namespace

CBossFightPopUp::CBossFightPopUp(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
    // "Fight" stands in the popup's layers beside the close button: both hear touches.
    m_bInputToLayers = true;
}

void CBossFightPopUp::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    for (const char* font : {BossTitleFont, BossSmallFont, BossInfoFont})
        StartUsingAsset(CAssetBag::Font, font);
    // The sheets named in BuildPictures, BuildFightArea and DisplayRewards are all taken into use
    // here. A picture from a further sheet needs that sheet added too.
    for (const char* sheet : BossPopupSheets)
        StartUsingAsset(CAssetBag::Texture, sheet);
    StartUsingAsset(CAssetBag::Texture, "shared_sheet");
}

std::shared_ptr<CFont> CBossFightPopUp::Font(const char* name) const
{
    return m_pFontManager ? m_pFontManager->GetFont(name) : nullptr;
}

void CBossFightPopUp::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // Kept for the case that no event is running; otherwise the id of the current event replaces
    // it below.
    if (const auto* boss = dynamic_cast<const SBossFightPopUpData*>(data))
        m_EventID = boss->eventId;
    // A popup that shows nothing still closes.
    CreateCloseButton(CloseName);
    CBossManager* bosses = m_pSystemPointers ? m_pSystemPointers->m_pBossManager : nullptr;
    const CBossManager::BossEvent* event = bosses ? bosses->GetCurrentEvent() : nullptr;
    // Returning here leaves m_pFightButton null, and Process takes that as the sign that there is
    // nothing to refresh.
    if (!event)
    {
        SKY_ASSERT(false, "Boss event no longer exists!");
        return;
    }
    // From here on the popup follows the event it actually shows. BuildGamePacket looks up this id
    // again and reports it to analytics.
    m_EventID = event->id;
    // Done before the content is built, because the time text and the state of the fight button
    // are both read from the manager.
    bosses->OpenAttackWindow();
    BuildContent();
    SetAnimationGroupSettings(1, false, false, -1.0f);
}

// The popup grows its objects to full size: one drawn smaller grows inside a holder.
void CBossFightPopUp::AddGrowing(CBasePositionableObject* object)
{
    // The holder takes the scale of the growing animation, so the object keeps its own: the boss
    // picture stays at 0.5 inside a holder that ends at 1.
    auto* holder = new CBasePositionableObject();
    holder->AddChild(object);
    AddObject(holder, nullptr, true, 1);
}

void CBossFightPopUp::BuildContent()
{
    const CBossManager& bosses = *m_pSystemPointers->m_pBossManager;
    // The lower-case name is the key for the boss's picture and for its text ids. The map name, by
    // contrast, is used as the manager holds it.
    const std::string boss = StringHelper::ToLower(bosses.bossName);
    BuildPictures(boss);
    BuildTexts(boss);
    DisplayRewards(BossRewardY);
    // The order matters from here: the two updates work on the button and texts made by
    // BuildFightArea, and ShowMapDifficulty writes into the text made by BuildPictures.
    BuildFightArea();
    UpdateTimeText();
    UpdateFightButton(true);
    ShowMapDifficulty(bosses.mapName);
}

void CBossFightPopUp::BuildPictures(const std::string& boss)
{
    const CBossManager& bosses = *m_pSystemPointers->m_pBossManager;
    m_pBossPicture = new CSprite(FindButtonFrame("boss_images", StringHelper::Format("%s_image", boss)), false,
                                 0.0f, BossPictureY);
    m_pBossPicture->SetScale(0.5f, 0.5f);
    AddGrowing(m_pBossPicture);

    auto* map = new CBasePositionableObject();
    auto* thumbnail =
        new CSprite(FindButtonFrame("random_mission_map_thumbs", "random_" + bosses.mapName + "_thumb"), false, 0.0f, 0.0f);
    map->AddChild(thumbnail);
    // The frame around the map is optional; if the layout cannot be loaded, the thumbnail and its
    // difficulty stand alone.
    if (m_pTextureManager)
        if (SCompoundSprite* layout = m_pTextureManager->LoadCompound("Assets/JSON/UILayout/", "map_boss_layout.json", false))
            map->AddChild(new CCompoundSprite(CVec2(0.0f, 0.0f), layout, m_pEventManager));
    // Placed in the map's own, unscaled coordinates, 10 beyond the thumbnail's edge. The text is
    // left empty for ShowMapDifficulty.
    m_pDifficultyText = new CTextObject(CVec2(0.0f, thumbnail->GetHalfH() + 10.0f), Font(BossTitleFont), "");
    m_pDifficultyText->SetScale(0.55f, 0.55f);
    map->AddChild(m_pDifficultyText);
    // Scales the thumbnail, frame and text together, so the difficulty ends up at 0.55 * 0.25 =
    // 0.1375 of its font size.
    map->SetScale(0.25f, 0.25f);
    // The boss and the map side by side.
    const float half = m_pBossPicture->GetHalfW() * 0.5f;
    // A boss frame 400 wide has a half width of 200, or 100 as drawn at 0.5. The boss then stands
    // at -(60 + 30) = -90 and the map at 90, so the gap follows the width of the boss picture.
    m_pBossPicture->SetX(-(0.6f * half + 30.0f));
    map->SetXY(0.6f * half + 30.0f, BossPictureY);
    AddGrowing(map);
}

void CBossFightPopUp::BuildTexts(const std::string& boss)
{
    const CBossManager& bosses = *m_pSystemPointers->m_pBossManager;
    // Without localisation the text ids themselves are shown.
    const auto text = [this](const std::string& id) { return m_pLoc ? m_pLoc->GetText(id) : id; };
    m_pInfoText = new CTextObject(CVec2(-200.0f, -5.0f), Font(BossInfoFont),
                                  text(StringHelper::Format("%s_%s", "LOC_BOSS_INFO", boss)));
    m_pInfoText->SetWrapWidth(false, 400.0f);
    m_pInfoText->SetScale(0.5f, 0.5f);
    AddGrowing(m_pInfoText);

    const std::string name = text(StringHelper::Format("LOC_BOSS_NAME_%s", boss));
    // The title text is a format that takes the boss's name; without localisation the bare name is
    // the title.
    m_pTitleText = new CTextObject(CVec2(0.0f, 35.0f), Font(BossTitleFont),
                                   StringHelper::Format(m_pLoc ? m_pLoc->GetText(BossTitleText) : "%s", name));
    m_pTitleText->SetColour(CBossManager::GetTextColourForBossType(bosses.bossType), 0);
    AddGrowing(m_pTitleText);
}

void CBossFightPopUp::BuildFightArea()
{
    auto* area = new CBasePositionableObject();
    area->SetXY(0.0f, BossButtonAreaY);
    m_pFightButton = new CMainButton(m_pInput, this, FightName, "", FindButtonFrame("map_select", "difficulty_bar"),
                                     nullptr, m_ButtonStyle);
    {
        const float width = m_pFightButton->GetW();
        CTextObject* label = m_pFightButton->AddText(Font(BossTitleFont), m_pLoc ? m_pLoc->GetText(BossFightText) : "",
                                                      m_TextColour, 0.0f, 0.0f);
        // Fits the label to the button in three steps, each measured after the one before. With a
        // button 200 wide the label wraps at 200; if it is still wider than 160, the wrap widens
        // to 220; if it is then wider than 180, it is scaled down. A width of 0, as without a
        // frame, would give a negative scale and is left out.
        if (label && width > 0.0f)
        {
            label->SetWrapWidth(false, width);
            if (label->GetW() > 0.8f * width)
                label->SetWrapWidth(false, width + 20.0f);
            if (label->GetW() > width - 20.0f)
            {
                // For a label 200 wide on a button 200 wide this gives 180 / 225 = 0.8. The extra
                // 25 below the line leaves a margin on top of the 20 already taken off.
                const float scale = (width - 20.0f) / (label->GetW() + 25.0f);
                label->SetScale(scale, scale);
            }
        }
        area->AddChild(m_pFightButton);
        // This button is made directly, not through one of the popup's own helpers, so it has to
        // be entered in the button list here.
        m_Buttons.push_back(m_pFightButton);
    }
    m_pWaitingText = new CTextObject(CVec2(0.0f, 0.0f), Font(BossTitleFont),
                                     m_pLoc ? m_pLoc->GetText(BossWaitingText) : std::string());
    m_pWaitingText->SetColour(m_TextColour, 0);
    // Hidden until UpdateFightButton finds the manager waiting for the next attack; it then shows
    // while the button is off.
    m_pWaitingText->SetVisible(false);
    area->AddChild(m_pWaitingText);
    // The x given here does not last: UpdateTimeText centres the icon and the time as a pair. Its
    // scale of 0.75 is repeated in that calculation, so the two have to change together.
    m_pStopwatch = new CSprite(FindButtonFrame("shared_sheet", "stopwatch_icon"), false, -74.0f, 23.0f);
    m_pStopwatch->SetScale(0.75f, 0.75f);
    area->AddChild(m_pStopwatch);
    m_pTimeText = new CTextObject(CVec2(0.0f, 25.0f), Font(BossSmallFont), "");
    area->AddChild(m_pTimeText);
    AddObject(area, nullptr, true, 1);
}

void CBossFightPopUp::DisplayRewards(float y)
{
    const CBossManager& bosses = *m_pSystemPointers->m_pBossManager;
    m_pRewardRow = new CBasePositionableObject();
    m_pRewardRow->SetXY(0.0f, y);
    const CGameRewardData reward = bosses.GetRewardDataForCurrentEvent();
    // Counts places in the row, not quantities: money and tokens take one each however much there
    // is, agents and towers one for each entry. The loops below use up exactly this many slots.
    const size_t count = (reward.ZedezoMoney != 0 ? 1 : 0) + (reward.Tokens != 0 ? 1 : 0) + reward.Agents.size() +
                         reward.Towers.size();
    // Each item keeps its place in the row, so a skipped item leaves its gap.
    size_t slot = 0;
    if (reward.ZedezoMoney != 0)
    {
        // The player sees the money with the current modifier applied and the fraction cut off: 25
        // at 1.5 shows as "$37".
        const float modifier = CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify);
        AddRewardItem("shared_sheet", "zedezo_money_icon_shared",
                      static_cast<int32_t>(static_cast<float>(reward.ZedezoMoney) * modifier), "$%d",
                      SpecialTimedEventHelper::MoneyColour, slot++, count);
    }
    if (reward.Tokens != 0)
        AddRewardItem("shared_sheet", "tokens_icon_shared", reward.Tokens, "%d", SpecialTimedEventHelper::TokenColour,
                      slot++, count);
    CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    for (const auto& [type, amount] : reward.Agents)
    {
        // The agent shown may be the pro version, while the amount is still that of the agent in
        // the reward.
        const uint64_t shown = CGameRewardData::GetProAgentIfUnlocked(type, m_pSystemPointers);
        const STowerInfo* info = towers ? towers->GetTowerInfo(shown) : nullptr;
        if (info && !info->FE_Avatar.empty())
            AddRewardItem("special_agent_hut_avatars_icons", info->FE_Avatar, amount, "x%d",
                          SpecialTimedEventHelper::ItemColour, slot, count);
        else
            SKY_LOG("NO ICON FOUND FOR AGENT %s", towers ? towers->FlagToString(0, shown).c_str() : "");
        // Advanced outside the test, so an agent without a picture still uses up its slot and the
        // others stay where the count puts them.
        ++slot;
    }
    for (const auto& [type, amount] : reward.Towers)
    {
        // The name is asked for only when the factory knows the tower. It serves as the stem of
        // the picture name, so an empty one could not lead to a picture.
        const std::string name = towers && towers->GetTowerInfo(type) ? towers->FlagToString(0, type) : std::string();
        if (!name.empty())
            AddRewardItem("basic_avatars", name + "_avatar", amount, "x%d", SpecialTimedEventHelper::ItemColour,
                          slot, count);
        else
            SKY_LOG("NO ICON FOUND FOR TOWER %s", name.c_str());
        ++slot;
    }
    AddObject(m_pRewardRow, nullptr, true, 1);
}

// Items stand 80 points apart, the row of itemCount centred.
void CBossFightPopUp::AddRewardItem(const std::string& sheet, const std::string& sprite, int32_t count,
                                    const char* format, const CRGBA& colour, size_t slot, size_t itemCount)
{
    const auto place = static_cast<float>(slot);
    const auto items = static_cast<float>(itemCount);
    auto* icon = new CSprite(FindButtonFrame(sheet, sprite), false, 0.0f, 0.0f);
    // The colour is stored as 0 to 255 for each channel, while the item takes 0 to 1.
    auto* item = new CRewardItem(m_pSystemPointers, icon, Font(BossTitleFont), count, format, SPRITE_ALIGN_CENTRE,
                                 colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f, false);
    // For three items this is -120 + 40 + 80 * slot, which gives -80, 0 and 80. A single item
    // lands on 0.
    item->SetXY(items * -BossRewardSpacing / 2.0f + BossRewardSpacing / 2.0f + BossRewardSpacing * place, 0.0f);
    m_pRewardRow->AddChild(item);
    // The row owns the item through its child tree; this list merely keeps a pointer to it.
    m_RewardItems.push_back(item);
}

void CBossFightPopUp::UpdateTimeText()
{
    m_fRefreshPeriod = RefreshSeconds;
    if (!m_pTimeText)
        return;
    const CBossManager& bosses = *m_pSystemPointers->m_pBossManager;
    // The text has to be set before its width is measured, since the pair is centred again for
    // each new time.
    m_pTimeText->SetText(bosses.GetTimeRemainingText(false));
    // The icon left of the text, 4 points apart, the pair centred.
    const float iconWidth = m_pStopwatch ? m_pStopwatch->GetHalfW() * 2.0f * 0.75f : 0.0f;
    const float textWidth = m_pTimeText->GetW() * m_pTimeText->GetScale().x;
    // With an icon 24 wide and a text 100 wide the pair takes 128 and starts at -64. The icon's
    // centre is then at -52 and the text's at 14, which ends the pair at 64.
    const float left = -(iconWidth + 4.0f + textWidth) / 2.0f;
    if (m_pStopwatch)
        m_pStopwatch->SetX(left + iconWidth / 2.0f);
    m_pTimeText->SetX(left + iconWidth + 4.0f + textWidth / 2.0f);
}

void CBossFightPopUp::UpdateFightButton(bool force)
{
    const bool waiting = m_pSystemPointers->m_pBossManager->IsWaitingForNextAttack();
    const bool enabled = !waiting;
    // Without force, only a change of state touches the widgets. The first call has to be forced,
    // because the button does not yet match m_bFightEnabled.
    if (!force && enabled == m_bFightEnabled)
        return;
    m_bFightEnabled = enabled;
    if (m_pWaitingText)
        m_pWaitingText->SetVisible(waiting);
    if (m_pFightButton)
    {
        // The button and the waiting text are switched in opposite directions from the same value,
        // so the fight area shows one or the other. ButtonPressed also checks m_bFightEnabled
        // before it starts a fight.
        m_pFightButton->SetActive(enabled);
        m_pFightButton->SetDisabled(waiting);
    }
}

void CBossFightPopUp::ShowMapDifficulty(const std::string& map)
{
    const CTrackList* tracks = m_pSystemPointers->m_pTrackList;
    if (!tracks || !m_pDifficultyText)
        return;
    for (const auto& [id, track] : tracks->Tracks)
    {
        // The five difficulties 0 to 4 match the five texts from 1123 on, so 2 reads text 1125. A
        // track outside that range, or a map not in the list, leaves the text empty.
        if (id != map || track.Difficulty < 0 || track.Difficulty > 4)
            continue;
        m_pDifficultyText->SetText(
            m_pLoc ? m_pLoc->GetText(BossFirstDifficultyText + static_cast<uint32_t>(track.Difficulty)) : "");
        const auto group = static_cast<size_t>(track.Difficulty);
        // The list of colours may be shorter than the range of difficulties; the text then keeps
        // its own colour.
        if (group < tracks->DifficultyColours.size())
        {
            CRGBA colour = tracks->DifficultyColours[group];
            // The list's alpha is overridden so that the text is drawn fully opaque.
            colour.a = 255;
            m_pDifficultyText->SetColour(colour, 0);
        }
        return;
    }
}

void CBossFightPopUp::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    // Null when Init found no event and again after Uninit. The updates below would reach into the
    // boss manager, so they must not run then.
    if (!m_pFightButton)
        return;
    m_fSinceRefresh += time.deltaSeconds;
    if (m_fSinceRefresh > m_fRefreshPeriod)
    {
        UpdateTimeText();
        UpdateFightButton(true);
        // Starts again from 0 and drops the surplus, so a long frame leads to one refresh and not
        // to several in a row.
        m_fSinceRefresh = 0.0f;
    }
}

void CBossFightPopUp::Uninit()
{
    CPopupScreenBase::Uninit();
    // Stops Process from refreshing widgets after the popup has been taken down.
    m_pFightButton = nullptr;
}

void CBossFightPopUp::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // Back is ignored while the popup is still animating or has a child screen over it, so it
    // closes this popup only when it is the one in front and at rest.
    if (GetPopupState() != POPUP_STATIC || !GetChildren().empty())
        return;
    ClosePopup();
    if (m_pInput)
        m_pInput->Reset();
}

void CBossFightPopUp::ChildScreenClosed(const std::string&, bool hidden)
{
    // A child reported as hidden leaves the buttons as they are; they come back when it closes.
    if (!hidden)
        ShowAllButtons();
}

void CBossFightPopUp::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    // The close button is known by its pointer, "Fight" by its name. The fight also needs
    // m_bFightEnabled, so a press that arrives while the manager is waiting starts nothing.
    if (button == GetCloseButton())
    {
        ClosePopup();
        if (m_pInput)
            m_pInput->Reset();
    }
    else if (button->GetName() == FightName && m_bFightEnabled)
        BuildGamePacket();
}

// Draws only on the boss manager in the pointers, which therefore has to be set.
std::unique_ptr<SGameScreenPacket> CBossFightPopUp::MakeBossGamePacket(const CGameSystemPointers& pointers)
{
    const CBossManager& bosses = *pointers.m_pBossManager;
    auto packet = std::make_unique<SGameScreenPacket>();
    packet->difficulty = bosses.difficulty;
    packet->gameMode = 0;
    packet->gameType = BossGame;
    packet->mapName = bosses.mapName;
    packet->bossType = static_cast<int32_t>(bosses.bossType);
    packet->additionalRules = bosses.additionalRules;
    // Comes last because the files are composed from the packet's own fields, with the boss mode
    // file added as the file of the game type.
    packet->modeFiles = ComposeModeFiles(*packet, BossModeFile);
    return packet;
}

void CBossFightPopUp::BuildGamePacket()
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    // The event can end while the popup stands open, so it is looked up again by the id Init
    // stored. Nothing has been counted or opened at this point, and the popup simply stays.
    if (!events || !events->FindEventByID(m_EventID))
    {
        SKY_LOG("Boss event no longer exists!");
        return;
    }
    CBossManager& bosses = *m_pSystemPointers->m_pBossManager;
    CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    if (profile)
    {
        // Counted and saved before the game opens, so the attempt is on record however the fight
        // ends. The "Attempt" sent to analytics below is this raised number.
        ++profile->Bosses.BossAttempt;
        profile->InternalSave(m_pSystemPointers->m_pFileIO, false, false);
    }
    // Owned here until it is moved into the loading screen, so an early return destroys it.
    std::unique_ptr<CPuffetsBaseScreen> screen(
        MakeScreenFromTable(m_ScreenTable, "GameScreen", CurrentParadigm(), m_pSystemPointers));
    if (!screen)
    {
        SKY_LOG("%s: \"GameScreen\" cannot be made; the popup stays", GetName());
        return;
    }
    STransitionScreenData settings;
    settings.targetPriority = 6.0f;
    settings.targetLoads = true;
    // The screen, the packet and the settings are all handed over. If the loading screen does not
    // open, the function ends here and no "BossStart" is sent.
    if (!OpenThroughLoadingScreen(m_pSystemPointers->m_pScreenManager, m_pSystemPointers, std::move(screen),
                                  MakeBossGamePacket(*m_pSystemPointers), std::move(settings)))
        return;
    // Sent only for a fight that really opened. Without a profile the rank, index and attempt are
    // reported as 0.
    SAnalyticsEvent event("BossStart");
    event.AddParameter("Rank", StringHelper::Format("%d", profile ? profile->Rank : 0));
    event.AddParameter("Event", m_EventID);
    event.AddParameter("Index", StringHelper::Format("%d", profile ? profile->Bosses.BossIndex : 0));
    event.AddParameter("Attempt", StringHelper::Format("%d", profile ? profile->Bosses.BossAttempt : 0));
    event.AddParameter("Time", std::to_string(bosses.GetTimeIntoCurrentEvent()));
    event.AddParameter("Timeleft", std::to_string(bosses.GetSecondsLeftInWindow()));
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, BossAnalyticsFlags);
}
