/*
 * Checks the functions that the game offers to Lua scripts, by running short chunks and reading
 * back their results or error texts. The fixture registers the game's libraries on a scripting
 * system built over a test profile, so a script call can be followed to the change it makes in
 * that profile. The tests cover the size of the library tables, the collectible currency, the
 * reward index, the paying of event rewards, and the answers given when no popup scene is set.
 */
#include "Game/Screens/Scripting/GameScriptLibraries.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Scripting/ScriptingSystem.h"
#include "Support/LogCapture.h"
#include "Support/LuaChunks.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <limits>
#include <string>

using namespace json_spirit;

namespace
{
// The game's libraries over a profile in its registry.
class GameScriptLibrariesTest : public testing::Test
{
protected:
    // The libraries are registered once per test on the state that the scripting system member has
    // already built.
    GameScriptLibrariesTest() { RegisterGameScriptLibraries(system.GetState()); }

    lua_State* L() { return system.GetState(); }

    std::string Run(const std::string& chunk) { return LuaChunks::Run(system, chunk); }
    std::string Eval(const std::string& expression) { return LuaChunks::Eval(system, expression); }

    // A live collectible event of two rewards, 100 and 200 zedezo money, beside a news event.
    void LoadEvents()
    {
        // The levels and the rewards are parallel lists, so reward 2 pays 200. The event keeps
        // them under metadata, value and rewarddata; its own rewards list is empty.
        mObject rewardData{{"reward_levels", mArray{10, 20}},
                           {"rewards", mArray{mObject{{"ZedezoMoney", 100}}, mObject{{"ZedezoMoney", 200}}}}};
        events.LoadSpecialEventList(mArray{
            mObject{{"type", "zlt5_collectible"}, {"id", "eggs"}, {"start", 0}, {"end", int64_t(4102444800000)},
                    {"rewards", mArray()}, {"metadata", mObject{{"value", mObject{{"rewarddata", rewardData}}}}}},
            mObject{{"type", "zlt5_news"}, {"id", "news"}, {"start", 0}, {"end", int64_t(4102444800000)},
                    {"rewards", mArray()}, {"metadata", mObject()}}});
    }

    // The scripting system holds on to the registry of world, so world is declared before it and
    // destroyed after it. The log is also declared earlier and thus captures what the system logs
    // while it starts.
    ProfileRegistry world;
    LogCapture log;
    ScriptingSystem system{world.registry};
    CZLT5SpecialEvents events;
};

// Counts the entries of a global library table, but returns 0 unless the table of loaded modules
// holds the very same table. A library that was replaced instead of extended in one of the two
// places is thus noticed.
size_t Count(lua_State* state, const char* library)
{
    lua_getglobal(state, library);
    size_t count = 0;
    lua_pushnil(state);
    // lua_next takes the key from the stack and pushes the next key with its value. Only the value
    // is popped in the loop, because the key is needed for the next step.
    while (lua_next(state, -2) != 0)
    {
        ++count;
        lua_pop(state, 1);
    }
    luaL_getsubtable(state, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_getfield(state, -1, library);
    // The stack now holds the global table at -3, the table of loaded modules at -2 and its entry
    // at -1. All three are popped afterwards, so the state is left as it was found.
    const bool same = lua_rawequal(state, -1, -3);
    lua_pop(state, 3);
    return same ? count : 0;
}
} // namespace

TEST_F(GameScriptLibrariesTest, TheGameAddsToTheEnginesTables)
{
    const std::pair<const char*, size_t> libraries[] = {
        {"ui", 33}, {"special_events", 3}, {"window", 3}, {"profile", 7}, {"screen", 1}, {"sfx", 1}, {"loc", 2},
    };
    for (const auto& [name, count] : libraries)
        EXPECT_EQ(Count(L(), name), count) << name;
    // The three type names are joined without a separator, so one comparison covers one function
    // from each of three libraries.
    EXPECT_EQ(Eval("type(special_events.find_active_event) .. type(ui.make_sprite) .. type(window.get_size)"),
              "functionfunctionfunction");
}

TEST_F(GameScriptLibrariesTest, TheCollectibleCurrencyIsSignedAndChecked)
{
    CPlayerProfileV1& profile = world.Profile();
    struct SCase
    {
        int32_t currency;
        const char* call;
        const char* result; // or the error's text
        int32_t after;
    };
    // Spending needs the full amount: 5 does not cover 6 and stays 5, while 25 less 10 leaves 15.
    // Negative and fractional amounts are errors and change nothing. Giving stops at the largest
    // 32-bit value instead of wrapping round.
    const SCase cases[] = {
        {0, "profile.try_spend_collectible_currency(0)", "true", 0},
        {5, "profile.try_spend_collectible_currency(6)", "false", 5},
        {5, "profile.try_spend_collectible_currency(5)", "true", 0},
        {25, "profile.try_spend_collectible_currency(10)", "true", 15},
        {5, "profile.try_spend_collectible_currency(-1)", "error: ", 5},
        {5, "profile.try_spend_collectible_currency(1.5)", "number has no integer representation", 5},
        {5, "profile.give_collectible_currency(-1)", "error: ", 5},
        {5, "profile.give_collectible_currency(7)", "", 12},
        {std::numeric_limits<int32_t>::max() - 1, "profile.give_collectible_currency(5)", "",
         std::numeric_limits<int32_t>::max()},
        {5, "profile.get_collectible_currency()", "5", 5},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.call);
        profile.CollectibleEvent.currency = c.currency;
        EXPECT_NE(Eval(c.call).find(c.result), std::string::npos) << Eval(c.call);
        // The check above has already run the call, so the balance is set back before the run that
        // is measured. Otherwise a spend of 10 from 25 would end at 5 and not at 15.
        profile.CollectibleEvent.currency = c.currency;
        Eval(c.call);
        EXPECT_EQ(profile.CollectibleEvent.currency, c.after);
    }
    EXPECT_NE(Eval("profile.try_spend_collectible_currency(-1)").find("bad argument #1"), std::string::npos);
}

TEST_F(GameScriptLibrariesTest, TheRewardIndexCountsFromOneInScripts)
{
    // The receiver is created before the calls so that it sees the update; setting the index sends
    // one event, and reading it sends none.
    ReceivedEvents<CollectibleRewardIndexUpdated> updated(world.events);
    EXPECT_EQ(Eval("profile.get_collectible_reward_index()"), "1");
    EXPECT_EQ(Run("profile.set_collectible_reward_index(3)"), "");
    // Scripts count from one and the profile from zero, so a script's 3 is stored as 2.
    EXPECT_EQ(world.Profile().CollectibleEvent.reward_idx, 2);
    EXPECT_EQ(Eval("profile.get_collectible_reward_index()"), "3");
    EXPECT_EQ(updated.events.size(), 1u);
    // Zero lies below the first index a script may use, so it is refused and the stored value
    // stays.
    EXPECT_NE(Run("profile.set_collectible_reward_index(0)").find("invalid reward index"), std::string::npos);
    EXPECT_EQ(world.Profile().CollectibleEvent.reward_idx, 2);
}

TEST_F(GameScriptLibrariesTest, CollectibleRewardsComeFromTheEvent)
{
    // No events are loaded yet, so even a valid index fails because the event is unknown.
    EXPECT_NE(Run("special_events.give_collectible_reward('eggs', 1)").find("event doesn't exist"), std::string::npos);
    LoadEvents();
    const int32_t money = world.Profile().ZedezoMoney;
    EXPECT_NE(Run("special_events.give_collectible_reward('eggs', 0)").find("invalid reward index"), std::string::npos);
    EXPECT_NE(Run("special_events.give_collectible_reward('eggs', 3)").find("invalid reward index"), std::string::npos);
    // The news event does exist, but it is not a collectible one and is reported like a missing
    // event.
    EXPECT_NE(Run("special_events.give_collectible_reward('news', 1)").find("event doesn't exist"), std::string::npos);
    // None of the refused calls has paid anything.
    EXPECT_EQ(world.Profile().ZedezoMoney, money);
    EXPECT_EQ(Run("special_events.give_collectible_reward('eggs', 2)"), "");
    EXPECT_EQ(world.Profile().ZedezoMoney, money + 200);
}

TEST_F(GameScriptLibrariesTest, WithoutAPopupSceneTheScreenFunctionsRefuse)
{
    // The fixture never sets a popup scene, so functions that need one raise an error instead of
    // acting.
    EXPECT_NE(Run("screen.kill()").find("scene is not set"), std::string::npos);
    EXPECT_NE(Run("special_events.show_collectible_popup()").find("scene is not set"), std::string::npos);
    EXPECT_NE(Run("ui.make_scissor({0, 0}, {10, 10})").find("scene not set"), std::string::npos);
    // The calls from here on work without a scene: an unknown sound gives -1, and an unknown agent
    // name comes back unchanged as its icon name.
    EXPECT_EQ(Eval("sfx.play('NoSuchSound')"), "-1");
    EXPECT_EQ(Eval("ui.get_agent_avatar_icon('NoSuchTower')"), "NoSuchTower");
    EXPECT_EQ(Eval("ui.get_tower_avatar_icon('Dart')"), "Dart_avatar");
    EXPECT_EQ(Eval("window.has_borders()"), "false");
    EXPECT_EQ(Eval("profile.get_zedezomoney_multiplier()"), "1.0");
}
