/*
 * Runs the track selection row: tiles are built from a track list and placed in a horizontal
 * scroller, and tapping the centred one opens the game mode screen or an event. Init reads the
 * packet first, because that decides the co-op or single-player list, and builds the tiles before
 * the scroller that takes them over. Afterwards ProcessInput turns touches, arrows and controller
 * keys into scroll targets, and Process moves the row and updates thumbnails, highlights, title
 * and cogs from its position. Scroll position is the negative of the tile index. m_rules holds the
 * counters behind each lock, and Uninit tears everything down.
 */
#include "Game/Screens/TrackSelect/TrackSelectionScreen.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Factories/TrackList.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/PuffetvasionManager.h"
#include "Game/Managers/RotatingEvents.h"
#include "Game/Objects/PoppingObject.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/TrackSelect/CenterDistScrollSorter.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/TrackSelect/GameModeScreenPacket.h"
#include "Game/Screens/TrackSelect/MapSelectItem.h"
#include "Game/Screens/TrackSelect/TrackSelectData.h"
#include "Game/Screens/TrackSelect/TrackThumbnail.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderSystem.h"
#include "IAP/StoreInterface.h"
#include "Loc/Loc.h"
#include "Utilities/DeletionWatch.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr const char* TrackTitleFont = "map_name_font";
constexpr const char* TrackTextFont = "oetztype_36";
constexpr const char* TrackLockFont = "oetztype_24";
constexpr const char* TrackLabelFont = "oetztype_24_black_stroke";
constexpr const char* TrackScreenFonts[] = {TrackTitleFont, TrackTextFont,  "oetztype_30_black_stroke",
                                            TrackLockFont,  TrackLabelFont, "oetztype_22_grey_stroke"};
constexpr const char* TrackScreenSheets[] = {"map_select",  "map_select_walls", "map_preview_thumbs",
                                             "newshared",   "shared_sheet",     "boss_images",
                                             "medal_icons", "cog_sheet",        "flames"};
constexpr const char* TrackLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* TrackRearLayout = "map_select_rear.json";
constexpr const char* TrackFrontLayout = "map_select_front.json";
constexpr const char* TrackCogLayout = "rotating_cog_layout.json";
constexpr const char* TrackGlowFolder = "Assets/JSON/ScreenDefinitions/MapSelectScreen/";
constexpr const char* TrackGlowLayout = "unlock_rotating_glow_compoundsprite.json";
constexpr const char* TrackPreviewSheet = "map_preview_thumbs";
constexpr const char* TrackTileSheet = "map_select";
constexpr const char* TrackNewSharedSheet = "newshared";

// Init measures these three from the middle of the screen: at a height of 720 the title sits at y
// 360 - 114 = 246, the best round at 480 and the best difficulty at 500.
constexpr float TrackTitleRaise = 114.0f;
constexpr float TrackBestRoundDrop = 120.0f;
constexpr float TrackBestDifficultyDrop = 140.0f;
constexpr float TrackArrowInset = 50.0f;
constexpr float TrackScreenPriority = 5.0f;
// Share of the remaining distance covered per second, so the row slows as it nears its target;
// StepAutoScroll applies it.
constexpr float TrackAutoScrollRate = 5.0f;
// How long the centred tile must stay the same before thumbnails are requested even though the row
// is still moving.
constexpr float TrackSettleSeconds = 0.5f;
constexpr float TrackTiltPerItem = 25.0f;
// A highlight goes from 0 to 1 in a third of a second; at 60 frames a second that is 0.05 a frame.
constexpr float TrackHighlightPerSecond = 3.0f;
constexpr float TrackPressedHighlight = 0.2f;
constexpr float TrackDifficultyBarRise = 18.0f;
constexpr float TrackDifficultyBarMargin = 20.0f;
constexpr float TrackTitleMargin = 20.0f;
constexpr uint32_t TrackBestRoundText = 492;
constexpr uint32_t TrackSurpriseText = 1239;
constexpr uint32_t TrackMoneySeparatorText = 2;
const CRGBA TrackProgressColour(65, 38, 21, 255);

// Title texts by difficulty class, from -2 (event tiles) to 4.
constexpr uint32_t TrackClassNames[] = {1121, 1122, 1123, 1124, 1125, 1126, 1127};
// The difficulty levels a progress record names, 0 to 5.
constexpr uint32_t TrackLevelNames[] = {1112, 1113, 1114, 1116, 1117, 1118};

// The table starts at class -2, hence the shift by two: -2 reads entry 0 (1121) and 4 reads entry
// 6 (1127). Clamping keeps other values inside the table, so 7 also gives 1127.
uint32_t TrackClassNameText(int32_t difficulty)
{
    return TrackClassNames[std::clamp(difficulty, -2, 4) + 2];
}

// Takes the pointer by reference and clears it before the destructor runs, so a second call finds
// null and does nothing. The children go first, so pointers kept elsewhere to those children must
// be cleared by the caller.
template <typename Object> void TrackDestroyObject(Object*& object)
{
    if (!object)
        return;
    object->DestroyChildren();
    delete std::exchange(object, nullptr);
}

float TrackAlpha(bool enabled)
{
    return enabled ? 1.0f : CTrackSelectionScreen::DisabledArrowAlpha;
}
} // namespace

// The rules start out as single-player; ReadPacket replaces them when the packet turns out to be a
// co-op one.
CTrackSelectionScreen::CTrackSelectionScreen(CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(ScreenName, pointers), m_rules(pointers, false)
{
}

// Uninit may already have run by now; its opening check then makes this call return at once.
CTrackSelectionScreen::~CTrackSelectionScreen()
{
    Uninit();
}

// The order matters. Fonts are fetched before the texts that use them, the packet is read before
// the track list is chosen, and the tiles exist before CreateScroller adds them. The title has to
// exist before the closing CentredItemChanged call, which returns early without one.
void CTrackSelectionScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    CObserver<CZedezoMoneyUpdated>::Subscribe(m_pEventManager);
    CObserver<CTokensUpdated>::Subscribe(m_pEventManager);
    CObserver<CBossUpdatedEvent>::Subscribe(m_pEventManager);
    CObserver<CollectibleRewardIndexUpdated>::Subscribe(m_pEventManager);
    LoadAssets();
    ReadPacket(data);

    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    m_glow = LoadLayout(TrackGlowFolder, TrackGlowLayout);
    if (m_glow)
        m_glow->SetVisible(false);
    LoadJsonTrackList();
    m_rearLayout = LoadLayout(TrackLayoutFolder, TrackRearLayout);
    m_frontLayout = LoadLayout(TrackLayoutFolder, TrackFrontLayout);
    m_cogLayout = LoadLayout(TrackLayoutFolder, TrackCogLayout);

    m_title = new CBuildingName(m_titleFont, m_pTransitions, 0.0f);
    m_title->SetXY(w / 2.0f, h / 2.0f - TrackTitleRaise);
    m_title->HideImmediately();
    m_bestRoundText = new CTextObject(CVec2(w / 2.0f, h / 2.0f + TrackBestRoundDrop), m_textFont, "");
    m_bestDifficultyText =
        new CTextObject(CVec2(w / 2.0f, h / 2.0f + TrackBestDifficultyDrop), m_textFont, "");

    m_zedezoMoneyButton = CreateZedezoMoneyButton(this, true, ZedezoMoneyName, true);
    // Disabled without a store or while the shop is unavailable; ButtonPressed tests the same
    // condition again before opening the shop.
    m_zedezoMoneyButton->SetDisabled(!(m_pStore && m_pStore->m_bShopAvailable));

    m_statsPanel = std::make_unique<CStatsPanel>(this, this);
    std::vector<CRGBA> packColours;
    for (const CVec3& colour : m_colours)
        packColours.emplace_back(static_cast<uint8_t>(colour.x), static_cast<uint8_t>(colour.y),
                                 static_cast<uint8_t>(colour.z), 255);
    m_statsPanel->Build(m_lockFont, m_labelFont, packColours);
    if (!m_coop)
    {
        // Event tiles join m_tiles here, after the tracks are loaded and before CreateScroller
        // hands the row to the scroller. Co-op has none.
        AddEventTiles();
        ApplyEventShowRequest();
    }

    CreateScroller();
    m_homeButton = CreateCloseButton(this, HomeName, true);
    CreateArrows();
    m_masteryChecked = false;
    m_popupsDone = false;
    if (!m_coop)
        CreateMasteryToggle();
    CreateSideButtons();
    LayoutSideButtons();
    UpdateEventTimers();
    RefreshPuffetHuntMarkers();
    RefreshPreferredZedezoMarkers();
    RefreshCrucibleMarkers();
    RefreshMixNMatchMarkers();
    RefreshZedezoTeamMarkers();
    ProcessSideButtons(GameTime());
    // The first frame refreshes the countdowns.
    m_timerSeconds = m_refreshInterval + 10.0f;
    m_eventsPresent = true;
    // Storing the start index first makes the last and the new index equal, so the call below
    // fills in the title and progress texts without taking the new mark off any tile.
    m_lastCentredIndex = m_scroller->GetCentredIndex();
    CentredItemChanged(m_scroller, m_lastCentredIndex);
}

void CTrackSelectionScreen::LoadAssets()
{
    if (m_pFontManager)
    {
        m_titleFont = m_pFontManager->GetFont(TrackTitleFont);
        m_textFont = m_pFontManager->GetFont(TrackTextFont);
        m_lockFont = m_pFontManager->GetFont(TrackLockFont);
        m_labelFont = m_pFontManager->GetFont(TrackLabelFont);
    }
    for (const char* sheet : TrackScreenSheets)
        StartUsingAsset(CAssetBag::Texture, sheet);
    LoadEventAssets();
    for (const char* font : TrackScreenFonts)
        StartUsingAsset(CAssetBag::Font, font);
}

// Accepts two packet types and leaves the defaults alone for anything else. A null packet is
// covered too, since dynamic_cast of a null pointer gives null. m_coop must be settled before
// LoadJsonTrackList runs, as it selects the list.
void CTrackSelectionScreen::ReadPacket(const IScreenData* data)
{
    if (const auto* coop = dynamic_cast<const SCoopTrackSelectData*>(data))
    {
        m_coop = true;
        m_choiceLocked = coop->ChoiceLocked;
        m_rules = CTrackUnlockRules(m_pSystemPointers, true);
    }
    else if (const auto* single = dynamic_cast<const CTrackSelectData*>(data))
    {
        m_targetMap = single->TargetMap;
        m_newMedals = single->NewMedals;
        m_collectiblesWon = single->CollectiblesWon;
        m_puffetHuntWon = single->PuffetHuntWon;
        m_reopenInvasion = single->ReopenInvasion;
        m_showPreferredZedezo = single->ShowPreferredZedezo;
        m_showZedezoTeam = single->ShowZedezoTeam;
        m_fromCrucibleOffer = single->FromCrucibleOffer;
        m_fromMixNMatchOffer = single->FromMixNMatchOffer;
    }
}

// Returns null when the layout can't be loaded, which is why users of the glow, walls and cogs
// test their pointer first. The sprite belongs to the caller and is deleted in Uninit.
CCompoundSprite* CTrackSelectionScreen::LoadLayout(const char* folder, const char* file)
{
    SCompoundSprite* layout =
        m_pTextureManager ? m_pTextureManager->LoadCompound(folder, file, false) : nullptr;
    if (!layout)
    {
        SKY_LOG("Track selection: no layout %s%s; left out", folder, file);
        return nullptr;
    }
    // The walls and cogs are laid out about the middle of the screen.
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const CVec2 centre(static_cast<float>(screen.width) / 2.0f, static_cast<float>(screen.height) / 2.0f);
    auto* sprite = new CCompoundSprite(centre, layout, nullptr);
    sprite->PlayLooping(0.0f);
    return sprite;
}

// Rebuilds the rules' state along with the tiles. Counters and rank requirements are cleared first
// so that earlier values don't add to the new ones, and a missing list leaves the row without
// tracks.
void CTrackSelectionScreen::LoadJsonTrackList()
{
    const CTrackList* list = m_coop ? m_pSystemPointers->m_pCoopTrackList : m_pSystemPointers->m_pTrackList;
    m_colours.clear();
    m_rules.ResetCounters();
    m_rules.ClearRankRequirements();
    if (!list)
    {
        SKY_LOG("Track selection: no %s; the row is empty",
                m_coop ? CTrackList::CoopFile : CTrackList::SinglePlayerFile);
        return;
    }
    for (const CRGBA& colour : list->DifficultyColours)
        m_colours.emplace_back(colour.r, colour.g, colour.b);
    const std::vector<STrack> tracks = list->GetTracks();
    // The present tracks whose rule is already met get their tiles now.
    m_rules.CountBeatenTracks(tracks, m_rules.IsMasteryMode());
    std::vector<int32_t> shownInClass(CTrackUnlockRules::DifficultyClasses, 0);
    for (const STrack& track : tracks)
    {
        const bool unlocked = m_rules.IsTrackUnlocked(track.Difficulty, track.UnlockRequirement,
                                                      track.RequiredTowers, track.RankRequirement);
        // Such a track gets no tile at all. It is skipped before the index below is taken, so it
        // leaves no gap in the numbering of its class.
        if (track.HiddenWhenLocked && !unlocked)
            continue;
        const bool counted = track.Difficulty >= 0 && track.Difficulty < CTrackUnlockRules::DifficultyClasses;
        // Position among the shown tracks of the same class: the first two tracks of class 1 get 0
        // and 1, even with tracks of other classes between them. Classes outside the counted range
        // get 0 and white.
        const int32_t index = counted ? shownInClass[track.Difficulty]++ : 0;
        const CVec3 colour = counted && static_cast<size_t>(track.Difficulty) < m_colours.size()
                                 ? m_colours[track.Difficulty]
                                 : CVec3(255.0f, 255.0f, 255.0f);
        m_rules.AddRankRequirement(track.Difficulty, track.RankRequirement);
        AddTile(track, colour, index);
    }
}

// Makes one tile and the entries that go with it. The list is used without a null check because
// LoadJsonTrackList returns before this point when there is none.
void CTrackSelectionScreen::AddTile(const STrack& track, const CVec3& colour, int32_t indexInClass)
{
    const CTrackList* list = m_coop ? m_pSystemPointers->m_pCoopTrackList : m_pSystemPointers->m_pTrackList;
    const float thumbWidth = list->Size.first;
    const float thumbHeight = list->Size.second;
    const std::string displayName = m_pLoc ? m_pLoc->GetText(track.NameLocID) : track.NameLocID;
    SMapTileInfo record(track.ID + "_thumb", track.ID + "_thumb", track.ID, "", displayName, colour,
                        track.Difficulty, indexInClass, track.UnlockRequirement, track.RankRequirement);
    // A track that is hidden while locked is treated as a present: its tile can be wrapped until
    // the player has seen it revealed.
    record.Present = track.HiddenWhenLocked;
    record.RequiredTowers = track.RequiredTowers;

    SSpriteInfo* preview =
        m_pTextureManager->SpriteExists(TrackPreviewSheet, "preview_" + track.ID + "_thumb")
            ? m_pTextureManager->GetSpriteInfoPtr(TrackPreviewSheet, "preview_" + track.ID + "_thumb")
            : nullptr;
    SSpriteInfo* thumbnail = FindTrackThumbnail(*m_pTextureManager, track.ID, thumbWidth, thumbHeight);
    auto* tile =
        new CMapSelectItem(this, preview, thumbnail, record, m_coop, m_rules.IsMasteryMode(), m_lockFont);
    tile->SetEventMarkerLooks(m_pSystemPointers, CollectibleMarkerIcon(), m_huntLayout, m_collectibleWithoutDailyMaps);
    // m_tiles, m_thumbnailNames, m_thumbnails and m_thumbnailAsked share one index, and
    // StreamThumbnails relies on it. Whatever adds a tile must add to all four, so a track without
    // a thumbnail still gets an empty name and a null texture.
    m_tiles.push_back(tile);
    m_thumbnailNames.push_back(thumbnail ? TrackThumbnailName(track.ID) : std::string());
    m_thumbnails.push_back(thumbnail ? thumbnail->texture : nullptr);
    m_thumbnailAsked.push_back(0);

    const bool unlocked = m_rules.IsTrackRecordUnlocked(record);
    tile->SetFlamesVisible(track.Difficulty == CTrackUnlockRules::ExtremeClass);
    tile->SetLocked(!unlocked);
    ShowPresentWhileDue(*tile, !unlocked);
    const std::string key = m_rules.GetProgressKey(track.ID, m_rules.IsMasteryMode());
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    // Only the tile the packet points to receives the newly won medals; ProcessMedalCelebration
    // later starts their animations one by one.
    if (unlocked && track.ID == m_targetMap)
        for (int32_t medal : m_newMedals)
            tile->AddMedal(static_cast<uint32_t>(medal));
    const SMapProgress* progress = profile.GetMapProgress(key);
    // The list's new mark counts only until the player has reached a round on the track: no
    // progress record, or one whose highest round is 0.
    tile->SetNew(track.IsNew && (!progress || progress->HighestRound == 0));
    BuildDifficultyBar(*tile, record, unlocked, thumbHeight);
}

// Puts the track's name on a bar near the top edge of the thumbnail: with a height of 200 the bar
// lies at -100 + 18 = -82 from the tile's centre. A present that is still locked shows the
// surprise text so the name isn't given away.
void CTrackSelectionScreen::BuildDifficultyBar(CMapSelectItem& tile, const SMapTileInfo& record,
                                               bool unlocked, float thumbHeight)
{
    auto* bar = new CSprite(m_pTextureManager->GetSpriteInfoPtr(TrackTileSheet, "difficulty_bar"), false,
                            0.0f, -thumbHeight / 2.0f + TrackDifficultyBarRise);
    const std::string text =
        record.Present && !unlocked && m_pLoc ? m_pLoc->GetText(TrackSurpriseText) : record.DisplayName;
    auto* label = new CTextObject(CVec2(0.0f, -3.0f), m_textFont, text);
    // Long names shrink evenly to fit. A bar 200 wide leaves room for 180, so a label 240 wide is
    // scaled by 0.75. With no room left the label keeps its size, which avoids a zero or negative
    // scale.
    const float room = bar->GetScaledW() - TrackDifficultyBarMargin;
    if (room > 0.0f && label->GetScaledW() > room)
        label->SetScale(room / label->GetScaledW(), room / label->GetScaledW());
    label->SetColour(CRGBA(static_cast<uint8_t>(record.Colour.x), static_cast<uint8_t>(record.Colour.y),
                           static_cast<uint8_t>(record.Colour.z), 255),
                     0);
    bar->AddChild(label);
    tile.SetDifficultyBar(bar);
}

// Hands the tiles to the scroller, which owns them from here on; m_tiles keeps plain pointers that
// Uninit clears after the scroller is destroyed.
void CTrackSelectionScreen::CreateScroller()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    m_scroller = new CDynamicScroller(this, w / 2.0f, h / 2.0f, w, h / 2.0f);
    m_scroller->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.5f, 0.0f);
    m_scroller->SetTouchEnabled(true);
    m_scroller->SetSnapToItems(true);
    m_scroller->AddDelegate(this);
    m_scroller->SetItemSpacing(CVec2(ItemPitch, 0.0f));
    m_scroller->SetItemLength(ItemPitch);
    m_scroller->SetSorter(new CCenterDistScrollSorter());
    for (CMapSelectItem* tile : m_tiles)
        m_scroller->AddItem(tile);
    // Positions count in tiles and run negative, so starting on tile 3 means a scroll position of
    // -3.
    m_scroller->SetScrollPosition(-static_cast<float>(StartIndex()));
    GameTime still;
    // One step of the scroller before the tiles' positions are read for the glow below.
    m_scroller->Process(still);
    // Taken after that step, so the first Process call sees no movement from the jump to the start
    // tile and doesn't swing the medals.
    m_previousScrollPosition = m_scroller->GetScrollPosition();
    if (m_glow && !m_tiles.empty())
        m_glow->SetXY(m_tiles.front()->GetAbsolutePosition().x, m_tiles.front()->GetAbsolutePosition().y);
    RefreshTiles(m_rules.IsMasteryMode());
}

// Falls back to the first tile when no map was requested or the requested one isn't in the row, as
// happens when it is hidden while locked.
int32_t CTrackSelectionScreen::StartIndex() const
{
    if (!m_targetMap.empty())
        for (size_t i = 0; i < m_tiles.size(); ++i)
            if (m_tiles[i]->GetRecord().MapID == m_targetMap)
                return static_cast<int32_t>(i);
    return 0;
}

// The arrows become children of the scroller: their coordinates are relative to it and they are
// destroyed with it.
void CTrackSelectionScreen::CreateArrows()
{
    SSpriteInfo* frame = m_pTextureManager->GetSpriteInfoPtr(TrackNewSharedSheet, "newshared_blue_arrow");
    m_previousArrow = new CSpriteButton(m_pInput, PreviousName, frame, true, 0.0f, 0.0f);
    m_nextArrow = new CSpriteButton(m_pInput, NextName, frame, true, 0.0f, 0.0f);
    // Both arrows use the same frame; a negative horizontal scale mirrors it for the other
    // direction.
    m_nextArrow->SetScale(-1.0f, 1.0f);
    for (CSpriteButton* arrow : {m_previousArrow, m_nextArrow})
    {
        arrow->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
        m_scroller->AddChild(arrow);
    }
    PlaceArrows();
}

// Measured from the centre of the row: a full width of 1000 puts the arrows at -450 and 450. Runs
// again from ScreenResized when the width changes.
void CTrackSelectionScreen::PlaceArrows()
{
    const float half = static_cast<float>(CScreenInfo::GetInstance()->fullWidth) / 2.0f;
    m_previousArrow->SetXY(-half + TrackArrowInset, 0.0f);
    m_nextArrow->SetXY(half - TrackArrowInset, 0.0f);
}

void CTrackSelectionScreen::Uninit()
{
    // Neither object exists before Init or after an earlier Uninit, so there is nothing to tear
    // down and the observers aren't unsubscribed twice.
    if (!m_scroller && !m_title)
        return;
    CPuffetsBaseScreen::Uninit();
    CObserver<CZedezoMoneyUpdated>::Unsubscribe(m_pEventManager);
    CObserver<CTokensUpdated>::Unsubscribe(m_pEventManager);
    CObserver<CBossUpdatedEvent>::Unsubscribe(m_pEventManager);
    CObserver<CollectibleRewardIndexUpdated>::Unsubscribe(m_pEventManager);
    // Thumbnails were loaded outside the asset bag, so they have to be given back here. Those
    // another holder still counts on are left in memory.
    for (size_t i = 0; i < m_thumbnails.size(); ++i)
        if (m_thumbnails[i] && !IsHeldElsewhere(*m_thumbnails[i]))
            RenderSystem::UnloadTexture(m_thumbnailNames[i]);
    m_thumbnailNames.clear();
    m_thumbnails.clear();
    m_thumbnailAsked.clear();
    m_statsPanel.reset();
    TrackDestroyObject(m_title);
    TrackDestroyObject(m_rearLayout);
    TrackDestroyObject(m_frontLayout);
    TrackDestroyObject(m_cogLayout);
    TrackDestroyObject(m_glow);
    TrackDestroyObject(m_scroller); // with the tiles and the arrows
    TrackDestroyObject(m_bestRoundText);
    TrackDestroyObject(m_bestDifficultyText);
    TrackDestroyObject(m_zedezoMoneyButton);
    TrackDestroyObject(m_homeButton);
    TrackDestroyObject(m_masteryContainer); // with the toggle and its lights
    // The toggle, its lights and the info sprite were children of the container just destroyed, so
    // the pointers are only cleared. Deleting them here would free them twice.
    m_masteryToggle = nullptr;
    m_masteryLight = m_masteryLightOn = m_masteryInfo = nullptr;
    m_tiles.clear();
    m_previousArrow = nullptr;
    m_nextArrow = nullptr;
    for (int32_t i = 0; i < SideButtonCount; ++i)
        DeleteSideButton(static_cast<eSideButton>(i));
    TrackDestroyObject(m_collectibleFlyIn.container);
    m_collectibleFlyIn = {};
    TrackDestroyObject(m_huntFlyIn.container);
    m_huntFlyIn = {};
    TrackDestroyObject(m_titleIconLayer);
    m_titleIcons = {};
    m_titleIconSprites = {};
    m_pendingEventGame.reset();
}

// Brings the tiles in line with the profile for the given mode, in two passes. The first counts
// the medals of the whole row; only then can the second decide locks and write padlock texts,
// because those depend on the totals.
void CTrackSelectionScreen::RefreshTiles(bool mastery)
{
    m_rules.ResetCounters();
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    for (CMapSelectItem* tile : m_tiles)
    {
        tile->SetMasteryView(mastery);
        tile->SetCollectibleMarkerVisible(tile->HasCollectibleMarker() && !m_coop && !mastery);
        // Event markers belong to single-player outside mastery mode. The hunt marker also stays
        // hidden while its fly-in runs.
        tile->SetPuffetHuntMarkerVisible(tile->HasPuffetHuntMarker() && !m_coop && !mastery && !m_huntFlyIn.running);
        const SMapTileInfo& record = tile->GetRecord();
        const SMapProgress* progress = profile.GetMapProgress(m_rules.GetProgressKey(record.MapID, mastery));
        const uint32_t medals = progress ? progress->GetMedals() : 0;
        // A tile without progress is counted as well, with no medals.
        m_rules.CountTile(record.Difficulty, medals);
        // Walks the medal bits from the lowest up to ClassicMedal. A value of 3 shows flags 1 and
        // 2 and passes over the rest.
        for (uint32_t flag = 1; flag <= SMapProgress::ClassicMedal; flag <<= 1)
            if (medals & flag)
                tile->ShowMedal(flag);
    }
    // The padlock texts count what the whole row holds.
    for (CMapSelectItem* tile : m_tiles)
    {
        const SMapTileInfo& record = tile->GetRecord();
        const bool playable = IsTrackPlayable(record, mastery);
        tile->SetLocked(!playable);
        ShowPresentWhileDue(*tile, !playable);
        if (!playable)
            tile->SetLockText(m_rules.GetTrackUnlockText(record.Difficulty, record.IndexInClass,
                                                         record.UnlockRequirement, record.Present));
    }
    if (m_statsPanel)
    {
        // Depends on the counters filled in the first pass, so the panel is refreshed after the
        // tiles.
        std::array<int32_t, CStatsPanel::Packs> percentages{};
        for (int32_t difficulty = 0; difficulty < CStatsPanel::Packs; ++difficulty)
            percentages[difficulty] = m_rules.GetCompletionPercent(difficulty);
        m_statsPanel->SetCategoryPercentages(percentages);
        m_statsPanel->Refresh(mastery);
    }
    RefreshPuffetHuntMarkers();
}

// A present stays wrapped while its track is locked and, once unlocked, until the seen key is in
// the profile. ProcessPresentReveal writes that key, so unlocking alone doesn't unwrap it.
void CTrackSelectionScreen::ShowPresentWhileDue(CMapSelectItem& tile, bool locked) const
{
    const SMapTileInfo& record = tile.GetRecord();
    if (record.Present &&
        (locked || !m_pSystemPointers->m_pPlayerProfile->HasViewedScreenHelp(PresentSeenKey(record.MapID))))
        tile.ShowPresent();
}

bool CTrackSelectionScreen::IsTrackPlayable(const SMapTileInfo& record, bool mastery) const
{
    return m_rules.IsTrackPlayable(record, mastery);
}

const SDifficultyCounters& CTrackSelectionScreen::GetDifficultyCounters(int32_t difficulty) const
{
    return m_rules.GetCounters(difficulty);
}

// One frame of the screen. The row is moved first; cogs, medal swing, thumbnails, title and arrow
// states are then worked out from where it ended up.
void CTrackSelectionScreen::Process(const GameTime& time)
{
    CPuffetsBaseScreen::Process(time);
    // The boss and invasion screens follow their events themselves while they are up.
    if (CBossManager* bosses = m_pSystemPointers ? m_pSystemPointers->m_pBossManager : nullptr;
        bosses && !m_bossPopupOpen)
        bosses->Update();
    RotatingEvents::UpdateManagers(m_pSystemPointers);
    if (CPuffetvasionManager* invasion = m_pSystemPointers ? m_pSystemPointers->m_pPuffetvasionManager : nullptr;
        invasion && !m_invasionScreenOpen)
        invasion->Update();
    if (!m_scroller)
        return;
    // While code is driving the row the scroller ignores touches, so a finger can't pull against
    // the movement.
    m_scroller->SetTouchEnabled(!m_autoScroll && !m_requestedScroll);
    for (CSpriteButton* arrow : {m_previousArrow, m_nextArrow})
        arrow->Process(time);
    ProcessMedalCelebration();
    for (CCompoundSprite* layout : {m_rearLayout, m_frontLayout, m_cogLayout})
        if (layout)
            layout->Process(time);
    m_statsPanel->Process(time.deltaSeconds);

    // Just one of the two moves the row in a frame: StepAutoScroll towards a target, or the
    // scroller with its own physics.
    if (m_autoScroll)
        StepAutoScroll(time);
    else
        m_scroller->Process(time);
    TurnCogs();
    // Distance in tiles since the last frame, with its sign, so the medals swing one way or the
    // other. Moving half a tile in 0.02 seconds tilts them by 0.02 * 25 * 0.5 = 0.25.
    const float moved = m_scroller->GetScrollPosition() - m_previousScrollPosition;
    m_previousScrollPosition = m_scroller->GetScrollPosition();
    // The medals swing as the row moves; a tile out of sight has settled before it comes back.
    if (moved != 0.0f)
        for (int32_t i = m_scroller->GetFirstItemInView();
             i <= m_scroller->GetLastItemInView() && i < static_cast<int32_t>(m_tiles.size()); ++i)
            if (CMapSelectItem* tile = m_tiles[static_cast<size_t>(i)]; tile->inView)
                tile->TiltMedals(time.deltaSeconds * TrackTiltPerItem * moved);

    StreamThumbnails(time.deltaSeconds);
    ProcessPresentReveal();
    ProcessHighlights(time.deltaSeconds);
    ProcessTitle();
    m_title->Process(time);
    ProcessArrowStates();
    m_zedezoMoneyButton->Process(time);
    m_homeButton->Process(time);
    if (m_masteryContainer)
    {
        m_masteryContainer->Process(time);
        m_masteryToggle->Process(time);
    }
    ProcessSideButtonAnimations(time);
    ProcessEventTimers(time.deltaSeconds);
    ProcessEventLocks();
    ProcessCycleChanges();
    ProcessPendingPopups();
}

bool CTrackSelectionScreen::IsHeldElsewhere(const CTexture& thumbnail)
{
    // The row streams its thumbnails without counting a use of its own: one counted use is another
    // holder's (the co-op track list's popup), which keeps it in memory.
    return thumbnail.GetUseCount() == 1;
}

// Starts the pop-in of the new medals once no child screen is open; while one is up the remaining
// medals wait for a later frame. The list is emptied even if the target map has no tile, so the
// search below doesn't repeat forever.
void CTrackSelectionScreen::ProcessMedalCelebration()
{
    if (m_newMedals.empty())
        return;
    CMapSelectItem* target = nullptr;
    for (CMapSelectItem* tile : m_tiles)
        if (tile->GetRecord().MapID == m_targetMap)
            target = tile;
    while (!m_newMedals.empty() && GetChildren().empty())
    {
        m_newMedals.pop_back();
        if (target)
            target->StartMedalPopIn();
    }
}

// Loads thumbnails as tiles come into view and lets them go afterwards, to keep memory down with a
// long row. A tile that leaves the view while its texture is still loading stays marked in
// m_thumbnailAsked, so later frames keep checking it and unload it once it is ready.
void CTrackSelectionScreen::StreamThumbnails(float deltaSeconds)
{
    m_settleSeconds += deltaSeconds;
    // CentredItemChanged sets the clock back to zero, so during a fast scroll nothing is requested
    // for tiles that merely fly past. Loading starts after half a second on the same centred tile,
    // or at once when the row is at rest.
    const bool settled = m_settleSeconds > TrackSettleSeconds ||
                         (!m_autoScroll && !m_scroller->IsDragging() &&
                          !m_scroller->IsScrollAnimationRunning() && m_scroller->GetVelocity() == 0.0f);
    // Only two kinds of tile can need a request: those in view (as the scroller last laid the row
    // out) and those whose thumbnail this screen asked for or showed loaded, and has not let go of.
    m_streamTiles.clear();
    // Clearing keeps the vectors' capacity, so these lists don't allocate again every frame.
    m_streamTextures.clear();
    m_streamTiles.reserve(m_tiles.size());
    m_streamTextures.reserve(m_tiles.size());
    m_streamStates.reserve(m_tiles.size());
    const int32_t firstInView = m_scroller->GetFirstItemInView();
    const int32_t lastInView = m_scroller->GetLastItemInView();
    for (size_t i = 0; i < m_tiles.size(); ++i)
    {
        const auto index = static_cast<int32_t>(i);
        if (m_thumbnails[i] && (m_thumbnailAsked[i] || (index >= firstInView && index <= lastInView)))
        {
            m_streamTiles.push_back(i);
            m_streamTextures.push_back(m_thumbnails[i]);
        }
    }
    // The loader's thread moves the states on: they are read under the loader's lock, all at once.
    m_streamStates.resize(m_streamTextures.size());
    m_pTextureManager->GetTextureStates(m_streamTextures, m_streamStates);
    for (size_t k = 0; k < m_streamTiles.size(); ++k)
    {
        const size_t i = m_streamTiles[k];
        const bool inView = m_tiles[i]->inView;
        const eTextureLoadState state = m_streamStates[k];
        // Out of view and loaded: unload it unless another holder counts on it. Clearing the mark
        // drops the tile from the checks until it is seen again.
        if (!inView && state == TEXTURE_STATE_READY && !IsHeldElsewhere(*m_thumbnails[i]))
        {
            RenderSystem::UnloadTexture(m_thumbnailNames[i]);
            m_thumbnailAsked[i] = 0;
        }
        else if (inView && settled && (state == TEXTURE_STATE_NONE || state == TEXTURE_STATE_CANCELLED))
        {
            // Only textures with no load or a cancelled one get here; a failed load isn't repeated
            // each frame while the tile stays in view.
            RenderSystem::LoadTexture(m_thumbnailNames[i]);
            m_thumbnailAsked[i] = 1;
        }
        else if (inView && state == TEXTURE_STATE_READY)
            m_thumbnailAsked[i] = 1; // loaded before the row asked: it goes when it leaves the view
        else if (!inView && (state == TEXTURE_STATE_FAILED || state == TEXTURE_STATE_CANCELLED))
            m_thumbnailAsked[i] = 0;
    }
}

// Unwraps a present once its tile is centred and its track unlocked. The seen key is saved only
// when ResumePresentAnimation returns true, and from then on ShowPresentWhileDue leaves the tile
// unwrapped.
void CTrackSelectionScreen::ProcessPresentReveal()
{
    CMapSelectItem* centred = GetCentredTile();
    if (!centred || !centred->IsPresentVisible() || !m_rules.IsTrackRecordUnlocked(centred->GetRecord()))
        return;
    if (!centred->ResumePresentAnimation())
        return;
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    profile.SetViewedScreenHelp(PresentSeenKey(centred->GetRecord().MapID));
    profile.InternalSave(m_pFileIO, false, false);
}

// Fades the centred tile up while the game mode screen is open and fades tiles back down
// afterwards. The home button is blocked for as long as that screen is up.
void CTrackSelectionScreen::ProcessHighlights(float deltaSeconds)
{
    const float step = TrackHighlightPerSecond * deltaSeconds;
    if (IsGameModeOpen())
    {
        if (CMapSelectItem* centred = GetCentredTile())
            centred->SetHighlight(std::min(centred->GetHighlight() + step, 1.0f));
        // Ensures the fade back down runs once the game mode screen closes.
        m_highlightsAtRest = false;
        m_homeButton->SetDisabled(true);
        return;
    }
    m_homeButton->SetDisabled(false);
    // Once every tile rests at its target, nothing moves until a tile is raised or pressed.
    if (m_highlightsAtRest)
        return;
    bool atRest = true;
    for (CMapSelectItem* tile : m_tiles)
    {
        const float target = tile->IsPressed() ? TrackPressedHighlight : 0.0f;
        // The target is the lower bound of the clamp, so a pressed tile jumps straight from 0 to
        // 0.2, while a tile coming down from 1 fades by one step a frame.
        tile->SetHighlight(std::clamp(tile->GetHighlight() - step, target, 1.0f));
        // Rest means a highlight of zero, not merely having reached the target: a tile held at 0.2
        // keeps this loop running so that it can fade when released.
        atRest = atRest && tile->GetHighlight() == 0.0f;
    }
    m_highlightsAtRest = atRest;
}

// Brings back the title that OpenGameModeScreen hid, and keeps glow and wave on a centred tile
// that is marked new.
void CTrackSelectionScreen::ProcessTitle()
{
    CMapSelectItem* centred = GetCentredTile();
    // A class of -1 is set by JumpToDifficulty and holds the title back during the jump, so the
    // old text doesn't reappear before CentredItemChanged has set the new one.
    if (!IsGameModeOpen() && m_title->IsFullyHidden() && !m_requestedScroll && m_shownTitleClass != -1)
    {
        m_title->Show();
        ShowTitleIcons(centred);
    }
    const bool isNew = centred && centred->IsNew();
    if (m_glow)
    {
        m_glow->SetVisible(isNew);
        if (isNew)
            m_glow->SetXY(centred->GetAbsolutePosition().x, centred->GetAbsolutePosition().y);
    }
    // The wave waits for the title to be fully shown and is started once, not restarted every
    // frame.
    if (isNew && m_title->IsFullyShown())
    {
        if (!m_title->IsWaving())
            m_title->PlayWave();
    }
    else if (m_title->IsWaving())
        m_title->StopWave();
}

// Arrows are for the mouse only and switch off at the ends of the row. An empty row makes last -1,
// which leaves both disabled.
void CTrackSelectionScreen::ProcessArrowStates()
{
    const bool mouse = m_pInput && m_pInput->IsUsingMouse();
    const int32_t centred = GetCentredIndex();
    const int32_t last = static_cast<int32_t>(m_tiles.size()) - 1;
    const bool previous = mouse && centred > 0;
    const bool next = mouse && centred < last;
    m_previousArrow->SetDisabled(!previous);
    m_nextArrow->SetDisabled(!next);
    m_previousArrow->SetAlpha(TrackAlpha(previous), AllCorners);
    m_nextArrow->SetAlpha(TrackAlpha(next), AllCorners);
}

// Eases the row towards m_autoScrollTarget. From position -2 to target -3 the distance is 1; a
// frame of 0.02 seconds gives a step of -0.1 and a new position of -2.1.
void CTrackSelectionScreen::StepAutoScroll(const GameTime& time)
{
    const float target = -static_cast<float>(m_autoScrollTarget);
    const float distance = m_scroller->GetScrollPosition() - target;
    // Limiting the step to the remaining distance stops a long frame from overshooting: at 0.5
    // seconds the raw step of -2.5 becomes -1 and lands on the target.
    const float step = std::clamp(-TrackAutoScrollRate * distance * time.deltaSeconds, -std::fabs(distance),
                                  std::fabs(distance));
    // The last hundredth of a tile is taken at once, so the row comes to rest on the target.
    const float position =
        std::fabs(distance + step) < 0.01f ? target : m_scroller->GetScrollPosition() + step;
    // Moved by hand, without the scroller's own spring or touches; the tiles take the frame's step.
    m_scroller->SetScrollPosition(position, time);
    // Comparing floats exactly works because the line above passes the target value itself once
    // the row is close enough.
    if (m_scroller->GetScrollPosition() != target)
        return;
    m_autoScroll = false;
    // Still set only if the scroller hasn't yet reported the arrival through CentredItemChanged.
    // The flag is cleared before the call so that the report is treated as an ordinary change.
    if (m_requestedScroll)
    {
        m_requestedScroll = false;
        CentredItemChanged(m_scroller, m_autoScrollTarget);
    }
}

// Ties the cogs to the row instead of the clock, which is why this runs after the layout's own
// Process. As the row advances from tile 2 to 3, position -2.25 gives time 0.25 and -2.75 gives
// 0.75, so one tile is one pass of the animation.
void CTrackSelectionScreen::TurnCogs()
{
    if (!m_cogLayout)
        return;
    const float position = m_scroller->GetScrollPosition();
    const float time = 1.0f - (position - std::floor(position));
    m_cogLayout->SetAnimationTime(time);
}

// Buttons go first, then the stats panel, then the row and the controller. Pressing something may
// close this screen, hence the repeated checks for m_scroller.
void CTrackSelectionScreen::ProcessInput(const GameTime& time)
{
    if (!m_scroller)
        return;
    // The screen's own clock: the arrows' debounce counts the frames' time.
    m_now += time.deltaSeconds;
    m_homeButton->ProcessInput();
    m_zedezoMoneyButton->ProcessInput();
    if (m_masteryToggle && !m_statsPanel->IsOpen())
        m_masteryToggle->ProcessInput();
    m_statsPanel->ProcessInput();
    ProcessSideButtons(time);
    if (!m_scroller)
        return;
    const bool mouse = m_pInput && m_pInput->IsUsingMouse();
    // With the mouse, an open panel keeps input from the row, and a click outside its bounds
    // (left, top, right, bottom) closes it. Touches carry on to the scroller, where ItemTapped
    // closes the panel.
    if (m_statsPanel->IsOpen())
    {
        if (mouse && m_pInput->TouchHasFlags(0, TOUCH_BEGAN))
        {
            const CVec2 at = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN));
            const std::array<float, 4> bounds = m_statsPanel->GetBounds();
            if (at.x < bounds[0] || at.y < bounds[1] || at.x > bounds[2] || at.y > bounds[3])
                m_statsPanel->Close();
        }
        if (mouse)
            return;
    }
    else if (mouse)
        for (CSpriteButton* arrow : {m_previousArrow, m_nextArrow})
            arrow->ProcessInput();
    if (!m_scroller)
        return;
    // Only the tile the scroller last reported touched can be pressed.
    if (m_pressedTile)
        m_pressedTile->SetPressed(false);
    m_pressedTile = nullptr;
    if (GetState() != STATE_KILLED)
    {
        // Remembered for ProcessSwipe, which has to know whether the drag itself already changed
        // the centred tile.
        if (m_pInput && m_pInput->TouchHasFlags(0, TOUCH_BEGAN))
            m_touchStartIndex = GetCentredIndex();
        // The scroller calls back into ItemTapped from ProcessTouches, and that can end with the
        // scroller being deleted. The watch must exist before the call to notice it.
        const CDeletionWatch watch(*m_scroller);
        m_scroller->ProcessTouches(time);
        if (watch.IsDeleted() || !m_scroller)
            return;
        ProcessSwipe();
        // A drag takes over from an automatic scroll. m_lastCentredIndex is updated only when the
        // row is neither dragged nor driven, so it keeps the tile the player left, which
        // CentredItemChanged needs to clear its new mark.
        if (m_scroller->IsDragging())
            m_autoScroll = false;
        else if (!m_autoScroll)
            m_lastCentredIndex = GetCentredIndex();
    }
    ProcessController();
}

// Turns a quick flick into a move of one tile. If the drag has already brought another tile to the
// centre the flick adds nothing, so one gesture doesn't skip a tile.
void CTrackSelectionScreen::ProcessSwipe()
{
    if (!m_pInput || !m_pInput->TouchHasFlags(0, TOUCH_ENDED) || GetCentredIndex() != m_touchStartIndex)
        return;
    const double seconds =
        m_pInput->GetTouchTime(0, TOUCH_SAMPLE_ENDED) - m_pInput->GetTouchTime(0, TOUCH_SAMPLE_BEGAN);
    // Guards the division below when the touch began and ended at the same time.
    if (seconds <= 0.0)
        return;
    const float speed = static_cast<float>((m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_ENDED).x -
                                            m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN).x) /
                                           seconds);
    const int32_t centred = GetCentredIndex();
    // Speed is in horizontal distance per second: 200 in 0.1 seconds is 2000. A flick to the right
    // has a positive speed and brings in the previous tile; the first and last tile have nothing
    // beyond them.
    if (speed >= SwipeSpeed && centred > 0)
        StartAutoScroll(centred - 1);
    else if (speed <= -SwipeSpeed && centred < static_cast<int32_t>(m_tiles.size()) - 1)
        StartAutoScroll(centred + 1);
}

// Keys are read while held, so these calls repeat each frame. The debounce in ButtonPressed limits
// the arrows and IsGameModeOpen stops the mode screen from opening twice. Going through
// ButtonPressed directly also means the arrows' disabled state, set without a mouse, doesn't block
// the controller.
void CTrackSelectionScreen::ProcessController()
{
    if (!m_pInput)
        return;
    SButtonCB callback;
    if (m_pInput->ControllerButtonHasFlags(ControllerPrevious, KEY_HELD))
        ButtonPressed(m_previousArrow, callback);
    else if (m_pInput->ControllerButtonHasFlags(ControllerNext, KEY_HELD))
        ButtonPressed(m_nextArrow, callback);
    else if (m_pInput->ControllerButtonHasFlags(ControllerSelect, KEY_HELD) ||
             m_pInput->ControllerButtonHasFlags(ControllerStart, KEY_HELD))
        ItemTapped(m_scroller, m_lastCentredIndex);
}

// Drawn from back to front: walls and cogs, glow, row, front layout, then texts and buttons.
// Changing the order changes what covers what.
void CTrackSelectionScreen::Draw()
{
    if (!m_scroller)
        return;
    for (CCompoundSprite* layout : {m_rearLayout, m_cogLayout})
        if (layout)
            layout->Draw(true);
    if (m_glow && m_glow->IsVisible())
        m_glow->Draw(true);
    m_scroller->Draw(true);
    if (m_frontLayout)
        m_frontLayout->Draw(true);
    // These parts of the tiles are drawn after the front layout so that it doesn't cover them.
    for (CMapSelectItem* tile : m_tiles)
        tile->DrawForeground();
    if (m_titleIconLayer)
        m_titleIconLayer->Draw(true);
    m_title->Draw(true);
    m_bestRoundText->Draw(true);
    m_bestDifficultyText->Draw(true);
    m_zedezoMoneyButton->Draw(true);
    m_homeButton->Draw(true);
    if (m_masteryContainer)
        m_masteryContainer->Draw(true);
    m_previousArrow->Draw(true);
    m_nextArrow->Draw(true);
    for (const SSideButton& side : m_sideButtons)
        if (side.button)
            side.button->Draw(true);
    for (const SFlyIn* flyIn : {&m_collectibleFlyIn, &m_huntFlyIn})
        if (flyIn->running && flyIn->container->IsVisible())
            flyIn->container->Draw(true);
    // Last, so the open panel lies over everything else on this screen.
    m_statsPanel->Draw();
}

// One handler for the screen's own buttons, event tiles, the confirmation popup's answers and the
// controller, told apart by name. ItemTapped reaches the event branches by passing a temporary
// button that carries the tile's type name.
void CTrackSelectionScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    if (name == PreviousName || name == NextName)
    {
        // Measured on m_now, which ProcessInput advances by frame time. A held key therefore steps
        // through the row at a steady rate instead of one tile a frame.
        if (m_statsPanel->IsOpen() || m_now - m_lastArrowPress < ArrowDebounceSeconds)
            return;
        m_lastArrowPress = m_now;
        MoveByArrow(name == PreviousName ? -1 : 1);
    }
    else if (name == HomeName)
        GoHome();
    else if (name == MasteryToggleName)
        PressMasteryToggle();
    else if (name == ZedezoMoneyName && m_pStore && m_pStore->m_bShopAvailable)
        OpenZedezoMoneyShop(this, this, false);
    else if (name == PuffetvasionTileName)
        OpenPuffetvasionScreen();
    else if (name == CrucibleTileName)
        PressCrucibleTile();
    else if (name == MixNMatchTileName)
        PressMixNMatchTile();
    else if (name == CConfirmationScreen::YesName)
        LaunchPendingEventGame();
    else if (name == CConfirmationScreen::NoName)
        m_pendingEventGame.reset();
    else
        for (int32_t i = 0; i < SideButtonCount; ++i)
            if (name == SideButtonNames[i])
                PressSideButton(static_cast<eSideButton>(i));
}

void CTrackSelectionScreen::MoveByArrow(int32_t step)
{
    // Counting from the pending target lets quick presses add up: on the way to tile 4, another
    // press on next aims for 5. The inner max keeps the clamp's bounds in order when the row is
    // empty.
    const int32_t from = m_autoScroll ? m_autoScrollTarget : GetCentredIndex();
    StartAutoScroll(std::clamp(from + step, 0, std::max(static_cast<int32_t>(m_tiles.size()) - 1, 0)));
}

void CTrackSelectionScreen::StartAutoScroll(int32_t target)
{
    m_autoScrollTarget = target;
    m_autoScroll = true;
}

void CTrackSelectionScreen::GoHome()
{
    STransitionScreenData settings;
    OpenThroughLoadingScreen(m_pSystemPointers->m_pScreenManager, m_pSystemPointers, "MainMenuScreen",
                             nullptr, std::move(settings));
}

// Acts on the centred tile alone and only while the row is still. With the stats panel open the
// tap just closes it, and a co-op player whose choice is locked can't open anything.
void CTrackSelectionScreen::ItemTapped(CDynamicScroller*, int32_t index)
{
    if (index < 0 || m_autoScroll || index != GetCentredIndex() || m_scroller->IsDragging())
        return;
    if (m_statsPanel->IsOpen())
    {
        m_statsPanel->Close();
        return;
    }
    if (m_coop && m_choiceLocked)
        return;
    CMapSelectItem& tile = *m_tiles[static_cast<size_t>(index)];
    const bool playable = IsTrackPlayable(tile.GetRecord(), m_rules.IsMasteryMode());
    // An event tile locks itself while its event is being set up.
    const bool eventLocked = !tile.GetRecord().TileTypeName.empty() && tile.IsLocked();
    // UnlockAll in the profile overrides both kinds of lock; otherwise a locked tile only wiggles
    // its padlock.
    if ((!playable || eventLocked) && !m_pSystemPointers->m_pPlayerProfile->UnlockAll)
    {
        tile.WigglePadlock();
        return;
    }
    if (!tile.GetRecord().TileTypeName.empty())
    {
        // Event tiles have no game mode screen. A throwaway button with the tile's type name sends
        // the tap through ButtonPressed, so the tile and a button of that name share one path.
        CSpriteButton press(m_pInput, tile.GetRecord().TileTypeName, nullptr, false, 0.0f, 0.0f);
        SButtonCB callback;
        ButtonPressed(&press, callback);
        return;
    }
    OpenGameModeScreen(tile);
}

void CTrackSelectionScreen::OpenGameModeScreen(const CMapSelectItem& tile)
{
    // A controller's select is read while it is held: the screen opens once.
    if (IsGameModeOpen())
        return;
    const SMapTileInfo& record = tile.GetRecord();
    SGameModeScreenPacket packet;
    packet.mapName = record.MapID;
    packet.isExtreme = record.Difficulty == CTrackUnlockRules::ExtremeClass;
    packet.isCoop = m_coop;
    packet.isMastery = m_rules.IsMasteryMode();
    // Counts from one where the class counts from zero: class 0 becomes level 1.
    packet.masteryLevel = record.Difficulty + 1;
    CPuffetsBaseScreen* screen =
        MakeScreenFromTable(m_ScreenTable, GameModeScreenName, CurrentParadigm(), m_pSystemPointers);
    // Checked before the title is hidden, so it stays up if the screen couldn't be made. After a
    // successful open, ProcessTitle shows it again once the mode screen has gone.
    if (!screen)
        return;
    m_title->Hide();
    HideTitleIcons();
    m_pSystemPointers->m_pScreenManager->AddChildScreen(screen, &packet, 0, TrackScreenPriority);
}

// Called back from the scroller during ProcessTouches. ProcessInput clears the pressed tile just
// before, so the press lasts only as long as the scroller keeps reporting it.
void CTrackSelectionScreen::ItemTouched(CDynamicScroller*, int32_t index)
{
    if (index < 0 || index != GetCentredIndex())
        return;
    m_pressedTile = m_tiles[static_cast<size_t>(index)];
    m_pressedTile->SetPressed(true);
    m_highlightsAtRest = false;
}

// Follows the row as a new tile reaches the centre. The settle clock restarts even for an index
// that is then rejected.
void CTrackSelectionScreen::CentredItemChanged(CDynamicScroller*, int32_t index)
{
    m_settleSeconds = 0.0f;
    if (index < 0 || static_cast<size_t>(index) >= m_tiles.size() || !m_title)
        return;
    // During a jump to a class, the tiles passing under the centre are ignored; otherwise the
    // title would flicker through the classes on the way.
    if (m_requestedScroll)
    {
        if (index != m_autoScrollTarget)
            return;
        m_requestedScroll = false;
    }
    // A tile loses its new mark once the row has moved on from it, not when it is first centred.
    if (m_lastCentredIndex >= 0 && m_lastCentredIndex != index &&
        static_cast<size_t>(m_lastCentredIndex) < m_tiles.size())
        m_tiles[static_cast<size_t>(m_lastCentredIndex)]->SetNew(false);
    const CMapSelectItem& tile = *m_tiles[static_cast<size_t>(index)];
    const SMapTileInfo& record = tile.GetRecord();
    // Moving between tiles of one class leaves the title alone. JumpToDifficulty resets the stored
    // class to force this branch on arrival.
    if (record.Difficulty != m_shownTitleClass)
    {
        SetTitle(record.Description, record.Difficulty, record.Colour);
        m_title->Show();
        m_shownTitleClass = record.Difficulty;
        ShowTitleIcons(&tile);
    }
    UpdateProgressTexts(tile);
}

void CTrackSelectionScreen::SetTitle(const std::string& text, int32_t difficulty, const CVec3& colour)
{
    // The given text wins; an empty one falls back to the class name, provided the text table is
    // available.
    m_title->SetText(!text.empty() || !m_pLoc ? text : m_pLoc->GetText(TrackClassNameText(difficulty)));
    m_title->SetColour(CRGBA(static_cast<uint8_t>(colour.x), static_cast<uint8_t>(colour.y),
                             static_cast<uint8_t>(colour.z), 255),
                       0);
    // Back to full size before measuring, or the shrink of the previous title would distort the
    // width.
    m_title->SetScale(1.0f, 1.0f);
    // The title may be 20 wider than a tile: with a tile of 300 the room is 320, so a title 400
    // wide is scaled by 0.8. With no tiles the room is just the margin and no scaling takes place.
    const float room = (m_tiles.empty() ? 0.0f : m_tiles.front()->GetScaledW()) + TrackTitleMargin;
    if (room > TrackTitleMargin && m_title->GetScaledW() > room)
        m_title->SetScale(room / m_title->GetScaledW(), room / m_title->GetScaledW());
}

// Both texts disappear for a track without a progress record, so values from the previously
// centred tile don't linger.
void CTrackSelectionScreen::UpdateProgressTexts(const CMapSelectItem& tile)
{
    const SMapProgress* progress =
        m_pSystemPointers->m_pPlayerProfile->GetMapProgress(tile.GetRecord().MapID);
    m_bestRoundText->SetVisible(progress != nullptr);
    m_bestDifficultyText->SetVisible(progress != nullptr);
    if (!progress || !m_pLoc)
        return;
    m_bestRoundText->SetText(
        StringHelper::FormatDataPattern(m_pLoc->GetText(TrackBestRoundText), progress->HighestRound));
    // Levels outside 0 to 5 are pulled to the nearest name, so the lookup stays within the table.
    m_bestDifficultyText->SetText(
        m_pLoc->GetText(TrackLevelNames[std::clamp(progress->DifficultyLevel, 0, 5)]));
    m_bestRoundText->SetColour(TrackProgressColour, 0);
    m_bestDifficultyText->SetColour(TrackProgressColour, 0);
}

// Scrolls to the first tile of a class. Nothing happens when that tile is already centred or the
// class has no tile in the row.
void CTrackSelectionScreen::JumpToDifficulty(int32_t difficulty)
{
    const CMapSelectItem* centred = GetCentredTile();
    if (centred && centred->GetRecord().Difficulty == difficulty && centred->GetRecord().IndexInClass == 0)
        return;
    for (size_t i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i]->GetRecord().Difficulty == difficulty)
        {
            StartAutoScroll(static_cast<int32_t>(i));
            // Marks the scroll as a jump: Process switches off touches and CentredItemChanged
            // ignores everything but the target.
            m_requestedScroll = true;
            // Within the same class the title is still right and stays. For another class it is
            // hidden, and -1 keeps ProcessTitle from showing it until the row arrives.
            if (centred && centred->GetRecord().Difficulty != difficulty)
            {
                m_title->Hide();
                HideTitleIcons();
                m_shownTitleClass = -1;
            }
            return;
        }
}

// Goes home only when nothing else is open. Child screens and the named screens under the manager
// stop it here, and an open stats panel uses up the press by closing.
void CTrackSelectionScreen::BackButtonPressed()
{
    CPuffetsBaseScreen::BackButtonPressed();
    if (!GetChildren().empty())
        return;
    const CBaseScreen* manager = m_pSystemPointers->m_pScreenManager;
    for (const char* name : {"AlertScreen", GameModeScreenName, CTransitionScreen::ScreenName})
        if (manager && manager->FindChildScreen(name))
            return;
    if (m_statsPanel && m_statsPanel->IsOpen())
        m_statsPanel->Close();
    else
        GoHome();
}

void CTrackSelectionScreen::ScreenResized()
{
    if (m_scroller)
    {
        PlaceArrows();
        m_scroller->SetW(static_cast<float>(CScreenInfo::GetInstance()->fullWidth));
        m_zedezoMoneyButton->SetCorner(1, !CScreenInfo::GetInstance()->hasInsets);
    }
    CPuffetsBaseScreen::ScreenResized();
}

// The event only signals a change; the amount itself is read from the profile. A comma separates
// the digits when there is no text table.
void CTrackSelectionScreen::HandleEvent(CZedezoMoneyUpdated*)
{
    if (!m_zedezoMoneyButton)
        return;
    const std::string separator = m_pLoc ? m_pLoc->GetText(TrackMoneySeparatorText) : std::string(",");
    m_zedezoMoneyButton->SetAmountText(
        "$" +
        StringHelper::FormatNumberWithSeparator(m_pSystemPointers->m_pPlayerProfile->ZedezoMoney, separator));
}

void CTrackSelectionScreen::HandleEvent(CTokensUpdated*) {}

std::string CTrackSelectionScreen::PresentSeenKey(const std::string& mapID) const
{
    // One record whether mastery mode is on or off: the reveal writes it, the tiles read it.
    return m_rules.GetProgressKey(mapID, false) + "_fade";
}

// The add-on screen counts as well, so the centred tile stays raised and the title hidden when it
// is up in place of the mode screen.
bool CTrackSelectionScreen::IsGameModeOpen() const
{
    // Made once: every frame asks.
    static const std::string modeScreen = GameModeScreenName;
    static const std::string addonScreen = "GameModeAddonScreen";
    const CBaseScreen* manager = m_pSystemPointers->m_pScreenManager;
    return manager && (manager->FindChildScreen(modeScreen) || manager->FindChildScreen(addonScreen));
}

int32_t CTrackSelectionScreen::GetCentredIndex() const
{
    return m_scroller ? m_scroller->GetCentredIndex() : -1;
}

// Null without a scroller, with an empty row or for an index outside the tiles, so callers test
// the result before using it.
CMapSelectItem* CTrackSelectionScreen::GetCentredTile() const
{
    const int32_t index = GetCentredIndex();
    return index >= 0 && static_cast<size_t>(index) < m_tiles.size() ? m_tiles[static_cast<size_t>(index)]
                                                                     : nullptr;
}

// Gives the point to touch for a map, but only while its tile is centred and the row is still,
// matching when ItemTapped would accept a tap.
bool CTrackSelectionScreen::FindTouchTarget(const std::string& name, CVec2& point) const
{
    const CMapSelectItem* centred = GetCentredTile();
    if (!centred || m_autoScroll || m_scroller->IsDragging() || centred->GetRecord().MapID != name)
        return false;
    point = {centred->GetAbsolutePosition().x, centred->GetAbsolutePosition().y};
    return true;
}

// Writes one line per tile in row order, such as: TILE name class=2 locked=1 text="...". The lock
// text is printed for unlocked tiles too.
void CTrackSelectionScreen::DumpTiles(std::ostream& out) const
{
    for (const CMapSelectItem* tile : m_tiles)
        out << "TILE " << tile->GetRecord().MapID << " class=" << tile->GetRecord().Difficulty
            << " locked=" << (tile->IsLocked() ? 1 : 0) << " text=\"" << tile->GetLockText() << "\"\n";
}
