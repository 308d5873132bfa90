#include "Game/Screens/Social/FriendSelectionScreen.h"

#include "Game/Objects/UI/SocialScrollerItems.h"
#include "Game/Screens/Social/AvatarUpkeep.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderBatch.h"
#include "Graphics/Render/RenderCommands.h"
#include "Platform/Core.h"
#include "Tests/Game/Screens/Social/SocialScreensFixture.h"
#include "Utilities/JSON/SaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using FriendIds = std::vector<std::string>;

// The friend selection popup over player A's service (friends Berit with a photo and Caia).
class FriendSelectionTest : public SocialScreensTest
{
protected:
    FriendSelectionTest()
    {
        UseFixture("player_a.json");
    }

    CFriendSelectionScreen* OpenFriends(const SFriendSelectionScreenData& packet)
    {
        return OpenSocial(new CFriendSelectionScreen(&p.registry), &packet);
    }
    static SFriendSelectionScreenData Packet(FriendIds ids)
    {
        SFriendSelectionScreenData packet;
        packet.friendIds = std::move(ids);
        return packet;
    }
    json_spirit::mArray SentChallenges()
    {
        json_spirit::mObject file = CSaveFile(files.io.get(), "social.json").Read().object;
        return file.contains("sent") ? file["sent"].get_array() : json_spirit::mArray{};
    }
    // The vertices an object and its children record when drawn.
    static uint32_t DrawnVertices(CBasePositionableObject& object)
    {
        SocialTextureCommands::Reset();
        object.Draw(true);
        uint32_t vertices = 0;
        for (const IRenderBatch* batch : SocialTextureCommands::Batches())
            vertices += batch->GetVertexCount();
        SocialTextureCommands::Reset();
        return vertices;
    }
    // The photo texture of a row, as the render thread would leave it.
    static void SetPhotoState(CSprite* avatar, eTextureLoadState state)
    {
        ASSERT_NE(avatar, nullptr);
        avatar->GetSpriteInfo()->texture->m_loadState = state;
    }
};
} // namespace

// A friend row shows the placeholder until its photo's texture is ready for drawing, then the photo
// in the same row; the tick shows only while the row is selected.
TEST_F(FriendSelectionTest, APhotoReplacesThePlaceholderOnceReadyAndTheTickFollowsTheSelection)
{
    SignIn();
    CFriendSelectionScreen* popup = OpenFriends(Packet({"berit-0b22"}));
    ASSERT_EQ(popup->GetRows().size(), 1u);
    CFriendScrollerItem& row = *popup->GetRows()[0];
    for (eTextureLoadState state : {TEXTURE_STATE_NONE, TEXTURE_STATE_QUEUED, TEXTURE_STATE_LOADED})
    {
        SCOPED_TRACE(state);
        SetPhotoState(row.GetAvatar(), state);
        row.Draw(true);
        EXPECT_TRUE(row.GetPlaceholder()->IsVisible());
        EXPECT_FALSE(row.GetAvatar()->IsVisible());
    }
    SetPhotoState(row.GetAvatar(), TEXTURE_STATE_READY);
    row.Draw(true);
    EXPECT_FALSE(row.GetPlaceholder()->IsVisible());
    EXPECT_TRUE(row.GetAvatar()->IsVisible());

    EXPECT_FALSE(row.IsSelected());
    popup->ItemTapped(popup->GetList(), 0);
    EXPECT_TRUE(row.IsSelected());
    popup->ItemTapped(popup->GetList(), 0);
    EXPECT_FALSE(row.IsSelected());
    popup->ItemTapped(popup->GetList(), -1);
    EXPECT_FALSE(row.IsSelected());
}

// Three ids of which the service knows two make two rows under title 176; none known, title 177
// with the arrows and the send button still there; no ids, no arrows and no send button.
TEST_F(FriendSelectionTest, OnlyKnownFriendsGetRows)
{
    SignIn();
    CFriendSelectionScreen* popup = OpenFriends(Packet({"berit-0b22", "stranger-99", "caia-0c33"}));
    ASSERT_EQ(popup->GetRows().size(), 2u);
    EXPECT_EQ(popup->GetRows()[0]->GetPlayer().alias, "Berit");
    EXPECT_EQ(popup->GetRows()[1]->GetPlayer().alias, "Caia");
    EXPECT_EQ(popup->GetRows()[1]->GetAvatar() != nullptr, true) << "a friend without a photo gets a coloured one";
    EXPECT_EQ(popup->GetTitle()->GetText(), loc.GetText(CFriendSelectionScreen::TitleWithFriends));
    popup->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*parent, CFriendSelectionScreen::ScreenName));

    popup = OpenFriends(Packet({"stranger-99"}));
    EXPECT_TRUE(popup->GetRows().empty());
    EXPECT_EQ(popup->GetTitle()->GetText(), loc.GetText(CFriendSelectionScreen::TitleWithoutFriends));
    EXPECT_NE(popup->GetSendButton(), nullptr);
    EXPECT_NE(popup->GetNextButton(), nullptr);
    popup->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*parent, CFriendSelectionScreen::ScreenName));

    popup = OpenFriends(Packet({}));
    EXPECT_EQ(popup->GetTitle()->GetText(), loc.GetText(CFriendSelectionScreen::TitleWithoutFriends));
    EXPECT_EQ(popup->GetSendButton(), nullptr);
    EXPECT_EQ(popup->GetNextButton(), nullptr);
    EXPECT_EQ(popup->GetPreviousButton(), nullptr);
}

// A friend the service knows but without an alias gets no row either.
TEST_F(FriendSelectionTest, AKnownFriendWithoutAnAliasGetsNoRow)
{
    UseSocialFile(R"({"player": {"id": "me", "alias": "Me"}, "sign_in": "ok",
        "friends": [{"id": "f1", "alias": "Ada"}, {"id": "f2"}, {"id": "f3", "alias": "Cy"}]})");
    SignIn();
    ASSERT_EQ(service.GetFriendInfo("f2").playerId, "f2");
    ASSERT_TRUE(service.GetFriendInfo("f2").alias.empty());
    CFriendSelectionScreen* popup = OpenFriends(Packet({"f1", "f2", "f3"}));
    ASSERT_EQ(popup->GetRows().size(), 2u);
    EXPECT_EQ(popup->GetRows()[0]->GetPlayer().playerId, "f1");
    EXPECT_EQ(popup->GetRows()[1]->GetPlayer().playerId, "f3");
    EXPECT_EQ(popup->GetTitle()->GetText(), loc.GetText(CFriendSelectionScreen::TitleWithFriends));
}

// The tick is drawn with the row exactly while the row is selected.
TEST_F(FriendSelectionTest, TheTickDrawsOnlyWhileTheRowIsSelected)
{
    SignIn();
    CFriendSelectionScreen* popup = OpenFriends(Packet({"berit-0b22"}));
    ASSERT_EQ(popup->GetRows().size(), 1u);
    CFriendScrollerItem& row = *popup->GetRows()[0];
    const uint32_t tick = DrawnVertices(*row.GetTick());
    ASSERT_GT(tick, 0u);
    const uint32_t unselected = DrawnVertices(row);
    popup->ItemTapped(popup->GetList(), 0);
    EXPECT_EQ(DrawnVertices(row), unselected + tick);
    popup->ItemTapped(popup->GetList(), 0);
    EXPECT_EQ(DrawnVertices(row), unselected);
}

// One row hides and disables both arrows; at the first row only "PrevFriend" steps, and while a
// move runs a second press is ignored.
TEST_F(FriendSelectionTest, ArrowsStepOnlyWhereTheListCanMoveAndNotDuringAMove)
{
    SignIn();
    CFriendSelectionScreen* popup = OpenFriends(Packet({"berit-0b22"}));
    SocialFrame();
    EXPECT_FALSE(popup->GetNextButton()->IsVisible());
    EXPECT_FALSE(popup->GetPreviousButton()->IsVisible());
    popup->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*parent, CFriendSelectionScreen::ScreenName));

    popup = OpenFriends(Packet({"berit-0b22", "caia-0c33"}));
    SocialFrame();
    ASSERT_EQ(popup->GetList()->GetCentredIndex(), 0);
    EXPECT_FALSE(popup->GetNextButton()->IsVisible());
    EXPECT_TRUE(popup->GetPreviousButton()->IsVisible());
    PressNamed(*popup, "NextFriend");
    EXPECT_FALSE(popup->GetMove().IsRunning());
    PressNamed(*popup, "PrevFriend");
    ASSERT_TRUE(popup->GetMove().IsRunning());
    EXPECT_EQ(popup->GetMove().GetTarget(), 1);
    PressNamed(*popup, "NextFriend");
    EXPECT_EQ(popup->GetMove().GetTarget(), 1);
    for (int i = 0; i < 200 && popup->GetMove().IsRunning(); ++i)
        SocialFrame();
    EXPECT_FALSE(popup->GetMove().IsRunning());
    EXPECT_EQ(popup->GetList()->GetCentredIndex(), 1);
    // At the last row "PrevFriend" does nothing.
    PressNamed(*popup, "PrevFriend");
    EXPECT_FALSE(popup->GetMove().IsRunning());
}

// A release at 500 points per second across the list flicks it a row; 499 does not. Right goes
// back, left on, never past either end.
TEST(SocialListMove, AFlickNeedsFiveHundredPointsASecond)
{
    const struct
    {
        int32_t centred;
        double velocity;
        int32_t target;
    } flicks[] = {{1, 499.0, 1}, {1, 500.0, 0}, {1, -499.0, 1}, {1, -500.0, 2}, {0, 900.0, 0}, {2, -900.0, 2}};
    for (const auto& flick : flicks)
    {
        SCOPED_TRACE(flick.velocity);
        EXPECT_EQ(CSocialListMove::FlickTarget(flick.centred, 3, flick.velocity), flick.target);
    }
}

// A release of touch 0 across the list at the first row: 499 points a second leftwards leaves it,
// 500 moves it on a row.
TEST_F(FriendSelectionTest, AFlickAcrossThePopupsListMovesFromFiveHundredPointsASecond)
{
    SignIn();
    for (const auto& [dx, moves] : {std::pair{-62.375f, false}, std::pair{-62.5f, true}})
    {
        SCOPED_TRACE(dx);
        CFriendSelectionScreen* popup = OpenFriends(Packet({"berit-0b22", "caia-0c33"}));
        SocialFrame();
        ASSERT_EQ(popup->GetList()->GetCentredIndex(), 0);
        {
            // A whole second on, so that an eighth of a second later is exact.
            CSyntheticClock clock(std::floor(CCore::GetTime()) + 1.0);
            const CVec3 centre = popup->GetList()->GetAbsolutePosition();
            input.TouchBegan(0, 7, 0, centre.x, centre.y, 1.0f);
            SocialFrame();
            clock.Advance(0.125);
            input.TouchEnded(0, 7, 0, centre.x + dx, centre.y);
            SocialFrame();
        }
        EXPECT_EQ(popup->GetMove().IsRunning(), moves);
        EXPECT_EQ(popup->GetMove().GetTarget(), moves ? 1 : 0);
        popup->ClosePopup();
        ASSERT_TRUE(RunUntilGone(*parent, CFriendSelectionScreen::ScreenName));
    }
}

// A drag of the list cancels a running move.
TEST_F(FriendSelectionTest, DraggingTheListCancelsAMove)
{
    SignIn();
    CFriendSelectionScreen* popup = OpenFriends(Packet({"berit-0b22", "caia-0c33"}));
    SocialFrame();
    PressNamed(*popup, "PrevFriend");
    ASSERT_TRUE(popup->GetMove().IsRunning());
    const CVec3 centre = popup->GetList()->GetAbsolutePosition();
    input.TouchBegan(0, 7, 0, centre.x, centre.y, 1.0f);
    SocialFrame();
    input.TouchMoved(0, 7, 0, centre.x, centre.y - 40.0f, 1.0f);
    SocialFrame();
    input.TouchMoved(0, 7, 0, centre.x, centre.y - 60.0f, 1.0f);
    SocialFrame();
    EXPECT_TRUE(popup->GetList()->IsDragging());
    EXPECT_FALSE(popup->GetMove().IsRunning());
    input.TouchEnded(0, 7, 0, centre.x, centre.y - 60.0f);
    SocialFrame();
}

// An alias of 22 characters shows whole; one of 23 shows its first 19 and "...".
TEST_F(FriendSelectionTest, LongAliasesAreCutAtTheEnd)
{
    UseSocialFile(R"({"player": {"id": "me", "alias": "Me"}, "sign_in": "ok",
        "friends": [{"id": "f22", "alias": "abcdefghijklmnopqrstuv"}, {"id": "f23", "alias": "abcdefghijklmnopqrstuvw"}]})");
    SignIn();
    CFriendSelectionScreen* popup = OpenFriends(Packet({"f22", "f23"}));
    ASSERT_EQ(popup->GetRows().size(), 2u);
    EXPECT_EQ(popup->GetRows()[0]->GetNameLabel()->GetText(), "abcdefghijklmnopqrstuv");
    EXPECT_EQ(popup->GetRows()[1]->GetNameLabel()->GetText(), "abcdefghijklmnopqrs...");
}

// With both subjects one press sends the achievement challenge, then the score challenge, to the
// ticked friends, and the popup closes; with neither the popup stays open.
TEST_F(FriendSelectionTest, SendIssuesTheAchievementFirstAndNothingWithoutASubject)
{
    SignIn();
    SFriendSelectionScreenData packet = Packet({"berit-0b22", "caia-0c33"});
    packet.achievement.identifier = "ZLT5_OnlyOne";
    packet.score.leaderboardId = "ZLT5_Popped";
    packet.score.value = 1234;
    CFriendSelectionScreen* popup = OpenFriends(packet);
    popup->ItemTapped(popup->GetList(), 1);
    PressNamed(*popup, "SendChallenge");
    RunQueue(2);
    const json_spirit::mArray sent = SentChallenges();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].get_obj().at("kind").get_str(), "achievement");
    EXPECT_EQ(sent[0].get_obj().at("target").get_str(), "ZLT5_OnlyOne");
    EXPECT_EQ(sent[1].get_obj().at("kind").get_str(), "score");
    EXPECT_EQ(sent[1].get_obj().at("score").get_int64(), 1234);
    for (const json_spirit::mValue& record : sent)
        EXPECT_EQ(record.get_obj().at("players").get_array(), json_spirit::mArray{json_spirit::mValue("caia-0c33")});
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    ASSERT_TRUE(RunUntilGone(*parent, CFriendSelectionScreen::ScreenName));

    popup = OpenFriends(Packet({"berit-0b22"}));
    popup->ItemTapped(popup->GetList(), 0);
    PressNamed(*popup, "SendChallenge");
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    EXPECT_EQ(SentChallenges().size(), 2u);
}

// The upkeep loads photos that visible rows use and unloads the others once ready, but never the
// shared sheet or the local player's own photo.
TEST_F(FriendSelectionTest, TheUpkeepKeepsOnlyVisiblePhotosAndTheLocalOne)
{
    SignIn();
    CFriendSelectionScreen* popup = OpenFriends(Packet({"berit-0b22", "caia-0c33"}));
    CFriendScrollerItem& berit = *popup->GetRows()[0];
    CFriendScrollerItem& caia = *popup->GetRows()[1];
    const std::string local = CGameCenterManager::PhotoTextureName("alvar-0a11");
    service.RegisterAvatarTexture(local);
    service.RegisterAvatarTexture(CAvatarUpkeep::SharedSheet);
    CTexture* localTexture =
        services.app.m_pTextureManager->GetOrCreateTexture(local, local, TEXTURE_TYPE_PNG, TEXTURE_SIZE_LOW, false);
    ASSERT_NE(localTexture, nullptr);
    localTexture->m_loadState = TEXTURE_STATE_READY;
    SetPhotoState(berit.GetAvatar(), TEXTURE_STATE_NONE);
    SetPhotoState(caia.GetAvatar(), TEXTURE_STATE_READY);
    berit.inView = true;
    caia.inView = false;
    SocialTextureCommands::Reset();
    CAvatarUpkeep upkeep;
    upkeep.Run(&service, services.app.m_pTextureManager, popup->GetRows());
    SocialTextureCommands::Reset();
    // The first pass counted the local photo's use: only the second sees it unused.
    localTexture->m_loadState = TEXTURE_STATE_READY;
    upkeep.Run(&service, services.app.m_pTextureManager, popup->GetRows());
    auto commands = SocialTextureCommands::TextureCommands();
    std::sort(commands.begin(), commands.end());
    std::vector<std::pair<int32_t, std::string>> expected = {
        {TC_LOAD_TEXTURE, AvatarTextureName(berit.GetAvatar())},
        {TC_UNLOAD_TEXTURE, AvatarTextureName(caia.GetAvatar())}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(commands, expected);
}

namespace
{
// What the upkeep reads of a row: whether the list shows it and its photo.
struct SUpkeepTestRow
{
    bool inView = true;
    CSprite* avatar = nullptr;
    CSprite* GetAvatar() const { return avatar; }
};
} // namespace

// A photo that the service's table does not hold yet joins it in the frame its row shows, ahead of
// a name it sorts before, and both rows' uses still count for their own photos.
TEST_F(FriendSelectionTest, APhotoNewToTheTableCountsBesideTheOthers)
{
    SignIn();
    CTextureManager& textures = *services.app.m_pTextureManager;
    SSpriteInfo frames[2];
    std::vector<std::unique_ptr<CSprite>> sprites;
    std::vector<SUpkeepTestRow> rows(2);
    const char* names[] = {"zz_upkeep_photo", "aa_upkeep_photo"};
    for (int i = 0; i < 2; ++i)
    {
        frames[i].texture = textures.GetOrCreateTexture(names[i], names[i], TEXTURE_TYPE_PNG, TEXTURE_SIZE_LOW, false);
        ASSERT_NE(frames[i].texture, nullptr);
        sprites.push_back(std::make_unique<CSprite>(&frames[i], false, 0.0f, 0.0f));
        rows[i].avatar = sprites.back().get();
    }
    service.RegisterAvatarTexture(names[0]);
    std::vector<SUpkeepTestRow*> shown = {&rows[0], &rows[1]};
    CAvatarUpkeep upkeep;
    SocialTextureCommands::Reset();
    upkeep.Run(&service, &textures, shown);
    auto commands = SocialTextureCommands::TextureCommands();
    std::sort(commands.begin(), commands.end());
    const std::vector<std::pair<int32_t, std::string>> loads = {{TC_LOAD_TEXTURE, names[1]},
                                                                {TC_LOAD_TEXTURE, names[0]}};
    EXPECT_EQ(commands, loads);
    EXPECT_EQ(service.GetAvatarTextureUses(names[0]), 0);
    EXPECT_EQ(service.GetAvatarTextureUses(names[1]), 0);

    for (SSpriteInfo& frame : frames)
        frame.texture->m_loadState = TEXTURE_STATE_READY;
    rows[0].inView = false;
    SocialTextureCommands::Reset();
    upkeep.Run(&service, &textures, shown);
    const std::vector<std::pair<int32_t, std::string>> unloads = {{TC_UNLOAD_TEXTURE, names[0]}};
    EXPECT_EQ(SocialTextureCommands::TextureCommands(), unloads);
    SocialTextureCommands::Reset();
}
