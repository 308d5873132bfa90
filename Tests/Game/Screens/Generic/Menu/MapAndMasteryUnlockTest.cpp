/*
 * Opens the map and mastery unlock popups on chosen unlock data and checks their pages, arrows,
 * colours, sheets and log lines. The fixture swaps in a track list of three tracks and borrows the
 * shipped texts, so the expected strings come from the same lookup the popups use. A test hands
 * items or a level range to an opening helper, which runs the popup until it stands still. It then
 * reads the title and description out of the scroller page by page. Presses go straight to the
 * popup's handler, and frames are stepped by hand.
 */
#include "Game/Factories/TrackList.h"
#include "Game/Managers/MasteryManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/ObjectScrollerItem.h"
#include "Game/Screens/Generic/Menu/MapUnlockPopup.h"
#include "Game/Screens/Generic/Menu/MasteryUnlockPopup.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/ProfileRegistry.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"
#include "Utilities/StringHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Expected on a track page for both the title and the description; the other page kinds have
// colours of their own.
const CRGBA UnlockBlue(72, 185, 255, 255);

// The texts of a page in drawing order: the title then the description.
std::vector<const CTextObject*> PageTexts(const CDynamicScroller& pages, int32_t page)
{
    // Stays empty when the page has no item or the item holds no object, so callers assert a size
    // of two before they index it.
    std::vector<const CTextObject*> texts;
    const auto* item = dynamic_cast<const CObjectScrollerItem*>(pages.GetItem(page));
    if (!item || !item->GetObject())
        return texts;
    // A std::function rather than auto, because the lambda has to call itself by name. It visits
    // an object before its children, which gives the drawing order.
    const std::function<void(const CBasePositionableObject&)> walk = [&](const CBasePositionableObject& object)
    {
        if (const auto* text = dynamic_cast<const CTextObject*>(&object))
            texts.push_back(text);
        for (const CBasePositionableObject& child : object.GetChildren())
            walk(child);
    };
    walk(*item->GetObject());
    return texts;
}

// The unlock popups over the shipped texts and sheets, with a track list and special mission files
// the test writes, in a registry of its own.
class MapAndMasteryUnlockTest : public PopupTest
{
protected:
    // Runs before any popup is opened, so a popup built on this registry sees only these tracks
    // and texts.
    MapAndMasteryUnlockTest()
    {
        CTrackList& list = *world.registry.m_pTrackList;
        list.Tracks.clear();
        // Indexed by a track's difficulty counted from 0: difficulty 1 gives Intermediate, 4 gives
        // Extreme, and 6 lies past the five entries.
        list.DifficultyDescriptions = {"LOC_PACK_Beginner", "LOC_PACK_Intermediate", "LOC_PACK_Advanced",
                                       "LOC_PACK_Expert", "LOC_PACK_Extreme"};
        // The first element spells out std::pair and so fixes the element type; the others can
        // then be plain braces.
        for (const auto& [difficulty, id] : {std::pair{1, "twin_brook"}, {4, "challenger_deep"}, {6, "odd_one"}})
        {
            STrack track;
            track.Difficulty = difficulty;
            track.ID = id;
            track.NameLocID = std::string("LOC_MAP_") + id;
            list.Tracks.emplace_back(id, track);
        }
        // Borrowed from the services, which keep the ownership; the destructor takes it out again
        // before the registry is destroyed.
        world.registry.m_pLoc = services.app.m_pLoc;
    }
    ~MapAndMasteryUnlockTest() override { world.registry.m_pLoc = nullptr; }

    // The bundle lives on this function's stack, so a popup must have taken what it needs from it
    // by the time the helper returns. One item makes one page, in the order given.
    CMapUnlockPopup* OpenMapUnlocks(std::vector<SMapUnlockItem> items)
    {
        SMapUnlockBundleData bundle;
        bundle.items = std::move(items);
        auto* popup = Open(new CMapUnlockPopup(&world.registry), &bundle);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    // The old level is excluded and the new one included: from 0 to 3 asks for the pages of levels
    // 1, 2 and 3.
    CMasteryUnlockPopup* OpenMasteryLevels(int32_t from, int32_t to)
    {
        SMasteryUnlockData levels;
        levels.oldLevel = from;
        levels.newLevel = to;
        auto* popup = Open(new CMasteryUnlockPopup(&world.registry), &levels);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    // Calls the handler directly, without touch input or hit testing, so what is tested is the
    // popup's own decision to act on the press or ignore it.
    static void Press(CBaseUnlockPopup& popup, CSpriteButton* button)
    {
        ASSERT_NE(button, nullptr);
        SButtonCB callback;
        popup.ButtonPressed(button, callback);
    }
    std::string Text(const std::string& id) { return services.app.m_pLoc->GetText(id); }
    std::string Text(uint32_t id) { return services.app.m_pLoc->GetText(id); }
    // A state of -1 is read as "not in this screen's bag"; any other state counts as used, however
    // far the loading has come.
    static bool Uses(const CBaseScreen& screen, const char* sheet)
    {
        return screen.GetAssetBag()->GetState(CAssetBag::Texture, sheet) != -1;
    }

    ProfileRegistry world;
};
} // namespace

// The name a screen is requested by and the name it reports can differ: the map popup is made as
// "MapUnlockPopupScreen" but calls itself "MapUnlockPopup".
TEST_F(MapAndMasteryUnlockTest, TheFactoryMakesBothPopupsUnderTheirNames)
{
    for (const auto& [factory, screen] : {std::pair{"MapUnlockPopupScreen", "MapUnlockPopup"},
                                          {"MasteryUnlockPopupScreen", "MasteryUnlockPopupScreen"}})
    {
        // These screens are never opened, so no parent takes them and the test owns them. The
        // registry is null, so construction must not depend on one.
        std::unique_ptr<CPuffetsBaseScreen> made(GetScreenForParadigm(factory, UI_PARADIGM_PHONE, nullptr));
        ASSERT_NE(made, nullptr) << factory;
        EXPECT_EQ(made->GetName(), screen);
    }
}

TEST_F(MapAndMasteryUnlockTest, OnePageHasNoArrowsAndTwoStartWithPrevDimmed)
{
    // With a single page the arrows are not created at all, which is why the getters are compared
    // with null and not asked for visibility.
    CMapUnlockPopup* one = OpenMapUnlocks({{eMapUnlock_Track, "twin_brook"}});
    EXPECT_EQ(one->GetPrevButton(), nullptr);
    EXPECT_EQ(one->GetNextButton(), nullptr);
    EXPECT_EQ(one->GetPageScroller()->GetItemCount(), 1);
    EXPECT_EQ(one->GetTitle()->GetText(), Text(149u));
    one->ClosePopup();

    CMapUnlockPopup* two = OpenMapUnlocks({{eMapUnlock_Track, "twin_brook"}, {eMapUnlock_RandomMissions, ""}});
    CSpriteButton& prev = *two->GetPrevButton();
    CSpriteButton& next = *two->GetNextButton();
    EXPECT_TRUE(prev.IsDisabled());
    // A dimmed arrow is drawn at alpha 125 of 255, about 0.49; the tolerance of 0.01 is some two
    // and a half steps of a byte.
    EXPECT_NEAR(prev.GetAlpha(AllCorners), 125.0f / 255.0f, 0.01f);
    EXPECT_FALSE(next.IsDisabled());
    EXPECT_EQ(two->GetPageScroller()->GetCentredIndex(), 0);

    // A press during the move does nothing; at the last page "Next" dims.
    Press(*two, &next);
    // The press alone is not enough for the check below: the move is looked for after one frame
    // has been run.
    Frame();
    ASSERT_TRUE(two->IsPaging());
    Press(*two, &prev);
    EXPECT_EQ(two->GetTargetPage(), 1);
    // The bound of 64 frames turns a move that never ends into failed checks below instead of a
    // test that hangs.
    for (int i = 0; i < 64 && two->IsPaging(); ++i)
        Frame();
    Frame();
    EXPECT_EQ(two->GetPageScroller()->GetCentredIndex(), 1);
    EXPECT_TRUE(next.IsDisabled());
    EXPECT_FALSE(prev.IsDisabled());
}

// Sheets follow the kinds of the items: random missions need neither thumbnail sheet, a track
// needs one, and a mixed bundle needs both. No mission file is written here, yet the mission sheet
// is still expected.
TEST_F(MapAndMasteryUnlockTest, EachPageLoadsOnlyTheThumbnailSheetsItsItemsNeed)
{
    const struct
    {
        std::vector<SMapUnlockItem> items;
        bool tracks, missions;
    } cases[] = {
        {{{eMapUnlock_RandomMissions, ""}, {eMapUnlock_RandomMissions, ""}}, false, false},
        {{{eMapUnlock_Track, "twin_brook"}}, true, false},
        {{{eMapUnlock_SpecialMission, "short_lived"}, {eMapUnlock_Track, "twin_brook"}}, true, true},
    };
    for (const auto& c : cases)
    {
        CMapUnlockPopup* popup = OpenMapUnlocks(c.items);
        EXPECT_EQ(Uses(*popup, CMapUnlockPopup::TrackThumbnailSheet), c.tracks) << c.items.size();
        EXPECT_EQ(Uses(*popup, CMapUnlockPopup::MissionThumbnailSheet), c.missions) << c.items.size();
        EXPECT_TRUE(Uses(*popup, "map_select"));
        popup->ClosePopup();
        // Waits for the popup to be fully closed, so the next case does not open over the remains
        // of this one.
        RunUntil(*popup, CPopupScreenBase::POPUP_CLOSED);
    }
}

TEST_F(MapAndMasteryUnlockTest, ATrackPageNamesTheTrackAndShowsItsPackWordWhite)
{
    CMapUnlockPopup* popup = OpenMapUnlocks({{eMapUnlock_Track, "challenger_deep"}, {eMapUnlock_Track, "twin_brook"}});
    const std::vector<const CTextObject*> texts = PageTexts(*popup->GetPageScroller(), 0);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->GetText(), StringHelper::Format(Text(164u), Text("LOC_MAP_challenger_deep")));
    EXPECT_EQ(texts[0]->GetTopColour(), UnlockBlue);
    EXPECT_EQ(texts[1]->GetText(), Text("LOC_PACK_Extreme"));
    EXPECT_EQ(texts[1]->GetTopColour(), UnlockBlue);
    // The class-4 page picks "Extreme"'s pack word, which the shipped description holds.
    const CMapUnlockPopup::SPageTexts extreme = popup->GetTrackInfo("challenger_deep");
    EXPECT_EQ(extreme.highlight, Text("LOC_PACK_Extreme_CAPS"));
    EXPECT_NE(extreme.description.find(extreme.highlight), std::string::npos);
    // Difficulty 1 selects the second entry of the pack list, which shows that the index counts
    // from 0.
    EXPECT_EQ(popup->GetTrackInfo("twin_brook").highlight, Text("LOC_PACK_Intermediate_CAPS"));

    // The word's glyphs, and only they, are marked for the white highlight of the text's font.
    EXPECT_EQ(texts[1]->GetHighlightColour(), CRGBA(255, 255, 255, 255));
    const std::string& description = texts[1]->GetText();
    // The index counts characters of the text while the vertices count drawn glyphs. Spaces draw
    // nothing, so they are skipped: a word at index 10 with two spaces before it starts at glyph
    // 8, vertex 48.
    const size_t at = description.find(extreme.highlight);
    size_t glyph = 0; // the visible characters before the word
    for (size_t i = 0; i < at; ++i)
        glyph += description[i] != ' ';
    const auto& vertices = texts[1]->GetVertices();
    // Six vertices make one glyph. Strictly greater, because a check below reads the first vertex
    // of the glyph after the word. The sum also relies on the word having no spaces of its own.
    ASSERT_GT(vertices.size(), (glyph + extreme.highlight.size()) * 6);
    // The mark sits in the green channel of the vertex colour: 0 inside the word, 255 outside. The
    // first glyph, the last glyph and the one after it pin both ends of the range.
    EXPECT_EQ(vertices[glyph * 6].colour.g, 0);
    EXPECT_EQ(vertices[(glyph + extreme.highlight.size() - 1) * 6].colour.g, 0);
    EXPECT_EQ(vertices[(glyph + extreme.highlight.size()) * 6].colour.g, 255);
    EXPECT_EQ(vertices[0].colour.g, at == 0 ? 0 : 255);
}

TEST_F(MapAndMasteryUnlockTest, APageWithoutItsDataShowsEmptyTextsAndALogLine)
{
    // Has a title but no description; one missing key is enough for the page to drop the title as
    // well.
    world.t.folder.Write(TestFileIO::AssetFolder() + CMapUnlockPopup::SpecialMissionFolder + "short_lived.mode",
                         R"({"wm_title": "LOC_SM_short_lived"})");
    CMapUnlockPopup* popup = OpenMapUnlocks({{eMapUnlock_Track, "no_such_track"},
                                             {eMapUnlock_SpecialMission, "short_lived"},
                                             {eMapUnlock_SpecialMission, "../tracklist"},
                                             {eMapUnlock_Track, "odd_one"}});
    for (int32_t page = 0; page < 3; ++page)
    {
        const std::vector<const CTextObject*> texts = PageTexts(*popup->GetPageScroller(), page);
        // Both text objects exist even when there is nothing to say, so a failed page differs from
        // a good one only in its strings.
        ASSERT_EQ(texts.size(), 2u) << page;
        EXPECT_EQ(texts[0]->GetText(), "") << page;
        EXPECT_EQ(texts[1]->GetText(), "") << page;
    }
    EXPECT_TRUE(log.Contains("no track no_such_track"));
    EXPECT_TRUE(log.Contains("short_lived lacks"));
    EXPECT_TRUE(log.Contains("names no special mission file"));
    // A class outside the five gets its name and no pack word.
    const std::vector<const CTextObject*> odd = PageTexts(*popup->GetPageScroller(), 3);
    EXPECT_EQ(odd[0]->GetText(), StringHelper::Format(Text(164u), Text("LOC_MAP_odd_one")));
    EXPECT_EQ(odd[1]->GetText(), "");
}

TEST_F(MapAndMasteryUnlockTest, TheRandomMissionsAndSpecialMissionPagesKeepTheTextColour)
{
    // Borrows keys of the shipped texts for the mission, so that the expected strings really exist
    // in the table.
    world.t.folder.Write(TestFileIO::AssetFolder() + CMapUnlockPopup::SpecialMissionFolder + "short_lived.mode",
                         R"({"wm_title": "LOC_MAP_twin_brook", "wm_description": "LOC_PACK_Expert"})");
    CMapUnlockPopup* popup =
        OpenMapUnlocks({{eMapUnlock_RandomMissions, ""}, {eMapUnlock_SpecialMission, "short_lived"}});
    const std::vector<const CTextObject*> random = PageTexts(*popup->GetPageScroller(), 0);
    ASSERT_EQ(random.size(), 2u);
    EXPECT_EQ(random[0]->GetText(), Text(148u));
    EXPECT_EQ(random[0]->GetTopColour(), CRGBA(233, 0, 0, 255));
    EXPECT_EQ(random[1]->GetText(), Text(150u));
    EXPECT_EQ(random[1]->GetTopColour(), CTextObject::White);
    const std::vector<const CTextObject*> mission = PageTexts(*popup->GetPageScroller(), 1);
    ASSERT_EQ(mission.size(), 2u);
    EXPECT_EQ(mission[0]->GetText(), StringHelper::Format(Text(164u), Text("LOC_MAP_twin_brook")));
    EXPECT_EQ(mission[0]->GetTopColour(), CRGBA(255, 204, 0, 255));
    EXPECT_EQ(mission[1]->GetText(), Text("LOC_PACK_Expert"));
}

TEST_F(MapAndMasteryUnlockTest, TheMasteryPopupShowsEachNewLevelInRisingOrder)
{
    // The third case starts above zero: 4 to 5 must give one page for level 5, not five pages.
    const struct
    {
        int32_t from, to;
        bool arrows;
    } cases[] = {{0, 1, false}, {0, 3, true}, {4, 5, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        CMasteryUnlockPopup* popup = OpenMasteryLevels(c.from, c.to);
        EXPECT_EQ(popup->GetName(), "MasteryUnlockPopupScreen");
        EXPECT_EQ(popup->GetTitle()->GetText(), Text(2811u));
        EXPECT_EQ(popup->GetPrevButton() != nullptr, c.arrows);
        ASSERT_EQ(popup->GetPageScroller()->GetItemCount(), c.to - c.from);
        EXPECT_EQ(popup->GetPageScroller()->GetCentredIndex(), 0);
        for (int32_t level = c.from + 1; level <= c.to; ++level)
        {
            // Pages count from 0 and start at the level after the old one: in the case 0 to 3,
            // level 2 is on page 2 - 0 - 1 = 1.
            const std::vector<const CTextObject*> texts = PageTexts(*popup->GetPageScroller(), level - c.from - 1);
            ASSERT_EQ(texts.size(), 2u);
            const std::string name = Text("LOC_MASTERY_LEVEL_" + std::to_string(level));
            EXPECT_EQ(texts[0]->GetText(), StringHelper::Format(Text(2812u), name));
            EXPECT_EQ(texts[0]->GetTopColour(), CRGBA(233, 0, 0, 255));
            EXPECT_EQ(texts[1]->GetText(), Text("LOC_MASTERY_LEVEL_" + std::to_string(level) + "_UNLOCKED"));
        }
        popup->ClosePopup();
        RunUntil(*popup, CPopupScreenBase::POPUP_CLOSED);
    }
    // Levels that did not rise: no page, and a line says so.
    CMasteryUnlockPopup* none = OpenMasteryLevels(2, 2);
    EXPECT_EQ(none->GetPageScroller()->GetItemCount(), 0);
    EXPECT_TRUE(log.Contains("no level to show"));
}

TEST_F(MapAndMasteryUnlockTest, EveryMasteryLevelShowsTheSharedBadge)
{
    // Lent for this test alone, as the manager looks its badge up through the registry; the last
    // line takes it back.
    world.registry.m_pTextureManager = services.app.m_pTextureManager;
    const CMasteryManager& mastery = *world.registry.m_pMasteryManager;
    SSpriteInfo* badge = services.app.m_pTextureManager->GetSpriteInfoPtr("shared_sheet", "mastery_badge");
    ASSERT_NE(badge, nullptr);
    // Comparing pointers proves that levels 0 to 5 share one sprite and not merely similar ones.
    // With the second argument true, level 0 has no badge, and level 6 is past the range.
    for (uint32_t level = 0; level <= 5; ++level)
        EXPECT_EQ(mastery.GetMasteryBadgeSprite(level, false), badge) << level;
    EXPECT_EQ(mastery.GetMasteryBadgeSprite(1, true), badge);
    EXPECT_EQ(mastery.GetMasteryBadgeSprite(0, true), nullptr);
    EXPECT_EQ(mastery.GetMasteryBadgeSprite(6, false), nullptr);
    world.registry.m_pTextureManager = nullptr;
}
