#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"

#include <array>
#include <cstdint>
#include <vector>

class CDeck;
class CTrackCard;
class CTrackList;
struct SMapProgress;
struct STrack;

// Which tracks of the co-op track list a player sees, decided in list order. A track whose
// hidden-when-locked flag is clear always shows. Otherwise every tower it names must be unlocked,
// and its group's rule hold: group 0 always; group 1 once as many shown group-0 tracks hold a
// bronze, silver or gold co-op medal as its unlock requirement asks, group 2 the same over group
// 1; groups 3 and 4 once the player's rank reaches the track's own rank requirement; any other
// group never. A track sees only the tracks shown before it.
class CCoopTrackShowRules
{
public:
    static constexpr int32_t Groups = 5;

    struct SGroupTally
    {
        int32_t shown = 0;
        int32_t medalled = 0; // shown tracks whose co-op record holds bronze, silver or gold
    };

    explicit CCoopTrackShowRules(CGameSystemPointers* registry);

    bool IsShown(const STrack& track) const;
    // Counts a shown track with its co-op record (null: no medals).
    void CountShown(const STrack& track, const SMapProgress* record);
    // Group 0-4; another group reads as an empty one.
    const SGroupTally& GetTally(int32_t group) const;

private:
    bool AreTowersUnlocked(const STrack& track) const;
    static bool IsGroup(int32_t group) { return group >= 0 && group < Groups; }

    CGameSystemPointers* m_pRegistry;
    std::array<SGroupTally, Groups> m_Tallies{};
};

// "TrackListPopup": the co-op medals list. A deck of cards, one per co-op track the player sees
// (CCoopTrackShowRules), each with the co-op medals won on it; the medals swing as the deck
// moves. Display only: the close button or back closes it. The cards are built once in Init.
class CTrackListPopup : public CPopupScreenBase, public CDynamicScrollerDelegate
{
public:
    static constexpr const char* ScreenName = "TrackListPopup";
    static constexpr uint32_t TitleText = 471;
    static constexpr const char* ThumbnailSheet = "random_mission_map_thumbs";
    static constexpr const char* MeasureLayout = "wooden_card_w_med_parch.json";
    // Degrees a pin turns per second for each card of deck movement per frame.
    static constexpr float SwingPerMove = 0.25f * 100.0f;

    explicit CTrackListPopup(CGameSystemPointers* pointers);

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void BackButtonPressed() override;
    void ScreenResized() override;

    CDeck* GetDeck() const { return m_pDeck; }
    const std::vector<CTrackCard*>& GetCards() const { return m_Cards; }

private:
    void SetUpButtonRow();
    void CreateDeck();
    void BuildCards(const CTrackList& list);
    CTrackCard* MakeCard(const STrack& track, const CTrackList& list) const;

    CDeck* m_pDeck = nullptr;
    std::vector<CTrackCard*> m_Cards; // owned by the deck, in list order
    float m_LastDeckPosition = 0.0f;
};
