/*
 * Checks the popup that shows the co-op tracks as a deck of cards: which rows of the track list
 * get a card, what a card takes from the player's co-op record, how its medals swing and how the
 * popup closes. A test first writes the list file and the profile's records, then opens the popup
 * and runs frames until it stands still. The rule tests reduce this to the track IDs shown, so one
 * helper call opens, reads and closes a whole popup.
 */
#include "Game/Screens/Generic/Menu/TrackListPopup.h"

#include "Game/Factories/TrackList.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Profile/TrackKeys.h"
#include "Game/Screens/Generic/Menu/TrackCard.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The co-op medals list over a co-op track list the test writes, the shipped sheets and texts,
// and a profile with the TackTower unlocked and the BombTower locked.
class TrackListPopupTest : public EndOfGameTest
{
protected:
    // The registry only borrows the texture manager and the fonts from the fixture; the destructor
    // takes both pointers back.
    TrackListPopupTest()
    {
        parent->m_pFileIO = p.t.io.get();
        p.registry.m_pTextureManager = services.app.m_pTextureManager;
        p.registry.m_pFontManager = &fonts;
        p.Profile().UnlockedTowers["TackTower"] = true;
        p.Profile().UnlockedTowers["BombTower"] = false;
    }
    // The screens go first, while the registry still has its textures and fonts. The parent is
    // then replaced, so the base fixture is not left holding a destroyed screen.
    ~TrackListPopupTest() override
    {
        parent->DestroyScreenTree();
        parent = new PopupParent();
        p.registry.m_pTextureManager = nullptr;
        p.registry.m_pFontManager = nullptr;
    }

    // Rows are JSON arrays joined by commas, without outer brackets. A row holds the group, track
    // ID, title key, medalled tracks needed, rank needed, two flags, the flag that puts the
    // requirements in force, and the towers needed. The last two may be absent; without that flag
    // the track shows whatever it asks for. Only groups 0 and 1 have a colour here.
    void WriteList(const std::string& rows) const
    {
        p.t.folder.Write(TestFileIO::AssetFolder() + CTrackList::Folder + CTrackList::CoopFile,
                         R"({"Size": [150, 100], "DifficultyColours": [[110, 200, 80], [250, 200, 60]],
                             "Tracks": [)" + rows + "]}");
    }
    // Replaces the map's whole co-op record, so a second call for the same map drops the medals
    // set by the first.
    void Medals(const std::string& map, const SMapProgress& record)
    {
        p.Profile().GetOrCreateMapProgress(GetCoopTrackName(map)) = record;
    }
    // Returns once the opening has finished. EXPECT is used because gtest's ASSERT macros cannot
    // leave a function that returns a value.
    CTrackListPopup* OpenList()
    {
        auto* popup = new CTrackListPopup(&p.registry);
        Open(popup, nullptr);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    // The IDs are copied before the popup closes, since its cards go with it. Waiting until it is
    // gone lets a test call this repeatedly on one parent without an old list in the way.
    std::vector<std::string> ShownTracks(const std::string& rows)
    {
        WriteList(rows);
        CTrackListPopup* popup = OpenList();
        std::vector<std::string> shown;
        for (const CTrackCard* card : popup->GetCards())
            shown.push_back(card->GetTrackID());
        popup->ClosePopup();
        EXPECT_TRUE(RunUntilGone(*parent, CTrackListPopup::ScreenName));
        return shown;
    }
};

using Tracks = std::vector<std::string>;

// Ends in a comma so that another row can be appended directly; a test that puts these rows last
// has to cut that comma off.
const std::string FourBeginnerTracks = R"([0, "a", "LOC_MAP_z_factor", 0, 0, false, true, true],
    [0, "b", "LOC_MAP_z_factor", 0, 0, false, true, true],
    [0, "c", "LOC_MAP_z_factor", 0, 0, false, true, true],
    [0, "d", "LOC_MAP_z_factor", 0, 0, false, true, true],)";
} // namespace

// Group 1 opens by the medalled tracks of group 0 listed before it: bronze, silver or gold count,
// impoppable alone does not.
TEST_F(TrackListPopupTest, AnIntermediateTrackNeedsMedalledBeginnerTracksListedBeforeIt)
{
    const std::string needsThree = R"([1, "e", "LOC_MAP_twin_brook", 3, 0, false, true, true])";
    Medals("a", {.HasBronze = true});
    Medals("b", {.HasGold = true});
    Medals("c", {.HasZarodazeze = true});
    // Only a and b count here, two of the three needed; the silver medal on d then makes the
    // third.
    EXPECT_EQ(ShownTracks(FourBeginnerTracks + needsThree), (Tracks{"a", "b", "c", "d"}));
    Medals("d", {.HasSilver = true});
    EXPECT_EQ(ShownTracks(FourBeginnerTracks + needsThree), (Tracks{"a", "b", "c", "d", "e"}));
    // Listed before the tracks it counts, it sees none of them.
    EXPECT_EQ(ShownTracks(needsThree + "," + FourBeginnerTracks.substr(0, FourBeginnerTracks.size() - 1)),
              (Tracks{"a", "b", "c", "d"}));
}

TEST_F(TrackListPopupTest, EachGroupHasItsRuleAndAClearFlagShowsAnyTrack)
{
    p.Profile().Rank = 20;
    // Each row is a whole list of its own, so the result is either "x" alone or nothing. With no
    // group 1 track listed, the group 2 row needing one finds none. Rank 20 meets a requirement of
    // 20 but not one of 21.
    const struct
    {
        const char* name;
        const char* row;
        bool shown;
    } cases[] = {
        {"flag clear, every requirement unmet", R"([2, "x", "L", 99, 99, false, true, false, ["BombTower"]])", true},
        {"flag clear, unknown group", R"([9, "x", "L", 0, 0, false, true])", true},
        {"group 0", R"([0, "x", "L", 5, 50, false, true, true])", true},
        {"group 2 needs one of group 1", R"([2, "x", "L", 1, 0, false, true, true])", false},
        {"group 2 needing none", R"([2, "x", "L", 0, 0, false, true, true])", true},
        // The first track of its group: the rank is the track's own requirement.
        {"group 3 at the rank", R"([3, "x", "L", 0, 20, false, true, true])", true},
        {"group 4 above the rank", R"([4, "x", "L", 0, 21, false, true, true])", false},
        {"unknown group", R"([5, "x", "L", 0, 0, false, true, true])", false},
        {"negative group", R"([-1, "x", "L", 0, 0, false, true, true])", false},
        {"an unlocked tower", R"([0, "x", "L", 0, 0, false, true, true, ["TackTower"]])", true},
        {"a locked tower", R"([0, "x", "L", 0, 0, false, true, true, ["TackTower", "BombTower"]])", false},
        {"a short row is left out", R"([0, "x", "L", 0])", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownTracks(c.row), c.shown ? Tracks{"x"} : Tracks{});
    }
}

// Each pin shows the medal of its kind from the co-op record; the plate names the group in its
// colour; the picture fills the frame but for its margin; there is no back to turn to.
TEST_F(TrackListPopupTest, ACardShowsTheCoopRecordsMedalsOnItsPins)
{
    // Both rows stop before the requirement flag, so both show, and in file order: the group 1
    // track stays ahead of the group 0 one.
    WriteList(R"([1, "z_factor", "LOC_MAP_z_factor", 0, 0, false, true], [0, "twin_brook", "LOC_MAP_twin_brook", 0, 0, false, true])");
    Medals("z_factor", {.HasBronze = true, .HasZarodazeze = true, .HasReverse = true});
    // This record belongs to another name than the listed "twin_brook", so the second card has to
    // show no medal at all.
    Medals("twin_brook_mastery", {.HasGold = true});
    CTrackListPopup* popup = OpenList();
    ASSERT_EQ(popup->GetCards().size(), 2u);
    const auto shownPins = [](const CTrackCard& card)
    {
        std::vector<bool> shown;
        for (int32_t pin = 0; pin < CTrackCard::PinCount; ++pin)
            shown.push_back(card.GetMedal(pin)->IsVisible());
        return shown;
    };
    const CTrackCard& first = *popup->GetCards()[0];
    // Three flags light exactly three pins. Pin 3 is the gold one, which the swing test relies on,
    // and stays hidden here.
    EXPECT_EQ(shownPins(first), (std::vector<bool>{true, true, false, false, true, false}));
    EXPECT_EQ(shownPins(*popup->GetCards()[1]), std::vector<bool>(CTrackCard::PinCount, false));
    EXPECT_EQ(first.GetPlateLabel()->GetText(), "Intermediate tracks");
    // Group 1 takes the second entry of DifficultyColours, made fully opaque.
    EXPECT_EQ(first.GetPlateLabel()->GetTopColour(), CRGBA(250, 200, 60, 255));
    // An ASSERT, because the scaled width below means nothing for a picture without a size.
    ASSERT_NE(first.GetPicture()->GetW(), 0.0f) << "the track's thumbnail";
    EXPECT_NEAR(first.GetPicture()->GetScaledW(), 156.0f - 10.0f, 0.01f) << "the large parchment's width less 10";
    EXPECT_FALSE(first.GetTitleText()->GetText().empty());
    EXPECT_FALSE(first.GetInfoButton()->IsVisible()) << "a card without a back has no info button";
}

// The shown medals swing while the deck moves, the others stay still, and all settle once it
// stops.
TEST_F(TrackListPopupTest, MedalsSwingAsTheDeckPagesAndSettle)
{
    WriteList(R"([0, "z_factor", "LOC_MAP_z_factor", 0, 0, false, true], [0, "twin_brook", "LOC_MAP_twin_brook", 0, 0, false, true])");
    Medals("z_factor", {.HasGold = true});
    CTrackListPopup* popup = OpenList();
    CTrackCard& card = *popup->GetCards()[0];
    popup->GetDeck()->SetTargetIndex(1);
    // The largest angle over 20 frames is kept because a swinging pin may pass through zero in any
    // single frame.
    float largest = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        Frame();
        largest = std::max(largest, std::abs(card.GetPin(3)->GetAngle()));
        EXPECT_EQ(card.GetPin(2)->GetAngle(), 0.0f);
        EXPECT_LE(std::abs(card.GetPin(3)->GetAngle()), CTrackCard::MaxPinAngle);
    }
    EXPECT_GT(largest, 0.0f);
    for (int i = 0; i < 120; ++i)
        Frame();
    EXPECT_EQ(popup->GetDeck()->GetCentredIndex(), 1);
    EXPECT_NEAR(card.GetPin(3)->GetAngle(), 0.0f, 1e-3f);
}

TEST_F(TrackListPopupTest, CloseAndBackCloseTheList)
{
    WriteList(R"([0, "z_factor", "LOC_MAP_z_factor", 0, 0, false, true])");
    for (const bool back : {false, true})
    {
        SCOPED_TRACE(back ? "back" : "close");
        CTrackListPopup* popup = OpenList();
        // A touch is put down first so that the reset has something to clear; the mask ~0u below
        // asks for any flag at all.
        input.TouchBegan(0, 7, 0, 10.0f, 10.0f, 1.0f);
        if (back)
            popup->BackButtonPressed();
        else
        {
            SButtonCB tap;
            tap.event = BUTTON_EVENT_TAPPED;
            popup->ButtonPressed(popup->GetCloseButton(), tap);
        }
        EXPECT_FALSE(input.TouchHasFlags(0, ~0u)) << "the input is reset";
        EXPECT_TRUE(RunUntilGone(*parent, CTrackListPopup::ScreenName));
    }
}
