/*
 * Shows the co-op tracks the player may see as cards in a scrolling deck. Init loads the track
 * list, BuildCards asks CCoopTrackShowRules about each track and makes cards for those shown, and
 * CreateDeck puts the cards into the deck. The rules carry running tallies: each shown track is
 * counted after its own check, and later groups are judged by those counts. While the popup runs,
 * Process turns the deck's movement into a swing of the medals. Closing by button and by back key
 * runs through ButtonPressed.
 */
#include "Game/Screens/Generic/Menu/TrackListPopup.h"

#include "BaseApplication/Input.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/TrackKeys.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Generic/Menu/TrackCard.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <cmath>

namespace
{
constexpr const char* TrackListLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* TrackListNewSharedSheet = "newshared";
constexpr const char* TrackListMapSelectSheet = "map_select";
constexpr const char* TrackListFont = "oetztype_36";
constexpr int32_t TrackListButtonsPerRow = 4;
constexpr float TrackListColumnWidth = 130.0f;
constexpr float TrackListRowHeight = 105.0f;
constexpr float TrackListLabelDrop = 35.0f;
constexpr int32_t TrackListDeckGroup = 1;
} // namespace

CCoopTrackShowRules::CCoopTrackShowRules(CGameSystemPointers* registry) : m_pRegistry(registry) {}

// A track that requires no towers passes even without a profile or factory; one that requires any
// then counts as locked.
bool CCoopTrackShowRules::AreTowersUnlocked(const STrack& track) const
{
    const CPlayerProfileV1* profile = m_pRegistry ? m_pRegistry->m_pPlayerProfile : nullptr;
    const CTowerFactory* towers = m_pRegistry ? m_pRegistry->m_pTowerFactory : nullptr;
    for (const std::string& tower : track.RequiredTowers)
        if (!profile || !towers || !profile->IsTowerUnlocked(towers->GetFlagFromString(0, tower)))
            return false;
    return true;
}

// Relies on the tracks being asked about in group order, since groups 1 and 2 are judged by what
// CountShown has gathered so far for the group before. Tracks not marked as hidden when locked are
// shown without further checks, whatever their group.
bool CCoopTrackShowRules::IsShown(const STrack& track) const
{
    if (!track.HiddenWhenLocked)
        return true;
    if (!AreTowersUnlocked(track))
        return false;
    const CPlayerProfileV1* profile = m_pRegistry ? m_pRegistry->m_pPlayerProfile : nullptr;
    switch (track.Difficulty)
    {
    case 0:
        return true;
    case 1:
    case 2:
        // A group 1 track with a requirement of 5 appears once five shown tracks of group 0 hold a
        // medal; group 2 looks at group 1 in the same way.
        return m_Tallies[track.Difficulty - 1].medalled >= track.UnlockRequirement;
    case 3:
    case 4:
        // These groups depend on the player's rank instead of medals, so without a profile their
        // tracks stay hidden.
        return profile && profile->Rank >= track.RankRequirement;
    default:
        return false;
    }
}

// To be called once for each shown track, after its IsShown check. A repeated call would count the
// track twice and open the next group too early.
void CCoopTrackShowRules::CountShown(const STrack& track, const SMapProgress* record)
{
    if (!IsGroup(track.Difficulty))
        return;
    SGroupTally& tally = m_Tallies[track.Difficulty];
    ++tally.shown;
    // A track adds one at most, however many medals it has. Reverse, zarodazeze and classic medals
    // alone do not count towards the next group.
    if (record && (record->HasBronze || record->HasSilver || record->HasGold))
        ++tally.medalled;
}

const CCoopTrackShowRules::SGroupTally& CCoopTrackShowRules::GetTally(int32_t group) const
{
    // The result is a reference, so the answer for an unknown group has to be an object that
    // outlives the call.
    static const SGroupTally empty;
    return IsGroup(group) ? m_Tallies[group] : empty;
}

CTrackListPopup::CTrackListPopup(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers) {}

void CTrackListPopup::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    // The medal and map sheets are needed by the cards too, which look up their sprites while Init
    // builds them.
    for (const char* sheet : {ThumbnailSheet, CTrackCard::MedalSheet, TrackListMapSelectSheet})
        StartUsingAsset(CAssetBag::Texture, sheet);
    StartUsingAsset(CAssetBag::Font, TrackListFont);
}

void CTrackListPopup::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    SetUpButtonRow();
    CreateTitleFromLoc(TitleText);
    SetForegroundCornerSprite(TrackListNewSharedSheet, "newshared_vines", CornerTopLeft, 1, 1, 0);
    SetForegroundCornerSprite(TrackListNewSharedSheet, "newshared_vines", CornerTopRight, 1, 1, 1);
    SetForegroundCornerSprite(TrackListMapSelectSheet, "coop_corner_decoration", CornerBottomLeft, 1, 1, 0);
    SetForegroundCornerSprite(TrackListMapSelectSheet, "coop_corner_decoration", CornerBottomRight, 1, 1, 1);
    CreateCloseButton("");
    // The list lives only for this call. That is enough because a card keeps its own copy of the
    // track's ID and uses the rest of the track while it is being constructed.
    CTrackList list;
    list.Load(m_pFileIO, CTrackList::CoopFile);
    BuildCards(list);
    CreateDeck();
    // Comes after the close button has been created and SetUpButtonRow has filled in the layout
    // and style.
    ArrangeButtons();
}

void CTrackListPopup::SetUpButtonRow()
{
    m_ButtonRowLayout.centre = CVec2(0.0f, 0.0f);
    m_ButtonRowLayout.spacing = CVec2(TrackListColumnWidth, TrackListRowHeight);
    m_ButtonRowLayout.perRow = TrackListButtonsPerRow;
    m_ButtonStyle.buttonSheet = TrackListNewSharedSheet;
    m_ButtonStyle.labelOffset = CVec2(0.0f, TrackListLabelDrop);
    m_ButtonStyle.iconOffset = CVec2(0.0f, 0.0f);
    m_ButtonStyle.yAlignment = SPRITE_ALIGN_TOP;
    m_bInputToLayers = true;
    m_bProcessLayers = true;
}

void CTrackListPopup::BuildCards(const CTrackList& list)
{
    CCoopTrackShowRules rules(m_pSystemPointers);
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    for (const auto& [id, track] : list.Tracks)
    {
        if (!rules.IsShown(track))
            continue;
        // Progress is looked up under the co-op name made from the id, not under the plain id. The
        // same record feeds the medals and the tally.
        const SMapProgress* record = profile ? profile->GetMapProgress(GetCoopTrackName(id)) : nullptr;
        CTrackCard* card = MakeCard(track, list);
        card->ShowMedals(record);
        m_Cards.push_back(card);
        // Hidden tracks never get here, so medals won on them do not help to open the next group.
        rules.CountShown(track, record);
    }
}

CTrackCard* CTrackListPopup::MakeCard(const STrack& track, const CTrackList& list) const
{
    SSpriteInfo* thumbnail =
        m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(ThumbnailSheet, "random_" + track.ID + "_thumb")
                          : nullptr;
    // The group indexes the colours read from the list, so both ends are checked: with five
    // colours a group of 5 or -1 gets white.
    const bool coloured = track.Difficulty >= 0 && static_cast<size_t>(track.Difficulty) < list.DifficultyColours.size();
    const CRGBA colour = coloured ? list.DifficultyColours[track.Difficulty] : CRGBA(255, 255, 255, 255);
    return new CTrackCard(m_pSystemPointers, thumbnail, track, colour);
}

void CTrackListPopup::CreateDeck()
{
    m_pDeck = CDeck::MakeScreenWide(m_pSystemPointers, TrackListLayoutFolder, MeasureLayout);
    m_pDeck->AddDelegate(this);
    AddObject(m_pDeck, nullptr, true, TrackListDeckGroup);
    m_pDeck->CreateArrowButtons(this);
    for (CTrackCard* card : m_Cards)
        m_pDeck->AddItem(card);
    m_pDeck->SetScrollPosition(0.0f);
    // Remembering the starting position makes the first Process see no movement, so the medals do
    // not jerk when the popup opens.
    m_LastDeckPosition = m_pDeck->GetScrollPosition();
}

// Clearing the vector drops the pointers without deleting the cards. A null deck makes Process,
// ButtonPressed and ScreenResized skip their deck work from here on.
void CTrackListPopup::Uninit()
{
    CPopupScreenBase::Uninit();
    m_pDeck = nullptr;
    m_Cards.clear();
}

void CTrackListPopup::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (!m_pDeck)
        return;
    const float position = m_pDeck->GetScrollPosition();
    // The push grows with both the distance moved and the frame time, and its sign follows the
    // direction. A move of 30 in a frame of 0.02 seconds gives 0.6 times SwingPerMove degrees.
    const float swing = time.deltaSeconds * (position - m_LastDeckPosition) * SwingPerMove;
    m_LastDeckPosition = position;
    if (swing != 0.0f)
        for (CTrackCard* card : m_Cards)
            card->SwingPins(swing);
}

void CTrackListPopup::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    // The deck hears every button event first, because its arrow buttons were created with this
    // popup as their delegate.
    if (m_pDeck)
        m_pDeck->HandleButtonPressed(button, callback);
    if (callback.event != BUTTON_EVENT_TAPPED || button != m_pCloseButton)
        return;
    if (m_pInput)
        m_pInput->Reset();
    ClosePopup();
}

// Sends a made-up tap on the close button through ButtonPressed, so the input reset before closing
// happens here too. In a state other than POPUP_STATIC, or without a close button, nothing is
// added to what the base class does.
void CTrackListPopup::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    if (m_iState != POPUP_STATIC || !m_pCloseButton)
        return;
    SButtonCB tap;
    tap.event = BUTTON_EVENT_TAPPED;
    ButtonPressed(m_pCloseButton, tap);
}

void CTrackListPopup::ScreenResized()
{
    if (m_pDeck)
        m_pDeck->ScreenSizeChanged();
    CPopupScreenBase::ScreenResized();
}
